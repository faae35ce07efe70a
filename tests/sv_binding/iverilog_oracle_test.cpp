// Widths and folded values of constant expressions cross-checked against iverilog, which
// prints $bits(expr) and the value's bits for the same expressions.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bind_fixture.hpp"

namespace korvel::sv::test {
namespace {

// Has an external simulator print the width and bits of many constant expressions, then binds each
// expression here and compares the two as text. One generated module holds a $display per
// expression, and output lines are matched to expressions by position. Both sides use the same
// declarations, so a difference points at typing or folding. Without iverilog and vvp on the path
// the test is skipped.
const char* kDecls = R"(
parameter [15:0] P16 = 16'hABCD;
parameter signed [7:0] S8 = -1;
parameter int W = 8;
parameter logic [7:0] V = 8'hA5;
)";

// The operands sit where width and sign rules show: 8'd200 + 8'd100 wraps to 44 in 8 bits, and
// 16'(8'shFF) is FFFF where 16'(8'hFF) is 00FF.
const char* kExpressions[] = {
    "P16 + S8",                 // mixed signedness: S8 zero-extended
    "S8 + 8'sd1",               // signed
    "4'sb1111 + 8'sd0",         // sign extension
    "4'sb1111 + 8'd0",          // unsigned context: zero extension
    "-4'd1",
    "3'd7 + 3'd1",
    "{3'd7 + 3'd1}",
    "8'd200 + 8'd100",
    "(8'd200 + 8'd100) >> 1",
    "8'hF0 >>> 2",
    "8'shF0 >>> 2",
    "(-2) ** 3",
    "2 ** 10",
    "4'b10x1 & 4'b1111",
    "4'b10x1 == 4'b10x1",
    "4'b10x1 === 4'b10x1",
    "4'b1101 ==? 4'b1x01",
    "|4'b0000",
    "^4'b1011",
    "~&4'b1111",
    "1'b1 ? 8'd3 : 16'd4",
    "1'bx ? 8'd3 : 8'd5",
    "{2{3'b101}}",
    "{4'hA, 4'h5}",
    "$clog2(1025)",
    "$bits({3'd1, 5'd2})",
    "16'(8'shFF)",
    "16'(8'hFF)",
    "$signed(4'b1111) + 8'sd0",
    "$unsigned(-4'sd1)",
    "8'd3 - 8'd5",
    "(8'd3 - 8'd5) < 0",
    "-8'sd3 < 8'd0",
    "-8'sd3 < 8'sd0",
    "3 * -2",
    "7 % -3",
    "-7 % 3",
    "-7 / 2",
    "1 << 33",
    "64'd1 << 40",
    "100'd1 << 99",
    "P16[11:4]",
    "V[7:4] + V[3:0]",
    "8'd255 + 1'b1",
    "8'd255 + 1",
    "W * 2 - 1",
    "S8 >>> 1",
    "S8 >> 1",
    "!W",
    "W && 0",
    "(W > 4) + (W < 4)",
    "-S8",
    "~S8 + 1",
    "{S8, 4'd0}",
    "4'd9 * 4'd9",
    "12'hFFF / 3'd5",
    "V ^ 8'hFF",
    "V ~^ 8'h0F",
};

std::string bits_of(const SvInt& v) {
    std::string out;
    // The condition reads i before the decrement, so the body sees width - 1 down to 0, giving the
    // most significant bit first as %b does.
    for (uint32_t i = v.get_bit_width(); i-- > 0;) out += to_char(v.bit(i));
    return out;
}

TEST(IverilogOracle, WidthsAndValuesMatch) {
    if (std::system("command -v iverilog > /dev/null 2>&1") != 0 || std::system("command -v vvp > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "iverilog not installed";
    namespace fs = std::filesystem;
    // The process id keeps parallel runs out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("korvel_binding_oracle_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ostringstream sv;
    sv << "module t;\n" << kDecls << "initial begin\n";
    for (const char* e : kExpressions) sv << "  $display(\"%0d %b\", $bits(" << e << "), " << e << ");\n";
    sv << "end\nendmodule\n";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before iverilog reads it.
    std::ofstream(dir / "t.sv") << sv.str();
    std::string cmd = "cd " + dir.string() + " && iverilog -g2012 -o t.vvp t.sv > log.txt 2>&1 && vvp -n t.vvp > out.txt 2>> log.txt";
    if (std::system(cmd.c_str()) != 0) {
        // The log is read before its directory is removed, and the removal comes before FAIL
        // because FAIL returns from the test.
        std::ifstream log(dir / "log.txt");
        std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        fs::remove_all(dir);
        FAIL() << "iverilog failed:\n" << text;
    }
    std::ifstream out(dir / "out.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    // A missing or extra line would shift the later comparisons, so the count is checked first.
    ASSERT_EQ(lines.size(), std::size(kExpressions));
    for (size_t i = 0; i < lines.size(); ++i) {
        const char* text = kExpressions[i];
        BindFixture f;
        const Expression& e = f.bind(kDecls, text, BindFlags::Constant);
        ASSERT_TRUE(f.error_codes().empty()) << text << "\n" << f.all_messages();
        const ConstantValue* c = e.get_constant();
        ASSERT_TRUE(c && c->is_integer()) << text;
        // The width comes from the type and the bits from the value, so a disagreement between
        // those two also shows; 3'd7 + 3'd1 gives "3 000".
        std::string ours = std::to_string(e.type().get_bit_width()) + " " + bits_of(c->integer());
        EXPECT_EQ(ours, lines[i]) << text;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace korvel::sv::test
