// Loop-header analysis, the unrolling decision, unrolled bodies and real loops.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/statements/statement_code_generator.hpp"
#include "statement_builders.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;
using Gen = StatementCodeGenerator;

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
    const std::vector<Case> cases = {
        {"(i <= 3)", true, 3, true, true},        {"(i > 0)", true, 0, false, false},
        {"(i __slt 4)", true, 4, false, true},    {"core::Logic4((i < 4))", true, 4, false, true},
        {"(i >= (2 + 1))", true, 3, true, false}, {"(j < 8)", false, 0, false, true},
        {"(i < N)", false, 0, false, true},
    };
    for (const auto& c : cases) {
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
    EXPECT_EQ(Gen::parse_loop_step("i++, j--", "i"), 1);
    EXPECT_EQ(Gen::parse_loop_step("i++, j--", "j"), -1);
    EXPECT_EQ(Gen::parse_loop_step("i = i * 2", "i"), 1);
    EXPECT_EQ(Gen::parse_loop_step("i = i + 0", "i"), 0);
    EXPECT_EQ(extract_loop_vars_from_step("i++, --j, k = k + 1, i += 2"), (std::vector<std::string>{"i", "j", "k"}));

    EXPECT_EQ(Gen::parse_loop_init("8'd3"), 3);
    EXPECT_EQ(Gen::parse_loop_init("i = 2, j = 10"), 2);
    EXPECT_EQ(error_of([] { Gen::parse_loop_init("i"); }), "Cannot parse loop initial value: i");

    EXPECT_EQ(Gen::substitute_loop_var("a[i] + i_x + ii", "i", -2), "a[-2] + i_x + ii");
    EXPECT_EQ(Gen::substitute_loop_var("s.i + xi", "i", 4), "s.4 + xi");
    EXPECT_EQ(Gen::substitute_loop_var("i", "", 4), "i");
}

TEST(LoopHeader, CountingSteps) {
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
    auto doubling = for_stmt("i", "1", "(i < 200)", "i = (i * 3)", body(blocking("y", "i")));
    EXPECT_EQ(gen.generate(*doubling, 0), "for ([[maybe_unused]] int i = 1; (i < 200); i = (i * 3)) {\n    y_ = i;\n}");
}

TEST(LoopHeader, BreakAndContinueSearch) {
    auto in_if = if_stmt("c", body(break_stmt()));
    EXPECT_TRUE(Gen::contains_break_or_continue(*in_if));
    std::vector<ir::CaseItem> items;
    items.push_back(case_item({"1"}, body(std::make_unique<ir::ContinueStatement>())));
    auto in_case = case_stmt("s", std::move(items));
    EXPECT_TRUE(Gen::contains_break_or_continue(*in_case));
    auto in_loop = for_stmt("j", "0", "(j < 2)", "j++", body(break_stmt()));
    EXPECT_FALSE(Gen::contains_break_or_continue(*in_loop));
}

TEST(ForStatement, UnrollsConstantLoops) {
    StatementCodeGenerator gen = make_generator();
    auto up = for_stmt("i", "0", "(i < 4)", "i++", body(blocking("x[i]", "1")));
    EXPECT_EQ(gen.generate(*up, 1),
              "    x_.set_bit(0, core::Logic4State::ONE);\n    x_.set_bit(1, core::Logic4State::ONE);\n"
              "    x_.set_bit(2, core::Logic4State::ONE);\n    x_.set_bit(3, core::Logic4State::ONE);");
    auto down = for_stmt("i", "3", "(i > 0)", "i--", body(blocking("mem[i]", "i")));
    EXPECT_EQ(gen.generate(*down, 0), "mem_[3] = 3;\nmem_[2] = 2;\nmem_[1] = 1;");
    auto none = for_stmt("i", "5", "(i < 5)", "i++", body(blocking("x", "i")));
    EXPECT_EQ(gen.generate(*none, 0), "");
    auto two_vars = for_stmt("i", "i = 0, j = 10", "(i < 3)", "i++, j--", body(blocking("mem[i]", "j")));
    EXPECT_EQ(gen.generate(*two_vars, 0), "mem_[0] = 10;\nmem_[1] = 9;\nmem_[2] = 8;");
    EXPECT_TRUE(gen.scope.loop_var_values.empty());
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);
    EXPECT_EQ(gen.scope.local_names.count("j"), 0u);
    EXPECT_EQ(gen.scope.unroll_depth, 0);
}

