#!/bin/bash
# tests/win32/zip.sh -- the Windows zip as cpack makes it from the cross build: one folder holding the
# two programs, the data files as built, the README and the licence with Windows' line ends, and
# nothing else.
#   zip.sh BUILD_DIR
set -u
build=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/quazo-zip.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
    echo "[zip] FAIL: $*"
    exit 1
}

cpack -G ZIP -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$work/cpack.log")"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
zip=$work/quazo-$version-windows-x64.zip
[ -f "$zip" ] || fail "cpack made no quazo-$version-windows-x64.zip: $(ls "$work")"
python3 - "$zip" "$build/bin" "quazo-$version-windows-x64" <<'PY' || exit 1
import sys, zipfile
archive, bin_dir, top = sys.argv[1:]
data = ["Hero.BMP", "Bullet.BMP", "Explosio.BMP", "Map.fmp", "Music.Mid", "BLASTER.WAV"]
wanted = ["quazo.exe", "quazo-crowd.exe", "README.txt", "LICENSE.txt"] + data
with zipfile.ZipFile(archive) as z:
    names = sorted(n for n in z.namelist() if not n.endswith("/"))
    expected = sorted(top + "/" + n for n in wanted)
    if names != expected:
        sys.exit(f"[zip] FAIL: the zip holds {names}, not {expected}")
    for name in data + ["quazo.exe", "quazo-crowd.exe"]:
        if z.read(top + "/" + name) != open(f"{bin_dir}/{name}", "rb").read():
            sys.exit(f"[zip] FAIL: {name} in the zip is not the built one")
    for name in ["README.txt", "LICENSE.txt"]:
        text = z.read(top + "/" + name)
        if b"\r\n" not in text or text.replace(b"\r\n", b"").count(b"\n"):
            sys.exit(f"[zip] FAIL: {name} does not have Windows line ends")
    if b"Alt+Enter" not in z.read(top + "/README.txt"):
        sys.exit("[zip] FAIL: the README does not name the keys")
    print(f"[zip] {archive.split('/')[-1]}: {len(names)} files, {sum(i.file_size for i in z.infolist())} bytes")
PY
echo "[zip] passed"
