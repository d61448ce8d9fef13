#!/bin/bash
# Runs cross-built programs under Wine for CTest: makes the build tree's prefix, or runs one program on
# its own X server of a given depth, on a display Xvfb finds free. The X server it starts is ended by
# its id, whatever happens.
#   wine_run.sh prefix PREFIX
#   wine_run.sh display PREFIX DEPTH PROGRAM [ARGS...]
set -u
mode=$1
# shellcheck source=wine_prefix.sh
. "$(dirname "$0")/wine_prefix.sh"
export WINEDEBUG=-all
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

xserver=
display_file=$(mktemp)
stop_x() {
    if [ -n "$xserver" ]; then
        kill "$xserver" 2>/dev/null
        wait "$xserver" 2>/dev/null
    fi
    rm -f "$display_file"
}
trap stop_x EXIT

start_x() {
    Xvfb -displayfd 3 -screen 0 1024x768x"$1" -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
    xserver=$!
    for _ in $(seq 80); do
        grep -q '[0-9]' "$display_file" && break
        sleep 0.25
    done
    grep -q '[0-9]' "$display_file" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(tr -dc 0-9 <"$display_file")
    for _ in $(seq 80); do
        xdpyinfo >/dev/null 2>&1 && return
        sleep 0.25
    done
    echo "Xvfb on $DISPLAY does not answer" >&2
    exit 1
}

case $mode in
prefix)
    # A prefix without its own home was made with the user's, and links to it: it is made anew.
    [ -f "$2/system.reg" ] && [ -d "$2.home" ] && exit 0
    use_prefix "$2"
    start_x 24
    # On a loaded machine wineboot now and then stops half way ("failed to open
    # C:\windows\syswow64\rundll32.exe"); a second try on a fresh folder makes the prefix.
    for try in 1 2; do
        rm -rf "$WINEPREFIX" "$HOME"
        mkdir -p "$WINEPREFIX" "$HOME"
        wineboot -i </dev/null
        status=$?
        timeout 60 wineserver -w
        [ "$status" -eq 0 ] && break
        echo "wineboot failed ($status) on try $try" >&2
    done
    exit $status
    ;;
display)
    use_prefix "$2"
    depth=$3
    shift 3
    # The prefix's Wine server must belong to this X server: wait for any earlier one to go.
    timeout 60 wineserver -w
    start_x "$depth"
    wine "$@" </dev/null
    status=$?
    timeout 60 wineserver -w
    exit $status
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
