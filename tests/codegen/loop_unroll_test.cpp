// Loop-header analysis, the unrolling decision, unrolled bodies and real loops.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;
using Gen = StatementCodeGenerator;

using Op = ir::BinaryOp;
// The generator's signals and loop variables as trees.
const ir::ExprPtr X = tree::var("x", 8), Y = tree::var("y", 8), N = tree::var("n", 8), Q = tree::var("q", 8);
// The generator writes these either as C++ variables, core::ex::v(i, 32), or, while their loop is
// being unrolled, as the value of the iteration, core::ex::v(INT64_C(2), 32). The tests tell real
// loops from unrolled ones by that difference.
const ir::ExprPtr I = tree::int_var("i"), J = tree::int_var("j"), K = tree::int_var("k");

// mem[index], mem declared [0:15].
ir::ExprPtr mem_at(ir::ExprPtr index) { return tree::element(tree::array("mem"), std::move(index), 8, 16); }
ir::ExprPtr sum(ir::ExprPtr a, ir::ExprPtr b) { return tree::op(Op::Add, std::move(a), std::move(b)); }
ir::ExprPtr less(ir::ExprPtr a, ir::ExprPtr b) { return tree::op(Op::Lt, std::move(a), std::move(b)); }
// for (int v = 0; v < bound; v++)
std::unique_ptr<ir::ForLoopStatement> upto(const std::string& v, ir::ExprPtr bound, ir::StatementList loop_body) {
    // Starting at 0 and stepping by 1 makes the bound equal to the iteration count, which the
    // tests on limits rely on.
    return count_loop(v, 0, Op::Lt, std::move(bound), 1, std::move(loop_body));
}
std::unique_ptr<ir::ForLoopStatement> upto(const std::string& v, int64_t bound, ir::StatementList loop_body) {
    return upto(v, tree::int_num(bound), std::move(loop_body));
}

// Occurrences of `what` in `text`.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after a match rather than after its end, so overlapping
    // matches would be counted as well.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The header of a real loop over `v` from `start`: "for ([[maybe_unused]] int i = 0; ".
std::string loop_head(const std::string& v, const std::string& start = "0") {
    // The text stops before the condition, so a test can recognise a real loop without spelling
    // out its condition and step.
    return "for ([[maybe_unused]] int " + v + " = " + start + "; ";
}

// The entries for mem must agree with mem_at: 8-bit elements, 16 of them. Several tests generate
// more than one statement with the same generator, so anything a loop leaves behind in the scope
// would show up in the next text.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.tables.signal_widths = {{"x", 8}, {"y", 8}, {"n", 8}, {"mem", 8}, {"q", 8}};
    gen.tables.array_signals = {"mem"};
    gen.tables.array_dims = {{"mem", {16}}};
    return gen;
}

// The message of the runtime_error that `f` throws, or "" when it throws none.
template <typename F>
std::string error_of(F&& f) {
    // Exceptions of other types pass through and fail the test, so a message check cannot succeed
    // on an unrelated error.
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(LoopHeader, Conditions) {
    struct Case {
        std::string cond;
        bool ok;
        int32_t bound;
        bool inclusive, ascending;
    };
    // The variable must be on the left and the bound must reduce to a number: (2 + 1) becomes 3
    // and a Logic4 wrapper is looked through, but the name N is not resolved. The condition on j
    // fails because the variable asked for is i.
    const std::vector<Case> cases = {
        {"(i <= 3)", true, 3, true, true},        {"(i > 0)", true, 0, false, false},
        {"(i __slt 4)", true, 4, false, true},    {"core::Logic4((i < 4))", true, 4, false, true},
        {"(i >= (2 + 1))", true, 3, true, false}, {"(j < 8)", false, 0, false, true},
        {"(i < N)", false, 0, false, true},
    };
    for (const auto& c : cases) {
        // The value -99 is a marker that appears in no case. A refused condition must leave it
        // untouched, so a caller never picks up a half-parsed bound.
        int32_t bound = -99;
        bool inclusive = false, ascending = true;
        EXPECT_EQ(Gen::parse_loop_condition(c.cond, "i", bound, inclusive, ascending), c.ok) << c.cond;
        if (!c.ok) {
            EXPECT_EQ(bound, -99) << c.cond;
            continue;
        }
        EXPECT_EQ(bound, c.bound) << c.cond;
        EXPECT_EQ(inclusive, c.inclusive) << c.cond;
        EXPECT_EQ(ascending, c.ascending) << c.cond;
    }
}

TEST(LoopHeader, StepsInitsAndSubstitution) {
    EXPECT_EQ(Gen::parse_loop_step("i = (i + 2)", "i"), 2);
    EXPECT_EQ(Gen::parse_loop_step("i -= 3", "i"), -3);
    // With several steps in the header the one for the named variable counts, wherever it stands:
    // the same text gives 1 for i and -1 for j.
    EXPECT_EQ(Gen::parse_loop_step("i++, j--", "i"), 1);
    EXPECT_EQ(Gen::parse_loop_step("i++, j--", "j"), -1);
    // A step that is not an addition or subtraction still yields 1, the same as i++. The result is
    // therefore meaningful just for steps that is_counting_step accepts. A step of 0 is reported
    // as 0, which lets the generator refuse it.
    EXPECT_EQ(Gen::parse_loop_step("i = i * 2", "i"), 1);
    EXPECT_EQ(Gen::parse_loop_step("i = i + 0", "i"), 0);
    // Names come in order of first appearance and without repeats: i is stepped twice here but
    // listed once.
    EXPECT_EQ(extract_loop_vars_from_step("i++, --j, k = k + 1, i += 2"), (std::vector<std::string>{"i", "j", "k"}));

    EXPECT_EQ(Gen::parse_loop_init("8'd3"), 3);
    // Of several start values the first one is returned, here 2; a start that is no constant
    // throws instead of defaulting to some number.
    EXPECT_EQ(Gen::parse_loop_init("i = 2, j = 10"), 2);
    EXPECT_EQ(error_of([] { Gen::parse_loop_init("i"); }), "Cannot parse loop initial value: i");

    // Whole identifiers are replaced, so i_x and ii keep their letters. The value goes in as it
    // is, a negative one without parentheses.
    EXPECT_EQ(Gen::substitute_loop_var("a[i] + i_x + ii", "i", -2), "a[-2] + i_x + ii");
    EXPECT_EQ(Gen::substitute_loop_var("s.i + xi", "i", 4), "s.4 + xi");
    EXPECT_EQ(Gen::substitute_loop_var("i", "", 4), "i");
}

TEST(LoopHeader, CountingSteps) {
    // A step counts when it adds or subtracts a plain integer literal; the signal n and the sized
    // literal 4'd1 do not qualify. Each step of the variable has to pass, so i++ followed by i = i
    // * 2 is refused, while a step of another variable such as j-- does no harm.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"i++", true},          {"--i", true},           {"i = (i + 2)", true},  {"i = i - 3", true},
        {"i += 4", true},       {"i++, j--", true},      {"j--, i++", true},     {"i = i * 2", false},
        {"i *= 3", false},      {"i = (i + n)", false},  {"i <<= 1", false},     {"i++, i = i * 2", false},
        {"j++", false},         {"", false},             {"i = (i + 4'd1)", false},
    };
    for (const auto& [step, counting] : cases) EXPECT_EQ(Gen::is_counting_step(step, "i"), counting) << step;
}

