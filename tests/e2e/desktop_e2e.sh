#!/usr/bin/env bash
# tests/e2e/desktop_e2e.sh -- the Linux game as a desktop program and a package: what it says when
# something is missing, sound that is optional, the headroom of its mix, the window's options and
# the .deb. Run by CTest in the folder of the programs: ./desktop_e2e.sh CASE BUILD_DIR
# Each case starts its own X server (Xvfb -displayfd), works in its own mktemp folder and ends only
# the processes it started. Exit 77 is a skip (a tool the case needs is not there).
set -u

BIN=$PWD
CASE=${1:?usage: desktop_e2e.sh CASE BUILD_DIR}
BUILD=${2:-$BIN/..}
CASE_KIND=desktop
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=x_case.sh
. "$(dirname "$0")/x_case.sh"
PROBE=$BIN/quazo-e2e-probe
AUDIO=$WORK/audio.raw
ERRORS=$WORK/stderr.txt
GAME_DIR=$WORK/game

failure_details() { [ -s "$ERRORS" ] && sed 's/^/  game: /' "$ERRORS"; }
skip() {
    echo "SKIP ($CASE): $*"
    exit 77
}

need() {
    local tool
    for tool in "$@"; do command -v "$tool" >/dev/null || skip "needs $tool"; done
}

start_x() {
    need Xvfb xdotool
    start_x_server "$@"
}

start_window_manager() {
    need openbox xprop
    openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
    WM_PID=$!
    poll 10 wm_running || fail "openbox did not start: $(cat "$WORK/openbox.log")"
}

# The programs and data files in one folder, as the build tree has them.
prepare_folder() {
    mkdir -p "$GAME_DIR"
    local file
    for file in quazo quazo-crowd $DATA_FILES; do
        [ -f "$BIN/$file" ] || fail "$file is not built"
        cp "$BIN/$file" "$GAME_DIR/"
    done
}

