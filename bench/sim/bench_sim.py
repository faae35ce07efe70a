#!/usr/bin/env python3
"""Simulation speed of Korvel against Verilator and Icarus Verilog.

Runs the benchmark designs (rtl/<design>.sv of the benchmark folder) in every
simulator driven by the same IEEE 1364 VPI clock driver (vpi/bench_vpi.c):

  kv     korvel compile (default -O level), lib<design>.so --vpi-load bench_vpi.so
  kv_O3  the same compiled with korvel -O 3
  kvm    Korvel's generated model of the kv build alone: a C++ main drives
         clk and rst with the same stimulus (eval, eval_ff and commit, eval per
         edge), no VPI layer; the model's own cost
  vl     Verilator --vpi (C++ at -O3) with the benchmark's VPI main
  iv     Icarus Verilog (iverilog -g2012, vvp -m bench_vpi)

Every simulator first runs the same short check so that its outputs can be
compared with the others'; then each runs its own cycle count (chosen so that a
run takes about a second) `--runs` times in interleaved rounds. The table shows
cycles per CPU-second (user + system time of the run, median of the runs) and
the ratios of Korvel's speed to the others'. With kv and kvm both run, the VPI
cost per clock cycle (kv time per cycle minus kvm time per cycle) is printed.

Usage: bench_sim.py [--bench DIR] [--korvel PATH] [--work DIR] [--designs a,b]
                    [--sims kv,kv_O3,kvm,vl,iv] [--runs K] [--scale F] [--kv-scale F]
                    [--jobs N] [--no-build]
"""
import argparse
import math
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
RESET_CYCLES = 4
CHECK_CYCLES = 200

# design -> (outputs, cycles of one timed run per simulator)
DESIGNS = {
    "counters": (["xor_out", "cnt_first", "cnt_last", "en_state"],
                 {"kv": 20_000, "kvm": 100_000, "vl": 2_000_000, "iv": 50_000}),
    "lfsr_mix": (["mix_xor", "mix_sum", "acc", "s_first"],
                 {"kv": 500, "kvm": 500, "vl": 1_000_000, "iv": 1_000}),
    "alu_pipe": (["result", "acc", "checksum", "zero_count"],
                 {"kv": 100_000, "kvm": 1_000_000, "vl": 5_000_000, "iv": 200_000}),
    "mem_fsm": (["checksum", "ops", "last_rdata", "state_o"],
                {"kv": 10_000, "kvm": 50_000, "vl": 5_000_000, "iv": 300_000}),
    "tick": (["count"], {"kv": 1_000_000, "kvm": 10_000_000, "vl": 5_000_000, "iv": 1_000_000}),
}
SIMS = ["kv", "kv_O3", "kvm", "vl", "iv"]
# eval() calls after each clock edge of the model-only run: the generated eval()
# runs processes in source order, so lfsr_mix's combinational logic needs three
# passes to settle (the VPI loop repeats its settle iteration instead).
MODEL_EVAL_PASSES = {"lfsr_mix": 3}


def default_bench_folder():
    """The first shared/bench beside the source tree or one of its parents."""
    folder = SOURCE
    while True:
        candidate = os.path.join(os.path.dirname(folder), "shared", "bench")
        if os.path.isdir(os.path.join(candidate, "rtl")) or os.path.dirname(folder) == folder:
            return candidate
        folder = os.path.dirname(folder)


def family(sim):
    return sim if sim == "kvm" else ("kv" if sim.startswith("kv") else sim)


def model_main(design, cls, header):
    """C++ main of the model-only run: the stimulus of the VPI clock driver."""
    passes = MODEL_EVAL_PASSES.get(design, 1)
    prints = "\n".join(
        f'    std::printf("{n}=%0*llx\\n", static_cast<int>((top.{n}_.width() + 3) / 4), '
        f"static_cast<unsigned long long>(top.{n}_.to_uint64()));" for n in DESIGNS[design][0])
    return f"""// Model-only run of {design} written by bench_sim.py.
#include <cstdio>
#include <cstdlib>
#include "{header}"

bool simulation_running = true;
uint64_t sim_time = 0;
double sim_realtime = 0.0;

int main() {{
    const char* text = std::getenv("BENCH_CYCLES");
    const unsigned long long cycles = text ? std::strtoull(text, nullptr, 10) : 1000;
    static korvel::sim::{cls} top;
    auto edge = [](bool clk) {{
        ++sim_time;
        top.clk_ = korvel::core::Logic4(clk);
        top.eval();
        if (top.eval_ff()) top.commit_registers();
        for (int p = 0; p < {passes}; ++p) top.eval();
    }};
    top.initialize_next_buffers();
    top.clk_ = korvel::core::Logic4(false);
    top.rst_ = korvel::core::Logic4(true);
    top.eval();
    for (int i = 0; i < {RESET_CYCLES}; ++i) {{ edge(true); edge(false); }}
    top.rst_ = korvel::core::Logic4(false);
    for (unsigned long long c = 0; c < cycles; ++c) {{
        edge(true);
        if (c + 1 < cycles) edge(false);
    }}
{prints}
    return 0;
}}
"""