TEST(ForStatement, LoopsThatDoNotCountStayLoops) {
    StatementCodeGenerator gen = make_generator();
    // The variable takes the values 1, 3, 9, 27 and 81. Five iterations would be few enough to
    // unroll, but the step multiplies, and treating it as a step of 1 would give wrong values, so
    // the loop has to stay.
    auto doubling = for_stmt("i", tree::int_num(1), less(I, tree::int_num(200)), "i = (i * 3)",
                             {{I, tree::op(Op::Mul, I, tree::int_num(3))}}, body(blocking(Y, I)));
    const std::string text = gen.generate(*doubling, 0);
    // Searching backwards from position 0 finds the header just when the text begins with it, so
    // this is a prefix test. The other loop tests use it too.
    EXPECT_EQ(text.rfind(loop_head("i", "1"), 0), 0u) << text;
    EXPECT_NE(text.find("core::Value4::mul(core::ex::v(i, 32), core::Value4(32, UINT64_C(0x3)))"), std::string::npos) << text;
    EXPECT_NE(text.find("{\n    core::ex::store(y_, core::ex::resize(core::ex::v(i, 32), 8, true));\n}"), std::string::npos);
}

TEST(LoopHeader, BreakAndContinueSearch) {
    auto in_if = if_stmt("c", body(break_stmt()));
    // The search goes into branches and case items because a break there still leaves the loop
    // being considered for unrolling.
    EXPECT_TRUE(Gen::contains_break_or_continue(*in_if));
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({"1"}, body(std::make_unique<ir::ContinueStatement>())));
    auto in_case = case_stmt("s", std::move(items));
    EXPECT_TRUE(Gen::contains_break_or_continue(*in_case));
    // A for statement ends the search: the break inside it belongs to that loop and has no effect
    // on the one around it.
    auto in_loop = for_stmt("j", "0", "(j < 2)", "j++", body(break_stmt()));
    EXPECT_FALSE(Gen::contains_break_or_continue(*in_loop));
}

TEST(ForStatement, UnrollsConstantLoops) {
    StatementCodeGenerator gen = make_generator();
    // Copies are joined by newlines without one at the end, and each carries the indentation of
    // the requested level, here four spaces. The bit index is written as the iteration's constant.
    auto up = upto("i", 4, body(blocking(tree::bit(X, I), tree::num(1, 1))));
    const std::string bit_write = "core::ex::write(x_, core::ex::index(core::ex::v(INT64_C(";
    const std::string bit_one = "), 32), true), 1, INT64_C(0), 1, 1, core::Value4(1, UINT64_C(0x1)));";
    EXPECT_EQ(gen.generate(*up, 1), "    " + bit_write + "0" + bit_one + "\n    " + bit_write + "1" + bit_one + "\n    " +
                                        bit_write + "2" + bit_one + "\n    " + bit_write + "3" + bit_one);
    // The bound is exclusive when counting down as well: from 3 while greater than 0 gives 3, 2
    // and 1.
    auto down = count_loop("i", 3, Op::Gt, tree::int_num(0), -1, body(blocking(mem_at(I), I)));
    // A constant index within the 16 elements is written with at_inside, the element access
    // without a bounds test; k is the element and v the value stored.
    auto mem_write = [](int k, int v) {
        return "core::ex::store(core::ex::at_inside(&mem_, " + std::to_string(k) +
               "), core::ex::resize(core::ex::v(INT64_C(" + std::to_string(v) + "), 32), 8, true));";
    };
    EXPECT_EQ(gen.generate(*down, 0), mem_write(3, 3) + "\n" + mem_write(2, 2) + "\n" + mem_write(1, 1));
    // The condition fails before the first iteration (5 is not below 5), so nothing is generated,
    // not even an empty loop.
    auto none = count_loop("i", 5, Op::Lt, tree::int_num(5), 1, body(blocking(X, I)));
    EXPECT_EQ(gen.generate(*none, 0), "");
    // Two variables: the header has no start tree, the body reads both.
    auto two_vars = for_stmt("i", nullptr, less(I, tree::int_num(3)), "i++, j--",
                             {{I, sum(I, tree::int_num(1))}, {J, tree::op(Op::Sub, J, tree::int_num(1))}},
                             body(blocking(mem_at(I), J)));
    // With no start tree, both start values come from this text. j then steps along with i, giving
    // 10, 9 and 8 for elements 0, 1 and 2.
    two_vars->init = "i = 0, j = 10";
    EXPECT_EQ(gen.generate(*two_vars, 0), mem_write(0, 10) + "\n" + mem_write(1, 9) + "\n" + mem_write(2, 8));
    // Unrolling records the variables' values in the scope while it runs and must remove them
    // afterwards. A leftover value would turn a later use of i into a stale constant, and a
    // leftover depth would make the next loop look nested.
    EXPECT_TRUE(gen.scope.loop_var_values.empty());
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);
    EXPECT_EQ(gen.scope.local_names.count("j"), 0u);
    EXPECT_EQ(gen.scope.unroll_depth, 0);
}

