// Declarations of a module body, packages and compilation units: kinds, order, types.
#include <gtest/gtest.h>

#include <algorithm>

#include "symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// One module holds a wide mix of declarations. The test first fixes the exact member order and
// then checks the types and flags of individual symbols.
TEST(Declarations, ModuleMembersInDeclarationOrderWithTypes) {
    Compiled c(R"(
package p;
  typedef enum logic [1:0] {A, B = 2, C} e_t;
  function automatic int f(int a); return a; endfunction
endpackage
module m #(parameter W = 8, parameter type T = logic [3:0]) (input logic clk, output [W-1:0] q);
  import p::*;
  localparam int X = 5;
  wire [3:0] w = 4'd1, w2;
  struct packed { logic a; bit [2:0] b; } s;
  int arr [4][0:1];
  T tv;
  e_t ev;
  assign w2 = w;
  always_ff @(posedge clk) q <= 0;
  and g1(w, clk, clk);
  import "DPI-C" pure function int cf(input int x, output bit [] y);
  export "DPI-C" function f2;
  function void f2(); endfunction
  task automatic t1(ref int r, input byte b = 1); endtask
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    std::vector<std::string> order;
    // Builds "Kind:name" strings. Members without a name, such as imports, assignments and
    // processes, leave nothing after the colon.
    for (const Symbol* s : body.members()) order.push_back(std::string(to_string(s->kind)) + ":" + std::string(s->name));
    std::vector<std::string> expected = {
        "Parameter:W", "TypeParameter:T", "Port:clk", "Net:clk", "Port:q", "Net:q", "WildcardImport:",
        "Parameter:X", "Net:w", "Net:w2", "Variable:s", "Variable:arr", "Variable:tv", "Variable:ev",
        "ContinuousAssign:", "ProceduralBlock:", "PrimitiveInstance:g1", "Subroutine:cf", "Subroutine:f2",
        "Subroutine:t1"};
    // Each port is directly followed by its internal net. The export line adds no member of its
    // own, and neither does the anonymous struct type of s.
    EXPECT_EQ(order, expected);

    EXPECT_EQ(body.get_port_list().size(), 2u);
    EXPECT_EQ(body.get_parameters().size(), 3u);  // W, T, X
    const auto& q = c.member(body, "q").as<NetSymbol>();
    // The range [W-1:0] with the default W = 8 gives 8 bits. With neither a net keyword nor a data
    // type the output is a wire.
    EXPECT_EQ(q.get_type().get_bit_width(), 8u);
    EXPECT_EQ(q.net_kind(), NetKind::Wire);
    const auto& clk = c.member(body, "clk").as<NetSymbol>();
    EXPECT_EQ(clk.get_type().name(), "logic");
    const auto& w = c.member(body, "w").as<NetSymbol>();
    EXPECT_EQ(w.get_type().get_fixed_range(), (ConstantRange{3, 0}));
    // Only w has an initializer in the shared declaration; the check is made on the syntax and
    // does not ask for the expression to be bound.
    EXPECT_NE(w.get_initializer_syntax(), nullptr);
    const auto& s = c.member(body, "s").as<VariableSymbol>();
    EXPECT_TRUE(s.get_type().is_packed_struct());
    // One bit for a plus three for b.
    EXPECT_EQ(s.get_type().get_bit_width(), 4u);
    const auto& arr = c.member(body, "arr").as<VariableSymbol>();
    // The size form [4] is stored as the range [0:3], so it prints the same way as a range written
    // out.
    EXPECT_EQ(arr.get_type().to_string(), "int [0:3][0:1]");
    // 4 * 2 elements of 32 bits each make 256.
    EXPECT_EQ(arr.get_type().get_bitstream_width(), 256u);
    const auto& tv = c.member(body, "tv").as<VariableSymbol>();
    // T has no override, so tv takes the default type logic [3:0].
    EXPECT_EQ(tv.get_type().get_bit_width(), 4u);
    const auto& ev = c.member(body, "ev").as<VariableSymbol>();
    // e_t is found through the wildcard import of p, and the variable keeps the typedef's name
    // instead of showing just the enum behind it.
    EXPECT_EQ(ev.get_type().name(), "e_t");
    EXPECT_TRUE(ev.get_type().is_enum());

    const auto& w_param = c.member(body, "W").as<ParameterSymbol>();
    EXPECT_TRUE(w_param.is_untyped());
    EXPECT_TRUE(w_param.is_port_param());
    EXPECT_FALSE(w_param.is_local_param());
    EXPECT_EQ(integer_text(w_param.get_value()), "8");
    EXPECT_EQ(integer_text(c.member(body, "X").as<ParameterSymbol>().get_value()), "5");

    const auto& cf = c.member(body, "cf").as<SubroutineSymbol>();
    EXPECT_TRUE(cf.is_dpi_import());
    EXPECT_TRUE(has_flag(cf.flags(), MethodFlags::Pure));
    EXPECT_EQ(cf.subroutine_kind(), SubroutineKind::Function);
    ASSERT_EQ(cf.arguments().size(), 2u);
    EXPECT_EQ(cf.arguments()[1]->direction(), ArgumentDirection::Out);
    EXPECT_TRUE(cf.arguments()[1]->get_type().is_dpi_open_array());
    EXPECT_EQ(cf.get_return_type().name(), "int");
    // An imported function has no SystemVerilog body that could assign to its own name, so it gets
    // no return variable.
    EXPECT_EQ(cf.return_value_var(), nullptr);
    // The export line stands before the function it names, so the flag has to reach a subroutine
    // that is declared later.
    EXPECT_TRUE(has_flag(c.member(body, "f2").as<SubroutineSymbol>().flags(), MethodFlags::DPIExport));
    EXPECT_TRUE(c.member(body, "f2").as<SubroutineSymbol>().get_return_type().is_void());
    const auto& t1 = c.member(body, "t1").as<SubroutineSymbol>();
    EXPECT_EQ(t1.subroutine_kind(), SubroutineKind::Task);
    EXPECT_EQ(t1.default_lifetime(), VariableLifetime::Automatic);
    ASSERT_EQ(t1.arguments().size(), 2u);
    EXPECT_EQ(t1.arguments()[0]->direction(), ArgumentDirection::Ref);
    EXPECT_EQ(t1.arguments()[1]->get_type().name(), "byte");
    EXPECT_NE(t1.arguments()[1]->get_default_value_syntax(), nullptr);

    const auto& gate = c.member(body, "g1").as<PrimitiveInstanceSymbol>();
    EXPECT_EQ(gate.primitive_name(), "and");
}

// Covers automatic numbering, explicit values and the two range forms, as well as where the
// generated value symbols land among the members.
TEST(Declarations, EnumValuesFollowTheirDeclarationWithValues) {
    Compiled c(R"(
module m;
  typedef enum bit [2:0] {A, B = 4, C, X[2], Y[3:4] = 1} e_t;
  enum {P, Q} pq1, pq2;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    std::vector<std::string> names;
    for (const Symbol* s : body.members()) names.emplace_back(s->name);
    // The values come right after the first symbol declared with the enum: after the typedef name
    // e_t, and between pq1 and pq2 for the anonymous one. X[2] expands to X0 and X1, Y[3:4] to Y3
    // and Y4.
    EXPECT_EQ(names, (std::vector<std::string>{"e_t", "A", "B", "C", "X0", "X1", "Y3", "Y4", "pq1", "P", "Q", "pq2"}));
    struct Case { const char* name; const char* value; };
    // C follows B = 4 and gets 5, and X0 and X1 continue with 6 and 7. Y restarts at 1, so Y4 is
    // 2. Seven distinct values fit in the 3-bit base type.
    for (Case k : {Case{"A", "0"}, {"B", "4"}, {"C", "5"}, {"X0", "6"}, {"X1", "7"}, {"Y3", "1"}, {"Y4", "2"}, {"P", "0"}, {"Q", "1"}}) {
        const auto& ev = c.member(body, k.name).as<EnumValueSymbol>();
        EXPECT_EQ(integer_text(ev.get_value()), k.value) << k.name;
        EXPECT_TRUE(ev.get_type().is_enum()) << k.name;
        // P and Q belong to the enum without a base type, which defaults to the 32-bit int; the
        // others have the 3-bit base of e_t.
        EXPECT_EQ(ev.get_value().integer().get_bit_width(), k.name[0] == 'P' || k.name[0] == 'Q' ? 32u : 3u);
    }
    // One declaration, one type: both variables and the values share it.
    const Type& t1 = c.member(body, "pq1").as<VariableSymbol>().get_type();
    // Compares addresses, because two enum types with equal contents would still be different
    // types.
    EXPECT_EQ(&t1, &c.member(body, "pq2").as<VariableSymbol>().get_type());
    EXPECT_EQ(c.member(body, "P").as<EnumValueSymbol>().enum_type(), &t1.as<EnumType>());
    const auto& alias = c.member(body, "e_t").as<TypeAliasSymbol>();
    EXPECT_EQ(alias.get_type().name(), "e_t");
    // The ranged names count by what they expand to: A, B and C, two for X and two for Y.
    EXPECT_EQ(alias.target_type().as<EnumType>().values().size(), 7u);
}

// A value may refer to the ones before it, so the values have to be evaluated in order, each
// visible to the next.
TEST(Declarations, EnumValuesMayUseEarlierValuesAndParameters) {
    Compiled c(R"(
package p; localparam int BASE = 10; endpackage
module m;
  typedef enum int {A = p::BASE, B = A * 2, C, D = C + B} e_t;
  enum logic [3:0] {S0 = 4'b0001, S1 = S0 << 1, S2 = S1 << 1} state;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    struct Case { const char* name; const char* value; };
    // A is 10 from the package, B = 10 * 2, C is one more than B, and D = 21 + 20 = 41. The state
    // values shift from 1 to 2 to 4.
    for (Case k : {Case{"A", "10"}, {"B", "20"}, {"C", "21"}, {"D", "41"}, {"S1", "2"}, {"S2", "4"}})
        EXPECT_EQ(integer_text(c.member(body, k.name).as<EnumValueSymbol>().get_value()), k.value) << k.name;
    EXPECT_EQ(c.member(body, "S2").as<EnumValueSymbol>().get_type().get_bit_width(), 4u);
}

// Each row declares a variable x and gives the printed form, width, signedness and state count
// expected of its type.
TEST(Declarations, TypesFromSyntax) {
    struct Case {
        const char* decl;
        const char* text;   // Type::to_string
        uint32_t width;
        bool is_signed;
        bool four_state;
    };
    // Packed dimensions are printed directly after the element type, unpacked ones after a space.
    // Width is 0 for types without a packed size, such as strings and unpacked arrays. An empty
    // text skips the name check for anonymous structs and unions.
    const Case cases[] = {
        {"logic x;", "logic", 1, false, true},
        {"bit signed [7:0] x;", "bit signed[7:0]", 8, true, false},
        {"reg [0:3] x;", "reg[0:3]", 4, false, true},
        {"logic [1:0][3:0] x;", "logic[1:0][3:0]", 8, false, true},
        {"int unsigned x;", "int unsigned", 32, false, false},
        {"integer x;", "integer", 32, true, true},
        {"byte x;", "byte", 8, true, false},
        {"longint x;", "longint", 64, true, false},
        {"time x;", "time", 64, false, true},
        {"real x;", "real", 64, true, false},
        {"shortreal x;", "shortreal", 32, true, false},
        {"string x;", "string", 0, false, false},
        {"chandle x;", "chandle", 0, false, false},
        {"event x;", "event", 0, false, false},
        {"int x [$];", "int [$]", 0, true, false},
        {"int x [];", "int []", 0, true, false},
        {"int x [string];", "int [string]", 0, true, false},
        {"int x [*];", "int [*]", 0, true, false},
        {"int x [$:5];", "int [$:5]", 0, true, false},
        {"logic [7:0] x [3];", "logic[7:0] [0:2]", 0, false, true},
        {"typedef logic [3:0] nib_t; nib_t [1:0] x;", "nib_t[1:0]", 8, false, true},
        {"struct packed signed { bit [3:0] a; logic b; } x;", "", 5, true, true},
        {"union packed { bit [3:0] a; bit [3:0] b; } x;", "", 4, false, false},
        {"struct { int a; byte b; } x;", "", 0, false, false},
        {"localparam N = 3; logic [N-1:0] x [N*2];", "logic[2:0] [0:5]", 0, false, true},
        {"logic [$clog2(17)-1:0] x;", "logic[4:0]", 5, false, true},
        {"typedef bit [5:0] six_t; type(six_t) x;", "six_t", 6, false, false},
        {"localparam W = 3; logic [W:0] x [$bits(logic [W:0])];", "logic[3:0] [0:3]", 0, false, true},
    };
    for (const Case& k : cases) {
        // Every row names its variable x in a fresh module, which lets the same lookup serve all
        // of them.
        Compiled c(std::string("module m; ") + k.decl + " endmodule");
        EXPECT_TRUE(c.errors().empty()) << k.decl << ::testing::PrintToString(c.errors());
        const auto& x = c.member(c.top("m"), "x").as<VariableSymbol>();
        const Type& t = x.get_type();
        if (k.text[0]) EXPECT_EQ(t.to_string(), k.text) << k.decl;
        EXPECT_EQ(t.get_bit_width(), k.width) << k.decl;
        // The two flags are compared for integral and floating types alone. In the rows for
        // arrays, strings and other types the columns are filled in but not used.
        if (t.is_integral() || t.is_floating()) {
            EXPECT_EQ(t.is_signed(), k.is_signed) << k.decl;
            EXPECT_EQ(t.is_four_state(), k.four_state) << k.decl;
        }
    }
}

// Checks that field offsets follow opposite rules in packed and unpacked structs, and that an
// alias of an alias keeps both names.
TEST(Declarations, StructFieldsAndAliases) {
    Compiled c(R"(
package p;
  typedef struct packed { logic [3:0] hi; logic [7:0] lo; } pair_t;
  typedef struct { int a; logic [7:0] b; real r; } rec_t;
  typedef pair_t alias_t;
endpackage
module m; import p::*; alias_t v; rec_t r; endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const Type& v = c.member(body, "v").as<VariableSymbol>().get_type();
    EXPECT_EQ(v.name(), "alias_t");
    // target_type() goes back a single step, from alias_t to pair_t, while get_canonical_type()
    // below passes through both to reach the struct.
    EXPECT_EQ(v.as<TypeAliasType>().target_type().name(), "pair_t");
    const auto& packed = v.get_canonical_type().as<StructUnionType>();
    auto fields = c.comp.get_field_symbols(packed);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0]->name, "hi");
    // In a packed struct the first field is the most significant, so hi sits above the 8 bits of
    // lo, and lo starts at 0.
    EXPECT_EQ(fields[0]->bit_offset(), 8u);
    EXPECT_EQ(fields[1]->bit_offset(), 0u);
    EXPECT_EQ(fields[0]->get_type().get_bit_width(), 4u);
    // The same storage must come back on a second request, so that pointers to field symbols stay
    // valid as identities.
    EXPECT_EQ(c.comp.get_field_symbols(packed).data(), fields.data());  // made once
    const auto& rec = c.member(body, "r").as<VariableSymbol>().get_type().get_canonical_type().as<StructUnionType>();
    auto rf = c.comp.get_field_symbols(rec);
    ASSERT_EQ(rf.size(), 3u);
    // Here offsets grow in declaration order: a takes 32 bits, so b starts at 32, and r starts at
    // 32 + 8 = 40.
    EXPECT_EQ(rf[1]->bit_offset(), 32u);
    EXPECT_EQ(rf[2]->bit_offset(), 40u);
    EXPECT_EQ(rf[2]->field_index(), 2u);
}

// Goes through the net type keywords and checks the mapping to NetKind in both directions.
TEST(Declarations, NetKinds) {
    struct Case { const char* keyword; NetKind kind; };
    const Case cases[] = {{"wire", NetKind::Wire},       {"tri", NetKind::Tri},         {"wand", NetKind::WAnd},
                          {"wor", NetKind::WOr},         {"triand", NetKind::TriAnd},   {"trior", NetKind::TriOr},
                          {"tri0", NetKind::Tri0},       {"tri1", NetKind::Tri1},       {"trireg", NetKind::TriReg},
                          {"supply0", NetKind::Supply0}, {"supply1", NetKind::Supply1}, {"uwire", NetKind::UWire}};
    for (const Case& k : cases) {
        // Declares one net with a range and one without, since the two differ in is_implicit()
        // below.
        Compiled c(std::string("module m; ") + k.keyword + " [1:0] n; " + k.keyword + " s; endmodule");
        EXPECT_TRUE(c.errors().empty()) << k.keyword << ::testing::PrintToString(c.errors());
        const auto& n = c.member(c.top("m"), "n").as<NetSymbol>();
        EXPECT_EQ(n.net_kind(), k.kind) << k.keyword;
        // Turning the kind back into text must give the keyword the net was declared with.
        EXPECT_EQ(to_string(n.net_type().get_net_kind()), k.keyword);
        EXPECT_EQ(n.get_type().get_bit_width(), 2u);
        EXPECT_FALSE(n.is_implicit());
        const auto& s = c.member(c.top("m"), "s").as<NetSymbol>();
        // Although s is declared with a keyword, it has neither a data type nor a range. It counts
        // as implicit and becomes a one-bit logic.
        EXPECT_TRUE(s.is_implicit());
        EXPECT_EQ(s.get_type().name(), "logic");
    }
}

// Whether a parameter can be overridden depends on the keyword and on where it stands, and whether
// its value is converted depends on whether it has a type.
TEST(Declarations, ParametersTypedUntypedAndLocal) {
    Compiled c(R"(
module m #(parameter W = 4, localparam L = W + 1, parameter logic [3:0] T4 = 5'h1F, parameter U8 = 8'd5)
  ();
  parameter BODY = 2;            // local: the module has a parameter port list
  localparam int N = W * L;
  localparam real R = 1.5;
  localparam signed [7:0] S = -3;
endmodule
module n; parameter P = 3; endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    // Shortens the lookups in m. The result is a reference to the symbol itself, which is valid as
    // long as c is.
    auto param = [&](const char* name) -> const ParameterSymbol& { return c.member(body, name).as<ParameterSymbol>(); };
    EXPECT_FALSE(param("W").is_local_param());
    EXPECT_TRUE(param("L").is_local_param());
    // The two properties are independent: L is local because of its keyword and still belongs to
    // the parameter port list.
    EXPECT_TRUE(param("L").is_port_param());
    // Written with the keyword parameter, but the port list of m makes parameters in the body
    // local.
    EXPECT_TRUE(param("BODY").is_local_param());
    EXPECT_FALSE(param("BODY").is_port_param());
    EXPECT_EQ(integer_text(param("L").get_value()), "5");
    // 5'h1F is 31. Converting it to the declared 4 bits keeps the low ones and leaves 15.
    EXPECT_EQ(integer_text(param("T4").get_value()), "15");
    EXPECT_EQ(param("T4").get_value().integer().get_bit_width(), 4u);
    EXPECT_FALSE(param("T4").is_untyped());
    EXPECT_TRUE(param("U8").is_untyped());
    // Without a declared type the parameter keeps the 8 bits of its literal 8'd5.
    EXPECT_EQ(param("U8").get_value_type().get_bit_width(), 8u);
    // W = 4 and L = W + 1 = 5, so N is 20.
    EXPECT_EQ(integer_text(param("N").get_value()), "20");
    EXPECT_EQ(param("N").get_type().name(), "int");
    ASSERT_TRUE(param("R").get_value().is_real());
    EXPECT_DOUBLE_EQ(param("R").get_value().real(), 1.5);
    EXPECT_EQ(integer_text(param("S").get_value()), "-3");
    EXPECT_TRUE(param("S").get_type().is_signed());
    // Without a parameter port list a body `parameter` is overridable.
    EXPECT_FALSE(c.member(c.top("n"), "P").as<ParameterSymbol>().is_local_param());
}

// Compares header-style and old-style arguments and shows how the module's automatic lifetime
// applies to subroutines that do not state one.
TEST(Declarations, SubroutinesArgumentsAndLifetimes) {
    Compiled c(R"(
module automatic m;
  function [7:0] add(input [7:0] a, b, output logic c);
    return a + b;
  endfunction
  function static integer old_style;
    input integer x;
    inout y;
    old_style = x;
  endfunction
  task t(int a, output int b); endtask
  import "DPI-C" context function void c_log(string s);
  import "DPI-C" c_sum = function longint sum(input int a[]);
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    const auto& add = c.member(body, "add").as<SubroutineSymbol>();
    // Taken from "module automatic"; add itself says nothing about its lifetime.
    EXPECT_EQ(add.default_lifetime(), VariableLifetime::Automatic);
    EXPECT_EQ(add.get_return_type().get_bit_width(), 8u);
    ASSERT_EQ(add.arguments().size(), 3u);
    EXPECT_EQ(add.arguments()[1]->name, "b");
    // b has no direction or type of its own, so it takes both from the argument before it.
    EXPECT_EQ(add.arguments()[1]->direction(), ArgumentDirection::In);
    EXPECT_EQ(add.arguments()[1]->get_type().get_bit_width(), 8u);  // inherits `input [7:0]`
    EXPECT_EQ(add.arguments()[2]->direction(), ArgumentDirection::Out);
    ASSERT_NE(add.return_value_var(), nullptr);
    // Inside the function its own name stands for the result variable, which is what makes an
    // assignment like old_style = x work.
    EXPECT_EQ(add.find("add"), add.return_value_var());
    EXPECT_TRUE(add.return_value_var()->is_compiler_generated());
    EXPECT_EQ(add.declared_in_package(), nullptr);

    const auto& old = c.member(body, "old_style").as<SubroutineSymbol>();
    // The explicit static on the function wins over the automatic of the module.
    EXPECT_EQ(old.default_lifetime(), VariableLifetime::Static);
    // These arguments are declared by statements in the body, yet they must end up in the same
    // list, in order, as header arguments would.
    ASSERT_EQ(old.arguments().size(), 2u);
    EXPECT_EQ(old.arguments()[0]->get_type().name(), "integer");
    EXPECT_EQ(old.arguments()[1]->direction(), ArgumentDirection::InOut);
    EXPECT_EQ(old.get_return_type().name(), "integer");

    const auto& t = c.member(body, "t").as<SubroutineSymbol>();
    // Tasks report void instead of having no return type, so callers need no special case.
    EXPECT_TRUE(t.get_return_type().is_void());
    EXPECT_EQ(t.arguments()[1]->direction(), ArgumentDirection::Out);

    const auto& log = c.member(body, "c_log").as<SubroutineSymbol>();
    EXPECT_TRUE(has_flag(log.flags(), MethodFlags::DPIContext));
    EXPECT_TRUE(log.get_return_type().is_void());
    EXPECT_EQ(log.get_body(), nullptr);
    const auto& sum = c.member(body, "sum").as<SubroutineSymbol>();
    // The C name from the import line differs from the SystemVerilog name, and the symbol is found
    // under the latter.
    EXPECT_EQ(sum.c_identifier(), "c_sum");
    EXPECT_TRUE(sum.arguments()[0]->get_type().is_dpi_open_array());
}

// Both port styles must give the same result: a port with a direction, linked to the net or
// variable that carries its value inside the module.
TEST(Declarations, PortsAnsiAndNonAnsi) {
    Compiled c(R"(
module a(input clk, input var logic v, output logic [3:0] q, output [1:0] w, inout tri t, input [7:0] d, e);
endmodule
module b(x, y, z);
  input [3:0] x;
  output reg [3:0] y;
  output z;
  wire [1:0] z;
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    // The internal column is the kind of the symbol behind the port, which is a net or a variable
    // depending on how the port was written.
    struct Case { const char* top; const char* name; PortDirection dir; SymbolKind internal; uint32_t width; };
    // An input with a bare logic type would be a net, so v needs var to become a variable, while
    // an output with a data type is one already. e repeats the direction and the [7:0] of d. In b,
    // the width of z comes from its separate wire declaration.
    const Case cases[] = {
        {"a", "clk", PortDirection::In, SymbolKind::Net, 1},     {"a", "v", PortDirection::In, SymbolKind::Variable, 1},
        {"a", "q", PortDirection::Out, SymbolKind::Variable, 4}, {"a", "w", PortDirection::Out, SymbolKind::Net, 2},
        {"a", "t", PortDirection::InOut, SymbolKind::Net, 1},    {"a", "d", PortDirection::In, SymbolKind::Net, 8},
        {"a", "e", PortDirection::In, SymbolKind::Net, 8},       {"b", "x", PortDirection::In, SymbolKind::Net, 4},
        {"b", "y", PortDirection::Out, SymbolKind::Variable, 4}, {"b", "z", PortDirection::Out, SymbolKind::Net, 2},
    };
    for (const Case& k : cases) {
        const auto& body = c.top(k.top);
        const PortSymbol* port = nullptr;
        // The port list is searched by hand because find() on the body returns the internal symbol
        // of that name, not the port.
        for (const Symbol* p : body.get_port_list())
            if (p->name == k.name) port = &p->as<PortSymbol>();
        // The loop leaves port null if no name matches, and the lines below dereference it.
        ASSERT_NE(port, nullptr) << k.name;
        EXPECT_EQ(port->direction(), k.dir) << k.name;
        ASSERT_NE(port->internal_symbol(), nullptr) << k.name;
        EXPECT_EQ(port->internal_symbol()->kind, k.internal) << k.name;
        EXPECT_EQ(port->get_type().get_bit_width(), k.width) << k.name;
        EXPECT_EQ(body.find(k.name), port->internal_symbol()) << k.name;
    }
    EXPECT_EQ(c.member(c.top("a"), "t").as<NetSymbol>().net_kind(), NetKind::Tri);
    // ANSI: each port directly followed by its internal symbol.
    const auto& a = c.top("a");
    // Member 0 is the port clk and member 1 the net of the same name, the one that a lookup
    // returns.
    EXPECT_EQ(a.members()[0]->kind, SymbolKind::Port);
    EXPECT_EQ(a.members()[1], a.find("clk"));
}

// Counts how many symbols each kind of item yields and checks the order of the processes, then
// looks at an interface that nothing instantiates.
TEST(Declarations, ProcessesAssignmentsGatesAndOtherItems) {
    Compiled c(R"(
interface bus; logic req, ack; modport host(output req, input ack); modport dev(input req, output ack); endinterface
module m;
  logic a, b, c, d, e, f, g, h;
  wire w1, w2;
  genvar gi, gj;
  initial a = 0;
  final b = 1;
  always @(a) c = a;
  always_comb d = a;
  always_latch if (a) e = c;
  always_ff @(posedge a) f <= d;
  assign g = b, h = d;
  nand (w1, b, c), n2 (w2, a, b);
  $info("elaborated");
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& body = c.top("m");
    std::vector<ProceduralBlockKind> kinds;
    // Counts symbols, not statements, because one statement with a comma list produces several.
    int assigns = 0, gates = 0, tasks = 0, genvars = 0;
    for (const Symbol* s : body.members()) {
        if (auto* p = s->as_if<ProceduralBlockSymbol>()) {
            kinds.push_back(p->procedure_kind());
            EXPECT_NE(p->get_body_syntax(), nullptr);
        }
        if (auto* ca = s->as_if<ContinuousAssignSymbol>()) {
            ++assigns;
            EXPECT_NE(ca->get_assignment_syntax(), nullptr);
        }
        if (auto* g = s->as_if<PrimitiveInstanceSymbol>()) {
            ++gates;
            EXPECT_EQ(g->primitive_name(), "nand");
        }
        if (auto* t = s->as_if<ElabSystemTaskSymbol>()) {
            ++tasks;
            EXPECT_EQ(t->task_name(), "$info");
        }
        if (s->kind == SymbolKind::Genvar) ++genvars;
    }
    EXPECT_EQ(kinds, (std::vector<ProceduralBlockKind>{ProceduralBlockKind::Initial, ProceduralBlockKind::Final,
                                                       ProceduralBlockKind::Always, ProceduralBlockKind::AlwaysComb,
                                                       ProceduralBlockKind::AlwaysLatch, ProceduralBlockKind::AlwaysFF}));
    // The single assign statement lists two assignments and the nand line two gates, one of them
    // unnamed. Likewise, the one genvar line declares two names.
    EXPECT_EQ(assigns, 2);
    EXPECT_EQ(gates, 2);
    EXPECT_EQ(tasks, 1);
    EXPECT_EQ(genvars, 2);
    EXPECT_NE(body.find("n2"), nullptr);

    // Interfaces are not tops; a default instance gives their body.
    const DefinitionSymbol* bus = c.comp.get_definition("bus");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->definition_kind(), DefinitionKind::Interface);
    // The one top is m. The interface bus is not instantiated either, but it does not count as a
    // top.
    EXPECT_EQ(c.comp.get_root().top_instances().size(), 1u);
    // Since no instance of bus exists in the design, one is created here so that its body and
    // modports can be examined.
    const InstanceSymbol& inst = c.comp.create_default_instance(*bus);
    EXPECT_TRUE(inst.is_interface());
    const auto& host = c.member(inst.body(), "host").as<ModportSymbol>();
    ASSERT_EQ(host.members().size(), 2u);
    const auto& req = host.members()[0]->as<ModportPortSymbol>();
    EXPECT_EQ(req.direction(), PortDirection::Out);
    // The modport's req is a view with a direction; it points back to the signal declared in the
    // interface itself.
    EXPECT_EQ(req.internal_symbol(), inst.body().find("req"));
    EXPECT_EQ(host.members()[1]->as<ModportPortSymbol>().direction(), PortDirection::In);
}

// Four modules are compiled under different `default_nettype settings, to see which undeclared
// names turn into nets and of what kind.
TEST(Declarations, ImplicitNetsAndDefaultNetType) {
    Compiled c(R"(
module a;
  wire x;
  assign {imp1, x} = 2'b10;
  and (imp2, x, x);
  assign x = imp3;        // right-hand sides imply nothing
endmodule
`default_nettype tri1
module b(p); assign imp4 = 1'b0; endmodule
`default_nettype none
module c; assign bad = 1'b0; endmodule
`resetall
module d; assign ok = 1'b0; endmodule
)");
    const auto& a = c.top("a");
    std::vector<std::string> order;
    for (const Symbol* s : a.members()) order.push_back(std::string(to_string(s->kind)) + ":" + std::string(s->name));
    // A net implied by an item is placed just before that item. x was already declared, so the
    // concatenation {imp1, x} adds imp1 alone.
    EXPECT_EQ(order, (std::vector<std::string>{"Net:x", "Net:imp1", "ContinuousAssign:", "Net:imp2",
                                               "PrimitiveInstance:", "ContinuousAssign:"}));
    EXPECT_TRUE(c.member(a, "imp1").as<NetSymbol>().is_implicit());
    EXPECT_EQ(c.member(a, "imp1").as<NetSymbol>().get_type().get_bit_width(), 1u);
    EXPECT_EQ(a.find("imp3"), nullptr);
    EXPECT_EQ(c.member(c.top("b"), "imp4").as<NetSymbol>().net_kind(), NetKind::Tri1);
    // The default net type also applies to a port declared with nothing but its name.
    EXPECT_EQ(c.member(c.top("b"), "p").as<NetSymbol>().net_kind(), NetKind::Tri1);
    // Under none the name stays undeclared: no net is made and the ban is reported instead.
    EXPECT_EQ(c.top("c").find("bad"), nullptr);
    // `resetall brings back wire after the none setting in front of module c.
    EXPECT_EQ(c.member(c.top("d"), "ok").as<NetSymbol>().net_kind(), NetKind::Wire);
    std::vector<std::string> errors = c.errors();
    // The right-hand side name is an error once the assignment is bound; the forbidden implicit
    // net is reported once (not again as an undeclared name).
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "UndeclaredIdentifier: use of undeclared identifier 'imp3'",
                          "ImplicitNetNotAllowed: implicit declaration of 'bad' is not allowed with `default_nettype none"}));
}

// Two source texts make two compilation units. Names declared in one are visible in the listings
// that cover the whole design.
TEST(Compilation, UnitsPackagesDefinitionsAndTops) {
    Compiled c(std::vector<std::string>{R"(
package zpkg; localparam Z = 1; endpackage
module top; sub u(); endmodule
module sub; endmodule
)", R"(
package apkg; endpackage
program prog; endprogram
module needs_param #(parameter P) (); endmodule
function int unit_fn(); return 1; endfunction
)"});
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const RootSymbol& root = c.comp.get_root();
    ASSERT_EQ(root.compilation_units().size(), 2u);
    // A function outside any module belongs to its unit, so it is looked up there and not in a
    // package or definition.
    EXPECT_NE(root.compilation_units()[1]->find("unit_fn"), nullptr);
    std::vector<std::string> pkgs, defs, tops;
    for (auto* p : c.comp.get_packages()) pkgs.emplace_back(p->name);
    for (auto* d : c.comp.get_definitions()) defs.emplace_back(d->name);
    for (auto* t : root.top_instances()) tops.emplace_back(t->name);
    // Listed by name and not by source order: apkg comes first although it is declared in the
    // second text. std is there without being declared.
    EXPECT_EQ(pkgs, (std::vector<std::string>{"apkg", "std", "zpkg"}));
    EXPECT_EQ(defs, (std::vector<std::string>{"needs_param", "prog", "sub", "top"}));
    // sub is left out because top instantiates it, even though its definition follows that use.
    // needs_param is left out because P has no default, and this raises no error.
    EXPECT_EQ(tops, (std::vector<std::string>{"prog", "top"}));
    EXPECT_EQ(c.comp.get_definition("prog")->definition_kind(), DefinitionKind::Program);
    EXPECT_EQ(&c.comp.get_definition("top")->compilation_unit(), root.compilation_units()[0]);
}

// Mixes two usable overrides with three faulty ones, and shows that the faulty ones do not stop
// the others from being applied.
TEST(Compilation, ParameterOverridesFromOptions) {
    CompilationOptions opts;
    // NOPE names no parameter of the top module, BAD has an incomplete expression as its value,
    // and the last entry has no equals sign. DEPTH shows that a value may be an expression: 2*3
    // gives 6.
    opts.param_overrides = {"WIDTH=16", "DEPTH=2*3", "NOPE=1", "BAD=(", "noequals"};
    Compiled c(R"(
module top #(parameter WIDTH = 8, parameter int DEPTH = 4) (); logic [WIDTH-1:0] data; endmodule
)", opts);
    const auto& body = c.top("top");
    EXPECT_EQ(integer_text(c.member(body, "WIDTH").as<ParameterSymbol>().get_value()), "16");
    EXPECT_EQ(integer_text(c.member(body, "DEPTH").as<ParameterSymbol>().get_value()), "6");
    // The override has to be in place before the range [WIDTH-1:0] is evaluated, or data would
    // have the 8 bits of the default.
    EXPECT_EQ(c.member(body, "data").as<VariableSymbol>().get_type().get_bit_width(), 16u);
    std::vector<std::string> bad;
    for (const Diagnostic& d : c.comp.get_all_diagnostics()) {
        EXPECT_EQ(d.code, DiagCode::InvalidParamOverride);
        // The first argument of the diagnostic is the complete override text as it was passed in.
        bad.push_back(d.args.at(0));
    }
    // Sorted so that the comparison does not depend on the order in which the overrides are
    // reported.
    std::sort(bad.begin(), bad.end());
    EXPECT_EQ(bad, (std::vector<std::string>{"BAD=(", "NOPE=1", "noequals"}));
}

// This override is well formed and names a real parameter, so it is accepted, and the failure
// comes up later when its value is bound.
TEST(Compilation, OverrideValueErrorsPointIntoTheOverrideText) {
    CompilationOptions opts;
    opts.param_overrides = {"W=NOT_DECLARED+1"};
    Compiled c("module top #(parameter W = 8) (); endmodule", opts);
    // The parameter does not fall back to its default of 8 when the override fails.
    EXPECT_TRUE(c.member(c.top("top"), "W").as<ParameterSymbol>().get_value().bad());
    auto diags = c.comp.get_all_diagnostics();
    // Exactly one report: the undeclared name does not also lead to a complaint about the
    // override. The check is fatal because element 0 is read next.
    ASSERT_EQ(diags.size(), 1u);
    EXPECT_EQ(diags[0].code, DiagCode::UndeclaredIdentifier);
    // The override text has a source buffer of its own, named after the parameter, so a location
    // can point into it like into a file.
    EXPECT_EQ(c.sources.get_file_name(diags[0].location), "<override W>");
}

}  // namespace
}  // namespace korvel::sv::test
