// find_unstorable_structs: struct variables (module, generate-block, routine locals and
// arguments, arrays of structs) with a member of no fixed bit stream are refused with their
// location; structs of integral, real and array members are not; nor can a ref formal be
// bound to a struct member. Arrays of real elements as ref arguments, DPI open arrays without a C
// layout and procedural continuous assignments are refused too.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/struct_member_check.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::frontend {
namespace {

// "line:column message" of every refusal for the module items `body` (starting on line 4)
// after the types of lines 1 to 3.
std::vector<std::string> refusals(const std::string& body) {
    const std::string text =
        "typedef struct { string name; logic [7:0] v; } named_t;\n"
        "typedef struct { logic [3:0] a; real r; logic [1:0] m [3]; } plain_t;\n"
        "typedef struct { plain_t p; named_t n [2]; } outer_t;\n"
        "module top(input logic clk);\n" +
        body + "endmodule\n";
    sv::SourceManager sources;
    sv::Compilation compilation;
    compilation.add_syntax_tree(sv::SyntaxTree::from_text(text, "design.sv", {}, &sources));
    for (const auto& d : compilation.get_all_diagnostics())
        if (d.is_error()) ADD_FAILURE() << "design does not compile: " << d.format_message();
    std::vector<std::string> out;
    for (const UnstorableStruct& s : find_unstorable_structs(compilation)) {
        EXPECT_EQ(s.file, "design.sv");
        out.push_back(std::to_string(s.line) + ":" + std::to_string(s.column) + " " + s.message);
    }
    return out;
}

const std::string kTail = "; struct members must be integral, real, fixed-size arrays of them or such structs";

TEST(StructMemberCheck, StructsWithMembersOfNoFixedBitStreamAreRefusedWhereDeclared) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"module variable", "  named_t nm;\n",
         {"5:11 unsupported: struct variable 'nm' has member 'name' of type string" + kTail}},
        {"nested member of an array of structs", "  outer_t o [4];\n",
         {"5:11 unsupported: struct variable 'o' has member 'n.name' of type string" + kTail}},
        {"generate block", "  for (genvar g = 0; g < 1; g++) begin : gb\n    named_t x;\n  end\n",
         {"6:13 unsupported: struct variable 'x' has member 'name' of type string" + kTail}},
        {"routine argument and local",
         "  function automatic int f(named_t a);\n    named_t b;\n    return 0;\n  endfunction\n",
         {"5:36 unsupported: struct variable 'a' has member 'name' of type string" + kTail,
          "6:13 unsupported: struct variable 'b' has member 'name' of type string" + kTail}},
        {"queue member", "  typedef struct { int q[$]; } qs_t;\n  qs_t qs;\n",
         {"6:8 unsupported: struct variable 'qs' has member 'q' of type int [$]" + kTail}},
        {"shortreal member", "  typedef struct { shortreal s; logic [7:0] b; } sr_t;\n  sr_t sr;\n", {}},
        {"storable members", "  plain_t p;\n  plain_t ps [2];\n  logic [7:0] v;\n  string s;\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(refusals(c.body), c.expected) << c.name;
}

