#!/usr/bin/env bash
# scripts/test.sh -- installs what is missing, then builds and runs every test: the dev build with
# AddressSanitizer and UndefinedBehaviorSanitizer, the release build, the readers' fuzz runs,
# and the Windows programs under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh test

jobs=$(nproc)
cmake --preset dev
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset release
cmake --build --preset release -j "$jobs"

# Every reader fuzzed for about 30 s, all at once (QUAZO_FUZZ_SECONDS for longer).
if [ -x fuzz/run.sh ]; then fuzz/run.sh "${QUAZO_FUZZ_SECONDS:-30}"; fi
if [ -x tests/win32/run.sh ]; then tests/win32/run.sh; fi
