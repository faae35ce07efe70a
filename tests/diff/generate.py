"""Seeded random SystemVerilog designs for the differential tests.

One seed gives one module `dm_<seed>`: its inputs are connected to the shared
stimulus variables of the top module (one per width in INPUT_WIDTHS), its
outputs to top-level wires that the VPI client samples every cycle. The
constructs it may use are the features of a `Features` set, so a run can be
limited to what passes today while the full set measures what does not.
"""

import random
import re
from dataclasses import dataclass, field

# The stimulus variables of the top module: `in_<w>` for each width.
INPUT_WIDTHS = [1, 3, 8, 13, 16, 31, 32, 33, 64, 65, 100, 130]

# Every construct the generator can use. Each can be switched off on its own.
ALL_FEATURES = [
    "arith",          # + - * and unary minus
    "divmod",         # / and %
    "power",          # **
    "bitwise",        # & | ^ ~^ ~
    "shift",          # << >> <<< >>>
    "compare",        # == != < <= > >= === !==
    "logical",        # && || !
    "reduce",         # unary & | ^ ~& ~| ~^
    "ternary",        # ?:
    "signed",         # signed ports, literals, $signed/$unsigned
    "wide",           # operands wider than 64 bits
    "offset_ranges",  # declared ranges not ending at 0, and ascending ones
    "bitsel",         # v[i], constant and variable i
    "partsel",        # v[m:l]
    "indexed",        # v[b +: w] and v[b -: w]
    "concat",         # {a, b}
    "replicate",      # {n{a}}
    "xz_literals",    # literals with x and z digits
    "lhs_concat",     # {a, b[3:0]} = ... targets
    "lhs_select",     # v[i] = ..., v[m:l] = ... targets
    "packed_array",   # logic [1:0][2:0][3:0] and element / slice access
    "unpacked_array", # memories, read and written with variable indices
    "case",           # case, casez, several items, default
    "loop",           # for loops accumulating over selects
    "function",       # automatic functions, result by name or return
    "clocked",        # always_ff with non-blocking assignments
    "comb",           # always_comb blocks with blocking assignments
    "increment",      # i++, ++i, i--, +=, ^= and the like as statements
]

# The configuration that passes today, run in CI (see tests/diff/README.md); a feature
# joins it once generated designs using it pass.
CI_FEATURES = [
    "arith", "bitwise", "shift", "wide", "offset_ranges", "partsel", "indexed", "concat", "replicate",
    "clocked", "comb",
]

CONFIGS = {
    "ci": CI_FEATURES,
    "full": ALL_FEATURES,
}


@dataclass
class Operand:
    name: str
    width: int
    signed: bool
    lo: int        # the declared range is [lo+width-1:lo], or [lo:lo+width-1] when ascending
    ascending: bool

    def bounds(self):
        hi = self.lo + self.width - 1
        return (self.lo, hi) if self.ascending else (hi, self.lo)


@dataclass
class ModuleText:
    name: str
    ports: list            # (port name, input width on the top or None, output width)
    text: str


@dataclass
class Features:
    enabled: set = field(default_factory=set)

    def __contains__(self, name):
        return name in self.enabled


def parse_features(spec):
    """A configuration name, or a comma list of features; "+x" / "-x" items
    add to or remove from what came before ("ci,+case")."""
    enabled = set()
    for item in spec.split(","):
        item = item.strip()
        if not item:
            continue
        if item in CONFIGS:
            enabled |= set(CONFIGS[item])
        elif item.startswith("-") and item[1:] in ALL_FEATURES:
            enabled.discard(item[1:])
        elif item.lstrip("+") in ALL_FEATURES:
            enabled.add(item.lstrip("+"))
        else:
            raise ValueError(f"unknown feature or configuration: {item}")
    return Features(enabled)


def range_text(op):
    hi, lo = op.bounds()
    return f"[{hi}:{lo}]"


