#!/bin/bash
# tests/win32/e2e.sh -- one end-to-end case of the real quazo.exe under Wine, on its own X server and
# PulseAudio null sink, in its own folder. Every process it starts is ended by its id, so runs in
# other clones on the same machine are never touched.
#   e2e.sh CASE WINEPREFIX BIN_DIR WORK_DIR PROBE_EXE
set -u
case_name=$1
prefix=$2
bin=$3
dir=$4/$case_name
probe_source=$5
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=wine_case.sh
. "$here/wine_case.sh"
use_prefix "$prefix"
title="Quazo - Demo by Tobrik (Lodvik Teram Duvale)"

rm -rf "$dir"
copy_game "$bin/quazo.exe" "$bin/quazo-crowd.exe" "$probe_source"
probe="$dir/app/$(basename "$probe_source")"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/quazo-wine-e2e.XXXXXX") || exit 1
sound_folder "$runtime"
sink=quazo_e2e

cleanup() {
    end_case
    rm -rf "$runtime"
}
trap cleanup EXIT

# The previous case's Wine server belonged to another X server; let it end first.
timeout 60 wineserver -w 2>/dev/null

start_game() {
    local program=${1:-quazo.exe}
    (cd / && exec wine "$dir/app/$program" >"$dir/game.log" 2>&1) &
    game_pid=$!
    started+=($game_pid)
}

start_game_on_desktop() {
    (cd / && exec wine explorer /desktop=quazo,1024x768 "$dir/app/quazo.exe" >"$dir/game.log" 2>&1) &
    game_pid=$!
    started+=($game_pid)
}

# Polls the window on the Wine desktop until the screen is WIDTH x HEIGHT and the window has the
# STYLE bits (30 seconds at most); leaves the last line in info. The switch changes the mode and the
# style one after the other.
desktop_window_until_screen() {
    local width=$1 height=$2 bits=$3 end=$((SECONDS + 30)) style
    while ((SECONDS < end)); do
        info=$(window_info desktop)
        style=$(field style <<<"$info")
        [ "$(field screen 1 <<<"$info") $(field screen 2 <<<"$info")" = "$width $height" ] &&
            (((${style:-0} & bits) == bits)) && return 0
        sleep 0.5
    done
    return 1
}

colours() { convert "$dir/$1.png" -format %k info:; }

# Starts the game windowed, gives it the focus and reads where its client area is.
start_windowed() {
    start_game "${1:-quazo.exe}"
    info=$(sized_window_info)
    [ -n "$info" ] || fail "no window of class QuazoWndClass titled \"$title\""
    log "window: $info"
    client_x=$(field origin 1 <<<"$info")
    client_y=$(field origin 2 <<<"$info")
    focus_game
    # Frames start once the window is active; give the map a moment to show.
    sleep 2
}

# Alt+Enter as a player types it: Wine reads Alt's state when Enter comes, so each step takes a moment.
alt_enter() {
    xdotool keydown Alt_L
    sleep 0.3
    xdotool keydown Return
    sleep 0.3
    xdotool keyup Return
    sleep 0.3
    xdotool keyup Alt_L
}

case $case_name in
window_and_screenshot)
    start_x
    start_sound
    start_windowed
    [ "$(field client 1 <<<"$info") $(field client 2 <<<"$info")" = "640 480" ] || fail "client area is not 640 x 480"
    [ "$(field window 1 <<<"$info") $(field window 2 <<<"$info")" = "0 0" ] || fail "window is not at (0, 0)"
    # Frames start once the window is active; the hero's check waits for them.
    hero_visible start || fail "no hero at (160, 160)"
    n=$(colours start)
    log "screenshot has $n colours"
    ((n >= 16)) || fail "the window shows no map ($n colours)"
    # The map covers the background picture.
    convert "$bin/SPLASH.bmp" "$dir/splash.png"
    covered=$(differing_pixels start splash)
    log "$covered pixels differ from the background picture"
    ((covered > 640 * 480 / 2)) || fail "the background picture is not covered by the map"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended by itself"
    ;;
keypad_moves_view)
    start_x
    start_sound
    start_windowed
    hero_visible before || fail "the game shows no hero"
    # The view follows once the hero passes the middle; how soon depends on the frame rate, so the
    # key is held until the picture has scrolled, or for 40 seconds at most.
    view_moves KP_6 before after_east || fail "keypad 6 did not move the view"
    view_moves KP_2 after_east after_south || fail "keypad 2 did not move the view"
    ;;
shift_is_audible)
    start_x
    start_sound
    start_windowed
    quiet=$(record_peak 1 quiet true)
    # Under Wine on a loaded machine the first key can come before the window is active: the focus
    # asked for and up to three tries, each long enough for several fans.
    for attempt in 1 2 3; do
        focus_game
        loud=$(record_peak 1 shots hold_key Shift_L 2)
        log "peak before Shift $quiet, while firing $loud (try $attempt)"
        ((loud > 1000 && loud > 4 * quiet)) && break
    done
    ((loud > 1000 && loud > 4 * quiet)) || fail "Left Shift made no sound on the sink"
    ;;
