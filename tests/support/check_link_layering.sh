#!/usr/bin/env bash
# tests/support/check_link_layering.sh NM LIBRARY NAME=ARCHIVE... -- every symbol that LIBRARY's
# archive leaves undefined is defined by a library it may use (those below it) or by none of the
# project's libraries (then it is the system's: the C and C++ runtimes, SDL, libpng, zlib). A call
# that points up, or sideways into a neighbour or another back end, is named with the library that
# defines it, whatever programs link the two. The build passes every static library it makes.
set -u
nm=$1
subject=$2
shift 2

# library: the project's libraries it may use. `kit` is the kit's common ground: what every back end
# of this build defines, so a layer above the kit cannot lean on one back end's own code; an entry
# point names its back end besides. A library missing here has no place yet and fails its test.
declare -A may=(
  [kit_headless]=""
  [kit_sdl]=""
  [kit_web]=""
  [kit_win32]=""
  [map]="kit"
  [tiled_import]="map kit"
  [actors]="map kit"
  [game]="actors map kit"
  [quazo_builtin_resources]="kit"
  [app_core]="game actors map tiled_import kit"
  [app_level]="app_core game actors map tiled_import kit"
  [replay_core]="app_level app_core quazo_builtin_resources game actors map tiled_import kit kit_headless"
  [app_sdl]="app_level app_core quazo_builtin_resources game actors map tiled_import kit kit_sdl"
  [app_web]="app_core quazo_builtin_resources game actors map tiled_import kit kit_web"
  [app_win32]="app_core game actors map tiled_import kit kit_win32"
)

declare -A archive=()
backends=()
for pair in "$@"; do
  name=${pair%%=*}
  archive[$name]=${pair#*=}
  case $name in kit_*) backends+=("$name") ;; esac
done
if [ -z "${archive[$subject]:-}" ]; then
  echo "$subject: no archive given"; exit 2
fi
if [ ! -f "${archive[$subject]}" ]; then
  echo "$subject: not built by this build's targets"; exit 77
fi
if [ -z "${may[$subject]+set}" ]; then
  echo "$subject has no place in the layering: name the libraries it may use in $0"; exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# nm's listing of an archive; an archive it cannot read ends the check, since its symbols would
# all be missing and the check would pass with nothing read.
listing() {
  if ! "$nm" -g -P "$@" 2> "$work/nm-errors"; then
    echo "$nm cannot read $name's archive ${archive[$name]}: $(head -n 1 "$work/nm-errors")" >&2; exit 2
  fi
}

# The external symbols an archive defines, one a line, sorted. Weak definitions count: an inline
# function or a template instance lives wherever it was used.
for name in "${!archive[@]}"; do
  # What a library not built here would define is not known: say so, since a call into it would pass.
  if [ ! -f "${archive[$name]}" ]; then
    echo "note: $name is not built here; calls into it are not seen"
    : > "$work/$name.defined"
    continue
  fi
  listing --defined-only "${archive[$name]}" > "$work/$name.symbols"
  awk 'NF >= 2 && $2 != "U" && $2 != "w" && $2 != "v" { print $1 }' "$work/$name.symbols" | LC_ALL=C sort -u > "$work/$name.defined"
done

# What the archive needs from outside itself (weak references need nothing).
name=$subject
listing -u "${archive[$subject]}" > "$work/$subject.symbols"
awk 'NF >= 2 && $2 == "U" { print $1 }' "$work/$subject.symbols" | LC_ALL=C sort -u |
  LC_ALL=C comm -23 - "$work/$subject.defined" > "$work/needed"

# The kit's common ground: what every back end of this build defines.
if [ ${#backends[@]} -gt 0 ]; then
  cp "$work/${backends[0]}.defined" "$work/kit.defined"
  for backend in "${backends[@]:1}"; do
    LC_ALL=C comm -12 "$work/kit.defined" "$work/$backend.defined" > "$work/kit.next"
    mv "$work/kit.next" "$work/kit.defined"
  done
else
  : > "$work/kit.defined"
fi

: > "$work/allowed"
for below in ${may[$subject]}; do
  [ -f "$work/$below.defined" ] && cat "$work/$below.defined" >> "$work/allowed"
done
LC_ALL=C sort -u -o "$work/allowed" "$work/allowed"
LC_ALL=C comm -23 "$work/needed" "$work/allowed" > "$work/outside"

status=0
for name in "${!archive[@]}"; do
  [ "$name" = "$subject" ] && continue
  LC_ALL=C comm -12 "$work/outside" "$work/$name.defined" > "$work/reached"
  [ -s "$work/reached" ] || continue
  status=1
  while IFS= read -r readable; do
    case $name in
      kit_*) echo "$subject uses $name's own $readable, which not every back end defines" ;;
      *) echo "$subject calls into $name, which it may not use: $readable" ;;
    esac
  done < <(c++filt < "$work/reached")
  LC_ALL=C comm -23 "$work/outside" "$work/reached" > "$work/rest"
  mv "$work/rest" "$work/outside"
done
[ $status -eq 0 ] && echo "$subject: every symbol it needs is below it or the system's"
exit $status
