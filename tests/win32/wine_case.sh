# tests/win32/wine_case.sh -- sourced by the Wine case scripts (e2e.sh, faults.sh): a case's own X
# server and PulseAudio null sink, each recorded in `started` so that the script's cleanup ends it
# by its id. The script first sets dir (its folder), sink, XDG_RUNTIME_DIR and the PULSE_* paths
# inside a folder of its own, and defines fail.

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
