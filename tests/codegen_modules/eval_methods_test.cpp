// eval_ff() with edge detection, eval(), initial() and the process generator.

#include <gtest/gtest.h>

#include <stdexcept>

#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/process_code_generator.hpp"
#include "codegen/expressions/uncovered_expression.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// Builds small modules in memory, hands them to ModuleCodeGenerator or ProcessCodeGenerator and
// compares the C++ text that comes back. Many comparisons cover a whole method, so indentation,
// line order and the wording of the generated comments all count; longer or partly open texts are
// searched for fragments instead. The fixed opening and closing of eval_ff() and the opening of
// eval() are shared constants, which leaves the tests to spell out only the lines in between.
const std::string kEvalFfHead =
    "    /**\n"
    "     * @brief Evaluate sequential logic with edge detection\n"
    "     *\n"
    "     * Reads clock/reset signals from member variables, detects edges\n"
    "     * using internally stored previous values, and calls always_ff\n"
    "     * process methods. Also forwards eval_ff() to child instances.\n"
    "     */\n"
    "    bool eval_ff() {\n"
    "        bool edge_fired_ = false;\n";
// The returned flag starts false in the head and is set in between by a process that ran or a
// child that returned true.
const std::string kEvalFfTail = "        return edge_fired_;\n    }\n";

// Stops at the opening brace. The tests append the closing line themselves, so an empty module
// expects just this text and the brace.
const std::string kEvalHead =
    "    /**\n"
    "     * @brief Evaluate all combinational logic\n"
    "     *\n"
    "     * Calls all always_comb/always_latch process methods,\n"
    "     * continuous assignment methods, and child module eval().\n"
    "     */\n"
    "    void eval() {\n";

// The clock is sampled once, compared with the value kept from the last call, and stored only
// after the process call. Storing it earlier would make both sides equal and hide the edge. With 0
// kept and 1 sampled, !0 && 1 runs eval_ff_blk(); on the next call with the clock still 1, !1 && 1
// does not.
TEST(EvalFf, SingleClockedProcess) {
    ir::Module m("m");
    add_process(m, "blk", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_method(m), kEvalFfHead +
                                                  "        bool clk_curr = clk_.is_one();\n"
                                                  "        if ((!clk_edge_prev_ && clk_curr)) {\n"
                                                  "            eval_ff_blk();\n"
                                                  "            edge_fired_ = true;\n"
                                                  "        }\n"
                                                  "        clk_edge_prev_ = clk_curr;\n" +
                                                  kEvalFfTail);
}

// The samples and the final stores come out sorted by name (a, bus_clk, clk, rst_n), while the
// process calls keep the order in which the processes were added.
TEST(EvalFf, ResetsLevelsInterfacesAndChildren) {
    ir::Module m("m");
    // Two edges in one list are joined with ||, so either a rising clk or a falling rst_n (1 kept,
    // 0 sampled) runs the process.
    add_process(m, "regs", ir::ProcessKind::AlwaysFF, {posedge("clk"), negedge("rst_n")});
    // Once a list holds an edge, its level entries drop out of the test: no b_curr is sampled, and
    // a change of b alone does not run the process here.
    add_process(m, "mixed", ir::ProcessKind::Always, {posedge("a"), level("b")});
    // With only level entries there is no edge to compare, so the call is unconditional and
    // edge_fired_ becomes true on every eval_ff() of this module.
    add_process(m, "levels", ir::ProcessKind::AlwaysFF, {level("x")});
    // An always_ff with an empty list gets no call in the expected text, unlike the level-only
    // process before it.
    add_process(m, "none", ir::ProcessKind::AlwaysFF);
    // The value is read through the interface as bus_.clk_, but the local and stored names use
    // bus_clk, because a dot cannot be part of a C++ identifier. Both edges reduce to an
    // inequality, true for 0 to 1 and for 1 to 0.
    add_process(m, "both", ir::ProcessKind::AlwaysFF, {entry(sig("bus.clk", 1), ir::EdgeType::BothEdges)});
    add_process(m, "comb", ir::ProcessKind::AlwaysComb, {level("c")});
    // The child is called after the parent's processes and stores, whether or not an edge fired
    // here. Its result can only set edge_fired_, never clear it.
    m.child_instances.push_back(child("u0", "leaf"));
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_method(m),
              kEvalFfHead +
                  "        bool a_curr = a_.is_one();\n"
                  "        bool bus_clk_curr = bus_.clk_.is_one();\n"
                  "        bool clk_curr = clk_.is_one();\n"
                  "        bool rst_n_curr = rst_n_.is_one();\n"
                  "        if ((!clk_edge_prev_ && clk_curr) || (rst_n_edge_prev_ && !rst_n_curr)) {\n"
                  "            eval_ff_regs();\n"
                  "            edge_fired_ = true;\n"
                  "        }\n"
                  "        if ((!a_edge_prev_ && a_curr)) {\n"
                  "            eval_ff_mixed();\n"
                  "            edge_fired_ = true;\n"
                  "        }\n"
                  "        eval_ff_levels();\n"
                  "        edge_fired_ = true;\n"
                  "        if ((bus_clk_edge_prev_ != bus_clk_curr)) {\n"
                  "            eval_ff_both();\n"
                  "            edge_fired_ = true;\n"
                  "        }\n"
                  "        a_edge_prev_ = a_curr;\n"
                  "        bus_clk_edge_prev_ = bus_clk_curr;\n"
                  "        clk_edge_prev_ = clk_curr;\n"
                  "        rst_n_edge_prev_ = rst_n_curr;\n"
                  "        if (u0_.eval_ff()) edge_fired_ = true;\n" +
                  kEvalFfTail);
}

