#!/bin/sh
# fuzz/run.sh [SECONDS] -- builds the map reader's fuzz target with clang into build/fuzz and runs it
# (default 60 s); fails on any crash, leak, timeout or memory blow-up.
set -eu
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUAZO_FUZZ=ON -DQUAZO_SANITIZE=ON -DQUAZO_TESTS=OFF -DQUAZO_BENCH=OFF -DQUAZO_SDL=OFF >/dev/null
ninja -C "$build" map_reader_fuzz map_fuzz_seeds

corpus="$build/corpus/map"
mkdir -p "$corpus"
"$build/bin/map_fuzz_seeds" "$corpus"
cd "$build"
"$build/bin/map_reader_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -print_final_stats=1 "$corpus"
