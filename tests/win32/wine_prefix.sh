# tests/win32/wine_prefix.sh -- sourced by the Wine scripts. use_prefix PREFIX: PREFIX is the Wine
# prefix, and PREFIX.home the home of its user. wineboot links the prefix's Desktop, Documents and
# Downloads to HOME and writes the desktop's menus, icons and file types under it; with the user's
# own home a test would write into it.
use_prefix() {
    export WINEPREFIX=$1 HOME=$1.home
    unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
    mkdir -p "$HOME"
}
