// Compiles emitted statement bodies against the runtime value headers, runs them
// and checks what they compute: loop sums (unrolled, real and too long to
// unroll), case, casez and casex selection with x and z in labels and selectors
// (also beyond 64 bits), non-blocking writes landing in the next-state buffers,
// and DPI output temporaries matching the C declarations of the imports. The
// case-matching helpers come from the generated sv_helpers.hpp, written next to
// the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codegen/program/main_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;
using Form = StatementCodeGenerator::CaseForm;

// Opens the generated program. The namespace `korvel::sim` is left open on purpose, because the
// model is appended inside it and the text before `main` closes it. The two C functions are the
// imports that the emitted DPI calls reach, so their parameter types must agree with the types
// registered in `make_generator`.
const char* PRELUDE_TOP = R"(#include "korvel/core/value4.hpp"
#include "korvel/dpi/dpi_packed_argument.hpp"
#include "sv_helpers.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" void c_get(int32_t* out) { *out = 42; }
// Packed vectors in the svBitVecVal and svLogicVecVal layouts.
extern "C" void c_bits(svBitVecVal* io, uint8_t* out, const svLogicVecVal* in) {
    io[0] = (io[0] + in[0].aval) & 0xFF;
    *out = 3;  // x
}

namespace korvel::sim {

uint64_t get_sim_time() { return 0; }
)";

// The struct is left open so that the emitted methods can be appended as members. Names carry the
// underscore that the generator adds to signals, and the `_next_` members are the buffers of
// non-blocking writes. Each buffer starts equal to its member: `commit` copies whole values, so
// bits and array elements that nothing wrote must already hold the current state.
const char* MODEL_MEMBERS = R"(
struct Model {
    core::Value4 acc_{32, 0}, acc2_{32, 0}, cnt_{32, 0}, tri_{32, 0};
    core::Value4 s_{4}, lab_{4}, ws_{100}, r_{8, 0};
    core::Value4 q_{8, 1}, q_next_{8, 1}, d_{8, 0x5a}, x_{8, 0}, x_next_{8, 0};
    core::Value4 a_{3, 1}, a_next_{3, 1}, b_{5, 2}, b_next_{5, 2}, v_{8, 0xAB};
    core::Value4 p_{8, 3}, p_next_{8, 3}, o_{8, 4}, o_next_{8, 4};
    core::Value4 byte8_{8, 5}, bit1_{1, 0}, sig_{32, 0};
    std::vector<core::Value4> mem_, mem_next_;
    Model() {
        for (int k = 0; k < 4; ++k) mem_.emplace_back(8, k);
        mem_next_ = mem_;
    }
)";

// Writes the `key=value` lines that the test later looks up by key. The binary form shows single
// bits, including x, and the decimal form suits sums and item numbers.
const char* SHOW = R"(
void print(const char* key, const core::Value4& v) { std::printf("%s=%s\n", key, v.to_binary_string().c_str()); }
void print_uint(const char* key, const core::Value4& v) {
    std::printf("%s=%llu\n", key, static_cast<unsigned long long>(v.to_uint64()));
}
)";

// Describes the members of the model to the generator, under their design names without the
// underscore. A width here has to match the one in `MODEL_MEMBERS`, otherwise the emitted code
// would be made for a signal of another size.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"acc", 32}, {"acc2", 32}, {"cnt", 32}, {"tri", 32}, {"s", 4},   {"lab", 4},
                         {"ws", 100}, {"r", 8},     {"q", 8},    {"d", 8},    {"x", 8},   {"a", 3},
                         {"b", 5},    {"v", 8},     {"p", 8},    {"o", 8},    {"byte8", 8}, {"bit1", 1},
                         {"sig", 32}, {"mem", 8}};
    // `mem` appears in three tables: its width of 8 is that of one element, this set marks it as
    // an array, and the dimensions give its 4 elements, as many as the constructor of the model
    // creates.
    gen.tables.array_signals = {"mem"};
    gen.tables.array_dims = {{"mem", {4}}};
    gen.tables.add_dpi_function("c_get", {"int"}, {1}, {32}, {false});
    // The directions 2, 1, 0 stand for inout, output and input, in the order of the parameters of
    // `c_bits`.
    gen.tables.add_dpi_function("c_bits", {"bit", "logic", "logic"}, {2, 1, 0}, {8, 1, 8}, {false, false, false});
    return gen;
}

