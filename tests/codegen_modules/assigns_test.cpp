// The continuous assignment generator, the continuous assignment methods of a
// module class and net resolution.

#include <gtest/gtest.h>

#include "codegen/modules/continuous_assign_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

std::string lit(const std::string& text) { return StatementCodeGenerator::convert_sv_literal_to_cpp(text); }

TEST(AssignGenerator, TargetForms) {
    ContinuousAssignCodeGenerator gen;
    gen.array_signals = {"mem", "arr"};
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"y", "    y_ = v_;"},
        {"{a}", "    a_ = v_;"},
        {"data[3]", "    data_.set_bit(3, v_);"},
        {"arr[3]", "    arr_[3] = v_;"},
        {"data[7:0]", "    data_.set_slice(7, 0, v_);"},
        {"mem[3][7:0]", "    mem_[3].set_slice(7, 0, v_);"},
        {"data[b +: 4]", "    data_.set_slice_up(b_, 4, v_);"},
        {"data[b -: 4]", "    data_.set_slice_down(b_, 4, v_);"},
        {"x[b +: 4][2]", "    x_.set_bit((b_) + 2, v_);"},
        {"x[b -: 4][2]", "    x_.set_bit((b_) - 4 + 1 + 2, v_);"},
        {"bus.data", "    bus_.data_ = v_;"},
    };
    for (const auto& [target, expected] : cases)
        EXPECT_EQ(gen.generate(ir::ContinuousAssign{target, "v", 8}, 1), expected) << target;
}

TEST(AssignGenerator, NegatedComparisonsBecomeLogicalNot) {
    ContinuousAssignCodeGenerator gen;
    EXPECT_EQ(gen.generate(ir::ContinuousAssign{"y", "(~(a == b))", 1}, 0), "y_ = !((a_ == b_));");
    EXPECT_EQ(gen.generate(ir::ContinuousAssign{"y", "~(a & b)", 1}, 0), "y_ = ~(a_ & b_);");
    EXPECT_EQ(gen.generate(ir::ContinuousAssign{"y", "~((a == b))", 1}, 0), "y_ = ~((a_ == b_));");
}

TEST(AssignGenerator, OwnRenamingOfTargets) {
    ContinuousAssignCodeGenerator gen;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "_"},
        {"f(a)", "f(a_)"},
        {"s.m", "s_.m_"},
        {"12", "12"},
        {"-5", "-5"},
        {"0x1F", "0x1F"},
        {"a[(c ? 1 : 0)]", "a_[(c_ ? 1 : 0)]"},
        {"a[7:0]", "a_.slice(7, 0)"},
        {"a[i+:4]", "a_[i_+:4]"},
        {"4'b1010", lit("4'b1010")},
        {"x + 8'hFF", "x_ + " + lit("8'hFF")},
        {"q[ns::k]", "q_[ns_::k_]"},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(gen.transform_signal_names(in), expected) << in;
}

TEST(AssignGenerator, SignedWrappersAndScanners) {
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed(x) + $unsigned((a + b))"), "x + (a + b)");
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed x"), "$signed x");
    EXPECT_EQ(ContinuousAssignCodeGenerator::strip_signed_unsigned("$signed ($unsigned(y))"), "$unsigned(y)");

    ContinuousAssignCodeGenerator gen;
    EXPECT_EQ(gen.extract_rhs_signals(ir::ContinuousAssign{"y", "(a + 8'hFF) | f(b) & s.m | 0x1F | 12", 8}),
              (std::vector<std::string>{"a", "b", "f", "m", "s"}));

    EXPECT_TRUE(ContinuousAssignCodeGenerator::is_numeric_literal("-12"));
    EXPECT_FALSE(ContinuousAssignCodeGenerator::is_numeric_literal("-"));
    EXPECT_TRUE(ContinuousAssignCodeGenerator::is_sv_literal("8'hFF"));
    EXPECT_FALSE(ContinuousAssignCodeGenerator::is_sv_literal("'hFF"));
    EXPECT_FALSE(ContinuousAssignCodeGenerator::is_sv_literal("8'sd3"));
    EXPECT_TRUE(ContinuousAssignCodeGenerator::is_cpp_literal("0b101"));
    EXPECT_TRUE(ContinuousAssignCodeGenerator::is_cpp_literal("0XfF"));
    EXPECT_FALSE(ContinuousAssignCodeGenerator::is_cpp_literal("0b12"));
    EXPECT_FALSE(ContinuousAssignCodeGenerator::is_cpp_literal("0x"));
    EXPECT_TRUE(gen.is_array_signal("mem_") == false);
    gen.array_signals.insert("mem");
    EXPECT_TRUE(gen.is_array_signal("mem_"));
    EXPECT_TRUE(gen.is_array_signal("mem"));
}

