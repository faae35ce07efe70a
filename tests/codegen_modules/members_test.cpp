// Member declarations of a module class: ports, internal signals, arrays,
// interfaces, children, merged definitions and clock previous values.

#include <gtest/gtest.h>

#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// Each test builds small ir::Module values by hand, runs one member-generating step of
// ModuleCodeGenerator or a free helper beside it, and checks the result, mostly as exact C++ text
// down to spacing, trailing comment and newline. Table-driven tests hold a signal and its expected
// line in a DeclarationCase and put each signal into a fresh module. The small signal helpers take
// their argument by value and return the changed copy, so they nest around signal() and
// array_signal() inside a table row. Where several modules matter, an ir::Design owns them and the
// generator or helper gets a pointer to it.
struct DeclarationCase {
    ir::Signal signal;
    std::string expected;
};

// Only the data type changes; the width stays as passed to signal(). That is why string rows pass
// width 0, and why the 64 of a real row leaves no trace in the expected text.
ir::Signal with(ir::Signal s, ir::DataType type) {
    s.data_type = type;
    return s;
}

// The initial value is SystemVerilog source text, not a number. A sized literal such as 8'd5 is
// expected in its converted form, while a bare 5 on an 8-bit signal becomes core::Value4(8, 5ULL),
// taking its width from the signal.
ir::Signal with_init(ir::Signal s, const std::string& init) {
    s.initial_value = init;
    return s;
}

// The rows vary width, data type, net kind and array shape. One bit gives Logic4 and more bits
// give Value4, with the range comment running from width - 1 down to 0, so 100 bits print as
// [99:0]. One-dimensional arrays of wide elements use SvArray, while one-bit elements and higher
// dimensions use nested vectors built from the innermost element outwards.
TEST(PortDeclarations, EachShapeAndWidthClass) {
    const std::vector<DeclarationCase> cases = {
        {signal("q", 1, SignalDirection::Output), "    core::Logic4 q_{core::Logic4State::ZERO};  // output\n"},
        {signal("d", 8, SignalDirection::Input), "    core::Value4 d_{8, 0ULL};  // input [7:0]\n"},
        {signal("wide", 100, SignalDirection::InOut), "    core::Value4 wide_{100, 0ULL};  // inout [99:0]\n"},
        // An inout net starts undriven; input and output nets take their connection's value.
        {signal("bus", 8, SignalDirection::InOut, ir::kNetWire), "    core::Value4 bus_ = sv_undriven(8);  // inout net\n"},
        {signal("pin", 1, SignalDirection::InOut, ir::kNetTri), "    core::Logic4 pin_{core::Logic4State::Z};  // inout net\n"},
        {signal("win", 8, SignalDirection::Input, ir::kNetWire), "    core::Value4 win_{8, 0ULL};  // input [7:0]\n"},
        {with(signal("r", 64, SignalDirection::Input), ir::DataType::Real), "    double r_{0.0};  // input real\n"},
        {with(signal("s", 0, SignalDirection::Input), ir::DataType::String), "    std::string s_;  // input string\n"},
        {signal("v", 1, SignalDirection::Input, ir::kNetSupply1),
         "    core::Logic4 v_{core::Logic4State::ONE};  // input supply1\n"},
        {signal("g", 1, SignalDirection::Input, ir::kNetSupply0),
         "    core::Logic4 g_{core::Logic4State::ZERO};  // input supply0\n"},
        {signal("vv", 8, SignalDirection::Input, ir::kNetSupply1), "    core::Value4 vv_{8, 255ULL};  // input [7:0] supply1\n"},
        {signal("gg", 8, SignalDirection::Input, ir::kNetSupply0), "    core::Value4 gg_{8, 0ULL};  // input [7:0] supply0\n"},
        {array_signal("m1", 1, {4}, SignalDirection::Input),
         "    std::vector<core::Logic4> m1_ = std::vector<core::Logic4>(4, core::Logic4(core::Logic4State::ZERO));  "
         "// input [0:3]\n"},
        {array_signal("m8", 8, {16}, SignalDirection::Output), "    SvArray m8_{8, 16UL};  // output [7:0] [0:15]\n"},
        {array_signal("t1", 1, {2, 3}, SignalDirection::Input),
         "    std::vector<std::vector<core::Logic4>> t1_ = std::vector<std::vector<core::Logic4>>(2, "
         "std::vector<core::Logic4>(3, core::Logic4(core::Logic4State::ZERO)));  // input [2][3]\n"},
        {array_signal("t8", 8, {2, 3}, SignalDirection::Input),
         "    std::vector<std::vector<core::Value4>> t8_ = std::vector<std::vector<core::Value4>>(2, "
         "std::vector<core::Value4>(3, core::Value4(8, 0ULL)));  // input [7:0][2][3]\n"},
        {array_signal("c8", 8, {2, 3, 4}, SignalDirection::Input),
         "    std::vector<std::vector<std::vector<core::Value4>>> c8_ = "
         "std::vector<std::vector<std::vector<core::Value4>>>(2, std::vector<std::vector<core::Value4>>(3, "
         "std::vector<core::Value4>(4, core::Value4(8, 0ULL))));  // input [7:0][2][3][4]\n"},
    };
    // One generator serves all rows, so the text for a row must not depend on the rows generated
    // before it.
    ModuleCodeGenerator gen;
    for (const auto& c : cases) {
        ir::Module m("m");
        m.add_signal(c.signal);
        // A signal that is not a port sits beside the tested one. Since the whole text is
        // compared, the row fails if this one is declared among the ports as well.
        m.add_signal(signal("internal", 4));
        EXPECT_EQ(gen.generate_port_declarations(m), c.expected) << c.signal.name;
    }
}