std::string method(const std::string& name, const std::string& statements) {
    return "    void " + name + "() {\n" + statements + "    }\n";
}

// Takes the generator by reference, so the statements of the program are emitted one after another
// by the same generator object.
std::string emit(StatementCodeGenerator& gen, const ir::Statement& s) { return gen.generate(s, 2) + "\n"; }

using Op = ir::BinaryOp;
// These nodes are shared by the statements built below. Copying the pointer is enough to use one
// in several places.
const ir::ExprPtr I = tree::int_var("i"), J = tree::int_var("j");
const ir::ExprPtr R = tree::var("r", 8), S = tree::var("s", 4), WS = tree::var("ws", 100);

ir::ExprPtr sum(ir::ExprPtr a, ir::ExprPtr b) { return tree::op(Op::Add, std::move(a), std::move(b)); }

std::string loop_bodies(StatementCodeGenerator& gen) {
    // Each loop accumulates into a member of its own that starts at zero, so a wrong result points
    // to one form of loop. In the second loop the break stands before the addition, so 7 itself is
    // not added and the sum stops at 21.
    const ir::ExprPtr acc = tree::var("acc", 32), acc2 = tree::var("acc2", 32), cnt = tree::var("cnt", 32);
    const ir::ExprPtr tri = tree::var("tri", 32);
    std::string out;
    // Unrolled: acc = 0 + 1 + ... + 9.
    out += emit(gen, *count_loop("i", 0, Op::Lt, tree::int_num(10), 1, body(blocking(acc, sum(acc, I)))));
    // A break makes a real loop: acc2 = 0 + ... + 6.
    out += emit(gen, *count_loop("i", 0, Op::Lt, tree::int_num(100), 1,
                                 body(if_stmt(tree::op(Op::Eq, I, tree::int_num(7)), body(break_stmt())),
                                      blocking(acc2, sum(acc2, I)))));
    // Too long to unroll: stays a loop of 20000 iterations.
    out += emit(gen, *count_loop("i", 0, Op::Lt, tree::int_num(20000), 1,
                                 body(blocking(cnt, sum(cnt, tree::num(32, 1))))));
    // Nested, the inner bound naming the outer variable: 4 + 8 + 9.
    out += emit(gen, *count_loop("i", 0, Op::Lt, tree::int_num(3), 1,
                                 body(count_loop("j", 0, Op::Lt, I, 1,
                                                 body(blocking(tri, sum(sum(tri, tree::op(Op::Mul, I, tree::int_num(4))), J)))))));
    return out;
}

// One case statement with literal labels holding x and z digits.
std::unique_ptr<ir::CaseStatement> literal_case() {
    // The patterns overlap on purpose, because the first matching item wins and the three forms
    // must then differ. Selector 1000 matches no item in a plain case, reaches item 2 in casez,
    // where the z digits of `10zz` match anything, and item 1 in casex, where the x of `1x0z` does
    // so too.
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::digits("1x0z")}, body(blocking(R, tree::num(8, 1)))));
    items.push_back(case_item({tree::digits("10zz")}, body(blocking(R, tree::num(8, 2)))));
    items.push_back(case_item({tree::digits("0101")}, body(blocking(R, tree::num(8, 3)))));
    items.push_back(case_item({tree::digits("x000")}, body(blocking(R, tree::num(8, 4)))));
    return case_stmt(S, std::move(items), body(blocking(R, tree::num(8, 9))));
}

// A case statement whose label is a signal (lab = 4'b1x0z).
std::unique_ptr<ir::CaseStatement> signal_case() {
    // The value of `lab` is unknown when the code is generated, so its x and z digits have to be
    // handled while the program runs. The result 5 means the label matched and 9 that the default
    // ran.
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::var("lab", 4)}, body(blocking(R, tree::num(8, 5)))));
    return case_stmt(S, std::move(items), body(blocking(R, tree::num(8, 9))));
}

