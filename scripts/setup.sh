#!/usr/bin/env bash
# One command on a fresh Debian machine: install what is missing, build Korvel and
# run its main job on the bundled example: compile examples/counter/counter.sv into
# a simulator and run it under the example's VPI client, which prints a trace.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KORVEL_BUILD_DIR:-$root/build}"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"

# An installation of the build (bin/korvel, include/korvel, lib/libkorvel_lib.a):
# korvel finds the runtime headers and library of the simulators it builds there.
prefix="$build_dir/install"
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
korvel="$prefix/bin/korvel"

example="$root/examples/counter"
work="$build_dir/example"
rm -rf "$work"
mkdir -p "$work"
cd "$work"

echo "== korvel compile (examples/counter/counter.sv)"
"$korvel" compile --trace-vcd -o obj_dir "$example/counter.sv"

echo
echo "== the example's VPI client (examples/counter/counter_client.c)"
cc -shared -fPIC -o counter_client.so "$example/counter_client.c"

echo
echo "== obj_dir/build/counter_sim --vpi-load counter_client.so"
./obj_dir/build/counter_sim --vpi-load ./counter_client.so

echo
echo "Waveform (VCD): $work/trace.vcd"
echo "Simulators:     $work/obj_dir/build/counter_sim (stand-alone), $work/obj_dir/build/libcounter.so (for VPI clients)"
