// Order of the combinational units in eval(): dependency order, source order
// among independent units, settling loops for units that depend on each other,
// and the fixed passes where dependencies cannot be seen.

#include <gtest/gtest.h>

#include "codegen/modules/combinational_order.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "korvel/ir/statements.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

std::set<std::string> names_of(const std::string& text) {
    std::set<std::string> names;
    expression_names(text, names);
    return names;
}

TEST(ExpressionNames, IdentifiersWithoutLiteralsAndSystemNames) {
    const std::vector<std::pair<std::string, std::set<std::string>>> cases = {
        {"a + b[3:0]", {"a", "b"}},
        {"{4'hdead_beef, x} ^ 8'sb1010_xz10", {"x"}},
        {"32'h DEAD + 'hff - 'd7 + '1 + y", {"y"}},
        {"$signed(s1_a) >>> s1_b[5:0]", {"s1_a", "s1_b"}},
        {"u0.y + bus.data.field", {"u0.y", "bus.data"}},
        {"pkg::CONST + int'(q) + 1.5e3", {"q"}},
        {"c ? \"text with a\" : d", {"c", "d"}},
        {"mem[(i + 37) % 256]", {"mem", "i"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(names_of(text), expected) << text;
    std::set<std::string> names, calls;
    expression_names("f(a) + g (b) + $clog2(c)", names, &calls);
    EXPECT_EQ(names, (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(calls, (std::set<std::string>{"f", "g"}));
}

CombinationalUnit unit(std::set<std::string> reads, std::set<std::string> writes) {
    CombinationalUnit u;
    u.reads = std::move(reads);
    u.writes = std::move(writes);
    return u;
}

TEST(OrderUnits, DependencyOrderSourceOrderAndLoops) {
    // 0 reads what 2 writes, 2 reads what 1 writes; 3 is independent; 4 and 5
    // read each other; 6 reads its own writes only.
    const std::vector<CombinationalUnit> units = {
        unit({"q"}, {"y"}), unit({"a"}, {"p"}), unit({"p"}, {"q"}), unit({"b"}, {"z"}),
        unit({"m"}, {"n"}), unit({"n"}, {"m"}), unit({"x", "a"}, {"x"}),
    };
    const std::vector<std::vector<size_t>> expected = {{1}, {2}, {0}, {3}, {4, 5}, {6}};
    EXPECT_EQ(order_units(units), expected);
    EXPECT_TRUE(order_units({}).empty());
}

std::string eval_body(const ir::Module& m) {
    const std::string text = ModuleCodeGenerator().generate_eval_method(m);
    const size_t open = text.find("void eval() {\n");
    return open == std::string::npos ? text : text.substr(open + 14);
}

// The eval() lines of a process that runs only when its inputs (values of at most
// 64 bits, kept as words) changed.
std::string gated(const std::string& method, const std::string& inputs) {
    return "        if (" + method + "_words_.changed(" + inputs + ")) {\n            " + method + "();\n            " +
           method + "_words_.take(" + inputs + ");\n        }\n";
}

TEST(EvalOrder, ChainWrittenInReverseRunsWritersFirst) {
    ir::Module m("m");
    for (const char* s : {"a", "p", "q", "y"}) m.add_signal(signal(s, 4));
    add_assign(m, sig("y", 4), op(ir::BinaryOp::Xor, sig("q", 4), num(4, 1)));
    add_assign(m, sig("q", 4), op(ir::BinaryOp::Add, sig("p", 4), num(4, 2)));
    add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(blocking("p", "a & 4'b0111"));
    EXPECT_EQ(eval_body(m), gated("eval_comb", "a_") + gated("eval_assign_1", "p_") + gated("eval_assign_0", "q_") +
                                "    }\n");
}

TEST(EvalOrder, ChildInstancesBetweenTheirConnections) {
    ir::Module m("top");
    for (const char* s : {"d", "m", "n", "z"}) m.add_signal(signal(s, 4));
    m.child_instances.push_back(child("u0", "inv"));
    m.child_instances.push_back(child("u1", "inv"));
    add_assign(m, "u0.a", "d", 4);
    add_assign(m, "m", "u0.y", 4);
    add_assign(m, "u1.a", "n", 4);
    add_assign(m, "z", "u1.y", 4);
    add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(blocking("n", "m + 4'd1"));
    // Assignments reading the module's own signals are gated; those reading a
    // child's outputs run every time.
    EXPECT_EQ(eval_body(m), gated("eval_assign_0", "d_") +
                                "        u0_.eval();\n"
                                "        eval_assign_1();\n" +
                                gated("eval_comb", "m_") + gated("eval_assign_2", "n_") +
                                "        u1_.eval();\n"
                                "        eval_assign_3();\n"
                                "    }\n");
}

TEST(EvalOrder, LoopsRepeatUntilSettledWithABound) {
    ir::Module m("lp");
    for (const char* s : {"osc", "r", "v", "a"}) m.add_signal(signal(s, 4));
    add_assign(m, sig("osc", 4), ir::make_unary(ir::UnaryOp::Not, sig("r", 4), 4, false));
    add_assign(m, "r", "osc", 4);
    add_assign(m, bit(sig("v", 4), 1), bit(sig("v", 4), 0));
    add_assign(m, bit(sig("v", 4), 0), bit(sig("a", 4), 0));
    const std::string body = eval_body(m);
    EXPECT_NE(body.find("        // Combinational loop through assign osc, assign r: repeated until its values "
                        "settle\n"
                        "        for (int pass_ = 1;; ++pass_) {\n"
                        "            const auto before_ = std::make_tuple(osc_, r_);\n"
                        "            eval_assign_0();\n"
                        "            eval_assign_1();\n"
                        "            if (core::same_values(before_, std::tie(osc_, r_))) break;\n"
                        "            if (pass_ == 102) {\n"),
              std::string::npos)
        << body;
    EXPECT_NE(body.find("Korvel Warning: combinational loop in module 'lp' through assign osc, assign r did not "
                        "settle after 102 passes at time \" << sim_time"),
              std::string::npos)
        << body;
    // v[0] = a[0] runs first; v[1] = v[0] reads the net it writes and is
    // repeated until it settles.
    EXPECT_LT(body.find("eval_assign_3();"), body.find("eval_assign_2();"));
    EXPECT_NE(body.find("// Combinational loop through assign v[1]"), std::string::npos) << body;
    EXPECT_NE(ModuleCodeGenerator().generate_header(m).find("#include \"korvel/core/settle.hpp\"\n"),
              std::string::npos);
}

// A process reading a few signals runs only when one of them changed since its
// last run; one with an effect of its own ($display, $random) or reading large
// arrays runs on every eval().
TEST(EvalOrder, ProcessesRunWhenTheirInputsChanged) {
    ir::Module m("m");
    for (const char* s : {"a", "b", "p", "q", "r"}) m.add_signal(signal(s, 4));
    m.add_signal(array_signal("mem", 4, {1024}));
    add_process(m, "gated", ir::ProcessKind::AlwaysComb).body.push_back(blocking("p", "a & b"));
    add_process(m, "shows", ir::ProcessKind::AlwaysComb)
        .body.push_back(std::make_unique<ir::TaskCallStatement>("$display", std::vector<std::string>{"a"}));
    add_process(m, "reads_array", ir::ProcessKind::AlwaysComb).body.push_back(blocking("r", "mem[a]"));
    add_process(m, "random", ir::ProcessKind::AlwaysComb).body.push_back(blocking("q", "$random ^ a"));
    m.add_signal(array_signal("small", 4, {4}));
    m.add_signal(signal("e", 4));
    add_assign(m, sig("e", 4), element("small", 4, 4, sig("a", 4)));  // an assignment reading an array runs every time
    EXPECT_EQ(eval_body(m), gated("eval_gated", "a_, b_") +
                                "        eval_shows();\n"
                                "        eval_reads_array();\n"
                                "        eval_random();\n"
                                "        eval_assign_0();\n"
                                "    }\n");
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_eval_input_declarations(m),
              "    core::WordWatch<2> eval_gated_words_;  // read by eval_gated() at its last run\n");
    const std::string header = gen.generate_header(m);
    EXPECT_NE(header.find("#include \"korvel/core/settle.hpp\"\n"), std::string::npos);
    EXPECT_NE(header.find("    // Inputs of combinational processes at their last run\n"
                          "    core::WordWatch<2> eval_gated_words_;"),
              std::string::npos)
        << header;
}

// A step right after a gated step that reads only some of that step's inputs is
// checked only when that step ran; a step reading anything else keeps its own
// test, and so does every step after it.
TEST(EvalOrder, StepsReadingFewerInputsNestInThePreviousStep) {
    ir::Module m("m");
    for (const char* s : {"a", "b", "c", "p", "y", "z", "w"}) m.add_signal(signal(s, 4));
    add_process(m, "all", ir::ProcessKind::AlwaysComb).body.push_back(blocking("p", "a & b"));
    add_assign(m, "y", "a", 4);
    add_assign(m, "z", "c", 4);
    add_assign(m, "w", "b", 4);
    EXPECT_EQ(eval_body(m),
              "        if (eval_all_words_.changed(a_, b_)) {\n"
              "            eval_all();\n"
              "            eval_all_words_.take(a_, b_);\n"
              "            if (eval_assign_0_words_.changed(a_)) {\n"
              "                eval_assign_0();\n"
              "                eval_assign_0_words_.take(a_);\n"
              "            }\n"
              "        }\n" +
                  gated("eval_assign_1", "c_") + gated("eval_assign_2", "b_") + "    }\n");
}

// A gate keeps the inputs of at most 64 bits as words and compares every other
// value (wider, real) through a kept copy.
TEST(EvalOrder, GatesKeepNarrowInputsAsWords) {
    ir::Module m("m");
    for (const auto& [name, width] : std::vector<std::pair<const char*, uint32_t>>{
             {"a", 1}, {"b", 64}, {"c", 65}, {"p", 8}})
        m.add_signal(signal(name, width));
    ir::Signal r = signal("r", 64);
    r.data_type = ir::DataType::Real;
    m.add_signal(r);
    add_process(m, "mix", ir::ProcessKind::AlwaysComb).body.push_back(blocking("p", "a ^ b[7:0] ^ c[7:0] ^ r"));
    EXPECT_EQ(eval_body(m),
              "        if (eval_mix_words_.changed(a_, b_) || !eval_mix_inputs_ || !core::same_values(*eval_mix_inputs_, "
              "std::tie(c_, r_))) {\n"
              "            eval_mix();\n"
              "            eval_mix_words_.take(a_, b_);\n"
              "            core::take_values(eval_mix_inputs_, std::tie(c_, r_));\n"
              "        }\n"
              "    }\n");
    EXPECT_EQ(ModuleCodeGenerator().generate_eval_input_declarations(m),
              "    core::WordWatch<2> eval_mix_words_;  // read by eval_mix() at its last run\n"
              "    std::optional<decltype(std::make_tuple(c_, r_))> eval_mix_inputs_;  // read by eval_mix() at its last "
              "run\n");
}

// Consecutive assignments and processes without gates of their own (they read
// arrays) run together when one comparison of everything they read is cheap
// enough; a unit with an effect ends the run, and a run over large arrays, like
// a single unit, runs every time.
TEST(EvalOrder, RunsOverArraysShareOneGate) {
    ir::Module m("m");
    m.add_signal(array_signal("s", 4, {4}));
    m.add_signal(array_signal("a", 4, {2}));
    m.add_signal(array_signal("big", 4, {4096}));
    for (const char* s : {"y", "z", "k", "w"}) m.add_signal(signal(s, 4));
    add_assign(m, sig("y", 4), op(ir::BinaryOp::Add, element("a", 2, 4, num(32, 0)), element("a", 2, 4, num(32, 1))));  // 0: after both writers of a
    add_assign(m, element("a", 2, 4, num(32, 0)), op(ir::BinaryOp::Xor, element("s", 4, 4, num(32, 0)), element("s", 4, 4, num(32, 3))));
    add_assign(m, element("a", 2, 4, num(32, 1)), element("s", 4, 4, num(32, 1)));
    add_process(m, "shows", ir::ProcessKind::AlwaysComb)
        .body.push_back(std::make_unique<ir::TaskCallStatement>("$display", std::vector<std::string>{"y"}));
    add_assign(m, sig("z", 4), element("big", 4096, 4, num(32, 0)));
    add_assign(m, sig("w", 4), op(ir::BinaryOp::Xor, element("big", 4096, 4, num(32, 1)), element("big", 4096, 4, num(32, 2))));
    add_assign(m, sig("k", 4), element("s", 4, 4, num(32, 2)));
    // The arrays it reads are watched; so is a, which the run writes itself (a
    // value put into it from outside is replaced by the next run).
    const std::string run =
        "        if (eval_run_0_a_watch_.changed(a_) || eval_run_0_s_watch_.changed(s_)) {\n"
        "            eval_assign_1();\n"
        "            eval_assign_2();\n"
        "            eval_assign_0();\n"
        "            eval_run_0_a_watch_.take(a_);\n"
        "            eval_run_0_s_watch_.take(s_);\n"
        "        }\n";
    EXPECT_EQ(eval_body(m), run +
                                "        eval_shows();\n"
                                "        eval_assign_3();\n"
                                "        eval_assign_4();\n"
                                "        eval_assign_5();\n"
                                "    }\n");
    EXPECT_EQ(ModuleCodeGenerator().generate_eval_input_declarations(m),
              "    core::ArrayWatch<std::remove_cvref_t<decltype(a_)>> eval_run_0_a_watch_;  // a read by the run of 3 "
              "units starting with assign a[0] at its last run\n"
              "    core::ArrayWatch<std::remove_cvref_t<decltype(s_)>> eval_run_0_s_watch_;  // s read by the run of 3 "
              "units starting with assign a[0] at its last run\n");
    // The run's units are declared to be inlined into eval(), the units run on their
    // own are not; nor is a single clocked process, while several are (into eval_ff()).
    const ModuleCodeGenerator gen;
    auto declarations = [&gen, &m] {
        return gen.mark_inlined_run_methods(m, gen.generate_continuous_assign_declarations(m) +
                                                   gen.generate_process_declarations(m));
    };
    add_process(m, "tick", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(blocking("k", "4'd1"));
    const std::string inlined = "    [[gnu::always_inline]] inline void ";
    std::string text = declarations();
    for (const char* unit : {"eval_assign_0", "eval_assign_1", "eval_assign_2"})
        EXPECT_NE(text.find(inlined + unit + "();\n"), std::string::npos) << unit << "\n" << text;
    for (const char* unit : {"eval_assign_3", "eval_assign_4", "eval_assign_5", "eval_shows", "eval_ff_tick"})
        EXPECT_NE(text.find("    void " + std::string(unit) + "();\n"), std::string::npos) << unit << "\n" << text;
    add_process(m, "tock", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(blocking("w", "4'd2"));
    text = declarations();
    for (const char* unit : {"eval_ff_tick", "eval_ff_tock"})
        EXPECT_NE(text.find(inlined + unit + "();\n"), std::string::npos) << unit << "\n" << text;
}

// Units whose effects cannot be seen keep the fixed passes of the earlier
// evaluation: every process in source order, assignments, children, and the
// assignments again.
TEST(EvalOrder, OpaqueUnitsKeepTheFixedPasses) {
    using Make = std::unique_ptr<ir::Statement> (*)();
    const std::vector<std::pair<std::string, Make>> cases = {
        {"system task with effects",
         []() -> std::unique_ptr<ir::Statement> {
             return std::make_unique<ir::TaskCallStatement>("$readmemh", std::vector<std::string>{"\"f\"", "q"});
         }},
        {"DPI import", [] { return blocking("q", "c_model(a)"); }},
        {"forever loop", []() -> std::unique_ptr<ir::Statement> { return std::make_unique<ir::ForeverLoopStatement>(); }},
    };
    for (const auto& [what, make] : cases) {
        ir::Module m("m");
        for (const char* s : {"a", "q", "y"}) m.add_signal(signal(s, 4));
        m.dpi_imports.emplace_back();
        m.dpi_imports.back().name = "c_model";
        add_assign(m, "y", "q", 4);
        add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(make());
        EXPECT_EQ(eval_body(m),
                  "        eval_comb();\n"
                  "        eval_assign_0();\n"
                  "        // Pass 2: propagate child outputs through assigns\n"
                  "        eval_assign_0();\n"
                  "    }\n")
            << what;
    }
}

}  // namespace
}  // namespace korvel::codegen
