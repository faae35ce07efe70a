// The C value of a four-state input argument of a DPI import.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

// Inputs are cast to the C type of the import's declaration, whatever the width.
TEST(DpiArgumentConversion, InputsTakeTheDeclaredCType) {
    struct Case {
        std::string type;
        uint32_t width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"int", 32, "static_cast<int32_t>((a_).to_uint64())"},
        {"", 0, "static_cast<int32_t>((a_).to_uint64())"},
        {"byte", 8, "static_cast<int8_t>((a_).to_uint64())"},
        {"shortint", 16, "static_cast<int16_t>((a_).to_uint64())"},
        {"longint", 64, "static_cast<int64_t>((a_).to_uint64())"},
        {"int", 0, "static_cast<int32_t>((a_).to_uint64())"},  // width not recorded
        {"bit", 1, "static_cast<uint8_t>((a_).to_uint64())"},
        // Packed vectors go as svBitVecVal or svLogicVecVal units, any width,
        // with their x and z bits.
        {"bit", 8, "korvel::dpi::PackedArgument(a_, 8, false).bits()"},
        {"bit", 16, "korvel::dpi::PackedArgument(a_, 16, false).bits()"},
        {"logic", 12, "korvel::dpi::PackedArgument(a_, 12, true).logic()"},
        {"logic", 33, "korvel::dpi::PackedArgument(a_, 33, true).logic()"},
        {"logic", 1, "static_cast<uint8_t>((a_).to_svLogic())"},  // x and z keep their svLogic codes
        {"reg", 1, "static_cast<int8_t>((a_).to_svLogic())"},
        {"reg", 16, "korvel::dpi::PackedArgument(a_, 16, true).logic()"},
        {"integer", 32, "static_cast<int32_t>((a_).to_uint64())"},  // not a raw core::Value4
        {"logic", 65, "korvel::dpi::PackedArgument(a_, 65, true).logic()"},
        {"real", 64, "a_"},
        {"string", 0, "a_"},
        {"chandle", 64, "a_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convert_value4_to_dpi_type("a_", c.type, c.width), c.expected) << c.type << " " << c.width;
        if (c.expected == "a_" || c.expected.find("PackedArgument") != std::string::npos) continue;
        // The cast names exactly the type the DPI declaration generator writes.
        const uint32_t width = c.width == 0 ? 32 : c.width;
        const std::string declared = c.type.empty() ? "int32_t" : DPICodeGenerator::get_c_type(c.type, width);
        EXPECT_EQ(c.expected.substr(0, 12 + declared.size() + 1), "static_cast<" + declared + ">") << c.type;
    }
}

}  // namespace
}  // namespace korvel::codegen
