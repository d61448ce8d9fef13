#!/usr/bin/env bash
# scripts/play.sh -- installs what is missing, builds the release and starts the game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh play
cmake --preset release -DQUAZO_TESTS=OFF -DQUAZO_BENCH=OFF
cmake --build --preset release --target quazo quazo-crowd
exec build/release/bin/quazo "$@"