// Consecutive processes waiting for the same edges share one test of them; a
// process on other edges in between keeps the source order.
TEST(EvalFf, ProcessesOnOneEdgeShareItsTest) {
    ir::Module m("m");
    add_process(m, "p0", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    add_process(m, "p1", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    add_process(m, "n0", ir::ProcessKind::AlwaysFF, {negedge("clk")});
    // Waits for the same edge as p0 and p1, but n0 stands in between, so the test is written
    // again. Both copies see the same values, since clk_edge_prev_ is stored only after the last
    // process.
    add_process(m, "p2", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // Level-only processes are not grouped, even with equal lists: l0 and l1 each get their own
    // call and their own setting of the flag.
    add_process(m, "l0", ir::ProcessKind::AlwaysFF, {level("x")});
    add_process(m, "l1", ir::ProcessKind::AlwaysFF, {level("x")});
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_method(m), kEvalFfHead +
                                                  "        bool clk_curr = clk_.is_one();\n"
                                                  "        if ((!clk_edge_prev_ && clk_curr)) {\n"
                                                  "            eval_ff_p0();\n"
                                                  "            eval_ff_p1();\n"
                                                  "            edge_fired_ = true;\n"
                                                  "        }\n"
                                                  "        if ((clk_edge_prev_ && !clk_curr)) {\n"
                                                  "            eval_ff_n0();\n"
                                                  "            edge_fired_ = true;\n"
                                                  "        }\n"
                                                  "        if ((!clk_edge_prev_ && clk_curr)) {\n"
                                                  "            eval_ff_p2();\n"
                                                  "            edge_fired_ = true;\n"
                                                  "        }\n"
                                                  "        eval_ff_l0();\n"
                                                  "        edge_fired_ = true;\n"
                                                  "        eval_ff_l1();\n"
                                                  "        edge_fired_ = true;\n"
                                                  "        clk_edge_prev_ = clk_curr;\n" +
                                                  kEvalFfTail);
}

TEST(EvalFf, ModuleWithoutClocksOnlyReturns) {
    ir::Module m("m");
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_eval_ff_method(m), kEvalFfHead + kEvalFfTail);
}

// settled() holds while no clock moved since eval_ff() looked, for modules whose
// eval() settles in one call; it is plainly false where evaluating again could
// still change something or have another effect.
TEST(Settled, ComparesClocksOnlyWhereEvaluationSettlesInOneCall) {
    // The method is const: it compares the live clocks with the stored values but does not store
    // them, so asking does not use up an edge that eval_ff() has yet to see.
    const std::string head =
        "    /**\n"
        "     * @brief Whether evaluating again would change nothing\n"
        "     *\n"
        "     * True while no clock moved since eval_ff() last looked and eval()\n"
        "     * settles in one call without other effects, here and in every child.\n"
        "     */\n"
        "    bool settled() const {\n";
    // One obstacle replaces the whole condition, clock comparisons included, with a plain false.
    const std::string never = head + "        return false;\n    }\n";
    ModuleCodeGenerator gen;

    // Each sampled signal adds one comparison, so clk and rst_n give two. The assignment adds none
    // and does not prevent settling, because it reads q and writes only y.
    auto clocked = counter_module();
    add_process(*clocked, "rst", ir::ProcessKind::AlwaysFF, {negedge("rst_n")});
    add_assign(*clocked, "y", "q", 4);
    EXPECT_EQ(gen.generate_settled_method(*clocked),
              head + "        return true\n"
                     "            && clk_edge_prev_ == clk_.is_one()\n"
                     "            && rst_n_edge_prev_ == rst_n_.is_one();\n    }\n");
    // Without clocks the chain of conditions is empty and only the leading true remains.
    ir::Module empty("e");
    EXPECT_EQ(gen.generate_settled_method(empty), head + "        return true;\n    }\n");

    // Each entry adds one obstacle to a counter module that would otherwise settle. The lambdas
    // capture nothing, which is what lets them convert to the plain function pointer.
    struct Case {
        const char* name;
        void (*build)(ir::Module&);
    };
    // No design is set on gen in this test, so the child's definition name leads to no module that
    // could be examined.
    const Case cases[] = {
        {"clocked process without an edge",
         [](ir::Module& m) { add_process(m, "levels", ir::ProcessKind::AlwaysFF, {level("x")}); }},
        {"child whose connections are not visible",
         [](ir::Module& m) { m.child_instances.push_back(child("u0", "leaf")); }},
        {"process reading what it writes",
         [](ir::Module& m) {
             // Reads y before assigning it, so every further evaluation adds q again: with q at 3,
             // y goes from 0 to 3 to 6.
             add_process(m, "acc", ir::ProcessKind::AlwaysComb).body.push_back(blocking("y", "(y + q)"));
         }},
        {"assignment reading what it writes",
         [](ir::Module& m) {
             // The check works on whole signals, not bits. Copying v[0] to v[1] would be stable
             // after one run, but v is both read and written, so the answer is still false.
             m.add_signal(signal("v", 2));
             add_assign(m, bit(sig("v", 2), 1), bit(sig("v", 2), 0));
         }},
    };
    // The module is built anew in each round, so one obstacle cannot hide the effect of the next.
    for (const Case& c : cases) {
        auto m = counter_module();
        m->add_signal(signal("y", 4));
        c.build(*m);
        EXPECT_EQ(gen.generate_settled_method(*m), never) << c.name;
    }

    // A process reading a variable it assigned whole earlier in the same run (an
    // accumulator) settles; one reading the previous run's value does not.
    struct Body {
        std::vector<std::pair<const char*, const char*>> statements;
        bool settles;
    };
    // What counts is whether y is assigned whole before its first read. In the first row with q at
    // 5, y becomes 0, 5 and 10 on every run. The second row shows that blanks around a target are
    // ignored. In the third the whole assignment comes too late, and in the fourth y[0] leaves the
    // other bits from the previous run. The last is rejected although repeating the & changes
    // nothing: the rule looks at order, not at arithmetic.
    const Body bodies[] = {
        {{{"y", "4'd0"}, {"y", "(y ^ q)"}, {"y", "(y + q)"}}, true},
        {{{" y ", "q"}, {"y", "(y + 4'd1)"}}, true},
        {{{"y", "(y ^ q)"}, {"y", "4'd0"}}, false},
        {{{"y[0]", "1'b0"}, {"y", "(y + q)"}}, false},
        {{{"y", "(y & q)"}}, false},
    };
    for (const Body& b : bodies) {
        auto m = counter_module();
        m->add_signal(signal("y", 4));
        auto& process = add_process(*m, "acc", ir::ProcessKind::AlwaysComb);
        // Statements are appended in table order, and the expected answer depends on that order.
        for (const auto& [lhs, rhs] : b.statements) process.body.push_back(blocking(lhs, rhs));
        EXPECT_EQ(gen.generate_settled_method(*m),
                  b.settles ? head + "        return true\n            && clk_edge_prev_ == clk_.is_one();\n    }\n"
                            : never)
            << b.statements.front().first << " = " << b.statements.front().second;
    }
}

// The expected order is processes, then assignments, then children, then the assignments once
// more. The clocked and the initial process must not appear, since eval_ff() and initial() call
// those.
TEST(Eval, CombinationalProcessesAssignmentsChildrenAndSecondPass) {
    ir::Module m("m");
    add_process(m, "c", ir::ProcessKind::AlwaysComb);
    add_process(m, "l", ir::ProcessKind::AlwaysLatch);
    // An always block with only level entries counts as combinational, while the one below with a
    // posedge among its entries does not.
    add_process(m, "lv", ir::ProcessKind::Always, {level("a"), level("b")});
    // An always block without any list also belongs to eval(), and an empty name becomes anonymous
    // in the method name.
    add_process(m, "", ir::ProcessKind::Always);
    add_process(m, "ff", ir::ProcessKind::Always, {level("a"), posedge("clk")});
    add_process(m, "init", ir::ProcessKind::Initial);
    add_assign(m, "y", "a", 1);
    add_assign(m, "z", "a", 1);
    // A second whole assignment to y gets no call of its own. Method numbers follow the position
    // in the module, so the calls go from 1 to 3 with 2 left out; the part select of y after it
    // has its own target and keeps its call.
    add_assign(m, "y", "b", 1);
    add_assign(m, part(sig("y", 2), 1, 1), sig("b", 1));
    // The child is what brings in the second pass: its outputs change only in u0_.eval(), after
    // the assignments have already run once. The processes are not repeated.
    m.child_instances.push_back(child("u0", "leaf"));
    ModuleCodeGenerator gen;
    const std::string calls = "        eval_assign_0();\n        eval_assign_1();\n        eval_assign_3();\n";
    EXPECT_EQ(gen.generate_eval_method(m), kEvalHead +
                                               "        eval_c();\n        eval_l();\n        eval_lv();\n"
                                               "        eval_anonymous();\n" +
                                               calls + "        u0_.eval();\n" +
                                               "        // Pass 2: propagate child outputs through assigns\n" + calls +
                                               "    }\n");
    ir::Module empty("e");
    EXPECT_EQ(gen.generate_eval_method(empty), kEvalHead + "    }\n");
}

TEST(Initial, OwnBlocksWithWarningsThenChildren) {
    ir::Design design;
    auto top = std::make_unique<ir::Module>("top");
    add_process(*top, "boot", ir::ProcessKind::Initial);
    // For this block the fork warning is expected without another initial block warning, and its
    // method is still called.
    add_process(*top, "", ir::ProcessKind::Initial).has_fork = true;
    // Only u_a is forwarded to. The definition of u_b has no initial block, so its class has no
    // initial() that could be called.
    top->child_instances.push_back(child("u_a", "with_init"));
    top->child_instances.push_back(child("u_b", "without"));
    // Taken before the move: moving the unique_ptr hands over ownership but leaves the module
    // where it is, so the reference stays valid while the design lives.
    const ir::Module& top_ref = *top;
    design.add_module(std::move(top));
    auto a = std::make_unique<ir::Module>("with_init");
    add_process(*a, "i", ir::ProcessKind::Initial);
    design.add_module(std::move(a));
    design.add_module(std::make_unique<ir::Module>("without"));
    ModuleCodeGenerator gen;
    gen.design = &design;
    EXPECT_EQ(gen.generate_initial_method(top_ref),
              "    void initial() {\n"
              "        std::cerr << \"Korvel Warning: initial block in module 'top' is not synthesizable and will "
              "only execute once at time 0\\n\";\n"
              "        eval_boot();\n"
              "        std::cerr << \"Korvel Warning: fork/join in module 'top' is not synthesizable and will be "
              "ignored (fork semantics dropped)\\n\";\n"
              "        eval_anonymous();\n"
              "        u_a_.initial();\n"
              "    }\n");

    // A module without initial blocks of its own still needs the method when a child has one, or
    // the child's block would not be reached.
    ir::Module parent("parent");
    parent.child_instances.push_back(child("u_a", "with_init"));
    EXPECT_EQ(gen.generate_initial_method(parent), "    void initial() {\n        u_a_.initial();\n    }\n");
    // With nothing to run here or below, the text is empty: no method at all rather than one with
    // an empty body.
    ir::Module quiet("quiet");
    quiet.child_instances.push_back(child("u_b", "without"));
    EXPECT_EQ(gen.generate_initial_method(quiet), "");
}

TEST(Initial, HeaderAndSourceAgreeAcrossBodiesOfOneDefinition) {
    // Two bodies of one definition, only the second with an initial block: the
    // class offers initial() whichever body is written.
    ir::Design design;
    auto a = std::make_unique<ir::Module>("u0");
    // Both bodies share the definition name, and with it the class Worker, though their module
    // names differ.
    a->set_definition_name("worker");
    auto b = std::make_unique<ir::Module>("u1");
    b->set_definition_name("worker");
    add_process(*b, "boot", ir::ProcessKind::Initial);
    const ir::Module& first = *a;
    design.add_module(std::move(a));
    design.add_module(std::move(b));
    ModuleCodeGenerator gen;
    gen.design = &design;
    EXPECT_NE(gen.generate_header(first).find("    void initial();\n"), std::string::npos);
    // The body passed in has no initial block, so the definition is empty. It must still exist,
    // because the header declares it and a call without a definition would not link.
    EXPECT_NE(gen.generate_implementation(first).find("void Worker::initial() {\n}\n"), std::string::npos);
}

TEST(ProcessGenerator, MethodTextsByKind) {
    ProcessCodeGenerator pg;
    ir::Process comb("comb_blk", ir::ProcessKind::AlwaysComb);
    comb.body.push_back(blocking(tree::var("y", 8), tree::var("a", 8)));
    comb.body.push_back(blocking(tree::var("z", 8), tree::var("b", 8)));
    // The second argument is the indentation level: 1 shifts the method by four spaces, 0 starts
    // it at the left margin.
    EXPECT_EQ(pg.generate(comb, 1), "    // always_comb: comb_blk\n    void eval_comb_blk() {\n"
                                    "        core::ex::store_read(y_, a_, 8);\n        core::ex::store_read(z_, b_, 8);\n    }\n");

    ir::Process ff("", ir::ProcessKind::AlwaysFF);
    ff.sensitivity = {posedge("clk")};
    // A nonblocking assignment writes q_next_ instead of q_, so code running at the same edge
    // still reads the old value. The blocking assignments above write their targets directly.
    ff.body.push_back(nba(tree::var("q", 8), tree::var("d", 8)));
    EXPECT_EQ(pg.generate(ff, 1), "    // always_ff:  @(posedge clk)\n    void eval_ff_anonymous() {\n"
                                  "        core::ex::store_read(q_next_, d_, 8);\n    }\n");
    // The flag belongs to the generator, not to the process. Left set, it would carry over into
    // the next process written with the same generator.
    EXPECT_FALSE(pg.stmt_gen.tables.in_always_ff);

    // The notes are joined with a single | so that both calls run. With || a change of a would
    // skip the note for b, and b would later be compared with an outdated value.
    ir::Process levels("lv", ir::ProcessKind::Always);
    levels.sensitivity = {level("a"), level("b")};
    EXPECT_EQ(pg.generate(levels, 1), "    // always_comb: lv\n    void eval_lv() {\n"
                                      "        // Runs on a change of a, b only\n"
                                      "        if (!(eval_lv_event0_.note(a_) |\n"
                                      "            eval_lv_event1_.note(b_))) return;\n"
                                      "    }\n");

    // A process kind outside the known ones yields empty text and no exception, unlike an unknown
    // statement kind.
    ir::Process odd("odd", static_cast<ir::ProcessKind>(7));
    EXPECT_EQ(pg.generate(odd, 1), "");
}

// A level event list on selects compares the selected values only; processes
// without such a list (always_comb, edges, no list) get no test.
TEST(ProcessGenerator, LevelEventListsTestTheListedValues) {
    ProcessCodeGenerator pg;
    ir::Process selects("sel", ir::ProcessKind::Always);
    // The first entry covers only a0[3:0], so a change in a0[7:4] does not run the process,
    // although its body reads all of a0. The member, 4 bits wide from bit 0, appears as s[3:0] in
    // the generated comment.
    selects.sensitivity = {level(part(sig("a0", 8), 3, 0)), level(element("m", 4, 8, num(32, 1))),
                           level(member(sig("s", 8), "lo", 4, 0))};
    selects.body.push_back(blocking(tree::var("y", 8), tree::var("a0", 8)));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It stops inside the first note, leaving the exact form of the reads open.
    const std::string text = pg.generate(selects, 0);
    // Each entry notes the value its tree emits: the four bits, the element, the member.
    EXPECT_EQ(text.rfind("// always_comb: sel\nvoid eval_sel() {\n"
                         "    // Runs on a change of a0[3:0], m[1], s[3:0] only\n"
                         "    if (!(eval_sel_event0_.note(",
                         0),
              0u)
        << text;
    for (const char* read : {"a0_", "m_", "s_"}) EXPECT_NE(text.find(read), std::string::npos) << read << "\n" << text;
    EXPECT_NE(text.find(" |\n        eval_sel_event1_.note("), std::string::npos) << text;
    EXPECT_NE(text.find(" |\n        eval_sel_event2_.note("), std::string::npos) << text;
    EXPECT_NE(text.find("))) return;\n    core::ex::store_read(y_, a0_, 8);\n}\n"), std::string::npos) << text;
    // An entry without a tree has no C++ form: a located error, not a copy of its text.
    ir::Process untreed("u", ir::ProcessKind::Always);
    // The null pointer is the missing tree, and the 7 is the line that must come back in the
    // message.
    untreed.sensitivity = {ir::SensitivityItem{"a0[3:0]", ir::EdgeType::Level, nullptr, 7}};
    try {
        pg.generate(untreed, 0);
        // Records the failure without leaving the test, so the checks below still run.
        ADD_FAILURE() << "no error for an entry without a tree";
    } catch (const UncoveredExpression& e) {
        EXPECT_EQ(std::string(e.what()),
                  "generated.sv:7: internal error: no C++ form for the event list entry 'a0[3:0]' (no tree)");
    }
    // Has a level entry like the process above, so its kind alone must rule the event test out.
    ir::Process comb("c", ir::ProcessKind::AlwaysComb);
    comb.sensitivity = {level("a")};
    ir::Process edge("e", ir::ProcessKind::Always);
    edge.sensitivity = {posedge(bit(sig("b", 4), 2))};
    ir::Process bare("n", ir::ProcessKind::Always);
    for (const ir::Process* p : {&comb, &edge, &bare}) {
        EXPECT_FALSE(ProcessCodeGenerator::waits_on_level_events(*p)) << p->name;
        EXPECT_EQ(pg.generate(*p, 0).find("_event0_"), std::string::npos) << p->name;
    }
    EXPECT_TRUE(ProcessCodeGenerator::waits_on_level_events(selects));

    // The module keeps one value per entry and runs the process when a listed
    // signal changes, though its body does not read it.
    ir::Module m("m");
    m.add_signal(ir::Signal("a0", 8, ir::SignalDirection::Input));
    m.add_signal(ir::Signal("b", 3, ir::SignalDirection::Input));
    m.add_signal(ir::Signal("cnt", 16, ir::SignalDirection::Internal));
    // Neither a0 nor b is read by the body, which uses only cnt; they can reach the module's
    // change check only through the event list.
    auto& counter =
        add_process(m, "count", ir::ProcessKind::Always, {level(part(sig("a0", 8), 3, 0)), level("b", 3)});
    counter.body.push_back(blocking("cnt", "(cnt + 16'd1)"));
    ModuleCodeGenerator gen;
    const std::string declarations = gen.generate_eval_input_declarations(m);
    EXPECT_NE(declarations.find("    core::EventValue eval_count_event0_;  // @(a0[3:0]) at the last look\n"),
              std::string::npos)
        << declarations;
    EXPECT_NE(declarations.find("    core::EventValue eval_count_event1_;  // @(b) at the last look\n"),
              std::string::npos)
        << declarations;
    // The check takes the two listed signals and cnt from the body. It takes a0_ whole, so a
    // change in a0[7:4] gets past it and is stopped only by the event test inside the process
    // method.
    EXPECT_NE(gen.generate_eval_method(m).find(".changed(a0_, b_, cnt_)"), std::string::npos)
        << gen.generate_eval_method(m);
}

TEST(ProcessGenerator, SensitivityComment) {
    ProcessCodeGenerator pg;
    ir::Process p("p", ir::ProcessKind::Always);
    // An empty list gives empty text, not an empty pair of parentheses.
    EXPECT_EQ(pg.generate_sensitivity_comment(p), "");
    p.sensitivity = {posedge("clk"), negedge("rst_n"), entry(sig("e", 1), ir::EdgeType::BothEdges), level("l")};
    EXPECT_EQ(pg.generate_sensitivity_comment(p), "@(posedge clk or negedge rst_n or edge e or l)");
}

TEST(ProcessGenerator, AssignedSignalsSkipLoopBodiesOtherThanFor) {
    ProcessCodeGenerator pg;
    ir::StatementList body;
    // Both selects are stripped, leaving the array name mem.
    body.push_back(blocking("mem[3][1]", "a"));
    // A concatenation is not split: its whole text is recorded as one name, so a caller will not
    // find hi or lo on their own.
    body.push_back(nba("{hi, lo}", "a"));
    auto loop = std::make_unique<ir::WhileLoopStatement>();
    loop->body.push_back(blocking("hidden", "a"));
    body.push_back(std::move(loop));
    // A for body is searched, while the target inside the while loop above must stay out of the
    // result.
    auto for_loop = std::make_unique<ir::ForLoopStatement>();
    for_loop->body.push_back(blocking("seen", "a"));
    body.push_back(std::move(for_loop));
    std::set<std::string> names;
    pg.collect_assigned_signals(body, names);
    EXPECT_EQ(names, (std::set<std::string>{"mem", "{hi, lo}", "seen"}));
}

// A statement whose kind no emitter knows, as a corrupted or newer IR could hold.
struct UnknownKindStatement : ir::Statement {
    ir::StatementKind kind() const override { return static_cast<ir::StatementKind>(99); }
};

TEST(ProcessGenerator, StatementsItCannotWriteAreReported) {
    ProcessCodeGenerator pg;
    ir::Process p("p", ir::ProcessKind::AlwaysFF);
    p.sensitivity = {posedge("clk")};
    p.body.push_back(std::make_unique<UnknownKindStatement>());
    try {
        pg.generate(p, 1);
        FAIL() << "expected an exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown statement kind");
    }
    // The flag must be cleared on the way out of the exception too. The process is clocked, and
    // the generator can be used again after a failure.
    EXPECT_FALSE(pg.stmt_gen.tables.in_always_ff);
}

