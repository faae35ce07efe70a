// Signals collected from the members of a scope: widths, unpacked dimensions, associative
// arrays, data types, initial values, net kinds, net declaration assignments, the duplicate
// rule and virtual interface variables.
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/scope_member_collection.hpp"
#include "scope_member_test_util.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::frontend {
namespace {

using test::CollectedModule;

// Collects the declarations of small modules into ir::Signal records and checks what each record
// says about its type, shape, name, start value and net kind. The table-driven tests mostly wrap
// one declaration per row in a module of its own, build a fresh CollectedModule, stop if errors()
// is not empty and look the signal up by name. Two tests pass in signals that exist before
// collection and check that these keep their place. A row here pairs a declaration with its
// expected shape, where dims and ascending match entry by entry, leftmost dimension first.
struct ArrayCase {
    std::string decl;
    std::string name;
    std::int32_t width;
    std::vector<std::uint32_t> dims;
    std::vector<bool> ascending;
};

TEST(ScopeMemberSignals, WidthsAndUnpackedDimensions) {
    // Packed dimensions and struct fields go into the width, unpacked dimensions do not.
    // [3:0][7:0] is 4 * 8 = 32 bits with no dimensions, ps is 4 + 1 = 5 bits per element, and the
    // unpacked struct us is 8 + 32 = 40 bits. A size such as [4] means [0:3], so it is ascending.
    const std::vector<ArrayCase> cases = {
        {"logic [7:0] mem [0:255];", "mem", 8, {256}, {true}},
        {"logic [7:0] mem [255:0];", "mem", 8, {256}, {false}},
        {"int arr [4];", "arr", 32, {4}, {true}},
        {"bit b2 [0:3][7:0];", "b2", 1, {4, 8}, {true, false}},
        {"logic [3:0][7:0] packed2;", "packed2", 32, {}, {}},
        {"byte by;", "by", 8, {}, {}},
        {"typedef enum logic [2:0] {A, B} e_t; e_t state;", "state", 3, {}, {}},
        {"typedef struct packed { logic [3:0] a; bit b; } ps_t; ps_t ps [2];", "ps", 5, {2}, {true}},
        {"typedef struct { logic [7:0] a; int b; } us_t; us_t us;", "us", 40, {}, {}},
        {"typedef struct { logic [7:0] a; int b; } us_t; us_t usa [0:2];", "usa", 40, {3}, {true}},
    };
    for (const ArrayCase& c : cases) {
        CollectedModule m("module top; " + c.decl + " endmodule");
        ASSERT_EQ(m.errors(), "") << c.decl;
        const ir::Signal& s = m.signal(c.name);
        EXPECT_EQ(s.width, c.width) << c.decl;
        EXPECT_EQ(s.unpacked_dims, c.dims) << c.decl;
        EXPECT_EQ(s.dim_ascending, c.ascending) << c.decl;
        EXPECT_EQ(s.direction, ir::SignalDirection::Internal) << c.decl;
        EXPECT_EQ(s.data_type, ir::DataType::Integral) << c.decl;
        EXPECT_EQ(s.net_kind, 0) << c.decl;
        EXPECT_FALSE(s.is_associative) << c.decl;
    }
}

// A member named like another variable's next-state buffer or previous value (`x_next`,
// `x_prev`) gets a name of its own and keeps its declared name for VPI; names that only
// contain the words keep theirs.
TEST(ScopeMemberSignals, MembersNamedLikeBuffersAreRenamed) {
    // `declared` is the name as written, including the prefix of a generate block, and `name` is
    // the one the signal is collected under. Equal strings mean that no renaming is expected.
    struct Case {
        std::string decl;
        std::string declared;
        std::string name;
    };
    // The ending alone decides: clk_prev is renamed although no clk is declared. The new name adds
    // "_v", and if that is taken another "v" follows, so b_next becomes b_next_vv next to an
    // existing b_next_v. `_next` stays, as there is no variable name in front of the ending. In
    // the generate block the ending is added after the lane_1__ prefix.
    const std::vector<Case> cases = {
        {"logic [3:0] state, state_next;", "state_next", "state_next_v"},
        {"wire [3:0] clk_prev;", "clk_prev", "clk_prev_v"},
        {"logic [3:0] a_next [2];", "a_next", "a_next_v"},
        {"logic b_next, b_next_v;", "b_next", "b_next_vv"},
        {"for (genvar g = 0; g < 2; g++) begin : lane logic c_next; end", "lane_1__c_next", "lane_1__c_next_v"},
        {"logic next_state, prev;", "next_state", "next_state"},
        {"logic _next;", "_next", "_next"},
    };
    for (const Case& c : cases) {
        CollectedModule m("module top; " + c.decl + " endmodule");
        ASSERT_EQ(m.errors(), "") << c.decl;
        // The declared name must find a signal exactly when nothing was renamed, so a renamed
        // signal can be reached under its new name only.
        EXPECT_EQ(m.module.find_signal(c.declared) != nullptr, c.declared == c.name) << c.decl;
        const ir::Signal& s = m.signal(c.name);
        // declared_name is filled only for renamed signals. An empty one means that the name is
        // already the declared one.
        EXPECT_EQ(s.declared_name, c.declared == c.name ? "" : c.declared) << c.decl;
    }
}

// Four-state variables (logic, reg, integer, four-state structs and arrays of them, in the
// module and in generate blocks) start at x; two-state ones (bit, int, byte, structs of bits),
// variables with an initial value and nets do not.
TEST(ScopeMemberSignals, FourStateVariablesWithoutInitialValueStartUnknown) {
    // The two flags are separate: four_state says what values the signal can hold, and
    // starts_unknown whether it begins at x.
    struct Case {
        std::string decl;
        std::string name;
        bool four_state;
        bool starts_unknown;
    };
    // `init` shows the difference between the flags, being four-state but with a known start. One
    // logic field is enough to make a struct four-state, as in ps, where b is a bit vector. The
    // net w is expected to have four_state false, so that flag must not be read as a statement
    // about nets.
    const std::vector<Case> cases = {
        {"logic [7:0] v;", "v", true, true},
        {"reg r;", "r", true, true},
        {"integer i;", "i", true, true},
        {"logic [7:0] init = 8'h5a;", "init", true, false},
        {"logic [3:0] mem [0:7];", "mem", true, true},
        {"logic grid [2][3];", "grid", true, true},
        {"struct packed { logic [3:0] a; bit [3:0] b; } ps;", "ps", true, true},
        {"struct { logic [3:0] a; logic b; } us;", "us", true, true},
        {"bit [7:0] b;", "b", false, false},
        {"int n;", "n", false, false},
        {"byte y;", "y", false, false},
        {"bit [7:0] bmem [4];", "bmem", false, false},
        {"struct packed { bit [3:0] a; bit [3:0] b; } bs;", "bs", false, false},
        {"wire [7:0] w;", "w", false, false},
        {"for (genvar g = 0; g < 2; g++) begin : lane logic [3:0] acc; end", "lane_1__acc", true, true},
    };
    for (const Case& c : cases) {
        CollectedModule m("module top; " + c.decl + " endmodule");
        ASSERT_EQ(m.errors(), "") << c.decl;
        const ir::Signal& s = m.signal(c.name);
        EXPECT_EQ(s.four_state, c.four_state) << c.decl;
        EXPECT_EQ(ir::starts_unknown(s), c.starts_unknown) << c.decl;
    }
}

// The declared packed range is kept when it spans the whole value; variables are told
// apart from nets.
TEST(ScopeMemberSignals, PackedRangesAndVariables) {
    using Range = std::optional<std::pair<std::int32_t, std::int32_t>>;
    // A nullopt range means that the signal keeps no packed range.
    struct Case {
        std::string decl;
        std::string name;
        Range range;
        bool variable;
    };
    // Bounds are kept in their written order, so [0:7] and [7:0] stay distinct. For an array the
    // range is that of one element. An int gets its implied 31:0 and a scalar 0:0. packed2 has 32
    // bits but its outer range covers only 4 positions, so no single range spans the value, and a
    // real has no packed range at all.
    const std::vector<Case> cases = {
        {"logic [0:7] asc;", "asc", std::make_pair(0, 7), true},
        {"logic [7:0] desc;", "desc", std::make_pair(7, 0), true},
        {"wire [8:1] w;", "w", std::make_pair(8, 1), false},
        {"reg [3:10] mem [4];", "mem", std::make_pair(3, 10), true},
        {"int i;", "i", std::make_pair(31, 0), true},
        {"logic [3:0][7:0] packed2;", "packed2", std::nullopt, true},
        {"real r;", "r", std::nullopt, true},
        {"wire scalar;", "scalar", std::make_pair(0, 0), false},
    };
    for (const Case& c : cases) {
        CollectedModule m("module top; " + c.decl + " endmodule");
        ASSERT_EQ(m.errors(), "") << c.decl;
        const ir::Signal& s = m.signal(c.name);
        EXPECT_EQ(s.packed_range, c.range) << c.decl;
        EXPECT_EQ(s.is_variable, c.variable) << c.decl;
    }
}

TEST(ScopeMemberSignals, AssociativeArraysAndVariableSizedArrays) {
    CollectedModule m(
        "module top; int by_name [string]; logic [3:0] by_int [int]; byte wild [*];"
        " int q [$]; int dyn []; string names [string]; int fixed_then_assoc [2][string]; endmodule");
    ASSERT_EQ(m.errors(), "");
    const ir::Signal& by_name = m.signal("by_name");
    EXPECT_TRUE(by_name.is_associative);
    EXPECT_EQ(by_name.width, 32);
    // A string key has no fixed width, which is recorded as 0. The `int` key below gives 32.
    EXPECT_EQ(by_name.assoc_key_width, 0);
    // An associative array has no fixed extent, so it is marked by is_associative and has no entry
    // in the dimensions.
    EXPECT_TRUE(by_name.unpacked_dims.empty());
    const ir::Signal& by_int = m.signal("by_int");
    EXPECT_TRUE(by_int.is_associative);
    EXPECT_EQ(by_int.width, 4);
    EXPECT_EQ(by_int.assoc_key_width, 32);
    // The wildcard index also gives 0, so a key width of 0 does not tell a string key from a
    // wildcard one.
    EXPECT_EQ(m.signal("wild").assoc_key_width, 0);
    // The fixed dimension collected before the associative one is dropped.
    const ir::Signal& mixed = m.signal("fixed_then_assoc");
    EXPECT_TRUE(mixed.is_associative);
    EXPECT_TRUE(mixed.unpacked_dims.empty());
    // Queues, dynamic arrays and associative arrays of non-integral elements give no signal.
    EXPECT_EQ(m.module.find_signal("q"), nullptr);
    EXPECT_EQ(m.module.find_signal("dyn"), nullptr);
    EXPECT_EQ(m.module.find_signal("names"), nullptr);
}

TEST(ScopeMemberSignals, DataTypesAndInitialValues) {
    CollectedModule m(
        "module top; real r = 1.5; shortreal sr; realtime rt; string s = \"hi\"; string empty_s;"
        " logic [3:0] v = 4'b1010; logic [3:0] plain; event ev; chandle ch; real reals [4]; shortreal srs [2][3];"
        " endmodule");
    ASSERT_EQ(m.errors(), "");
    // A single shortreal is collected as a 64-bit Real just like real and realtime. Only as an
    // array element does it keep 32 bits, as checked further down.
    for (const char* name : {"r", "sr", "rt"}) {
        const ir::Signal& s = m.signal(name);
        EXPECT_EQ(s.width, 64) << name;
        EXPECT_EQ(s.data_type, ir::DataType::Real) << name;
        // Holds for r as well, which is declared with 1.5: the initial value of a real is not put
        // into initial_value.
        EXPECT_EQ(s.initial_value, "") << name;
    }
    const ir::Signal& s = m.signal("s");
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.data_type, ir::DataType::String);
    // Searches for the text and does not compare it, so the test leaves open what else string_init
    // holds around it. A string's start value goes here and not into initial_value, which stays
    // empty.
    EXPECT_NE(s.string_init.find("hi"), std::string::npos) << s.string_init;
    EXPECT_EQ(s.initial_value, "");
    EXPECT_EQ(m.signal("empty_s").string_init, "");
    // The binary literal 4'b1010 is 8 + 2 = 10 and is written back in decimal with its size in
    // front, so the base used in the source is not kept.
    EXPECT_EQ(m.signal("v").initial_value, "4'd10");
    EXPECT_EQ(m.signal("plain").initial_value, "");
    // A chandle is a 64-bit variable of its own kind; events are dropped.
    const ir::Signal& ch = m.signal("ch");
    EXPECT_EQ(ch.width, 64);
    EXPECT_EQ(ch.data_type, ir::DataType::Chandle);
    EXPECT_TRUE(ch.is_variable);
    // Arrays of reals keep each element's bit pattern, two-state: 64 bits, 32 for shortreal.
    for (const auto& [name, width, dims] : {std::tuple{"reals", 64, std::vector<std::uint32_t>{4}},
                                            std::tuple{"srs", 32, std::vector<std::uint32_t>{2, 3}}}) {
        const ir::Signal& a = m.signal(name);
        EXPECT_EQ(a.width, width) << name;
        EXPECT_EQ(a.unpacked_dims, dims) << name;
        EXPECT_EQ(a.data_type, ir::DataType::Integral) << name;
        EXPECT_TRUE(a.is_variable) << name;
        EXPECT_FALSE(a.four_state) << name;
    }
    // Comparing the whole list in declaration order also proves that the event left no signal
    // behind and that nothing extra was added.
    EXPECT_EQ(m.signal_names(),
              (std::vector<std::string>{"r", "sr", "rt", "s", "empty_s", "v", "plain", "ch", "reals", "srs"}));
}

