#!/usr/bin/env python3
"""Seeded robustness fuzzer for `korvel compile --lint-only`.

Every input is derived from one seed and its index, so any finding can be
reproduced with `--seed S --first I --count 1`. About two thirds of the inputs
are mutations of the project's own SystemVerilog sources (byte flips, token
edits, truncations, spliced nesting, huge literals, long identifiers, macro and
include recursion, odd encodings); the rest come from a generator of
pathological designs (deep nesting of every construct, hostile widths and
sizes, endless loops and recursion in constant code, macro bombs, include
cycles, error floods).

Each run is classified:
  crash      killed by a signal, or a sanitizer report on standard error
  hang       still running after --timeout seconds
  flood      more than --max-output bytes of output
  unlocated  non-zero exit without a "file:line" location or the input's name
  clean      exit 0
  located    non-zero exit with a located diagnostic
The first four are failures: their inputs are kept in --keep and the script
exits with status 1.

With --full-compile N, up to N inputs that lint clean are also compiled for real
(`korvel compile`, the generated C++ built too; --full-korvel may name another,
faster korvel for this). Each full compile has an outcome of its own:
  built      exit 0
  error      non-zero exit with a located error (a clear compile-time limit, say)
  cxx        the generated C++ failed to compile
  hang       still running after --build-timeout seconds
  crash      killed by a signal, or a sanitizer report
  unlocated  non-zero exit without a location
The last four, and a flood, fail the input as kind "build". With --clean-only the
run stops drawing inputs once N clean ones were compiled (--count is then an upper
bound), so a sample of N lint-clean designs takes one command.
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SOURCE_SUFFIXES = (".sv", ".v", ".svh", ".vh")
FAILURES = ("crash", "hang", "flood", "unlocated", "build")
LOCATION = re.compile(r"[^\s:]+:\d+(:\d+)?")
SANITIZER_REPORT = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer|UndefinedBehaviorSanitizer")

# ---------------------------------------------------------------------------
# Corpus


def load_corpus(dirs):
    texts = []
    for base in dirs:
        for path in sorted(Path(base).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES and path.is_file() and "build" not in path.parts:
                data = path.read_bytes()
                if 0 < len(data) <= 200_000:
                    texts.append(data)
    return texts


TOKEN = re.compile(rb"[A-Za-z_][A-Za-z0-9_$]*|\d+'[sS]?[bBoOdDhH][0-9a-fA-FxXzZ_?]+|\d+|`\w+|\$\w+|\"[^\"\n]*\"|\S")


def token_pool(corpus):
    pool = set()
    for text in corpus:
        pool.update(TOKEN.findall(text))
    return sorted(pool)


# ---------------------------------------------------------------------------
# Mutations: each takes (rng, text bytes, context) and returns new bytes.

OPEN_CLOSE = [
    (b"(", b")"), (b"[", b"]"), (b"{", b"}"), (b"begin ", b" end"), (b"'{", b"}"),
    (b"if (1) begin ", b" end"), (b"fork ", b" join"),
]


def m_byte_flips(rng, text, ctx):
    data = bytearray(text)
    for _ in range(rng.randint(1, 8)):
        if not data:
            break
        i = rng.randrange(len(data))
        data[i] ^= 1 << rng.randrange(8)
    return bytes(data)


def m_byte_edits(rng, text, ctx):
    data = bytearray(text)
    for _ in range(rng.randint(1, 10)):
        i = rng.randrange(len(data) + 1)
        op = rng.randrange(3)
        if op == 0 and data:
            del data[i:i + rng.randint(1, 30)]
        elif op == 1:
            data[i:i] = bytes([rng.randrange(256)])
        elif data:
            j = rng.randrange(len(data))
            data[i:i] = data[j:j + rng.randint(1, 60)]
    return bytes(data)


def m_token_edits(rng, text, ctx):
    spans = [m.span() for m in TOKEN.finditer(text)]
    if not spans:
        return text
    out = bytearray(text)
    for _ in range(rng.randint(1, 6)):
        start, end = spans[rng.randrange(len(spans))]
        if end > len(out):
            continue
        op = rng.randrange(3)
        if op == 0:
            out[start:end] = rng.choice(ctx["tokens"])
        elif op == 1:
            del out[start:end]
        else:
            out[start:start] = rng.choice(ctx["tokens"]) + b" "
    return bytes(out)


def m_truncate(rng, text, ctx):
    return text[:rng.randrange(len(text) + 1)]


def m_deep_nesting(rng, text, ctx):
    depth = rng.choice([100, 300, 1000, 5000, 50000])
    open_, close = rng.choice(OPEN_CLOSE)
    i = rng.randrange(len(text) + 1)
    j = rng.randrange(i, len(text) + 1)
    return text[:i] + open_ * depth + text[i:j] + close * depth + text[j:]


HUGE = [
    b"4294967296'hFF", b"16777216'b1", b"99999999999999999999999999999999999'd1",
    b"'h" + b"F" * 100_000, b"{1000000000{1'b1}}", b"{65536{{65536{1'b1}}}}",
    b"[2147483647:0]", b"[0:-2147483648]", b"[1<<40:0]", b"1e999999", b"64'sd-9223372036854775808",
    b"2**1000000", b"-1 >>> 1000000000",
]


def m_huge_literal(rng, text, ctx):
    i = rng.randrange(len(text) + 1)
    return text[:i] + b" " + rng.choice(HUGE) + b" " + text[i:]


def m_long_identifier(rng, text, ctx):
    spans = [m.span() for m in re.finditer(rb"\b[a-z_][a-z0-9_]*\b", text)]
    name = b"x" * rng.choice([1024, 100_000, 1_000_000])
    if not spans:
        return text + name
    start, end = spans[rng.randrange(len(spans))]
    return text[:start] + name + text[end:]


MACRO_RECURSION = [
    b"`define FZ `FZ\n`FZ\n",
    b"`define FZA `FZB\n`define FZB `FZA\n`FZA\n",
    b"`define FZ(x) `FZ(x x)\n`FZ(1)\n",
    b"`define FZ1 a a\n`define FZ2 `FZ1 `FZ1\n`define FZ3 `FZ2 `FZ2\n`define FZ4 `FZ3 `FZ3\n"
    b"`define FZ5 `FZ4 `FZ4\n`define FZ6 `FZ5 `FZ5\n`define FZ7 `FZ6 `FZ6\n`define FZ8 `FZ7 `FZ7\n"
    b"`define FZ9 `FZ8 `FZ8\n`define FZ10 `FZ9 `FZ9\n`define FZ11 `FZ10 `FZ10\n`define FZ12 `FZ11 `FZ11\n"
    b"`define FZ13 `FZ12 `FZ12\n`define FZ14 `FZ13 `FZ13\n`define FZ15 `FZ14 `FZ14\n`define FZ16 `FZ15 `FZ15\n"
    b"`define FZ17 `FZ16 `FZ16\n`define FZ18 `FZ17 `FZ17\n`define FZ19 `FZ18 `FZ18\n`define FZ20 `FZ19 `FZ19\n"
    b"`define FZ21 `FZ20 `FZ20\n`define FZ22 `FZ21 `FZ21\n`define FZ23 `FZ22 `FZ22\n`define FZ24 `FZ23 `FZ23\n`FZ24\n",
    b"`define FZ(a,b) `FZ(b,a)\n`FZ(1,2)\n",
    b"`define FZ `undef FZ `define FZ `FZ\n`FZ\n",
]


def m_macro_recursion(rng, text, ctx):
    i = rng.randrange(len(text) + 1)
    return text[:i] + b"\n" + rng.choice(MACRO_RECURSION) + text[i:]


def m_include_recursion(rng, text, ctx):
    kind = rng.randrange(4)
    i = rng.randrange(len(text) + 1)
    if kind == 0:
        directive = b'`include "input.sv"\n'
    elif kind == 1:
        ctx["extra"]["a.svh"] = b'`include "b.svh"\n'
        ctx["extra"]["b.svh"] = b'`include "a.svh"\n'
        directive = b'`include "a.svh"\n'
    elif kind == 2:
        ctx["extra"]["self.svh"] = b'`include "self.svh"\n`include "self.svh"\n'
        directive = b'`include "self.svh"\n'
    else:
        ctx["extra"]["guarded.svh"] = b'`ifndef G\n`define G\n`include "guarded.svh"\n`endif\nwire g;\n'
        directive = b'`include "guarded.svh"\n`include "."\n'
    return text[:i] + b"\n" + directive + text[i:]


def m_encoding(rng, text, ctx):
    kind = rng.randrange(6)
    if kind == 0:
        return b"\xff\xfe" + text.decode("latin-1").encode("utf-16-le")
    if kind == 1:
        return b"\xef\xbb\xbf" + text
    if kind == 2:
        i = rng.randrange(len(text) + 1)
        return text[:i] + b"\x00" * rng.randint(1, 5) + text[i:]
    if kind == 3:
        i = rng.randrange(len(text) + 1)
        return text[:i] + rng.choice([b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98\x80", b"\xc0\xaf", b"\x1b[2J"]) + text[i:]
    if kind == 4:
        return text.replace(b"\n", b"\r")
    return text.replace(b"\n", b"\\\n")


MUTATIONS = [
    m_byte_flips, m_byte_edits, m_token_edits, m_token_edits, m_truncate, m_deep_nesting,
    m_huge_literal, m_long_identifier, m_macro_recursion, m_include_recursion, m_encoding,
]

# ---------------------------------------------------------------------------
# Generator of pathological designs.


def module(body, name="fz"):
    return f"module {name};\n{body}\nendmodule\n"


def g_nested_expression(rng):
    n = rng.choice([200, 1000, 10000, 100000])
    shape = rng.randrange(8)
    if shape == 0:
        e = "(" * n + "a" + ")" * n
    elif shape == 1:
        e = "-" * n + "a"
    elif shape == 2:
        e = "a" + " + a" * n
    elif shape == 3:
        e = "a ? " * n + "a" + " : a" * n
    elif shape == 4:
        e = "{" * n + "a" + "}" * n
    elif shape == 5:
        e = "a ** " * n + "a"
    elif shape == 6:
        e = "f(" * n + "a" + ")" * n
    else:
        e = "a[" * n + "0" + "]" * n
    return module(f"logic [7:0] a, y;\nfunction logic [7:0] f(logic [7:0] v); return v; endfunction\n"
                  f"assign y = {e};")


def g_nested_statement(rng):
    n = rng.choice([200, 1000, 10000, 50000])
    shape = rng.randrange(6)
    if shape == 0:
        s = "begin " * n + "x = 1;" + " end" * n
    elif shape == 1:
        s = "if (x) " * n + "x = 1;"
    elif shape == 2:
        s = "if (x) x = 1; else " * n + "x = 0;"
    elif shape == 3:
        s = "for (int i = 0; i < 2; i++) " * n + "x = 1;"
    elif shape == 4:
        s = "case (x) 1: " * n + "x = 1;" + " endcase" * n
    else:
        s = "fork " * n + "x = 1;" + " join" * n
    return module(f"logic x;\ninitial {s}")


def g_nested_generate(rng):
    n = rng.choice([200, 1000, 5000])
    shape = rng.randrange(3)
    if shape == 0:
        body = "if (1) begin " * n + "wire w;" + " end" * n
    elif shape == 1:
        body = "".join(f"for (genvar g{i} = 0; g{i} < 1; g{i}++) begin " for i in range(n)) + "wire w;" + " end" * n
    else:
        body = "generate " * n + "wire w;" + " endgenerate" * n
    return module(body)


def g_nested_type(rng):
    n = rng.choice([200, 1000, 5000])
    shape = rng.randrange(4)
    if shape == 0:
        t = "struct packed { " * n + "logic a;" + " } f;" * n
        return module(f"typedef {t[:-2]} t;\nt v;")
    if shape == 1:
        return module("".join(f"typedef t{i} t{i + 1};\n" for i in range(n)).replace("t0", "logic", 1) + f"t{n} v;")
    if shape == 2:
        return module("logic " + "[1:0]" * n + " v;")
    return module(f"parameter int p0 = 1;\n" + "".join(f"parameter int p{i + 1} = p{i} + 1;\n" for i in range(n)))


def g_hostile_size(rng):
    cases = [
        "logic [2147483647:0] w;",
        "logic [0:2147483647] w;",
        "logic [-2147483648:2147483647] w;",
        "logic [16777216:0] w;",
        "logic [16777214:0] w; initial w = ~w;",
        "logic [7:0] m [0:2147483647];",
        "logic [7:0] m [4294967295];",
        "logic [1023:0] m [0:1048575][0:1048575];",
        "int q[$:4294967295];",
        "logic [7:0] y = {1000000000{1'b1}};",
        "logic [7:0] y = {65536{ {65536{1'b1}} }};",
        "localparam p = {2147483647{1'b1}};",
        "localparam p = 1 << 4000000000;",
        "localparam p = 4294967296'd1;",
        "localparam logic [31:0] p = 'h" + "F" * 200000 + ";",
        "localparam p = 2 ** 100000000;",
        "localparam int p = $clog2(0) + 1/0 + 1%0;",
        "localparam string s = {100000000{\"abc\"}};",
        "bit [63:0] b = 64'(1) << 64'hFFFFFFFFFFFFFFFF;",
        "localparam real r = 1e308 * 1e308; localparam int i = int'(r);",
        "localparam int i = -2147483648 / -1;",
        "localparam p = $bits(logic [2147483647:0][2147483647:0]);",
        "typedef logic [65535:0] w_t; typedef w_t [65535:0] ww_t; ww_t v;",
        "sub #(.W(2147483647)) u(); ",
        "genvar g; for (g = 0; g < 100000000; g++) begin : b wire w; end",
        "fz_leaf u[0:2147483646] ();",
        "fz_leaf u[1000000] ();",
    ]
    body = rng.choice(cases)
    return module(body) + "module sub #(parameter W = 1); logic [W-1:0] v; endmodule\nmodule fz_leaf; endmodule\n"


def g_endless_constant(rng):
    cases = [
        "function automatic int f(int n); while (1) n++; return n; endfunction\nlocalparam p = f(1);",
        "function automatic int f(int n); return f(n + 1); endfunction\nlocalparam p = f(1);",
        "function automatic int f(int n); for (int i = 0; i >= 0; i += 0) n++; return n; endfunction\n"
        "localparam p = f(1);",
        "function automatic int f(int n); forever n++; endfunction\nlocalparam p = f(1);",
        "function automatic int f(int n); repeat (2000000000) n++; return n; endfunction\nlocalparam p = f(1);",
        "function automatic int f(int n); do n++; while (n != 0 || 1); return n; endfunction\nlocalparam p = f(1);",
        "function automatic int f(int n); return n <= 1 ? 1 : f(n - 1) + f(n - 1); endfunction\n"
        "localparam p = f(60);",
        "localparam int a = b; localparam int b = a;",
        "parameter p = p + 1;",
        "typedef t2 t1; typedef t1 t2; t1 v;",
        "genvar g; for (g = 0; g >= 0; g = g + 0) begin : b end",
        "genvar g; for (g = 0; g < 10; g = g) begin : b end",
        "if (1) begin : b fz u(); end",
    ]
    return module(rng.choice(cases))


def g_macro_bomb(rng):
    n = rng.choice([20, 30, 64])
    defs = "`define M0 x\n" + "".join(f"`define M{i + 1} `M{i} `M{i}\n" for i in range(n))
    kind = rng.randrange(4)
    if kind == 0:
        return defs + f"module fz; wire `M{n}; endmodule\n"
    if kind == 1:
        return "`define R(x) `R(x)\nmodule fz; `R(1) endmodule\n"
    if kind == 2:
        return "".join(f"`define D{i} `D{i + 1}\n" for i in range(100000)) + "`D0\n"
    return "`define F(a) a\n" + "`F(" * 100000 + "1" + ")" * 100000 + "\n"


def g_error_flood(rng):
    n = rng.choice([10000, 100000])
    kind = rng.randrange(5)
    if kind == 0:
        return "module fz;\n" + "wire ;\n" * n + "endmodule\n"
    if kind == 1:
        return "module fz;\n" + "".join(f"assign u{i} = v{i};\n" for i in range(n)) + "endmodule\n"
    if kind == 2:
        return ")" * n
    if kind == 3:
        return "module fz;\n" + "`undefined_macro\n" * n + "endmodule\n"
    long_line = "x" * 1_000_000
    return "module fz;\n" + f"wire {long_line} {long_line};\n" * 20 + "endmodule\n"


def g_recursive_design(rng):
    cases = [
        "module fz; fz u(); endmodule\n",
        "module fz; fz2 u(); endmodule\nmodule fz2; fz u(); endmodule\n",
        "module fz #(parameter N = 0); fz #(N + 1) u(); endmodule\nmodule top; fz u(); endmodule\n",
        "module fz #(parameter N = 10); if (N > 0) begin : b fz #(N - 1) l(); fz #(N - 1) r(); end endmodule\n"
        "module top; fz #(40) u(); endmodule\n",
        "interface fz_if; fz_if i(); endinterface\nmodule fz; fz_if i(); endmodule\n",
        "package p; import p::*; endpackage\nmodule fz; import p::*; endmodule\n",
        "class c extends c; endclass\nmodule fz; endmodule\n",
        "class c #(int N = 0); c #(N + 1) h; endclass\nmodule fz; c h; endmodule\n",
    ]
    return rng.choice(cases)


def g_include_cycle(rng, extra):
    kind = rng.randrange(3)
    if kind == 0:
        return '`include "input.sv"\nmodule fz; endmodule\n'
    if kind == 1:
        n = 200
        for i in range(n):
            extra[f"inc{i}.svh"] = f'`include "inc{i + 1}.svh"\n'.encode()
        extra[f"inc{n}.svh"] = b"wire deep;\n"
        return 'module fz;\n`include "inc0.svh"\nendmodule\n'
    extra["twice.svh"] = b'`include "twice.svh"\n`include "twice.svh"\n'
    return '`include "twice.svh"\nmodule fz; endmodule\n'


GENERATORS = [
    g_nested_expression, g_nested_statement, g_nested_generate, g_nested_type, g_hostile_size,
    g_endless_constant, g_macro_bomb, g_error_flood, g_recursive_design,
]


def make_input(seed, index, ctx):
    """Returns (main text, {extra file name: text}, description)."""
    rng = random.Random(seed * 1_000_003 + index)
    extra = {}
    generators = [g for g in GENERATORS if g.__name__[2:] not in ctx["exclude"]]
    mutations = [m for m in MUTATIONS if m.__name__[2:] not in ctx["exclude"]]
    if rng.random() < 0.35:
        which = rng.randrange(len(generators) + 1)
        if which == len(generators):
            return g_include_cycle(rng, extra).encode(), extra, "generate:include_cycle"
        gen = generators[which]
        return gen(rng).encode(), extra, "generate:" + gen.__name__[2:]
    text = rng.choice(ctx["corpus"])
    names = []
    for _ in range(rng.choice([1, 1, 1, 2, 3])):
        mutation = rng.choice(mutations)
        names.append(mutation.__name__[2:])
        text = mutation(rng, text, {"tokens": ctx["tokens"], "extra": extra})
    return text, extra, "mutate:" + "+".join(names)


# ---------------------------------------------------------------------------
# Running


def run_bounded(cmd, cwd, timeout, max_output, env):
    """Runs cmd; returns (return code or None on timeout, output bytes, flooded)."""
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(cmd, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                env=env, start_new_session=True)
        deadline = time.monotonic() + timeout
        flooded = False
        while True:
            try:
                proc.wait(timeout=0.05)
                break
            except subprocess.TimeoutExpired:
                pass
            if os.fstat(out.fileno()).st_size > max_output:
                flooded = True
            if flooded or time.monotonic() > deadline:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()
                out.seek(0)
                return (None if not flooded else proc.returncode), out.read(max_output + 1), flooded
        out.seek(0)
        data = out.read(max_output + 1)
        return proc.returncode, data, len(data) > max_output


def abnormal_end(rc, text, flooded):
    """"flood", "hang" or "crash" when the run ended one of these ways, else None."""
    if flooded:
        return "flood"
    if rc is None:
        return "hang"
    if rc < 0 or SANITIZER_REPORT.search(text):
        return "crash"
    return None


def classify(rc, output, flooded):
    text = output.decode("utf-8", "replace")
    abnormal = abnormal_end(rc, text, flooded)
    if abnormal:
        return abnormal
    if rc == 0:
        return "clean"
    if LOCATION.search(text) or "input.sv" in text:
        return "located"
    return "unlocated"


def write_input(directory, text, extra):
    directory.mkdir(parents=True, exist_ok=True)
    (directory / "input.sv").write_bytes(text)
    for name, data in extra.items():
        (directory / name).write_bytes(data)


def fuzz_one(args, ctx, index):
    text, extra, what = make_input(args.seed, index, ctx)
    work = Path(args.work) / f"in{index}"
    write_input(work, text, extra)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
    cmd = [args.korvel, "compile", "--lint-only", "--error-limit", "50", "-I", ".", "input.sv"]
    start = time.monotonic()
    rc, output, flooded = run_bounded(cmd, work, args.timeout, args.max_output, env)
    kind = classify(rc, output, flooded)
    result = {"index": index, "what": what, "kind": kind, "rc": rc, "seconds": round(time.monotonic() - start, 2),
              "output": output[:2000].decode("utf-8", "replace")}
    if kind in FAILURES and args.keep:
        keep = Path(args.keep) / f"{kind}-{index}"
        shutil.rmtree(keep, ignore_errors=True)
        shutil.copytree(work, keep)
        (keep / "result.json").write_text(json.dumps(result, indent=1))
    take_full_compile = False
    if kind == "clean":
        with ctx["lock"]:
            take_full_compile = ctx["full_compile_left"] > 0
            ctx["full_compile_left"] -= int(take_full_compile)
    if take_full_compile:
        result.update(full_compile(args, work, env))
        if result["kind"] == "build":
            if args.keep:
                keep = Path(args.keep) / f"build-{index}"
                shutil.rmtree(keep, ignore_errors=True)
                shutil.copytree(work, keep, ignore=shutil.ignore_patterns("obj_dir"))
                (keep / "result.json").write_text(json.dumps(result, indent=1))
    shutil.rmtree(work, ignore_errors=True)
    return result


FULL_OUTCOMES = ("built", "error", "cxx", "hang", "crash", "flood", "unlocated")
FULL_FAILURES = ("cxx", "hang", "crash", "flood", "unlocated")
GENERATED_CXX_ERROR = re.compile(r"obj_dir/\S+\.(?:cpp|hpp|h):\d+:\d+: (?:fatal )?error:")


def classify_full(rc, text, flooded):
    """The outcome of a full compile (one of FULL_OUTCOMES)."""
    abnormal = abnormal_end(rc, text, flooded)
    if abnormal:
        return abnormal
    # A compiler error in the generated sources, or any other failure of their build (a
    # link error, say), which korvel reports as "Error: Build failed".
    if GENERATED_CXX_ERROR.search(text) or re.search(r"^Error: Build failed", text, re.M):
        return "cxx"
    if rc == 0:
        return "built"
    # A driver error line ("Error: No modules found in design") is a clear error too.
    if LOCATION.search(text) or "input.sv" in text or re.search(r"^Error: ", text, re.M):
        return "error"
    return "unlocated"


def full_compile(args, work, env):
    """A full compile of an input that linted clean; returns its outcome record."""
    korvel = args.full_korvel or args.korvel
    cmd = [korvel, "compile", "-j", str(args.build_jobs), "-I", ".", "-o", "obj_dir", "input.sv"]
    start = time.monotonic()
    rc, output, flooded = run_bounded(cmd, work, args.build_timeout, args.max_output, env)
    text = output.decode("utf-8", "replace")
    outcome = classify_full(rc, text, flooded)
    record = {"full": outcome, "full_seconds": round(time.monotonic() - start, 2)}
    if outcome in FULL_FAILURES:
        record.update({"kind": "build", "build_rc": rc, "build_output": text[-4000:]})
    return record


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--korvel", required=True, help="the korvel program to test")
    parser.add_argument("--count", type=int, default=200, help="number of inputs")
    parser.add_argument("--first", type=int, default=0, help="index of the first input")
    parser.add_argument("--seed", type=int, default=1, help="seed of the whole run")
    parser.add_argument("--jobs", type=int, default=2, help="inputs run at once")
    parser.add_argument("--timeout", type=float, default=20.0, help="seconds before a run counts as a hang")
    parser.add_argument("--max-output", type=int, default=1 << 20, help="bytes of output before a run floods")
    parser.add_argument("--corpus", nargs="*", default=[str(ROOT / "tests"), str(ROOT / "examples")],
                        help="folders whose SystemVerilog sources are mutated")
    parser.add_argument("--keep", help="folder that receives every failing input")
    parser.add_argument("--work", help="scratch folder (a temporary one by default)")
    parser.add_argument("--full-compile", type=int, default=0, help="also fully compile this many clean inputs")
    parser.add_argument("--build-jobs", type=int, default=1, help="build jobs of a full compile")
    parser.add_argument("--build-timeout", type=float, default=600.0, help="seconds allowed for a full compile")
    parser.add_argument("--full-korvel", help="korvel program for the full compiles (--korvel by default)")
    parser.add_argument("--clean-only", action="store_true",
                        help="stop once --full-compile clean inputs were compiled")
    parser.add_argument("--exclude", nargs="*", default=[],
                        help="mutations or generators to leave out, by name (e.g. encoding error_flood)")
    parser.add_argument("--report", help="write every result as JSON lines to this file")
    args = parser.parse_args()
    args.korvel = str(Path(args.korvel).resolve())
    if args.full_korvel:
        args.full_korvel = str(Path(args.full_korvel).resolve())

    corpus = load_corpus(args.corpus)
    if not corpus:
        sys.exit("korvel_fuzz: no SystemVerilog sources found in " + ", ".join(args.corpus))
    ctx = {"corpus": corpus, "tokens": token_pool(corpus), "full_compile_left": args.full_compile,
           "lock": threading.Lock(), "exclude": set(args.exclude)}
    scratch = None
    if not args.work:
        scratch = tempfile.mkdtemp(prefix="korvel_fuzz_")
        args.work = scratch
    counts = {}
    full_counts = {}
    failures = []
    ran = 0
    report = open(args.report, "w") if args.report else None

    def record(result):
        counts[result["kind"]] = counts.get(result["kind"], 0) + 1
        if "full" in result:
            full_counts[result["full"]] = full_counts.get(result["full"], 0) + 1
        if report:
            report.write(json.dumps(result) + "\n")
            report.flush()
        if result["kind"] in FAILURES:
            failures.append(result)
            extra = f", full compile: {result['full']}" if "full" in result else ""
            print(f"{result['kind']}: input {result['index']} ({result['what']}, rc={result['rc']}{extra})", flush=True)

    def enough():
        with ctx["lock"]:
            return args.clean_only and ctx["full_compile_left"] <= 0

    try:
        # Inputs are handed out a few at a time, so that a run with --clean-only stops
        # drawing new ones as soon as its sample is complete.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            pending = set()
            index = args.first
            while True:
                while len(pending) < 2 * max(1, args.jobs) and index < args.first + args.count and not enough():
                    pending.add(pool.submit(fuzz_one, args, ctx, index))
                    index += 1
                if not pending:
                    break
                done, pending = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in done:
                    record(future.result())
                    ran += 1
    finally:
        if report:
            report.close()
        if scratch:
            shutil.rmtree(scratch, ignore_errors=True)
    summary = ", ".join(f"{k} {counts.get(k, 0)}" for k in ("clean", "located") + FAILURES)
    print(f"korvel_fuzz: seed {args.seed}, {ran} inputs: {summary}")
    if args.full_compile:
        full = ", ".join(f"{k} {full_counts.get(k, 0)}" for k in FULL_OUTCOMES)
        print(f"full compiles of lint-clean inputs: {sum(full_counts.values())}: {full}")
    print(f"{ran - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0

if __name__ == "__main__":
    sys.exit(main())
