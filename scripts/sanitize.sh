#!/usr/bin/env bash
# Checking run under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build
# directory (build-sanitize): the language library and the front end are instrumented (the
# rest of the korvel program is built plainly, unoptimised, to keep this second build cheap);
# builds the korvel program and the front end's unit tests, runs those tests with leak
# detection, then runs a short fixed-seed fuzz run of `korvel compile --lint-only` against
# the instrumented korvel. Exits non-zero on any failure.
#   KORVEL_FUZZ_COUNT  number of fuzz inputs (default 200; 0 skips the fuzz run)
#   KORVEL_FUZZ_SEED   seed of the fuzz run (default 1)
#   KORVEL_SANITIZE_ALL=1  instrument every area (a full second build)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="${KORVEL_JOBS:-$(nproc)}"

# The front end's tests where hostile input is exercised most: parsing, preprocessing,
# diagnostics, elaboration and the conversion into the IR (kept to these so that the
# second, instrumented build stays within CI's time).
test_programs=(korvel_tests_sv_parse korvel_tests_sv_preprocess korvel_tests_sv_diag korvel_tests_sv_elab
  korvel_tests_frontend)

# The areas those tests and the fuzz run exercise: the language library and the front end.
areas="sv_source;sv_diag;sv_lex;sv_preprocess;sv_syntax;sv_parse;sv_numeric;sv_types;sv_symbols;sv_binding"
areas="$areas;sv_eval;sv_elab;sv_visit;sv_compilation;frontend"
if [ "${KORVEL_SANITIZE_ALL:-0}" = "1" ]; then
  areas=""
fi

# -O1 keeps the instrumented build fast to compile and to run; assertions stay on.
cmake -G Ninja -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DKORVEL_SANITIZE=ON -DKORVEL_SANITIZE_AREAS="$areas"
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

# Every family of inputs, error floods and odd encodings included; the error limit keeps
# their output within the harness's default bound. The instrumented korvel runs a few times
# slower, hence the longer time limit per input.
count="${KORVEL_FUZZ_COUNT:-200}"
if [ "$count" -gt 0 ]; then
  echo "== fuzz run of korvel compile --lint-only (sanitized, $count inputs)"
  if ! python3 "$root/tools/fuzz/korvel_fuzz.py" --korvel "$build_dir/bin/korvel" --count "$count" \
      --seed "${KORVEL_FUZZ_SEED:-1}" --jobs "$jobs" --timeout 60 --keep "$build_dir/fuzz-failures"; then
    failed=1
  fi
fi
exit "$failed"