// A ref formal cannot be bound to a member of an unpacked struct (stored inside the struct's
// one vector); variables, array elements and members passed by value are accepted.
TEST(StructMemberCheck, RefArgumentsBoundToStructMembersAreRefusedWhereCalled) {
    const std::string routine =
        "  plain_t p;\n  plain_t ps [2];\n  logic [3:0] v;\n"
        "  task automatic bump(ref logic [3:0] x, input logic [3:0] d); x = x + d; endtask\n";
    const std::string tail = "' bound to a member of an unpacked struct; pass a variable or an array element";
    struct Case {
        const char* name;
        std::string call;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"member", "  always_ff @(posedge clk) bump(p.a, 4'd1);\n",
         {"9:33 unsupported: ref argument 'x' of 'bump" + tail}},
        {"member of an element", "  always_ff @(posedge clk) bump(ps[1].a, 4'd1);\n",
         {"9:33 unsupported: ref argument 'x' of 'bump" + tail}},
        {"variable and member by value", "  always_ff @(posedge clk) bump(v, p.a);\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(refusals(routine + c.call), c.expected) << c.name;

    // A whole array: its dimensions must run the way the formal's do.
    const std::string arrays =
        "  logic [3:0] up [0:3];\n  logic [3:0] grid [0:1][3:0];\n"
        "  task automatic flip(ref logic [3:0] a [3:0]); a[3] = ~a[3]; endtask\n"
        "  task automatic flip2(ref logic [3:0] g [0:1][0:3]); g[0][3] = ~g[0][3]; endtask\n"
        "  task automatic keep(ref logic [3:0] a [0:3]); a[0] = ~a[0]; endtask\n";
    const std::string other = "' bound to an array whose dimensions run the other way; declare them alike";
    const std::vector<Case> array_cases = {
        {"descending formal", "  always_ff @(posedge clk) flip(up);\n",
         {"10:33 unsupported: ref argument 'a' of 'flip" + other}},
        {"inner dimension", "  always_ff @(posedge clk) flip2(grid);\n",
         {"10:34 unsupported: ref argument 'g' of 'flip2" + other}},
        {"same directions", "  always_ff @(posedge clk) keep(up);\n", {}},
    };
    for (const Case& c : array_cases) EXPECT_EQ(refusals(arrays + c.call), c.expected) << c.name;
}

// Unpacked arrays of real or shortreal elements as ref arguments, and DPI imports whose open
// arrays have an open packed dimension or elements that are not integral, are refused where
// declared; arrays of reals written element by element, with initializers or as arguments passed
// by value, a real variable, a queue of reals and open arrays of integral or real elements are not.
TEST(StructMemberCheck, RealArraysAndOpenDpiShapesWithoutALayoutAreRefused) {
    const std::string dpi = "' of 'g' has an open packed dimension; declare its packed width";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"arrays with initializers",
         "  real rs [0:1] = '{1.0, 2.0};\n  initial begin\n    shortreal sr [2][1] = '{'{1.0}, '{2.0}};\n  end\n", {}},
        {"ref argument", "  function automatic real f(ref real v [2]);\n    return v[0];\n  endfunction\n",
         {"5:38 unsupported: ref argument 'v' of real elements; pass the array as an input, output or inout"}},
        {"arguments by value",
         "  function automatic real f(input real v [2], output shortreal o [2][2]);\n    return v[0];\n  endfunction\n"
         "  task automatic t(inout real v [3]);\n  endtask\n",
         {}},
        {"arrays written element by element",
         "  real rs [0:2];\n  real g [2][3];\n  initial begin\n    shortreal sr [4];\n    sr[0] = 1.0;\n  end\n", {}},
        {"open packed dimension", "  import \"DPI-C\" function int g(input bit [] p);\n",
         {"5:46 unsupported: DPI argument 'p" + dpi}},
        {"open packed dimension of an open array", "  import \"DPI-C\" function int g(input logic [] p []);\n",
         {"5:48 unsupported: DPI argument 'p" + dpi}},
        {"open array of chandles", "  import \"DPI-C\" function int g(input chandle r []);\n",
         {"5:47 unsupported: DPI argument 'r' of 'g' is an open array of chandle elements; open arrays must have "
          "integral or real elements"}},
        {"compare of whole real arrays",
         "  real x [2];\n  real y [2];\n  logic e, f;\n  assign e = x == y;\n  assign f = x[0] == y[0];\n",
         {"8:14 unsupported: comparison of whole arrays of real elements; compare the elements one by one"}},
        {"open arrays of reals", "  import \"DPI-C\" function int g(input real r [], inout shortreal s [][]);\n", {}},
        {"accepted", "  real r;\n  real q [$];\n  import \"DPI-C\" function int g(input bit [7:0] a [], inout logic b [][]);\n",
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(refusals(c.body), c.expected) << c.name;
}

// Procedural continuous assignments (assign, force, deassign, release in a process) are
// refused where they stand, not dropped; a continuous assignment of the module is not.
TEST(StructMemberCheck, ProceduralContinuousAssignmentsAreRefused) {
    const std::string tail = "; force and release values through VPI instead";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> expected;
    };
    const std::string decls = "  logic [7:0] v;\n  wire [7:0] w;\n";
    const std::vector<Case> cases = {
        {"force and release", decls + "  initial begin\n    force v = 8'd1;\n    #1 release v;\n  end\n",
         {"8:5 unsupported: procedural force" + tail, "9:8 unsupported: procedural release" + tail}},
        {"force of a net", decls + "  always @(posedge clk) force w = v;\n",
         {"7:25 unsupported: procedural force" + tail}},
        {"assign and deassign", decls + "  initial begin\n    assign v = 8'd2;\n    deassign v;\n  end\n",
         {"8:5 unsupported: procedural assign" + tail, "9:5 unsupported: procedural deassign" + tail}},
        {"continuous assignment", decls + "  assign w = v;\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(refusals(c.body), c.expected) << c.name;
}

// A pullup or pulldown pulls a whole wire or tri net, or one already pulled its way; a select,
// a wired-logic net or a net pulled the other way is refused where the gate names it.
TEST(StructMemberCheck, PullGatesOnAnythingButAWholePlainNetAreRefused) {
    const std::string up = "unsupported: pullup on anything but a whole wire or tri net";
    const std::string down = "unsupported: pulldown on anything but a whole wire or tri net";
    const std::string decls = "  wire [1:0] w;\n  tri t;\n  tri0 t0;\n  wand wa;\n";
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"  pullup (w);\n  pulldown (t);\n  pulldown (t0);\n", {}},
        {"  pullup (w[0]);\n", {"9:11 " + up}},
        {"  pulldown (wa);\n", {"9:13 " + down}},
        {"  pullup p1 (t0), p2 (w);\n", {"9:14 " + up}},
    };
    for (const auto& [body, expected] : cases) EXPECT_EQ(refusals(decls + body), expected) << body;
}

// Arrays of interface instances are indexed by their indices as they stand: only arrays whose
// indices start at 0 (in either direction) are accepted; arrays of modules are not concerned.
TEST(StructMemberCheck, ArraysOfInterfacesWithIndicesNotFromZeroAreRefused) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"  bus_if b [2] ();\n  bus_if c [0:1] ();\n  bus_if d [1:0] ();\n  leaf l [1:2] ();\n", {}},
        {"  bus_if b [1:2] ();\n",
         {"5:10 unsupported: array of interface instances 'b' has indices from 1; declare it with indices from 0"}},
        {"  bus_if e [3:2] ();\n",
         {"5:10 unsupported: array of interface instances 'e' has indices from 2; declare it with indices from 0"}},
    };
    for (const auto& [body, expected] : cases) {
        const std::string text = "interface bus_if; logic x; endinterface\nmodule leaf; endmodule\n"
                                 "module other; endmodule\nmodule top;\n" +
                                 body + "endmodule\n";
        sv::SourceManager sources;
        sv::Compilation compilation;
        compilation.add_syntax_tree(sv::SyntaxTree::from_text(text, "design.sv", {}, &sources));
        std::vector<std::string> out;
        for (const UnstorableStruct& s : find_unstorable_structs(compilation))
            out.push_back(std::to_string(s.line) + ":" + std::to_string(s.column) + " " + s.message);
        EXPECT_EQ(out, expected) << body;
    }
}

}  // namespace
}  // namespace korvel::frontend
