#!/bin/bash
# tests/win32/prefix_home.sh -- the tests' Wine prefix is made without touching the user's home:
# wine_run.sh makes a fresh prefix in a folder from mktemp -d, with HOME an empty folder standing for
# the user's; that folder must stay empty, and the prefix's Desktop must not lead into it.
#   prefix_home.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quazo-prefix-home.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
    echo "[prefix_home] FAIL: $*"
    exit 1
}

mkdir "$work/user"
HOME=$work/user "$here/wine_run.sh" prefix "$work/prefix" >"$work/wineboot.log" 2>&1 ||
    fail "wine_run.sh prefix failed: $(tail -n 20 "$work/wineboot.log")"
[ -f "$work/prefix/system.reg" ] || fail "no prefix was made"
written=$(cd "$work/user" && find . -mindepth 1 | head -n 20)
[ -z "$written" ] || fail "making the prefix wrote into the user's home: $written"
for link in "$work"/prefix/drive_c/users/*/Desktop; do
    desktop=$(readlink -f "$link")
    case $desktop in
    "$work/user" | "$work/user/"*) fail "the prefix's ${link#"$work/"} leads into the user's home" ;;
    esac
done
echo "[prefix_home] passed: the user's home is untouched"
