// Part-select fragments: the exact text of reads, writes and the base rewrite,
// and every form compiled against the runtime and evaluated on a 16-bit and a
// 100-bit signal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/fragments/part_select_code_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"

namespace korvel::codegen {
namespace {

using testing::binary;
using testing::slice_bits;
using testing::store_bits;

ir::PartSelect constant(const std::string& signal, int msb, int lsb) { return {signal, 0, "", 0, msb, lsb}; }
ir::PartSelect indexed(const std::string& signal, int kind, const std::string& base, unsigned width) {
    return {signal, kind, base, width, 0, 0};
}

TEST(PartSelectCodeGenerator, ReadAndWriteTexts) {
    const PartSelectCodeGenerator gen;
    struct Case {
        ir::PartSelect select;
        std::string read;
        std::string write;  // with the value "v"
    };
    const std::vector<Case> cases = {
        {constant("bus", 7, 4), "bus_.slice(7, 4)", "bus_.set_slice(7, 4, v)"},
        {constant("bus", -1, -4), "bus_.slice(-1, -4)", "bus_.set_slice(-1, -4, v)"},
        {indexed("data", 1, "idx*8", 8), "data_.slice_up(idx_*8, 8)", "data_.set_slice_up(idx_*8, 8, v)"},
        {indexed("data", 2, "3", 4294967295u), "data_.slice_down(3, 4294967295)",
         "data_.set_slice_down(3, 4294967295, v)"},
        {indexed("x", 5, "i", 3), "x_.slice(0, 0)", "x_.set_slice(0, 0, v)"},
        {constant("", 3, 0), "_.slice(3, 0)", "_.set_slice(3, 0, v)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gen.generate_read(c.select), c.read);
        EXPECT_EQ(gen.generate_write(c.select, "v"), c.write);
    }
    EXPECT_EQ(gen.generate_write_statement(constant("bus", 7, 4), "nib_", 2), "        bus_.set_slice(7, 4, nib_);");
}

TEST(PartSelectCodeGenerator, BaseRewriteAndHelpers) {
    const PartSelectCodeGenerator gen;
    const std::vector<std::pair<std::string, std::string>> rewrites = {
        {"", ""},           {"-3", "-3"},       {"+12", "+12"},           {"i+1", "i_+1"},
        {"0x1F+k", "0x1F+k_"}, {"0b102", "0b102"}, {"min(a,b)", "min_(a_,b_)"}, {"a[i]", "a_[i_]"},
        {"x2y", "x2y_"},    {"8'hFF", "8'hFF_"},
    };
    for (const auto& [in, out] : rewrites) EXPECT_EQ(gen.transform_base_expr(in), out) << in;

    const std::vector<std::pair<std::string, bool>> numbers = {
        {"", false},   {"0", true},     {"007", true},  {"0x", false}, {"0x1f", true}, {"0b101", true},
        {"0b2", false}, {"-", false},   {"-3", true},   {"+12", true}, {"1.5", false}, {"12U", false},
        {"8'hFF", false},
    };
    for (const auto& [text, numeric] : numbers) EXPECT_EQ(PartSelectCodeGenerator::is_numeric_literal(text), numeric) << text;

    EXPECT_EQ(PartSelectCodeGenerator::make_indent(-1), "");
    EXPECT_EQ(PartSelectCodeGenerator::make_indent(0), "");
    EXPECT_EQ(PartSelectCodeGenerator::make_indent(3), std::string(12, ' '));
    EXPECT_EQ(PartSelectCodeGenerator::transform_signal_name("q"), "q_");
    EXPECT_TRUE(PartSelectCodeGenerator::is_identifier_start('_'));
    EXPECT_FALSE(PartSelectCodeGenerator::is_identifier_start('1'));
    EXPECT_TRUE(PartSelectCodeGenerator::is_identifier_char('1'));
    EXPECT_FALSE(PartSelectCodeGenerator::is_identifier_char('$'));
}

// Each select is compiled into a model class, read from the initial value and
// written with a fresh field; the results are compared with the same bits cut
// out of (or stored into) the signal's bit string.
TEST(PartSelectCodeGenerator, FragmentsCompileAndSelectTheRightBits) {
    if (testing::fragment_compiler().empty()) GTEST_SKIP() << "no C++ compiler";
    const std::string data = binary(0xA5C3, 16);
    const std::string wide = binary(0x9ABCDEF01ULL, 36) + binary(0x0123456789ABCDEFULL, 64);
    struct Case {
        ir::PartSelect select;
        unsigned hi, lo;  // the bits the select addresses, with idx = 4 and j = 9
    };
    const std::vector<Case> cases = {
        {constant("data", 11, 4), 11, 4},           // descending range
        {constant("data", 4, 11), 11, 4},           // ascending range
        {indexed("data", 1, "idx", 8), 11, 4},      // indexed up, variable base
        {indexed("data", 2, "idx+7", 8), 11, 4},    // indexed down, expression base
        {indexed("data", 1, "2", 3), 4, 2},         // indexed up, constant base
        {constant("wide", 95, 64), 95, 64},         // a whole upper word
        {indexed("wide", 1, "j*8", 16), 87, 72},    // across no boundary, expression base
        {indexed("wide", 2, "99", 40), 99, 60},     // across two word boundaries
        {indexed("wide", 2, "0x3F", 10), 63, 54},   // hexadecimal base
        {constant("wide", 70, 10), 70, 10},         // wider than 32 bits
    };
    const PartSelectCodeGenerator gen;
    std::string model = "struct Model {\n    Value4 data_ = vec(\"" + data + "\");\n    Value4 wide_ = vec(\"" + wide +
                        "\");\n    Value4 idx_{8, 4};\n    Value4 j_{8, 9};\n";
    std::string body;
    std::vector<std::string> fields;
    for (size_t k = 0; k < cases.size(); ++k) {
        const auto& c = cases[k];
        const std::string n = std::to_string(k);
        // A field of alternating ones and zeros starting with one.
        std::string field;
        for (unsigned b = 0; b <= c.hi - c.lo; ++b) field += (b % 2 == 0) ? '1' : '0';
        fields.push_back(field);
        model += "    std::string read" + n + "() const { return show(" + gen.generate_read(c.select) + "); }\n";
        model += "    void write" + n + "() {\n" + gen.generate_write_statement(c.select, "vec(\"" + field + "\")", 2) +
                 "\n    }\n";
        body += "    print(\"read" + n + "\", Model().read" + n + "());\n";
        body += "    { Model m; m.write" + n + "(); print(\"write" + n + "\", show(m." + c.select.signal_name + "_)); }\n";
    }
    const auto result = testing::run_fragment_program(model + "};\n", body, "fragments_part_select");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    for (size_t k = 0; k < cases.size(); ++k) {
        const auto& c = cases[k];
        const std::string& source = c.select.signal_name == "data" ? data : wide;
        const std::string n = std::to_string(k);
        EXPECT_EQ(result.values.at("read" + n), slice_bits(source, c.hi, c.lo)) << "case " << k;
        EXPECT_EQ(result.values.at("write" + n), store_bits(source, c.hi, fields[k])) << "case " << k;
    }
}

}  // namespace
}  // namespace korvel::codegen