// A case statement over a 100-bit selector.
std::unique_ptr<ir::CaseStatement> wide_case() {
    // Item 1 has ones at bits 99 and 0, item 2 asks for a one at bit 99 and leaves the rest open,
    // and item 3 is the number 5. Telling them apart needs bits above the 64 of a machine word.
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({tree::digits("1" + std::string(98, '0') + "1")}, body(blocking(R, tree::num(8, 1)))));
    items.push_back(case_item({tree::digits("1" + std::string(99, 'z'))}, body(blocking(R, tree::num(8, 2)))));
    items.push_back(case_item({tree::num(100, 5)}, body(blocking(R, tree::num(8, 3)))));
    return case_stmt(WS, std::move(items), body(blocking(R, tree::num(8, 9))));
}

// The C++ construction of a sized binary literal ("4'b1x0z") or a sized decimal one
// ("100'd5") as a core::Value4.
std::string literal_value(const std::string& literal) {
    // Works without the generator, so the selectors do not depend on the literal translation that
    // other emitted code uses. The digits start two characters after the tick, behind the base
    // letter.
    const size_t tick = literal.find('\'');
    const std::string width = literal.substr(0, tick);
    const std::string digits = literal.substr(tick + 2);
    if (literal[tick + 1] == 'd') return "core::Value4(" + width + ", " + digits + "ULL)";
    std::string text = "([]() { core::Value4 v(" + width + ", 0ULL); ";
    for (size_t k = 0; k < digits.size(); ++k) {
        // The last digit of the literal is bit 0. For `4'b1x0z`, k = 0 reads z and sets bit 0, k =
        // 1 reads 0 and is skipped because the value starts at zero, k = 2 sets bit 2 to X and k =
        // 3 sets bit 3 to one.
        const char d = digits[digits.size() - 1 - k];
        if (d == '0') continue;
        const char* state = d == '1' ? "ONE" : d == 'x' ? "X" : "Z";
        text += "v.set_bit(" + std::to_string(k) + ", core::Logic4State::" + state + "); ";
    }
    return text + "return v; }())";
}

struct CaseRun {
    std::string method;    // model method holding the case statement
    std::string selector;  // member the test sets
    std::string value;     // SystemVerilog literal of the selector
    std::string expected;  // the item number IEEE 1800 selects (9: default)
};

// The position of a run in the returned vector becomes its output key, so the program and the
// checks have to use the same vector. The eight literal rows make 24 runs, which puts the first
// signal run at `case24` and the first wide one at `case33`.
std::vector<CaseRun> case_runs() {
    std::vector<CaseRun> runs;
    // Expected items for case, casez and casex, per selector of literal_case().
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> literal = {
        {"4'b1x0z", "1", "1", "1"}, {"4'b1011", "9", "2", "2"}, {"4'b1000", "9", "2", "1"},
        {"4'b0101", "3", "3", "3"}, {"4'b0000", "9", "9", "4"}, {"4'bzzzz", "9", "1", "1"},
        {"4'bx101", "9", "9", "1"}, {"4'bx000", "4", "4", "1"},
    };
    // One row expands to three runs with the same selector, one per form. For `4'bx000` the plain
    // case and casez both select item 4, whose label has the same x, while casex already stops at
    // item 1.
    for (const auto& [sel, c, z, x] : literal) {
        runs.push_back({"lit_case", "s_", sel, c});
        runs.push_back({"lit_casez", "s_", sel, z});
        runs.push_back({"lit_casex", "s_", sel, x});
    }
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> signal = {
        {"4'b1x0z", "5", "5", "5"}, {"4'b1100", "9", "9", "5"}, {"4'b1z0z", "9", "5", "5"},
    };
    // Selector `1100` differs from the label where the label has x and z, so just casex accepts
    // it. In `1z0z` the z of the selector meets the x of the label, which casez accepts too.
    for (const auto& [sel, c, z, x] : signal) {
        runs.push_back({"sig_case", "s_", sel, c});
        runs.push_back({"sig_casez", "s_", sel, z});
        runs.push_back({"sig_casex", "s_", sel, x});
    }
    const std::string one_one = "100'b1" + std::string(98, '0') + "1";
    const std::string top_three = "100'b1" + std::string(97, '0') + "11";
    // Counted from the right, 101 fills bits 0 to 2, the 67 zeros bits 3 to 69, and the next one
    // is bit 70; 28 more zeros lead up to the one at bit 99. The following selector is the same
    // without bit 99.
    const std::string five_high = "100'b1" + std::string(28, '0') + "1" + std::string(67, '0') + "101";
    const std::string five_bit70 = "100'b" + std::string(29, '0') + "1" + std::string(67, '0') + "101";
    // The row with `five_bit70` guards the comparison of the upper bits: its low 64 bits equal 5,
    // so a match on those alone would select item 3 instead of the default.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> wide = {
        {one_one, "1", "1", "1"},
        {top_three, "9", "2", "2"},
        {"100'd5", "3", "3", "3"},
        {five_bit70, "9", "9", "9"},
        {five_high, "9", "2", "2"},
    };
    for (const auto& [sel, c, z, x] : wide) {
        runs.push_back({"wide_case", "ws_", sel, c});
        runs.push_back({"wide_casez", "ws_", sel, z});
        runs.push_back({"wide_casex", "ws_", sel, x});
    }
    return runs;
}

