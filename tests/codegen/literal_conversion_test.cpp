// Sized-literal conversion and the literal and value predicates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "expression_case_table.hpp"

namespace korvel::codegen {
namespace {

using testing::expect_translations;

// The expected text is a lambda called on the spot. Its value starts with all bits zero, so a test
// lists just the bits that are one, x or z.
std::string lambda(int width, const std::string& entries) {
    return "([&]() -> core::Value4 { core::Value4 v(" + std::to_string(width) + ", 0ULL); " + entries +
           "return v; }())";
}

// The trailing space lets entries be joined directly, both to each other and to the closing
// return.
std::string entry(int bit, const char* state) {
    return "v.set_bit(" + std::to_string(bit) + ", core::Logic4State::" + state + "); ";
}

// Both ends are included and bits ascend, which matters because the generated text is compared as
// a whole: from 0 to 3 gives four entries.
std::string all_entries(int from, int to, const char* state) {
    std::string out;
    for (int bit = from; bit <= to; ++bit) out += entry(bit, state);
    return out;
}

TEST(LiteralConversion, NarrowKnownLiterals) {
    // Decimal digits lose their leading zeros (007 becomes 7), since C++ would read them as octal,
    // while an octal literal gains one: 17 becomes 017. The two 32-bit decimals show where the ULL
    // suffix starts: 2147483647 goes without it, 4294967295 needs it. Underscores and the signed
    // marker vanish, and a width of 1 yields a Logic4 instead of a Value4.
    expect_translations({{"8'd255", "core::Value4(8, 255)"},
                         {"8'd0", "core::Value4(8, 0)"},
                         {"8'd007", "core::Value4(8, 7)"},
                         {"32'd4294967295", "core::Value4(32, 4294967295ULL)"},
                         {"32'd2147483647", "core::Value4(32, 2147483647)"},
                         {"8'hFF", "core::Value4(8, 0xFFULL)"},
                         {"4'b1010", "core::Value4(4, 0b1010ULL)"},
                         {"6'o17", "core::Value4(6, 017ULL)"},
                         {"8'sh8_0", "core::Value4(8, 0x80ULL)"},
                         {"8'd-5", "core::Value4(8, -5)"},
                         {"8'h-5", "core::Value4(8, -0x5ULL)"},
                         {"64'hffffffffffffffff", "core::Value4(64, 0xffffffffffffffffULL)"},
                         {"1'b1", "core::Logic4(true)"},
                         {"1'b0", "core::Logic4(false)"},
                         {"1'd0", "core::Logic4(false)"}},
                        StatementCodeGenerator::convert_sv_literal_to_cpp);
}

TEST(LiteralConversion, UnknownDigitsAndWideLiterals) {
    // Bits are numbered from the right: in 8'h1x the x digit fills bits 0 to 3 and the 1 sets bit
    // 4, and the leading 8 of the 18-digit hex literal sets bit 71. A negative wide decimal is
    // two's complement, so -1 sets all 70 bits. 18446744073709551616 is 2 to the power 64 and
    // therefore sets bit 64 alone. An all-x literal needs no entries because Value4(8) without a
    // value expresses it.
    expect_translations(
        {{"1'bx", "core::Logic4(core::Logic4State::X)"},
         {"1'bz", "core::Logic4(core::Logic4State::Z)"},
         {"8'bxxxx_xxxx", "core::Value4(8)"},
         {"2'bzz", lambda(2, entry(0, "Z") + entry(1, "Z"))},
         {"4'b1x0z", lambda(4, entry(0, "Z") + entry(2, "X") + entry(3, "ONE"))},
         {"8'h1x", lambda(8, all_entries(0, 3, "X") + entry(4, "ONE"))},
         {"65'd1", lambda(65, entry(0, "ONE"))},
         {"70'd-1", lambda(70, all_entries(0, 69, "ONE"))},
         {"72'h800000000000000001", lambda(72, entry(0, "ONE") + entry(71, "ONE"))},
         {"66'b11" + std::string(64, '0'), lambda(66, entry(64, "ONE") + entry(65, "ONE"))},
         {"100'd18446744073709551616", lambda(100, entry(64, "ONE"))},
         // Decimal digits across several groups of nine, with leading zeros.
         {"160'd0001427247692705959881058287150041115853794050053",
          lambda(160, entry(0, "ONE") + entry(2, "ONE") + entry(70, "ONE") + entry(150, "ONE"))},
         // Digits beyond 64 bits in a narrow literal keep the low bits of the exact value.
         {"64'd18446744073709551617", lambda(64, entry(0, "ONE"))}},
        StatementCodeGenerator::convert_sv_literal_to_cpp);
}

TEST(LiteralConversion, NonLiteralsUnchanged) {
    // A missing size, a missing quote or an unknown base letter returns the input as it came, so
    // callers can pass text that may not be a literal.
    expect_translations({{"'d5", "'d5"}, {"8", "8"}, {"abc", "abc"}, {"8q5", "8q5"}, {"8'q5", "8'q5"}, {"", ""}},
                        StatementCodeGenerator::convert_sv_literal_to_cpp);
}

TEST(LiteralPredicates, NumericLiteral) {
    // C++ suffixes and a bare leading or trailing point are accepted, but an exponent needs
    // digits, and hex prefixes, underscores and trailing spaces are refused.
    for (const char* yes : {"5", "-5", "5.", ".5", "1e5", "1.5e-3", "10ULL", "3.14f"})
        EXPECT_TRUE(StatementCodeGenerator::is_numeric_literal(yes)) << yes;
    for (const char* no : {"+", ".", "1e", "0x10", "8'd5", "1_000", "5 ", ""})
        EXPECT_FALSE(StatementCodeGenerator::is_numeric_literal(no)) << no;
}

TEST(LiteralPredicates, SvLiteral) {
    for (const char* yes : {"8'd5", "4'b10xz", "12'h_FF", "8'd-5"})
        EXPECT_TRUE(StatementCodeGenerator::is_sv_literal(yes)) << yes;
    // This predicate is narrower than the converter: it refuses the signed form 8'sd5, while
    // convert_sv_literal_to_cpp accepts 8'sh8_0. The match covers the whole text, so 8'd5+1 fails
    // too.
    for (const char* no : {"'d5", "8'sd5", "8'd", "8'k5", "ab", "8'd5+1"})
        EXPECT_FALSE(StatementCodeGenerator::is_sv_literal(no)) << no;
}

TEST(LiteralPredicates, CppLiteral) {
    // The prefix letter may be in either case, at least one digit must follow, and one digit
    // outside the base spoils the match, as the 2 in 0b102 does.
    EXPECT_TRUE(StatementCodeGenerator::is_cpp_literal("0b101"));
    EXPECT_TRUE(StatementCodeGenerator::is_cpp_literal("0XfF"));
    EXPECT_FALSE(StatementCodeGenerator::is_cpp_literal("0b"));
    EXPECT_FALSE(StatementCodeGenerator::is_cpp_literal("0b102"));
    EXPECT_FALSE(StatementCodeGenerator::is_cpp_literal("10"));
}

TEST(LiteralPredicates, Value4Expression) {
    EXPECT_TRUE(is_value4_expression("a_"));
    EXPECT_TRUE(is_value4_expression(" (a_ + b_) "));
    EXPECT_TRUE(is_value4_expression("core::Value4(8, 1)"));
    // The operand is four-state, but the trailing conversion makes the whole expression a plain
    // integer.
    EXPECT_FALSE(is_value4_expression("a_.to_uint64()"));
    EXPECT_FALSE(is_value4_expression("5"));
    EXPECT_FALSE(is_value4_expression("  "));
}

// Inputs are cast to the C type of the import's declaration, whatever the width.
TEST(LiteralPredicates, DpiInputsTakeTheDeclaredCType) {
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
        // Arguments passed unchanged or through PackedArgument contain no cast whose type could be
        // compared.
        if (c.expected == "a_" || c.expected.find("PackedArgument") != std::string::npos) continue;
        // The cast names exactly the type the DPI declaration generator writes.
        const uint32_t width = c.width == 0 ? 32 : c.width;
        // The width and type defaults mirror the table's entries with width 0 and with an empty
        // type, both of which expect int32_t.
        const std::string declared = c.type.empty() ? "int32_t" : DPICodeGenerator::get_c_type(c.type, width);
        // 12 is the length of "static_cast<" and the extra 1 takes in the closing bracket, so for
        // int32_t the first 20 characters are compared and a longer type name cannot pass as a
        // match.
        EXPECT_EQ(c.expected.substr(0, 12 + declared.size() + 1), "static_cast<" + declared + ">") << c.type;
    }
}

}  // namespace
}  // namespace korvel::codegen
