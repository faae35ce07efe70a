// Compiles translated expressions against the runtime value headers, runs them
// and compares the four-state results with the values IEEE 1800 gives.
//
// Signals of the little model the expressions run in (members, after pass 2):
//   a_ = 8'd200 (11001000)   b_ = 8'd7 (00000111)   sa_ = 8'hF0 (-16 signed)
//   x_ = 8'b1010xxzz          s_ = 1'b1             en_ = 1'b0 (a Logic4)
//   mem_ = {0, 3, 6, ..., 21} (eight 8-bit elements)
// Locals of the function around them: int i = 3; core::Value4 v(8, 5).

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "codegen/statements/statement_code_generator.hpp"
#include "compile_and_run.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;

// A case's position in the table is its only identity: the generated program prints it as the key
// of the result, and the comparison loop looks the value up by the same index.
struct RuntimeCase {
    std::string ir_text;   // IR expression text
    // Compared as plain text, so leading zeros and the case of x and z count, and the number of
    // digits checks the result width too. The decimal form applies where the translated expression
    // is a C++ integer: i[1:0] with i = 3 expects 3, not 11.
    std::string expected;  // bits most significant first, or a decimal number
};

// Pads wide expectations to full width: (i __smul 3) is 9 in 32 bits, hence zeros(28) + "1001".
std::string zeros(size_t n) { return std::string(n, '0'); }

// Built once on first use and returned by reference, so the generating and the comparing loop see
// the same order. Results wrap at the operand width: (a ** 2) is 40000, which modulo 256 leaves
// 64, or 01000000. In a[i+:4] the index i = 3 selects bits 6 down to 3 of 11001000, giving 1001,
// while a[i-:2] takes bits 3 and 2, giving 10.
const std::vector<RuntimeCase>& cases() {
    static const std::vector<RuntimeCase> table = {
        // Arithmetic and bitwise operators.
        {"(a + b)", "11001111"},
        {"(a - 8'd3)", "11000101"},
        {"(a & b)", "00000000"},
        {"(a | b)", "11001111"},
        {"(~b)", "11111000"},
        {"(b ~^ a)", "00110000"},
        {"(b ** 2)", "00110001"},
        {"(a ** 2)", "01000000"},
        {"(a + 3000000000)", "11001000"},
        // Reductions.
        {"(&b)", "0"},
        {"(|b)", "1"},
        {"(^b)", "1"},
        {"(~^b)", "0"},
        {"(^{a, b})", "0"},
        {"(~&b)", "1"},
        {"(&x)", "0"},
        {"(|x)", "1"},
        {"(^x)", "x"},
        // Comparisons and equalities.
        {"core::Logic4(a == b)", "0"},
        {"core::Logic4(a != b)", "1"},
        {"(a === b)", "0"},
        {"(x === x)", "1"},
        {"(x !== x)", "0"},
        {"(b ==? 8'b00000x11)", "1"},
        {"(a !=? 8'b1100x000)", "0"},
        {"core::Logic4(sa < b)", "0"},
        {"(sa __slt b)", "1"},
        {"(sa __sge b)", "0"},
        {"(a __sgt sa)", "0"},
        {"(core::Logic4(a == b) -> b)", "1"},
        {"(b <-> b)", "1"},
        // Shifts and signed operators.
        {"(sa >>> 2)", "11111100"},
        {"(a >> 2)", "00110010"},
        {"(b << 4)", "01110000"},
        {"(b <<< 1)", "00001110"},
        {"(sa __smul 8'd2)", "11100000"},
        {"(sa __sdiv 8'd4)", "11111100"},
        {"(sa __smod 8'd3)", "11111111"},
        {"(i __smul 3)", zeros(28) + "1001"},
        {"(v + i)", "00001000"},
        // Conversions.
        {"__sext(sa, 16)", "1111111111110000"},
        {"__zext(sa, 16)", "0000000011110000"},
        {"$signed(sa)", "11110000"},
        {"__to_int(__to_real(a))", "200"},
        // Selects.
        {"a[7:4]", "1100"},
        {"a[3]", "1"},
        {"a[i]", "1"},
        {"a[i+:4]", "1001"},
        {"a[i-:2]", "10"},
        {"i[1:0]", "3"},
        {"mem[b]", "00010101"},
        {"mem[b][4:1]", "1010"},
        {"(a[7:4] + b[3:0])", "0011"},
        {"{a[3:0], b[7:4]}", "10000000"},
        // Concatenation, replication, streams, patterns.
        {"{a, b}", "1100100000000111"},
        {"{2{b}}", "0000011100000111"},
        {"{<<8{a, b}}", "0000011111001000"},
        {"{<<{b}}", "11100000"},
        {"{>>{b, a}}", "0000011111001000"},
        {"{a, 4'bx01z}", "11001000x01z"},
        {"{3{1'bx}}", "xxx"},
        {"{b, 70'd1}", "00000111" + zeros(69) + "1"},
        {"{2{4'b1x0z}}", "1x0z1x0z"},
        {"'{a, b}", "1100100000000111"},
        // Conditionals.
        {"(s ? a : b)", "11001000"},
        {"(en ? 8'd1 : 8'd2)", "00000010"},
        // Literals.
        {"8'd255", "11111111"},
        {"1'b1", "1"},
        {"8'bz", "zzzzzzzz"},
        {"8'bx", "xxxxxxxx"},
        {"4'b10xz", "10xz"},
        {"65'd1", zeros(64) + "1"},
        {"68'hFFFFFFFFFFFFFFFFF", std::string(68, '1')},
        {"32'h80000000", "1" + zeros(31)},
        {"6'o17", "001111"},
        {"3000000000", "3000000000"},
        // DPI and system calls.
        {"core::Logic4::from_svLogic(c_bit(en.to_svLogic(), b))", "1"},
        {"$time()", "42"},
        {"(a + $time())", "11110010"},
    };
    return table;
}