TEST(ForStatement, RealLoopWhenUnrollingIsNotPossible) {
    StatementCodeGenerator gen = make_generator();
    auto with_break = for_stmt("i", "0", "(i < 4)", "i++", body(if_stmt("(x == i)", body(break_stmt()))));
    EXPECT_EQ(gen.generate(*with_break, 0).find("for ([[maybe_unused]] int i = 0; (i < 4); i++) {\n"), 0u);
    auto unknown_bound = for_stmt("i", "0", "(i < n)", "i++", body(blocking("y", "i")));
    EXPECT_EQ(gen.generate(*unknown_bound, 1),
              "    for ([[maybe_unused]] int i = 0; (i < n_); i++) {\n        y_ = i;\n    }");
    auto signed_cond = for_stmt("i", "8'd3", "(i __slt n)", "i = $signed(i) + 1", body());
    EXPECT_EQ(gen.generate(*signed_cond, 0), "for ([[maybe_unused]] int i = 3; (i < n_); i = i + 1) {\n}");
    // A break inside a nested loop belongs to that loop: the outer loop unrolls.
    auto nested_break = for_stmt("i", "0", "(i < 2)", "i++",
                                 body(for_stmt("j", "0", "(j < 4)", "j++", body(break_stmt()))));
    const std::string text = gen.generate(*nested_break, 0);
    EXPECT_EQ(text.find("int i"), std::string::npos) << text;
    EXPECT_NE(text.find("for ([[maybe_unused]] int j = 0; (j < 4); j++) {"), std::string::npos) << text;
}

// An inner loop that declares the outer loop's variable again hides it: when the outer loop
// is unrolled and the inner one stays a loop, the inner header and body keep their own
// variable (replacing it by the outer value wrote `for (int i = 0; (0 < 2); 0++)`), and the
// outer value comes back after the inner loop.
TEST(ForStatement, InnerLoopVariableHidesTheUnrolledOuterOne) {
    StatementCodeGenerator gen = make_generator();
    ir::StatementList outer_body;
    outer_body.push_back(for_stmt("i", "0", "(i < 20000)", "i++", body(blocking("y", "i"))));
    outer_body.push_back(blocking("x", "i"));
    auto nest = for_stmt("i", "0", "(i < 2)", "i++", std::move(outer_body));
    const std::string text = gen.generate(*nest, 0);
    EXPECT_EQ(text,
              "for ([[maybe_unused]] int i = 0; (i < 20000); i++) {\n    y_ = i;\n}\nx_ = 0;\n"
              "for ([[maybe_unused]] int i = 0; (i < 20000); i++) {\n    y_ = i;\n}\nx_ = 1;");
}

TEST(ForStatement, LoopWithoutItsOwnVariableDeclaresNone) {
    // `for (;;) ...` and `for (; i < n; i++)` over an outside variable.
    StatementCodeGenerator gen = make_generator();
    auto endless = for_stmt("", "", "", "", body(blocking("y", "1")));
    EXPECT_EQ(gen.generate(*endless, 0), "for (; ; ) {\n    y_ = 1;\n}");
}