TEST(ScopeMemberSignals, NetKindsOfEveryNetType) {
    struct NetCase {
        std::string keyword;
        std::int32_t code;
    };
    // The codes are written as plain numbers, not through the ir::kNet constants, so renumbering
    // those constants makes this test fail. They start at 1 because 0 is the value of signals that
    // are not nets.
    const std::vector<NetCase> cases = {
        {"wire", 1},   {"tri", 2},  {"wand", 3},    {"wor", 4},     {"triand", 5},  {"trior", 6},
        {"tri0", 7},   {"tri1", 8}, {"supply0", 9}, {"supply1", 10}, {"trireg", 11}, {"uwire", 12},
    };
    std::string decls;
    // All nets share one module, so each needs a name of its own. The n_ prefix is required
    // because a keyword such as `wire` cannot be an identifier.
    for (const NetCase& c : cases) decls += c.keyword + " [1:0] n_" + c.keyword + "; ";
    CollectedModule m("module top; " + decls + "endmodule");
    ASSERT_EQ(m.errors(), "");
    for (const NetCase& c : cases) {
        const ir::Signal& s = m.signal("n_" + c.keyword);
        EXPECT_EQ(s.net_kind, c.code) << c.keyword;
        EXPECT_EQ(s.width, 2) << c.keyword;
    }
}

