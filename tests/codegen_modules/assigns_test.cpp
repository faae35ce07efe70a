// The continuous assignment generator, the continuous assignment methods of a
// module class and net resolution, all emitted from the typed trees.

#include <gtest/gtest.h>

#include "codegen/expressions/uncovered_expression.hpp"
#include "codegen/modules/continuous_assign_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// The number in a method name is the assignment's position in the module. A blank line separates
// the methods but does not follow the last one, and a module without assignments gives an empty
// text.
TEST(AssignGenerator, AllEvalFunctions) {
    ir::Module m("m");
    add_assign(m, "a", "b", 1);
    add_assign(m, "c", "d", 1);
    ContinuousAssignCodeGenerator gen;
    EXPECT_EQ(gen.generate_all_eval_functions(m),
              "void eval_assign_0() {\n    core::ex::store_read(a_, b_, 1);\n}\n\n"
              "void eval_assign_1() {\n    core::ex::store_read(c_, d_, 1);\n}\n");
    EXPECT_EQ(gen.generate_all_eval_functions(ir::Module("empty")), "");
}

// A wrapper goes together with its own parentheses, even with a space before them, while inner
// ones stay: `$unsigned((a + b))` becomes `(a + b)`. Without parentheses the word is left alone.
// The contents of a stripped wrapper are not searched again, so a nested `$unsigned(y)` survives.
TEST(AssignGenerator, SignedWrappersAreStripped) {
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed(x) + $unsigned((a + b))"), "x + (a + b)");
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed x"), "$signed x");
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed ($unsigned(y))"), "$unsigned(y)");
}

// A new generator for each call keeps one module's results from affecting the next.
std::string methods(const ir::Module& m) { return ModuleCodeGenerator().generate_continuous_assign_methods(m); }

// Expected text of one method inside the module class. The body must bring its own eight-space
// indentation and final newline.
std::string method(int index, const std::string& body) {
    return "    void eval_assign_" + std::to_string(index) + "() {\n" + body + "    }\n\n";
}

// An assignment, or a driver of a resolved net, without a tree the emitter covers stops
// generation with a located error naming the module's source line and the assignment.
TEST(AssignGenerator, AssignmentsWithoutTreesAreLocatedErrors) {
    // build() adds to a module that already has its source location, and site is the end of the
    // message, after the words common to all cases.
    struct Case {
        const char* what;
        std::function<void(ir::Module&)> build;
        std::string site;
    };
    const std::vector<Case> cases = {
        {"no trees", [](ir::Module& m) { m.continuous_assigns.push_back(ir::ContinuousAssign{"y", "(a & b)", 4}); },
         "continuous assignment 'y = (a & b)' (no tree)"},
        {"no value tree",
         [](ir::Module& m) {
             // The target has a tree and the value has none: one missing tree is enough to stop
             // generation.
             m.continuous_assigns.push_back(ir::ContinuousAssign{"y", "f(a)", 4, sig("y", 4), nullptr});
         },
         "continuous assignment 'y = f(a)' (no tree)"},
        {"resolved net driver",
         [](ir::Module& m) {
             // Being a wire, `w` becomes a resolved net once it has two drivers, which changes the
             // wording of the message. The first driver does not raise the error; the message
             // names the second, which has no trees.
             m.add_signal(signal("w", 4, SignalDirection::Internal, ir::kNetWire));
             add_assign(m, "w", "a", 4);
             m.continuous_assigns.push_back(ir::ContinuousAssign{"w", "b", 4});
         },
         "driver of a resolved net 'w = b' (no tree)"},
    };
    for (const Case& c : cases) {
        ir::Module m("m");
        m.source_file = "top.sv";
        m.source_line = 12;
        c.build(m);
        try {
            methods(m);
            // This failure is not fatal, so the remaining cases still run. An exception of another
            // type is not caught here and fails the test.
            ADD_FAILURE() << "no error for " << c.what;
        } catch (const UncoveredExpression& e) {
            EXPECT_EQ(std::string(e.what()), "top.sv:12: internal error: no C++ form for the " + c.site) << c.what;
        }
    }
}

TEST(AssignMethods, SingleTargetsInIndexOrder) {
    ir::Module m("m");
    EXPECT_EQ(methods(m), "");
    add_assign(m, "a", "x", 1);
    add_assign(m, "b", "x", 1);
    add_assign(m, "c", "x", 1);
    EXPECT_EQ(methods(m), method(0, "        core::ex::store_read(a_, x_, 1);\n") +
                              method(1, "        core::ex::store_read(b_, x_, 1);\n") +
                              method(2, "        core::ex::store_read(c_, x_, 1);\n"));
}