def run(cmd, cwd=None, env=None):
    """Runs `cmd`; returns (output, CPU seconds of the process tree)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if proc.returncode != 0:
        sys.stdout.write(proc.stdout)
        raise SystemExit(f"bench_sim: command failed ({proc.returncode}): {' '.join(cmd)}")
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return proc.stdout, cpu


class Bench:
    def __init__(self, args):
        self.bench = os.path.abspath(args.bench)
        self.work = os.path.abspath(args.work)
        self.korvel = os.path.abspath(args.korvel)
        self.scale = args.scale
        self.kv_scale = args.kv_scale
        self.jobs = str(args.jobs)
        os.makedirs(self.work, exist_ok=True)

    def path(self, *parts):
        return os.path.join(self.work, *parts)

    def build_driver(self):
        so = self.path("bench_vpi.so")
        run(["cc", "-O2", "-fPIC", "-shared", "-I/usr/include/iverilog",
             os.path.join(self.bench, "vpi", "bench_vpi.c"), "-o", so])
        link = self.path("bench_vpi.vpi")  # vvp -m<name> loads <name>.vpi
        if os.path.lexists(link):
            os.remove(link)
        os.symlink("bench_vpi.so", link)

    def build(self, sim, design):
        src = os.path.join(self.bench, "rtl", f"{design}.sv")
        out = self.path(sim, design)
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        if sim in ("kv", "kv_O3"):
            level = ["-O", "3"] if sim == "kv_O3" else []
            run([self.korvel, *level, "compile", src, "--top", design, "-o", out, "-j", self.jobs])
        elif sim == "kvm":
            self.build_model(design, out)
        elif sim == "vl":
            os.makedirs(out)
            vlt = os.path.join(out, "ports.vlt")
            with open(vlt, "w") as f:
                f.write("`verilator_config\n")
                for name in ["clk", "rst"] + DESIGNS[design][0]:
                    f.write(f'public_flat_rw -module "{design}" -var "{name}"\n')
            run(["verilator", "--cc", "--exe", "--build", "-O3", "-j", self.jobs, "-Wno-fatal", "--vpi",
                 "--top-module", design, "--Mdir", out, "-o", "sim",
                 "-MAKEFLAGS", "OPT_FAST=-O3 OPT_GLOBAL=-O3", vlt, src,
                 os.path.join(self.bench, "verilator", f"main_vpi_{design}.cpp"),
                 os.path.join(self.bench, "vpi", "bench_vpi.c")])
        elif sim == "iv":
            os.makedirs(out)
            run(["iverilog", "-g2012", "-s", design, "-o", os.path.join(out, "dut.vvp"), src])

    def build_model(self, design, out):
        """Builds the model of the kv build with a C++ main (build kv first)."""
        kv = self.path("kv", design)
        main = open(os.path.join(kv, "main.cpp")).read()
        cmake = open(os.path.join(kv, "CMakeLists.txt")).read()
        cls = re.search(r"korvel::sim::(\w+) top;", main).group(1)
        header = re.findall(r'#include "([^"/]+\.hpp)"', main)[-1]
        sources = re.search(r"set\(SIM_SOURCES\s+(.*?)\)", cmake, re.S).group(1).split()
        includes = [i.strip('"').replace("${CMAKE_CURRENT_SOURCE_DIR}", kv)
                    for i in re.search(r"set\(INCLUDE_DIRS\s+(.*?)\)", cmake, re.S).group(1).split()]
        library = re.search(r'set\(KORVEL_LIB "([^"]+)"\)', cmake).group(1)
        flags = re.search(r"FLAGS = (-O\d)", open(os.path.join(kv, "build", "build.ninja")).read()).group(1)
        os.makedirs(out)
        main_path = os.path.join(out, "model_main.cpp")
        with open(main_path, "w") as f:
            f.write(model_main(design, cls, header))
        run(["clang++", "-std=c++20", flags, "-DNDEBUG", "-fbracket-depth=4096", *[f"-I{i}" for i in includes],
             main_path, *[os.path.join(kv, x) for x in sources], library, "-ldl", "-lz",
             "-o", os.path.join(out, "model")])

    def command(self, sim, design, cycles):
        env = dict(os.environ, BENCH_CYCLES=str(cycles), BENCH_RESET=str(RESET_CYCLES), BENCH_TOP=design,
                   BENCH_OUTPUTS=",".join(DESIGNS[design][0]))
        out = self.path(sim, design)
        if sim in ("kv", "kv_O3"):
            return [os.path.join(out, f"lib{design}.so"), "--vpi-load", self.path("bench_vpi.so")], env
        if sim == "vl":
            return [os.path.join(out, "sim")], env
        if sim == "kvm":
            return [os.path.join(out, "model")], env
        return ["vvp", "-n", f"-M{self.work}", "-mbench_vpi", os.path.join(out, "dut.vvp")], env

    def outputs(self, sim, design, cycles):
        cmd, env = self.command(sim, design, cycles)
        text, cpu = run(cmd, env=env)
        values = {}
        for line in text.splitlines():
            name, sep, value = line.strip().partition("=")
            if sep and name in DESIGNS[design][0]:
                values[name] = value.strip().lower()
        return values, cpu

    def cycles(self, sim, design):
        scale = self.scale * (self.kv_scale if family(sim) == "kv" else 1.0)
        return max(1, int(DESIGNS[design][1][family(sim)] * scale))


def geomean(values):
    values = [v for v in values if v and v > 0]
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else float("nan")


def rate_text(rate):
    if rate is None or rate != rate:
        return "-"
    for unit, size in (("M", 1e6), ("k", 1e3)):
        if rate >= size:
            return f"{rate / size:.3g} {unit}"
    return f"{rate:.3g}"


def ratio_text(ratio):
    if ratio is None or ratio != ratio:
        return "-"
    return f"{ratio:.3g}x"


def print_table(designs, sims, rates):
    print("\nCycles per CPU-second (median), Korvel's speed relative to the others:\n")
    header = ["design"] + sims
    ratio_columns = []
    for kv in [s for s in sims if family(s) == "kv"]:
        for other in [s for s in sims if family(s) not in ("kv", "kvm")]:
            ratio_columns.append((kv, other))
    header += [f"{kv}/{other}" for kv, other in ratio_columns]
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for design in designs + ["geomean"]:
        if design == "geomean":
            row_rates = {s: geomean([rates[d][s] for d in designs]) for s in sims}
        else:
            row_rates = rates[design]
        cells = [design] + [rate_text(row_rates[s]) for s in sims]
        cells += [ratio_text(row_rates[kv] / row_rates[other]) for kv, other in ratio_columns]
        print("| " + " | ".join(cells) + " |")
    if "kv" in sims and "kvm" in sims:
        print("\nVPI cost per clock cycle (kv minus kvm, ns of CPU):\n")
        for design in designs:
            cost = 1e9 / rates[design]["kv"] - 1e9 / rates[design]["kvm"]
            print(f"  {design}: {cost:,.0f} ns (model alone {1e9 / rates[design]['kvm']:,.0f} ns)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bench", default=default_bench_folder(),
                        help="benchmark folder (rtl/, vpi/, verilator/)")
    parser.add_argument("--korvel", default=os.path.join(SOURCE, "build", "bin", "korvel"), help="korvel program")
    parser.add_argument("--work", default=os.path.join(SOURCE, "build", "bench_sim"), help="build folder")
    parser.add_argument("--designs", default=",".join(DESIGNS))
    parser.add_argument("--sims", default=",".join(SIMS))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--scale", type=float, default=1.0, help="factor on every cycle count")
    parser.add_argument("--kv-scale", type=float, default=1.0, help="further factor on Korvel's cycle counts")
    parser.add_argument("--jobs", type=int, default=3, help="parallel jobs of the C++ builds")
    parser.add_argument("--no-build", action="store_true", help="reuse the builds of an earlier run")
    args = parser.parse_args()
    designs = args.designs.split(",")
    sims = args.sims.split(",")
    for name in designs:
        if name not in DESIGNS:
            parser.error(f"unknown design '{name}' (known: {', '.join(DESIGNS)})")
    for name in sims:
        if name not in SIMS:
            parser.error(f"unknown simulator '{name}' (known: {', '.join(SIMS)})")
    if "kvm" in sims and sims.index("kvm") < sims.index("kv") if "kv" in sims else "kvm" in sims:
        parser.error("kvm builds the model of the kv build: give kv before it in --sims")
    if not os.path.isdir(os.path.join(args.bench, "rtl")):
        parser.error(f"no benchmark designs in '{args.bench}' (give --bench)")

    bench = Bench(args)
    bench.build_driver()
    if not args.no_build:
        for design in designs:
            for sim in sims:
                print(f"building {design} for {sim}", flush=True)
                bench.build(sim, design)

    mismatches = 0
    for design in designs:
        results = {sim: bench.outputs(sim, design, CHECK_CYCLES)[0] for sim in sims}
        reference = results[sims[-1]]
        for sim in sims:
            if results[sim] != reference:
                mismatches += 1
                print(f"MISMATCH {design}: {sim} {results[sim]} vs {sims[-1]} {reference}")

    times = {d: {s: [] for s in sims} for d in designs}
    for round_index in range(args.runs):
        for design in designs:
            for sim in sims:
                _, cpu = bench.outputs(sim, design, bench.cycles(sim, design))
                times[design][sim].append(cpu)
        print(f"round {round_index + 1} of {args.runs} done", flush=True)
    rates = {d: {s: bench.cycles(s, d) / max(statistics.median(times[d][s]), 1e-6) for s in sims}
             for d in designs}
    print_table(designs, sims, rates)
    if mismatches:
        raise SystemExit(f"bench_sim: {mismatches} output mismatch(es)")


if __name__ == "__main__":
    main()
