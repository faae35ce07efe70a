// Concatenation and replication fragments: exact texts, the operand rewrite and
// the literal test, and reads and writes mixing signals, sized literals and
// expressions compiled against the runtime and evaluated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/fragments/concat_code_generator.hpp"
#include "codegen/fragments/replicate_code_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"

namespace korvel::codegen {
namespace {

using testing::binary;

TEST(ConcatCodeGenerator, ReadWriteAndWidthTexts) {
    const ConcatCodeGenerator gen;
    EXPECT_EQ(gen.generate_read({{"a", "b"}, {1, 1}}), "Value4::concat({a_, b_})");
    EXPECT_EQ(gen.generate_read({}), "Value4::concat({})");
    // With no operands there is nothing to assign, so the write is empty text, while the read
    // above still yields a call with an empty list.
    EXPECT_EQ(gen.generate_write({}, "v"), "");
    // The last argument counts indentation levels, and one level is four spaces.
    EXPECT_EQ(gen.generate_read_statement({{"x"}, {8}}, "t", 1), "    t = Value4::concat({x_});");
    EXPECT_EQ(gen.generate_write({{"x"}, {8}}, "y"), "x_ = y.slice(7, 0);");
    // The first operand takes the highest bits. The offset starts at the total of 8, so hi gets 7
    // down to 4 and lo gets 3 down to 0. The source name is used as it stands, without the member
    // underscore.
    EXPECT_EQ(gen.generate_write({{"hi", "lo"}, {4, 4}}, "src"), "hi_ = src.slice(7, 4);\nlo_ = src.slice(3, 0);");
    // An operand of width 0 gets no assignment and uses up no bits, so b still starts at bit 1.
    EXPECT_EQ(gen.generate_write({{"a", "b"}, {0, 2}}, "v"), "b_ = v.slice(1, 0);");
    // Only one width is given for two operands: a is written and b, having no width, gets no line.
    EXPECT_EQ(gen.generate_write({{"a", "b"}, {3}}, "v"), "a_ = v.slice(2, 0);");
    EXPECT_EQ(gen.total_width({{"a", "b", "c"}, {3, 4, 5}}), 12u);
    // The sum is held in 32 bits and wraps: 4294967295 + 2 is 2^32 + 1, which leaves 1.
    EXPECT_EQ(gen.total_width({{"a", "b"}, {4294967295u, 2}}), 1u);
}

TEST(ConcatCodeGenerator, OperandRewriteAndLiteralTest) {
    const ConcatCodeGenerator gen;
    // Names gain the member underscore, and selects after a name stay as written. In sized
    // literals the s of a signed base is dropped, hexadecimal and binary digits gain a ULL suffix,
    // and a 1-bit literal becomes a Logic4 instead of a Value4.
    const std::vector<std::pair<std::string, std::string>> rewrites = {
        {"", ""},
        {"-5", "-5"},
        {"0x1F", "0x1F"},
        {"c[7:4]", "c_[7:4]"},
        {"0x1F+k", "0x1F_+k_"},
        // Sized literals become their runtime construction, alone or inside an expression.
        {"8'hFF", "core::Value4(8, 0xFFULL)"},
        {"a + 4'd3", "a_ + core::Value4(4, 3)"},
        {"8'sd5 + a", "core::Value4(8, 5) + a_"},
        {"1'b1", "core::Logic4(true)"},
        {"f(x, 2'b10)", "f_(x_, core::Value4(2, 0b10ULL))"},
    };
    for (const auto& [in, out] : rewrites) EXPECT_EQ(gen.transform_operand_expr(in), out) << in;

    // The whole text has to be one literal. A base needs a numeric width before it and at least
    // one digit after it, so 'h3, x'hF and 8'h fail. Digits x and z count as digits, and an
    // expression that merely contains a literal does not qualify.
    const std::vector<std::pair<std::string, bool>> literals = {
        {"8'hFF", true},  {"4'b10x1", true}, {"8'sd5", true},  {"'h3", false},    {"12", true},
        {"0b101", true},  {"a + 4'd3", false}, {"4'd3 + a", false}, {"x'hF", false}, {"8'h", false},
        {"", false},
    };
    for (const auto& [text, literal] : literals) EXPECT_EQ(ConcatCodeGenerator::is_numeric_literal(text), literal) << text;
}

TEST(ReplicateCodeGenerator, Texts) {
    const ReplicateCodeGenerator gen;
    EXPECT_EQ(gen.generate_read({"b", 4, 1}), "b_.replicate(4)");
    EXPECT_EQ(gen.generate_read_statement({"b", 4, 1}, "t", 1), "    t = b_.replicate(4);");
    // A count of 0 gives an empty value without mentioning the operand.
    EXPECT_EQ(gen.generate_read({"anything", 0, 8}), "Value4()");
    // A count of 1 is the operand itself, with no replicate call around it.
    EXPECT_EQ(gen.generate_read({"a", 1, 8}), "a_");
    EXPECT_EQ(gen.generate_read({"a", 4294967295u, 1}), "a_.replicate(4294967295)");
    // An operand of several terms is parenthesised so that the whole of it repeats.
    EXPECT_EQ(gen.generate_read({"a + 4'd3", 2, 4}), "(a_ + core::Value4(4, 3)).replicate(2)");
    EXPECT_EQ(gen.generate_read({"2'b10", 3, 2}), "core::Value4(2, 0b10ULL).replicate(3)");
    EXPECT_EQ(gen.total_width({"a", 5, 3}), 15u);
    // The product wraps in 32 bits: 2147483648 * 2 is 2^32, which leaves 0.
    EXPECT_EQ(gen.total_width({"a", 2147483648u, 2}), 0u);
    // Both generators must rewrite operands alike, since the same expression can stand in either
    // construct.
    EXPECT_EQ(gen.transform_operand_expr("x + 1"), ConcatCodeGenerator().transform_operand_expr("x + 1"));
    EXPECT_TRUE(ReplicateCodeGenerator::is_numeric_literal("4'hA"));
}

// Reads and writes compiled into a model with a = 4'b1011, b = 1, c = 8'h3C and
// wide = a 70-bit value; expected bits are assembled here from the same values.
TEST(ConcatReplicateFragments, CompileAndComputeValues) {
    if (testing::fragment_compiler().empty()) GTEST_SKIP() << "no C++ compiler";
    const std::string a = "1011", b = "1", c = binary(0x3C, 8);
    // 6 + 64 = 70 bits, so the value does not fit one 64-bit word and slices of it cross a word
    // boundary.
    const std::string wide = binary(0x2A, 6) + binary(0xF0F0F0F00F0F0F0FULL, 64);
    struct Read {
        std::string text;
        std::string expected;
    };
    const ConcatCodeGenerator concat;
    const ReplicateCodeGenerator replicate;
    // Each expected string joins the operands' bits from the highest down. For a + 4'd3, 1011 is
    // 11 and 11 + 3 = 14, so the four bits are 1110. The operands mix Value4 and Logic4 members
    // with constructed literals, and 1x0z checks that unknown bits keep their places.
    const std::vector<Read> reads = {
        {concat.generate_read({{"a", "b", "c"}, {4, 1, 8}}), a + b + c},
        {concat.generate_read({{"4'hA", "a", "2'b01"}, {4, 4, 2}}), "1010" + a + "01"},
        {concat.generate_read({{"a + 4'd3", "b"}, {4, 1}}), binary(0xB + 3, 4) + b},
        {concat.generate_read({{"wide", "c"}, {70, 8}}), wide + c},
        {concat.generate_read({{"4'b1x0z", "b"}, {4, 1}}), "1x0z" + b},
        {replicate.generate_read({"b", 4, 1}), "1111"},
        {replicate.generate_read({"a", 3, 4}), a + a + a},
        {replicate.generate_read({"2'b10", 3, 2}), "101010"},
        {replicate.generate_read({"a + 4'd3", 2, 4}), binary(0xE, 4) + binary(0xE, 4)},
        {replicate.generate_read({"c", 1, 8}), c},
        {replicate.generate_read({"wide", 2, 70}), wide + wide},
        {replicate.generate_read({"c", 0, 8}), ""},
    };
    // The targets hi_, mid_ and lo_ start at 0, 0 and x, unlike the bits written later, so an
    // assignment that did not happen would show.
    std::string model = "struct Model {\n    Value4 a_ = vec(\"" + a + "\");\n    Logic4 b_ = bit('1');\n    Value4 c_ = vec(\"" +
                        c + "\");\n    Value4 wide_ = vec(\"" + wide + "\");\n    Value4 hi_{4, 0}, mid_{70, 0};\n    Logic4 lo_{core::Logic4State::X};\n";
    std::string body;
    // Each read becomes a method of its own, numbered by its position in reads; the same number
    // forms the printed key used in the comparison below.
    for (size_t k = 0; k < reads.size(); ++k) {
        model += "    std::string read" + std::to_string(k) + "() const { return show(" + reads[k].text + "); }\n";
        body += "    print(\"read" + std::to_string(k) + "\", Model().read" + std::to_string(k) + "());\n";
    }
    // {hi, mid, lo} = source: a 75-bit source spread over a 4-bit, a 70-bit and a 1-bit member.
    const std::string source = "1100" + wide + "0";
    model += "    void spread(const Value4& source) {\n" + concat.generate_write({{"hi", "mid", "lo"}, {4, 70, 1}}, "source") +
             "\n    }\n";
    body += "    { Model m; m.spread(vec(\"" + source +
            "\")); print(\"write\", show(m.hi_) + \"|\" + show(m.mid_) + \"|\" + show(m.lo_)); }\n";
    // The model text is still open at this point, and the closing brace is added here after the
    // last method.
    const auto result = testing::run_fragment_program(model + "};\n", body, "fragments_concat");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    for (size_t k = 0; k < reads.size(); ++k)
        EXPECT_EQ(result.values.at("read" + std::to_string(k)), reads[k].expected) << reads[k].text;
    EXPECT_EQ(result.values.at("write"), "1100|" + wide + "|0");
}

}  // namespace
}  // namespace korvel::codegen