// The names registered here must match the locals that PRELUDE declares in run(), where i and v
// carry no trailing underscore, unlike the members. Only v is also listed as a Value4, since i is
// a plain int.
StatementCodeGenerator make_generator() {
    StatementCodeGenerator gen;
    gen.scope.local_names = {"i", "v"};
    gen.scope.value4_locals = {"v"};
    // Has to agree with the extern "C" c_bit defined in PRELUDE, which takes the logic argument as
    // uint8_t and the int as int32_t. With en = 0 and b = 7 it returns (0 ^ 7) & 1 = 1.
    gen.tables.add_dpi_function("c_bit", {"logic", "int"}, {0, 0}, {1, 32}, {false, false});
    return gen;
}

// Passes 1 to 7, the chain every right-hand side goes through.
std::string translate(const StatementCodeGenerator& gen, const std::string& text) {
    // Each pass rewrites the text left by the one before, so the order matters: from the third
    // pass on, the input already holds member names such as a_ instead of the IR names.
    std::string s = StatementCodeGenerator::transform_unary_plus(text);
    s = gen.transform_signal_names(s);
    s = gen.transform_arithmetic_shifts(s);
    s = gen.transform_reduction_operators(s);
    s = gen.transform_concatenations(s);
    s = gen.transform_part_selects(s);
    return gen.transform_ternary_conditions(s);
}

// Stops inside Model::run(), so the statements appended later can use the members and locals
// directly. The show() overloads choose the printed form by result type: four-state types print
// bits, bool prints 1 or 0, and other integers print decimal; the template excludes bool to keep
// it out of that last group. get_sim_time() is fixed at 42 to make $time() predictable.
// sv_stream_reverse() swaps whole slices but keeps the bit order inside each: for {a, b} with
// slice 8, bits 15 to 8 move to 7 to 0 and the reverse.
const char* PRELUDE = R"(#include "korvel/core/value4.hpp"

#include <cmath>
#include <concepts>
#include <cstdint>
#include <string>
#include <vector>

extern "C" uint8_t c_bit(uint8_t a, int32_t b) { return static_cast<uint8_t>((a ^ b) & 1); }