TEST(ForStatement, TooManyIterationsBecomeARealLoop) {
    StatementCodeGenerator gen = make_generator();
    auto just_fits = for_stmt("i", "0", "(i < 64)", "i++", body());
    EXPECT_EQ(gen.generate(*just_fits, 0), "");
    auto limit = for_stmt("i", "0", "(i < 65)", "i++", body());
    EXPECT_EQ(gen.generate(*limit, 0), "for ([[maybe_unused]] int i = 0; (i < 65); i++) {\n}");
    // 64 iterations of a body of 65 statements exceed the statement budget.
    ir::StatementList wide;
    for (int k = 0; k < 65; ++k) wide.push_back(blocking("y", "i"));
    auto many_statements = for_stmt("i", "0", "(i < 64)", "i++", std::move(wide));
    EXPECT_EQ(gen.generate(*many_statements, 0).find("for ([[maybe_unused]] int i = 0; (i < 64); i++) {\n"), 0u);
    // Nested bodies count: 8 iterations of 8 inner iterations unroll, and so does the
    // inner loop of 64 each; 65 inner iterations stay a loop inside the unrolled outer one.
    auto nested_fits = for_stmt("i", "0", "(i < 8)", "i++",
                                body(for_stmt("j", "0", "(j < 64)", "j++", body(blocking("y", "(i + j)")))));
    EXPECT_EQ(gen.generate(*nested_fits, 0).find("for ("), std::string::npos);
    auto big = for_stmt("i", "0", "(i < 16384)", "i++", body(blocking("mem[i]", "0")));
    EXPECT_EQ(gen.generate(*big, 0), "for ([[maybe_unused]] int i = 0; (i < 16384); i++) {\n    mem_[i] = 0;\n}");
    auto nested = for_stmt("i", "0", "(i < 2)", "i++",
                           body(for_stmt("j", "0", "(j < 20000)", "j++", body(blocking("y", "(i + j)")))));
    const std::string text = gen.generate(*nested, 0);
    EXPECT_NE(text.find("for ([[maybe_unused]] int j = 0; (j < 20000); j++) {\n    y_ = (0 + j);\n}"),
              std::string::npos)
        << text;
}

TEST(ForStatement, ErrorMessages) {
    StatementCodeGenerator gen = make_generator();
    auto zero_step = for_stmt("i", "0", "(i < 4)", "i = i + 0", body());
    EXPECT_EQ(error_of([&] { gen.generate(*zero_step, 0); }), "Loop step cannot be zero");
    // A start known only at run time makes a real loop, not an error.
    auto signal_start = for_stmt("i", "n", "(i < 4)", "i++", body());
    EXPECT_EQ(gen.generate(*signal_start, 0),
              "for ([[maybe_unused]] int i = static_cast<int>((n_).to_uint64()); (i < 4); i++) {\n}");
    auto nested_signal_start =
        for_stmt("i", "0", "(i < 1)", "i++", body(for_stmt("j", "n", "(j < 2)", "j++", body(blocking("y", "j")))));
    EXPECT_EQ(gen.generate(*nested_signal_start, 0),
              "for ([[maybe_unused]] int j = static_cast<int>((n_).to_uint64()); (j < 2); j++) {\n    y_ = j;\n}");
    auto nested_zero = for_stmt("i", "0", "(i < 2)", "i++", body(for_stmt("j", "0", "(j < 2)", "j = j - 0", body())));
    EXPECT_EQ(error_of([&] { gen.generate(*nested_zero, 0); }), "Nested loop step cannot be zero");
}