TEST(ForStatement, RealLoopWhenUnrollingIsNotPossible) {
    StatementCodeGenerator gen = make_generator();
    // Straight-line copies have no loop for the break to leave, so a body that can break keeps its
    // loop even though it has four iterations at most.
    auto with_break = upto("i", 4, body(if_stmt(tree::op(Op::Eq, tree::resize(X, 32), I), body(break_stmt()))));
    const std::string broken = gen.generate(*with_break, 0);
    EXPECT_EQ(broken.rfind(loop_head("i"), 0), 0u) << broken;
    EXPECT_NE(broken.find("{\n        break;\n    }\n}"), std::string::npos) << broken;
    // The bound is a signal whose value is known at run time, so the number of copies cannot be
    // fixed during generation.
    auto unknown_bound = upto("i", tree::resize(N, 32), body(blocking(Y, I)));
    const std::string unknown = gen.generate(*unknown_bound, 1);
    EXPECT_EQ(unknown.rfind("    " + loop_head("i"), 0), 0u) << unknown;
    EXPECT_NE(unknown.find("core::ex::lt(core::ex::v(i, 32), core::ex::resize(core::ex::v(n_, 8), 32, false), false)"),
              std::string::npos)
        << unknown;
    // A break inside a nested loop belongs to that loop: the outer loop unrolls.
    auto nested_break = upto("i", 2, body(upto("j", 4, body(break_stmt()))));
    // The outer loop leaves two copies of the inner loop and no variable of its own.
    const std::string text = gen.generate(*nested_break, 0);
    EXPECT_EQ(count(text, loop_head("j")), 2u) << text;
    EXPECT_EQ(count(text, "int i"), 0u) << text;
}

