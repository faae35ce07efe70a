// Design conversion, module side: one module per instance body in pre-order, unique definition
// names, source positions, time units, ports of every kind and direction, interface ports, DPI
// exports, and the fallback for a hierarchy without bodies.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/body_signature.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/expression.hpp"
#include "korvel/ir/statements.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"

namespace korvel::frontend {
namespace {

// Compiles the named texts (each a tree of its own) and converts the result.
struct Converted {
    // Conversion runs even when compilation reported errors, so a test can still inspect the
    // design of faulty sources. Tests that need valid input must therefore check `errors`
    // themselves before trusting `design`.
    explicit Converted(std::vector<std::pair<std::string, std::string>> sources) {
        for (const auto& [name, text] : sources) compiler.add_source(name, text);
        compiler.compile();
        // Diagnostics that counts_as_error rejects are dropped here, so an empty `errors` means
        // that nothing counted as an error, not that there were no diagnostics. The formatted
        // messages are joined so that a failed comparison prints them.
        for (const sv::Diagnostic& d : compiler.get_compilation()->get_all_diagnostics()) {
            if (SlangCompiler::counts_as_error(d)) errors += d.format_message() + "\n";
        }
        design = SlangToIrConverter(compiler.get_compilation()).convert();
    }
    // The single text is registered under the name t.sv. The test of dropped system tasks relies
    // on that name, because it appears in the expected warnings.
    explicit Converted(const std::string& text) : Converted({{"t.sv", text}}) {}

    // Keeps the order of design->modules and joins the two names as "name/definition_name". A
    // parameterised module thus shows both its source name and its unique name, as in
    // "sub/sub_W4".
    std::vector<std::string> module_names() const {
        std::vector<std::string> out;
        for (const auto& m : design->modules) out.push_back(m->name + "/" + m->definition_name);
        return out;
    }
    // Looks a module up by its unique definition name, so a parameterised one needs its suffix. A
    // missing module throws, which makes the test fail with the name instead of following a null
    // pointer. The reference points into `design` and must not outlive this object.
    const ir::Module& module(const std::string& definition_name) const {
        for (const auto& m : design->modules) {
            if (m->definition_name == definition_name) return *m;
        }
        throw std::runtime_error("no module " + definition_name);
    }

