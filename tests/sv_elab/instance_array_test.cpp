// Instance arrays: element count and order (lowest index first), index values and positions, nested arrays, the
// array name, connections of every element, and the size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Checks how instance arrays are expanded and wired up. Each test compiles a small design, fetches
// the array by name from the top and inspects its elements, which are stored from the lowest index
// up, whatever the direction of the declared range. Connections, in contrast, are dealt out from
// the left bound, so the expected lists have to combine both orders. The last tests check that an
// array above the size limit is reported once and, under a set limit, leaves no symbol behind.
size_t count_code(Compiled& c, DiagCode code) {
    auto diags = c.comp.get_all_diagnostics();
    return static_cast<size_t>(std::count_if(diags.begin(), diags.end(), [&](const Diagnostic& d) { return d.code == code; }));
}

// Returns a reference, so a missing array is recorded as a failure and then ends the test by an
// exception.
const InstanceArraySymbol& array(const Scope& scope, std::string_view name) {
    const Symbol* s = scope.find(name);
    if (!s || s->kind != SymbolKind::InstanceArray) {
        ADD_FAILURE() << "no instance array " << name;
        throw std::runtime_error("missing array");
    }
    return s->as<InstanceArraySymbol>();
}

TEST(InstanceArray, RangesIndicesAndPositions) {
    struct Case {
        const char* decl;
        int32_t left, right;
        // Expected index values in storage order, hence ascending even for `[3:0]`.
        std::vector<int32_t> indices;
    };
    // A single size counts up from zero, so `u[4]` means `[0:3]`. The last row needs constant
    // evaluation: with `N` = 3, `[N-1:0]` becomes `[2:0]`.
    const Case cases[] = {
        {"leaf u[4]();", 0, 3, {0, 1, 2, 3}},
        {"leaf u[3:0]();", 3, 0, {0, 1, 2, 3}},
        {"leaf u[2:5]();", 2, 5, {2, 3, 4, 5}},
        {"leaf u[N-1:0]();", 2, 0, {0, 1, 2}},
    };
    for (const Case& k : cases) {
        Compiled c(std::string("module leaf; endmodule module top; localparam N = 3; ") + k.decl + " endmodule");
        EXPECT_TRUE(c.errors().empty()) << k.decl << ::testing::PrintToString(c.errors());
        const auto& arr = array(c.top("top"), "u");
        EXPECT_EQ(arr.range().left, k.left) << k.decl;
        EXPECT_EQ(arr.range().right, k.right) << k.decl;
        EXPECT_EQ(arr.get_array_name(), "u");
        ASSERT_EQ(arr.elements().size(), k.indices.size()) << k.decl;
        for (size_t i = 0; i < k.indices.size(); ++i) {
            const auto& inst = arr.elements()[i]->as<InstanceSymbol>();
            // The name belongs to the array alone; an element is identified by its position and
            // its array path.
            EXPECT_TRUE(inst.name.empty());
            EXPECT_EQ(inst.array_position(), i);
            EXPECT_EQ(inst.get_array_path().size(), 1u);
            EXPECT_EQ(inst.get_array_path()[0], k.indices[i]) << k.decl;
            EXPECT_EQ(arr.index_of(static_cast<uint32_t>(i)), k.indices[i]);
            EXPECT_EQ(arr.element_at_index(k.indices[i]), &inst);
        // Left-to-right order: the element at the left bound first.
        const uint64_t ordinal = k.left > k.right ? k.indices.size() - 1 - i : i;
        // For `[3:0]` the element stored first has index 0 and is the rightmost, so its ordinal is
        // 4 - 1 - 0 = 3. For `[2:5]` both orders agree and the ordinal equals the position.
        EXPECT_EQ(arr.element_at_ordinal(ordinal), &inst) << k.decl;
            EXPECT_EQ(inst.get_parent_scope(), static_cast<const Scope*>(&arr));
            // The body hangs directly below the array as well, not below the instance it belongs
            // to. Code that climbs from a body through parent scopes therefore reaches the array
            // next.
            EXPECT_EQ(inst.body().get_parent_scope(), static_cast<const Scope*>(&arr));
        }
        // Asks for one index above the higher bound, 4 for `[3:0]` and 6 for `[2:5]`. The lookup
        // must return null rather than treat the value as a position.
        EXPECT_EQ(arr.element_at_index(k.left > k.right ? k.left + 1 : k.right + 1), nullptr);
    }
}

