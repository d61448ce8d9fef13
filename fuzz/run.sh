#!/bin/sh
# fuzz/run.sh [SECONDS] [TARGET...] -- builds the fuzz targets with clang into build/fuzz and runs
# each for SECONDS (default 30), all at once; fails on any crash, leak, timeout or memory blow-up.
# Targets: map_reader bitmap_reader wav_sample music_check key_script tiled_import (default: all).
set -eu
seconds="${1:-30}"
[ $# -gt 0 ] && shift
targets="${*:-map_reader bitmap_reader wav_sample music_check key_script tiled_import}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUAZO_FUZZ=ON -DQUAZO_SANITIZE=ON -DQUAZO_TESTS=OFF -DQUAZO_BENCH=OFF -DQUAZO_SDL=OFF >/dev/null
binaries=map_fuzz_seeds\ reader_fuzz_seeds\ quazo-map
for target in $targets; do binaries="$binaries ${target}_fuzz"; done
# shellcheck disable=SC2086 # one word per program
ninja -C "$build" $binaries

corpus="$build/corpus"
mkdir -p "$corpus/map" "$corpus/bitmap" "$corpus/wav" "$corpus/music" "$corpus/keys" "$corpus/tiled"
levels="$build/levels"
mkdir -p "$levels"
"$build/bin/map_fuzz_seeds" "$corpus/map" "$levels"
"$build/bin/reader_fuzz_seeds" "$corpus"
cp "$root/docs/walk-and-fire.keys" "$corpus/keys/"

# Tiled maps: the test fixture and the project's own exports, in the folder tiled_import runs in,
# where the maps it reads find their tilesets and pictures; as Tiled writes them in JSON and with
# their tilesets embedded too, where Tiled is installed.
world="$build/runs/tiled_import"
mkdir -p "$world"
cp "$root"/tests/map/fixtures/meadow/* "$world/"
for level in "$levels"/*.fmp; do
    "$build/bin/quazo-map" export "$level" "$world/$(basename "$level" .fmp).tmx"
done
# tiled_export TARGET OPTION...: the world's map $name.tmx as Tiled writes it, into the corpus.
tiled_export() {
    target=$1
    shift
    (cd "$world" && QT_QPA_PLATFORM=offscreen HOME="$settings" XDG_RUNTIME_DIR="$settings" \
        tiled --export-map "$@" "$name.tmx" "$target" >/dev/null 2>&1 && mv "$target" "$corpus/tiled/") ||
        echo "fuzz/run.sh: Tiled could not write $target" >&2
}
if command -v tiled >/dev/null; then
    settings=$(mktemp -d)
    for tmx in "$world"/*.tmx; do
        name=$(basename "$tmx" .tmx)
        tiled_export "$name.tmj" json
        tiled_export "$name-embedded.tmj" --embed-tilesets json
        tiled_export "$name-embedded.tmx" --embed-tilesets tmx
    done
    rm -rf "$settings"
fi
cp "$world"/*.tmx "$corpus/tiled/"
# And maps at the limits of the readers' ranges, where tile sizes multiply.
cp "$root"/fuzz/tiled_seeds/* "$corpus/tiled/"

# The corpus folder and the longest input of each target, and the stack it runs on where that is
# smaller than the system's: the Tiled importer is for the game too, and Windows gives a program 1 MiB.
corpus_of() {
    case "$1" in
    map_reader) echo "map 16384" ;;
    bitmap_reader) echo "bitmap 65536" ;;
    wav_sample) echo "wav 16384" ;;
    music_check) echo "music 32768" ;;
    key_script) echo "keys 4096" ;;
    tiled_import) echo "tiled 65536 1024" ;;
    *) echo "fuzz/run.sh: unknown target $1" >&2; return 1 ;;
    esac
}

logs="$build/logs"
mkdir -p "$logs"
pids=
for target in $targets; do
    set -- $(corpus_of "$target")
    # Each target runs in its own folder, where libFuzzer leaves any crashing input.
    mkdir -p "$build/runs/$target"
    dict=
    [ -f "$root/fuzz/$target.dict" ] && dict="-dict=$root/fuzz/$target.dict"
    # shellcheck disable=SC2086 # no word when there is no dictionary
    (cd "$build/runs/$target" && { [ -z "${3:-}" ] || ulimit -s "$3"; } &&
        exec "$build/bin/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len="$2" -close_fd_mask=3 -print_final_stats=1 $dict "$corpus/$1") >"$logs/$target.log" 2>&1 &
    pids="$pids $!:$target"
done
status=0
for entry in $pids; do
    pid=${entry%%:*}
    target=${entry#*:}
    if wait "$pid"; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$target.log")
        echo "fuzz $target: clean, ${runs:-?} runs in ${seconds} s"
    else
        echo "fuzz $target: FAILED (log: $logs/$target.log)"
        tail -n 40 "$logs/$target.log"
        status=1
    fi
done
exit $status