namespace korvel::sim {

uint64_t get_sim_time() { return 42; }

// The stream helper of the generated support header.
core::Value4 sv_stream_reverse(const core::Value4& value, uint32_t slice) {
    const uint32_t width = value.width();
    if (slice == 0 || slice >= width) return value;
    core::Value4 result(width, 0);
    const uint32_t n = (width + slice - 1) / slice;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t k = 0; k < slice; ++k) {
            const uint64_t src = uint64_t{n - 1 - i} * slice + k, dst = uint64_t{i} * slice + k;
            if (src < width && dst < width) result.set_bit(dst, value.get_bit(src));
        }
    return result;
}

std::string show(const core::Value4& x) { return x.to_binary_string(); }
std::string show(const core::Logic4& x) { return core::Value4(x).to_binary_string(); }
std::string show(const core::Value4BitRef& x) { return core::Value4(x).to_binary_string(); }
std::string show(bool x) { return x ? "1" : "0"; }
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string show(T x) { return std::to_string(x); }

struct Model {
    core::Value4 a_{8, 200};
    core::Value4 b_{8, 7};
    core::Value4 sa_{8, 0xF0};
    core::Value4 s_{1, 1};
    core::Logic4 en_{false};
    core::Value4 x_ = X_INIT;
    std::vector<core::Value4> mem_;

    Model() {
        for (int k = 0; k < 8; ++k) mem_.emplace_back(8, 3 * k);
    }

    void run() {
        int i = 3;
        core::Value4 v(8, 5);
        (void)i;
        (void)v;
)";

// Closes run(), Model and the namespace that PRELUDE leaves open, so the braces of the two strings
// must be changed together.
const char* EPILOGUE = R"(    }
};

}  // namespace korvel::sim

int main() {
    korvel::sim::Model model;
    model.run();
    return 0;
}
)";

// All cases share one generated program, which saves a compiler run per case, but a single
// expression that does not compile fails the whole test before any value is compared.
TEST(RuntimeEvaluation, TranslatedExpressionsComputeFourStateValues) {
    const fs::path value_header = fs::path(KORVEL_SOURCE_DIR) / "include" / "korvel" / "core" / "value4.hpp";
    if (!fs::exists(value_header)) GTEST_SKIP() << "runtime value header not present";
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler found";

    StatementCodeGenerator gen = make_generator();
    std::string program = PRELUDE;
    const std::string x_init = StatementCodeGenerator::convert_sv_literal_to_cpp("8'b1010xxzz");
    // The length 6 is that of the X_INIT placeholder and must follow any renaming. The initial
    // value goes through the generator's own literal conversion because x_ holds x and z bits,
    // which a plain integer initializer cannot express.
    program.replace(program.find("X_INIT"), 6, x_init);
    for (size_t n = 0; n < cases().size(); ++n) {
        const std::string cpp = translate(gen, cases()[n].ir_text);
        // Emits one printf per case, in the form index=value. The doubled backslash keeps \n as an
        // escape sequence in the generated source, and size_t{} gives the index the type that %zu
        // requires.
        program += "        std::printf(\"%zu=%s\\n\", size_t{" + std::to_string(n) + "}, show(" + cpp + ").c_str());\n";
    }
    program += EPILOGUE;

    const testing::RunResult run = testing::compile_and_run(compiler, program, "codegen_runtime_evaluation");
    ASSERT_TRUE(run.compiled) << "translated expressions do not compile:\n" << run.log;
    ASSERT_TRUE(run.ran);
    std::map<size_t, std::string> results;
    // Keys come back as text and are turned into table indexes again.
    for (const auto& [key, value] : run.values) results[std::stoul(key)] = value;
    for (size_t n = 0; n < cases().size(); ++n) {
        // operator[] yields an empty string for an index the program never printed, which matches
        // no expectation, so a lost result is reported as a mismatch. EXPECT rather than ASSERT
        // lets the loop go on and list every failing case.
        EXPECT_EQ(results[n], cases()[n].expected)
            << "IR text: " << cases()[n].ir_text << "\nC++: " << translate(gen, cases()[n].ir_text);
    }
}

}  // namespace
}  // namespace korvel::codegen
