#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build Korvel and
# run every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
cd "$build_dir"
ctest --output-on-failure -j "${KORVEL_JOBS:-$(nproc)}"