class ModuleGenerator:
    def __init__(self, seed, features):
        self.rng = random.Random(seed)
        self.seed = seed
        self.f = features
        self.name = f"dm_{seed}"
        self.decls = []
        self.body = []
        self.functions = []
        self.inputs = []       # Operand per input port
        self.readable = []     # operands usable in expressions
        self.counter = 0
        self.packed = False
        self.memory = None
        self.assign_op = "="   # "<=" inside clocked blocks

    # ---- helpers -------------------------------------------------------------
    def fresh(self, prefix):
        self.counter += 1
        return f"{prefix}{self.counter}"

    def max_width(self):
        return 130 if "wide" in self.f else 64

    def pick_width(self):
        widths = [w for w in INPUT_WIDTHS if w <= self.max_width()]
        if self.rng.random() < 0.5:
            return self.rng.choice(widths)
        return self.rng.randint(1, min(40, self.max_width()))

    def declared(self, name, width, signed=None):
        if signed is None:
            signed = "signed" in self.f and self.rng.random() < 0.4
        if "offset_ranges" in self.f and self.rng.random() < 0.6:
            return Operand(name, width, signed, self.rng.randint(0, 9), self.rng.random() < 0.4)
        return Operand(name, width, signed, 0, False)

    def decl_text(self, op):
        sign = " signed" if op.signed else ""
        return f"logic{sign} {range_text(op)} {op.name}"

    # ---- expressions ---------------------------------------------------------
    def literal(self, sized=True):
        r = self.rng
        if not sized and r.random() < 0.5:
            return str(r.randint(0, 300))
        w = r.randint(1, min(40, self.max_width()))
        value = r.getrandbits(w)
        signed = "s" if "signed" in self.f and r.random() < 0.3 else ""
        if "xz_literals" in self.f and r.random() < 0.2:
            digits = "".join(r.choice("01xz") for _ in range(w))
            return f"{w}'{signed}b{digits}"
        base = r.choice(["d", "h", "b"])
        text = {"d": str(value), "h": format(value, "x"), "b": format(value, "b")}[base]
        return f"{w}'{signed}{base}{text}"

    def index_expr(self, op):
        """An index into `op`'s range: a constant in range, or (when allowed) a
        small variable expression that may fall outside it."""
        lo, hi = min(op.bounds()), max(op.bounds())
        if self.rng.random() < 0.5:
            return str(self.rng.randint(lo, hi))
        src = self.rng.choice(self.inputs)
        bits = max(1, min(src.width, (hi + 1).bit_length()))
        return self.select_bits(src, bits) if bits < src.width else src.name

    def select_bits(self, op, bits):
        """A constant part-select of `bits` bits of `op` written in its declared direction."""
        start = min(op.bounds()) + self.rng.randint(0, op.width - bits)
        end = start + bits - 1
        return f"{op.name}[{start}:{end}]" if op.ascending else f"{op.name}[{end}:{start}]"

    def operand(self):
        r = self.rng
        op = r.choice(self.readable)
        choices = ["name"]
        if "bitsel" in self.f:
            choices.append("bit")
        if "partsel" in self.f and op.width > 1:
            choices.append("part")
        if "indexed" in self.f and op.width > 1:
            choices.append("indexed")
        kind = r.choice(choices)
        if kind == "bit":
            return f"{op.name}[{self.index_expr(op)}]"
        if kind == "part":
            return self.select_bits(op, r.randint(1, op.width))
        if kind == "indexed":
            w = r.randint(1, op.width)
            direction = r.choice(["+:", "-:"])
            lo = min(op.bounds())
            base = lo + (r.randint(0, op.width - w) if direction == "+:" else r.randint(w - 1, op.width - 1))
            # Icarus reads a full-width indexed select of an ascending vector with a constant
            # base as the whole vector wherever the base lies; only the in-range base is given.
            full_ascending = w == op.width and op.ascending
            base_text = str(base) if r.random() < 0.6 or full_ascending else self.index_expr(op)
            return f"{op.name}[{base_text} {direction} {w}]"
        return op.name

    def leaf(self, sized=True):
        return self.literal(sized) if self.rng.random() < 0.25 else self.operand()

    def expr(self, depth=3, sized=False):
        r = self.rng
        if depth <= 0 or r.random() < 0.2:
            return self.leaf(sized)
        forms = []
        if "arith" in self.f:
            forms += ["bin:+", "bin:-", "bin:*", "un:-"]
        if "divmod" in self.f:
            forms += ["bin:/", "bin:%"]
        if "power" in self.f:
            forms += ["pow"]
        if "bitwise" in self.f:
            forms += ["bin:&", "bin:|", "bin:^", "bin:~^", "un:~"]
        if "shift" in self.f:
            forms += ["shift:<<", "shift:>>", "shift:<<<", "shift:>>>"]
        if "compare" in self.f:
            forms += ["bin:==", "bin:!=", "bin:<", "bin:<=", "bin:>", "bin:>=", "bin:===", "bin:!=="]
        if "logical" in self.f:
            forms += ["bin:&&", "bin:||", "un:!"]
        if "reduce" in self.f:
            forms += ["red:&", "red:|", "red:^", "red:~&", "red:~|", "red:~^"]
        if "ternary" in self.f:
            forms += ["ternary"]
        if "concat" in self.f:
            forms += ["concat"]
        if "replicate" in self.f:
            forms += ["replicate"]
        if "signed" in self.f:
            forms += ["cast"]
        if "function" in self.f and self.functions:
            forms += ["call"]
        if "packed_array" in self.f and self.packed:
            forms += ["packed"]
        if "unpacked_array" in self.f and self.memory:
            forms += ["memread"]
        if not forms:
            return self.leaf(sized)
        form = r.choice(forms)
        kind, _, op = form.partition(":")
        # Icarus takes "sized" strictly: no unsized literal anywhere below a
        # concatenation operand.
        sub = lambda: self.expr(depth - 1, sized)
        sized_sub = lambda: self.expr(depth - 1, sized=True)
        if kind == "bin":
            return f"({sub()} {op} {sub()})"
        if kind == "un":
            return f"({op}{sub()})"
        if kind == "red":
            return f"({op}{sized_sub()})"
        if kind == "shift":
            # A shift amount is unsigned in any case; Icarus's procedural code reads a bit-select
            # of a one-bit signed vector there as negative (README), so it is made explicit.
            value, amount = sub(), self.leaf()
            return f"({value} {op} $unsigned({amount}))" if "signed" in self.f else f"({value} {op} {amount})"
        if kind == "pow":
            # Icarus takes any power of a signed base wider than 32 bits with a negative
            # exponent as 0 (README); the exponent is kept unsigned.
            base, exponent = sub(), self.leaf()
            return f"({base} ** $unsigned({exponent}))" if "signed" in self.f else f"({base} ** {exponent})"
        if kind == "ternary":
            return f"({sub()} ? {sub()} : {sub()})"
        if kind == "concat":
            return "{" + ", ".join(sized_sub() for _ in range(r.randint(2, 3))) + "}"
        if kind == "replicate":
            return f"{{{r.randint(1, 4)}{{{sized_sub()}}}}}"
        if kind == "cast":
            return f"{r.choice(['$signed', '$unsigned'])}({sub()})"
        if kind == "call":
            fname, arity = r.choice(self.functions)
            return f"{fname}(" + ", ".join(sub() for _ in range(arity)) + ")"
        if kind == "packed":
            return self.packed_read()
        if kind == "memread":
            return f"mem[{self.mem_index(self.memory[1])}]"
        raise AssertionError(form)

    # ---- declarations and statements -----------------------------------------
    def local(self, prefix="t", width=None):
        op = self.declared(self.fresh(prefix), width or self.pick_width())
        self.decls.append(self.decl_text(op) + ";")
        return op

    def target(self, op):
        """An assignment target covering `op`, maybe through selects or a concatenation."""
        r = self.rng
        if "lhs_select" in self.f and op.width > 1 and r.random() < 0.3:
            return self.select_bits(op, r.randint(1, op.width))
        return op.name

    def comb_block(self, outs):
        """An always_comb block computing the given outputs."""
        r = self.rng
        lines = []
        temps = [self.local() for _ in range(r.randint(1, 2))]
        for t in temps + outs:
            lines.append(f"{t.name} = {self.expr(3)};")
        self.readable += temps
        for _ in range(r.randint(1, 3)):
            lines += self.statement(temps + outs)
        return "always_comb begin\n" + "".join(f"  {l}\n" for l in lines) + "end"

    def statement(self, targets, depth=2):
        r = self.rng
        t = r.choice(targets)
        forms = ["assign"]
        if "ternary" in self.f or "compare" in self.f:
            forms.append("if")
        if "case" in self.f:
            forms.append("case")
        blocking = self.assign_op == "="
        if "loop" in self.f and blocking:
            forms.append("loop")
        if "lhs_concat" in self.f and len(targets) > 1:
            forms.append("lhs_concat")
        if "increment" in self.f and blocking:
            forms.append("increment")
        form = r.choice(forms) if depth > 0 else "assign"
        if form == "assign":
            return [f"{self.target(t)} {self.assign_op} {self.expr(3)};"]
        if form == "if":
            body = self.statement(targets, depth - 1)
            other = self.statement(targets, depth - 1)
            return [f"if ({self.expr(2)}) begin"] + ["  " + l for l in body] + ["end else begin"] + \
                   ["  " + l for l in other] + ["end"]
        if form == "case":
            return self.case_statement(targets, depth)
        if form == "loop":
            return self.loop_statement(t)
        if form == "lhs_concat":
            a, b = r.sample(targets, 2)
            return [f"{{{self.target(a)}, {self.target(b)}}} {self.assign_op} {self.expr(3)};"]
        if form == "increment":
            # Icarus evaluates `t op= b` at the width of t where the standard takes that of
            # `t = t op (b)` (README), so b is cast to the width of t.
            operand = lambda: f"{t.width}'({self.expr(2)})"
            return [r.choice([f"{t.name}++;", f"++{t.name};", f"{t.name}--;", f"--{t.name};",
                              f"{t.name} += {operand()};", f"{t.name} ^= {operand()};",
                              f"{t.name} -= {operand()};", f"{t.name} |= {operand()};"])]
        raise AssertionError(form)

    def case_statement(self, targets, depth):
        r = self.rng
        sel = r.choice(self.inputs)
        bits = min(sel.width, 3)
        subject = self.select_bits(sel, bits) if bits < sel.width else sel.name
        keyword = r.choice(["case", "casez"]) if "xz_literals" in self.f else "case"
        lines = [f"{keyword} ({subject})"]
        values = r.sample(range(2 ** bits), min(2 ** bits, r.randint(1, 3)))
        for i, v in enumerate(values):
            label = f"{bits}'d{v}"
            if keyword == "casez" and r.random() < 0.5:
                digits = list(format(v, f"0{bits}b"))
                digits[r.randrange(bits)] = "?"
                label = f"{bits}'b{''.join(digits)}"
            if i == 0 and r.random() < 0.3:
                label += f", {bits}'d{r.randrange(2 ** bits)}"
            if "reduce" in self.f and r.random() < 0.2:
                label = f"{{{bits - 1}'d0, (^{self.operand()})}}" if bits > 1 else f"(^{self.operand()})"
            body = self.statement(targets, depth - 1)
            lines += [f"  {label}: begin"] + ["    " + l for l in body] + ["  end"]
        body = self.statement(targets, depth - 1)
        lines += ["  default: begin"] + ["    " + l for l in body] + ["  end", "endcase"]
        return lines

    def loop_statement(self, t):
        r = self.rng
        src = r.choice(self.readable)
        count = r.randint(1, min(src.width, 12))
        lo = min(src.bounds())
        op = r.choice(["+", "^", "|"]) if "arith" in self.f else r.choice(["^", "|"])
        if r.random() < 0.5:
            return [f"for (int i = 0; i < {count}; i++) begin",
                    f"  {t.name} = {t.name} {op} {src.name}[{lo} + i];", "end"]
        return [f"for (int i = {count - 1}; i >= 0; i = i - 1) begin",
                f"  {t.name} = ({t.name} << 1) {op} {{{src.name}[{lo} + i], {self.expr(1, sized=True)}}};",
                "end"]

    def mem_index(self, depth):
        src = self.rng.choice(self.inputs)
        bits = max(1, (depth - 1).bit_length())
        return self.select_bits(src, min(bits, src.width)) if bits < src.width else src.name

    def clocked_block(self, outs):
        r = self.rng
        regs = outs
        writes_memory = self.memory and not self.memory_written
        lines = ["always_ff @(posedge clk) begin", "  if (rst) begin"]
        lines += [f"    {o.name} <= 0;" for o in regs]
        if writes_memory:
            lines += self.memory_reset("    ")
        lines += ["  end else begin"]
        for o in regs:
            lines.append(f"    {self.target(o)} <= {self.expr(3)};")
        if writes_memory:
            lines.append(f"    mem[{self.mem_index(self.memory[1])}] <= {self.expr(2)};")
            self.memory_written = True
        self.assign_op = "<="
        for _ in range(r.randint(0, 2)):
            lines += ["    " + l for l in self.statement(regs)]
        self.assign_op = "="
        lines += ["  end", "end"]
        return "\n".join(lines)

    def memory_reset(self, indent):
        """The reset of every memory word: an unwritten word reads x, which would
        otherwise reach most outputs and hide their differences."""
        return [f"{indent}mem[{i}] <= 0;" for i in range(self.memory[1])]

    def add_function(self):
        r = self.rng
        fname = self.fresh("f")
        width = self.pick_width()
        arity = r.randint(1, 2)
        args = [Operand(f"x{i}", self.pick_width(), False, 0, False) for i in range(arity)]
        # The body reads only the arguments.
        saved = (self.readable, self.inputs, self.functions)
        self.readable, self.inputs, self.functions = args, args, []
        result = self.expr(2)
        self.readable, self.inputs, self.functions = saved
        header = f"function automatic logic [{width - 1}:0] {fname}(" + \
                 ", ".join(f"input logic [{a.width - 1}:0] {a.name}" for a in args) + ");"
        if r.random() < 0.5:
            body = [f"  {fname} = {result};", f"  {fname} = {fname} ^ {args[0].name};"]
        else:
            body = [f"  return {result};"]
        self.decls.append("\n".join([header] + body + ["endfunction"]))
        self.functions.append((fname, arity))

    def add_packed(self):
        src = max(self.inputs, key=lambda o: o.width)
        self.decls.append("logic [1:0][2:0][3:0] pk;")
        self.body.append(f"assign pk = {{{(24 + src.width - 1) // src.width}{{{src.name}}}}};")
        self.packed = True

    def packed_read(self):
        """An element, sub-array, bit or slice of `pk`; only the last index may be
        variable (Icarus rejects a variable index followed by further selects)."""
        r = self.rng

        def index(count):
            if r.random() < 0.5:
                return str(r.randint(0, count - 1))
            # Icarus reads past the end of an inner dimension into the neighbouring element
            # where the standard reads x; a dimension of 3 gets its variable index reduced,
            # as an unsigned value (a signed index would leave a negative remainder). Icarus
            # reads a negative index of the innermost dimension as unsigned (README), so the
            # index is unsigned there too.
            sel = self.mem_index(count)
            if count & (count - 1) == 0:
                return f"$unsigned({sel})" if "signed" in self.f else sel
            return f"($unsigned({sel}) % {count})"
        i, j = r.randint(0, 1), r.randint(0, 2)
        return r.choice([f"pk[{index(2)}]", f"pk[{i}][{index(3)}]", f"pk[{i}][{j}][{index(4)}]",
                         f"pk[{i}][{j}][2:1]", f"pk[{i}][{j}][{index(3)} +: 2]"])

    def fill_memory(self):
        """Without clocked blocks the memory is written combinationally, before
        anything else is generated, so its entries depend on the inputs only
        (no combinational loop through it)."""
        memory, self.memory = self.memory, None
        fill = "".join(f"  mem[{i}] = {self.expr(2)};\n" for i in range(memory[1]))
        self.memory_written = True
        self.memory = memory
        self.body.append("always_comb begin\n" + fill + "end")

    def add_memory(self):
        width = self.pick_width()
        depth = self.rng.choice([2, 4, 8])
        self.decls.append(f"logic [{width - 1}:0] mem [0:{depth - 1}];")
        self.memory = ("mem", depth, width)
        self.memory_written = False

    # ---- the module ----------------------------------------------------------
    def generate(self):
        r = self.rng
        widths = [w for w in INPUT_WIDTHS if w <= self.max_width()]
        ports = []
        for i, w in enumerate(r.sample(widths, r.randint(2, 4))):
            op = self.declared(f"a{i}", w)
            self.inputs.append(op)
            ports.append((op, w, "input"))
        self.readable = list(self.inputs)
        if "function" in self.f:
            for _ in range(r.randint(1, 2)):
                self.add_function()
        if "packed_array" in self.f:
            self.add_packed()
        if "unpacked_array" in self.f:
            self.add_memory()
            if "clocked" not in self.f:
                self.fill_memory()
        outs = [self.declared(f"y{i}", self.pick_width()) for i in range(r.randint(2, 4))]
        for o in outs:
            ports.append((o, o.width, "output"))
        groups = []
        kinds = ["assign"] + (["comb"] if "comb" in self.f else []) + (["clocked"] if "clocked" in self.f else [])
        for o in outs:
            kind = r.choice(kinds)
            if groups and groups[-1][0] == kind and kind != "assign" and r.random() < 0.5:
                groups[-1][1].append(o)
            else:
                groups.append((kind, [o]))
        for kind, group in groups:
            if kind == "assign":
                self.body.append(f"assign {group[0].name} = {self.expr(4)};")
            elif kind == "comb":
                self.body.append(self.comb_block(group))
            else:
                self.body.append(self.clocked_block(group))
        if self.memory and not self.memory_written:
            index = self.mem_index(self.memory[1])
            self.body.append("\n".join(["always_ff @(posedge clk) begin", "  if (rst) begin"] +
                                        self.memory_reset("    ") +
                                        ["  end else begin", f"    mem[{index}] <= {self.expr(2)};", "  end", "end"]))
        port_text = ",\n  ".join(["input logic clk", "input logic rst"] +
                                  [f"{d} {self.decl_text(op)}" for op, _, d in ports])
        text = f"module {self.name}(\n  {port_text}\n);\n"
        text += "".join(f"{d}\n" for d in self.decls)
        text += "".join(f"{b}\n" for b in self.body)
        text += "endmodule\n"
        return ModuleText(self.name, [(op.name, w, d) for op, w, d in ports], text)