TEST(AssignGenerator, AllEvalFunctions) {
    ir::Module m("m");
    add_assign(m, "a", "b", 1);
    add_assign(m, "c", "d", 1);
    ContinuousAssignCodeGenerator gen;
    EXPECT_EQ(gen.generate_all_eval_functions(m),
              "void eval_assign_0() {\n    a_ = b_;\n}\n\nvoid eval_assign_1() {\n    c_ = d_;\n}\n");
    EXPECT_EQ(gen.generate_all_eval_functions(ir::Module("empty")), "");
}

std::string methods(const ir::Module& m) { return ModuleCodeGenerator().generate_continuous_assign_methods(m); }

std::string method(int index, const std::string& body) {
    return "    void eval_assign_" + std::to_string(index) + "() {\n" + body + "    }\n\n";
}

TEST(AssignMethods, SingleTargetsInIndexOrder) {
    ir::Module m("m");
    EXPECT_EQ(methods(m), "");
    add_assign(m, "a", "x", 1);
    add_assign(m, "b", "x", 1);
    add_assign(m, "c", "x", 1);
    EXPECT_EQ(methods(m), method(0, "        a_ = x_;\n") + method(1, "        b_ = x_;\n") +
                              method(2, "        c_ = x_;\n"));
}

struct ConcatCase {
    std::vector<ir::Signal> signals;
    std::string target;
    int32_t width;
    std::string lines;
};

TEST(AssignMethods, ConcatenatedTargetsReceiveTheirSlices) {
    const std::vector<ConcatCase> cases = {
        {{signal("a", 4), signal("b", 4)}, "{a, b}", 8,
         "        a_ = (v_).slice(7, 4);\n        b_ = (v_).slice(3, 0);\n"},
        {{signal("a", 2), signal("b", 2), signal("c", 2)}, "{a, {b, c}}", 6,
         "        a_ = (v_).slice(5, 4);\n        b_ = (v_).slice(3, 2);\n        c_ = (v_).slice(1, 0);\n"},
        {{signal("a", 8), signal("b", 8)}, "{a[3], b[7:4]}", 5,
         "        a_.set_bit(3, (v_).get_bit(4));\n        b_.set_slice(7, 4, (v_).slice(3, 0));\n"},
        {{signal("d", 32)}, "{d[2*8 +: 8], d[23 -: 8]}", 16,
         "        d_.set_slice(23, 16, (v_).slice(15, 8));\n        d_.set_slice(23, 16, (v_).slice(7, 0));\n"},
        {{signal("q", 3)}, "{p[2].d, q}", 4, "        p_[2].d_ = (v_).slice(3, 3);\n        q_ = (v_).slice(2, 0);\n"},
        {{signal("q", 3)}, "{p[2].d[3], q}", 4,
         "        p_[2].d_.set_bit(3, (v_).get_bit(3));\n        q_ = (v_).slice(2, 0);\n"},
        {{signal("x", 1), signal("y", 1)}, "{x , , y}", 2,
         "        x_ = (v_).slice(1, 1);\n        y_ = (v_).slice(0, 0);\n"},
        {{signal("a", 4), signal("b", 4)}, "{a, b}", 4,
         "        a_ = (v_).slice(3, 0);\n        b_ = (v_).slice(4294967295, 4294967292);\n"},
    };
    for (const auto& c : cases) {
        ir::Module m("m");
        for (const auto& s : c.signals) m.add_signal(s);
        add_assign(m, c.target, "v", c.width);
        EXPECT_EQ(methods(m), method(0, c.lines)) << c.target;
    }
}

