#!/usr/bin/env bash
# Configures and builds Korvel in build/ (Release, Ninja). Extra arguments go to
# `cmake --build`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_BUILD_DIR:-$root/build}"
jobs="${KORVEL_JOBS:-$(nproc)}"
cmake -G Ninja -S "$root" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs" "$@"