// Assignments 1 and 3 drive `w`, with single-driver targets in between. The single ones come
// first, as methods 0 and 2; the group follows under the number of its first driver, so there is
// no method 3. Each driver is stored into a local that starts undriven, and the net is written
// once, from the resolved pair.
TEST(NetResolution, TwoDriversOfAWire) {
    ir::Module m("m");
    m.add_signal(signal("w", 4, SignalDirection::Output, ir::kNetWire));
    add_assign(m, "y", "x", 1);
    add_assign(m, "w", "a", 4);
    add_assign(m, "z", "x", 1);
    add_assign(m, "w", "b", 4);
    EXPECT_EQ(methods(m), method(0, "        core::ex::store_read(y_, x_, 1);\n") +
                              method(2, "        core::ex::store_read(z_, x_, 1);\n") +
                              "    // Multi-driver resolution for net 'w' (2 drivers)\n" +
                              method(1, "        auto __drv0 = sv_undriven(4);\n"
                                        "        core::ex::store_read(__drv0, a_, 4);\n"
                                        "        auto __drv1 = sv_undriven(4);\n"
                                        "        core::ex::store_read(__drv1, b_, 4);\n"
                                        "        // Resolve drivers\n"
                                        "        w_ = sv_tri_resolve(__drv0, __drv1);\n"));
}

// Wired-logic nets resolve with their function at every step; tri0 and tri1 nets resolve as
// plain nets until the last step, which pulls only the bits that no driver drives.
TEST(NetResolution, FunctionFollowsTheNetKind) {
    // Each row holds the net kind, the function for the steps before the last and the function for
    // the last step. Pulling a tri0 net too early would be wrong: with drivers z, z and 1, an
    // early pull gives 0, and 0 against 1 is x, while pulling at the end gives 1.
    const std::vector<std::tuple<int32_t, std::string, std::string>> kinds = {
        {ir::kNetWand, "sv_wand_resolve", "sv_wand_resolve"}, {ir::kNetTriand, "sv_wand_resolve", "sv_wand_resolve"},
        {ir::kNetWor, "sv_wor_resolve", "sv_wor_resolve"},    {ir::kNetTrior, "sv_wor_resolve", "sv_wor_resolve"},
        {ir::kNetTri0, "sv_tri_resolve", "sv_tri0_resolve"},  {ir::kNetTri1, "sv_tri_resolve", "sv_tri1_resolve"},
        {ir::kNetTri, "sv_tri_resolve", "sv_tri_resolve"},    {ir::kNetUwire, "sv_tri_resolve", "sv_tri_resolve"},
    };
    for (const auto& [kind, step, last] : kinds) {
        ir::Module m("m");
        m.add_signal(signal("w", 4, SignalDirection::Internal, kind));
        add_assign(m, "w", "a", 4);
        add_assign(m, "w", "b", 4);
        // A third driver is needed to tell the two functions apart: two drivers are resolved in
        // one step, which is already the last.
        add_assign(m, "w", "c", 4);
        const std::string text = methods(m);
        EXPECT_NE(text.find("        // Resolve drivers\n        auto __resolved = " + step +
                            "(__drv0, __drv1);\n        __resolved = " + last +
                            "(__resolved, __drv2);\n        w_ = __resolved;\n"),
                  std::string::npos)
            << kind << "\n"
            << text;
    }
}

// Targets that are no plain net (selects of a variable, elements of an array, a
// concatenation) receive the resolved value through their target tree.
TEST(NetResolution, TargetLinesOfSelects) {
    const ir::ExprPtr v = sig("v", 8);
    // The last field is text that must appear from the resolve line on. For the indexed rows it is
    // the index signal, showing that the select is still evaluated when the result is stored; for
    // the concatenation it is the last element.
    const std::vector<std::tuple<std::string, ir::ExprPtr, bool, std::string>> cases = {
        {"bit", bit(v, 3), false, "v_"},
        {"element", element("v", 8, 8, num(32, 3)), true, "v_"},
        {"part", part(v, 7, 4), false, "v_"},
        {"indexed up", indexed(v, sig("b", 3), 4, true), false, "b_"},
        {"indexed down", indexed(v, sig("b", 3), 4, false), false, "b_"},
        {"concatenation", concat({sig("hi", 2), sig("lo", 2)}), false, "lo_"},
    };
    for (const auto& [what, target, is_array, name] : cases) {
        ir::Module m("m");
        m.add_signal(is_array ? array_signal("v", 8, {8}) : signal("v", 8));
        m.add_signal(signal("hi", 2));
        m.add_signal(signal("lo", 2));
        // Driving the same target twice makes a group even though none of these signals is given a
        // net kind.
        add_assign(m, target, sig("a", 4));
        add_assign(m, target, sig("b", 4));
        const std::string text = methods(m);
        const size_t resolve = text.find("        // Resolve drivers\n");
        ASSERT_NE(resolve, std::string::npos) << what << "\n" << text;
        // The text is cut at the resolve line because the driver stores before it read `b_` as
        // well, which would satisfy the indexed rows by accident.
        const std::string line = text.substr(resolve);
        EXPECT_NE(line.find("sv_tri_resolve(__drv0, __drv1)"), std::string::npos) << what << "\n" << line;
        EXPECT_NE(line.find(name), std::string::npos) << what << "\n" << line;
        EXPECT_EQ(line.find("__resolved"), std::string::npos) << what << "\n" << line;
    }
}

