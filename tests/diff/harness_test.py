"""Checks of the differential harness itself: that the generator writes legal,
reproducible designs for every feature, and that the runner's comparison and
failure attribution catch what they must."""

import contextlib
import io
import shutil
import subprocess
import tempfile
import types
import unittest
from pathlib import Path

import generate
import run_diff


class GeneratorTest(unittest.TestCase):
    def test_same_seed_same_module_and_features_shape_it(self):
        full = generate.parse_features("full")
        self.assertEqual(generate.generate_module(7, full).text, generate.generate_module(7, full).text)
        self.assertNotEqual(generate.generate_module(7, full).text, generate.generate_module(8, full).text)
        narrow = generate.parse_features("arith")
        texts = "".join(generate.generate_module(s, narrow).text for s in range(20))
        for absent in ("always_ff", "always_comb", "case", "for (", "function", "{"):
            self.assertNotIn(absent, texts)

    def test_feature_lists(self):
        cases = [
            ("ci", set(generate.CI_FEATURES)),
            ("ci,-reduce", set(generate.CI_FEATURES) - {"reduce"}),
            ("arith,+case", {"arith", "case"}),
        ]
        for spec, expected in cases:
            self.assertEqual(generate.parse_features(spec).enabled, expected, spec)
        with self.assertRaises(ValueError):
            generate.parse_features("arith,nonsense")

    @unittest.skipIf(shutil.which("iverilog") is None, "iverilog is not installed")
    def test_icarus_accepts_generated_designs(self):
        """Every feature on: the batches of modules elaborate under Icarus."""
        full = generate.parse_features("full")
        with tempfile.TemporaryDirectory() as tmp:
            for first in range(0, 48, 8):
                modules = [generate.generate_module(s, full) for s in range(first, first + 8)]
                top, watched, widths = generate.top_module(modules)
                files = []
                for m in modules:
                    files.append(Path(tmp) / f"{m.name}.sv")
                    files[-1].write_text(m.text)
                (Path(tmp) / "diff_top.sv").write_text(top)
                done = subprocess.run(["iverilog", "-g2012", "-s", "diff_top", "-o", "/dev/null", "diff_top.sv"] +
                                      [f.name for f in files], cwd=tmp, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(len(watched), sum(1 for m in modules for p in m.ports if p[2] == "output"))

    def test_stimulus_of_an_input_does_not_depend_on_the_batch(self):
        alone = generate.stimulus_script(3, ["u0_y0"], [8], 4)
        batched = generate.stimulus_script(3, ["u0_y0"], [1, 8, 130], 4)
        lines = lambda text: [l for l in text.splitlines() if " in_8 " in l]
        self.assertEqual(lines(alone), lines(batched))
        self.assertEqual(len(lines(alone)), 4)

    def test_hand_written_module_ports(self):
        text = ("module fx(input logic clk, input logic rst, input logic [8:1] a, input logic signed [0:12] b,\n"
                "  output logic y, output logic [4:2] z);\n"
                "function automatic logic f(input logic [5:0] q); return q[0]; endfunction\nendmodule\n")
        module = generate.module_from_text("fx", text)
        self.assertEqual(module.ports, [("a", 8, "input"), ("b", 13, "input"), ("y", 1, "output"),
                                        ("z", 3, "output")])
        with self.assertRaises(ValueError):
            generate.module_from_text("bad", "module bad(input logic [6:0] a, output logic y);\nendmodule\n")
        # Other declaration forms, packed dimensions multiplied, the header of the named
        # module only (a function before it has ports of its own).
        text = ("function automatic f(input [3:0] k); f = k[0]; endfunction\n"
                "module gx(input clk, input wire rst, input [7:0] a, output reg [3:0][7:0] w,\n"
                "  output bit signed [1:0] s);\nendmodule\n")
        self.assertEqual(generate.module_from_text("gx", text).ports,
                         [("a", 8, "input"), ("w", 32, "output"), ("s", 2, "output")])
        # A port the runner cannot size would go unchecked: refused, not skipped.
        self.assertEqual(generate.module_from_text("hx", "module hx #(parameter int N = 2, M = 3)(\n"
                                                   "  input logic clk, // clock\n  output logic [1:0] y, z);\n"
                                                   "endmodule\n").ports, [("y", 2, "output"), ("z", 2, "output")])
        for header in ("output logic [W-1:0] y", "output logic y, z[2]", "inout wire [7:0] bus"):
            with self.subTest(header=header), self.assertRaises(ValueError):
                generate.module_from_text("hx", f"module hx(input logic clk, {header});\nendmodule\n")


class RunnerTest(unittest.TestCase):
    def test_traces_compare_per_module_and_sample(self):
        icarus = run_diff.parse_trace("client: top module diff_top\nt=8 u0_y0=0101 u1_y0=x\nt=18 u0_y0=0110 u1_y0=1\n")
        same = dict(icarus)
        self.assertIsNone(run_diff.difference(run_diff.module_samples(icarus, 0), run_diff.module_samples(same, 0)))
        cases = [
            ((18, "u0_y0"), "0111", 0, "t=18 y0: korvel 0111 expected 0110"),
            ((8, "u1_y0"), "0", 1, "t=8 y0: korvel 0 expected x"),
        ]
        for key, value, index, message in cases:
            korvel = dict(icarus)
            korvel[key] = value
            self.assertEqual(run_diff.difference(run_diff.module_samples(icarus, index),
                                                 run_diff.module_samples(korvel, index)), message)
            other = 1 - index
            self.assertIsNone(run_diff.difference(run_diff.module_samples(icarus, other),
                                                  run_diff.module_samples(korvel, other)))
        missing = {k: v for k, v in icarus.items() if k != (18, "u0_y0")}
        self.assertIn("korvel None", run_diff.difference(run_diff.module_samples(icarus, 0),
                                                         run_diff.module_samples(missing, 0)))
        self.assertEqual(run_diff.difference({}, {}), "no samples")

    def test_corpus_shards_cover_every_module_once(self):
        modules = list(range(10))
        shards = [run_diff.shard_of(modules, f"{k}/4") for k in range(1, 5)]
        self.assertEqual(sorted(m for shard in shards for m in shard), modules)
        self.assertEqual(shards[1], [1, 5, 9])
        self.assertEqual(run_diff.shard_of(modules, None), modules)
        for bad in ("0/4", "5/4", "x/2", "3"):
            with self.assertRaises(SystemExit):
                run_diff.shard_of(modules, bad)

    def test_golden_round_trip(self):
        samples = {(8, "y0"): "01", (8, "y1"): "x", (18, "y0"): "10"}
        self.assertEqual(run_diff.parse_trace(run_diff.format_samples(samples)), samples)

    def test_failures_are_blamed_on_the_named_modules(self):
        modules = [generate.ModuleText(name, [], "") for name in ("dm_1", "dm_12", "dm_2")]
        log = ("/tmp/x/obj/dm_12.cpp:41:66: error: unknown type name 'a1_'\n"
               "In file included from dm_1.cpp:3:\n")
        self.assertEqual([m.name for m in run_diff.blamed_modules(log, modules)], ["dm_12"])
        self.assertEqual(run_diff.blamed_modules("Error: Build failed\n", modules), [])
        self.assertEqual(run_diff.first_error(log, "dm_12"), "/tmp/x/obj/dm_12.cpp:41:66: error: unknown type name 'a1_'")

    def test_verilator_testbench_replays_the_script(self):
        script = ("top diff_top\nclock clk 5\nradix bin\nat 0 rst 1\nat 12 rst 0\nat 2 in_8 h1f\n"
                  "at 12 in_8 b101\nwatch u0_y u0_z\nsample 8 10\nfinish 38\n")
        bench = run_diff.verilator_testbench(script)
        self.assertIn("initial begin t.clk = 0; forever #5 t.clk = ~t.clk; end", bench)
        # Writes in time order, each after the delay from the previous time.
        self.assertIn("    t.rst = 1;\n    #2;\n    t.in_8 = 'h1f;\n    #10;\n    t.rst = 0;\n    t.in_8 = 'b101;", bench)
        self.assertIn('$display("t=%0d u0_y=%b u0_z=%b", $time, t.u0_y, t.u0_z); #10;', bench)
        self.assertIn("initial #38 $finish;", bench)
        wide = run_diff.verilator_testbench("at 2 in_130 h" + "f" * 33 + "\n")
        self.assertIn("t.in_130 = 132'h" + "f" * 33 + ";", wide)

    @unittest.skipIf(shutil.which("iverilog") is None, "iverilog is not installed")
    def test_icarus_screens_each_module_before_the_korvel_batches(self):
        """Each module runs alone under Icarus first: a hanging one is rejected on its own
        and never reaches a Korvel batch, the accepted ones fill the batches, and a
        module's samples alone are the samples it has inside a batch."""
        def module(seed, body):
            return generate.module_from_text(
                f"dm_{seed}", f"module dm_{seed}(\n  input logic clk,\n  input logic rst,\n  input logic [7:0] a,\n"
                f"  input logic [12:0] b,\n  output logic [7:0] y\n);\n{body}\nendmodule\n")
        good = [module(seed, f"  assign y = a ^ b[{seed}+:8] ^ 8'd{seed};") for seed in (1, 2, 3)]
        hang = module(4, "  logic t;\n  initial forever #0 t = ~t;\n  assign y = a;")
        args = run_diff.argparse.Namespace(korvel=None, keep=None, keep_work=False, cycles=4, build_jobs=1,
                                           stimulus=7, icarus_timeout=2, batch=2, jobs=1, verbose=False)
        runner = run_diff.Runner(args)
        try:
            batches = []
            runner.run_batch = lambda modules: batches.append([m.name for m in modules])
            runner.run([good[0], hang, good[1], good[2]])
            self.assertEqual(batches, [["dm_1", "dm_2"], ["dm_3"]])
            outcome, detail = runner.results["dm_4"]
            self.assertEqual((outcome, detail), ("icarus rejects", "vvp timed out"))
            trace, why = run_diff.Batch(runner, good[:2]).icarus_trace(10)
            self.assertEqual(why, "")
            self.assertEqual(run_diff.module_samples(trace, 1), runner.expected["dm_2"])
            self.assertEqual(len(runner.expected["dm_2"]), 4)
        finally:
            shutil.rmtree(runner.work, ignore_errors=True)

    def test_summary_names_each_failing_seed_for_reproduction(self):
        args = run_diff.argparse.Namespace(features="full", stimulus=3)
        runner = types.SimpleNamespace(args=args, keep=None, results={
            "dm_12": ("mismatch", "t=18 y0: korvel 1 expected 0"), "dm_13": ("pass", ""),
            "dm_14": ("icarus rejects", "vvp timed out"), "dm_15": ("C++ build failure", "dm_15.cpp:3: error"),
            "fixture": ("korvel compile error", "fixture.sv:2: error"),
            "dm_16": ("icarus departs", "Verilator agrees with Korvel; t=8 y: korvel 1 expected 0")})
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = run_diff.summary(runner, sorted(runner.results))
        text = out.getvalue()
        self.assertEqual(status, 1)
        self.assertIn("FAIL dm_12 (seed 12): mismatch: t=18 y0: korvel 1 expected 0\n", text)
        self.assertIn("FAIL fixture: korvel compile error", text)
        self.assertIn("DEPARTS dm_16: Verilator agrees with Korvel; t=8 y: korvel 1 expected 0", text)
        self.assertIn("--features full --stimulus 3 --batch 1 --seeds <seed> (failing: 12,15)", text)
        self.assertIn("summary: pass 1, korvel compile error 1, C++ build failure 1, mismatch 1, icarus rejects 1, "
                      "icarus departs 1", text)

    def test_verilator_arbitrates_only_two_state_differences(self):
        icarus = {(8, "y"): "0000", (18, "y"): "0101", (28, "z"): "x"}
        cases = [
            # Korvel's samples, Verilator's, whether Verilator confirms Korvel
            ({(8, "y"): "0000", (18, "y"): "0111", (28, "z"): "x"}, {(8, "y"): "0000", (18, "y"): "0111"}, True),
            ({(8, "y"): "0000", (18, "y"): "0111", (28, "z"): "x"}, {(8, "y"): "0000", (18, "y"): "0101"}, False),
            ({(8, "y"): "1111", (18, "y"): "0111", (28, "z"): "x"}, {(8, "y"): "1111", (18, "y"): "0101"}, False),
            # Icarus x against Korvel 0: two-state Verilator cannot tell which is right.
            ({(8, "y"): "0000", (18, "y"): "0101", (28, "z"): "0"}, {(28, "z"): "0"}, False),
            ({(8, "y"): "0000", (18, "y"): "01x1", (28, "z"): "x"}, {(18, "y"): "0101"}, False),
            ({(8, "y"): "0000", (28, "z"): "x"}, {(18, "y"): "0101"}, False),
            (dict(icarus), dict(icarus), False),
        ]
        for korvel, verilator, expected in cases:
            self.assertEqual(run_diff.verilator_confirms(icarus, korvel, verilator), expected, (korvel, verilator))

    def test_unity_sources_split_over_the_build_jobs(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sources, jobs, batch_size in [(9, 2, 5), (1, 2, 1), (4, 0, 4), (84, 2, 42)]:
                env = run_diff.unity_build_env(Path(tmp), sources, jobs)
                toolchain = Path(env["CMAKE_TOOLCHAIN_FILE"])
                self.assertEqual(toolchain.parent, Path(tmp))
                self.assertIn(f"set(CMAKE_UNITY_BUILD_BATCH_SIZE {batch_size})", toolchain.read_text())
                self.assertIn("set(CMAKE_UNITY_BUILD ON)", toolchain.read_text())

    @unittest.skipUnless(shutil.which("verilator"), "verilator is not installed")
    def test_verilator_golden_of_a_module(self):
        text = ("module inv(\n  input logic clk,\n  input logic rst,\n  input logic [7:0] a,\n"
                "  output logic [7:0] y\n);\n  assign y = ~a;\nendmodule\n")
        module = generate.module_from_text("inv", text)
        args = run_diff.argparse.Namespace(korvel=None, keep=None, keep_work=False, cycles=3, build_jobs=1)
        runner = run_diff.Runner(args)
        try:
            runner.goldens = {}
            trace, why = run_diff.Batch(runner, [module]).verilator_trace()
            self.assertEqual(why, "")
            samples = run_diff.module_samples(trace, 0)
            self.assertEqual(sorted(t for t, _ in samples), [8, 18, 28])
            script = generate.stimulus_script(run_diff.CORPUS_STIMULUS, ["u0_y"], [8], 3)
            first = next(line for line in script.splitlines() if line.startswith("at 2 in_8"))
            value = int(first.split()[3][1:], 16)
            self.assertEqual(samples[(8, "y")], format(~value & 0xFF, "08b"))
        finally:
            shutil.rmtree(runner.work, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
