#!/usr/bin/env bash
# scripts/setup-debian.sh -- installs what building and testing Quazo needs on Debian 12.
#   setup-debian.sh play   what the game needs to build and run
#   setup-debian.sh web    what the browser build needs: emscripten, Node with npm, the SoundFont, and
#                          Chromium for its tests (the npm packages come from package-lock.json)
#   setup-debian.sh test   all of that, plus the test, fuzz and Windows cross-build tools
set -euo pipefail

play_packages=(build-essential cmake ninja-build pkg-config zlib1g-dev libpng-dev
               libpugixml-dev nlohmann-json3-dev
               libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont)
test_packages=(libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev
               xvfb xauth xdotool imagemagick openbox x11-utils pulseaudio pulseaudio-utils sox lintian appstream
               g++-mingw-w64-x86-64 wine64 wine nsis tiled)
# The host tools of the web build (the data generator, the replay its tests compare with) are the
# native ones above; emscripten's optimiser needs Debian's acorn.
web_packages=(build-essential cmake ninja-build pkg-config zlib1g-dev libpng-dev libpugixml-dev
              nlohmann-json3-dev emscripten node-acorn timgm6mb-soundfont chromium)

case "${1:-play}" in
  web) wanted=("${web_packages[@]}") ;;
  test) wanted=("${play_packages[@]}" "${test_packages[@]}" "${web_packages[@]}") ;;
  *) wanted=("${play_packages[@]}") ;;
esac
# Node may come from elsewhere than Debian (NodeSource ships npm with it); take Debian's only without one.
if [ "${1:-play}" != play ]; then
  command -v node >/dev/null || wanted+=(nodejs)
  command -v npm >/dev/null || wanted+=(npm)
fi

missing=()
for package in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
