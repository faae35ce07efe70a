// The tree emitter's string values compiled against the runtime headers and run: comparisons,
// characters inside and outside the string, the methods at their edges (substr outside,
// conversions with underscores and signs, negative numbers), integral values into strings
// and back, $sformatf with default and explicit widths and unknown bits.
//
// Signals of the model: s_ = "Hello", e_ = "", num_ = "-12_3x", hexs_ = "fF_1g", i_ int = 1,
// x8_ = 8'b1010xxxx, n8_ = 8'd200 (signed: -56).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "compile_and_run.hpp"
#include "emitter_cases.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

ExprPtr str(const char* name) { return make_signal(name, 0, false, ValueType::String); }
ExprPtr text(std::string value) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::StringConstant;
    e->type = ValueType::String;
    e->name = std::move(value);
    return e;
}
ExprPtr k(uint32_t w, uint64_t value, bool is_signed = false) { return make_constant(w, value, is_signed); }

// A method call: a string result when `width` is 0, else an integral one of that width.
ExprPtr method(const char* name, std::vector<ExprPtr> operands, uint32_t width = 32, bool is_signed = true) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Call;
    e->name = name;
    e->type = width == 0 ? ValueType::String : ValueType::Integral;
    e->width = width;
    e->is_signed = is_signed;
    e->operands = std::move(operands);
    return e;
}

ExprPtr character(const ExprPtr& of, ExprPtr index) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::ElementSelect;
    e->width = 8;
    e->operands = {of, std::move(index)};
    return e;
}

ExprPtr to_string(ExprPtr value) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Convert;
    e->type = ValueType::String;
    e->operands.push_back(std::move(value));
    return e;
}

ExprPtr format(std::string pattern, std::vector<ExprPtr> arguments) {
    arguments.insert(arguments.begin(), text(std::move(pattern)));
    return method("$sformatf", std::move(arguments), 0);
}

using Case = testing::EmitterCase;

std::vector<Case> integral_cases() {
    auto s = str("s");
    auto compare = [](BinaryOp op, ExprPtr a, ExprPtr b) { return make_binary(op, std::move(a), std::move(b), 1, false); };
    return {
        {"eq", compare(BinaryOp::Eq, s, text("Hello")), "1"},
        {"lt_prefix", compare(BinaryOp::Lt, text("Hell"), s), "1"},
        {"gt_bytes", compare(BinaryOp::Gt, text("\xe9"), text("z")), "1"},
        {"len_empty", method(".len", {str("e")}), std::string(32, '0')},
        {"char_in", character(s, make_signal("i", 32, true)), "01100101"},
        {"char_outside", character(s, k(32, 5, true)), "00000000"},
        {"char_negative", character(s, k(32, 0xffffffff, true)), "00000000"},
        // "Hello" against "Help" differs by 'l' - 'p' = -4, as C's strcmp.
        {"compare", method(".compare", {s, text("Help")}), "11111111111111111111111111111100"},
        {"icompare", method(".icompare", {s, text("hELLO")}), std::string(32, '0')},
        {"atoi", method(".atoi", {str("num")}), "11111111111111111111111110000101"},
        {"atohex", method(".atohex", {str("hexs")}), "00000000000000000000111111110001"},
        {"atobin", method(".atobin", {text("1_01z")}), "00000000000000000000000000000101"},
        {"to_bits", make_convert(s, 16, false), "0110110001101111"},
    };
}

std::optional<std::string> members(const Expr& signal) { return signal.name + "_"; }

const char* kModel = R"(#include <cstdio>
#include <string>
#include "korvel/core/string_ops.hpp"
namespace core = korvel::core;
struct Model {
    std::string s_ = "Hello";
    std::string e_;
    std::string num_ = "-12_3x";
    std::string hexs_ = "fF_1g";
    std::string t_;
    int i_ = 1;
    core::Value4 x8_ = core::ex::bits("1010xxxx");
    core::Value4 n8_{8, 200u};
    core::Value4 wide_{70, 0u};
    void run();
};
)";

