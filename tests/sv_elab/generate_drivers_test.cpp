// Driver checks across generate entries: each entry of a generate loop writing its own
// constant element or bit is not a second driver of the same bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sv_symbols/symbol_test_util.hpp"

namespace korvel::sv::test {
namespace {

std::vector<std::string> error_codes(Compiled& c) {
    std::vector<std::string> out;
    for (const Diagnostic& d : c.comp.get_all_diagnostics())
        if (d.is_error()) out.emplace_back(to_string(d.code));
    return out;
}

TEST(GenerateDrivers, EntriesWritingTheirOwnElementDoNotConflict) {
    Compiled c(R"(
module m(input logic [3:0] v, output logic [3:0] outs, output logic [7:0] bytes [4]);
  for (genvar i = 0; i < 4; i++) begin : g
    always_comb outs[i] = v[i];
    always_comb bytes[i] = {8{v[i]}};
  end
endmodule
)");
    EXPECT_TRUE(error_codes(c).empty()) << ::testing::PrintToString(error_codes(c));
}

TEST(GenerateDrivers, TwoEntriesWritingTheSameBitConflict) {
    Compiled c(R"(
module m(input logic [3:0] v, output logic [3:0] outs);
  for (genvar i = 0; i < 2; i++) begin : g
    always_comb outs[0] = v[i];
  end
endmodule
)");
    std::vector<std::string> codes = error_codes(c);
    ASSERT_FALSE(codes.empty());
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// IEEE 1800 6.10: an undeclared name on the left of a continuous assignment inside a generate
// block is an implicit net of that block.
TEST(GenerateImplicitNets, DeclaredInTheBlockThatImpliesThem) {
    Compiled c(R"(
module m(input logic a);
  if (1) begin : blk
    assign n = a;
  end
endmodule
)");
    EXPECT_TRUE(error_codes(c).empty()) << ::testing::PrintToString(error_codes(c));
    const Symbol& blk = c.member(c.top("m"), "blk");
    const Symbol& n = c.member(*blk.as_scope(), "n");
    EXPECT_EQ(n.kind, SymbolKind::Net);
}

}  // namespace
}  // namespace korvel::sv::test

namespace korvel::sv::test {
namespace {

// A genvar has a value only inside its loop's entries.
TEST(GenvarUse, OutsideItsLoopIsAnError) {
    Compiled c(R"(
module m(output logic [3:0] o);
  genvar i;
  for (i = 0; i < 4; i++) begin : g
    assign o[i] = 1'b1;
  end
  localparam P = i;
endmodule
)");
    EXPECT_EQ(error_codes(c), (std::vector<std::string>{"GenvarMisuse"}));
}

}  // namespace
}  // namespace korvel::sv::test