// An inner loop that declares the outer loop's variable again hides it: when the outer loop
// is unrolled and the inner one stays a loop, the inner header and body keep their own
// variable (replacing it by the outer value wrote `for (int i = 0; (0 < 2); 0++)`), and the
// outer value comes back after the inner loop.
TEST(ForStatement, InnerLoopVariableHidesTheUnrolledOuterOne) {
    StatementCodeGenerator gen = make_generator();
    ir::StatementList outer_body;
    // 20000 iterations are far beyond the unrolling limit, which forces the inner loop to stay
    // while the outer one, with two iterations, is unrolled.
    outer_body.push_back(upto("i", 20000, body(blocking(Y, I))));
    outer_body.push_back(blocking(X, I));
    auto nest = upto("i", 2, std::move(outer_body));
    const std::string text = gen.generate(*nest, 0);
    EXPECT_EQ(count(text, loop_head("i")), 2u) << text;
    EXPECT_EQ(count(text, "core::ex::store(y_, core::ex::resize(core::ex::v(i, 32), 8, true));"), 2u) << text;
    const std::string x_of = "core::ex::store(x_, core::ex::resize(core::ex::v(INT64_C(";
    // The first copy writes x = 0 right after its inner loop closes, and the second copy's loop
    // follows at once. Together with the check on the end of the text, which expects x = 1, this
    // shows that the outer value is restored after both inner loops.
    EXPECT_NE(text.find("}\n" + x_of + "0), 32), 8, true));\nfor ("), std::string::npos) << text;
    const std::string last = "}\n" + x_of + "1), 32), 8, true));";
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

TEST(ForStatement, LoopWithoutItsOwnVariableDeclaresNone) {
    // `for (;;) ...`
    StatementCodeGenerator gen = make_generator();
    auto endless = for_stmt("", "", "", "", body(blocking(Y, tree::num(8, 1))));
    // With no variable there is nothing to declare or count, so the three header parts stay empty
    // and the body is written once inside the loop.
    EXPECT_EQ(gen.generate(*endless, 0), "for (; ; ) {\n    core::ex::store_word(UINT64_C(0x1), 8, y_);\n}");
}

TEST(ForStatement, TooManyIterationsBecomeARealLoop) {
    StatementCodeGenerator gen = make_generator();
    // The limit of 64 iterations is inclusive. The body is empty, so this case and the next depend
    // on the iteration count alone and not on the number of statements.
    auto just_fits = upto("i", 64, body());
    EXPECT_EQ(gen.generate(*just_fits, 0), "");
    auto limit = upto("i", 65, body());
    const std::string limited = gen.generate(*limit, 0);
    EXPECT_EQ(limited.rfind(loop_head("i"), 0), 0u) << limited;
    // 0x41 is 65, so the bound is still tested in the generated header.
    EXPECT_NE(limited.find("UINT64_C(0x41)"), std::string::npos) << limited;
    // 64 iterations of a body of 65 statements exceed the statement budget.
    ir::StatementList wide;
    // 64 iterations alone would be allowed, but 64 times 65 makes 4160 statements, so the size of
    // the body has to be part of the decision.
    for (int k = 0; k < 65; ++k) wide.push_back(blocking(Y, I));
    auto many_statements = upto("i", 64, std::move(wide));
    EXPECT_EQ(gen.generate(*many_statements, 0).find("for ([[maybe_unused]] int i = 0; "), 0u);
    // Nested bodies count: 8 iterations of 8 inner iterations unroll, and so does the
    // inner loop of 64 each; 65 inner iterations stay a loop inside the unrolled outer one.
    auto nested_fits = upto("i", 8, body(upto("j", 64, body(blocking(Y, sum(I, J))))));
    // 8 times 64 is 512 copies of one assignment, which fits, so no loop may remain at either
    // level.
    EXPECT_EQ(gen.generate(*nested_fits, 0).find("for ("), std::string::npos);
    auto big = upto("i", 16384, body(blocking(mem_at(I), tree::num(8, 0))));
    const std::string big_text = gen.generate(*big, 0);
    EXPECT_EQ(count(big_text, loop_head("i")), 1u) << big_text;
    // i runs up to 16383 while mem ends at element 15, so the element access has to be the checked
    // one, core::ex::at, and not at_inside.
    EXPECT_NE(big_text.find("core::ex::at(&mem_, core::ex::index(core::ex::v(i, 32), true), 0)"), std::string::npos);
    // Limits apply to each loop by itself here: the outer one is unrolled into two copies, each
    // holding a real loop over j in which i is already the constant 0 or 1.
    auto nested = upto("i", 2, body(upto("j", 20000, body(blocking(Y, sum(I, J))))));
    const std::string text = gen.generate(*nested, 0);
    EXPECT_EQ(count(text, loop_head("j")), 2u) << text;
    EXPECT_NE(text.find("core::Value4::add(core::ex::v(INT64_C(0), 32), core::ex::v(j, 32))"), std::string::npos) << text;
    EXPECT_NE(text.find("core::Value4::add(core::ex::v(INT64_C(1), 32), core::ex::v(j, 32))"), std::string::npos) << text;
}

TEST(ForStatement, ErrorMessages) {
    StatementCodeGenerator gen = make_generator();
    // A step of 0 would never bring i to its bound, so generation has to stop with an error before
    // it counts iterations.
    auto zero_step = count_loop("i", 0, Op::Lt, tree::int_num(4), 0, body());
    EXPECT_EQ(error_of([&] { gen.generate(*zero_step, 0); }), "Loop step cannot be zero");
    // A start known only at run time makes a real loop, not an error.
    auto from_n = [](const std::string& v, int64_t bound, ir::StatementList loop_body) {
        // One tree for the variable serves the condition, the step's target and the step's value,
        // so the three agree on its name and type.
        const ir::ExprPtr var = tree::int_var(v);
        return for_stmt(v, tree::resize(N, 32), less(var, tree::int_num(bound)), v + "++",
                        {{var, sum(var, tree::int_num(1))}}, std::move(loop_body));
    };
    // n is an 8-bit four-state signal; the start is widened to 32 bits without sign and then
    // converted to int, because the loop variable is a plain C++ int.
    const std::string n_start = "static_cast<int>((core::ex::resize(core::ex::v(n_, 8), 32, false)).to_uint64())";
    const std::string from_signal = gen.generate(*from_n("i", 4, body()), 0);
    EXPECT_EQ(from_signal.rfind(loop_head("i", n_start), 0), 0u) << from_signal;
    // The outer loop has a single iteration and disappears when unrolled, so the text begins
    // directly with the inner loop's header.
    auto nested_signal_start = upto("i", 1, body(from_n("j", 2, body(blocking(Y, J)))));
    const std::string nested_from_signal = gen.generate(*nested_signal_start, 0);
    EXPECT_EQ(nested_from_signal.rfind(loop_head("j", n_start), 0), 0u) << nested_from_signal;
    // An inner loop is refused with a message of its own, which tells the reader of the error
    // which level has the bad step.
    auto nested_zero = upto("i", 2, body(count_loop("j", 0, Op::Lt, tree::int_num(2), 0, body())));
    EXPECT_EQ(error_of([&] { gen.generate(*nested_zero, 0); }), "Nested loop step cannot be zero");
}

TEST(ForStatement, NestedLoops) {
    StatementCodeGenerator gen = make_generator();
    // The inner bound depends on the outer variable: 0, 1 and 2 iterations.
    auto triangle = upto("i", 3, body(upto("j", I, body(blocking(mem_at(sum(tree::op(Op::Mul, I, tree::int_num(4)), J)),
                                                                  tree::num(8, 1))))));
    // Each outer iteration contributes one piece; the first one is empty.
    auto element = [](int i, int j) {
        return "core::ex::store_word(UINT64_C(0x1), 8, core::ex::at(&mem_, core::ex::index(core::Value4::add("
               "core::Value4::mul(core::ex::v(INT64_C(" + std::to_string(i) + "), 32), core::Value4(32, UINT64_C(0x4))), "
               "core::ex::v(INT64_C(" + std::to_string(j) + "), 32)), true), 0));";
    };
    // The pieces are joined with newlines even when one is empty, which explains the leading
    // newline for i = 0. The copies that follow address elements 1*4+0, 2*4+0 and 2*4+1, that is
    // 4, 8 and 9; the sums are written out rather than folded into one number.
    EXPECT_EQ(gen.generate(*triangle, 0), "\n" + element(1, 0) + "\n" + element(2, 0) + "\n" + element(2, 1));
    // A third level may name the outermost variable in its condition.
    auto three = upto("i", 2, body(upto("j", 2, body(upto("k", I, body(nonblocking(Q, K)))))));
    const std::string q_of_0 = "core::ex::store(q_next_, core::ex::resize(core::ex::v(INT64_C(0), 32), 8, true));";
    // For i = 0 the innermost loop is empty for both values of j, which gives two empty pieces and
    // so two leading newlines. For i = 1 it runs once, with k = 0, for each j, hence the same line
    // twice.
    EXPECT_EQ(gen.generate(*three, 0), "\n\n" + q_of_0 + "\n" + q_of_0);
    // A nested non-blocking write lands in the next-state buffer.
    auto nb = upto("i", 2, body(upto("j", 2, body(nonblocking(tree::bit(X, J), tree::num(1, 1))))));
    const std::string nb_text = gen.generate(*nb, 0);
    // Two by two iterations make four writes. A write to one bit of the next-state buffer is
    // preceded by sync_unwritten with the current value, so the sync has to be repeated with each
    // copy; the write to the whole of q above has none.
    EXPECT_EQ(count(nb_text, "core::ex::sync_unwritten(x_next_, x_);\ncore::ex::write(x_next_, "), 4u) << nb_text;
}

TEST(ForStatement, UnrolledBodies) {
    StatementCodeGenerator gen = make_generator();
    // The constant of the iteration must reach the condition as well as the body, so both copies
    // have an if of their own.
    auto ifs = upto("i", 2, body(if_stmt(tree::bit(X, I), body(blocking(Y, I)))));
    const std::string if_text = gen.generate(*ifs, 0);
    const std::string bit_of_x = "core::ex::holds(core::ex::read(core::ex::v(x_, 8), core::ex::index(core::ex::v(INT64_C(";
    const std::string y_of = "core::ex::store(y_, core::ex::resize(core::ex::v(INT64_C(";
    EXPECT_EQ(if_text, "if (" + bit_of_x + "0), 32), true), 1, INT64_C(0), 1, 1))) {\n    " + y_of + "0), 32), 8, true));\n}\n" +
                           "if (" + bit_of_x + "1), 32), true), 1, INT64_C(0), 1, 1))) {\n    " + y_of + "1), 32), 8, true));\n}");
    // No trace of the loop's step may be left in the unrolled text.
    EXPECT_EQ(if_text.find("increment"), std::string::npos);

    std::vector<ir::CaseItem> items;
    // A case item with two labels becomes two branches, each with its own copy of the body, and
    // each compares only when x has no unknown bits.
    items.push_back(case_item({tree::num(8, 1), tree::num(8, 2)}, body(blocking(Y, I))));
    auto cases = upto("i", 1, body(case_stmt(X, std::move(items))));
    const std::string y_0 = "    " + y_of + "0), 32), 8, true));\n";
    EXPECT_EQ(gen.generate(*cases, 0), "if (((core::ex::is_known(x_)) && core::ex::word(x_, 8) == UINT64_C(0x1))) {\n" + y_0 +
                                           "} else if (((core::ex::is_known(x_)) && core::ex::word(x_, 8) == UINT64_C(0x2))) {\n" +
                                           y_0 + "}");

    // The copies share one C++ scope, where declaring t twice would not compile. The second copy
    // therefore turns the declaration of t into a store of the new value 1, and u, which has no
    // initial value, leaves a comment.
    auto decls = upto("i", 2, body(decl("t", "int", 32, I), decl("u", "int", 32)));
    EXPECT_EQ(gen.generate(*decls, 0),
              "[[maybe_unused]] int t = static_cast<int>((core::ex::v(INT64_C(0), 32)).to_uint64());\n"
              "[[maybe_unused]] int u = 0;\ncore::ex::store(t, core::ex::v(INT64_C(1), 32));\n/* skipped orphaned loop var: u */");

    // A static local of the body is declared once too: later copies store its value again.
    const std::string statics = gen.generate(*upto("i", 2, body(decl("s", "int", 32, I, true))), 0);
    EXPECT_EQ(count(statics, "int s"), 1u) << statics;
    EXPECT_EQ(count(statics, "core::ex::store(s, core::ex::v(INT64_C(1), 32));"), 1u) << statics;

    // A call passes the loop variable's value of the iteration.
    gen.tables.module_function_arg_widths["show"] = {32};
    gen.tables.module_function_arg_dirs["show"] = {ir::kArgInput};
    auto show = std::make_unique<ir::TaskCallStatement>("show", std::vector<std::string>{"i"});
    // The argument carries its direction, the formal argument's tree and the actual value's tree.
    // The plain text "i" is passed too, but the expected call shows the iteration's constant and
    // no variable.
    show->arg_trees = {ir::CallArgument{ir::kArgInput, ir::make_signal(ir::kFormalArgument, 32, true),
                                        ir::make_signal("i", 32, true)}};
    auto loops = upto("i", 1, body(std::move(show)));
    EXPECT_EQ(gen.generate(*loops, 0), "show(core::ex::Arg{core::ex::v(INT64_C(0), 32)});");
}

TEST(ForStatement, UnrolledAssignmentForms) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.signal_widths["w"] = 32;
    // 3 and 5 bits add up to the 8 bits of y, so the concatenation tests at the end use each bit
    // of y exactly once.
    gen.tables.signal_widths["a"] = 3;
    gen.tables.signal_widths["b"] = 5;
    const ir::ExprPtr W = tree::var("w", 32), A = tree::var("a", 3), B = tree::var("b", 5);
    // A single iteration is enough to send the body through unrolling: i becomes 0 and the text
    // holds one copy with no loop around it.
    auto run = [&](ir::StatementList loop_body) { return gen.generate(*upto("i", 1, std::move(loop_body)), 0); };
    // The target is 4 bits wide, so y is cut down to 4 bits before the write.
    const std::string y4 = "core::ex::resize(core::ex::v(y_, 8), 4, false)";
    const std::string at_i = "core::ex::place(core::ex::index(core::ex::v(INT64_C(0), 32), true), 1, INT64_C(0), 1)";
    EXPECT_EQ(run(body(blocking(tree::slice(W, tree::op(Op::Mul, I, tree::int_num(8)), 4), Y))),
              "core::ex::write(w_, core::ex::index(core::Value4::mul(core::ex::v(INT64_C(0), 32), core::Value4(32, "
              "UINT64_C(0x8))), true), 1, INT64_C(0), 1, 4, " + y4 + ");");
    // A select of a select is written through the whole signal: the inner part places 8 bits at i
    // within the 32 of w, and the outer part writes 4 bits from offset 0 of that field. The next
    // case uses the same field with offset 2 and width 1.
    EXPECT_EQ(run(body(blocking(tree::part(tree::slice(W, I, 8), 3, 0), Y))),
              "core::ex::write_field(w_, core::ex::field_low(32, {core::ex::FieldPlace{" + at_i + ", 8}}), 8, INT64_C(0), 4, " +
                  y4 + ");");
    EXPECT_EQ(run(body(blocking(tree::bit(tree::slice(W, I, 8), tree::int_num(2)), tree::num(1, 1)))),
              "core::ex::write_field(w_, core::ex::field_low(32, {core::ex::FieldPlace{" + at_i +
                  ", 8}}), 8, INT64_C(2), 1, core::Value4(1, UINT64_C(0x1)));");
    EXPECT_EQ(run(body(blocking(mem_at(I), Y))), "core::ex::store_read(core::ex::at_inside(&mem_, 0), y_, 8);");
    // The non-blocking write to an element goes to the next-state array and needs no sync, unlike
    // the write to a part of w that follows.
    EXPECT_EQ(run(body(nonblocking(mem_at(I), Y))), "core::ex::store_read(core::ex::at_inside(&mem_next_, 0), y_, 8);");
    EXPECT_EQ(run(body(nonblocking(tree::slice(W, I, 4), Y))),
              "core::ex::sync_unwritten(w_next_, w_);\ncore::ex::write(w_next_, core::ex::index(core::ex::v(INT64_C(0), 32), "
              "true), 1, INT64_C(0), 1, 4, " + y4 + ");");
    // The right side is read once into a temporary, so both targets are taken from the same value
    // of y. The leftmost target gets the upper bits: a takes 3 bits from position 5, b takes 5
    // bits from position 0.
    auto split = [](const std::string& a, const std::string& b) {
        return "{\n    const core::Value4 __tree_value = core::ex::v(y_, 8);\n    core::ex::store(" + a +
               ", core::ex::read(__tree_value, INT64_C(5), 3));\n    core::ex::store(" + b +
               ", core::ex::read(__tree_value, INT64_C(0), 5));\n}";
    };
    EXPECT_EQ(run(body(nonblocking(tree::concat({A, B}), Y))), split("a_next_", "b_next_"));
    EXPECT_EQ(run(body(blocking(tree::concat({A, B}), Y))), split("a_", "b_"));
}