TEST(InstanceArray, NestedArrays) {
    Compiled c("module leaf; endmodule module top; leaf m[2][1:3](); endmodule");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& outer = array(c.top("top"), "m");
    ASSERT_EQ(outer.elements().size(), 2u);
    // Each element of the outer dimension is an array in its own right, nameless like other
    // elements but still able to report the declared name `m`.
    const auto& inner = outer.elements()[1]->as<InstanceArraySymbol>();
    EXPECT_TRUE(inner.name.empty());
    EXPECT_EQ(inner.get_array_name(), "m");
    EXPECT_EQ(inner.range().left, 1);
    ASSERT_EQ(inner.elements().size(), 3u);
    const auto& last = inner.elements()[2]->as<InstanceSymbol>();
    // The position counts within the innermost array only, while the array path holds index values
    // of all dimensions: the third element of `[1:3]` inside `m[1]` has position 2 and path {1,
    // 3}.
    EXPECT_EQ(last.array_position(), 2u);
    EXPECT_EQ(std::vector<int32_t>(last.get_array_path().begin(), last.get_array_path().end()),
              (std::vector<int32_t>{1, 3}));
}

TEST(InstanceArray, ElementsHaveTheirOwnBodiesAndConnections) {
    Compiled c(R"(
module leaf #(parameter P = 0) (input logic [3:0] a, output logic y); endmodule
module top; logic [3:0] v; logic [1:0] o; leaf #(5) u[1:0](.a(v), .y(o)); endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& arr = array(c.top("top"), "u");
    ASSERT_EQ(arr.elements().size(), 2u);
    const auto& e0 = arr.elements()[0]->as<InstanceSymbol>();
    const auto& e1 = arr.elements()[1]->as<InstanceSymbol>();
    // Elements must not share a body, even though module and parameter values are identical.
    EXPECT_NE(&e0.body(), &e1.body());
    EXPECT_EQ(integer_text(e1.body().find("P")->as<ParameterSymbol>().get_value()), "5");
    // Every element has a connection for each port, in the order of the port list.
    ASSERT_EQ(e1.get_port_connections().size(), 2u);
    EXPECT_NE(e1.get_port_connections()[0]->get_expression(), nullptr);
}

// IEEE 1800 23.3.3.5: an actual as wide as the port times the element count is split across
// the elements (leftmost element, most significant bits); a port-wide actual goes to each whole.
TEST(InstanceArray, ConnectionsAreSplitAcrossElements) {
    Compiled c(R"(
module pair_cell (input logic [1:0] a, input logic en, output logic [1:0] y); endmodule
module top;
  logic [7:0] a; logic en; logic [7:0] y; logic [0:7] be;
  pair_cell u[3:0] (.a(a), .en(en), .y(y));
  pair_cell v[0:3] (.a(be), .en(en), .y());
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    auto bounds = [](const Expression* e) -> std::string {
        if (!e) return "null";
        // An output connection is an assignment to the actual, so the select to look at is on its
        // left side.
        if (e->kind == ExpressionKind::Assignment) e = &e->as<AssignmentExpression>().left();
        while (e->kind == ExpressionKind::Conversion) e = &e->as<ConversionExpression>().operand();
        // An actual that was not split has no range to show, so its kind is returned; this is how
        // `en` is recognised as passed on whole.
        if (e->kind != ExpressionKind::RangeSelect) return std::string(to_string(e->kind));
        const auto& r = e->as<RangeSelectExpression>();
        return r.left().as<IntegerLiteral>().value().to_string(LiteralBase::Decimal) + ":" +
               r.right().as<IntegerLiteral>().value().to_string(LiteralBase::Decimal);
    };
    const auto& u = array(c.top("top"), "u");
    // `a` has 8 bits for four 2-bit ports. The leftmost element `u[3]` takes `a[7:6]`, so in
    // storage order the list begins with `u[0]` and `a[1:0]`.
    const std::vector<std::string> expected_u = {"1:0", "3:2", "5:4", "7:6"};  // u[0] .. u[3]
    for (size_t i = 0; i < 4; ++i) {
        const auto& inst = u.elements()[i]->as<InstanceSymbol>();
        EXPECT_EQ(bounds(inst.get_port_connections()[0]->get_expression()), expected_u[i]) << i;
        EXPECT_EQ(bounds(inst.get_port_connections()[1]->get_expression()), "NamedValue") << i;
        EXPECT_EQ(bounds(inst.get_port_connections()[2]->get_expression()), expected_u[i]) << i;
        EXPECT_EQ(inst.get_port_connections()[0]->get_expression()->type().get_bit_width(), 2u);
    }
    const auto& v = array(c.top("top"), "v");
    // Here the left bound is the lowest index for both the array and the actual, so `v[0]` takes
    // `be[0:1]` and storage order agrees with connection order.
    const std::vector<std::string> expected_v = {"0:1", "2:3", "4:5", "6:7"};  // big-endian actual
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bounds(v.elements()[i]->as<InstanceSymbol>().get_port_connections()[0]->get_expression()), expected_v[i]);
}

// The split of a packed array with multi-bit elements selects whole elements, slices of
// elements, or bits inside one element; bits that straddle elements are read from the value
// taken as one vector (inputs) and rejected for outputs.
TEST(InstanceArray, ConnectionsSplitPackedArraysByElement) {
    Compiled c(R"(
module w8 (input logic [7:0] a, output logic [7:0] y); endmodule
module w16 (input logic [15:0] a); endmodule
module w4 (input logic [3:0] a); endmodule
module w3 (input logic [2:0] a); endmodule
module top;
  logic [3:0][7:0] pk; logic [3:0][7:0] out; logic [0:1][7:0] be; logic [2:0][3:0] odd;
  w8 e[3:0] (.a(pk), .y(out));
  w16 s[1:0] (.a(pk));
  w4 n[0:3] (.a(be));
  w3 t[3:0] (.a(odd));
endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    // The select chain of an actual: "[i]" element selects, "[l:r]" part-selects, "cast" a conversion.
    std::function<std::string(const Expression*)> chain = [&](const Expression* e) -> std::string {
        if (e->kind == ExpressionKind::Assignment) return chain(&e->as<AssignmentExpression>().left());
        auto literal = [](const Expression& v) { return v.as<IntegerLiteral>().value().to_string(LiteralBase::Decimal); };
        if (e->kind == ExpressionKind::ElementSelect) {
            const auto& sel = e->as<ElementSelectExpression>();
            return chain(&sel.value()) + "[" + literal(sel.selector()) + "]";
        }
        if (e->kind == ExpressionKind::RangeSelect) {
            const auto& r = e->as<RangeSelectExpression>();
            return chain(&r.value()) + "[" + literal(r.left()) + ":" + literal(r.right()) + "]";
        }
        if (e->kind == ExpressionKind::Conversion) {
            const auto& operand = e->as<ConversionExpression>().operand();
            const std::string inner = chain(&operand);
            // Only a conversion of equal width below all selects is shown, since that is the array
            // taken as one vector. Conversions around a finished select are left out, as they do
            // not change which bits are used.
            return operand.type().get_bit_width() == e->type().get_bit_width() && inner.find('[') == std::string::npos
                       ? "cast" + inner : inner;
        }
        return "";
    };
    auto actuals = [&](std::string_view name, size_t port) {
        std::vector<std::string> out;
        for (const Symbol* element : array(c.top("top"), name).elements())
            out.push_back(chain(element->as<InstanceSymbol>().get_port_connections()[port]->get_expression()));
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(actuals("e", 0), (Names{"[0]", "[1]", "[2]", "[3]"}));  // e[0] .. e[3]
    EXPECT_EQ(actuals("e", 1), (Names{"[0]", "[1]", "[2]", "[3]"}));
    EXPECT_EQ(actuals("s", 0), (Names{"[1:0]", "[3:2]"}));
    // `be` has two 8-bit elements for four 4-bit ports, so each element is halved; `n[0]` is
    // leftmost and gets the upper half of `be[0]`.
    EXPECT_EQ(actuals("n", 0), (Names{"[0][7:4]", "[0][3:0]", "[1][7:4]", "[1][3:0]"}));  // n[0] .. n[3]
    // t[0] and t[3] lie inside one element each; t[1] and t[2] straddle two.
    EXPECT_EQ(actuals("t", 0), (Names{"[0][2:0]", "cast[5:3]", "cast[8:6]", "[2][3:1]"}));

    Compiled bad(R"(
module w3 (output logic [2:0] y); endmodule
module top;
  logic [2:0][3:0] odd;
  w3 t[3:0] (.y(odd));
endmodule
)");
    // The same cut on an output: `t[1]` and `t[2]` would have to drive bits of two elements each.
    // The lower bound allows one report or several.
    EXPECT_GE(count_code(bad, DiagCode::Unsupported), 1u);
}

TEST(InstanceArray, SizeLimit) {
    CompilationOptions opts;
    opts.limits.max_instance_array = 100;
    Compiled c("module leaf; endmodule module top; leaf u[10][11](); leaf ok[10][10](); endmodule", opts);
    // The limit applies to the product of the dimensions, not to each one: 10 x 11 = 110 is
    // rejected, while 10 x 10 = 100 meets the limit exactly and is accepted.
    EXPECT_EQ(count_code(c, DiagCode::LimitExceeded), 1u) << ::testing::PrintToString(c.codes());
    // A rejected array leaves no symbol, not even an empty one, so lookups by its name must expect
    // null.
    EXPECT_EQ(c.top("top").find("u"), nullptr);
    EXPECT_NE(c.top("top").find("ok"), nullptr);
}

TEST(InstanceArray, DefaultLimitRejectsHugeArraysQuickly) {
    Compiled c("module leaf; endmodule module top; leaf u[1000][1000](); endmodule");
    // A million elements give one diagnostic for the whole array, not one for each row or element.
    EXPECT_EQ(count_code(c, DiagCode::LimitExceeded), 1u) << ::testing::PrintToString(c.codes());
}

}  // namespace
}  // namespace korvel::sv::test
