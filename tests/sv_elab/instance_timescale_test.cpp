// Time scales of instance bodies (`timescale directives and timeunit/timeprecision
// declarations), and the interface body behind virtual interface types.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sv/elab/interface_resolver.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/types/handle_types.hpp"
#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

// Writes a time scale as base unit, slash, precision, for example "10ns/1ps". A body without a
// time scale gives "none", so the absent case can be compared like any other.
std::string scale_text(const std::optional<TimeScale>& s) {
    if (!s) return "none";
    return std::to_string(s->base.magnitude) + std::string(to_string(s->base.unit)) + "/" +
           std::to_string(s->precision.magnitude) + std::string(to_string(s->precision.unit));
}

TEST(InstanceTimeScale, DirectivesAndDeclarations) {
    CompilationOptions opts;
    opts.top_modules = {"a", "b", "c", "d", "e", "f"};
    Compiled c(std::vector<std::string>{R"(
`timescale 10ns / 1ps
module a; endmodule
module b; timeunit 100fs; timeprecision 1fs; endmodule
`timescale 1 us / 10 ns
module c; endmodule
`resetall
module d; endmodule
module e; timeunit 1ms / 10us; endmodule
)",
                                        "module f; endmodule\n"},
               opts);
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    EXPECT_EQ(scale_text(c.top("a").get_time_scale()), "10ns/1ps");
    // The declarations inside `b` win over the 10ns / 1ps directive that is still in force at that
    // point.
    EXPECT_EQ(scale_text(c.top("b").get_time_scale()), "100fs/1fs");
    EXPECT_EQ(scale_text(c.top("c").get_time_scale()), "1us/10ns");
    // `resetall` cancels the earlier directive, so a module after it has no time scale at all
    // rather than a default one.
    EXPECT_EQ(scale_text(c.top("d").get_time_scale()), "none");
    // A single timeunit declaration with a slash sets both the unit and the precision.
    EXPECT_EQ(scale_text(c.top("e").get_time_scale()), "1ms/10us");
    EXPECT_EQ(scale_text(c.top("f").get_time_scale()), "none");
}

// The two sources use different directives so that the origin can be told apart: `leaf` must keep
// the 1ns unit in force where it is defined, not take the 1ps unit of the module that instantiates
// it.
TEST(InstanceTimeScale, NestedBodiesUseTheirOwnDefinition) {
    Compiled c(std::vector<std::string>{"`timescale 1ns/1ps\nmodule leaf; endmodule\n",
                                        "`timescale 1ps/1ps\nmodule top; leaf u(); endmodule\n"});
    const auto& top = c.top("top");
    EXPECT_EQ(scale_text(top.get_time_scale()), "1ps/1ps");
    EXPECT_EQ(scale_text(top.find("u")->as<InstanceSymbol>().body().get_time_scale()), "1ns/1ps");
}

TEST(VirtualInterface, TypeResolvesToAnInterfaceBody) {
    Compiled c(R"(
interface bus_if #(parameter W = 4); logic [W-1:0] d; modport mp(input d); endinterface
module top; virtual bus_if.mp vif; virtual bus_if plain; endmodule
)");
    EXPECT_TRUE(c.errors().empty()) << ::testing::PrintToString(c.errors());
    const auto& vif_type = c.top("top").find("vif")->as<ValueSymbol>().get_type().get_canonical_type();
    ASSERT_TRUE(vif_type.is_virtual_interface());
    // The result is a pair of the interface body and the selected modport. No instance of `bus_if`
    // exists in this design, so the body has to come from the type alone, with W at its default of
    // 4.
    auto [body, modport] = elab::virtual_interface_target(c.comp, vif_type.as<VirtualInterfaceType>());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(&body->get_definition(), c.comp.get_definition("bus_if"));
    EXPECT_EQ(body->find("d")->as<ValueSymbol>().get_type().get_bit_width(), 4u);
    ASSERT_NE(modport, nullptr);
    EXPECT_EQ(modport->name, "mp");
    const auto& plain = c.top("top").find("plain")->as<ValueSymbol>().get_type().get_canonical_type();
    // Without a modport in the type, the second half of the pair is null while the body is still
    // found.
    auto [body2, modport2] = elab::virtual_interface_target(c.comp, plain.as<VirtualInterfaceType>());
    EXPECT_EQ(body2, body);  // one body per interface definition
    EXPECT_EQ(modport2, nullptr);
}

}  // namespace
}  // namespace korvel::sv::test
