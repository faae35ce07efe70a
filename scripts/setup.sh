#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build Korvel and
# run its main job on the bundled example.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
korvel="$root/build/bin/korvel"
"$korvel" --help
"$korvel" profile --cycles 1000