TEST(ProcessMethods, TablesAreLoadedFromTheModule) {
    // No table is filled by hand here: the array's shape must come from the module's own signal
    // declarations.
    ir::Module m("m");
    m.add_signal(array_signal("mem", 8, {4}));
    m.add_signal(signal("wa", 2, SignalDirection::Input));
    m.add_signal(signal("wd", 8, SignalDirection::Input));
    add_process(m, "w", ir::ProcessKind::AlwaysFF, {posedge("clk")})
        .body.push_back(nba(tree::element(tree::array("mem"), tree::var("wa", 2), 8, 4), tree::var("wd", 8)));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_process_methods(m);
    EXPECT_EQ(text.rfind("    // always_ff: w @(posedge clk)\n    void eval_ff_w() {\n        ", 0), 0u) << text;
    // The array's table makes the write an element write of the next-state buffer.
    EXPECT_NE(text.find("core::ex::at(&mem_next_, core::ex::index(core::ex::v(wa_, 2), false), 0), wd_, 8);"), std::string::npos) << text;
    // The last seven characters are four blanks, the brace and two line ends, so a method is
    // followed by an empty line.
    EXPECT_EQ(text.substr(text.size() - 7), "    }\n\n");
    // A module without processes adds nothing, not even that empty line.
    ir::Module none("none");
    EXPECT_EQ(gen.generate_process_methods(none), "");
}

}  // namespace
}  // namespace korvel::codegen