no_wav_runs_silent)
    rm "$dir/app/BLASTER.WAV"
    start_x
    start_sound
    start_windowed
    loud=$(record_peak 1 shots hold_key Shift_L 2)
    log "peak while firing without BLASTER.WAV: $loud"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended without BLASTER.WAV"
    ((loud < 200)) || fail "sound without BLASTER.WAV"
    ;;
escape_exits_zero)
    start_x
    start_sound
    start_windowed
    xdotool key Escape
    wait_exit 30 || fail "Esc did not end the game"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after Esc"
    ;;
no_map_exits_one)
    rm "$dir/app/Map.fmp"
    start_x
    start_sound
    start_game
    wait_exit 60 || fail "the game did not end without Map.fmp"
    [ "$exit_code" = 1 ] || fail "exit code $exit_code without Map.fmp, not 1"
    ;;
no_audio_device_error_box)
    # No audio driver at all: DirectSoundCreate fails.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv=d"
    start_x
    start_game
    text=$(timeout 60 wine "$probe" error 30000 2>/dev/null | tr -d '\r')
    log "error box: $text"
    grep -q '^DirectSound Error ' <<<"$text" || fail "no \"DirectSound Error\" box"
    # Dismissing it ends the program with 0: the box posted the quit request.
    xdotool key Return
    wait_exit 60 || fail "the game went on after the error box"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after the error box"
    ;;
alt_enter_full_screen)
    # The mode switch needs a Wine desktop: a bare X server refuses SetDisplayMode.
    start_x
    start_sound
    start_game_on_desktop
    # The game's explorer makes the desktop; a probe that came first would make its own.
    poll 30 xdotool search --name 'quazo - Wine desktop' || fail "no Wine desktop"
    desktop=$(xdotool search --name 'quazo - Wine desktop' | head -1)
    log "desktop X window: $desktop"
    info=$(window_info desktop)
    [ -n "$info" ] || fail "no window on the Wine desktop"
    log "windowed: $info"
    # Without a window manager nothing gives the Wine desktop the keyboard focus; a click on the
    # game's client area activates it as a player's would.
    xdotool windowfocus "$desktop"
    xdotool mousemove 320 240 click 1
    sleep 2
    alt_enter
    # Looked at from outside: a second program on the desktop would take the focus from the game,
    # which leaves exclusive mode when it is deactivated.
    poll 30 bash -c "xdotool getwindowgeometry $desktop | grep -q 'Geometry: 640x480'" ||
        fail "the desktop did not change to 640 x 480: $(xdotool getwindowgeometry "$desktop" | tr '\n' ' ')"
    log "full screen: desktop $(xdotool getwindowgeometry "$desktop" | grep Geometry)"
    # The flipping chain shows the game: the map starts over with the hero at (160, 160).
    client_x=0
    client_y=0
    hero_visible full_screen 8 || fail "full screen shows no hero"
    alt_enter
    # A caption (WS_CAPTION) on the desktop's own mode again.
    desktop_window_until_screen 1024 768 0x00C00000 || fail "desktop mode or caption not back: $info"
    log "windowed again: $info"
    [ "$(field client 1 <<<"$info") $(field client 2 <<<"$info")" = "640 480" ] || fail "client area is not 640 x 480"
    [ "$(field window 1 <<<"$info") $(field window 2 <<<"$info")" = "0 0" ] || fail "window is not back at (0, 0)"
    exstyle=$(field exstyle <<<"$info")
    ((exstyle & 0x8)) && fail "window is still topmost"
    # The game was made anew on the windowed set-up: the hero is back at its start.
    client_x=$(field origin 1 <<<"$info")
    client_y=$(field origin 2 <<<"$info")
    hero_visible windowed_again || fail "no hero after returning to a window"
    ;;
mode_switch_refused_error_box)
    # A bare X server has no 640 x 480 x 16 mode: SetDisplayMode fails and the DirectDraw box says so.
    start_x
    start_sound
    start_windowed
    alt_enter
    text=$(timeout 60 wine "$probe" error 30000 2>/dev/null | tr -d '\r')
    log "error box: $(tr '\n' '|' <<<"$text")"
    grep -q '^DirectDraw Error DDERR_' <<<"$text" || fail "no \"DirectDraw Error\" box"
    grep -q '^FILE: kit/win32/screen.cpp$' <<<"$text" || fail "the box names no file"
    grep -q '^LINE: [0-9][0-9]*$' <<<"$text" || fail "the box names no line"
    xdotool key Return
    wait_exit 60 || fail "the game went on after the error box"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after the error box"
    ;;
crowd_runs)
    start_x
    start_sound
    start_windowed quazo-crowd.exe
    shown=0
    for attempt in 1 2 3 4 5 6; do
        screenshot crowd
        n=$(colours crowd)
        log "quazo-crowd screenshot has $n colours"
        ((n >= 16)) && shown=1 && break
        sleep 0.7
    done
    ((shown)) || fail "quazo-crowd shows no map"
    xdotool key Escape
    wait_exit 30 || fail "Esc did not end quazo-crowd"
    [ "$exit_code" = 0 ] || fail "exit code $exit_code after Esc"
    ;;
*)
    fail "unknown case"
    ;;
esac
log "passed"
