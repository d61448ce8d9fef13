# tests/win32/wine_case.sh -- sourced by the Wine case scripts (e2e.sh, faults.sh, installer.sh): a
# case's own X server and PulseAudio null sink, each recorded in `started` so that end_case ends it by
# its id, and the helpers the scripts share. The script sets case_name, bin and dir (its folder, the
# programs in dir/app), here (this folder) and probe (window_probe.exe) where it looks at the window,
# then sink and its sound folder, and may define its own fail; it sets game_pid when it starts the
# game, and client_x and client_y once it knows the window.

# shellcheck source=wine_prefix.sh
. "$here/wine_prefix.sh"

export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"

started=()
game_pid=
exit_code=

# copy_game FILE...: the given programs and the six data files from bin into dir/app.
copy_game() {
    mkdir -p "$dir/app"
    cp "$@" "$dir/app/" || exit 1
    local file
    for file in Hero.BMP Bullet.BMP Explosio.BMP Map.fmp Music.Mid BLASTER.WAV; do
        cp "$bin/$file" "$dir/app/" || exit 1
    done
}

# sound_folder FOLDER: the sound server's socket, pid file and cookie in FOLDER, which no other run
# has; a short path, as a socket's may not pass 107 bytes.
sound_folder() {
    export XDG_RUNTIME_DIR=$1
    export PULSE_RUNTIME_PATH=$1/pulse
    export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
    export PULSE_COOKIE=$1/cookie
    mkdir -p -m 700 "$1" "$PULSE_RUNTIME_PATH"
}

log() { echo "[$case_name] $*"; }

# A failing case leaves the whole X screen beside its other files, for whoever reads the log.
fail() {
    log "FAIL: $*"
    [ -n "${DISPLAY:-}" ] && import -display "$DISPLAY" -window root "$dir/failure.png" 2>/dev/null &&
        log "the screen at the failure: $dir/failure.png"
    exit 1
}

# Windows programs of this case: found by the case's own folder, the whole path, in their command
# line (as Wine writes it, Z:\...\app\), so nothing of another clone's run of the same case is
# touched; the sound server's socket lies in the case's folder too, but not in app/.
case_programs() {
    local entry pid windows_dir="Z:${dir//\//\\}\\app\\"
    for entry in /proc/[0-9]*/cmdline; do
        pid=${entry#/proc/}
        pid=${pid%/cmdline}
        { tr '\0' ' ' <"$entry"; } 2>/dev/null | grep -qiF -e "$dir/app/" -e "$windows_dir" && echo "$pid"
    done
}

# Asks each process to end, then makes sure: five seconds each, then SIGKILL.
end_pids() {
    local pid
    for pid in "$@"; do kill "$pid" 2>/dev/null; done
    for pid in "$@"; do
        for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
}

# The case's Windows programs, then what it started, last first; the prefix's server goes by itself
# once its last program has ended.
end_case() {
    end_pids $(case_programs)
    local reversed=() i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do reversed+=("${started[i]}"); done
    end_pids "${reversed[@]}"
    timeout 30 wineserver -w 2>/dev/null
}

# poll SECONDS COMMAND...: succeeds as soon as the command does, false after SECONDS.
poll() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.25
    done
    return 1
}

# start_x [DEPTH]: Xvfb on a display it finds free itself (-displayfd), waited for until it answers.
# No reset when the check's client leaves, or the next client could meet a server mid-reset.
start_x() {
    local depth=${1:-24}
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 1024x768x"$depth" -nolisten tcp -noreset 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    started+=($!)
    poll 20 grep -q '[0-9]' "$dir/display" || fail "Xvfb did not start"
    export DISPLAY=:$(tr -dc 0-9 <"$dir/display")
    poll 20 xdpyinfo || fail "Xvfb on $DISPLAY does not answer"
}

start_sound() {
    # Its own home too: the daemon keeps its state under ~/.config/pulse.
    HOME=$XDG_RUNTIME_DIR pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        --load="module-null-sink sink_name=$sink" \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
        >"$dir/pulse.log" 2>&1 &
    started+=($!)
    poll 20 pactl info || fail "PulseAudio did not start"
    pactl set-default-sink "$sink" >/dev/null 2>&1
}

