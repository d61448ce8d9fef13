#!/bin/bash
# tests/win32/installer.sh -- the Windows installer under Wine, in a prefix of its own made for the
# case: installed silently (/S) for every user or for the current one, the installed quazo.exe opens
# its window and shows the game, then the uninstaller removes every file and registry key the
# installer made: run as Add or Remove Programs runs it for every user's install, and from the
# program's folder, naming no kind, for the user's. Every process it starts is ended by its id; the
# prefix's own Wine server with the prefix.
#   installer.sh AllUsers|CurrentUser INSTALLER WORK_DIR PROBE_EXE
set -u
mode=$1
installer=$(realpath -m "$2")
case_name=installer_$mode
dir=$3/$case_name
probe_source=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=wine_case.sh
. "$here/wine_case.sh"

[ -f "$installer" ] || { log "FAIL: no installer $installer (cmake --build --preset mingw --target quazo-installer)"; exit 1; }
rm -rf "$dir"
mkdir -p "$dir/app"
cp "$probe_source" "$dir/app/" || exit 1
probe="$dir/app/$(basename "$probe_source")"

runtime=$(mktemp -d "${TMPDIR:-/tmp}/quazo-wine-setup.XXXXXX") || exit 1
use_prefix "$runtime/prefix"
# Wine would copy the Start menu entries into the desktop's menus; they are not the installer's.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
sound_folder "$runtime/sound"
sink=quazo_setup

cleanup() {
    end_case
    # The prefix is this case's alone: its server and whatever still runs in it go with it.
    wineserver -k 2>/dev/null
    timeout 30 wineserver -w 2>/dev/null
    rm -rf "$runtime"
}
trap cleanup EXIT

# What lies in the prefix's drive C outside Windows' own folder, one path a line.
files_of_prefix() { (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | LC_ALL=C sort); }

# Every key and value name of the machine's and the user's software hives, one a line.
registry_of_prefix() {
    local hive
    for hive in HKEY_LOCAL_MACHINE HKEY_CURRENT_USER; do
        wine reg export "$hive\\Software" "$dir/export.reg" /y >/dev/null 2>&1 || fail "reg export $hive failed"
        python3 - "$dir/export.reg" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
key = ""
for line in text.splitlines():
    if line.startswith("["):
        key = line.strip("[]")
        print(key)
    elif line.startswith('"') and key:
        print(key + "\\" + line[1:line.index('"', 1)])
    elif line.startswith("@=") and key:
        print(key + "\\@")
PY
    done | LC_ALL=C sort
}

# reg_value HIVE VALUE: a value of the uninstall entry.
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quazo'
reg_value() {
    wine reg query "$1\\$uninstall_key" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}

unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }

start_x
start_sound
wineboot -i </dev/null >/dev/null 2>&1 || fail "wineboot failed"
timeout 60 wineserver -w
files_of_prefix >"$dir/files.before"
registry_of_prefix >"$dir/registry.before"

# ---- install -------------------------------------------------------------------------------------
(cd / && exec wine "$installer" /S "/$mode" >"$dir/setup.log" 2>&1) &
game_pid=$!
started+=($game_pid)
wait_exit 120 || fail "the installer did not end within 120 s"
[ "$exit_code" = 0 ] || fail "the installer ended with $exit_code"
timeout 60 wineserver -w
files_of_prefix >"$dir/files.installed"
registry_of_prefix >"$dir/registry.installed"
comm -13 "$dir/files.before" "$dir/files.installed" >"$dir/files.made"
comm -13 "$dir/registry.before" "$dir/registry.installed" >"$dir/registry.made"
log "the installer made $(wc -l <"$dir/files.made") files and folders, $(wc -l <"$dir/registry.made") keys and values"

if [ "$mode" = AllUsers ]; then
    hive=HKLM other=HKCU programs='./Program Files/Quazo' menu='./ProgramData/Microsoft/Windows/Start Menu/Programs/Quazo'
else
    hive=HKCU other=HKLM programs='./users/*/AppData/Local/Programs/Quazo'
    menu='./users/*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quazo'
fi
# made PATTERN: the installer made a file or folder that matches the glob PATTERN.
made() {
    local line
    while IFS= read -r line; do
        # shellcheck disable=SC2053
        [[ $line == $1 ]] && return 0
    done <"$dir/files.made"
    return 1
}
for file in quazo.exe quazo-crowd.exe Hero.BMP Bullet.BMP Explosio.BMP Map.fmp Music.Mid BLASTER.WAV README.txt \
    LICENSE.txt uninstall.exe; do
    made "$programs/$file" || fail "no $file in $programs"
done
for link in Quazo.lnk 'Quazo (crowd).lnk'; do
    made "$menu/$link" || fail "no Start menu entry $link in $menu"
done
# A per-user install is the user's alone: nothing in the machine's folders or hive.
if [ "$mode" = CurrentUser ]; then
    outside=$(grep -v '^\./users/' "$dir/files.made")
    [ -z "$outside" ] || fail "the per-user install wrote outside the user's folders: $outside"
    outside=$(grep '^HKEY_LOCAL_MACHINE' "$dir/registry.made")
    [ -z "$outside" ] || fail "the per-user install wrote in the machine's hive: $outside"
fi

