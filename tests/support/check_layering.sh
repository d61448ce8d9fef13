#!/usr/bin/env bash
# tests/support/check_layering.sh -- includes point down only (app, game, actors, map, kit), and the
# game's own folders include no platform header.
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
plat=$(grep -rnE '#[[:space:]]*include[[:space:]]*[<"](windows\.h|ddraw\.h|dinput\.h|dsound\.h|mmsystem\.h|SDL)' game actors map kit/*.h kit/*.cpp 2>/dev/null)
if [ -n "$plat" ]; then
  echo "platform headers outside the back ends:"; echo "$plat"; status=1
fi
[ $status -eq 0 ] && echo "layering: every include points down"
exit $status