# Waits up to SECONDS for the game to end and sets exit_code. A finished child stays a zombie until
# it is waited for, so its state is read rather than probed with a signal.
game_finished() { [ ! -e "/proc/$game_pid" ] || grep -q '^[0-9]* ([^)]*) Z' "/proc/$game_pid/stat"; }
wait_exit() {
    poll "$1" game_finished || return 1
    wait "$game_pid"
    exit_code=$?
}

# The window's client area as NAME.png in the case's folder.
screenshot() {
    import -display "$DISPLAY" -window root -crop 640x480+"$client_x"+"$client_y" +repage "$dir/$1.png" ||
        fail "screenshot failed"
}

differing_pixels() { compare -metric AE "$dir/$1.png" "$dir/$2.png" null: 2>&1 | tr -dc 0-9; }

# Holds KEY until the view differs from screenshot FROM in most pixels (wanderers alone change a few
# thousand), 40 s at most; the last screenshot is saved as TO.
view_moves() {
    local key=$1 from=$2 to=$3 moved=0 end=$((SECONDS + 40))
    xdotool keydown "$key"
    while ((SECONDS < end)); do
        sleep 1
        screenshot "$to"
        moved=$(differing_pixels "$from" "$to")
        ((moved > 640 * 480 / 3)) && break
    done
    xdotool keyup "$key"
    log "$moved pixels changed while $key was held"
    ((moved > 640 * 480 / 3))
}

hold_key() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# Records the null sink's monitor for SECONDS while running a command; prints the peak sample.
record_peak() {
    local seconds=$1 name=$2
    shift 2
    parec -d "$sink.monitor" --raw --format=s16le --channels=1 --rate=22050 >"$dir/$name.raw" 2>/dev/null &
    local recorder=$!
    sleep 0.5
    "$@"
    sleep "$seconds"
    end_pids "$recorder"
    python3 -c "
import array, sys
raw = open(sys.argv[1], 'rb').read()
print(max((abs(v) for v in array.array('h', raw[: len(raw) // 2 * 2])), default=0))" "$dir/$name.raw"
}

# ---- the game's window, seen from inside Wine -------------------------------------------------------

# Prints the probe's line about the main window, or nothing when it does not appear within 30 s.
window_info() {
    local prefix=()
    # The game's desktop by name; a size here would change the mode the game has set.
    [ "${1:-}" = desktop ] && prefix=(explorer /desktop=quazo)
    timeout 60 wine "${prefix[@]}" "$probe" window 30000 2>/dev/null | tr -d '\r'
}

# The game's window once its client area has taken its size: Wine may show the window a moment
# before the game sizes it (seen under load: a client of 314 x 215). Up to 10 s more.
sized_window_info() {
    local info tries=0
    info=$(window_info "$@")
    while [ -n "$info" ] && [ "$(field client 1 <<<"$info") $(field client 2 <<<"$info")" != "640 480" ] &&
        [ $tries -lt 10 ]; do
        sleep 1
        tries=$((tries + 1))
        info=$(window_info "$@")
    done
    printf '%s\n' "$info"
}

field() { awk -v key="$1" -v n="${2:-1}" '{ for (i = 1; i <= NF; i++) if ($i == key) print $(i + n) }'; }

# With no window manager nothing gives the game's window the focus but a request; keys sent before it
# has the focus go nowhere.
focus_game() {
    local window
    window=$(xdotool search --name "^Quazo - Demo by" | head -1)
    [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
    return 0
}

# One of the hero sheet's frames (hero_sheet, else the case's own copy), pixel for pixel, at (160, 160)
# of the view. A wanderer walking over the hero hides it for a moment, so a few screenshots are tried.
hero_visible() {
    local name=$1 tolerance=${2:-0} match
    for attempt in $(seq 15); do
        screenshot "$name"
        match=$(python3 "$here/sprite_match.py" "$dir/$name.png" "${hero_sheet:-$dir/app/Hero.BMP}" 160 160 48 48 "$tolerance")
        log "hero frame match at (160, 160): $match"
        python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) >= 0.9 else 1)" "$match" && return 0
        sleep 0.7
    done
    return 1
}