# Add or Remove Programs: the entry in the install mode's hive only, with the program's icon.
[ "$(reg_value "$hive" DisplayName)" = Quazo ] || fail "no Quazo entry in $hive's Add or Remove Programs"
[ -z "$(reg_value "$other" DisplayName)" ] || fail "an entry in $other too for a $mode install"
location=$(reg_value "$hive" InstallLocation)
[ "$(reg_value "$hive" DisplayIcon)" = "$location\\quazo.exe,0" ] || fail "the entry's icon is not quazo.exe's"
quiet=$(reg_value "$hive" QuietUninstallString)
log "$hive entry: $location, uninstalled by $quiet"
installed=$(unix_path "$location")
[ -f "$installed/quazo.exe" ] || fail "InstallLocation $location holds no quazo.exe"
# The Start menu entry starts the installed game: its target is in the shortcut.
link=$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Quazo/Quazo.lnk' | head -n 1)
grep -aq 'quazo\.exe' "$link" || fail "the Start menu entry does not name quazo.exe"

# ---- the installed game ---------------------------------------------------------------------------
(cd / && exec wine "$location\\quazo.exe" >"$dir/game.log" 2>&1) &
game_pid=$!
started+=($game_pid)
info=$(sized_window_info)
[ -n "$info" ] || fail "the installed quazo.exe opened no window"
log "window: $info"
[ "$(field client 1 <<<"$info") $(field client 2 <<<"$info")" = "640 480" ] || fail "client area is not 640 x 480"
client_x=$(field origin 1 <<<"$info")
client_y=$(field origin 2 <<<"$info")
focus_game
sleep 2
hero_sheet=$installed/Hero.BMP
hero_visible installed || fail "the installed game shows no hero at (160, 160)"
xdotool key Escape
wait_exit 30 || fail "Esc did not end the installed game"
[ "$exit_code" = 0 ] || fail "exit code $exit_code after Esc"

# ---- uninstall ------------------------------------------------------------------------------------
# uninstall WINDOWS_PROGRAM ARGUMENTS FOLDER: runs an uninstaller until FOLDER is gone. It copies
# itself out of the folder it removes and goes on from there: the command ends at once, the removal
# a moment later.
uninstall() {
    # shellcheck disable=SC2086
    (cd / && exec wine "$1" $2 >>"$dir/uninstall.log" 2>&1) &
    game_pid=$!
    started+=($game_pid)
    wait_exit 60 || fail "the uninstaller did not end within 60 s"
    poll 60 test ! -e "$3" || fail "the program folder is still there after the uninstaller"
    timeout 60 wineserver -w
}
if [ "$mode" = AllUsers ]; then
    # As Add or Remove Programs runs it.
    command=${quiet%% /*}
    arguments=${quiet#"$command"}
    uninstall "${command//\"/}" "$arguments" "$installed"
else
    # As a player runs it from the program's folder, naming no kind of install: it finds the kind
    # itself (Wine's user is an administrator, whose default is every user's).
    uninstall "$location\uninstall.exe" /S "$installed"
fi
files_of_prefix >"$dir/files.after"
registry_of_prefix >"$dir/registry.after"
left=$(comm -12 "$dir/files.made" "$dir/files.after")
[ -z "$left" ] || fail "the uninstaller left: $left"
left=$(comm -12 "$dir/registry.made" "$dir/registry.after")
[ -z "$left" ] || fail "the uninstaller left registry entries: $left"
log "uninstalled: none of the $(wc -l <"$dir/files.made") files and folders and $(wc -l <"$dir/registry.made") keys and values is left"

# ---- a folder the player chose, beside a machine-wide install ---------------------------------------
# Installed for every user, and for this user in C:\Games\Quazo, where the player made C:\Games. The
# per-user uninstaller, started from its folder, removes its own install: not the player's folder
# around it, nor the machine-wide install's entry and Start menu folder.
install() {
    (cd / && exec wine "$installer" /S "$@" >>"$dir/setup.log" 2>&1) &
    game_pid=$!
    started+=($game_pid)
    wait_exit 120 || fail "the installer did not end within 120 s"
    [ "$exit_code" = 0 ] || fail "the installer $* ended with $exit_code"
    timeout 60 wineserver -w
}
if [ "$mode" = CurrentUser ]; then
    games=$WINEPREFIX/drive_c/Games
    mkdir "$games"
    install /AllUsers
    install /CurrentUser '/D=C:\Games\Quazo'
    [ -f "$games/Quazo/quazo.exe" ] || fail "/D=C:\Games\Quazo installed no quazo.exe there"
    [ "$(reg_value HKCU InstallLocation)" = 'C:\Games\Quazo' ] || fail "the per-user entry does not name C:\Games\Quazo"
    uninstall 'C:\Games\Quazo\uninstall.exe' /S "$games/Quazo"
    [ -d "$games" ] || fail "the uninstaller removed C:\Games, the folder the player installed in"
    [ -z "$(reg_value HKCU DisplayName)" ] || fail "the per-user entry is left"
    [ "$(reg_value HKLM DisplayName)" = Quazo ] || fail "the per-user uninstaller removed the machine-wide entry"
    [ -d "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quazo" ] ||
        fail "the per-user uninstaller removed the machine-wide Start menu folder"
    [ -f "$WINEPREFIX/drive_c/Program Files/Quazo/quazo.exe" ] || fail "the machine-wide install lost its files"
    log "installed in C:\Games\Quazo beside a machine-wide install and uninstalled: C:\Games and the other install stay"
fi
log "passed"
