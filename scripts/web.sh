#!/usr/bin/env bash
# scripts/web.sh -- installs what is missing, builds the browser build into build/web/dist/ (the page,
# quazo.js and quazo.wasm, the data files, the synthesizer and the SoundFont) and serves it on
# http://127.0.0.1:8000/.
#   web.sh              build, then serve until Ctrl+C (QUAZO_WEB_PORT picks another port)
#   web.sh --no-serve   build only (the tests, CI)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh web
# Debian's emscripten runs its JavaScript optimiser on Node, which finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake --preset web
cmake --build --preset web -j "$(nproc)"
[ "${1:-}" = --no-serve ] && exit 0
echo "Quazo is served at the address below; open it in a browser. Ctrl+C stops the server."
# The port is QUAZO_WEB_PORT, else 8000; the server says so when it is taken.
exec node app/web/serve.mjs --root build/web/dist
