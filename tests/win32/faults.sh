#!/bin/bash
# tests/win32/faults.sh -- one case of the game's loss and failure paths under Wine: quazo_faults.exe
# (the game with the fault layer of fault_layer.cpp) on its own X server and PulseAudio null sink, in
# its own folder from mktemp -d. Every process it starts is ended by its id.
#   faults.sh CASE WINEPREFIX BIN_DIR PROBE_EXE THIEF_EXE
set -u

case_name=$1
prefix=$2
bin=$3
probe_source=$4
thief_source=$5
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=wine_case.sh
. "$here/wine_case.sh"
use_prefix "$prefix"

dir=$(mktemp -d "${TMPDIR:-/tmp}/quazo-faults.XXXXXX")
copy_game "$bin/quazo_faults.exe" "$probe_source" "$thief_source"
probe="$dir/app/$(basename "$probe_source")"
thief="$dir/app/$(basename "$thief_source")"
log_file=$dir/app/faults.log
tag=$(basename "$dir")

sound_folder "$dir/runtime"
sink=quazo_faults

fail() {
    log "FAIL: $*"
    [ -f "$log_file" ] && sed 's/^/    /' "$log_file" | tail -40
    grep -h "Unhandled page fault" "$dir/game.log" 2>/dev/null | sed 's/^/    /'
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$dir/failure.png" 2>/dev/null &&
        log "the screen at the failure: $dir/failure.png"
    keep=1
    exit 1
}

keep=0
cleanup() {
    end_case
    ((keep)) || rm -rf "$dir"
}
trap cleanup EXIT

# Starts the game with a fault schedule; with "desktop" on a Wine desktop, where full screen works.
start_game() {
    local schedule=$1 where=${2:-}
    rm -f "$log_file" "$dir/app/faults.go"
    if [ "$where" = desktop ]; then
        (cd / && QUAZO_FAULTS=$schedule exec wine explorer /desktop="$tag",1024x768 "$dir/app/quazo_faults.exe" \
            >"$dir/game.log" 2>&1) &
    else
        (cd / && QUAZO_FAULTS=$schedule exec wine "$dir/app/quazo_faults.exe" >"$dir/game.log" 2>&1) &
    fi
    game_pid=$!
}

stop_game() {
    end_pids $(case_programs)
    end_pids "$game_pid"
    timeout 30 wineserver -w 2>/dev/null
}

logged() { grep -q -- "$1" "$log_file" 2>/dev/null; }
wait_logged() { poll "$1" logged "$2"; }

# The picture of the game when the layer has stopped it at its freeze frame: NAME.png, 640 x 480.
frozen_picture() {
    local name=$1 schedule=$2 where=${3:-}
    start_game "$schedule" "$where"
    wait_logged 90 "frozen origin" || fail "the game never reached its freeze frame ($schedule)"
    local origin
    origin=($(grep "frozen origin" "$log_file" | tail -1 | awk '{print $(NF-1), $NF}'))
    # The picture is on the X screen once the present returned; give the X server a moment.
    sleep 0.5
    import -display "$DISPLAY" -window root -crop 640x480+"${origin[0]}"+"${origin[1]}" +repage "$dir/$name.png" ||
        fail "screenshot failed"
    : >"$dir/app/faults.go"
    wait_exit 30 || fail "the game did not close after its freeze"
    cp "$log_file" "$dir/$name.log"
    stop_game
}

# The frozen picture of a run with faults against one without, frame for frame.
same_picture() {
    local clean=$1 faulty=$2 differ colours
    # Two empty pictures would match too: the one without the fault must show the map.
    colours=$(convert "$dir/$clean.png" -format %k info:)
    ((colours >= 16)) || fail "the picture without the fault shows no map ($colours colours)"
    differ=$(differing_pixels "$clean" "$faulty")
    log "$differ pixels differ between $clean and $faulty"
    [ "$differ" = 0 ] || fail "the picture after recovery differs from the one without the fault ($differ pixels)"
}

# Every line the log must hold.
expect_logged() {
    local file=$1
    shift
    for line in "$@"; do grep -q -- "$line" "$file" || fail "the log has no \"$line\""; done
}

window_origin() {
    local info
    info=$(timeout 60 wine "$probe" window 30000 2>/dev/null | tr -d '\r')
    [ -n "$info" ] || fail "no game window"
    client_x=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "origin") print $(i + 1) }' <<<"$info")
    client_y=$(awk '{ for (i = 1; i <= NF; i++) if ($i == "origin") print $(i + 2) }' <<<"$info")
}