# start_game PROGRAM [ENV=VALUE...] [-- ARGS...]: from the work folder, never the program's own.
start_game() {
    local program=$1
    shift
    local environment=() arguments=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do environment+=("$1"); shift; done
    [ "${1:-}" = -- ] && shift
    arguments=("$@")
    (cd "$WORK" && exec env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" \
        "${environment[@]}" "$program" "${arguments[@]}" 2>"$ERRORS") &
    GAME_PID=$!
}

position() { xdotool getwindowgeometry "$WID" | sed -n 's/.*Position: \([0-9,-]*\).*/\1/p'; }
position_is() { [ "$(position)" = "$1" ]; }

escape_ends_with_zero() {
    xdotool key --window "$WID" Escape 2>/dev/null || xdotool key Escape
    wait_exit 20
    [ "$EXIT_CODE" -eq 0 ] || fail "exit code $EXIT_CODE after Esc"
}

said() { grep -c -- "$1" "$ERRORS" 2>/dev/null || true; }
has_said() { grep -q -- "$1" "$ERRORS" 2>/dev/null; }
said_once() {
    local count
    count=$(said "$1")
    [ "$count" = 1 ] || fail "standard error says '$1' $count times, not once"
}

# ---- a clear word when something is missing ---------------------------------------------------------

case_missing_map_names_the_step() {
    need xwininfo
    start_x
    prepare_folder
    rm "$GAME_DIR/Map.fmp"
    start_game "$GAME_DIR/quazo"
    poll 30 find_box || fail "no message box"
    local box_geometry
    box_geometry=$(xdotool getwindowgeometry "$BOX" | sed -n 's/.*Geometry: //p')
    note "message box $box_geometry"
    alive || fail "the program ended before the box was answered"
    xdotool windowfocus --sync "$BOX" 2>/dev/null
    xdotool key --window "$BOX" Return 2>/dev/null || xdotool key Return
    wait_exit 20
    [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE without Map.fmp, not 1"
    said_once "quazo: cannot start: the start-up step 'map (Map.fmp)' failed"
}

# ---- sound is optional ------------------------------------------------------------------------------

# The SoundFont places hidden behind empty folders, in a mount namespace of the game's own.
hidden_soundfonts() {
    local mounts="" place
    for place in /usr/share/sounds /usr/share/soundfonts /usr/local/share/soundfonts; do
        [ -d "$place" ] && mounts+="mount -t tmpfs none $place && "
    done
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(-r)
    exec unshare "${as_root[@]}" -m sh -c "${mounts}exec \"\$0\" \"\$@\"" "$@"
}

case_no_soundfont_plays_without_the_tune() {
    start_x
    prepare_folder
    unshare -m true 2>/dev/null || unshare -rm true 2>/dev/null || skip "no mount namespace here"
    (cd "$WORK" && export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$AUDIO" SDL_SOUNDFONTS= &&
        hidden_soundfonts "$GAME_DIR/quazo" 2>"$ERRORS") &
    GAME_PID=$!
    wait_window
    poll 20 audio_at_least $((3 * BYTES_PER_SECOND)) || fail "no sound output recorded"
    local quiet
    quiet=$(peak_from 0)
    ((quiet <= 64)) || fail "the tune is heard without a SoundFont (peak $quiet)"
    said_once "no SoundFont found"
    said_once "the game runs without its tune"
    # The shot still sounds: only the tune is missing.
    fire_is_heard || fail "no shot heard without a SoundFont (peak $(peak_from "$SHOT_FROM"))"
    escape_ends_with_zero
}

case_no_audio_device_runs_silent() {
    start_x
    prepare_folder
    # ALSA's hundredth card: no machine has it, so the device cannot be opened.
    start_game "$GAME_DIR/quazo" SDL_AUDIODRIVER=alsa AUDIODEV=hw:99,0
    wait_window
    poll 10 geometry_is 640x480 || fail "window is $(geometry), not 640x480"
    xdotool keydown Shift_L
    sleep 1
    xdotool keyup Shift_L
    alive || fail "the game ended without an audio device"
    # The device is first asked for by the sound step; on a loaded machine that may come late.
    poll 10 has_said "no audio device"
    said_once "no audio device"
    [ "$(said "Error")" = 0 ] || fail "an error was reported for the missing device"
    # The device is tried once: a second try repeats the audio library's complaints word for word.
    local repeated
    repeated=$(grep '^ALSA lib' "$ERRORS" | sort | uniq -d)
    [ -z "$repeated" ] || fail "the audio device was opened more than once: $repeated"
    escape_ends_with_zero
}

# Thirty seconds of constant fire over the tune: four shots overlap all the time, and no sample of
# the mix reaches full scale.
case_mix_has_headroom() {
    start_x
    prepare_folder
    start_game "$GAME_DIR/quazo"
    wait_window
    poll 20 louder_than 0 500 || fail "the tune is not heard (peak $(peak_from 0))"
    local from
    from=$(audio_bytes)
    xdotool keydown Shift_L
    poll 40 audio_at_least $((from + 30 * BYTES_PER_SECOND))
    local recorded=$?
    xdotool keyup Shift_L
    ((recorded == 0)) || fail "30 s of sound were not recorded"
    local peak
    peak=$(peak_from "$from")
    note "peak of 30 s of fire over the tune: $peak of 32768"
    ((peak > 4000)) || fail "the shots are not heard (peak $peak)"
    ((peak < 32767)) || fail "the mix reaches full scale"
    escape_ends_with_zero
}

# ---- window and options -----------------------------------------------------------------------------

case_options_and_scale() {
    start_x 1600x1200x24
    prepare_folder
    local out
    out=$("$GAME_DIR/quazo" --version) || fail "--version failed"
    [[ $out =~ ^quazo\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says '$out'"
    "$GAME_DIR/quazo-crowd" --help | grep -q '^usage: quazo-crowd ' || fail "--help prints no usage"
    "$GAME_DIR/quazo" --scale 12 2>"$ERRORS" && fail "--scale 12 was taken"
    said_once "--scale takes"
    start_game "$GAME_DIR/quazo" -- --scale 2
    wait_window
    poll 10 geometry_is 1280x960 || fail "--scale 2 gives a window of $(geometry)"
    escape_ends_with_zero
}

case_window_keeps_its_place() {
    start_x 1280x1024x24
    start_window_manager
    prepare_folder
    start_game "$GAME_DIR/quazo"
    wait_window
    xdotool windowsize --sync "$WID" 800 600 2>/dev/null
    xdotool windowmove --sync "$WID" 120 90 2>/dev/null
    poll 10 geometry_is 800x600 || fail "the window cannot be made larger (it is $(geometry))"
    local before
    sleep 0.5
    before=$(position)
    xdotool key alt+Return
    poll 10 geometry_is 1280x1024 || fail "Alt+Enter did not fill the display (window $(geometry))"
    xdotool key alt+Return
    poll 10 geometry_is 800x600 || fail "back from full screen the window is $(geometry), not 800x600"
    poll 5 position_is "$before" || fail "the window moved from $before to $(position)"
    note "window at $before, 800x600, before and after full screen"
    escape_ends_with_zero
}

# No display: a failed start that says why, not a game running where no one sees it.
case_no_display_fails_naming_why() {
    prepare_folder
    (cd "$WORK" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$GAME_DIR/quazo" 2>"$ERRORS") &
    GAME_PID=$!
    wait_exit 20
    [ "$EXIT_CODE" -eq 1 ] || fail "exit code $EXIT_CODE without a display, not 1"
    said_once "quazo: cannot start: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
}

# The window manager reads the minimum from the window's size hints; SDL makes the X window anew for
# its renderer, and the hints must be on the window that is shown.
minimum_in_hints() {
    xprop -id "$WID" WM_NORMAL_HINTS 2>/dev/null | grep -q 'program specified minimum size: 640 by 480'
}

# asks_smaller WIDTH HEIGHT: asks the window manager for a smaller window, then moves the window and
# waits for the move: the manager takes requests in order, so by then it has answered the size, and a
# fixed wait does not pass for an answer on a loaded machine.
asks_smaller() {
    local x y
    IFS=, read -r x y <<<"$(position)"
    xdotool windowsize "$WID" "$1" "$2" 2>/dev/null
    timeout 10 xdotool windowmove --sync "$WID" $((x + 8)) $((y + 8)) 2>/dev/null ||
        fail "the window manager did not move the window"
}

case_minimum_size_holds() {
    start_x 1280x1024x24
    start_window_manager
    prepare_folder
    start_game "$GAME_DIR/quazo"
    wait_window
    poll 10 minimum_in_hints || fail "no 640 x 480 minimum in WM_NORMAL_HINTS: $(xprop -id "$WID" WM_NORMAL_HINTS)"
    asks_smaller 320 240
    geometry_is 640x480 || fail "the window was made smaller than the picture: $(geometry)"
    xdotool key alt+Return
    poll 10 geometry_is 1280x1024 || fail "Alt+Enter did not fill the display (window $(geometry))"
    xdotool key alt+Return
    poll 10 geometry_is 640x480 || fail "back from full screen the window is $(geometry)"
    minimum_in_hints || fail "after full screen WM_NORMAL_HINTS has no minimum"
    asks_smaller 400 300
    geometry_is 640x480 || fail "after full screen the window was made smaller: $(geometry)"
    escape_ends_with_zero
}

case_scale_fits_the_screen() {
    start_x 1280x1024x24
    start_window_manager
    prepare_folder
    start_game "$GAME_DIR/quazo" -- --scale 3
    wait_window
    poll 10 geometry_is 1280x960 || fail "--scale 3 on 1280 x 1024 gives a window of $(geometry), not 1280x960"
    local too_large="quazo: a window 3 times 640 x 480 does not fit the screen (1280 x 1024 usable);"
    said_once "$too_large it opens at 2 times 640 x 480"
    # Placed on the screen with its frame: the title bar in reach, the picture whole.
    local x y left right top bottom
    x=$(xwininfo -id "$WID" | sed -n 's/.*Absolute upper-left X: *//p')
    y=$(xwininfo -id "$WID" | sed -n 's/.*Absolute upper-left Y: *//p')
    IFS=', ' read -r left right top bottom <<<"$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed 's/.*= //')"
    note "window at ($x, $y), frame $left $right $top $bottom"
    ((x - left >= -left && x + 1280 <= 1280 + right && y - top >= 0 && y + 960 + bottom <= 1024)) ||
        fail "the window at ($x, $y) leaves the screen"
    escape_ends_with_zero
}

# ---- the picture in a larger window or screen --------------------------------------------------------

# The replay's frame 60 (the level's start, as after Alt+Enter), as raw RGB enlarged FACTOR times.
replay_enlarged() {
    "$BIN/quazo-replay" --data "$GAME_DIR" --frames 60 --shot "$WORK/replay.png" >/dev/null ||
        fail "quazo-replay failed"
    convert "$WORK/replay.png" -scale "$((100 * $1))%" -depth 8 "rgb:$WORK/replay$1.rgb" ||
        fail "cannot enlarge the replay's frame"
}

# picture_is WINDOW_SIZE FACTOR LEFT TOP: the window, of WINDOW_SIZE, shows at (LEFT, TOP) the replay's
# frame enlarged FACTOR times (at least 80 % of its pixels, 90 % at the hero, which stands still at
# (160, 160)), and is black around it.
MATCH=0
picture_is() {
    local factor=$2 left=$3 top=$4 width=$((640 * $2)) height=$((480 * $2)) size
    import -window "$WID" "$WORK/window.png" 2>/dev/null || return 1
    size=$(identify -format '%wx%h' "$WORK/window.png") || return 1
    [ "$size" = "$1" ] || { MATCH="a picture of $size"; return 1; }
    convert "$WORK/window.png" -crop "${width}x${height}+$left+$top" +repage -depth 8 "rgb:$WORK/picture.rgb" ||
        return 1
    MATCH=$("$PROBE" match "$WORK/replay$factor.rgb" "$WORK/picture.rgb" "$width" "$height" 8) || return 1
    local hero
    hero=$("$PROBE" match "$WORK/replay$factor.rgb" "$WORK/picture.rgb" "$width" "$height" 8 $((160 * factor)) \
        $((160 * factor)) $((208 * factor)) $((208 * factor))) || return 1
    awk -v m="$MATCH" -v h="$hero" 'BEGIN { exit !(m >= 0.8 && h >= 0.9) }' || return 1
    # Black around: the window less the picture's rectangle.
    local lit
    lit=$(convert "$WORK/window.png" -fill black \
        -draw "rectangle $left,$top $((left + width - 1)),$((top + height - 1))" \
        -format '%[fx:maxima.r+maxima.g+maxima.b]' info:) || return 1
    [ "$lit" = 0 ] || { MATCH="$MATCH, border not black"; return 1; }
}

case_whole_scale_full_screen_and_resized() {
    start_x 1920x1080x24
    start_window_manager
    prepare_folder
    replay_enlarged 2
    start_game "$GAME_DIR/quazo"
    wait_window
    xdotool windowsize --sync "$WID" 1400 1000 2>/dev/null
    poll 10 geometry_is 1400x1000 || fail "the window cannot be made 1400 x 1000 ($(geometry))"
    poll 20 picture_is 1400x1000 2 60 20 ||
        fail "a 1400 x 1000 window does not show the frame enlarged twice at (60, 20) (match $MATCH)"
    note "1400 x 1000 window: twice as large, centred (match $MATCH)"
    xdotool key alt+Return
    poll 10 geometry_is 1920x1080 || fail "Alt+Enter did not fill the display (window $(geometry))"
    # 1920 x 1080 holds the picture twice, with 320 columns and 60 rows of black on each side.
    poll 20 picture_is 1920x1080 2 320 60 ||
        fail "full screen does not show the frame enlarged twice at (320, 60) (match $MATCH)"
    note "full screen: the replay's frame twice as large, centred (match $MATCH)"
    escape_ends_with_zero
}

# --fill: the whole height of the screen, 2.25 times, as before whole factors were the default.
fills_the_height() {
    import -window "$WID" "$WORK/window.png" 2>/dev/null || return 1
    convert "$WORK/window.png" -crop 1440x1080+240+0 +repage -sample 640x480! -depth 8 "rgb:$WORK/picture.rgb" ||
        return 1
    MATCH=$("$PROBE" match "$WORK/replay1.rgb" "$WORK/picture.rgb" 640 480 8) || return 1
    awk -v m="$MATCH" 'BEGIN { exit !(m >= 0.8) }'
}

case_fill_scales_by_fractions() {
    start_x 1920x1080x24
    start_window_manager
    prepare_folder
    replay_enlarged 1
    start_game "$GAME_DIR/quazo" -- --fill
    wait_window
    xdotool key alt+Return
    poll 10 geometry_is 1920x1080 || fail "Alt+Enter did not fill the display (window $(geometry))"
    poll 20 fills_the_height || fail "--fill does not fill the screen's height (match $MATCH)"
    note "--fill: 1440 x 1080 in the middle (match $MATCH)"
    escape_ends_with_zero
}

# ---- the install and the package --------------------------------------------------------------------

case_install_lays_out_the_desktop_game() {
    need cmake readelf
    local prefix=$WORK/prefix file size
    cmake --install "$BUILD" --prefix "$prefix" --component quazo --strip >/dev/null || fail "cmake --install failed"
    for file in bin/quazo bin/quazo-crowd share/applications/quazo.desktop share/man/man6/quazo.6.gz \
        share/man/man6/quazo-crowd.6.gz share/doc/quazo/copyright share/doc/quazo/README.md; do
        [ -f "$prefix/$file" ] || fail "the install has no $file"
    done
    for file in $DATA_FILES; do
        cmp -s "$BIN/$file" "$prefix/share/quazo/$file" || fail "share/quazo/$file is not the built $file"
    done
    local small=$prefix/share/icons/hicolor/32x32/apps/quazo.png differing
    for size in 32 64 128 256; do
        file=$prefix/share/icons/hicolor/${size}x${size}/apps/quazo.png
        # The PNG header's width and height, big-endian at bytes 16 and 20.
        [ "$(od -An -j16 -N8 --endian=big -tu4 "$file" 2>/dev/null | tr -s ' ')" = " $size $size" ] ||
            fail "the ${size}x${size} icon is missing or of another size"
        ((size == 32)) && continue
        # Drawn at its size: not the 32-pixel icon with each pixel made a square.
        differing=$(convert "$small" -filter point -resize "${size}x${size}" png:- |
            compare -metric AE - "$file" null: 2>&1)
        ((${differing%% *} > size * size / 50)) || fail "the ${size}x${size} icon is the 32-pixel one enlarged"
    done
    [ -f "$prefix/share/metainfo/org.example.quazo.metainfo.xml" ] || fail "the install has no AppStream metainfo"
    stripped_and_playable "$prefix/bin"
}

# What software centres read: valid AppStream metainfo, with what they show (description,
# screenshots, licence, content rating) and the desktop entry it names.
case_metainfo_validates() {
    need cmake appstreamcli
    local prefix=$WORK/prefix metainfo tag
    cmake --install "$BUILD" --prefix "$prefix" --component quazo >/dev/null || fail "cmake --install failed"
    metainfo=$prefix/share/metainfo/org.example.quazo.metainfo.xml
    [ -f "$metainfo" ] || fail "no share/metainfo/org.example.quazo.metainfo.xml"
    appstreamcli validate --no-net --pedantic "$metainfo" >"$WORK/validate.log" 2>&1 ||
        fail "appstreamcli validate: $(cat "$WORK/validate.log")"
    # The release: the program's version, dated as the changelog's newest entry.
    local released
    released=$(date -u -d "$(zcat "$prefix/share/doc/quazo/changelog.gz" | sed -n 's/^ -- .*>  //p' | head -n 1)" +%F) ||
        fail "the installed changelog's first entry has no date"
    for tag in '<description>' '<screenshot type="default">' '<project_license>MIT</project_license>' \
        '<content_rating type="oars-1.1">' '<launchable type="desktop-id">quazo.desktop</launchable>' \
        '<release version="'"$("$BIN/quazo" --version | cut -d' ' -f2)"'" date="'"$released"'"/>'; do
        grep -qF "$tag" "$metainfo" || fail "the metainfo has no $tag"
    done
    [ -f "$prefix/share/applications/quazo.desktop" ] || fail "the desktop entry the metainfo names is not installed"
    # The screenshots are the documentation's own pictures.
    local shot
    for shot in $(sed -n 's|.*<image[^>]*>[^<]*/\(docs/images/[^<]*\)</image>.*|\1|p' "$metainfo"); do
        [ -f "$SOURCE/$shot" ] || fail "the screenshot $shot is not in the documentation"
    done
    note "$(cat "$WORK/validate.log")"
}

# stripped_and_playable FOLDER: both programs there are stripped, and quazo opens its window with
# every data file found from there.
stripped_and_playable() {
    local file
    for file in quazo quazo-crowd; do
        ! readelf -S "$1/$file" | grep -q '\.symtab' || fail "$1/$file is not stripped"
    done
    start_x
    start_game "$1/quazo"
    wait_window
    poll 10 geometry_is 640x480 || fail "window is $(geometry), not 640x480"
    escape_ends_with_zero
    [ "$(said "cannot")" = 0 ] || fail "the game in $1 missed a file"
}

make_package() {
    need cpack dpkg-deb
    cpack -G DEB -B "$WORK/package" --config "$BUILD/CPackConfig.cmake" >"$WORK/cpack.log" 2>&1 ||
        fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
    DEB=$(ls "$WORK"/package/quazo_*.deb 2>/dev/null | head -n 1)
    [ -n "$DEB" ] || fail "cpack made no .deb"
}

case_deb_installs_and_runs() {
    make_package
    local fields
    fields=$(dpkg-deb -f "$DEB" Package Depends Recommends Section)
    note "$(echo "$fields" | tr '\n' ' ')"
    echo "$fields" | grep -q 'libsdl2-2.0-0' || fail "no dependency on SDL2"
    echo "$fields" | grep -q 'libsdl2-mixer-2.0-0' || fail "no dependency on SDL2_mixer"
    echo "$fields" | grep -q '^Recommends: .*soundfont' || fail "no SoundFont recommended"
    dpkg-deb -x "$DEB" "$WORK/root" || fail "dpkg-deb -x failed"
    local root=$WORK/root/usr file
    for file in games/quazo games/quazo-crowd share/quazo/Map.fmp share/applications/quazo.desktop \
        share/icons/hicolor/32x32/apps/quazo.png share/icons/hicolor/256x256/apps/quazo.png \
        share/man/man6/quazo.6.gz share/doc/quazo/copyright share/doc/quazo/README.md; do
        [ -f "$root/$file" ] || fail "the package has no $file"
    done
    "$root/games/quazo" --version | grep -q '^quazo [0-9]' || fail "the packaged quazo --version fails"
    # The window test from the unpacked tree: the data comes from ../share/quazo.
    stripped_and_playable "$root/games"
}

case_lintian_finds_no_error() {
    need lintian
    make_package
    lintian -I --fail-on error --tag-display-limit 0 "$DEB" >"$WORK/lintian.log" 2>&1
    local status=$?
    note "lintian: $(grep -c '^[EW]:' "$WORK/lintian.log") errors and warnings," \
        "$(grep -c '^I:' "$WORK/lintian.log") notes"
    sed 's/^/  /' "$WORK/lintian.log"
    ((status == 0)) || fail "lintian reports errors"
    # Stripped as Debian strips its own programs; and where the build took Debian's hardening flags
    # (the release build), built as Debian builds them.
    ! grep -E ' binary-has-unneeded-section' "$WORK/lintian.log" || fail "lintian finds unneeded sections"
    if [ -n "${QUAZO_HARDENED:-}" ]; then
        ! grep -E ' hardening-[a-z-]+' "$WORK/lintian.log" || fail "lintian finds the programs built without hardening"
    else
        note "a build without Debian's hardening flags (the release build has them): hardening not checked"
    fi
}

declare -F "case_$CASE" >/dev/null || fail "no such case"
"case_$CASE"
note "passed"