    // Stays alive with the result because some tests convert the same compilation a second time or
    // walk its symbols. It is declared before `design`, so it is destroyed after it.
    SlangCompiler compiler;
    std::string errors;
    std::unique_ptr<ir::Design> design;
};

// Packs the checked facts of a signal into one line so that whole port lists can be compared at
// once. Enums print as their numbers: "c w4 d2 t0 n1" is a 4-bit signal with direction 2, data
// type 0 and net kind 1. Renumbering those enums changes the expected strings.
std::string describe(const ir::Signal& s) {
    std::string text = s.name + " w" + std::to_string(s.width) + " d" + std::to_string(static_cast<int>(s.direction)) +
                       " t" + std::to_string(static_cast<int>(s.data_type)) + " n" + std::to_string(s.net_kind);
    // Both vectors are read with the same index, so dim_ascending must have an entry for each
    // unpacked dimension. A port `up [0:3]` gives " [4 asc]" and `down [3:0]` gives " [4 desc]".
    for (size_t i = 0; i < s.unpacked_dims.size(); ++i) {
        text += " [" + std::to_string(s.unpacked_dims[i]) + (s.dim_ascending[i] ? " asc]" : " desc]");
    }
    return text;
}

// A null compilation yields a null design instead of a crash. An empty source behaves differently:
// it gives a design object that holds no modules.
TEST(DesignConversionModules, NullCompilationGivesNoDesign) {
    EXPECT_EQ(SlangToIrConverter(nullptr).convert(), nullptr);
}

// Bodies that convert alike give one module, from the first of them in pre-order.
TEST(DesignConversionModules, TwoInstancesOfOneChildGiveThreeModulesInPreOrder) {
    Converted c(
        "module leaf; endmodule\n"
        "module child; leaf l(); endmodule\n"
        "module top; child a(); child b(); endmodule\n");
    ASSERT_EQ(c.errors, "");
    // The walk goes top, then a, then the leaf below a. Instance b has a body like a's, so neither
    // it nor its leaf adds an entry. The module is called child, after its definition, not after
    // instance a.
    EXPECT_EQ(c.module_names(), (std::vector<std::string>{"top/top", "child/child", "leaf/leaf"}));
    // The conversion leaves this pointer null even though the list has a module named top, so
    // callers must not use it to find the top level.
    EXPECT_EQ(c.design->top, nullptr);
}

TEST(DesignConversionModules, ParameterisedBodiesGetUniqueDefinitionNames) {
    Converted c(
        "module sub #(parameter W = 1) (input logic [W-1:0] d); endmodule\n"
        "module top; logic [3:0] a; logic [7:0] b; sub #(4) u4(.d(a)); sub #(8) u8(.d(b)); endmodule\n");
    ASSERT_EQ(c.errors, "");
    // The name stays "sub" for both bodies while the definition name takes the parameter and its
    // value, W4 or W8. That suffix is what keeps the two entries apart in lookups by definition
    // name.
    EXPECT_EQ(c.module_names(), (std::vector<std::string>{"top/top", "sub/sub_W4", "sub/sub_W8"}));
    // The port is declared [W-1:0], so W = 4 gives [3:0] and width 4. The width belongs to the
    // instance body, not to the default W = 1.
    EXPECT_EQ(c.module("sub_W4").signals.at(0).width, 4);
    EXPECT_EQ(c.module("sub_W8").signals.at(0).width, 8);
}

TEST(DesignConversionModules, InstancesInGenerateBlocksAndArraysEachGiveAChildRecord) {
    Converted c(
        "module leaf; endmodule\n"
        "module top; leaf arr[1:0](); for (genvar i = 0; i < 2; i++) begin : g leaf x(); end endmodule\n");
    ASSERT_EQ(c.errors, "");
    // Four instances of leaf exist, two from the array and two from the loop, yet their bodies are
    // alike and give one module.
    EXPECT_EQ(c.module_names(), (std::vector<std::string>{"top/top", "leaf/leaf"}));
    std::vector<std::string> children;
    for (const auto& child : c.module("top").child_instances) children.push_back(child->name);
    // Array elements take their index as a suffix, lowest first although the range is declared
    // [1:0]. Members of a generate block take the block name and index as a prefix with a double
    // underscore, so x in g[0] becomes g_0__x.
    EXPECT_EQ(children, (std::vector<std::string>{"arr_0", "arr_1", "g_0__x", "g_1__x"}));
}

TEST(DesignConversionModules, SourceFileAndLine) {
    // The three names cover a path with forward slashes, one with backslashes and one that ends in
    // a separator. Leading blank lines shift the module so that a line number counted from the
    // wrong place would be noticed.
    Converted c({{"src/rtl/core.sv", "\n\nmodule core; endmodule\n"},
                 {"C:\\work\\rtl\\win.sv", "module win; endmodule\n"},
                 {"dir/", "\nmodule odd; endmodule\n"}});
    ASSERT_EQ(c.errors, "");
    EXPECT_EQ(c.module("core").source_file, "core.sv");
    EXPECT_EQ(c.module("core").source_line, 3);
    EXPECT_EQ(c.module("win").source_file, "win.sv");
    EXPECT_EQ(c.module("win").source_line, 1);
    // Nothing follows the last slash of "dir/", so the file name is empty, while the line is still
    // recorded.
    EXPECT_EQ(c.module("odd").source_file, "");
    EXPECT_EQ(c.module("odd").source_line, 2);
}

TEST(DesignConversionModules, TimeUnitsInPicoseconds) {
    Converted c({{"a.sv", "`timescale 10ns/1ps\nmodule ten_ns; endmodule\n"},
                 {"b.sv", "module hundred_fs; timeunit 100fs; endmodule\n"},
                 {"c.sv", "module one_s; timeunit 1s; endmodule\n"},
                 {"d.sv", "module plain; endmodule\n"}});
    ASSERT_EQ(c.errors, "");
    // 10 ns is 10 * 1000 ps = 10000. The 1ps precision after the slash does not enter the value.
    EXPECT_EQ(c.module("ten_ns").time_unit_ps, 10000);
    EXPECT_EQ(c.module("hundred_fs").time_unit_ps, 100);
    // One second is 10^12 ps, which does not fit in 32 bits, so the field has to be wider than
    // that.
    EXPECT_EQ(c.module("one_s").time_unit_ps, 1000000000000);
    // A module without a time unit gets 1. The `timescale in a.sv does not carry over to this
    // source; if it did, the value would be 10000.
    EXPECT_EQ(c.module("plain").time_unit_ps, 1);
}

TEST(DesignConversionModules, PortsOfEveryKindAndDirection) {
    // Mixes the rules that decide between net and variable: an input without `var` is a net (n1),
    // an output with a data type such as logic is a variable (n0), and `var` or `ref` makes a
    // variable. The wand port has its own net kind, n3.
    Converted c(
        "typedef struct { logic [3:0] a; logic [7:0] b; } st_t;\n"
        "module top(input logic [7:0] a, output logic b, inout wire [3:0] c, ref int d,\n"
        "           output real r, input var string s, input logic [7:0] up [0:3], input logic [7:0] down [3:0],\n"
        "           input wand wa, output var logic v, input st_t st, input bit [1:0] m [2][3]);\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& top = c.module("top");
    std::vector<std::string> got;
    // There are twelve declared ports and they come first among the signals. The size check lets a
    // shorter list fail in the comparison below instead of reading past the end.
    for (size_t i = 0; i < 12 && i < top.signals.size(); ++i) got.push_back(describe(top.signals[i]));
    // The struct is flattened to the sum of its members, 4 + 8 = 12 bits. For m, the sizes [2][3]
    // mean [0:1][0:2], so both dimensions are ascending and the packed width stays 2.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "a w8 d0 t0 n1", "b w1 d1 t0 n0", "c w4 d2 t0 n1", "d w32 d3 t0 n0", "r w64 d1 t10 n0",
                       "s w1 d0 t13 n0", "up w8 d0 t0 n1 [4 asc]", "down w8 d0 t0 n1 [4 desc]", "wa w1 d0 t0 n3",
                       "v w1 d1 t0 n0", "st w12 d0 t0 n1", "m w2 d0 t0 n1 [2 asc] [3 asc]"}));
    EXPECT_TRUE(top.interface_ports.empty());
}