def generate_module(seed, features):
    return ModuleGenerator(seed, features).generate()


PORT = re.compile(r"(input|output)\s+(?:(?:logic|reg|wire|bit)\s+)?(?:signed\s+)?"
                  r"((?:\[\s*\d+\s*:\s*\d+\s*\]\s*)*)(\w+)")
RANGE = re.compile(r"\[\s*(\d+)\s*:\s*(\d+)\s*\]")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def balanced(text, open_at):
    """The text inside the parenthesis opening at open_at."""
    depth = 0
    for i in range(open_at, len(text)):
        depth += {"(": 1, ")": -1}.get(text[i], 0)
        if depth == 0:
            return text[open_at + 1:i]
    raise ValueError("unbalanced parentheses")


def port_list(name, text):
    """The declarations of the named module's ANSI port list, one string each."""
    text = COMMENT.sub(" ", text)
    found = re.search(rf"\bmodule\s+{re.escape(name)}\b\s*", text)
    if not found:
        raise ValueError(f"{name}: no module {name}")
    at = found.end()
    if text.startswith("#", at):
        params = text.index("(", at)
        at = params + len(balanced(text, params)) + 2
    at = text.index("(", at)
    return [item.strip() for item in balanced(text, at).split(",") if item.strip()]


def module_from_text(name, text):
    """A hand-written module with the generated modules' interface: clk, rst,
    inputs whose widths are stimulus widths, outputs of any width. A port the
    runner cannot size is refused rather than left unchecked."""
    ports = []
    direction = width = None
    for item in port_list(name, text):
        declared = PORT.fullmatch(item)
        if declared:
            direction, ranges, port = declared.groups()
            width = 1
            for left, right in RANGE.findall(ranges):
                width *= abs(int(left) - int(right)) + 1
        elif direction and re.fullmatch(r"\w+", item):
            port = item  # continues the previous declaration
        else:
            raise ValueError(f"{name}: port '{item}' must be an input or output of constant numeric "
                             "ranges ([7:0])")
        if port in ("clk", "rst"):
            continue
        if direction == "input" and width not in INPUT_WIDTHS:
            raise ValueError(f"{name}: input {port} is {width} bits wide; inputs must be one of {INPUT_WIDTHS}")
        ports.append((port, width, direction))
    return ModuleText(name, ports, text)


