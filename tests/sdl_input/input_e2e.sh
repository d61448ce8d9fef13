#!/usr/bin/env bash
# tests/sdl_input/input_e2e.sh -- the Linux game steered and fired with keys beyond the keypad, on an X
# server of its own: ./input_e2e.sh CASE, run by CTest in the folder of the programs and data files.
# QUAZO_PROBE names quazo-e2e-probe.
set -u

BIN=$PWD
CASE=${1:?usage: input_e2e.sh CASE}
PROBE=${QUAZO_PROBE:-$BIN/quazo-e2e-probe}
CASE_KIND=input
# shellcheck source=../e2e/x_case.sh
. "$(dirname "$0")/../e2e/x_case.sh"
GAME_DIR=$WORK/game
AUDIO=$WORK/audio.raw

start_x() {
    command -v Xvfb >/dev/null || fail "this test needs Xvfb"
    start_x_server "$@"
}

# The programs and data files in a folder of their own, the tune silenced so that only shots are heard.
prepare_game() {
    mkdir -p "$GAME_DIR"
    cp "$BIN/quazo" "$GAME_DIR/" || fail "quazo is not built"
    for file in $DATA_FILES; do cp "$BIN/$file" "$GAME_DIR/" || fail "data file $file is not built"; done
    printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\057\0' >"$GAME_DIR/Music.Mid"
}

# Xvfb's presents wait for a retrace of its own at 60 Hz, which would pace any game; without vertical
# sync the presents do not wait, as on a display of any other rate, and the game keeps its own pace.
start_game() {
    start_x
    prepare_game
    (cd "$WORK" && exec env SDL_VIDEODRIVER=x11 SDL_RENDER_VSYNC=0 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
        "$GAME_DIR/quazo") &
    GAME_PID=$!
    poll 30 find_window || fail "no game window"
    poll 10 window_focused || fail "the window does not take the focus"
}

shot() { import -window "$WID" -depth 8 "rgb:$1" 2>/dev/null && [ -s "$1" ]; }
match() { "$PROBE" match "$1" "$2" 640 480 8; }
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

# The map is on show: the picture the replay makes of the start, give or take the wanderers.
shows_start() {
    shot "$WORK/now.rgb" && at_least "$(match "$WORK/start.rgb" "$WORK/now.rgb")" 0.8
}
wait_for_map() {
    "$BIN/quazo-replay" --data "$GAME_DIR" --frames 60 --shot "$WORK/start.png" >/dev/null || fail "quazo-replay failed"
    convert "$WORK/start.png" -depth 8 "rgb:$WORK/start.rgb" || fail "cannot read the replay's picture"
    poll 30 shows_start || fail "the window does not show the map"
}

# The view has left the picture in before.rgb; then it stays put for 300 ms.
view_moved() { shot "$WORK/now.rgb" && ! at_least "$(match "$WORK/before.rgb" "$WORK/now.rgb")" 0.6; }
view_settled() {
    shot "$WORK/a.rgb" && sleep 0.3 && shot "$WORK/now.rgb" && at_least "$(match "$WORK/a.rgb" "$WORK/now.rgb")" 0.9
}

# hold_until_settled KEY...: held until the hero walks into something and the view stops.
hold_until_settled() {
    shot "$WORK/before.rgb" || fail "no screenshot"
    xdotool keydown "$@"
    poll 20 view_moved || fail "$* did not move the view"
    poll 20 view_settled || fail "the view did not stop with $* held"
    xdotool keyup "$@"
}

case_up_right_diagonal() {
    start_game
    wait_for_map
    # Straight south the hero walks into a wall after 79 cells; from there, north-east, the view follows
    # it up after 62 frames and right after 75, then both ways at once for 110 frames, 4 pixels a frame.
    hold_until_settled Down
    local start a0 a1 b0 b1
    xdotool keydown Up Right
    start=$(now_ms)
    sleep 1.7
    a0=$(now_ms)
    shot "$WORK/a.rgb" || fail "no screenshot"
    a1=$(now_ms)
    sleep 0.6
    b0=$(now_ms)
    shot "$WORK/b.rgb" || fail "no screenshot"
    b1=$(now_ms)
    xdotool keyup Up Right
    ((b1 - start < 3000)) || fail "the pictures took too long to take (${b1} ms after the keys)"
    local dx dy share
    read -r dx dy share < <("$PROBE" shift "$WORK/a.rgb" "$WORK/b.rgb" 640 480 xy 200)
    note "view moved by ($dx, $dy) in $((b0 - a1)) to $((b1 - a0)) ms (match $share)"
    at_least "$share" 0.9 || fail "the two pictures do not show one view moved (match $share)"
    ((dx > 0 && dy == -dx)) || fail "Up + Right moved the view by ($dx, $dy), not diagonally up and right"
    # 4 pixels a frame at 60 frames a second, 240 pixels a second, within the time the pictures span.
    ((dx * 1000 >= 240 * (b0 - a1) * 8 / 10)) || fail "the view moved $dx pixels in $((b0 - a1)) ms or more: slower than the hero"
    ((dx * 1000 <= 240 * (b1 - a0) * 12 / 10)) || fail "the view moved $dx pixels in $((b1 - a0)) ms at most: faster than the hero"
}

quiet_now() { audio_at_least $BYTES_PER_SECOND && (($(peak_from $(($(audio_bytes) - BYTES_PER_SECOND / 4))) <= 64)); }

case_fire_keys_heard() {
    start_game
    poll 20 audio_at_least $BYTES_PER_SECOND || fail "no sound output recorded"
    poll 5 quiet_now || fail "the output is not silent before a shot (peak $(peak_from 0))"
    local key from heard
    for key in space Shift_R; do
        from=$(audio_bytes)
        xdotool keydown $key
        poll 10 louder_than "$from" 2000
        heard=$?
        xdotool keyup $key
        ((heard == 0)) || fail "$key made no shot heard (peak $(peak_from "$from"))"
        note "$key: shot peak $(peak_from "$from")"
        poll 10 quiet_now || fail "the shots go on after $key is released"
    done
}

declare -F "case_$CASE" >/dev/null || fail "no such case"
"case_$CASE"
note "passed"
