#!/bin/bash
# Runs cross-built programs under Wine for CTest: makes the shared prefix, or runs one program on its
# own X server of a given depth.
#   wine_run.sh prefix PREFIX
#   wine_run.sh display PREFIX DEPTH PROGRAM [ARGS...]
set -u
mode=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# No Mono or Gecko installers: the programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

case $mode in
prefix)
    if [ -f "$WINEPREFIX/system.reg" ]; then exit 0; fi
    mkdir -p "$WINEPREFIX"
    xvfb-run -a wineboot -i </dev/null
    status=$?
    timeout 60 wineserver -w
    exit $status
    ;;
display)
    depth=$3
    shift 3
    # The prefix's wineserver must belong to this X server: wait for any earlier one to go.
    timeout 60 wineserver -w
    xvfb-run -a -s "-screen 0 1024x768x$depth -nolisten tcp" wine "$@" </dev/null
    status=$?
    timeout 60 wineserver -w
    exit $status
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