TEST(DesignConversionModules, InterfacePortsWithCountsAndTypes) {
    // The ports cover a modport in the declaration, a modport given only by the connection, a
    // parameterised interface, and arrays of one and two dimensions.
    Converted c(
        "interface bus; logic v; modport slave(input v); modport master(output v); endinterface\n"
        "interface pbus #(parameter W = 8); logic [W-1:0] v; modport slave(input v); endinterface\n"
        "module sink(bus.slave s, bus m, pbus.slave p, bus arr [4], bus grid [2][3]); endmodule\n"
        "module top;\n"
        "  bus b(); pbus pb(); bus ba [4] (); bus bg [2][3] ();\n"
        "  sink u(.s(b), .m(b.master), .p(pb), .arr(ba), .grid(bg));\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& sink = c.module("sink");
    using Port = std::pair<std::string, std::string>;
    // The entries are indexed below, so a wrong count must stop the test here. The list is printed
    // to show which port is missing or extra.
    ASSERT_EQ(sink.interface_ports.size(), 5u) << testing::PrintToString(sink.interface_ports);
    EXPECT_EQ(sink.interface_ports[0], (Port{"s", "bus.slave"}));
    // Port m is declared as plain `bus`; the modport in its type comes from the actual b.master.
    EXPECT_EQ(sink.interface_ports[1], (Port{"m", "bus.master"}));
    // The type uses the unique definition name of the connected instance. pb keeps the default W =
    // 8, which gives pbus_W8, the same name under which the interface module is found below.
    EXPECT_EQ(sink.interface_ports[2], (Port{"p", "pbus_W8.slave"}));
    // Whole arrays are not single instances: the declared interface names the type.
    EXPECT_EQ(sink.interface_ports[3], (Port{"arr", "bus"}));
    EXPECT_EQ(sink.interface_ports[4], (Port{"grid", "bus"}));
    // Runs parallel to interface_ports. A single interface has count 0, not 1, and several
    // dimensions are multiplied out: grid [2][3] gives 2 * 3 = 6.
    EXPECT_EQ(sink.interface_port_counts, (std::vector<uint32_t>{0, 0, 0, 4, 6}));
    // The interface instances are modules of their own, marked as interfaces.
    EXPECT_TRUE(c.module("bus").is_interface);
    EXPECT_TRUE(c.module("pbus_W8").is_interface);
    EXPECT_FALSE(sink.is_interface);
}

// Without a connection the declared interface decides; a generic port without one is skipped.
TEST(DesignConversionModules, UnconnectedInterfacePorts) {
    Converted c(
        "interface bus; logic v; modport slave(input v); endinterface\n"
        "module top(bus.slave s, interface g, bus plain); endmodule\n");
    EXPECT_NE(c.errors, "");  // top-level interface ports are reported
    const ir::Module& top = c.module("top");
    using Port = std::pair<std::string, std::string>;
    EXPECT_EQ(top.interface_ports, (std::vector<Port>{{"s", "bus.slave"}, {"plain", "bus"}}));
    // The generic port g has no entry here either, so the counts still line up with the ports by
    // index: s first, then plain.
    EXPECT_EQ(top.interface_port_counts, (std::vector<uint32_t>{0, 0}));
}

TEST(DesignConversionModules, DpiExportsOfAModule) {
    // The function is exported under a different C name and the task without one, so the two
    // naming forms of the export declaration are covered.
    Converted c(
        "module top;\n"
        "  function int get(input int i); return i; endfunction\n"
        "  task run(); endtask\n"
        "  export \"DPI-C\" c_get = function get;\n"
        "  export \"DPI-C\" task run;\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& top = c.module("top");
    ASSERT_EQ(top.dpi_exports.size(), 2u);
    // `name` is the routine's name in the module and `c_name` the one C code links against.
    // Swapping them would still compile, so both are checked.
    EXPECT_EQ(top.dpi_exports[0].name, "get");
    EXPECT_EQ(top.dpi_exports[0].c_name, "c_get");
    EXPECT_EQ(top.dpi_exports[0].return_type, "int");
    EXPECT_EQ(top.dpi_exports[1].name, "run");
    EXPECT_EQ(top.dpi_exports[1].kind, ir::DPISubroutineKind::Task);
}

TEST(DesignConversionModules, MembersAreCollectedIntoTheModule) {
    Converted c(
        "module top(input logic clk, output logic [3:0] q);\n"
        "  logic [3:0] n;\n"
        "  assign n = q + 4'd1;\n"
        "  always_ff @(posedge clk) q <= n;\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& top = c.module("top");
    // Guards the indexing below. A lower bound is enough because the test fixes only the positions
    // of the two ports; n is looked up by name.
    ASSERT_GE(top.signals.size(), 3u);
    EXPECT_EQ(top.signals[0].name, "clk");
    EXPECT_EQ(top.signals[1].name, "q");
    EXPECT_NE(top.find_signal("n"), nullptr);
    // Exactly one assignment is expected: the clocked `q <= n` belongs to the process and must not
    // appear here as well.
    EXPECT_EQ(top.continuous_assigns.size(), 1u);
    ASSERT_EQ(top.processes.size(), 1u);
    EXPECT_EQ(top.processes[0]->kind, ir::ProcessKind::AlwaysFF);
}

// Routines and parameters of other instances: a function of an interface instance or of a
// child is called on that instance (in the text and in the tree), a function of the module
// itself keeps its plain name, and a child's parameter read by hierarchical name is its value.
TEST(DesignConversionModules, RoutinesAndParametersOfOtherInstances) {
    // The override N = 5 makes INNER 5 * 2 + 1 = 11, whereas the default N = 2 would make it 5.
    // The value in o4 therefore shows that the parameter of this very instance was read.
    Converted c(
        "interface bus_if; logic [7:0] data; function automatic logic [7:0] twice(); return data << 1; endfunction\n"
        "endinterface\n"
        "module leaf #(parameter int N = 2) (input logic [7:0] d);\n"
        "  localparam int INNER = N * 2 + 1;\n"
        "  function automatic logic [7:0] get(); return d; endfunction\n"
        "endmodule\n"
        "module top(input logic [7:0] a, output logic [7:0] o1, o2, o3, o4);\n"
        "  bus_if bus();\n"
        "  leaf #(.N(5)) u(.d(a));\n"
        "  function automatic logic [7:0] own(); return a; endfunction\n"
        "  assign o1 = bus.twice();\n"
        "  assign o2 = u.get() + 8'd1;\n"
        "  assign o3 = own();\n"
        "  assign o4 = a + u.INNER;\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& top = c.module("top");
    std::map<std::string, const ir::ContinuousAssign*> assigned;
    // Indexes the assignments by target text. The pointers refer to elements of
    // top.continuous_assigns and stay valid while `c` is alive and the vector is unchanged.
    for (const ir::ContinuousAssign& a : top.continuous_assigns) assigned[a.lhs] = &a;
    // Checked before any use because operator[] on the map would insert a null pointer for a
    // missing target, and the expectations below would then dereference it.
    for (const char* target : {"o1", "o2", "o3", "o4"}) ASSERT_TRUE(assigned.count(target)) << target;
    EXPECT_EQ(assigned["o1"]->rhs, "bus.twice()");
    ASSERT_NE(assigned["o1"]->rhs_tree, nullptr);
    // The text and the typed tree are separate results, so the instance prefix has to be present
    // in both.
    EXPECT_EQ(ir::to_text(*assigned["o1"]->rhs_tree), "bus.twice()");
    EXPECT_NE(assigned["o2"]->rhs.find("u.get()"), std::string::npos) << assigned["o2"]->rhs;
    EXPECT_EQ(assigned["o3"]->rhs, "own()");
    // Searches for the value instead of comparing the whole text, so the way the constant is
    // written, for example with a size, stays open.
    EXPECT_NE(assigned["o4"]->rhs.find("11"), std::string::npos) << assigned["o4"]->rhs;
    EXPECT_EQ(assigned["o4"]->rhs.find("INNER"), std::string::npos) << assigned["o4"]->rhs;
}

// References into generate blocks name the generate-prefixed members: signals of loop entries
// and nested blocks, and instances inside them, in continuous assignments and in procedural
// code, also when the path starts with the module's own name.
TEST(DesignConversionModules, HierarchicalReferencesIntoGenerateBlocks) {
    // The block `inner` exists only in the entry with i = 1, so g[1].inner.w also checks that a
    // conditional block inside a loop entry gets both prefixes.
    Converted c(
        "module leaf(input logic [7:0] d, output logic [7:0] q); assign q = d; endmodule\n"
        "module top(output logic [7:0] o1, o2, o3, o4, o5);\n"
        "  for (genvar i = 0; i < 2; i++) begin : g\n"
        "    logic [7:0] r;\n"
        "    if (i == 1) begin : inner logic [7:0] w; end\n"
        "    leaf u(.d(r), .q());\n"
        "  end\n"
        "  assign o1 = g[1].r;\n"
        "  assign o2 = g[1].inner.w;\n"
        "  assign o3 = g[0].u.q;\n"
        "  assign o4 = top.g[1].r;\n"
        "  always_comb begin g[0].r = 8'd5; o5 = top.g[1].u.q; end\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Module& top = c.module("top");
    std::map<std::string, std::string> assigned;
    for (const ir::ContinuousAssign& a : top.continuous_assigns) assigned[a.lhs] = a.rhs;
    EXPECT_EQ(assigned["o1"], "g_1__r");
    EXPECT_EQ(assigned["o2"], "g_1__inner__w");
    // The generate prefix becomes part of the instance name, while the port is still reached with
    // a dot: g[0].u.q turns into g_0__u.q, the same form that child records use for instance
    // names.
    EXPECT_EQ(assigned["o3"], "g_0__u.q");
    // The leading `top.` names the module itself and is dropped, so this gives the same signal as
    // o1.
    EXPECT_EQ(assigned["o4"], "g_1__r");
    const ir::Process* comb = nullptr;
    for (const auto& p : top.processes)
        if (p->kind == ir::ProcessKind::AlwaysComb) comb = p.get();
    ASSERT_NE(comb, nullptr);
    // The order of the two statements is kept, so index 0 is the write to g[0].r and index 1 the
    // read of u.q.
    ASSERT_EQ(comb->body.size(), 2u);
    // dynamic_cast gives null for any other kind of statement, and the assertion after both casts
    // catches that before they are used.
    const auto* write = dynamic_cast<const ir::BlockingAssignment*>(comb->body[0].get());
    const auto* read = dynamic_cast<const ir::BlockingAssignment*>(comb->body[1].get());
    ASSERT_TRUE(write && read);
    EXPECT_EQ(write->lhs, "g_0__r");
    EXPECT_EQ(read->rhs, "g_1__u.q");
}

// System tasks that the conversion leaves out are reported once per task and module, at the
// first call, with file and line (the child's body is walked where top instantiates it).
TEST(DesignConversionModules, DroppedSystemTasksAreReportedOncePerModule) {
    ::testing::internal::CaptureStderr();
    // The constructor also converts, so the capture has to start before this object is built or
    // the warnings would be missed.
    Converted c(
        "module leaf(input logic a);\n"
        "  initial $display(\"leaf up\");\n"
        "  always_comb if (a) $display(\"leaf\");\n"
        "endmodule\n"
        "module top(input logic clk, input logic a);\n"
        "  leaf u1(.a(a));\n"
        "  leaf u2(.a(a));\n"
        "  always_ff @(posedge clk) begin\n"
        "    $display(\"one\");\n"
        "    $display(\"two\");\n"
        "    if (a) $finish;\n"
        "  end\n"
        "endmodule\n");
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(c.errors, "");
    EXPECT_EQ(err,
              "Warning: t.sv:2: $display is not simulated (its calls in module 'leaf' are left out)\n"
              "Warning: t.sv:9: $display is not simulated (its calls in module 'top' are left out)\n"
              "Warning: t.sv:11: $finish is not simulated (its calls in module 'top' are left out)\n");
    // What one conversion reported is its own: converting again reports the same again.
    ::testing::internal::CaptureStderr();
    auto again = SlangToIrConverter(c.compiler.get_compilation()).convert();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), err);
}

// Modules whose parameters have no default are never top-level instances: the hierarchy has no
// body, and every module definition becomes a module of its own.
// Port connections (an output port resized to its actual), net declaration assignments and
// gates (an array of gates: one assignment per gate, each taking its bit of the vectors) are
// continuous assignments with trees.
TEST(DesignConversionModules, ConnectionsNetInitialisersAndGatesCarryTrees) {
    // The actuals are chosen to need some work: an expression as input, an 8-bit target for a
    // 12-bit output, descending and ascending vectors on gate arrays, and a scalar shared by the
    // gates of an array.
    Converted c(
        "module leaf(input logic [7:0] d, input logic s, output logic [7:0] q, output logic [11:0] r);\n"
        "  assign q = s ? d : 8'd0;\n"
        "  assign r = {d, d[3:0]};\n"
        "endmodule\n"
        "module top(input logic [7:0] a, b, input logic [0:7] c, input logic e, output logic [7:0] o, trunc,\n"
        "           output logic y1, y2, y3, y4, output logic [1:0] v, output logic [3:0] z);\n"
        "  wire [7:0] w = a & b;\n"
        "  and ga[1:0](v, a[3:2], e);\n"
        "  or gb[1:0](z[2:1], c[2:3], e);\n"
        "  leaf u(.d(a + b), .s(e), .q(o), .r(trunc));\n"
        "  nand g1(y1, a[0], b[0], e);\n"
        "  bufif1 g2(y2, a[1], e);\n"
        "  not g3(y3, y4, e);\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    std::map<std::string, const ir::ContinuousAssign*> assigned;
    // Keyed by target text, so two assignments to the same target would leave only the later one.
    // The targets in the table below are driven once each.
    for (const ir::ContinuousAssign& a : c.module("top").continuous_assigns) assigned[a.lhs] = &a;
    struct Case {
        const char* target;
        const char* tree_target;  // "" when the assignment keeps its text only
        const char* tree_value;
    };
    // In gate arrays the rightmost bits go to index 0: `and ga[1:0](v, a[3:2], e)` pairs v[0] with
    // a[2] and v[1] with a[3], while e goes to both. `not g3(y3, y4, e)` has its input last, so it
    // gives one assignment per output. The bufif1 result is z when e is 0 and x when e is unknown;
    // the `^ 1'd0` keeps 0 and 1 but turns a z on the data input into x.
    const Case cases[] = {
        {"w", "w", "(a & b)"},
        {"u.d", "u.d", "(a + b)"},
        {"u.s", "u.s", "e"},
        {"o", "o", "u.q"},
        {"trunc", "trunc", "8'(u.r)"},
        {"v[0]", "v[0]", "(a[2] & e)"},
        {"v[1]", "v[1]", "(a[3] & e)"},
        {"z[1]", "z[1]", "(c[3] | e)"},  // bit 0 of c[2:3] is c[3]
        {"z[2]", "z[2]", "(c[2] | e)"},
        {"y1", "y1", "(~((a[0] & b[0]) & e))"},
        {"y2", "y2", "((e === 1'd1) ? (a[1] ^ 1'd0) : ((e === 1'd0) ? 1'bz : 1'bx))"},
        {"y3", "y3", "(~e)"},
        {"y4", "y4", "(~e)"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(assigned.count(k.target)) << k.target;
        const ir::ContinuousAssign& a = *assigned[k.target];
        // A missing tree is turned into an empty string, so it shows up as a readable mismatch
        // instead of a null dereference.
        EXPECT_EQ(a.lhs_tree ? ir::to_text(*a.lhs_tree) : "", k.tree_target) << k.target;
        EXPECT_EQ(a.rhs_tree ? ir::to_text(*a.rhs_tree) : "", k.tree_value) << k.target;
    }
}

TEST(DesignConversionModules, FallbackMakesOneModulePerDefinition) {
    Converted c(
        "module alpha #(parameter W) (input logic [7:0] a, output logic [W-1:0] y); logic x; endmodule\n"
        "module beta #(parameter N) (input int b); endmodule\n"
        "interface ifc #(parameter K); endinterface\n");
    ASSERT_NE(c.design, nullptr);
    // The interface also has a parameter without a default, but it is not listed: this path yields
    // entries for the modules alone. The names carry no parameter suffix because no instance
    // supplied a value.
    EXPECT_EQ(c.module_names(), (std::vector<std::string>{"alpha/alpha", "beta/beta"}));
    const ir::Module& alpha = c.module("alpha");
    ASSERT_GE(alpha.signals.size(), 2u);
    EXPECT_EQ(alpha.signals[0].name, "a");
    EXPECT_EQ(alpha.signals[0].width, 8);
    EXPECT_EQ(alpha.signals[0].direction, ir::SignalDirection::Input);
    // Only the name and direction of y are checked. Its width depends on W, which has no value
    // here; the fixed 8 bits of a and the 32 bits of beta's int port can be checked.
    EXPECT_EQ(alpha.signals[1].name, "y");
    EXPECT_EQ(alpha.signals[1].direction, ir::SignalDirection::Output);
    EXPECT_NE(alpha.find_signal("x"), nullptr);
    // The fallback records no source position or unique name.
    EXPECT_EQ(alpha.source_file, "");
    EXPECT_EQ(alpha.source_line, 0);
    EXPECT_EQ(c.module("beta").signals.at(0).width, 32);
}

// Converting again gives the same modules.
TEST(DesignConversionModules, LeavesNoConversionStateBehind) {
    Converted c(
        "module leaf(input logic a); endmodule\n"
        "module top; logic [1:0] v; for (genvar i = 0; i < 2; i++) begin : g leaf l(.a(v[i])); logic w; end endmodule\n");
    ASSERT_EQ(c.errors, "");
    // Runs a second converter on the same compilation. State that survived the first run, such as
    // names already taken or bodies already seen, would show as a different definition name or a
    // different count.
    auto again = SlangToIrConverter(c.compiler.get_compilation()).convert();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(again->modules.size(), c.design->modules.size());
    for (size_t i = 0; i < again->modules.size(); ++i) {
        EXPECT_EQ(again->modules[i]->definition_name, c.design->modules[i]->definition_name);
        EXPECT_EQ(again->modules[i]->signals.size(), c.design->modules[i]->signals.size());
    }
}

// Two instances share one conversion only when everything that shapes their bodies is the same:
// parameter values with their types, type parameters, connected interfaces and the bodies below.
TEST(DesignConversionModules, InstancesShareAConversionOnlyWhenTheirBodiesConvertAlike) {
    // `shared` says whether u0 and u1, the two instances named in each text, should get the same
    // signature.
    struct Case {
        const char* what;
        const char* text;
        bool shared;
    };
    const std::string vector_sub = "module sub #(parameter W = 4) (input logic [W-1:0] d); endmodule\n";
    const std::string bus_sub =
        "interface bus #(parameter W = 1); logic [W-1:0] v; endinterface\nmodule sub(bus b); endmodule\n";
    // In "value of another type" both overrides equal 4, but the untyped parameter takes its type
    // from the override: a 32-bit int for 4 and a 4-bit vector for 4'd4. In the defparam case the
    // two mid bodies have no parameters of their own and differ solely through K in the leaf
    // below, 1 against 2.
    const Case cases[] = {
        {"same value", "module top; logic [7:0] a; sub #(4) u0(.d(a[3:0])); sub #(4) u1(.d(a[7:4])); endmodule", true},
        {"other value", "module top; logic [8:0] a; sub #(4) u0(.d(a[3:0])); sub #(5) u1(.d(a[8:4])); endmodule", false},
        {"value of another type", "module top; logic [7:0] a; sub #(4) u0(.d(a[3:0])); sub #(4'd4) u1(.d(a[7:4])); endmodule",
         false},
        {"real value",
         "module rsub #(parameter real R = 1.0); real x; endmodule\n"
         "module top; rsub #(1.5) u0(); rsub #(2.5) u1(); endmodule",
         false},
        {"string value",
         "module ssub #(parameter string S = \"a\"); endmodule\nmodule top; ssub #(\"x\") u0(); ssub #(\"y\") u1(); endmodule",
         false},
        {"type parameter",
         "module tsub #(parameter type T = logic); T v; endmodule\n"
         "module top; tsub #(logic [3:0]) u0(); tsub #(logic [7:0]) u1(); endmodule",
         false},
        {"defparam below one of them",
         "module leaf #(parameter K = 1); endmodule\nmodule mid; leaf l(); endmodule\n"
         "module top; mid u0(); mid u1(); defparam u1.l.K = 2; endmodule",
         false},
        {"same children", "module leaf; endmodule\nmodule mid; leaf l(); endmodule\nmodule top; mid u0(); mid u1(); endmodule",
         true},
        {"interfaces of other widths", "module top; bus #(2) b0(); bus #(3) b1(); sub u0(.b(b0)); sub u1(.b(b1)); endmodule",
         false},
        {"interfaces of one width", "module top; bus #(2) b0(); bus #(2) b1(); sub u0(.b(b0)); sub u1(.b(b1)); endmodule",
         true},
    };
    for (const Case& test : cases) {
        // The helper modules are added by searching the case text. " sub " is matched with its
        // spaces so that rsub, ssub and tsub do not count. The bus test comes first because those
        // texts use sub too, but need the version with an interface port.
        const bool with_bus = std::string(test.text).find("bus") != std::string::npos;
        const bool with_sub = std::string(test.text).find(" sub ") != std::string::npos;
        Converted c((with_bus ? bus_sub : with_sub ? vector_sub : std::string()) + test.text + "\n");
        ASSERT_EQ(c.errors, "") << test.what;
        const sv::RootSymbol& root = c.compiler.get_compilation()->get_root();
        const sv::InstanceBodySymbol* top = nullptr;
        // The body is picked by name, so the test does not depend on how many top-level instances
        // there are or in which order they come.
        for (const sv::InstanceSymbol* instance : root.top_instances())
            if (instance->name == "top") top = &instance->body();
        ASSERT_NE(top, nullptr) << test.what;
        const auto& u0 = top->find("u0")->as<sv::InstanceSymbol>().body();
        const auto& u1 = top->find("u1")->as<sv::InstanceSymbol>().body();
        // Both ids are taken from one object because they are compared with each other; their
        // actual values do not matter.
        BodySignatures signatures;
        EXPECT_EQ(signatures.id_of(u0) == signatures.id_of(u1), test.shared) << test.what;
    }
}

// A shared conversion still gives every instance its own child record: its own name, the
// members its own parameters give, and its own port connections in the parent.
TEST(DesignConversionModules, SharedConversionsKeepEachInstancesOwnFacts) {
    Converted c(
        "module sub #(parameter W = 4) (input logic [W-1:0] d, output logic [W-1:0] q);\n"
        "  logic [W-1:0] r;\n"
        "  always_comb r = d + W'(1);\n"
        "  assign q = r;\n"
        "  for (genvar i = 0; i < 2; i++) begin : g logic t; assign t = d[i]; end\n"
        "endmodule\n"
        "module top(input logic [7:0] a, output logic [7:0] y0, y1, y2);\n"
        "  sub #(4) u0(.d(a[3:0]), .q(y0[3:0]));\n"
        "  sub #(8) u1(.d(a), .q(y1));\n"
        "  sub #(4) u2(.d(a[7:4]), .q(y2[3:0]));\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    // u0 and u2 share sub_W4, so there are two modules for the three instances, in the order in
    // which their bodies are first met.
    EXPECT_EQ(c.module_names(), (std::vector<std::string>{"top/top", "sub/sub_W4", "sub/sub_W8"}));
    const ir::Module& top = c.module("top");
    // Child records are per instance, not per shared conversion, so the count is three although
    // only two sub modules exist.
    ASSERT_EQ(top.child_instances.size(), 3u);
    const ir::Module& u0 = *top.child_instances[0];
    const ir::Module& u1 = *top.child_instances[1];
    const ir::Module& u2 = *top.child_instances[2];
    EXPECT_EQ(u0.name + " " + u1.name + " " + u2.name, "u0 u1 u2");
    EXPECT_EQ(u0.definition_name + " " + u1.definition_name + " " + u2.definition_name, "sub_W4 sub_W8 sub_W4");
    for (const ir::Module* child : {&u0, &u1, &u2}) {
        const std::int32_t width = child == &u1 ? 8 : 4;
        std::vector<std::string> got;
        for (const ir::Signal& signal : child->signals) got.push_back(describe(signal));
        // Ports come first, then r, then the two generate members with their prefixes. Direction 3
        // marks the signals that are not ports. Only d, q and r follow W; each t is one bit in
        // every instance.
        EXPECT_EQ(got, (std::vector<std::string>{"d w" + std::to_string(width) + " d0 t0 n1",
                                                 "q w" + std::to_string(width) + " d1 t0 n0",
                                                 "r w" + std::to_string(width) + " d3 t0 n0", "g_0__t w1 d3 t0 n0",
                                                 "g_1__t w1 d3 t0 n0"}))
            << child->name;
        ASSERT_EQ(child->processes.size(), 1u) << child->name;
        // The three are q = r and one assignment to t per loop entry, in source order, which is
        // why index 1 is g_0__t.
        ASSERT_EQ(child->continuous_assigns.size(), 3u) << child->name;
        EXPECT_EQ(child->continuous_assigns[1].lhs, "g_0__t") << child->name;
    }
    // `d + W'(1)` is as wide as each instance's own W.
    for (const ir::Module* child : {&u0, &u1, &u2}) {
        const auto& body = child->processes[0]->body;
        ASSERT_FALSE(body.empty()) << child->name;
        // The kind is asserted first because the static_cast below is unchecked and is valid only
        // for a blocking assignment.
        ASSERT_EQ(body[0]->kind(), ir::StatementKind::BlockingAssignment) << child->name;
        const auto& rhs_tree = static_cast<const ir::BlockingAssignment&>(*body[0]).rhs_tree;
        ASSERT_NE(rhs_tree, nullptr) << child->name;
        EXPECT_EQ(rhs_tree->width, child == &u1 ? 8u : 4u) << child->name;
    }
    std::vector<std::string> connections;
    for (const auto& assign : top.continuous_assigns) connections.push_back(assign.lhs + " = " + assign.rhs);
    // Inputs are written as "child port = actual" and outputs as "actual = child port", following
    // the order of instances and their ports. u0 and u2 share a conversion, yet each keeps its own
    // selects, a[3:0] and a[7:4].
    EXPECT_EQ(connections, (std::vector<std::string>{"u0.d = a[3:0]", "y0[3:0] = u0.q", "u1.d = a", "y1 = u1.q",
                                                     "u2.d = a[7:4]", "y2[3:0] = u2.q"}));
}

// Everything one conversion learnt stays with it: a second design whose bodies look like the
// first's (same names, same parameters, likely the same addresses) gets its own conversion.
TEST(DesignConversionModules, ConversionsOfTwoDesignsShareNothing) {
    // The compiled design is local to the lambda and destroyed on return, so the next call may get
    // the same addresses for its symbols. The names are copied out as strings to survive that.
    auto child_signals = [](const std::string& sub) {
        Converted c(sub + "module top; sub u0(); sub u1(); endmodule\n");
        std::vector<std::string> names;
        for (const auto& child : c.module("top").child_instances)
            for (const ir::Signal& signal : child->signals) names.push_back(child->name + "." + signal.name);
        return names;
    };
    EXPECT_EQ(child_signals("module sub; logic a; endmodule\n"), (std::vector<std::string>{"u0.a", "u1.a"}));
    // If something cached for the first design were reused, this call would report u0.a and u1.a
    // again.
    EXPECT_EQ(child_signals("module sub; logic b; logic [3:0] c; endmodule\n"),
              (std::vector<std::string>{"u0.b", "u0.c", "u1.b", "u1.c"}));
}

TEST(DesignConversionModules, EmptySourceGivesEmptyDesign) {
    Converted c("");
    ASSERT_NE(c.design, nullptr);
    EXPECT_TRUE(c.design->modules.empty());
}

}  // namespace
}  // namespace korvel::frontend

namespace korvel::frontend {
namespace {

// Lists the assignments as "target = value" in module order, from their stored texts.
std::vector<std::string> assign_texts(const ir::Module& m) {
    std::vector<std::string> out;
    for (const auto& a : m.continuous_assigns) out.push_back(a.lhs + " = " + a.rhs);
    return out;
}

// The assignments as their typed trees print them; code generation writes them from these.
std::vector<std::string> assign_trees(const ir::Module& m) {
    std::vector<std::string> out;
    // Both sides need a tree. Otherwise the entry starts with "no tree: ", which cannot match an
    // expected string but still shows in a debugger which assignment lacks one.
    for (const auto& a : m.continuous_assigns)
        out.push_back(a.lhs_tree && a.rhs_tree ? ir::to_text(*a.lhs_tree) + " = " + ir::to_text(*a.rhs_tree)
                                               : "no tree: " + a.lhs + " = " + a.rhs);
    return out;
}

bool has_signal(const ir::Module& m, const std::string& name) { return m.find_signal(name) != nullptr; }

// Compares whole strings, so a target or value that merely contains the expected text does not
// count.
bool holds(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A driving child splits its inout port in two: p carries the value of the shared net into the
// child, and p__drv carries what the child drives out. For instance a that gives `a.p = bus` and
// `bus = a.p__drv`, so bus can resolve the drivers of a and b without either reading back its own
// copy.
TEST(InoutPortNets, EachChildDrivesTheSharedNetThroughItsOwnDriverNet) {
    // Two drivers (one a level down through a pass-through) and a reader share `bus`; a port
    // left unconnected still sees its own driver; wired-AND ports keep their own copy.
    Converted c(
        "module dev(input logic en, input logic [7:0] d, inout wire [7:0] p);\n"
        "  assign p = en ? d : 8'bz;\n"
        "endmodule\n"
        "module pass(input logic en, input logic [7:0] d, inout wire [7:0] p);\n"
        "  dev inner(.en(en), .d(d), .p(p));\n"
        "endmodule\n"
        "module mon(inout wire [7:0] p, output logic [7:0] q);\n"
        "  assign q = p;\n"
        "endmodule\n"
        "module wa(inout wand w); assign w = 1'b0; endmodule\n"
        "module half(inout wire [7:0] p); assign p[3:0] = 4'h5; endmodule\n"
        "module top(input logic e0, input logic e1, input logic [7:0] d, output logic [7:0] q);\n"
        "  wire [7:0] bus;\n"
        "  wire [11:0] wide;\n"
        "  wand w;\n"
        "  dev a(.en(e0), .d(d), .p(bus));\n"
        "  pass b(.en(e1), .d(~d), .p(bus));\n"
        "  mon m(.p(bus), .q(q));\n"
        "  dev lone(.en(e0), .d(d), .p());\n"
        "  wa x(.w(w));\n"
        "  half h(.p(wide[11:4]));\n"
        "endmodule\n");
    ASSERT_EQ(c.errors, "");
    // Both the texts and the typed trees of the connections name the driver nets.
    const auto top = assign_texts(c.module("top"));
    const auto top_trees = assign_trees(c.module("top"));
    // m only reads the bus, so it has the inward connection alone. `lone` has no actual, so its
    // port is fed from its own driver net. The wand port is not split and still drives w directly.
    for (const char* expected : {"a.p = bus", "bus = a.p__drv", "b.p = bus", "bus = b.p__drv", "m.p = bus",
                                 "lone.p = lone.p__drv", "w = x.w"}) {
        EXPECT_TRUE(holds(top, expected)) << expected;
        EXPECT_TRUE(holds(top_trees, expected)) << expected;
    }
    // A child driving a select of its port drives the net; the actual is a select too.
    EXPECT_TRUE(holds(top_trees, "h.p = wide[11:4]"));
    // wide[11:4] is 8 bits wide, as wide as p, so the select can serve as source in one direction
    // and as target in the other.
    EXPECT_TRUE(holds(top_trees, "wide[11:4] = h.p__drv"));
    // The select moves along with the renamed target, so only the low four bits are driven. The
    // tree prints the constant 4'h5 in decimal, as 4'd5.
    EXPECT_TRUE(holds(assign_trees(c.module("half")), "p__drv[3:0] = 4'd5"));
    // Together with `a.p = bus`, a connection `bus = a.p` would make the net drive itself, so
    // these must not remain beside the new ones.
    for (const char* gone : {"bus = m.p", "bus = a.p", "bus = b.p"}) {
        EXPECT_FALSE(holds(top, gone)) << gone;
        EXPECT_FALSE(holds(top_trees, gone)) << gone;
    }

    // The drivers inside a driving child move to the driver net; its readers keep the port.
    const ir::Module& dev = c.module("dev");
    // The lookups below dereference the result of find_signal, so the test has to stop here if the
    // signal is missing.
    ASSERT_TRUE(has_signal(dev, "p__drv"));
    EXPECT_EQ(dev.find_signal("p__drv")->direction, ir::SignalDirection::Internal);
    EXPECT_EQ(dev.find_signal("p__drv")->width, 8);
    // The first nine characters are exactly "p__drv = ", so this fixes the target and leaves the
    // form of the conditional value open.
    EXPECT_EQ(assign_texts(dev).front().substr(0, 9), "p__drv = ");
    // Code generation reads the target from the typed tree when there is one: it names the
    // driver net too.
    const ir::ExprPtr& target = dev.continuous_assigns.front().lhs_tree;
    ASSERT_TRUE(target);
    EXPECT_EQ(ir::to_text(*target), "p__drv");
    // pass has no assignment of its own to p; it drives the port through inner. Its own driver net
    // therefore takes the value of inner's, while inner reads the port p, so the split continues
    // through each level.
    for (const auto& pass : {assign_texts(c.module("pass")), assign_trees(c.module("pass"))}) {
        EXPECT_TRUE(holds(pass, "p__drv = inner.p__drv"));
        EXPECT_TRUE(holds(pass, "inner.p = p"));
    }
    // mon never drives p, so there is nothing to separate and no driver net is added.
    EXPECT_FALSE(has_signal(c.module("mon"), "p__drv"));
    // The wand port is assigned inside wa, yet it is left whole: the split does not apply to
    // wired-AND nets.
    EXPECT_FALSE(has_signal(c.module("wa"), "w__drv"));
    // The top, instantiated by no one, keeps its ports.
    EXPECT_FALSE(has_signal(c.module("top"), "bus__drv"));
}

}  // namespace
}  // namespace korvel::frontend