// Emits nine methods, from `lit_case` to `wide_casex`. The names are put together from prefix and
// suffix and must equal the ones written out in `case_runs`, or the generated program will not
// compile.
std::string case_methods(StatementCodeGenerator& gen) {
    std::string out;
    const std::vector<std::pair<std::string, Form>> forms = {
        {"case", Form::Case}, {"casez", Form::Casez}, {"casex", Form::Casex}};
    for (const auto& [suffix, form] : forms) {
        std::vector<std::pair<std::string, std::unique_ptr<ir::CaseStatement>>> cases;
        cases.emplace_back("lit_", literal_case());
        cases.emplace_back("sig_", signal_case());
        cases.emplace_back("wide_", wide_case());
        for (auto& [name, c] : cases) {
            // The form must be set before `generate` is called, since it is the one difference
            // between the three emitted versions of a statement.
            c->form = form;
            out += method(name + suffix, gen.generate(*c, 2) + "\n");
        }
    }
    return out;
}

std::string nonblocking_body(StatementCodeGenerator& gen) {
    std::string out;
    const ir::ExprPtr x = tree::var("x", 8), p = tree::var("p", 8), o = tree::var("o", 8);
    // The targets cover a whole signal, a single bit, a concatenation and an array element. The
    // concatenation splits `v`, 0xAB or 10101011, into the upper three bits 101 for `a` and the
    // lower five 01011 for `b`.
    out += emit(gen, *nonblocking(tree::var("q", 8), tree::var("d", 8)));
    out += emit(gen, *nonblocking(tree::bit(x, tree::int_num(3)), tree::num(1, 1)));
    out += emit(gen, *nonblocking(tree::concat({tree::var("a", 3), tree::var("b", 5)}), tree::var("v", 8)));
    out += emit(gen, *nonblocking(tree::element(tree::array("mem"), tree::int_num(2), 8, 4), tree::num(8, 7)));
    // This pair swaps `p` and `o`, which works because both right sides read the current members.
    // Were the second one to read the buffer that the first has just written, both would end up as
    // 4.
    out += emit(gen, *nonblocking(p, o));
    out += emit(gen, *nonblocking(o, p));
    // An unrolled loop of non-blocking bit writes.
    out += emit(gen, *count_loop("i", 5, Op::Lt, tree::int_num(7), 1, body(nonblocking(tree::bit(x, I), tree::num(1, 1)))));
    return out;
}

// A formal of a DPI import: its width, signedness and whether it is two-state.
ir::ExprPtr formal(uint32_t width, bool is_signed, bool two_state) {
    // Copies the signal node into a new expression so that `two_state` can be set on it without
    // touching the node `make_signal` returned.
    auto e = std::make_shared<ir::Expr>(*ir::make_signal(ir::kFormalArgument, width, is_signed));
    e->two_state = two_state;
    return e;
}