// A supply1 net needs all bits set: 8 bits give 255 and 64 bits give 18446744073709551615, which
// is 2^64 - 1. At 100 bits the mask no longer fits an unsigned long long literal, so the expected
// text inverts a zero of that width. The supply0 row shows that the net kind wins over an initial
// value: 4'd3 is dropped and the member starts at 0.
TEST(InternalDeclarations, ScalarsSuppliesAndInitialValues) {
    // The expected literals come from the converter itself. The rows therefore check where a
    // converted literal is placed, and stay valid if the converter changes its spelling.
    const std::string five = StatementCodeGenerator::convert_sv_literal_to_cpp("8'd5");
    const std::string one = StatementCodeGenerator::convert_sv_literal_to_cpp("1'b1");
    const std::vector<DeclarationCase> cases = {
        {signal("s8", 8, SignalDirection::Internal, ir::kNetSupply1), "    core::Value4 s8_{8, 255ULL};  // [7:0] supply1\n"},
        {signal("s64", 64, SignalDirection::Internal, ir::kNetSupply1),
         "    core::Value4 s64_{64, 18446744073709551615ULL};  // [63:0] supply1\n"},
        {signal("s100", 100, SignalDirection::Internal, ir::kNetSupply1),
         "    core::Value4 s100_ = core::Value4::bit_not(core::Value4(100, 0ULL));  // [99:0] supply1\n"},
        {with_init(signal("p", 4, SignalDirection::Internal, ir::kNetSupply0), "4'd3"),
         "    core::Value4 p_{4, 0ULL};  // [3:0] supply0\n"},
        {with(signal("x", 64), ir::DataType::RealTime), "    double x_{0.0};  // real type\n"},
        {[] {
             // Strings take their start value from string_init, not from initial_value. The text
             // already includes its own quotes and lands unchanged between the braces of the
             // member.
             ir::Signal s = with(signal("name", 0), ir::DataType::String);
             s.string_init = "\"hello\"";
             return s;
         }(),
         "    std::string name_{\"hello\"};  // string type\n"},
        {signal("b", 1), "    core::Logic4 b_{core::Logic4State::ZERO};\n"},
        {with_init(signal("b1", 1), "1'b1"), "    core::Logic4 b1_{" + one + "};\n"},
        {with_init(signal("v", 8), "8'd5"), "    core::Value4 v_ = " + five + ";  // [7:0] init=8'd5\n"},
        {with_init(signal("n", 8), "5"), "    core::Value4 n_ = core::Value4(8, 5ULL);  // [7:0] init=5\n"},
        {signal("plain", 12), "    core::Value4 plain_{12, 0ULL};  // [11:0]\n"},
        // Nets start undriven: z, a tri1 net at 1, a tri0 net at 0; a trireg holds its charge.
        {signal("w8", 8, SignalDirection::Internal, ir::kNetWire), "    core::Value4 w8_ = sv_undriven(8);  // net\n"},
        {signal("w1", 1, SignalDirection::Internal, ir::kNetWand), "    core::Logic4 w1_{core::Logic4State::Z};  // net\n"},
        {signal("h8", 8, SignalDirection::Internal, ir::kNetTri1), "    core::Value4 h8_{8, 255ULL};  // net\n"},
        {signal("h1", 1, SignalDirection::Internal, ir::kNetTri1), "    core::Logic4 h1_{core::Logic4State::ONE};  // net\n"},
        {signal("l8", 8, SignalDirection::Internal, ir::kNetTri0), "    core::Value4 l8_{8, 0ULL};  // [7:0]\n"},
        {signal("c8", 8, SignalDirection::Internal, ir::kNetTrireg), "    core::Value4 c8_{8, 0ULL};  // [7:0]\n"},
    };
    ModuleCodeGenerator gen;
    for (const auto& c : cases) {
        ir::Module m("m");
        // This is the reverse of the port test: the input port must leave no line in the internal
        // declarations.
        m.add_signal(signal("port", 1, SignalDirection::Input));
        m.add_signal(c.signal);
        EXPECT_EQ(gen.generate_internal_signal_declarations(m), c.expected) << c.signal.name;
    }
}

