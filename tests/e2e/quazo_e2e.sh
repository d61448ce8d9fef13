#!/usr/bin/env bash
# tests/e2e/quazo_e2e.sh -- one end-to-end case of the Linux game (quazo, quazo-crowd), run by CTest
# in the folder of the programs and data files: ./quazo_e2e.sh CASE. The case has its own X server,
# home and runtime folders, so runs sharing the machine never meet; what it starts is ended by its id.
set -u

BIN=$PWD
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
CASE=${1:?usage: quazo_e2e.sh CASE}
CASE_KIND=e2e
# shellcheck source=x_case.sh
. "$(dirname "$0")/x_case.sh"
ELSEWHERE=$WORK/elsewhere  # the programs are started from here, never from their own folder
mkdir -p "$ELSEWHERE"
PROBE=$BIN/quazo-e2e-probe
AUDIO=$WORK/audio.raw

# A folder holding the programs and the data files: made by the install step when CTest names the
# build tree, else copied the way the install step lays them out.
prepare_folder() {
    for file in $DATA_FILES; do
        [ -f "$BIN/$file" ] || fail "data file $file is not built"
    done
    if [ -n "${QUAZO_E2E_BUILD:-}" ]; then
        "${QUAZO_E2E_CMAKE:-cmake}" --install "$QUAZO_E2E_BUILD" --prefix "$WORK/install" --component quazo \
            >/dev/null || fail "cmake --install failed"
        GAME_DIR=$WORK/install/quazo
        for file in quazo quazo-crowd $DATA_FILES; do
            [ -f "$GAME_DIR/$file" ] || fail "the install step left out $file"
        done
    else
        GAME_DIR=$WORK/game
        mkdir -p "$GAME_DIR"
        cp "$BIN/quazo" "$BIN/quazo-crowd" "$GAME_DIR/"
        for file in $DATA_FILES; do cp "$BIN/$file" "$GAME_DIR/"; done
    fi
}

# A Standard MIDI File with no notes: the music starts and ends, and the sound output stays silent
# until the game itself makes a sound.
silence_music() {
    printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\4\0\377\057\0' >"$GAME_DIR/Music.Mid"
}

# start_game [PROGRAM [OPTION...]]
start_game() {
    local program=${1:-quazo}
    shift || true
    (cd "$ELSEWHERE" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
        "$GAME_DIR/$program" "$@" 2>"$WORK/stderr.txt") &
    GAME_PID=$!
}

no_window() { [ -z "$(xdotool search --name "$TITLE_RE" 2>/dev/null)" ]; }

# Waits for the window and gives it the keyboard (where no window manager does it).

# Ends with the program's exit code in EXIT_CODE; fails when it does not end in SECONDS.


shot() { import -window "$WID" -depth 8 "rgb:$1" 2>/dev/null && [ -s "$1" ]; }

# The headless replay's picture of the same scene, as raw RGB: replay_picture FRAMES [OPTION...]
replay_picture() {
    local frames=${1:-60}
    shift
    "$BIN/quazo-replay" --frames "$frames" --shot "$WORK/replay.png" "$@" >/dev/null || fail "quazo-replay $* failed"
    convert "$WORK/replay.png" -depth 8 "rgb:$WORK/replay.rgb" || fail "cannot read the replay's picture"
}

# The window shows the replay's scene: at least MIN of the pixels equal, which leaves room for
# wanderers that have moved and map cells in another animation frame.
MATCH=0
shows_scene() {
    shot "$WORK/window.rgb" || return 1
    MATCH=$("$PROBE" match "$WORK/replay.rgb" "$WORK/window.rgb" 640 480 8) || return 1
    awk -v m="$MATCH" -v min="$1" 'BEGIN { exit !(m >= min) }'
}