TEST(StringEmitter, StringsMatchTheStandard) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    std::string body = testing::print_cases(emitter, integral_cases());
    auto x8 = make_signal("x8", 8, false);
    auto n8 = make_signal("n8", 8, true);
    const std::vector<std::pair<std::string, ExprPtr>> strings = {
        {"substr_inside", method(".substr", {str("s"), k(32, 1, true), k(32, 3, true)}, 0)},
        {"substr_outside", method(".substr", {str("s"), k(32, 3, true), k(32, 5, true)}, 0)},
        {"upper", method(".toupper", {str("s")}, 0)},
        {"concat_repeat", [] {
             auto e = std::make_shared<Expr>();
             e->kind = ExprKind::Replicate;
             e->type = ValueType::String;
             e->count = 2;
             auto c = std::make_shared<Expr>();
             c->kind = ExprKind::Concat;
             c->type = ValueType::String;
             c->operands = {text("a\"b"), str("e"), text("\\")};
             e->operands.push_back(c);
             return ExprPtr(e);
         }()},
        // Zero bytes of an integral value are left out (IEEE 1800 6.16).
        {"from_bits", to_string(k(32, 0x00410042))},
        {"itoa_negative", method(".itoa", {str("t"), n8}, 0)},
        {"hextoa", method(".hextoa", {str("t"), k(12, 0xabc)}, 0)},
        {"put_outside", method(".putc", {str("s"), k(32, 9, true), k(8, 'J')}, 0)},
        {"put_first", method(".putc", {str("s"), k(32, 0, true), k(8, 'J')}, 0)},
        // %d pads to the widest value of the argument's size; unknown bits show x or X.
        {"fmt_d", format("%d|%0d|%d|%d", {k(8, 5), k(8, 5), n8, x8})},
        {"fmt_hb", format("%h|%0h|%b|%o", {x8, k(16, 0x2a), k(4, 5), k(9, 0x1ff)})},
        {"fmt_widths", format("[%5s][%-4d][%3c][%%][%.2f]", {text("ab"), k(8, 7), k(8, 'z'), make_real(2.5)})},
        {"fmt_wide", format("%0d", {make_binary(BinaryOp::Sub, make_signal("wide", 70, false), k(70, 1), 70, false)})},
        {"fmt_unknown", format("%d %h %b", {make_constant("xxxxxxxx", false), make_constant("zzzz0000", false),
                                            make_constant("1z0", false)})},
        {"fmt_fill", format("%5h|%5b|%05d|%s", {k(8, 0x0a), k(2, 1), k(8, 42), k(16, 0x4142)})},
    };
    for (const auto& [name, tree] : strings) {
        std::optional<std::string> value = emitter.value(*tree);
        ASSERT_TRUE(value) << name;
        body += "    std::printf(\"" + name + "=%s\\n\", (\"[\" + std::string(" + *value + ") + \"]\").c_str());\n";
    }
    // Stores: s[0] = "J" in place, t = s.
    std::optional<std::string> put = emitter.store(*character(str("s"), k(32, 4, true)), *k(8, '!'), members, "    ");
    std::optional<std::string> copy = emitter.store(*str("t"), *str("s"), members, "    ");
    ASSERT_TRUE(put && copy);
    body += *put + "\n" + *copy + "\n    std::printf(\"stored=[%s]\\n\", t_.c_str());\n";
    const testing::RunResult result = testing::run_model(compiler, kModel, body, "string_emitter");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    testing::expect_cases(result, integral_cases());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"substr_inside", "[ell]"},
        {"substr_outside", "[]"},
        {"upper", "[HELLO]"},
        {"concat_repeat", "[a\"b\\a\"b\\]"},
        {"from_bits", "[AB]"},
        {"itoa_negative", "[-56]"},
        {"hextoa", "[abc]"},
        {"put_outside", "[Hello]"},
        {"put_first", "[Jello]"},
        // The formatted values as Icarus writes them.
        {"fmt_d", "[  5|5| -56|  X]"},
        {"fmt_hb", "[ax|2a|0101|777]"},
        {"fmt_widths", "[[   ab][7   ][  z][%][2.50]]"},
        {"fmt_wide", "[1180591620717411303423]"},
        {"fmt_unknown", "[  x z0 1z0]"},
        {"fmt_fill", "[   0a|   01|00042|AB]"},
        {"stored", "[Hell!]"},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(result.values.at(name), value) << name;
}

TEST(StringEmitter, StringsMixedWithOtherKindsLeaveTheTextPath) {
    ExpressionEmitter emitter(members);
    // A string compared with an integral value, and a method the emitter does not know.
    EXPECT_FALSE(emitter.value(*make_binary(BinaryOp::Eq, str("s"), k(8, 1), 1, false)));
    EXPECT_FALSE(emitter.value(*method(".reverse", {str("s")}, 0)));
    // A string stored into an integral target, and an integral value into a string without conversion.
    EXPECT_FALSE(emitter.store(*make_signal("i", 32, true), *str("s"), members, ""));
    EXPECT_FALSE(emitter.store(*str("t"), *k(8, 1), members, ""));
}

}  // namespace
}  // namespace korvel::codegen