TEST(NetResolution, SelectDriversOfANetResolveTheWholeNet) {
    // Whole, part-select and bit-select drivers of one net form one group: each driver is
    // written onto a local of the net's width that is z outside its bits.
    ir::Module m("m");
    m.add_signal(signal("w", 8, SignalDirection::Internal, ir::kNetWire));
    const ir::ExprPtr w = sig("w", 8);
    // The three targets cover bits 3:0, bit 7 and the whole net. Bits 6:4 are driven by the last
    // one alone, so the locals of the other two must stay z there to leave its value unchanged.
    add_assign(m, part(w, 3, 0), sig("a", 4));
    add_assign(m, bit(w, 7), sig("b", 1));
    add_assign(m, w, num(8, 0));
    const std::string text = methods(m);
    // Searching backwards from position 0 tests whether the text starts with this heading, so no
    // separate method for a single driver can come before it.
    EXPECT_EQ(text.rfind("    // Multi-driver resolution for net 'w' (3 drivers)\n    void eval_assign_0() {\n", 0), 0u)
        << text;
    for (const char* local : {"__drv0", "__drv1", "__drv2"})
        EXPECT_NE(text.find(std::string("        auto ") + local + " = sv_undriven(8);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        __resolved = sv_tri_resolve(__resolved, __drv2);\n        w_ = __resolved;\n"),
              std::string::npos)
        << text;
    // The declarations must match the definitions: one method for the whole group, numbered after
    // its first driver.
    EXPECT_EQ(ModuleCodeGenerator().generate_continuous_assign_declarations(m), "    void eval_assign_0();\n");

    // A lone select driver of a pulled net: the net's other bits are undriven and pulled too.
    const ir::ExprPtr t = sig("t", 8);
    // With one driver the second operand is a fully undriven value, so the two-operand function
    // can still apply its pull. For tri0 with bit 2 driven, the local is z in the other seven bits
    // and these become 0. The plain wire in the last row takes the same route, and its other bits
    // stay z.
    const std::vector<std::tuple<int32_t, ir::ExprPtr, std::string>> lone = {
        {ir::kNetTri0, bit(t, 2), "sv_tri0_resolve"},
        {ir::kNetTri1, part(t, 7, 4), "sv_tri1_resolve"},
        {ir::kNetTri1, indexed(t, sig("b", 3), 4, true), "sv_tri1_resolve"},
        {ir::kNetWire, bit(t, 1), "sv_tri_resolve"},
    };
    for (const auto& [kind, target, f] : lone) {
        ir::Module p("m");
        p.add_signal(signal("t", 8, SignalDirection::Internal, kind));
        add_assign(p, target, sig("v", target->width));
        const std::string lone_text = methods(p);
        EXPECT_EQ(lone_text.rfind("    // Multi-driver resolution for net 't' (1 drivers)\n", 0), 0u) << lone_text;
        EXPECT_NE(lone_text.find("        auto __drv0 = sv_undriven(8);\n"), std::string::npos) << lone_text;
        EXPECT_NE(lone_text.find("        // Resolve drivers\n        t_ = " + f + "(__drv0, sv_undriven(8));\n"),
                  std::string::npos)
            << lone_text;
    }

    // Variables keep one method per target: their selects are separate targets.
    ir::Module v("m");
    // No net kind is given, so `r` is a variable and its two halves are not merged into one group.
    v.add_signal(signal("r", 8));
    add_assign(v, part(sig("r", 8), 3, 0), sig("a", 4));
    add_assign(v, part(sig("r", 8), 7, 4), sig("b", 4));
    const std::string variable = methods(v);
    EXPECT_NE(variable.find("void eval_assign_0()"), std::string::npos);
    EXPECT_NE(variable.find("void eval_assign_1()"), std::string::npos);
    EXPECT_EQ(variable.find("resolve"), std::string::npos);
}