TEST(ForStatement, LoopUnrolledInsideARealLoopKeepsTheOuterValues) {
    StatementCodeGenerator gen = make_generator();
    // Three levels are treated differently: i is unrolled to 0, j stays a real loop because its
    // bound is the signal n, and k is unrolled again inside it. The index i + k must then contain
    // two constants while the stored j remains a variable.
    auto outer = upto("i", 1, body(upto("j", tree::resize(N, 32),
                                        body(upto("k", 2, body(blocking(mem_at(sum(I, K)), J))), blocking(Y, I)))));
    const std::string text = gen.generate(*outer, 0);
    EXPECT_EQ(text.rfind(loop_head("j"), 0), 0u) << text;
    auto mem_of_j = [](int k) {
        return "    core::ex::store(core::ex::at(&mem_, core::ex::index(core::Value4::add(core::ex::v(INT64_C(0), 32), "
               "core::ex::v(INT64_C(" + std::to_string(k) + "), 32)), true), 0), core::ex::resize(core::ex::v(j, 32), 8, true));\n";
    };
    // The write to y comes after the unrolled k loop and still shows i as 0, so finishing the
    // inner loop must not discard the outer loop's value.
    EXPECT_NE(text.find(") {\n" + mem_of_j(0) + mem_of_j(1) +
                        "    core::ex::store(y_, core::ex::resize(core::ex::v(INT64_C(0), 32), 8, true));\n}"),
              std::string::npos)
        << text;
    EXPECT_TRUE(gen.scope.loop_var_values.empty());
}