TEST(ForStatement, NestedLoops) {
    StatementCodeGenerator gen = make_generator();
    // The inner bound depends on the outer variable: 0, 1 and 2 iterations.
    auto triangle = for_stmt("i", "0", "(i < 3)", "i++",
                             body(for_stmt("j", "0", "(j < i)", "j++", body(blocking("mem[((i * 4) + j)]", "1")))));
    // Each outer iteration contributes one piece; the first one is empty.
    EXPECT_EQ(gen.generate(*triangle, 0), "\nmem_[((1 * 4) + 0)] = 1;\nmem_[((2 * 4) + 0)] = 1;\nmem_[((2 * 4) + 1)] = 1;");
    // A third level may name the outermost variable in its condition.
    auto three = for_stmt(
        "i", "0", "(i < 2)", "i++",
        body(for_stmt("j", "0", "(j < 2)", "j++", body(for_stmt("k", "0", "(k < i)", "k++", body(nonblocking("q", "k")))))));
    EXPECT_EQ(gen.generate(*three, 0), "\n\nq_next_ = 0;\nq_next_ = 0;");
    // A nested non-blocking write lands in the next-state buffer.
    auto nb = for_stmt("i", "0", "(i < 2)", "i++", body(for_stmt("j", "0", "(j < 2)", "j++", body(nonblocking("x[j]", "1")))));
    EXPECT_EQ(gen.generate(*nb, 0), "x_next_.set_bit(0, 1);\nx_next_.set_bit(1, 1);\nx_next_.set_bit(0, 1);\nx_next_.set_bit(1, 1);");
}

TEST(ForStatement, UnrolledBodies) {
    StatementCodeGenerator gen = make_generator();
    auto ifs = for_stmt("i", "0", "(i < 2)", "i++", body(if_stmt("x[i]", body(blocking("y", "i")))));
    const std::string if_text = gen.generate(*ifs, 0);
    EXPECT_NE(if_text.find("    y_ = 0;\n}\nif ("), std::string::npos) << if_text;
    EXPECT_EQ(if_text.find("increment"), std::string::npos);

    std::vector<ir::CaseItem> items;
    items.push_back(case_item({"1", "2"}, body(blocking("y", "i"))));
    auto cases = for_stmt("i", "0", "(i < 1)", "i++", body(case_stmt("x", std::move(items))));
    EXPECT_EQ(gen.generate(*cases, 0),
              "if (sv_case_match(x_, 1)) {\n    y_ = 0;\n} else if (sv_case_match(x_, 2)) {\n    y_ = 0;\n}");

    auto decls = for_stmt("i", "0", "(i < 2)", "i++", body(decl("t", "int", 32, "i"), decl("u", "int", 32)));
    EXPECT_EQ(gen.generate(*decls, 0),
              "[[maybe_unused]] int t = 0;\n[[maybe_unused]] int u = 0;\nt = 1;\n/* skipped orphaned loop var: u */");

    // A call passes the loop variable's value of the iteration.
    gen.tables.module_function_arg_widths["show"] = {32};
    gen.tables.module_function_arg_dirs["show"] = {ir::kArgInput};
    auto show = std::make_unique<ir::TaskCallStatement>("show", std::vector<std::string>{"i"});
    show->arg_trees = {ir::CallArgument{ir::kArgInput, ir::make_signal(ir::kFormalArgument, 32, true),
                                        ir::make_signal("i", 32, true)}};
    auto loops = for_stmt("i", "0", "(i < 1)", "i++", body(std::move(show)));
    EXPECT_EQ(gen.generate(*loops, 0), "show(core::ex::Arg{core::ex::v(INT64_C(0), 32)});");
}