// Without this flag a plain variable is expected to start at zero, as in the tables above; the
// flag alone switches the expected start value to x.
ir::Signal four_state(ir::Signal s) {
    s.four_state = true;
    return s;
}

// Four-state variables without an initial value start with every bit x (scalars, every element
// of arrays of each shape, output ports); an initial value, a net kind or a two-state type keeps
// the other start values.
TEST(InternalDeclarations, FourStateVariablesStartUnknown) {
    // A Value4 built from a width alone stands for all x here, so no mask is needed and 12 and 100
    // bits have the same form. Arrays pass that element on: SvArray takes it as a third argument,
    // and nested vectors repeat it at the innermost level. The last row leaves the flag off and
    // keeps the short SvArray form.
    const std::vector<DeclarationCase> cases = {
        {four_state(signal("b", 1)), "    core::Logic4 b_{core::Logic4State::X};\n"},
        {four_state(signal("v", 12)), "    core::Value4 v_ = core::Value4(12);  // [11:0]\n"},
        {four_state(signal("wide", 100)), "    core::Value4 wide_ = core::Value4(100);  // [99:0]\n"},
        {with_init(four_state(signal("n", 8)), "5"), "    core::Value4 n_ = core::Value4(8, 5ULL);  // [7:0] init=5\n"},
        {four_state(signal("w8", 8, SignalDirection::Internal, ir::kNetWire)),
         "    core::Value4 w8_ = sv_undriven(8);  // net\n"},
        {four_state(array_signal("mem", 8, {16})), "    SvArray mem_{8, 16UL, core::Value4(8)};  // [7:0] [0:15]\n"},
        {four_state(array_signal("bits", 1, {4})),
         "    std::vector<core::Logic4> bits_ = std::vector<core::Logic4>(4, core::Logic4(core::Logic4State::X));  "
         "// [0:3]\n"},
        {four_state(array_signal("t8", 8, {2, 3})),
         "    std::vector<std::vector<core::Value4>> t8_ = std::vector<std::vector<core::Value4>>(2, "
         "std::vector<core::Value4>(3, core::Value4(8)));  // [7:0][2][3]\n"},
        {four_state(array_signal("c1", 1, {2, 3, 4})),
         "    std::vector<std::vector<std::vector<core::Logic4>>> c1_ = std::vector<std::vector<std::vector<core::Logic4>>>"
         "(2, std::vector<std::vector<core::Logic4>>(3, std::vector<core::Logic4>(4, core::Logic4(core::Logic4State::X))));"
         "  // [2][3][4]\n"},
        {array_signal("two", 8, {4}), "    SvArray two_{8, 4UL};  // [7:0] [0:3]\n"},
    };
    ModuleCodeGenerator gen;
    for (const auto& c : cases) {
        ir::Module m("m");
        m.add_signal(c.signal);
        EXPECT_EQ(gen.generate_internal_signal_declarations(m), c.expected) << c.signal.name;
    }
    // Ports follow the same rule. The output is a variable and starts x, while the input is a net
    // and keeps zero even though its flag is set. Both lines come from one call, in the order the
    // signals were added.
    ir::Module m("m");
    m.add_signal(four_state(signal("q", 4, SignalDirection::Output)));
    m.add_signal(four_state(signal("i", 1, SignalDirection::Input, ir::kNetWire)));
    EXPECT_EQ(gen.generate_port_declarations(m),
              "    core::Value4 q_ = core::Value4(4);  // output [3:0]\n"
              "    core::Logic4 i_{core::Logic4State::ZERO};  // input\n");
}

