#!/bin/bash
# tests/win32/run.sh -- cross-builds quazo.exe and quazo-crowd.exe (with the data generator it needs)
# and their installer, lays out dist/windows and runs every Wine test. CI calls it; it installs what
# it needs when root.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

packages=(g++-mingw-w64-x86-64-posix wine64 xvfb x11-utils xdotool pulseaudio pulseaudio-utils
          imagemagick googletest cmake ninja-build python3 nsis)
missing=()
for package in "${packages[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "missing packages: ${missing[*]}" >&2
        exit 1
    fi
fi

cmake --preset mingw
cmake --build --preset mingw
cmake --build --preset mingw --target quazo-installer
cmake --install build/mingw --component windows --prefix build/mingw/dist/windows

ctest --preset mingw
