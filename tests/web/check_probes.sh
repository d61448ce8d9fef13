#!/usr/bin/env bash
# tests/web/check_probes.sh SHIPPED.js PROBED.js _probe... -- every probe the browser tests call is
# exported by the tests' program and not by the shipped one. The module's JavaScript is where the
# exports have their names (the optimised wasm's are shortened).
set -u
shipped=$1
probed=$2
shift 2
status=0
for probe in "$@"; do
  if grep -qw -- "$probe" "$shipped"; then echo "the shipped $shipped exports $probe"; status=1; fi
  if ! grep -qw -- "$probe" "$probed"; then echo "the tests' $probed lacks $probe"; status=1; fi
done
[ $status -eq 0 ] && echo "the $# probes are in the tests' program only"
exit $status