TEST(ForStatement, UnrolledAssignmentForms) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.signal_widths["w"] = 32;
    gen.tables.signal_widths["a"] = 3;
    gen.tables.signal_widths["b"] = 5;
    auto run = [&](ir::StatementList loop_body) {
        return gen.generate(*for_stmt("i", "0", "(i < 1)", "i++", std::move(loop_body)), 0);
    };
    EXPECT_EQ(run(body(blocking("w[(i * 8) +: 4]", "y"))), "w_.set_slice_up((0 * 8), 4, y_);");
    EXPECT_EQ(run(body(blocking("w[i +: 4]", "(y >> 1)"))), "w_.set_slice_up(0, 4, core::Value4(4, (y_ >> 1)));");
    EXPECT_EQ(run(body(blocking("w[i +: 8][3:0]", "y"))),
              "{ auto __ips_t = w_.slice_up(0, 8); __ips_t.set_slice(3, 0, y_); w_.set_slice_up(0, 8, __ips_t); }");
    EXPECT_EQ(run(body(blocking("w[i +: 8][2]", "1"))), "w_.set_bit((0) + 2, core::Logic4State::ONE);");
    EXPECT_EQ(run(body(blocking("w[(i + 7):i]", "y"))), "w_.set_slice((0 + 7), 0, y_);");
    EXPECT_EQ(run(body(blocking("mem[i]", "y"))), "mem_[0] = y_;");
    EXPECT_EQ(run(body(nonblocking("mem[i]", "y"))), "mem_next_[0] = y_;");
    EXPECT_EQ(run(body(nonblocking("w[i +: 4]", "y"))), "w_next_.set_slice_up(0, 4, y_);");
    EXPECT_EQ(run(body(nonblocking("{a, b}", "y"))),
              "{\n    auto __concat_tmp = y_;\n    a_next_ = __concat_tmp.slice(7, 5);\n"
              "    b_next_ = __concat_tmp.slice(4, 0);\n}");
    EXPECT_EQ(run(body(blocking("{a, b}", "y"))),
              "{\n    auto __concat_tmp = y_;\n    a_ = __concat_tmp.slice(7, 5);\n    b_ = __concat_tmp.slice(4, 0);\n}");
}

TEST(ForStatement, LoopUnrolledInsideARealLoopKeepsTheOuterValues) {
    StatementCodeGenerator gen = make_generator();
    auto outer = for_stmt(
        "i", "0", "(i < 1)", "i++",
        body(for_stmt("j", "0", "(j < n)", "j++",
                      body(for_stmt("k", "0", "(k < 2)", "k++", body(blocking("mem[(i + k)]", "j"))),
                           blocking("y", "i")))));
    EXPECT_EQ(gen.generate(*outer, 0),
              "for ([[maybe_unused]] int j = 0; (j < n_); j++) {\n    mem_[(0 + 0)] = j;\n    mem_[(0 + 1)] = j;\n"
              "    y_ = 0;\n}");
    EXPECT_TRUE(gen.scope.loop_var_values.empty());
}

TEST(RealForLoop, OuterValuesAndDeclarations) {
    StatementCodeGenerator gen = make_generator();
    gen.scope.loop_var_values = {{"k", 3}};
    auto loop = for_stmt("i", "0", "(i < k)", "i++",
                         body(blocking("y", "mem[k]"), decl("t", "int", 32, "0"), decl("t", "int", 32, "0"),
                              decl("t", "int", 32), break_stmt()));
    EXPECT_EQ(gen.generate_actual_for_loop(*loop, 0),
              "for ([[maybe_unused]] int i = 0; (i < 3); i++) {\n    y_ = mem_[3];\n    [[maybe_unused]] int t = 0;\n"
              "    t = 0;\n    /* skipped duplicate var: t */\n    break;\n}");
    EXPECT_EQ(gen.scope.local_names.count("i"), 0u);

    auto branches = if_stmt("(y == k)", body(std::make_unique<ir::ReturnStatement>("(k + 1)")), body(break_stmt()));
    EXPECT_EQ(gen.generate_with_outer_substitutions(*branches, 1),
              "    if ((y_ == 3)) {\n        return (3 + 1);\n    } else {\n        break;\n    }");
}

// Element `index` of `mem` (declared [low:high]) as a tree.
ir::ExprPtr mem_element(ir::ExprPtr index, int32_t low, int32_t high) {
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
    auto s = std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
    s->lhs_tree = std::move(lhs_tree);
    s->rhs_tree = std::move(rhs_tree);
    return s;
}