TEST(RealForLoop, OuterValuesAndDeclarations) {
    StatementCodeGenerator gen = make_generator();
    // Setting the value by hand puts the generator in the state it has inside an unrolled loop
    // over k, and k must then read as 3 in the header and in the body.
    gen.scope.loop_var_values = {{"k", 3}};
    // t is declared three times in one scope. The first stays a declaration, the second, which has
    // an initial value, becomes a store, and the third, without one, becomes a comment.
    auto loop = upto("i", K, body(blocking(Y, mem_at(K)), decl("t", "int", 32, tree::int_num(0)),
                                  decl("t", "int", 32, tree::int_num(0)), decl("t", "int", 32), break_stmt()));
    // Calling this method directly skips the decision about unrolling, so the test does not depend
    // on the limits.
    const std::string text = gen.generate_actual_for_loop(*loop, 0);
    EXPECT_EQ(text.rfind(loop_head("i"), 0), 0u) << text;
    EXPECT_NE(text.find("core::ex::lt(core::ex::v(i, 32), core::ex::v(INT64_C(3), 32), true)"), std::string::npos) << text;
    EXPECT_NE(text.find(") {\n    core::ex::store(y_, core::ex::element(mem_, INT64_C(3), 0, 8));\n"
                        "    [[maybe_unused]] int t = static_cast<int>((core::Value4(32, UINT64_C(0x0))).to_uint64());\n"
                        "    core::ex::store(t, core::Value4(32, UINT64_C(0x0)));\n    /* skipped duplicate var: t */\n"
                        "    break;\n}"),
              std::string::npos)
        << text;
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);

    // The return width decides the wrapper around the returned value, here core::Value4(32, ...).
    gen.tables.return_width = 32;
    auto branches = if_stmt(tree::op(Op::Eq, tree::resize(Y, 32), K), body(return_stmt(sum(K, tree::int_num(1)))),
                            body(break_stmt()));
    // Statements outside a loop header take the same substitution: the 3 appears in the condition
    // and in the returned sum, and the branches are indented from the requested level.
    const std::string branch_text = gen.generate_with_outer_substitutions(*branches, 1);
    EXPECT_NE(branch_text.find("core::ex::eq(core::ex::resize(core::ex::v(y_, 8), 32, false), core::ex::v(INT64_C(3), 32))"),
              std::string::npos)
        << branch_text;
    EXPECT_NE(branch_text.find(") {\n        return core::Value4(32, core::Value4::add(core::ex::v(INT64_C(3), 32), "
                               "core::Value4(32, UINT64_C(0x1))));\n    } else {\n        break;\n    }"),
              std::string::npos)
        << branch_text;
}

