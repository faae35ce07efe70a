#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build Korvel and
# run every test, then the checking run under the sanitizers (scripts/sanitize.sh, its own
# build directory: the front end and the runtime instrumented, the unit tests and a short
# fixed-seed fuzz run). KORVEL_SANITIZE_CHECK=0 leaves the checking run out.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
# The language library's folders must include each other only downwards.
python3 "$root/scripts/check-sv-layers.py" --quiet
bash "$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "${KORVEL_JOBS:-$(nproc)}"
if [ "${KORVEL_SANITIZE_CHECK:-1}" = "1" ]; then
  bash "$root/scripts/sanitize.sh"
fi
