#!/usr/bin/env bash
# tests/web/check_probes.sh SHIPPED_DIST PROBED_DIST _probe... -- every probe the browser tests call
# is exported by the tests' program and not by the shipped one. The module's JavaScript
# (quazo.<hash>.js) is where the exports have their names; the optimised wasm's are shortened.
set -u
program() {
  local found=("$1"/quazo.[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f].js)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then echo "no one quazo.<hash>.js in $1" >&2; exit 2; fi
  echo "${found[0]}"
}
shipped=$(program "$1") || exit 2
probed=$(program "$2") || exit 2
shift 2
status=0
for probe in "$@"; do
  if grep -qw -- "$probe" "$shipped"; then echo "the shipped $shipped exports $probe"; status=1; fi
  if ! grep -qw -- "$probe" "$probed"; then echo "the tests' $probed lacks $probe"; status=1; fi
done
[ $status -eq 0 ] && echo "the $# probes are in the tests' program only"
exit $status