// The list has a single entry, so this helper suits one-dimensional arrays only.
ir::Signal descending(ir::Signal s) {
    s.dim_ascending = {false};
    return s;
}

// An initial value can be a default pattern, which fills every element, or a list, which names
// each one. A pattern with no elements, like '{ , }, gives the same declaration as no initial
// value.
TEST(InternalDeclarations, ArrayInitialisers) {
    const auto lit = [](const std::string& t) { return StatementCodeGenerator::convert_sv_literal_to_cpp(t); };
    // For the descending row, '{8'd1, 8'd2} gives 1 to index 1 and 2 to index 0. Storage begins at
    // index 0, so the expected order is 2, 1. The range comment still reads [0:1], because it
    // shows storage positions. In the length row, two values for four elements leave the array at
    // its zero start.
    const std::vector<DeclarationCase> cases = {
        {array_signal("mem", 8, {16}), "    SvArray mem_{8, 16UL};  // [7:0] [0:15]\n"},
        {with_init(array_signal("fill", 8, {16}), "'{default: 8'hFF}"),
         "    SvArray fill_{8, 16UL, " + lit("8'hFF") + "};  // [7:0] [0:15]\n"},
        {with_init(array_signal("list", 8, {4}), "'{8'd1, 8'd2, 8'd3, 8'd4}"),
         "    SvArray list_{8, {" + lit("8'd1") + ", " + lit("8'd2") + ", " + lit("8'd3") + ", " + lit("8'd4") +
             "}};  // [7:0] [0:3]\n"},
        {with_init(array_signal("empty", 8, {4}), "'{ , }"), "    SvArray empty_{8, 4UL};  // [7:0] [0:3]\n"},
        // One-bit arrays take their initial values too.
        {with_init(array_signal("bits", 1, {4}), "'{default: 1'b1}"),
         "    std::vector<core::Logic4> bits_ = std::vector<core::Logic4>(4, core::Logic4(" + lit("1'b1") +
             "));  // [0:3]\n"},
        {with_init(array_signal("flags", 1, {2}), "'{1'b1, 1'b0}"),
         "    std::vector<core::Logic4> flags_ = std::vector<core::Logic4>{core::Logic4(" + lit("1'b1") +
             "), core::Logic4(" + lit("1'b0") + ")};  // [0:1]\n"},
        // A list names the left bound first: a descending array stores it reversed.
        {with_init(descending(array_signal("down", 8, {2})), "'{8'd1, 8'd2}"),
         "    SvArray down_{8, {" + lit("8'd2") + ", " + lit("8'd1") + "}};  // [7:0] [0:1]\n"},
        // A list of another length than the array is not taken.
        {with_init(array_signal("short", 8, {4}), "'{8'd1, 8'd2}"), "    SvArray short_{8, 4UL};  // [7:0] [0:3]\n"},
    };
    ModuleCodeGenerator gen;
    for (const auto& c : cases) {
        ir::Module m("m");
        m.add_signal(c.signal);
        EXPECT_EQ(gen.generate_internal_signal_declarations(m), c.expected) << c.signal.name;
    }
}