# The frame and the time in milliseconds of the last "presented" line of the log.
last_present() {
    grep presented "$log_file" | tail -1 | awk '{ for (i = 1; i <= NF; i++) { if ($i == "frame") f = $(i + 1)
                                                    if ($i == "ms") t = $(i + 1) } sub(":", "", t); print f, t }'
}

# The processor time the game's process used over SECONDS, in per cent of one processor.
cpu_percent() {
    local seconds=$1 pid before after ticks
    pid=$(for p in $(case_programs); do grep -q quazo_faults "/proc/$p/cmdline" 2>/dev/null && echo "$p"; done | head -1)
    [ -n "$pid" ] || { echo 999; return; }
    ticks=$(getconf CLK_TCK)
    before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    echo $(((after - before) * 100 / ticks / seconds))
}

# A start-up with SCHEDULE shows the error box whose lines match every PATTERN; dismissing it ends
# the game with CODE: 0 where the box only posted the quit request, 1 where the start failed with it.
# A fault of the program's own is a Windows exception: Wine says "Unhandled page fault" and starts
# its debugger. Wine itself dying of a signal (exit 128 + N, seen once in many runs as 139 after the
# box, with nothing in the log) is not the program's: that start is tried once more.
refused_with_box() {
    local schedule=$1 code=$2 pattern text try
    shift 2
    for try in 1 2; do
        exit_code=
        start_game "$schedule"
        text=$(timeout 60 wine "$probe" error 30000 2>/dev/null | tr -d '\r')
        log "error box: $(tr '\n' '|' <<<"$text")"
        for pattern in "$@"; do grep -q "$pattern" <<<"$text" || fail "the error box has no line $pattern"; done
        # The box may not have the keyboard yet on a busy machine: Return again until the game ends.
        local press
        for press in $(seq 20); do
            xdotool key Return
            wait_exit 3 && break
        done
        [ -n "$exit_code" ] || fail "the game went on after the error box"
        if ((try == 1 && exit_code > 128)) && ! grep -q "Unhandled" "$dir/game.log" 2>/dev/null; then
            log "Wine died of signal $((exit_code - 128)) after the box, no fault of the program's; once more"
            sed 's/^/    /' "$log_file" | tail -20
            stop_game
            continue
        fi
        break
    done
    [ "$exit_code" = "$code" ] || fail "exit code $exit_code after the error box, not $code"
}

timeout 60 wineserver -w 2>/dev/null
start_x
start_sound

case $case_name in
surfaces_lost_windowed)
    # Each kind lost on its own, then all at once as on a mode change; each loss clobbers the memory.
    frozen_picture clean "freeze@220"
    frozen_picture faulty "lose:primary@40 lose:background@70 lose:sheets@100 lose:blocks@130 lose:all@160 freeze@220"
    expect_logged "$dir/faulty.log" "restored primary" "restored background" "restored sheets" "restored blocks" \
        "restored back" "refilled background through GetDC" "refilled sheets through GetDC"
    same_picture clean faulty
    ;;
primary_lost_full_screen)
    frozen_picture clean "win:switch@20 full:freeze@160" desktop
    grep -q "set-up 2" "$dir/clean.log" || fail "no full-screen set-up"
    frozen_picture faulty "win:switch@20 full:lose:primary@40 full:lose:all@90 full:freeze@160" desktop
    # Only the live set-up's surfaces are lost: the windowed set-up's were released at the switch.
    expect_logged "$dir/faulty.log" "full frame .*lost primary: 1 surfaces" "full frame .*restored primary" \
        "full frame .*restored background" "full frame .*restored sheets" "full frame .*restored blocks"
    same_picture clean faulty
    ;;
video_memory_refused)
    frozen_picture clean "freeze@100"
    frozen_picture faulty "refuse:video freeze@100"
    expect_logged "$dir/faulty.log" "refused video memory" "made back .* in system memory"
    same_picture clean faulty
    # Full screen: the flipping chain falls back to system memory too.
    frozen_picture clean_full "win:switch@20 full:freeze@100" desktop
    frozen_picture faulty_full "refuse:video win:switch@20 full:freeze@100" desktop
    expect_logged "$dir/faulty_full.log" "full frame 0 .*made primary .* in system memory"
    same_picture clean_full faulty_full
    ;;
