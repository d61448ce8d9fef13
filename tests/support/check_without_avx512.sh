#!/usr/bin/env bash
# tests/support/check_without_avx512.sh VALGRIND REPLAY DATA -- the replay on a processor without
# AVX-512: Valgrind's, which reports none. Asked for the avx512 copy path there, the program must say
# it has none and go on with one it has, run every frame without an instruction that processor lacks,
# and show the picture the native run shows. Skipped (77) where Valgrind's processor has AVX-512.
set -u
valgrind=$1
replay=$2
data=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
for depth in 16 32; do
  args=(--data "$data" --frames 40 --wanderers 200 --depth "$depth")
  if ! "$replay" "${args[@]}" --shot "40:$out/native$depth.png" > /dev/null 2> "$out/native.err"; then
    echo "the native run at $depth bits failed: $(head -c 300 "$out/native.err")"
    exit 1
  fi
  QUAZO_COPY_PATH=avx512 "$valgrind" --tool=none -q "$replay" "${args[@]}" --shot "40:$out/valgrind$depth.png" \
    > /dev/null 2> "$out/valgrind.err"
  code=$?
  if ! grep -q "has no avx512 path" "$out/valgrind.err"; then
    if [ $code -eq 0 ]; then
      echo "Valgrind's processor has AVX-512 here: nothing to check"
      exit 77
    fi
  fi
  if [ $code -ne 0 ]; then
    echo "at $depth bits under Valgrind the replay exited $code: $(grep -m 2 -E 'unhandled instruction|SIGILL|signal' "$out/valgrind.err" | tr '\n' ' ')"
    status=1
  elif ! cmp -s "$out/native$depth.png" "$out/valgrind$depth.png"; then
    echo "at $depth bits the picture without AVX-512 differs from the native one"
    status=1
  fi
done
exit $status