// Element `index` of `mem` (declared [low:high]) as a tree.
ir::ExprPtr mem_element(ir::ExprPtr index, int32_t low, int32_t high) {
    // Unlike mem_at, this helper takes the declared range, including ranges that do not start at 0
    // or that run downwards.
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::ElementSelect;
    e->type = ir::ValueType::Integral;
    e->width = 8;
    e->range_left = low;
    e->range_right = high;
    e->operands = {ir::make_signal("mem", 0, false, ir::ValueType::Other), std::move(index)};
    return e;
}

// `lhs = rhs` with both texts and trees.
StatementPtr tree_blocking(std::string lhs, ir::ExprPtr lhs_tree, std::string rhs, ir::ExprPtr rhs_tree) {
    // The constructor receives the two texts; the trees are attached afterwards.
    auto s = std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
    s->lhs_tree = std::move(lhs_tree);
    s->rhs_tree = std::move(rhs_tree);
    return s;
}

// A real loop whose header bounds its variable inside the array's range, and whose body
// never writes it, reads and writes the elements it indexes with no bounds test, and its
// four-state paths copy the variable; any other loop keeps the checked element access.
TEST(RealForLoop, ElementsIndexedInsideTheArrayNeedNoBoundsTest) {
    // ranged and offset are separate results: with i < 17 the variable has a known range, but
    // element 16 lies outside [0:15], so the access stays checked.
    struct Case {
        std::string init, cond;
        ir::ExprPtr cond_tree;
        std::string step;
        int32_t low, high;      // the array's declared range
        bool writes_variable;   // the body also runs `i = i + 1`
        bool ranged;            // the header and body give the variable a range
        std::string offset;     // the unchecked offset text, "" for checked access
    };
    using Op = ir::BinaryOp;
    const ir::ExprPtr i = ir::make_signal("i", 32, true);
    const ir::ExprPtr u = ir::make_signal("i", 32, false);  // int unsigned
    const ir::ExprPtr b = ir::make_signal("i", 8, true);    // byte
    // The bound is always 32 bits wide. A negative one such as -1 passes through uint64_t and
    // keeps its meaning through is_signed; the cases that never end depend on that flag being
    // false.
    auto cmp = [](Op op, ir::ExprPtr left, int64_t bound, bool is_signed) {
        return ir::make_binary(op, std::move(left), ir::make_constant(32, static_cast<uint64_t>(bound), is_signed), 1,
                               false);
    };
    const std::vector<Case> cases = {
        {"0", "(i < 16)", cmp(Op::Lt, i, 16, true), "i++", 0, 15, false, true, "static_cast<size_t>(i)"},
        {"0", "(i < 17)", cmp(Op::Lt, i, 17, true), "i++", 0, 15, false, true, ""},
        {"0", "(i <= 15)", cmp(Op::Le, i, 15, true), "i++", 0, 15, false, true, "static_cast<size_t>(i)"},
        {"15", "(i >= 0)", cmp(Op::Ge, i, 0, true), "i--", 0, 15, false, true, "static_cast<size_t>(i)"},
        {"15", "(i > -1)", cmp(Op::Gt, i, -1, true), "i--", 0, 15, false, true, "static_cast<size_t>(i)"},
        {"15", "(i >= -1)", cmp(Op::Ge, i, -1, true), "i--", 0, 15, false, true, ""},
        {"-1", "(i < 16)", cmp(Op::Lt, i, 16, true), "i++", 0, 15, false, true, ""},
        {"0", "(i < 16)", cmp(Op::Lt, i, 16, true), "i += 2", 0, 15, false, true, "static_cast<size_t>(i)"},
        {"4", "(i <= 19)", cmp(Op::Le, i, 19, true), "i++", 19, 4, false, true, "static_cast<size_t>(i - 4)"},
        {"-3", "(i < 5)", cmp(Op::Lt, i, 5, true), "i++", -3, 4, false, true, "static_cast<size_t>(i + 3)"},
        {"3", "(i <= 19)", cmp(Op::Le, i, 19, true), "i++", 4, 19, false, true, ""},
        {"0", "(i < 16)", cmp(Op::Lt, i, 16, true), "i++", 0, 15, true, false, ""},
        {"0", "(i < 16)", cmp(Op::Lt, i, 16, true), "i--", 0, 15, false, false, ""},
        {"0", "(i < n)", ir::make_binary(Op::Lt, i, ir::make_signal("n", 32, true), 1, false), "i++", 0, 15, false,
         false, ""},
        {"0", "(i < 16)", cmp(Op::Lt, i, 16, true), "i = i * 2", 0, 15, false, false, ""},
        // An unsigned variable counting down to 0 never ends; nor does an int compared
        // with an unsigned 0; a byte never reaches 200.
        {"15", "(i >= 0)", cmp(Op::Ge, u, 0, false), "i--", 0, 15, false, false, ""},
        {"15", "(i >= 0)", cmp(Op::Ge, i, 0, false), "i--", 0, 15, false, false, ""},
        {"0", "(i < 200)", cmp(Op::Lt, b, 200, true), "i++", 0, 255, false, false, ""},
        {"0", "(i < 16)", cmp(Op::Lt, u, 16, false), "i++", 0, 15, false, true, "static_cast<size_t>(i)"},
    };
    for (const Case& c : cases) {
        StatementCodeGenerator gen = make_generator();
        // The body reads the variable with the type the condition reads it.
        const ir::ExprPtr var = c.cond_tree ? c.cond_tree->operands[0] : i;
        // The first assignment reads mem[i] and the second writes it, so both kinds of element
        // access appear in the text.
        ir::StatementList loop_body;
        const ir::ExprPtr y = ir::make_signal("y", 8, false);
        loop_body.push_back(tree_blocking("y", y, "(mem[i] ^ y)",
                                          ir::make_binary(ir::BinaryOp::Xor, mem_element(var, c.low, c.high), y, 8,
                                                          false)));
        loop_body.push_back(tree_blocking("mem[i]", mem_element(var, c.low, c.high), "(y + 1)",
                                          ir::make_binary(ir::BinaryOp::Add, ir::make_signal("y", 8, false),
                                                          ir::make_constant(8, 1, false), 8, false)));
        // This write makes the header's range worthless: i could reach 16 in the middle of an
        // iteration, after the condition was tested.
        if (c.writes_variable)
            loop_body.push_back(tree_blocking("i", var, "(i + 1)",
                                              ir::make_binary(ir::BinaryOp::Add, var, ir::make_constant(32, 1, true),
                                                              32, true)));
        auto loop = for_stmt("i", c.init, c.cond, c.step, std::move(loop_body));
        loop->condition_tree = c.cond_tree;
        // The start tree is derived from the start text so that the two cannot disagree, including
        // negative starts such as -3.
        loop->init_tree = tree::int_num(std::stoi(c.init));
        // The step's tree: i++, i--, i += 2 or i = i * 2.
        const bool down = c.step == "i--", twice = c.step == "i += 2" || c.step == "i = i * 2";
        // The trees for the step repeat what the text says. The flag named twice picks the
        // constant 2 for both i += 2 and i = i * 2, and the operator then tells them apart.
        const Op step_op = down ? Op::Sub : c.step == "i = i * 2" ? Op::Mul : Op::Add;
        loop->step_targets = {var};
        // The constant takes the variable's own width and sign, so the byte case steps in 8 bits,
        // which is why it can never reach 200.
        loop->step_values = {ir::make_binary(step_op, var, ir::make_constant(var->width, twice ? 2 : 1, var->is_signed),
                                             var->width, var->is_signed)};
        const std::string text = gen.generate_actual_for_loop(*loop, 0);
        const std::string label = c.init + "; " + c.cond + "; " + c.step;
        // Only a variable the body never writes may be read through a copy.
        EXPECT_EQ(text.find("[&, i]() KORVEL_FOUR_STATE_PATH") != std::string::npos, c.ranged) << label << "\n" << text;
        // The text _inside( covers the unchecked read and the unchecked write, so neither may
        // appear.
        if (c.offset.empty()) {
            EXPECT_EQ(text.find("_inside("), std::string::npos) << label << "\n" << text;
        } else {
            // The offset counts from the lowest declared index: for [19:4] it is i - 4, which
            // takes 4 to 19 onto 0 to 15, and for [-3:4] it is i + 3, which takes -3 to 4 onto 0
            // to 7.
            EXPECT_NE(text.find("core::ex::element_known_inside(mem_, " + c.offset + ", 8)"), std::string::npos)
                << label << "\n" << text;
            EXPECT_NE(text.find("core::ex::at_inside(&mem_, " + c.offset + ")"), std::string::npos)
                << label << "\n" << text;
        }
        // The range holds inside this loop alone. If it stayed behind, a later access through
        // another i could lose its bounds test.
        EXPECT_TRUE(gen.scope.loop_var_ranges.empty()) << label;
    }
}