// A real loop whose header bounds its variable inside the array's range, and whose body
// never writes it, reads and writes the elements it indexes with no bounds test, and its
// four-state paths copy the variable; any other loop keeps the checked element access.
TEST(RealForLoop, ElementsIndexedInsideTheArrayNeedNoBoundsTest) {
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
        {"0", "(i < 16)", nullptr, "i++", 0, 15, false, false, ""},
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
        ir::StatementList loop_body;
        const ir::ExprPtr y = ir::make_signal("y", 8, false);
        loop_body.push_back(tree_blocking("y", y, "(mem[i] ^ y)",
                                          ir::make_binary(ir::BinaryOp::Xor, mem_element(var, c.low, c.high), y, 8,
                                                          false)));
        loop_body.push_back(tree_blocking("mem[i]", mem_element(var, c.low, c.high), "(y + 1)",
                                          ir::make_binary(ir::BinaryOp::Add, ir::make_signal("y", 8, false),
                                                          ir::make_constant(8, 1, false), 8, false)));
        if (c.writes_variable)
            loop_body.push_back(tree_blocking("i", var, "(i + 1)",
                                              ir::make_binary(ir::BinaryOp::Add, var, ir::make_constant(32, 1, true),
                                                              32, true)));
        auto loop = for_stmt("i", c.init, c.cond, c.step, std::move(loop_body));
        loop->condition_tree = c.cond_tree;
        const std::string text = gen.generate_actual_for_loop(*loop, 0);
        const std::string label = c.init + "; " + c.cond + "; " + c.step;
        // Only a variable the body never writes may be read through a copy.
        EXPECT_EQ(text.find("[&, i]() KORVEL_FOUR_STATE_PATH") != std::string::npos, c.ranged) << label << "\n" << text;
        if (c.offset.empty()) {
            EXPECT_EQ(text.find("_inside("), std::string::npos) << label << "\n" << text;
        } else {
            EXPECT_NE(text.find("core::ex::element_known_inside(mem_, " + c.offset + ", 8)"), std::string::npos)
                << label << "\n" << text;
            EXPECT_NE(text.find("core::ex::at_inside(&mem_, " + c.offset + ")"), std::string::npos)
                << label << "\n" << text;
        }
        EXPECT_TRUE(gen.scope.loop_var_ranges.empty()) << label;
    }
}

TEST(ForStatement, UnrolledReturnsUseTheIterationValue) {
    StatementCodeGenerator gen = make_generator();
    gen.tables.return_width = 8;
    auto loop = for_stmt("i", "0", "(i < 2)", "i++", body(if_stmt("(y == i)", body(std::make_unique<ir::ReturnStatement>("i")))));
    EXPECT_EQ(gen.generate(*loop, 1),
              "    if ((y_ == 0)) {\n        return core::Value4(8, 0);\n    }\n"
              "    if ((y_ == 1)) {\n        return core::Value4(8, 1);\n    }");

    // A return carrying its tree (`return 8'(i)`) reads each iteration's value through it, in
    // an unrolled loop and in a real loop inside one.
    const auto tree_return = [] {
        auto ret = std::make_unique<ir::ReturnStatement>("8'(i)");
        ret->value_tree = ir::make_convert(ir::make_signal("i", 32, true), 8, false);
        return ret;
    };
    const std::string value0 = "core::Value4(8, core::ex::resize(core::ex::v(INT64_C(0), 32), 8, false))";
    const std::string value1 = "core::Value4(8, core::ex::resize(core::ex::v(INT64_C(1), 32), 8, false))";
    auto unrolled = for_stmt("i", "0", "(i < 2)", "i++", body(if_stmt("(y == i)", body(tree_return()))));
    EXPECT_EQ(gen.generate(*unrolled, 0),
              "if ((y_ == 0)) {\n    return " + value0 + ";\n}\nif ((y_ == 1)) {\n    return " + value1 + ";\n}");
    gen.scope.loop_var_values = {{"i", 1}};
    EXPECT_EQ(gen.generate_with_outer_substitutions(*tree_return(), 0), "return " + value1 + ";");
}

}  // namespace
}  // namespace korvel::codegen
