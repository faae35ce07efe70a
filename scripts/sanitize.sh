#!/usr/bin/env bash
# Checking run under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build
# directory (build-sanitize): builds the korvel program and the front end's unit tests,
# runs those tests, then runs a small
# fixed-seed fuzz run of `korvel compile --lint-only`. Exits non-zero on any failure.
#   KORVEL_FUZZ_COUNT  number of fuzz inputs (default 200; 0 skips the fuzz run)
#   KORVEL_FUZZ_SEED   seed of the fuzz run (default 1)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="${KORVEL_JOBS:-$(nproc)}"

# The front end's tests where hostile input is exercised most: parsing, preprocessing,
# diagnostics, elaboration and the conversion into the IR (kept to these so that the
# second, instrumented build stays within CI's time).
test_programs=(korvel_tests_sv_parse korvel_tests_sv_preprocess korvel_tests_sv_diag korvel_tests_sv_elab
  korvel_tests_frontend)

# -O1 keeps the instrumented build fast to compile and to run; assertions stay on.
cmake -G Ninja -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DKORVEL_SANITIZE=ON
cmake --build "$build_dir" -j "$jobs" --target korvel korvel_runtime_headers "${test_programs[@]}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0
for program in "${test_programs[@]}"; do
  echo "== $program (sanitized)"
  if ! "$build_dir/tests/$program" --gtest_brief=1; then
    failed=1
  fi
done

# Output bound: 64 MiB catches runaway output (endless diagnostics); inputs with tens of
# thousands of genuine errors stay below it. Left out until the error limit covers every
# stage and UTF-16 sources are decoded: the error floods and the odd encodings (a UTF-16
# file gives one error per NUL byte, tens of thousands).
count="${KORVEL_FUZZ_COUNT:-200}"
if [ "$count" -gt 0 ]; then
  echo "== fuzz run of korvel compile --lint-only (sanitized, $count inputs)"
  if ! python3 "$root/tools/fuzz/korvel_fuzz.py" --korvel "$build_dir/bin/korvel" --count "$count" \
      --seed "${KORVEL_FUZZ_SEED:-1}" --jobs "$jobs" --max-output $((64 << 20)) --exclude encoding error_flood \
      --keep "$build_dir/fuzz-failures"; then
    failed=1
  fi
fi
exit "$failed"