TEST(ForStatement, UnrolledReturnsUseTheIterationValue) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.return_width = 8;
    // y is widened to 32 bits to match the loop variable, and the comparison gives each copy a
    // condition of its own.
    const ir::ExprPtr y_is_i = tree::op(Op::Eq, tree::resize(Y, 32), I);

    // A return carrying its tree (`return 8'(i)`) reads each iteration's value through it, in
    // an unrolled loop and in a real loop inside one.
    const auto tree_return = [] {
        auto ret = std::make_unique<ir::ReturnStatement>("8'(i)");
        // The tree reads i as a signed 32-bit signal and converts it to 8 bits without sign,
        // matching the text 8'(i).
        ret->value_tree = ir::make_convert(ir::make_signal("i", 32, true), 8, false);
        return ret;
    };
    // The outer Value4(8, ...) comes from the return width set above, the resize inside it from
    // the conversion in the tree.
    const std::string value0 = "core::Value4(8, core::ex::resize(core::ex::v(INT64_C(0), 32), 8, false))";
    const std::string value1 = "core::Value4(8, core::ex::resize(core::ex::v(INT64_C(1), 32), 8, false))";
    auto unrolled = upto("i", 2, body(if_stmt(y_is_i, body(tree_return()))));
    // A return leaves the function with or without a loop around it, so unlike a break it does not
    // prevent unrolling.
    const std::string text = gen.generate(*unrolled, 0);
    EXPECT_EQ(count(text, "if ("), 2u) << text;
    EXPECT_NE(text.find(") {\n    return " + value0 + ";\n}\nif ("), std::string::npos) << text;
    EXPECT_NE(text.find(") {\n    return " + value1 + ";\n}"), std::string::npos) << text;
    // With i set to 1 by hand, as in the second iteration, the return on its own must give the
    // same text as the second copy did.
    gen.scope.loop_var_values = {{"i", 1}};
    EXPECT_EQ(gen.generate_with_outer_substitutions(*tree_return(), 0), "return " + value1 + ";");
}

}  // namespace
}  // namespace korvel::codegen