TEST(AssignMethods, UnplaceableConcatenationElementsAreErrorsOfTheModule) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{a[N-1:0], b}", "Error: module 'm': continuous assignment to '{a[N-1:0], b}': bound 'N-1' is not a number"},
        {"{a[k +: 4], b}", "Error: module 'm': continuous assignment to '{a[k +: 4], b}': bound 'k' is not a number"},
        {"{m[1][2], b}", "Error: module 'm': continuous assignment to '{m[1][2], b}': element 'm[1][2]' has more "
                         "than one select"},
        {"{a[99999999999:0], b}",
         "Error: module 'm': continuous assignment to '{a[99999999999:0], b}': bound '99999999999' is not a number"},
    };
    for (const auto& [target, message] : cases) {
        ir::Module m("m");
        m.add_signal(signal("a", 8));
        m.add_signal(signal("b", 8));
        add_assign(m, target, "v", 16);
        try {
            methods(m);
            ADD_FAILURE() << "no error for " << target;
        } catch (const ModuleGenerationError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(NetResolution, TwoDriversOfAWire) {
    ir::Module m("m");
    m.add_signal(signal("w", 4, SignalDirection::Output, ir::kNetWire));
    add_assign(m, "y", "x", 1);
    add_assign(m, "w", "a", 4);
    add_assign(m, "z", "x", 1);
    add_assign(m, "w ", "c", 4);
    add_assign(m, "w", "b", 4);
    EXPECT_EQ(methods(m), method(0, "        y_ = x_;\n") + method(2, "        z_ = x_;\n") +
                              method(3, "        w_  = c_;\n") +
                              "    // Multi-driver resolution for net 'w' (2 drivers)\n" +
                              method(1, "        auto __drv0 = core::Value4(4, a_);\n"
                                        "        auto __drv1 = core::Value4(4, b_);\n"
                                        "        // Resolve drivers\n"
                                        "        w_ = sv_tri_resolve(__drv0, __drv1);\n"));
}

// Wired-logic nets resolve with their function at every step; tri0 and tri1 nets resolve as
// plain nets until the last step, which pulls only the bits that no driver drives.
TEST(NetResolution, FunctionFollowsTheNetKind) {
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
        add_assign(m, "w", "c", 4);
        EXPECT_EQ(methods(m), "    // Multi-driver resolution for net 'w' (3 drivers)\n" +
                                  method(0, "        auto __drv0 = core::Value4(4, a_);\n"
                                            "        auto __drv1 = core::Value4(4, b_);\n"
                                            "        auto __drv2 = core::Value4(4, c_);\n        // Resolve drivers\n"
                                            "        auto __resolved = " +
                                                step + "(__drv0, __drv1);\n        __resolved = " + last +
                                                "(__resolved, __drv2);\n        w_ = __resolved;\n"))
            << kind;
    }
}

TEST(NetResolution, TargetLinesOfSelects) {
    const std::vector<std::tuple<std::string, bool, std::string>> cases = {
        {"v[3]", false, "        v_.set_bit(3, sv_tri_resolve(__drv0, __drv1));\n"},
        {"v[3]", true, "        v_[3] = sv_tri_resolve(__drv0, __drv1);\n"},
        {"v[7:4]", false, "        v_.set_slice(7, 4, sv_tri_resolve(__drv0, __drv1));\n"},
        {"v[b +: 4]", false, "        v_.set_slice_up(b_, 4, sv_tri_resolve(__drv0, __drv1));\n"},
        {"v[b -: 4]", false, "        v_.set_slice_down(b_, 4, sv_tri_resolve(__drv0, __drv1));\n"},
        {"{hi, lo}", false,
         "        hi_ = (sv_tri_resolve(__drv0, __drv1)).slice(3, 2);\n"
         "        lo_ = (sv_tri_resolve(__drv0, __drv1)).slice(1, 0);\n"},
    };
    for (const auto& [target, is_array, line] : cases) {
        ir::Module m("m");
        m.add_signal(is_array ? array_signal("v", 8, {8}) : signal("v", 8));
        m.add_signal(signal("hi", 2));
        m.add_signal(signal("lo", 2));
        add_assign(m, target, "a", 4);
        add_assign(m, target, "b", 4);
        const std::string text = methods(m);
        EXPECT_NE(text.find("        // Resolve drivers\n" + line + "    }\n"), std::string::npos) << target << "\n"
                                                                                               << text;
    }
}

TEST(NetResolution, SelectDriversOfANetResolveTheWholeNet) {
    // Whole, part-select and bit-select drivers of one net form one group: each driver is
    // widened to the net (an unsized constant included), a select driver is z outside its bits.
    ir::Module m("m");
    m.add_signal(signal("w", 8, SignalDirection::Internal, ir::kNetWire));
    add_assign(m, "w[3:0]", "a", 4);
    add_assign(m, "w[7]", "b", 1);
    add_assign(m, "w", "0", 8);
    EXPECT_EQ(methods(m), "    // Multi-driver resolution for net 'w' (3 drivers)\n" +
                              method(0, "        auto __drv0 = sv_undriven(8);\n        __drv0.set_slice(3, 0, a_);\n"
                                        "        auto __drv1 = sv_undriven(8);\n        __drv1.set_bit(7, b_);\n"
                                        "        auto __drv2 = core::Value4(8, 0);\n        // Resolve drivers\n"
                                        "        auto __resolved = sv_tri_resolve(__drv0, __drv1);\n"
                                        "        __resolved = sv_tri_resolve(__resolved, __drv2);\n"
                                        "        w_ = __resolved;\n"));
    EXPECT_EQ(ModuleCodeGenerator().generate_continuous_assign_declarations(m), "    void eval_assign_0();\n");

    // A lone select driver of a pulled net: the net's other bits are undriven and pulled too.
    const std::vector<std::tuple<int32_t, std::string, std::string, std::string>> lone = {
        {ir::kNetTri0, "t[2]", "__drv0.set_bit(2, v_);", "sv_tri0_resolve"},
        {ir::kNetTri1, "t[7:4]", "__drv0.set_slice(7, 4, v_);", "sv_tri1_resolve"},
        {ir::kNetTri1, "t[b +: 4]", "__drv0.set_slice_up(b_, 4, v_);", "sv_tri1_resolve"},
        {ir::kNetWire, "t[1]", "__drv0.set_bit(1, v_);", "sv_tri_resolve"},
    };
    for (const auto& [kind, target, store, f] : lone) {
        ir::Module p("m");
        p.add_signal(signal("t", 8, SignalDirection::Internal, kind));
        add_assign(p, target, "v", 1);
        EXPECT_EQ(methods(p), "    // Multi-driver resolution for net 't' (1 drivers)\n" +
                                  method(0, "        auto __drv0 = sv_undriven(8);\n        " + store +
                                                "\n        // Resolve drivers\n        t_ = " + f +
                                                "(__drv0, sv_undriven(8));\n"))
            << target;
    }

    // Variables keep one method per target: their selects are separate targets.
    ir::Module v("m");
    v.add_signal(signal("r", 8));
    add_assign(v, "r[3:0]", "a", 4);
    add_assign(v, "r[7:4]", "b", 4);
    EXPECT_EQ(methods(v), method(0, "        r_.set_slice(3, 0, a_);\n") + method(1, "        r_.set_slice(7, 4, b_);\n"));
}

TEST(NetResolution, ConcatenatedSelectsOfANetJoinItsDrivers) {
    // A concatenation of selects of one net is one more driver of the net: its elements are
    // written onto the driver's local, which is z elsewhere.
    ir::Module m("m");
    m.add_signal(signal("w", 8, SignalDirection::Internal, ir::kNetWire));
    add_assign(m, "{w[7:6], w[1:0]}", "a", 4);
    add_assign(m, "w[5:2]", "b", 4);
    EXPECT_EQ(methods(m), "    // Multi-driver resolution for net 'w' (2 drivers)\n" +
                              method(0, "        auto __drv0 = sv_undriven(8);\n"
                                        "        __drv0.set_slice(7, 6, (a_).slice(3, 2));\n"
                                        "        __drv0.set_slice(1, 0, (a_).slice(1, 0));\n"
                                        "        auto __drv1 = sv_undriven(8);\n        __drv1.set_slice(5, 2, b_);\n"
                                        "        // Resolve drivers\n        w_ = sv_tri_resolve(__drv0, __drv1);\n"));
}

TEST(NetResolution, GroupsAreWrittenInTargetOrder) {
    ir::Module m("m");
    add_assign(m, "b", "x", 1);
    add_assign(m, "b", "y", 1);
    add_assign(m, "a", "x", 1);
    add_assign(m, "a", "y", 1);
    const std::string text = methods(m);
    EXPECT_LT(text.find("void eval_assign_2()"), text.find("void eval_assign_0()"));
    EXPECT_EQ(text.find("void eval_assign_1()"), std::string::npos);
    EXPECT_EQ(text.find("void eval_assign_3()"), std::string::npos);
    EXPECT_EQ(ModuleCodeGenerator().generate_continuous_assign_declarations(m),
              "    void eval_assign_2();\n    void eval_assign_0();\n");
}

TEST(NetResolution, PullLinesOfSinglyDrivenTriNets) {
    const std::string z = " == core::Logic4State::Z) ";
    const std::vector<std::tuple<ir::Signal, std::string, std::string>> cases = {
        {signal("t", 1, SignalDirection::Internal, ir::kNetTri1), "t",
         "        if (t_.state()" + z + "t_ = core::Logic4(core::Logic4State::ONE);\n"},
        {signal("t", 8, SignalDirection::Internal, ir::kNetTri0), "t",
         "        for (uint32_t __i = 0; __i < t_.width(); ++__i) {\n"
         "            if (t_.get_bit(__i)" + z + "t_.set_bit(__i, core::Logic4State::ZERO);\n        }\n"},
    };
    for (const auto& [sig, target, pull] : cases) {
        ir::Module m("m");
        m.add_signal(sig);
        add_assign(m, target, "v", 1);
        const std::string text = methods(m);
        EXPECT_EQ(text.substr(text.find("\n", text.find("{")) + 1),
                  "    " + ContinuousAssignCodeGenerator().generate(m.continuous_assigns[0], 1) + "\n" + pull +
                      "    }\n\n")
            << target;
    }
    // A multiply driven tri1 net is pulled by its resolution function, not by pull lines.
    ir::Module multi("m");
    multi.add_signal(signal("t", 1, SignalDirection::Internal, ir::kNetTri1));
    add_assign(multi, "t", "a", 1);
    add_assign(multi, "t", "b", 1);
    EXPECT_EQ(methods(multi).find("state()"), std::string::npos);
}

}  // namespace
}  // namespace korvel::codegen
