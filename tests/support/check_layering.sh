#!/usr/bin/env bash
# tests/support/check_layering.sh -- includes point down only (app, game, actors, map, kit); the
# game's own folders and the shared kit include no platform header and no back end's header; the
# shell core includes no entry point's. The link order of each program does the rest.
set -u
root=${1:-.}
cd "$root" || exit 2
status=0
# folder: the folders it may not include
declare -A forbidden=(
  [kit]="app game actors map tools"
  [map]="app game actors tools"
  [actors]="app game tools"
  [game]="app tools"
)
for folder in "${!forbidden[@]}"; do
  for above in ${forbidden[$folder]}; do
    hits=$(grep -rnE "#[[:space:]]*include[[:space:]]*\"$above/" "$folder" 2>/dev/null)
    if [ -n "$hits" ]; then
      echo "$folder/ includes $above/:"; echo "$hits"; status=1
    fi
  done
done
plat=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](windows\.h|ddraw\.h|dinput\.h|dsound\.h|mmsystem\.h|SDL|emscripten)' game actors map kit/*.h kit/*.cpp 2>/dev/null)
if [ -n "$plat" ]; then
  echo "platform headers outside the back ends:"; echo "$plat"; status=1
fi
# files: the folders they may not include
declare -A private=(
  ["game actors map kit/*.h kit/*.cpp"]="kit/soft kit/sdl kit/web kit/win32"
  ["kit/soft/*.h kit/soft/*.cpp"]="kit/soft/headless kit/sdl kit/web kit/win32"
  ["app/*.h app/*.cpp"]="app/sdl app/web app/win32 app/headless"
)
for files in "${!private[@]}"; do
  for other in ${private[$files]}; do
    # shellcheck disable=SC2086 # the globs are meant to expand
    hits=$(grep -rnE "#[[:space:]]*include[[:space:]]*\"$other/" $files 2>/dev/null)
    if [ -n "$hits" ]; then
      echo "$files include $other/:"; echo "$hits"; status=1
    fi
  done
done
[ $status -eq 0 ] && echo "layering: every include points down"
exit $status