// Modules that share a definition name yield one class, so its members must be the union of what
// the bodies declare. The first body's members come first, followed by those that only later
// bodies have. On a clash the first body wins: shared is 4 bits wide in one and 8 in the other,
// and is declared with 4.
TEST(MergedDefinition, SignalsAndChildrenOfEveryBodyAppearOnce) {
    ir::Design design;
    auto a = std::make_unique<ir::Module>("u0");
    // The definition name is what ties the two modules together; their own names, u0 and u1,
    // differ.
    a->set_definition_name("worker");
    a->add_signal(signal("shared", 4));
    a->add_signal(signal("only_a", 1));
    a->child_instances.push_back(child("leaf0", "leaf"));
    auto b = std::make_unique<ir::Module>("u1");
    b->set_definition_name("worker");
    b->add_signal(signal("shared", 8));
    b->add_signal(signal("only_b", 2));
    b->child_instances.push_back(child("leaf0", "leaf"));
    b->child_instances.push_back(child("leaf1", "leaf"));
    // The reference is taken before the move. Moving the unique_ptr leaves the module at the same
    // address, so the reference stays valid while the design owns it, whereas a itself is null
    // afterwards.
    const ir::Module& first = *a;
    design.add_module(std::move(a));
    design.add_module(std::move(b));
    ModuleCodeGenerator gen;
    // The generator is called with the first module only and reaches the second one through this
    // pointer. It is a plain address, so the design has to outlive the calls.
    gen.design = &design;
    EXPECT_EQ(gen.generate_internal_signal_declarations(first),
              "    core::Value4 shared_{4, 0ULL};  // [3:0]\n"
              "    core::Logic4 only_a_{core::Logic4State::ZERO};\n"
              "    core::Value4 only_b_{2, 0ULL};  // [1:0]\n");
    // leaf0 occurs in both bodies and is declared once; leaf1 exists only in the second.
    EXPECT_EQ(gen.generate_child_instance_declarations(first), "    Leaf leaf0_;\n    Leaf leaf1_;\n");
    // Three child entries name one definition, which needs a single include.
    EXPECT_EQ(gen.generate_child_includes(first), "#include \"leaf.hpp\"\n");
}

// A previous value starts true only when all edges used on that signal are falling. The output is
// sorted by member name, not by process order, and each signal appears once however many processes
// use it.
TEST(EdgeMembers, NegedgeOnlySignalsStartHigh) {
    ir::Module m("m");
    add_process(m, "a", ir::ProcessKind::AlwaysFF, {posedge("clk"), negedge("rst_n")});
    // clk rises in process a and falls here, so it is not falling only and starts false. The
    // hierarchical names check flattening: a.b[2] becomes a_b_2 before the suffix is added.
    add_process(m, "b", ir::ProcessKind::AlwaysFF, {negedge("clk"), posedge("bus.clk"), posedge("a.b[2]")});
    // A plain always process counts too, but only through its edges: the level entry produces no
    // member while clr does.
    add_process(m, "c", ir::ProcessKind::Always, {level("ignored"), negedge("clr")});
    // A combinational process contributes nothing, even when its sensitivity list holds an edge.
    add_process(m, "d", ir::ProcessKind::AlwaysComb, {posedge("not_a_clock")});
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_edge_prev_declarations(m),
              "    bool a_b_2_edge_prev_ = false;\n"
              "    bool bus_clk_edge_prev_ = false;\n"
              "    bool clk_edge_prev_ = false;\n"
              "    bool clr_edge_prev_ = true;\n"
              "    bool rst_n_edge_prev_ = true;\n");
}