TEST(ScopeMemberSignals, NetKindTableMapsKindsOutsideTheKeywordsToZero) {
    // These kinds get the same 0 that variables carry, so a net_kind of 0 alone does not prove
    // that a signal is a variable.
    EXPECT_EQ(slang_net_kind_to_ir(sv::NetKind::Unknown), 0);
    EXPECT_EQ(slang_net_kind_to_ir(sv::NetKind::Interconnect), 0);
    EXPECT_EQ(slang_net_kind_to_ir(sv::NetKind::UserDefined), 0);
    EXPECT_EQ(slang_net_kind_to_ir(sv::NetKind::WAnd), ir::kNetWand);
    EXPECT_EQ(slang_net_kind_to_ir(sv::NetKind::TriReg), ir::kNetTrireg);
}

TEST(ScopeMemberSignals, NetDeclarationAssignmentsAndNetArrays) {
    CollectedModule m(
        "module top; logic [3:0] a; wire [3:0] w = a; wire bit_w = a[0]; wire [7:0] bus [0:1];"
        " wand [3:0] wa [4]; endmodule");
    ASSERT_EQ(m.errors(), "");
    const ir::Signal& w = m.signal("w");
    EXPECT_EQ(w.width, 4);
    EXPECT_EQ(w.net_kind, ir::kNetWire);
    // An initializer on a net is a continuous assignment, so it is recorded as one, with the width
    // of the net: 4 for w and 1 for the select a[0]. The two net arrays have no initializer and
    // add nothing.
    EXPECT_EQ(m.assigns(), (std::vector<std::string>{"w = a (4)", "bit_w = a[0] (1)"}));
    const ir::Signal& bus = m.signal("bus");
    EXPECT_EQ(bus.width, 8);
    EXPECT_EQ(bus.unpacked_dims, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(bus.net_kind, ir::kNetWire);
    // The net kind belongs to the whole array, so an unpacked dimension does not change it.
    EXPECT_EQ(m.signal("wa").net_kind, ir::kNetWand);
}

TEST(ScopeMemberSignals, ExistingSignalsWinOverLaterMembers) {
    std::vector<ir::Signal> preset;
    preset.emplace_back("a", 4, ir::SignalDirection::Input);
    // The width of 1 deliberately differs from the 8 bits declared for y in the module. If the
    // member replaced the preset signal, the width check at the end would see 8.
    preset.emplace_back("y", 1, ir::SignalDirection::Output);
    CollectedModule m("module top(input wire [3:0] a, output logic [7:0] y); wire [3:0] extra = a; endmodule", "",
                      std::move(preset));
    ASSERT_EQ(m.errors(), "");
    // The port's internal net only sets the net kind; the internal variable is skipped.
    EXPECT_EQ(m.signal_names(), (std::vector<std::string>{"a", "y", "extra"}));
    EXPECT_EQ(m.signal("a").net_kind, ir::kNetWire);
    EXPECT_EQ(m.signal("a").direction, ir::SignalDirection::Input);
    // The preset record survives unchanged: neither the width nor, as checked next, the net kind
    // is taken over from the `output logic` variable.
    EXPECT_EQ(m.signal("y").width, 1);
    EXPECT_EQ(m.signal("y").net_kind, 0);
}

// The counterpart of the net declaration test above, where `w = a` is recorded. With w already
// present, collection still sets its net kind to wand but drops the assignment, so whoever
// supplies the signal beforehand cannot count on the initializer being added here.
TEST(ScopeMemberSignals, NetAssignmentOfAnExistingSignalIsNotRecorded) {
    std::vector<ir::Signal> preset;
    preset.emplace_back("w", 4, ir::SignalDirection::Internal);
    CollectedModule m("module top; logic [3:0] a; wand [3:0] w = a; endmodule", "", std::move(preset));
    ASSERT_EQ(m.errors(), "");
    EXPECT_EQ(m.signal("w").net_kind, ir::kNetWand);
    EXPECT_TRUE(m.assigns().empty());
}

TEST(ScopeMemberSignals, VirtualInterfaceVariables) {
    CollectedModule m(
        "interface bus_if; logic valid; logic ready; modport mp(input valid, output ready); endinterface\n"
        "module top; virtual bus_if.mp vif = null; virtual bus_if plain_vif; virtual bus_if vifs [4];"
        " logic after; endmodule",
        "top");
    ASSERT_EQ(m.errors(), "");
    // Two entries for three declarations: the array vifs is not recorded here, and the last check
    // shows that it gives no signal either.
    ASSERT_EQ(m.module.virtual_interfaces.size(), 2u);
    const ir::VirtualInterface& vif = m.module.virtual_interfaces[0];
    EXPECT_EQ(vif.name, "vif");
    EXPECT_EQ(vif.interface_type, "bus_if");
    // The modport is stored apart from the interface type, so "bus_if.mp" is split at the dot.
    // Without a modport the field is empty, as for plain_vif.
    EXPECT_EQ(vif.modport, "mp");
    EXPECT_FALSE(vif.is_array);
    EXPECT_EQ(vif.array_size, 0u);
    // Tells an explicit `= null` from a declaration without an initializer, which leaves the flag
    // false.
    EXPECT_TRUE(vif.has_null_init);
    const ir::VirtualInterface& plain = m.module.virtual_interfaces[1];
    EXPECT_EQ(plain.name, "plain_vif");
    EXPECT_EQ(plain.modport, "");
    EXPECT_FALSE(plain.has_null_init);
    // Neither the virtual interfaces nor the array of them are signals.
    EXPECT_EQ(m.signal_names(), (std::vector<std::string>{"after"}));
}

}  // namespace
}  // namespace korvel::frontend
