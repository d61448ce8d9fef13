#!/usr/bin/env bash
# scripts/test.sh -- installs what is missing, then builds and runs every test: the dev build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the release build (optimised code can fail where
# the debug build passes), the readers' fuzz runs, the browser build with its tests in headless
# Chromium, and the Windows programs under Wine. Each run takes its own displays, ports and folders,
# so clones on one machine can test at once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh test

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

# Tests and benchmarks named again: scripts/play.sh configures the same build folder without them.
cmake --preset release -DQUAZO_TESTS=ON -DQUAZO_BENCH=ON
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

scripts/web.sh --no-serve
ctest --preset web

# Every reader fuzzed for about 30 s, all at once (QUAZO_FUZZ_SECONDS for longer).
if [ -x fuzz/run.sh ]; then fuzz/run.sh "${QUAZO_FUZZ_SECONDS:-30}"; fi
if [ -x tests/win32/run.sh ]; then tests/win32/run.sh; fi
