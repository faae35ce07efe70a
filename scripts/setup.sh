#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build Korvel and
# run its main job on the bundled example.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
korvel="$build_dir/bin/korvel"
example="$root/tests/cli/data/counter.sv"
"$korvel" --help
"$korvel" profile --top counter --cycles 1000 "$example"