def top_module(modules):
    """The top `diff_top`: the clock, reset and the stimulus variables the modules
    use, one instance per module with its outputs on top-level wires.
    Returns (text, watched names, stimulus widths)."""
    widths = sorted({w for m in modules for _, w, d in m.ports if d == "input"})
    lines = ["module diff_top;", "  logic clk;", "  logic rst;"]
    lines += [f"  logic [{w - 1}:0] in_{w};" for w in widths]
    watched = []
    for index, m in enumerate(modules):
        conns = [".clk(clk)", ".rst(rst)"]
        for port, width, direction in m.ports:
            if direction == "input":
                conns.append(f".{port}(in_{width})")
            else:
                wire = f"u{index}_{port}"
                lines.append(f"  wire [{width - 1}:0] {wire};")
                conns.append(f".{port}({wire})")
                watched.append(wire)
        lines.append(f"  {m.name} u{index}(" + ", ".join(conns) + ");")
    lines.append("endmodule")
    return "\n".join(lines) + "\n", watched, widths


def stimulus_script(seed, watched, widths, cycles):
    """The client script: a clock of period 10, reset in the first cycle, new
    random inputs 2 time units after each falling edge, samples 3 units after
    each rising edge. The values of one input depend only on the seed and its
    width, so a module sees the same stimulus in any batch."""
    lines = ["top diff_top", "clock clk 5", "radix bin", "at 0 rst 1", "at 12 rst 0"]
    for w in widths:
        rng = random.Random(f"{seed}/{w}")
        for cycle in range(cycles):
            edges = [0, (1 << w) - 1, 1 << (w - 1)]
            value = rng.getrandbits(w) if rng.random() < 0.7 else rng.choice(edges)
            lines.append(f"at {cycle * 10 + 2} in_{w} h{value:x}")
    for i in range(0, len(watched), 8):
        lines.append("watch " + " ".join(watched[i:i + 8]))
    lines.append("sample 8 10")
    lines.append(f"finish {cycles * 10 - 2}")
    return "\n".join(lines) + "\n"
