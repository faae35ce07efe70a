#!/usr/bin/env bash
# Checking run under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build
# directory (build-sanitize): the areas that take outside input or run in a simulation
# (the language library, the front end, protected-source decryption and the runtime)
# instrumented at -O1, the driver, the code generator and the optimisation passes built
# plainly (they only see checked trees, and instrumenting them would double the cost of
# this build); the test sources themselves are built plainly too. Every unit-test
# program is run with leak detection (through CTest, so each test runs as it does in the
# plain build), then a short fixed-seed fuzz run of
# `korvel compile --lint-only` against the instrumented korvel. The end-to-end suites and the differential tests are left out, and
# so are the unit tests that build and run generated simulators: a generated simulator is
# compiled by clang against the instrumented runtime, which needs a sanitizer runtime of
# its own (the DPI call tests link the runtime library into such a program). Exits
# non-zero on any failure.
#   KORVEL_FUZZ_COUNT  number of fuzz inputs (default 200; 0 skips the fuzz run)
#   KORVEL_FUZZ_SEED   seed of the fuzz run (default 1)
#   KORVEL_SANITIZE_AREAS  areas to instrument, ";"-separated (default: all but cli,
#                          codegen and optimization; "all" instruments every area)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="${KORVEL_JOBS:-$(nproc)}"
default_areas="sv_source;sv_diag;sv_lex;sv_preprocess;sv_syntax;sv_parse;sv_numeric;sv_types"
default_areas="$default_areas;sv_symbols;sv_binding;sv_eval;sv_elab;sv_visit;sv_compilation;frontend;crypto"
default_areas="$default_areas;core;ir;coverage;waveforms;kernel;system_tasks;vpi;vpi_c;sim;dpi;plugin"
areas="${KORVEL_SANITIZE_AREAS:-$default_areas}"
# An empty list instruments every area.
[ "$areas" = "all" ] && areas=""

# -O1 keeps the instrumented build fast to compile and to run; assertions stay on.
cmake -G Ninja -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DKORVEL_SANITIZE=ON -DKORVEL_SANITIZE_AREAS="$areas"

cmake --build "$build_dir" -j "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0

# Test suites that compile generated C++ against the runtime library and run it.
design_builders="GeneratedModelRuns|GeneratedProject|GeneratedCodeRun|HelperHeader|StatementRuntime"
design_builders="$design_builders|RuntimeEvaluation|EvalOrderRun"
design_runs="CoverageInstrGenerator\.CompiledProbesFillTablesAndTheCollector|RoutineArguments\.Dpi[A-Za-z]*"
echo "== unit tests (sanitized)"
if ! ctest --test-dir "$build_dir" -j "$jobs" --output-on-failure --timeout 600 \
    -E "^(e2e|diff)\.|^(${design_builders})\.|^(${design_builders})/|^(${design_runs})$"; then
  failed=1
fi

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