// An argument written back on return (output), also read on entry when `value` is given (inout).
ir::CallArgument written(ir::ExprPtr formal_tree, ir::ExprPtr target, ir::ExprPtr copy_out, ir::ExprPtr value = nullptr) {
    ir::CallArgument a;
    // Has to run before `value` is moved below: the test for null is what separates an inout
    // argument from an output.
    a.direction = value ? ir::kArgInOut : ir::kArgOutput;
    a.formal = std::move(formal_tree);
    a.value = std::move(value);
    a.target = std::move(target);
    a.copy_out = std::move(copy_out);
    return a;
}

// c_get(output int) into sig and c_bits(inout bit [7:0], output logic, input logic [7:0]) on
// byte8, bit1 and byte8.
std::string dpi_body(StatementCodeGenerator& gen) {
    // The same formal node serves as the parameter and inside the copy-out expression, which
    // describes the returned value in terms of that parameter. For `c_get` the copy-out converts
    // it for the target `sig`; the arguments of `c_bits` are copied out directly.
    const ir::ExprPtr int_formal = formal(32, true, true);
    ir::TaskCallStatement get("c_get", {"sig"});
    get.arg_trees = {written(int_formal, ir::make_signal("sig", 32, false), ir::make_convert(int_formal, 32, false))};
    const ir::ExprPtr bits = formal(8, false, true);
    const ir::ExprPtr logic = formal(1, false, false);
    ir::CallArgument in;
    in.formal = formal(8, false, false);
    in.value = ir::make_signal("byte8", 8, false);
    ir::TaskCallStatement both("c_bits", {"byte8", "bit1", "byte8"});
    // `byte8` is passed twice, as the inout and as the input. Both start at 5, so `c_bits`
    // computes 5 + 5 and the write-back leaves 10 in the member.
    both.arg_trees = {written(bits, ir::make_signal("byte8", 8, false), bits, ir::make_signal("byte8", 8, false)),
                      written(logic, ir::make_signal("bit1", 1, false), logic), in};
    return emit(gen, get) + emit(gen, both);
}

// Copies the buffers into the members in one go, as the end of a time step would. It is a method
// of the model and so has to be appended before the struct is closed.
const char* COMMIT = R"(    void commit() {
        q_ = q_next_; x_ = x_next_; a_ = a_next_; b_ = b_next_; mem_ = mem_next_; p_ = p_next_; o_ = o_next_;
    }
)";

