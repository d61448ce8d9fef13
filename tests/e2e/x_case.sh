# tests/e2e/x_case.sh -- sourced by the Linux end-to-end scripts: each case's own folder, home and
# X server, ended by process id, and the helpers every case uses. The script sets CASE and CASE_KIND
# (the folder's name) first. Two runs on one machine share nothing: Xvfb picks its own display.

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quazo-$CASE_KIND.XXXXXX") || exit 1
TITLE_RE='^Quazo - Demo by Tobrik \(Lodvik Teram Duvale\)$'
DATA_FILES="Hero.BMP Bullet.BMP Explosio.BMP Map.fmp Music.Mid BLASTER.WAV"
GAME_PID=
WM_PID=
X_PID=
WID=

# Nothing of the user's or another run's: openbox, ImageMagick and the X libraries read and write here.
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cleanup() {
    local pid
    # The X server last: its clients would otherwise end on a broken connection.
    for pid in $GAME_PID $WM_PID $X_PID; do
        if kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

# A script may define failure_details to add what it knows (the game's standard error, say).
fail() {
    echo "FAIL ($CASE): $*" >&2
    declare -F failure_details >/dev/null && failure_details >&2
    exit 1
}
note() { echo "$CASE: $*"; }

now_ms() { date +%s%3N; }

# poll SECONDS COMMAND...: run COMMAND every 100 ms until it succeeds; false after SECONDS.
poll() {
    local limit_ms=$(($1 * 1000)) start
    shift
    start=$(now_ms)
    until "$@"; do
        (($(now_ms) - start >= limit_ms)) && return 1
        sleep 0.1
    done
}

x_answers() { xdpyinfo >/dev/null 2>&1; }

# start_x_server [SCREEN]: an X server on the first display number free on this machine. Xvfb takes it
# itself and writes it to fd 3, so two runs never pick the same one. No reset when the last client
# leaves: the check that it answers would otherwise leave the next client a server mid-reset.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -nolisten tcp -noreset 3>"$WORK/display" \
        >"$WORK/xvfb.log" 2>&1 &
    X_PID=$!
    poll 20 grep -q '[0-9]' "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=:$(tr -dc 0-9 <"$WORK/display")
    poll 20 x_answers || fail "Xvfb on $DISPLAY does not answer"
}
start_x() { start_x_server "$@"; }

# The game, its window and its sound, for scripts that set GAME_PID when they start the game, and
# AUDIO (SDL's disk audio file) and PROBE (quazo-e2e-probe).
alive() { kill -0 "$GAME_PID" 2>/dev/null; }
gone() { ! alive; }

find_window() {
    WID=$(xdotool search --name "$TITLE_RE" 2>/dev/null | head -n 1)
    [ -n "$WID" ]
}
window_focused() { find_window && xdotool windowfocus --sync "$WID" 2>/dev/null; }

# Waits for the window and gives it the keyboard (where no window manager does it).
wait_window() {
    poll 30 find_window || fail "no window titled 'Quazo - Demo by Tobrik (Lodvik Teram Duvale)'"
    poll 10 window_focused || fail "the window does not take the focus"
}

geometry() { xdotool getwindowgeometry "$WID" | sed -n 's/.*Geometry: //p'; }
geometry_is() { [ "$(geometry)" = "$1" ]; }

# The game's message box, by its title, in BOX: SDL names it in a way xdotool's search does not
# read; xwininfo lists it.
find_box() {
    BOX=$(xwininfo -root -tree 2>/dev/null | awk '/^ *0x[0-9a-f]+ "Quazo": / { print $1; exit }')
    [ -n "$BOX" ]
}

# Ends with the program's exit code in EXIT_CODE; fails when it does not end in SECONDS.
wait_exit() {
    poll "$1" gone || fail "the program did not end within $1 s"
    wait "$GAME_PID"
    EXIT_CODE=$?
    GAME_PID=
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

BYTES_PER_SECOND=$((44100 * 4))  # 16-bit stereo at the mixer's 44100 Hz
audio_bytes() { stat -c %s "$AUDIO" 2>/dev/null || echo 0; }
audio_at_least() { (($(audio_bytes) >= $1)); }
# The loudest sample from byte FROM of the audio file on.
peak_from() {
    local peak
    peak=$("$PROBE" peak "$AUDIO" "$1" 2>/dev/null | cut -d' ' -f1)
    echo "${peak:-0}"
}
louder_than() { (($(peak_from "$1") > $2)); }
# Holds Left Shift until a shot is heard in what the audio file gains from now on, 10 s at most;
# SHOT_FROM is the byte the listening began at.
fire_is_heard() {
    SHOT_FROM=$(audio_bytes)
    xdotool keydown Shift_L
    poll 10 louder_than "$SHOT_FROM" 2000
    local heard=$?
    xdotool keyup Shift_L
    return "$heard"
}

# SDL loads and unloads the X11, GL and audio libraries itself; what they leave behind at exit cannot
# be told from the game's own, and a sanitizer build would end with the leak checker's exit code.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