// A count of 0 means one plain member, not an empty array; a count above 0 gives a std::array of
// that size. The modport is dropped from the type, so bus.master and bus would both name the class
// Bus.
TEST(InterfaceMembers, PortsAndInstancesByCount) {
    ir::Module m("m");
    m.add_interface_port("p", "bus.master", 0);
    m.add_interface_port("ps", "bus_if", 4);
    m.add_interface_instance("inst", "my_bus", 0);
    m.add_interface_instance("arr", "my_bus", 2);
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_interface_port_declarations(m),
              "    Bus p_;  // interface port\n"
              "    std::array<BusIf, 4> ps_;  // interface port array\n");
    EXPECT_EQ(gen.generate_interface_instance_declarations(m),
              "    MyBus inst_;  // interface instance\n"
              "    std::array<MyBus, 2> arr_;  // interface instance array\n");
    // The includes cover ports and instances together. my_bus is used by two instances and is
    // included once.
    EXPECT_EQ(gen.generate_interface_includes(m),
              "#include \"bus.hpp\"\n#include \"bus_if.hpp\"\n#include \"my_bus.hpp\"\n");
}

// Text without a dot is returned whole by strip_modport and gives an empty modport. Flattening
// turns the dot and the opening bracket into underscores and drops the closing bracket.
TEST(InterfaceHelpers, ModportSplittingAndFuzzyLookup) {
    EXPECT_EQ(strip_modport("bus.master"), "bus");
    EXPECT_EQ(extract_modport("bus.master"), "master");
    EXPECT_EQ(strip_modport("bus"), "bus");
    EXPECT_EQ(extract_modport("bus"), "");
    EXPECT_EQ(flatten_signal_name("a.b[3]"), "a_b_3");

    ir::Design design;
    design.interfaces.push_back(std::make_unique<ir::Interface>("bus"));
    design.interfaces.push_back(std::make_unique<ir::Interface>("bus_0"));
    // An exact name wins over the shorter one: bus_0 must find the second entry although bus,
    // listed before it, would match once the suffix is removed.
    EXPECT_EQ(find_interface_fuzzy(&design, "bus_0"), design.interfaces[1].get());
    EXPECT_EQ(find_interface_fuzzy(&design, "bus_7"), design.interfaces[0].get());
    // Sharing leading letters is not enough for a match. bus_7 falls back to bus through its
    // underscore and index, whereas busy has no such suffix.
    EXPECT_EQ(find_interface_fuzzy(&design, "busy"), nullptr);
    EXPECT_EQ(find_interface_fuzzy(nullptr, "bus"), nullptr);
}

// The search runs from top through mid to leaf, where the only initial block is. The design also
// has top instantiate itself, so a search that did not remember visited definitions would recurse
// without end.
TEST(InitialBlocks, FoundBelowAndTerminatingOnSelfInstantiation) {
    ir::Design design;
    auto top = std::make_unique<ir::Module>("top");
    top->child_instances.push_back(child("u", "mid"));
    top->child_instances.push_back(child("self", "top"));
    auto mid = std::make_unique<ir::Module>("mid");
    mid->child_instances.push_back(child("l", "leaf"));
    auto leaf = std::make_unique<ir::Module>("leaf");
    add_process(*leaf, "boot", ir::ProcessKind::Initial);
    const ir::Module& top_ref = *top;
    design.add_module(std::move(top));
    design.add_module(std::move(mid));
    design.add_module(std::move(leaf));
    // The set is passed in by the caller and cleared between searches, so that names recorded by
    // one search cannot cut the next one short.
    std::set<std::string> visited;
    EXPECT_TRUE(has_initial_recursive("top", &design, visited));
    visited.clear();
    EXPECT_FALSE(has_initial_recursive("unknown", &design, visited));
    visited.clear();
    EXPECT_FALSE(has_initial_recursive("top", nullptr, visited));

    // Removing the last element destroys only the leaf module, so top_ref stays valid. mid still
    // names leaf, which the design can no longer resolve. With no initial block left to find, the
    // search also has to get past the self instance before it can answer false.
    design.modules.pop_back();  // without the leaf, nothing has an initial block
    visited.clear();
    EXPECT_FALSE(has_initial_recursive("top", &design, visited));
    ModuleCodeGenerator gen;
    gen.design = &design;
    // The header follows the same answer: with no initial block in or below top, it must not
    // declare initial().
    EXPECT_EQ(gen.generate_header(top_ref).find("void initial();"), std::string::npos);
}

}  // namespace
}  // namespace korvel::codegen