TEST(StatementRuntime, EmittedStatementsComputeIeeeResults) {
    const std::string compiler = find_compiler();
    // The test needs a compiler on the machine that runs it; without one it is reported as
    // skipped, not failed.
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler found";
    StatementCodeGenerator gen = make_generator();

    // The program includes the generated helper header from its own directory.
    const std::string dir_name = "codegen_statement_runtime";
    // Must write into the directory that `compile_and_run` gets through the same `dir_name`,
    // because the program includes the header by its bare name. An assertion is used since nothing
    // after it could compile without the header.
    ASSERT_TRUE(MainGenerator().write_sv_helpers_header(std::filesystem::path(KORVEL_BINARY_DIR) / "tests" / dir_name));

    // The pieces have to follow in this order: the prelude opens the namespace, the print
    // functions stand outside the struct, and the model comes last because the methods appended
    // next are its members.
    std::string program = std::string(PRELUDE_TOP) + SHOW + MODEL_MEMBERS;
    program += method("loops", loop_bodies(gen));
    program += case_methods(gen);
    program += method("nba", nonblocking_body(gen));
    program += method("dpi", dpi_body(gen));
    program += COMMIT;
    program += "};\n\n}  // namespace korvel::sim\n\nint main() {\n    using namespace korvel;\n"
               "    using namespace korvel::sim;\n    Model m;\n";
    program += "    m.loops();\n    print_uint(\"acc\", m.acc_);\n    print_uint(\"acc2\", m.acc2_);\n"
               "    print_uint(\"cnt\", m.cnt_);\n    print_uint(\"tri\", m.tri_);\n";
    // Set ahead of all case runs, since the `sig_` methods compare against `lab_`, which the
    // constructor leaves without an explicit value.
    program += "    m.lab_ = " + literal_value("4'b1x0z") + ";\n";
    const std::vector<CaseRun> runs = case_runs();
    for (size_t n = 0; n < runs.size(); ++n) {
        const std::string key = "case" + std::to_string(n);
        // `r_` is reset to 0 ahead of each call. No item and no default assigns 0, so a statement
        // that selects nothing shows up as 0 instead of repeating the result of the run before.
        program += "    m." + runs[n].selector + " = " + literal_value(runs[n].value) +
                   ";\n    m.r_ = core::Value4(8, 0);\n    m." + runs[n].method + "();\n    print_uint(\"" + key +
                   "\", m.r_);\n";
    }
    // The first group of prints comes between `nba` and `commit`, the one moment when buffers and
    // members differ. `p` and `o` are printed after the commit, when the swap has become visible.
    program += R"(    m.nba();
    print("q", m.q_); print("q_next", m.q_next_); print("x_next", m.x_next_); print("x", m.x_);
    print("a_next", m.a_next_); print("b_next", m.b_next_); print("mem2_next", m.mem_next_[2]);
    print("mem2", m.mem_[2]);
    m.commit();
    print_uint("p", m.p_); print_uint("o", m.o_); print("x_committed", m.x_);
    m.dpi();
    print_uint("sig", m.sig_); print_uint("byte8", m.byte8_); print("bit1", m.bit1_);
    return 0;
}
)";

    // The packed-vector conversions live in the runtime library's open-array unit.
    const RunResult run =
        compile_and_run(compiler, program, dir_name, "'" + std::string(KORVEL_SOURCE_DIR) + "/src/dpi/dpi_open_array.cpp'");
    // Stops here with the compiler's log, because without a program all later checks would merely
    // report missing values.
    ASSERT_TRUE(run.compiled) << "emitted statements do not compile:\n" << run.log;
    ASSERT_TRUE(run.ran);
    // A key the program did not print compares as `<missing>`, so its check fails with a readable
    // message instead of dereferencing the end iterator.
    auto value = [&](const std::string& key) {
        auto it = run.values.find(key);
        return it == run.values.end() ? std::string("<missing>") : it->second;
    };

    EXPECT_EQ(value("acc"), "45");
    EXPECT_EQ(value("acc2"), "21");
    EXPECT_EQ(value("cnt"), "20000");
    EXPECT_EQ(value("tri"), "21");

    for (size_t n = 0; n < runs.size(); ++n)
        EXPECT_EQ(value("case" + std::to_string(n)), runs[n].expected)
            << runs[n].method << " with selector " << runs[n].value;

    // Non-blocking writes land in the buffers; the members change only on commit.
    EXPECT_EQ(value("q"), "00000001");
    EXPECT_EQ(value("q_next"), "01011010");
    EXPECT_EQ(value("x"), "00000000");
    // Bit 3 comes from the single write and bits 5 and 6 from the loop over 5 and 6. All three
    // being set shows that a later bit write keeps the earlier ones in the buffer.
    EXPECT_EQ(value("x_next"), "01101000");
    EXPECT_EQ(value("a_next"), "101");
    EXPECT_EQ(value("b_next"), "01011");
    EXPECT_EQ(value("mem2_next"), "00000111");
    // Element 2 still holds its start value 2, while its buffer above already has the 7.
    EXPECT_EQ(value("mem2"), "00000010");
    EXPECT_EQ(value("p"), "4");
    EXPECT_EQ(value("o"), "3");
    EXPECT_EQ(value("x_committed"), "01101000");

    EXPECT_EQ(value("sig"), "42");
    EXPECT_EQ(value("byte8"), "10");
    // `c_bits` stores the code 3 in its output, which has to arrive as x, so the member is printed
    // in binary.
    EXPECT_EQ(value("bit1"), "x");
}

}  // namespace
}  // namespace korvel::codegen