sound_buffer_lost)
    # The samples are gone with the loss; a shot after it must still be heard.
    start_game "lose:sound@40"
    wait_logged 60 "lost 4 sound buffers" || fail "the sound buffers were not lost"
    window_origin
    loud=$(record_peak 1 shots hold_key Shift_L 2)
    log "peak while firing after the loss: $loud"
    expect_logged "$log_file" "restored a sound buffer" "shot played, answered 0x00000000"
    ((loud > 1000)) || fail "the shot after the loss is silent (peak $loud)"
    ;;
sound_level_refused_box)
    refused_with_box "fail:dscoop" 0 '^DirectSound Error DSERR_ALLOCATED$'
    ;;
draw_level_refused_box)
    # The screen cannot be set up, so the start fails.
    refused_with_box "fail:ddcoop" 1 '^DirectDraw Error DDERR_EXCLUSIVEMODEALREADYSET$' '^FILE: kit/win32/screen.cpp$' \
        '^LINE: [0-9][0-9]*$'
    ;;
keyboard_lost)
    start_game "lose:keyboard@40-100"
    wait_logged 60 "keyboard acquired again" || fail "the keyboard was never acquired again"
    window_origin
    screenshot before_walk
    view_moves KP_6 before_walk after_walk || fail "the hero does not walk after the keyboard came back"
    ;;
deactivated_and_back)
    start_game ""
    wait_logged 60 "frame 60 .*presented" || fail "no frames"
    window_origin
    # Another program takes the foreground for two seconds, then closes.
    wine "$thief" 2000 >/dev/null 2>&1
    sleep 1
    # Back to the game as a player would: a click on its client area.
    xdotool mousemove $((client_x + 320)) $((client_y + 240)) click 1
    sleep 1
    expect_logged "$log_file" "keyboard read answered" "keyboard acquire answered 0x0000000"
    screenshot before_walk
    view_moves KP_6 before_walk after_walk || fail "the hero does not walk after the game came back to the foreground"
    ;;
vblank_and_flip_fail)
    frozen_picture clean "win:switch@120 full:freeze@150" desktop
    frozen_picture faulty "win:fail:vblank@30-90 win:switch@120 full:fail:flip@30-90 full:freeze@150" desktop
    expect_logged "$dir/faulty.log" "full frame 30 .*flip answered" "full frame 89 .*flip answered"
    same_picture clean faulty
    ;;
pace_without_retrace_wait)
    # Wine's retrace wait returns at once, and a failing one gives no pace either: the timer holds the
    # game to the refresh rate and sleeps between frames. Wine's OpenGL renderer on a display with no
    # graphics card (Xvfb) draws in software and takes two processors by itself whatever the game
    # does; its GDI renderer leaves the game's own use to be seen.
    export WINE_D3D_CONFIG=renderer=gdi
    for schedule in "" "fail:vblank"; do
        start_game "$schedule"
        wait_logged 60 "frame 120 .*presented" || fail "no frames"
        refresh=$(grep -o 'refresh [0-9]*' "$log_file" | head -1 | tr -dc 0-9)
        ((refresh > 1)) || refresh=60
        first=($(last_present))
        cpu=$(cpu_percent 5)
        last=($(last_present))
        fps=$(python3 -c "import sys; f0, t0, f1, t1 = map(int, sys.argv[1:]); print(round((f1 - f0) * 1000 / (t1 - t0), 1) if t1 > t0 else 0)" \
            "${first[@]}" "${last[@]}")
        [ "$fps" != 0 ] || fail "no frames while measuring"
        load=$(cut -d' ' -f1 /proc/loadavg)
        log "schedule \"$schedule\": $fps frames a second at $refresh Hz, $cpu % of a processor (load $load)"
        python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) <= 1.1 * int(sys.argv[2]) else 1)" "$fps" "$refresh" ||
            fail "$fps frames a second, faster than the display's $refresh Hz"
        # On a machine busy with other work the game gets less than it asks for: a frame rate below the
        # refresh rate, or the processor time, then say nothing about the pace.
        if python3 -c "import os, sys; sys.exit(0 if os.getloadavg()[0] < os.cpu_count() else 1)"; then
            python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 0.8 * int(sys.argv[2]) else 1)" "$fps" "$refresh" ||
                fail "$fps frames a second on an idle machine, well below $refresh Hz"
            ((cpu < 50)) || fail "the game keeps a processor busy ($cpu %)"
        else
            log "the machine is loaded: only the upper bound of the frame rate is checked"
        fi
        stop_game
    done
    ;;
*)
    fail "unknown case"
    ;;
esac
log "passed"