# The same for a full-screen window: the picture at the largest whole factor that fits, centred,
# sampled back down to 640 x 480.
shows_scaled_scene() {
    import -window "$WID" "$WORK/full.png" 2>/dev/null || return 1
    local width height factor
    read -r width height <<<"$(identify -format '%w %h' "$WORK/full.png")" || return 1
    factor=$((width / 640 < height / 480 ? width / 640 : height / 480))
    ((factor >= 1)) || return 1
    convert "$WORK/full.png" -crop "$((640 * factor))x$((480 * factor))+$(((width - 640 * factor) / 2))+$(((height - 480 * factor) / 2))" \
        +repage -sample 640x480! -depth 8 "rgb:$WORK/window.rgb" || return 1
    MATCH=$("$PROBE" match "$WORK/replay.rgb" "$WORK/window.rgb" 640 480 8) || return 1
    awk -v m="$MATCH" -v min="$1" 'BEGIN { exit !(m >= min) }'
}

escape_ends_with_zero() {
    xdotool key --window "$WID" Escape 2>/dev/null || xdotool key Escape
    wait_exit 20
    [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
    poll 5 no_window || fail "a window is left after the end"
}

case_window_and_escape() {
    prepare_folder
    start_game
    wait_window
    poll 10 geometry_is 640x480 || fail "window is $(geometry), not 640x480"
    escape_ends_with_zero
}

case_screenshot() {
    prepare_folder
    replay_picture 60
    start_game
    wait_window
    poll 20 shows_scene 0.80 || fail "the window does not show the map (match $MATCH)"
    note "match with the replay's picture: $MATCH"
    # The hero stands at (160, 160) in a view at (0, 0), its 48 x 48 frame drawn there in both.
    local hero
    hero=$("$PROBE" match "$WORK/replay.rgb" "$WORK/window.rgb" 640 480 8 160 160 208 208)
    note "match at the hero: $hero"
    awk -v m="$hero" 'BEGIN { exit !(m >= 0.9) }' || fail "the window does not show the hero (match $hero)"
    escape_ends_with_zero
}

case_started_elsewhere() {
    # The data files are found beside the program whatever the working folder; a relative start works too.
    prepare_folder
    replay_picture 60
    (cd "$GAME_DIR/.." && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "./$(basename "$GAME_DIR")/quazo") &
    GAME_PID=$!
    wait_window
    poll 20 shows_scene 0.80 || fail "started from another folder the game shows no map (match $MATCH)"
    escape_ends_with_zero
}

view_shift() { "$PROBE" shift "$WORK/before.rgb" "$WORK/after.rgb" 640 480 x 480; }

# The view has left the picture it showed before (wanderers alone change a few pixels only).
view_moved() {
    local share
    shot "$WORK/after.rgb" || return 1
    share=$("$PROBE" match "$WORK/before.rgb" "$WORK/after.rgb" 640 480 0) || return 1
    awk -v m="$share" 'BEGIN { exit !(m < 0.6) }'
}

# Two pictures 300 ms apart show the same view.
view_settled() {
    local share
    cp "$WORK/after.rgb" "$WORK/previous.rgb"
    sleep 0.3
    shot "$WORK/after.rgb" || return 1
    share=$("$PROBE" match "$WORK/previous.rgb" "$WORK/after.rgb" 640 480 8) || return 1
    awk -v m="$share" 'BEGIN { exit !(m >= 0.9) }'
}

case_keypad_moves_view() {
    prepare_folder
    replay_picture 60
    start_game
    wait_window
    poll 20 shows_scene 0.80 || fail "no map shown (match $MATCH)"
    shot "$WORK/before.rgb" || fail "no screenshot"
    local start elapsed moved shift share
    start=$(now_ms)
    # KP_Right is keypad 6 with NumLock off: the game reads the key, not what NumLock makes of it.
    xdotool keydown KP_Right
    poll 20 view_moved
    moved=$?
    elapsed=$(($(now_ms) - start))
    xdotool keyup KP_Right
    ((moved == 0)) || fail "keypad 6 held for ${elapsed} ms did not move the view"
    # The hero starts at x 160 and the view follows once it passes x 460: 300 pixels, 75 frames of
    # 4 pixels, 1.25 s at 60 Hz. A game running faster than its frames moves the view at once.
    ((elapsed >= 1000)) || fail "the view moved after ${elapsed} ms: faster than 4 pixels a frame at 60 Hz"
    # Released, the hero finishes its cell and stops; the view stops with it.
    poll 10 view_settled || fail "the view does not stop after the key is released"
    read -r shift share < <(view_shift)
    note "view moved $shift pixels east after ${elapsed} ms of keypad 6 (match $share)"
    ((shift > 0)) || fail "the view moved by $shift pixels, not east"
    # The view keeps the hero 460 pixels from its left edge, and the hero stops on a cell.
    ((shift % 16 == 4)) || fail "the view stopped at a shift of $shift, not with the hero on a cell"
    escape_ends_with_zero
}

case_shot_audible() {
    prepare_folder
    silence_music
    start_game
    wait_window
    poll 20 audio_at_least $BYTES_PER_SECOND || fail "no sound output recorded"
    local quiet
    quiet=$(peak_from 0)
    ((quiet <= 64)) || fail "the output is not silent before the shot (peak $quiet)"
    fire_is_heard || fail "Left Shift made no shot audible (peak $(peak_from "$SHOT_FROM"))"
    note "shot peak $(peak_from "$SHOT_FROM")"
    escape_ends_with_zero
}

case_music_audible() {
    prepare_folder
    start_game
    wait_window
    poll 20 louder_than 0 500 || fail "the tune is not heard (peak $(peak_from 0))"
    escape_ends_with_zero
}

# Full screen and the close button are the window manager's work on X, as on every desktop.
start_window_manager() {
    command -v openbox >/dev/null || fail "this case needs a window manager: apt-get install openbox"
    command -v xprop >/dev/null || fail "this case needs xprop: apt-get install x11-utils"
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    poll 10 wm_running || fail "openbox did not start: $(cat "$WORK/openbox.log")"
}

has_icon() { xprop -id "$WID" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (32 x 32)'; }

case_close_button() {
    start_window_manager
    prepare_folder
    start_game
    wait_window
    poll 5 has_icon || fail "the window has no 32 x 32 icon"
    # Alt+F4 is openbox's Close: the same WM_DELETE_WINDOW request as the title bar's button. The
    # window manager sees the key only once it has made the window the active one.
    close_request_ends() {
        gone && return 0
        xdotool windowactivate --sync "$WID" >/dev/null 2>&1
        xdotool key alt+F4
        poll 3 gone
    }
    poll 20 close_request_ends
    wait_exit 5
    [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after the close request"
}

case_alt_enter_twice() {
    start_window_manager
    prepare_folder
    replay_picture 60
    start_game
    wait_window
    poll 20 shows_scene 0.80 || fail "no map shown (match $MATCH)"
    xdotool key alt+Return
    poll 10 geometry_is 1024x768 || fail "Alt+Enter did not fill the display (window $(geometry))"
    # Full screen shows the scene started over, at the largest whole factor (1 on 1024 x 768),
    # centred, in 16-bit colours.
    poll 20 shows_scaled_scene 0.70 || fail "full screen does not show the map (match $MATCH)"
    note "full screen match with the replay's picture: $MATCH"
    xdotool key alt+Return
    poll 10 geometry_is 640x480 || fail "the second Alt+Enter did not return to 640x480 (window $(geometry))"
    poll 20 shows_scene 0.80 || fail "after the switches the map is not shown again (match $MATCH)"
    alive || fail "the program ended during the switches"
    escape_ends_with_zero
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }

case_unfocused_sleeps() {
    prepare_folder
    silence_music
    start_game
    wait_window
    poll 10 audio_at_least 1 || fail "no sound output recorded"
    local root before after focused unfocused
    root=$(xwininfo -root | awk '/Window id/ { print $4 }')
    # Focused: frames run, the wanderers move.
    shot "$WORK/a.rgb" || fail "no screenshot"
    before=$(cpu_ticks)
    poll 5 picture_changes || fail "no frames run while the window has the focus"
    sleep 1
    focused=$(($(cpu_ticks) - before))
    # Without the focus the loop waits for events: the picture stays and the processor rests.
    xdotool windowfocus "$root"
    poll 5 picture_still || fail "frames go on without the focus"
    before=$(cpu_ticks)
    sleep 1
    shot "$WORK/b.rgb" || fail "no screenshot"
    unfocused=$(($(cpu_ticks) - before))
    cmp -s "$WORK/a.rgb" "$WORK/b.rgb" || fail "frames went on without the focus"
    note "processor ticks in a second: $focused focused, $unfocused without the focus"
    ((unfocused * 2 <= focused)) || fail "without the focus the program used $unfocused ticks, focused $focused"
    xdotool windowfocus "$WID"
    shot "$WORK/a.rgb" || fail "no screenshot"
    poll 5 picture_changes || fail "frames do not start again with the focus"
    escape_ends_with_zero
}

picture_still() {
    shot "$WORK/a.rgb" || return 1
    sleep 0.3
    shot "$WORK/b.rgb" || return 1
    cmp -s "$WORK/a.rgb" "$WORK/b.rgb"
}

picture_changes() {
    shot "$WORK/b.rgb" || return 1
    ! cmp -s "$WORK/a.rgb" "$WORK/b.rgb"
}

# The start fails: its box is answered, the program ends with 1 and leaves no window.
missing_file_ends_at_once() {
    prepare_folder
    rm -f "$GAME_DIR/$1"
    start_game
    poll 30 find_box || fail "no message box without $1"
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    xdotool key --window "$BOX" Return 2>/dev/null || xdotool key Return
    wait_exit 20
    [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE without $1, not 1"
    no_window || fail "a window is left without $1"
}

case_missing_map() { missing_file_ends_at_once Map.fmp; }
case_missing_music() { missing_file_ends_at_once Music.Mid; }

case_missing_blaster() {
    prepare_folder
    silence_music
    rm -f "$GAME_DIR/BLASTER.WAV"
    start_game
    wait_window
    poll 20 audio_at_least $BYTES_PER_SECOND || fail "no sound output recorded"
    local from
    from=$(audio_bytes)
    xdotool keydown Shift_L
    # Firing goes on for a second of sound output: the game runs, and stays silent.
    poll 10 audio_at_least $((from + BYTES_PER_SECOND))
    xdotool keyup Shift_L
    alive || fail "the game ended without BLASTER.WAV"
    local peak
    peak=$(peak_from 0)
    ((peak <= 64)) || fail "a sound was heard without BLASTER.WAV (peak $peak)"
    escape_ends_with_zero
}

case_crowd() {
    prepare_folder
    replay_picture 60 --wanderers 1000
    start_game quazo-crowd
    wait_window
    # A thousand wanderers cover more of the map, and they move.
    poll 30 shows_scene 0.50 || fail "quazo-crowd shows no map (match $MATCH)"
    escape_ends_with_zero
}

# level_map GID: a 40 x 30 Tiled map of the meadow tileset with every cell tile GID (1 grass, 2 path).
level_map() {
    local cells
    cells=$(awk -v g="$1" 'BEGIN { for (i = 0; i < 1200; i++) printf "%s%d", (i ? "," : ""), g }')
    printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
        '<map version="1.8" orientation="orthogonal" width="40" height="30" tilewidth="16" tileheight="16" infinite="0">' \
        ' <tileset firstgid="1" source="meadow.tsx"/>' \
        " <layer id=\"1\" name=\"background\" width=\"40\" height=\"30\"><data encoding=\"csv\">$cells</data></layer>" \
        '</map>'
}

title_says() { xdotool getwindowname "$WID" 2>/dev/null | grep -q -- "$1"; }
title_is_plain() { [ "$(xdotool getwindowname "$WID" 2>/dev/null)" = "Quazo - Demo by Tobrik (Lodvik Teram Duvale)" ]; }

# shot_shows MIN: shows_scene, with the time its screenshot was taken in SHOT_MS.
shot_shows() {
    SHOT_MS=$(now_ms)
    shows_scene "$1"
}

# save_shows GID SECONDS: saves the level with every cell GID and waits for the window to show the
# replay's picture of it; in SHOWN_MS the time from the save to the screenshot that showed it (not
# to the end of comparing it, which a loaded machine makes slow without the game being late).
save_shows() {
    replay_picture 1 --map "$WORK/level/$1.tmx"
    local start
    start=$(now_ms)
    cp "$WORK/level/$1.tmx" "$LEVEL"
    # The two levels differ in every cell: most of what the wanderers leave uncovered tells them apart.
    poll "$2" shot_shows 0.60 || fail "the window does not show the saved level $1 (match $MATCH)"
    SHOWN_MS=$((SHOT_MS - start))
}

# quazo --map level.tmx, and the level saved while it runs: each save is shown within a second, with
# the window in front and behind another; a broken save keeps the game on its level and says why in
# the title and on standard error; the next good save loads.
case_map_reloads_on_save() {
    prepare_folder
    silence_music
    mkdir -p "$WORK/level"
    cp "$SOURCE/tests/map/fixtures/meadow/meadow.tsx" "$SOURCE/tests/map/fixtures/meadow/meadow.png" "$WORK/level/"
    level_map 1 >"$WORK/level/1.tmx"
    level_map 2 >"$WORK/level/2.tmx"
    LEVEL=$WORK/level/level.tmx
    cp "$WORK/level/1.tmx" "$LEVEL"
    replay_picture 1 --map "$WORK/level/1.tmx"
    start_game quazo --map "$LEVEL"
    wait_window
    poll 20 shows_scene 0.60 || fail "the window does not show the level (match $MATCH)"
    save_shows 2 2
    note "a save shown after $SHOWN_MS ms"
    ((SHOWN_MS <= 1000)) || fail "the save was shown after $SHOWN_MS ms"

    head -c 300 "$WORK/level/1.tmx" >"$LEVEL"
    poll 2 title_says "level not loaded: .*level.tmx.*malformed XML" ||
        fail "the title does not say why: $(xdotool getwindowname "$WID")"
    alive || fail "the game ended on a broken save"
    grep -q "cannot load the level again: .*malformed XML.*goes on with the level it had" "$WORK/stderr.txt" ||
        fail "standard error does not say why: $(cat "$WORK/stderr.txt")"
    shows_scene 0.60 || fail "the level it had is not shown after a broken save (match $MATCH)"

    save_shows 1 2
    ((SHOWN_MS <= 1000)) || fail "the save after a broken one was shown after $SHOWN_MS ms"
    title_is_plain || fail "the title still says: $(xdotool getwindowname "$WID")"

    # The author saves in Tiled, whose window has the focus: no frame runs, the new level is shown.
    xdotool windowfocus "$(xwininfo -root | awk '/Window id/ { print $4 }')"
    save_shows 2 2
    note "without the focus, a save shown after $SHOWN_MS ms"
    ((SHOWN_MS <= 1000)) || fail "without the focus the save was shown after $SHOWN_MS ms"
    xdotool windowfocus "$WID"
    escape_ends_with_zero
}

# A Tiled map that import refuses is a failed start with import's message, in the box and on
# standard error.
case_map_refused_at_start() {
    prepare_folder
    mkdir -p "$WORK/level"
    cp "$SOURCE/tests/map/fixtures/meadow/meadow.tsx" "$SOURCE/tests/map/fixtures/meadow/meadow.png" "$WORK/level/"
    level_map 1 | head -c 300 >"$WORK/level/level.tmx"
    start_game quazo --map "$WORK/level/level.tmx"
    poll 30 find_box || fail "no message box for a refused map"
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    xdotool key --window "$BOX" Return 2>/dev/null || xdotool key Return
    wait_exit 20
    [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE for a refused map, not 1"
    grep -q "cannot start: .*level.tmx.*malformed XML" "$WORK/stderr.txt" || fail "import's message is not said"
    no_window || fail "a window is left after a refused map"
}

failure_details() { [ -f "$WORK/stderr.txt" ] && sed 's/^/  stderr: /' "$WORK/stderr.txt"; }

declare -F "case_$CASE" >/dev/null || fail "no such case"
start_x
"case_$CASE"
note "passed"
