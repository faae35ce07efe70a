#!/usr/bin/env python3
"""Differential runner: designs simulated by Korvel and by Icarus Verilog under
the same VPI client and stimulus, their per-cycle traces compared.

    run_diff.py --korvel build/bin/korvel --seeds 1-40 --features ci --batch 8 --keep out/
    run_diff.py --korvel build/bin/korvel --corpus tests/diff/corpus
    run_diff.py --corpus tests/diff/corpus --update-golden      (Icarus only)

With --seeds, each seed is one generated module (generate.py). Each module
first runs alone under Icarus (cheap, with a short --icarus-timeout), which
gives its expected trace or rejects it; the accepted modules are then compiled
by Korvel in batches: one top module instantiates several of them, so one C++
build serves them all. A batch that Korvel cannot take is narrowed down: the
modules named by Korvel's error lines fail and the others run again; failing
that, the batch is split in halves. Every input's stimulus depends only on
--stimulus and its width, so a module sees the same values alone and in any
batch: a failure reproduces with `--seeds <seed> --batch 1`. Every module ends
in one outcome:

    pass, korvel compile error, C++ build failure, mismatch, icarus rejects,
    icarus departs

With --recheck, the modules that mismatch run under Verilator too: where
Verilator gives Korvel's values at every differing sample (both free of x and
z, which two-state Verilator cannot judge), Icarus departs from the standard.

With --corpus, the hand-written modules of the folder (<name>.sv) run as one
batch against their stored traces (<name>.golden), which --update-golden
derives from Icarus.

The files of failing modules are kept below --keep. The exit status is 0 only
when every module passed, was rejected by Icarus or Icarus departed.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import generate  # noqa: E402

SOURCE_ROOT = Path(__file__).resolve().parent.parent.parent
CLIENT_SOURCE = SOURCE_ROOT / "tests" / "e2e" / "data" / "client" / "script_client.c"
OUTCOMES = ["pass", "korvel compile error", "C++ build failure", "mismatch", "icarus rejects", "icarus departs"]
# The stimulus seed of the corpus (its goldens were taken with it).
CORPUS_STIMULUS = 1
# Seconds an Icarus simulation of a corpus module may take (the corpus holds CPUs and hashes).
GOLDEN_TIMEOUT = 60


def run(argv, cwd, timeout, env=None):
    try:
        done = subprocess.run(argv, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              stdin=subprocess.DEVNULL, timeout=timeout, text=True, errors="replace", env=env)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired as e:
        out = e.stdout.decode(errors="replace") if isinstance(e.stdout, bytes) else (e.stdout or "")
        return -1, out + f"\n(timed out after {timeout} s)\n"


def build_clients(work):
    """The script client twice: against Korvel's VPI header and as an Icarus
    module (`script_client.vpi`, loaded with vvp -M<dir> -mscript_client)."""
    korvel_client = work / "script_client.so"
    icarus_dir = work / "icarus"
    icarus_dir.mkdir(exist_ok=True)
    # The client includes "vpi_client.h": for Icarus that is its own vpi_user.h.
    (icarus_dir / "vpi_client.h").write_text("#include <vpi_user.h>\n")
    builds = [
        ["cc", "-shared", "-fPIC", "-O1", "-I", str(SOURCE_ROOT / "examples" / "counter"),
         "-o", str(korvel_client), str(CLIENT_SOURCE)],
        ["cc", "-shared", "-fPIC", "-O1", "-I", str(icarus_dir), "-I", "/usr/include/iverilog",
         "-o", str(icarus_dir / "script_client.vpi"), str(CLIENT_SOURCE)],
    ]
    for argv in builds:
        code, out = run(argv, work, 120)
        if code != 0:
            raise SystemExit(f"cannot build the VPI client:\n{out}")
    return korvel_client, icarus_dir


def parse_trace(text):
    """Trace lines "t=<time> name=value ..." to {(time, name): value}."""
    samples = {}
    for line in text.splitlines():
        if not line.startswith("t="):
            continue
        words = line.split()
        for word in words[1:]:
            name, _, value = word.partition("=")
            samples[(int(words[0][2:]), name)] = value
    return samples


def module_samples(trace, index):
    """The samples of instance u<index> of a batch trace, keyed by port name."""
    prefix = f"u{index}_"
    return {(t, name[len(prefix):]): v for (t, name), v in trace.items() if name.startswith(prefix)}


def format_samples(samples):
    """Samples as trace lines (the golden files' form)."""
    lines = {}
    for (t, name), value in sorted(samples.items()):
        lines.setdefault(t, [f"t={t}"]).append(f"{name}={value}")
    return "".join(" ".join(words) + "\n" for words in lines.values())


def difference(expected, actual):
    """The first sample where the traces differ, or None."""
    if not expected:
        return "no samples"
    for key in sorted(expected):
        if actual.get(key) != expected[key]:
            return f"t={key[0]} {key[1]}: korvel {actual.get(key)} expected {expected[key]}"
    return None


def verilator_confirms(icarus, korvel, verilator):
    """Whether Verilator sides with Korvel at every sample where Korvel differs from Icarus.
    Verilator simulates two states, so it arbitrates only where both values are free of x
    and z: a difference involving x or z stays a mismatch."""
    two_state = lambda value: value is not None and set(value) <= {"0", "1"}
    differing = [key for key in icarus if korvel.get(key) != icarus[key]]
    return bool(differing) and all(two_state(icarus[key]) and two_state(korvel.get(key)) and
                                   verilator.get(key) == korvel[key] for key in differing)


def error_lines(text):
    return [line.strip() for line in text.splitlines() if re.search(r"error", line, re.IGNORECASE)]


def blamed_modules(log, modules):
    """The modules named by the error lines of a failed compile: Korvel's
    messages name the source (<module>.sv), the C++ compiler's the generated
    file of the module (<module>.cpp / .h)."""
    text = "\n".join(error_lines(log))
    return [m for m in modules if re.search(rf"\b{re.escape(m.name)}\.(?:sv|cpp|h|hpp)\b", text)]


def first_error(text, name=None):
    """The first error line of a log (about the module `name` when given)."""
    for line in error_lines(text):
        if name is None or name + "." in line:
            return line[:300]
    return text.strip().splitlines()[0][:300] if text.strip() else ""


class Batch:
    """One design: the modules, the top instantiating them, the stimulus."""

    def __init__(self, runner, modules):
        self.runner = runner
        self.modules = modules
        self.dir = Path(tempfile.mkdtemp(prefix="batch_", dir=runner.work))
        for m in modules:
            (self.dir / f"{m.name}.sv").write_text(m.text)
        top, watched, widths = generate.top_module(modules)
        (self.dir / "diff_top.sv").write_text(top)
        (self.dir / "stimulus.script").write_text(
            generate.stimulus_script(runner.stimulus_seed(modules), watched, widths, runner.args.cycles))

    def sources(self):
        return [f"{m.name}.sv" for m in self.modules] + ["diff_top.sv"]

    def icarus_trace(self, timeout):
        """The Icarus trace, or None with the reason; a simulation running longer than
        `timeout` seconds counts as hung."""
        code, out = run(["iverilog", "-g2012", "-s", "diff_top", "-o", "sim.vvp"] + self.sources(), self.dir, 120)
        (self.dir / "icarus_compile.log").write_text(out)
        if code != 0:
            return None, "iverilog: " + first_error(out)
        code, out = run(["vvp", "-n", f"-M{self.runner.icarus_dir}", "-mscript_client", "sim.vvp",
                         "+script=stimulus.script"], self.dir, timeout)
        (self.dir / "icarus.trace").write_text(out)
        if code != 0:
            return None, "vvp " + ("timed out" if code == -1 else f"failed (exit {code})")
        return parse_trace(out), ""

    def verilator_trace(self):
        """The trace of the design under Verilator, driven by a testbench that replays the
        stimulus script; None with the reason when Verilator cannot take it."""
        (self.dir / "diff_tb.sv").write_text(verilator_testbench((self.dir / "stimulus.script").read_text()))
        code, out = run(["verilator", "--binary", "-Wno-fatal", "--timing", "--top-module", "diff_tb",
                         "-Mdir", "vobj", "-o", "sim"] + self.sources() + ["diff_tb.sv"], self.dir, 600)
        (self.dir / "verilator_compile.log").write_text(out)
        if code != 0:
            return None, "verilator: " + first_error(out)
        code, out = run([str(self.dir / "vobj" / "sim")], self.dir, 60)
        if code != 0:
            return None, "the Verilator simulation failed"
        return parse_trace(out), ""

    def korvel_compile(self):
        """None when the design compiled, else the kind of failure."""
        argv = [str(self.runner.korvel), "-q", "-O", "0", "compile", "-j", str(self.runner.args.build_jobs),
                "-o", "obj", "--top", "diff_top"] + self.sources()
        # The generated sources: one per module and the top, and three of the simulator's own.
        env = unity_build_env(self.dir, len(self.modules) + 4, self.runner.args.build_jobs) \
            if getattr(self.runner.args, "unity", False) else None
        code, out = run(argv, self.dir, 1200, env)
        (self.dir / "korvel_compile.log").write_text(out)
        if code == 0:
            return None
        return "C++ build failure" if "Build failed" in out else "korvel compile error"

    def korvel_trace(self):
        sim = self.dir / "obj" / "build" / "diff_top_sim"
        code, out = run([str(sim), "--vpi-load", str(self.runner.korvel_client), "+script=stimulus.script"],
                        self.dir, 120)
        (self.dir / "korvel.trace").write_text(out)
        if code != 0:
            return None, "the Korvel simulation " + ("timed out" if code == -1 else f"failed (exit {code})")
        return parse_trace(out), ""

    def remove(self):
        if not self.runner.args.keep_work:
            shutil.rmtree(self.dir, ignore_errors=True)


class Runner:
    def __init__(self, args):
        self.args = args
        self.korvel = Path(args.korvel).resolve() if args.korvel else None
        self.work = Path(tempfile.mkdtemp(prefix="korvel_diff_"))
        self.korvel_client, self.icarus_dir = build_clients(self.work)
        self.keep = Path(args.keep).resolve() if args.keep else None
        self.goldens = None    # module name -> expected samples (corpus runs)
        self.expected = {}     # module name -> expected samples (goldens, or the module's Icarus run)
        self.results = {}      # module name -> (outcome, detail)

    def stimulus_seed(self, modules):
        return CORPUS_STIMULUS if self.goldens is not None else self.args.stimulus

    def record(self, batch, module, outcome, detail=""):
        self.results[module.name] = (outcome, detail)
        if outcome != "pass" and self.keep:
            target = self.keep / module.name
            if target.exists():
                shutil.rmtree(target)
            shutil.copytree(batch.dir, target, ignore=shutil.ignore_patterns("obj", "sim.vvp"))
            (target / "outcome.txt").write_text(f"{outcome}\n{detail}\n")
        if self.args.verbose:
            print(f"{module.name}: {outcome} {detail}".rstrip(), flush=True)

    def split(self, modules):
        half = len(modules) // 2
        self.run_batch(modules[:half])
        self.run_batch(modules[half:])

    def screen(self, module):
        """Runs the module alone under Icarus: its expected samples, or None after
        recording that Icarus rejects it (a hang costs only the short timeout)."""
        batch = Batch(self, [module])
        trace, why = batch.icarus_trace(self.args.icarus_timeout)
        if trace is None:
            self.record(batch, module, "icarus rejects", why)
        batch.remove()
        return None if trace is None else module_samples(trace, 0)

    def run_batch(self, modules):
        """Runs the modules as one design, narrowing down failing batches."""
        batch = Batch(self, modules)
        expected = [self.expected[m.name] for m in modules]
        failure = batch.korvel_compile()
        if failure:
            log = (batch.dir / "korvel_compile.log").read_text(errors="replace")
            blamed = modules if len(modules) == 1 else blamed_modules(log, modules)
            for m in blamed:
                self.record(batch, m, failure, first_error(log, m.name))
            rest = [m for m in modules if m not in blamed]
            if not blamed:
                self.split(modules)
            elif rest:
                self.run_batch(rest)
            return batch.remove()
        actual, why = batch.korvel_trace()
        if actual is None and len(modules) > 1:
            self.split(modules)
            return batch.remove()
        mismatching = []
        for index, m in enumerate(modules):
            if actual is None:
                self.record(batch, m, "mismatch", why)
                continue
            samples = module_samples(actual, index)
            diff = difference(expected[index], samples)
            if diff:
                mismatching.append((m, samples, diff))
            else:
                self.record(batch, m, "pass")
        if mismatching and self.args.recheck:
            self.recheck(mismatching)
        else:
            for m, _, diff in mismatching:
                self.record(batch, m, "mismatch", diff)
        batch.remove()

    def recheck(self, mismatching):
        """Runs the modules whose Korvel and Icarus traces differ under Verilator, in one
        build: a module whose differing samples Verilator gives as Korvel does is an Icarus
        departure, the others stay mismatches. `mismatching` holds (module, Korvel's
        samples, the first difference)."""
        batch = Batch(self, [m for m, _, _ in mismatching])
        trace, why = batch.verilator_trace()
        if trace is None and len(mismatching) > 1:
            # Verilator refuses some constructs: each module gets its own chance.
            batch.remove()
            for item in mismatching:
                self.recheck([item])
            return
        for index, (m, samples, diff) in enumerate(mismatching):
            if trace is not None and verilator_confirms(self.expected[m.name], samples, module_samples(trace, index)):
                self.record(batch, m, "icarus departs", "Verilator agrees with Korvel; " + diff)
            else:
                self.record(batch, m, "mismatch", diff + (f" ({why})" if trace is None else ""))
        batch.remove()

    def run(self, modules):
        with concurrent.futures.ThreadPoolExecutor(self.args.jobs) as pool:
            if self.goldens is not None:
                self.expected.update(self.goldens)
                accepted = modules
            else:
                screened = list(pool.map(self.screen, modules))
                accepted = [m for m, samples in zip(modules, screened) if samples is not None]
                self.expected.update({m.name: s for m, s in zip(modules, screened) if s is not None})
            size = self.args.batch
            batches = [accepted[i:i + size] for i in range(0, len(accepted), size)]
            for future in [pool.submit(self.run_batch, b) for b in batches]:
                future.result()

    def update_goldens(self, modules, folder, oracle):
        """Writes each corpus module's trace under the oracle (Icarus or Verilator) as its golden."""
        for m in modules:
            batch = Batch(self, [m])
            trace, why = batch.verilator_trace() if oracle == "verilator" else batch.icarus_trace(GOLDEN_TIMEOUT)
            if trace is None:
                raise SystemExit(f"{m.name}: {oracle} cannot run it: {why}")
            (folder / f"{m.name}.golden").write_text(format_samples(module_samples(trace, 0)))
            batch.remove()
            print(f"{m.name}: golden written")


def unity_build_env(folder, sources, jobs):
    """The environment of a Korvel build that compiles the generated C++ as unity
    sources, one per build job: each generated file is small and most of its compile
    time goes to the runtime headers, which a unity source reads once. CMake takes
    the settings from a toolchain file named by the environment."""
    toolchain = folder / "unity.cmake"
    batch_size = -(-sources // max(1, jobs))
    toolchain.write_text(f"set(CMAKE_UNITY_BUILD ON)\nset(CMAKE_UNITY_BUILD_BATCH_SIZE {batch_size})\n")
    return dict(os.environ, CMAKE_TOOLCHAIN_FILE=str(toolchain))


def verilog_value(text):
    """A script value ("h1f", "b10x", "1") as a Verilog literal. Values of more than 32
    bits carry their size: an unsized literal is 32 bits wide for Verilator."""
    if text[0] in "hb":
        bits = len(text[1:]) * (4 if text[0] == "h" else 1)
        return f"{bits}'{text[0]}{text[1:]}" if bits > 32 else f"'{text[0]}{text[1:]}"
    return text


def verilator_testbench(script):
    """A testbench `diff_tb` doing what the stimulus script has the VPI client do: the
    clock, the timed writes, the samples of the watched signals and the finish."""
    clock, half, writes, watched, sample, finish = None, 0, [], [], (0, 0), 0
    for line in script.splitlines():
        words = line.split()
        if not words:
            continue
        if words[0] == "clock":
            clock, half = words[1], int(words[2])
        elif words[0] == "at":
            writes.append((int(words[1]), words[2], verilog_value(words[3])))
        elif words[0] == "watch":
            watched += words[1:]
        elif words[0] == "sample":
            sample = (int(words[1]), int(words[2]))
        elif words[0] == "finish":
            finish = int(words[1])
    lines = ["module diff_tb;", "  diff_top t();"]
    if clock:
        lines.append(f"  initial begin t.{clock} = 0; forever #{half} t.{clock} = ~t.{clock}; end")
    lines.append("  initial begin")
    now = 0
    for time, name, value in sorted(writes, key=lambda w: w[0]):
        if time > now:
            lines.append(f"    #{time - now};")
            now = time
        lines.append(f"    t.{name} = {value};")
    lines.append("  end")
    formats = " ".join(f"{name}=%b" for name in watched)
    arguments = "".join(f", t.{name}" for name in watched)
    lines.append(f'  initial begin #{sample[0]}; forever begin $display("t=%0d {formats}", $time{arguments}); '
                 f"#{sample[1]}; end end")
    lines.append(f"  initial #{finish} $finish;")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def corpus_modules(folder):
    return [generate.module_from_text(path.stem, path.read_text()) for path in sorted(folder.glob("*.sv"))]


def shard_of(modules, shard):
    """The K-th of N shares of the modules ("K/N", K from 1), taking every N-th module."""
    if not shard:
        return modules
    try:
        k, n = (int(part) for part in shard.split("/"))
    except ValueError:
        raise SystemExit(f"--shard takes K/N, not '{shard}'")
    if not 1 <= k <= n:
        raise SystemExit(f"--shard {shard}: K must lie between 1 and N")
    return modules[k - 1::n]


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        if "-" in part:
            first, last = part.split("-")
            seeds += range(int(first), int(last) + 1)
        elif part:
            seeds.append(int(part))
    return seeds


def seed_of(name):
    """The seed of a generated module's name (dm_<seed>), or None for a hand-written one."""
    match = re.fullmatch(r"dm_(\d+)", name)
    return int(match.group(1)) if match else None


def summary(runner, names):
    counts = {outcome: 0 for outcome in OUTCOMES}
    for name in names:
        counts[runner.results[name][0]] += 1
    failing = []
    for name in names:
        outcome, detail = runner.results[name]
        if outcome == "icarus departs":
            print(f"DEPARTS {name}: {detail}")
        elif outcome not in ("pass", "icarus rejects"):
            seed = seed_of(name)
            print(f"FAIL {name}" + (f" (seed {seed})" if seed is not None else "") + f": {outcome}: {detail}")
            if seed is not None:
                failing.append(str(seed))
    print("summary: " + ", ".join(f"{outcome} {counts[outcome]}" for outcome in OUTCOMES))
    if failing:
        print(f"each reproduces alone: --features {runner.args.features} --stimulus {runner.args.stimulus} "
              f"--batch 1 --seeds <seed> (failing: {','.join(failing)})")
    if runner.keep and any(runner.results[n][0] != "pass" for n in names):
        print(f"failing modules kept in {runner.keep}")
    failed = sum(counts[o] for o in ("korvel compile error", "C++ build failure", "mismatch"))
    print(f"{counts['pass']} passed, {failed} failed")
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvel", help="the korvel executable")
    parser.add_argument("--seeds", default="1-16", help="seeds: 1-40,57,...")
    parser.add_argument("--features", default="ci",
                        help="a configuration (" + ", ".join(generate.CONFIGS) + ") or features, "
                        "e.g. ci,+case,-reduce; features: " + " ".join(generate.ALL_FEATURES))
    parser.add_argument("--corpus", help="run the hand-written modules of this folder against their goldens")
    parser.add_argument("--update-golden", action="store_true", help="write the corpus goldens from the oracle")
    parser.add_argument("--oracle", choices=["icarus", "verilator"], default="icarus",
                        help="the simulator --update-golden takes the goldens from (Verilator for constructs "
                        "Icarus cannot run)")
    parser.add_argument("--shard", help="K/N: run only the K-th of N equal shares of the corpus (K from 1)")
    parser.add_argument("--batch", type=int, default=8, help="modules per Korvel compile")
    parser.add_argument("--jobs", type=int, default=1, help="batches compiled at once")
    parser.add_argument("--build-jobs", type=int, default=2, help="C++ compile jobs of each Korvel build")
    parser.add_argument("--cycles", type=int, default=24, help="clock cycles simulated")
    parser.add_argument("--stimulus", type=int, default=CORPUS_STIMULUS,
                        help="seed of the input values (the same for every module of the run)")
    parser.add_argument("--icarus-timeout", type=float, default=2,
                        help="seconds a generated module's Icarus simulation may take before it counts as hung")
    parser.add_argument("--recheck", action="store_true",
                        help="run the modules that mismatch under Verilator too: where Verilator gives Korvel's "
                        "values they count as Icarus departures (needs verilator)")
    parser.add_argument("--no-unity", dest="unity", action="store_false",
                        help="compile each generated C++ file on its own (not as unity sources)")
    parser.add_argument("--keep", help="folder for the files of failing modules")
    parser.add_argument("--keep-work", action="store_true", help="keep every batch's work folder")
    parser.add_argument("-v", "--verbose", action="store_true", help="print each module's outcome")
    args = parser.parse_args()
    for tool in ("iverilog", "vvp", "cc"):
        if shutil.which(tool) is None:
            raise SystemExit(f"{tool} is not installed")
    if args.recheck and shutil.which("verilator") is None:
        raise SystemExit("--recheck needs verilator")
    if not args.korvel and not args.update_golden:
        raise SystemExit("--korvel is required")
    runner = Runner(args)
    try:
        if args.corpus:
            folder = Path(args.corpus)
            modules = shard_of(corpus_modules(folder), args.shard)
            runner.goldens = {}
            if args.update_golden:
                runner.update_goldens(modules, folder, args.oracle)
                return 0
            runner.goldens.update({m.name: parse_trace((folder / f"{m.name}.golden").read_text()) for m in modules})
            args.batch = max(args.batch, len(modules))
        else:
            features = generate.parse_features(args.features)
            modules = [generate.generate_module(seed, features) for seed in parse_seeds(args.seeds)]
        runner.run(modules)
        return summary(runner, [m.name for m in modules])
    finally:
        if not args.keep_work:
            shutil.rmtree(runner.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