TEST(NetResolution, ConcatenatedSelectsOfANetJoinItsDrivers) {
    // A concatenation of selects of one net is one more driver of the net: its elements are
    // written onto the driver's local, which is z elsewhere.
    ir::Module m("m");
    m.add_signal(signal("w", 8, SignalDirection::Internal, ir::kNetWire));
    const ir::ExprPtr w = sig("w", 8);
    // The upper half of `a` goes to w[7:6] and the lower half to w[1:0], while the next driver
    // covers w[5:2]. No bit has two drivers, yet both assignments are resolved together because
    // they drive the same net.
    add_assign(m, concat({part(w, 7, 6), part(w, 1, 0)}), sig("a", 4));
    add_assign(m, part(w, 5, 2), sig("b", 4));
    const std::string text = methods(m);
    EXPECT_EQ(text.rfind("    // Multi-driver resolution for net 'w' (2 drivers)\n", 0), 0u) << text;
    // The first `w_` in the body must be the one in the final assignment; 8 skips that line's
    // indentation. An element written straight to the net would put an earlier `w_` in the text.
    // If the line is missing, npos plus 8 wraps to 7, which lies inside the heading, so the check
    // still fails.
    EXPECT_EQ(text.find("w_", text.find("{\n")), text.find("        w_ = sv_tri_resolve(__drv0, __drv1);\n") + 8)
        << "only the resolved value is written to the net\n"
        << text;
}

// The drivers of `b` come first in the source, but the group of `a` is written first, because
// groups are sorted by target. The second driver of each group, 1 and 3, gets no method of its
// own.
TEST(NetResolution, GroupsAreWrittenInTargetOrder) {
    ir::Module m("m");
    add_assign(m, "b", "x", 1);
    add_assign(m, "b", "y", 1);
    add_assign(m, "a", "x", 1);
    add_assign(m, "a", "y", 1);
    const std::string text = methods(m);
    // A missing method 0 would pass this comparison, since npos is the largest position; the
    // declarations compared below rule that out.
    EXPECT_LT(text.find("void eval_assign_2()"), text.find("void eval_assign_0()"));
    EXPECT_EQ(text.find("void eval_assign_1()"), std::string::npos);
    EXPECT_EQ(text.find("void eval_assign_3()"), std::string::npos);
    EXPECT_EQ(ModuleCodeGenerator().generate_continuous_assign_declarations(m),
              "    void eval_assign_2();\n    void eval_assign_0();\n");
}

// A whole-net driver of a tri0 or tri1 net is stored directly, without the resolution function
// that a lone select driver gets. The pull follows as separate lines: one test for a one-bit net,
// a loop over the bits for a wider one.
TEST(NetResolution, PullLinesOfSinglyDrivenTriNets) {
    const std::string z = " == core::Logic4State::Z) ";
    const std::vector<std::tuple<ir::Signal, std::string>> cases = {
        {signal("t", 1, SignalDirection::Internal, ir::kNetTri1),
         "        if (t_.state()" + z + "t_ = core::Logic4(core::Logic4State::ONE);\n"},
        {signal("t", 8, SignalDirection::Internal, ir::kNetTri0),
         "        for (uint32_t __i = 0; __i < t_.width(); ++__i) {\n"
         "            if (t_.get_bit(__i)" + z + "t_.set_bit(__i, core::Logic4State::ZERO);\n        }\n"},
    };
    for (const auto& [net, pull] : cases) {
        ir::Module m("m");
        m.add_signal(net);
        add_assign(m, "t", "v", net.width);
        const std::string text = methods(m);
        // Skipping to the line after the brace leaves the body: the plain assignment at indent
        // level 2, then the pull. That order matters, because a pull placed before the store would
        // be overwritten by the driver's z.
        EXPECT_EQ(text.substr(text.find("\n", text.find("{")) + 1),
                  ContinuousAssignCodeGenerator().generate(m.continuous_assigns[0], 2) + "\n" + pull + "    }\n\n")
            << net.width;
    }
    // A multiply driven tri1 net is pulled by its resolution function, not by pull lines.
    ir::Module multi("m");
    // One bit is chosen because `state()` occurs in the one-bit pull line and not in the loop, so
    // the search below would find a stray pull.
    multi.add_signal(signal("t", 1, SignalDirection::Internal, ir::kNetTri1));
    add_assign(multi, "t", "a", 1);
    add_assign(multi, "t", "b", 1);
    EXPECT_EQ(methods(multi).find("state()"), std::string::npos);
}

}  // namespace
}  // namespace korvel::codegen
