// The tree emitter's C++ compiled against the runtime headers and run: selects of ranges of
// any direction and offset, sign-correct widening, four-state comparisons and conditionals,
// concatenation targets and the kinds the emitter leaves to the text path.
//
// Signals of the model (C++ members the resolver names):
//   v_  logic [8:1]  = 8'b1011_0110     u_  logic [0:15] = 16'h1234 (u[0] is the MSB)
//   s_  logic signed [3:0] = 4'b1010 (-6)   x_ logic [3:0] = 4'b10xz   b_ (Logic4) = 1
//   i_  int = 3      mem_ logic [7:0] mem [4:7] = {4, 5, 6, 7}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "compile_and_run.hpp"
#include "emitter_cases.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

std::shared_ptr<Expr> copy(const ExprPtr& e) { return std::make_shared<Expr>(*e); }

ExprPtr sig(const char* name, uint32_t width, bool is_signed = false) { return make_signal(name, width, is_signed); }
ExprPtr v() { return sig("v", 8); }
ExprPtr u() { return sig("u", 16); }
ExprPtr s() { return sig("s", 4, true); }
ExprPtr x() { return sig("x", 4); }
ExprPtr i() { return sig("i", 32, true); }
ExprPtr k(uint32_t w, uint64_t value, bool is_signed = false) { return make_constant(w, value, is_signed); }

ExprPtr select(ExprKind kind, ExprPtr from, ExprPtr index, uint32_t width, int32_t left, int32_t right) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->width = width;
    e->range_left = left;
    e->range_right = right;
    e->operands.push_back(std::move(from));
    if (index) e->operands.push_back(std::move(index));
    return e;
}
ExprPtr part(ExprPtr from, int32_t msb, int32_t lsb, int32_t left, int32_t right) {
    auto e = copy(select(ExprKind::PartSelect, std::move(from), nullptr, static_cast<uint32_t>(std::abs(msb - lsb) + 1),
                         left, right));
    e->msb = msb;
    e->lsb = lsb;
    return e;
}
ExprPtr indexed(ExprPtr from, ExprPtr base, uint32_t width, bool up, int32_t left, int32_t right) {
    auto e = copy(select(ExprKind::IndexedSelect, std::move(from), std::move(base), width, left, right));
    e->up = up;
    return e;
}
ExprPtr concat(std::vector<ExprPtr> items) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Concat;
    for (const ExprPtr& item : items) e->width += item->width;
    e->operands = std::move(items);
    return e;
}

using Case = testing::EmitterCase;

std::vector<Case> cases() {
    auto mem = make_signal("mem", 0, false, ValueType::Other);
    auto element = copy(select(ExprKind::ElementSelect, mem, k(32, 7, true), 8, 4, 7));
    element->type = ValueType::Integral;
    auto inside = std::make_shared<Expr>();
    inside->kind = ExprKind::Inside;
    inside->width = 1;
    auto range = std::make_shared<Expr>();
    range->kind = ExprKind::Range;
    range->operands = {k(4, 9), k(4, 11)};
    inside->operands = {k(4, 10), k(4, 1), range};
    return {
        // [8:1]: v[8] is the most significant bit, v[1] the least.
        {"bit_offset", select(ExprKind::BitSelect, v(), k(32, 8), 1, 8, 1), "1"},
        {"bit_offset_var", select(ExprKind::BitSelect, v(), i(), 1, 8, 1), "1"},
        {"bit_outside", select(ExprKind::BitSelect, v(), k(32, 0), 1, 8, 1), "x"},
        {"part_offset", part(v(), 4, 2, 8, 1), "011"},
        {"indexed_up", indexed(v(), i(), 4, true, 8, 1), "1101"},
        {"indexed_down", indexed(v(), i(), 2, false, 8, 1), "11"},
        // [0:15]: u[0] is the most significant bit.
        {"ascending_bit", select(ExprKind::BitSelect, u(), k(32, 3), 1, 0, 15), "1"},
        {"ascending_part", part(u(), 0, 7, 0, 15), "00010010"},
        {"ascending_up", indexed(u(), i(), 4, true, 0, 15), "1001"},
        {"ascending_down", indexed(u(), k(32, 11), 4, false, 0, 15), "0011"},
        {"unknown_index", indexed(v(), x(), 2, true, 8, 1), "xx"},
        // A signed operand widens by the signedness of the result.
        {"sign_extend", make_convert(s(), 8, true), "11111010"},
        {"zero_extend", make_convert(make_convert(s(), 4, false), 8, false), "00001010"},
        {"signed_less", make_binary(BinaryOp::Lt, s(), k(4, 1, true), 1, false), "1"},
        {"shift_arith", make_binary(BinaryOp::AShr, s(), k(2, 1), 4, true), "1101"},
        {"equal_unknown", make_binary(BinaryOp::Eq, x(), k(4, 0b1000), 1, false), "x"},
        {"equal_known_differs", make_binary(BinaryOp::Eq, x(), k(4, 0b0000), 1, false), "0"},
        {"case_equal", make_binary(BinaryOp::CaseEq, x(), make_constant("10xz", false), 1, false), "1"},
        {"logical_in_wider", make_convert(make_binary(BinaryOp::LogicalAnd, v(), s(), 1, false), 4, false), "0001"},
        {"ternary_unknown", make_ternary(select(ExprKind::BitSelect, x(), k(32, 1), 1, 3, 0), k(4, 0b1100), k(4, 0b1010)),
         "1xx0"},
        {"replicate_bit", [] {
             auto e = std::make_shared<Expr>();
             e->kind = ExprKind::Replicate;
             e->count = 3;
             e->width = 3;
             e->operands.push_back(sig("b", 1));
             return ExprPtr(e);
         }(), "111"},
        {"concat_xz", concat({k(2, 1), make_constant("xz", false)}), "01xz"},
        {"element_offset", element, "00000111"},
        {"inside_range", inside, "1"},
        {"power_negative", make_binary(BinaryOp::Power, k(4, 2, true), k(4, 15, true), 4, true), "0000"},
    };
}

// Signals are members; calls are not known here, so they stay with the text path.
std::optional<std::string> members(const Expr& signal) {
    if (signal.kind == ExprKind::Call) return std::nullopt;
    return signal.name + "_";
}

const char* kModel = R"(#include <cstdio>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 v_{8, 0b10110110u};
    core::Value4 u_{16, 0x1234u};
    core::Value4 s_{4, 0b1010u};
    core::Value4 x_ = core::ex::bits("10xz");
    core::Logic4 b_{true};
    int i_ = 3;
    std::vector<core::Value4> mem_ = {core::Value4(8, 4), core::Value4(8, 5), core::Value4(8, 6), core::Value4(8, 7)};
    core::Value4 w_{16, 0u};
    core::Value4 lo_{4, 0u};
    void run();
};
)";

TEST(ExpressionEmitter, EmittedValuesMatchTheStandard) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    std::string body = testing::print_cases(emitter, cases());
    // {w[15:8], lo} = 12'habc and an indexed write into [8:1] through an int index.
    auto target = concat({part(sig("w", 16), 15, 8, 15, 0), sig("lo", 4)});
    std::optional<std::string> store = emitter.store(*target, *k(12, 0xabc), members, "    ");
    ASSERT_TRUE(store);
    std::optional<std::string> write = emitter.store(*indexed(v(), i(), 2, true, 8, 1), *k(2, 0), members, "    ");
    ASSERT_TRUE(write);
    body += *store + "\n" + *write + "\n";
    body += "    std::printf(\"w=%s\\nlo=%s\\nv=%s\\n\", w_.to_binary_string().c_str(), lo_.to_binary_string().c_str(), "
            "v_.to_binary_string().c_str());\n";
    const testing::RunResult result = testing::run_model(compiler, kModel, body, "expression_emitter");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    testing::expect_cases(result, cases());
    EXPECT_EQ(result.values.at("w"), "1010101100000000");
    EXPECT_EQ(result.values.at("lo"), "1100");
    EXPECT_EQ(result.values.at("v"), "10110010");
}

// Trees of at most 64 bits over known values are computed on plain words; their
// results must be the four-state operations' results, over inputs at the edges
// (zero, all ones, sign bits, shift amounts at and past the width). The program
// prints every tree twice: as emitted, and with the known-value condition forced
// false, which takes the four-state operations.
TEST(ExpressionEmitter, KnownValuesOnWordsMatchTheFourStateOperations) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const ExprPtr a = sig("a", 8), b = sig("b", 8), c = sig("c", 8, true), c2 = sig("c2", 8, true);
    const ExprPtr d = sig("d", 64), e = sig("e", 64), l = sig("l", 1), n = sig("n", 32, true);
    const ExprPtr sd = sig("sd", 64, true);
    auto bin = [](BinaryOp op, ExprPtr x, ExprPtr y, uint32_t w, bool sg = false) { return make_binary(op, x, y, w, sg); };
    auto un = [](UnaryOp op, ExprPtr x, uint32_t w) { return make_unary(op, x, w, false); };
    const std::vector<std::pair<std::string, ExprPtr>> trees = {
        {"add", bin(BinaryOp::Add, a, b, 8)},
        {"sub", bin(BinaryOp::Sub, a, b, 8)},
        {"mul", bin(BinaryOp::Mul, d, e, 64)},
        {"add64", bin(BinaryOp::Add, d, e, 64)},
        {"and_or_xor", bin(BinaryOp::Xor, bin(BinaryOp::And, a, b, 8), bin(BinaryOp::Or, a, c, 8), 8)},
        {"xnor", bin(BinaryOp::Xnor, a, b, 8)},
        {"neg_not", bin(BinaryOp::Add, un(UnaryOp::Minus, a, 8), un(UnaryOp::Not, b, 8), 8)},
        {"shl", bin(BinaryOp::Shl, a, b, 8)},
        {"shr64", bin(BinaryOp::Shr, d, b, 64)},
        {"ashr_signed", bin(BinaryOp::AShr, c, b, 8, true)},
        {"ashr_signed64", bin(BinaryOp::AShr, sd, b, 64, true)},
        {"ashr_unsigned", bin(BinaryOp::AShr, a, b, 8)},
        {"lt_signed", bin(BinaryOp::Lt, c, c2, 1)},
        {"ge_signed", bin(BinaryOp::Ge, c, c2, 1)},
        {"le_unsigned", bin(BinaryOp::Le, a, b, 1)},
        {"gt_unsigned64", bin(BinaryOp::Gt, d, e, 1)},
        {"eq_ne", bin(BinaryOp::Or, bin(BinaryOp::Eq, a, b, 1), bin(BinaryOp::CaseNe, d, e, 1), 1)},
        {"logical", bin(BinaryOp::Implies, bin(BinaryOp::LogicalAnd, a, l, 1),
                        bin(BinaryOp::Equiv, un(UnaryOp::LogicalNot, b, 1), bin(BinaryOp::LogicalOr, c, n, 1), 1), 1)},
        {"reduce", concat({un(UnaryOp::ReduceAnd, a, 1), un(UnaryOp::ReduceNand, a, 1), un(UnaryOp::ReduceOr, b, 1),
                           un(UnaryOp::ReduceNor, b, 1), un(UnaryOp::ReduceXor, d, 1), un(UnaryOp::ReduceXnor, d, 1)})},
        {"concat", concat({a, part(b, 3, 0, 7, 0), l})},
        {"concat64", concat({l, part(d, 62, 0, 63, 0)})},
        {"widen_signed", bin(BinaryOp::Sub, make_convert(c, 16, true), make_convert(c2, 16, true), 16, true)},
        {"widen_unsigned_narrow", bin(BinaryOp::Add, make_convert(a, 16, false), make_convert(d, 16, false), 16)},
        {"int_operand", bin(BinaryOp::Add, n, make_convert(a, 32, true), 32, true)},
        {"ternary", make_ternary(select(ExprKind::BitSelect, a, k(32, 0), 1, 7, 0), d, e)},
        {"selects", concat({select(ExprKind::BitSelect, d, k(32, 63), 1, 63, 0), part(d, 40, 9, 63, 0),
                            indexed(e, k(32, 60), 4, true, 0, 63)})},
    };
    const char* values = R"(
    const uint64_t as[] = {0, 0xff, 0x80, 0x7f, 0x35, 1, 0xc3};
    const uint64_t bs[] = {0, 0xff, 7, 8, 200, 63, 64};
    const uint64_t cs[] = {0x80, 0x7f, 0xff, 0, 0x81, 1, 0xfe};
    const uint64_t ds[] = {0, ~0ULL, 0x8000000000000000ULL, 1, 0x0123456789abcdefULL, 0xffffffffULL, 0xfedcba9876543210ULL};
    const uint64_t es[] = {0, 1, 0x8000000000000000ULL, ~0ULL, 0x0123456789abcdefULL, 0x100000000ULL, 3};
    for (int it = 0; it < 7; ++it) {
        a_ = core::Value4(8, as[it]); b_ = core::Value4(8, bs[it]); c_ = core::Value4(8, cs[it]);
        c2_ = core::Value4(8, cs[6 - it]); d_ = core::Value4(64, ds[it]); e_ = core::Value4(64, es[it]);
        sd_ = core::Value4(64, ds[6 - it]); l_ = core::Logic4(it % 2 == 1); n_ = it * 1000 - 2500;
)";
    ExpressionEmitter emitter(members);
    std::string body = values;
    for (const auto& [name, tree] : trees) {
        std::optional<std::string> text = emitter.value(*tree);
        ASSERT_TRUE(text) << name;
        EXPECT_NE(text->find("core::ex::word("), std::string::npos) << name << ": " << *text;
        std::string four_state = *text;
        for (size_t at; (at = four_state.find("core::ex::is_known(")) != std::string::npos;)
            four_state.replace(at, 19, "!sizeof(");
        for (const auto& [form, code] : {std::pair{"word", *text}, std::pair{"four", four_state}})
            body += "        std::printf(\"" + name + "_%d_" + form + "=%s\\n\", it, (" + code +
                    ").to_binary_string().c_str());\n";
    }
    body += "    }\n";
    const std::string program = R"(#include <cstdio>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 a_{8, 0}, b_{8, 0}, c_{8, 0}, c2_{8, 0}, d_{64, 0}, e_{64, 0}, sd_{64, 0};
    core::Logic4 l_{false};
    int n_ = 0;
    void run();
};
void Model::run() {)" + body + "}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "expression_emitter_words");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    for (const auto& [name, tree] : trees) {
        for (int it = 0; it < 7; ++it) {
            const std::string key = name + "_" + std::to_string(it) + "_";
            ASSERT_TRUE(result.values.count(key + "word") && result.values.count(key + "four")) << key;
            EXPECT_EQ(result.values.at(key + "word"), result.values.at(key + "four")) << key << to_text(*tree);
            EXPECT_EQ(result.values.at(key + "word").find_first_of("xz"), std::string::npos) << key;
        }
    }
}

// Array elements: a constant index is resolved while generating (the element is
// read or written in place, no index value is built at run time), and element
// reads join the known-value form. Every tree is printed as emitted and with the
// known-value condition forced false; both must agree for known, x and z
// elements and for indices that are unknown, negative or past the array, which
// read as x (IEEE 1800 7.4.6). m is logic [7:0] m [0:3] = {5, 8'hff, 8'b1x0z1100,
// 8'h80}; j an 8-bit index, sj a signed 4-bit one.
TEST(ExpressionEmitter, ElementReadsOnWordsMatchTheFourStateOperations) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const ExprPtr m = make_signal("m", 0, false, ValueType::Other);
    const ExprPtr b = sig("b", 8), j = sig("j", 8), sj = sig("sj", 4, true);
    auto elem = [&](ExprPtr index) {
        auto e = copy(select(ExprKind::ElementSelect, m, std::move(index), 8, 0, 3));
        e->type = ValueType::Integral;
        return ExprPtr(e);
    };
    auto add = [](ExprPtr x, ExprPtr y) { return make_binary(BinaryOp::Add, x, y, 8, false); };
    struct Row {
        std::string name;
        ExprPtr tree;
        bool constant;  // every index constant: no index value built at run time
    };
    const std::vector<Row> rows = {
        {"constant_known", add(elem(k(32, 1)), b), true},
        {"constant_unknown_element", add(elem(k(32, 2)), b), true},
        {"constant_past_end", add(elem(k(32, 4)), b), true},
        {"constant_negative", add(elem(k(32, 0xffffffff, true)), b), true},
        {"two_elements", make_binary(BinaryOp::Sub, elem(k(32, 0)), elem(k(32, 3)), 8, false), true},
        {"variable", add(elem(j), b), false},
        {"variable_signed", add(elem(sj), b), false},
        {"computed_index", make_binary(BinaryOp::Xor, elem(add(j, k(8, 1))), elem(k(32, 0)), 8, false), false},
        {"element_as_index", add(elem(part(elem(k(32, 0)), 1, 0, 7, 0)), b), false},  // m[m[0][1:0]]
    };
    ExpressionEmitter emitter(members);
    std::string body = R"(
    const char* js[] = {"00000000", "00000001", "00000010", "00000011", "00000100", "11111111", "0000x000"};
    const char* sjs[] = {"0000", "0011", "1111", "1000", "0010", "0111", "z000"};
    for (int it = 0; it < 7; ++it) {
        j_ = core::ex::bits(js[it]); sj_ = core::ex::bits(sjs[it]); b_ = core::Value4(8, 0x11 * it);
)";
    for (const Row& row : rows) {
        std::optional<std::string> text = emitter.value(*row.tree);
        ASSERT_TRUE(text) << row.name;
        // A constant index inside the declared range is read with no bounds check.
        const bool inside = row.name == "constant_known" || row.name == "constant_unknown_element" ||
                            row.name == "two_elements";
        EXPECT_NE(text->find(inside ? "core::ex::element_word_inside(m_, " : "core::ex::element_word(m_, "),
                  std::string::npos)
            << row.name << ": " << *text;
        EXPECT_EQ(text->find("core::ex::index(") == std::string::npos, row.constant) << row.name << ": " << *text;
        std::string four_state = *text;
        for (const std::string test :
             {"core::ex::is_known(", "core::ex::element_known(", "core::ex::element_known_inside("})
            for (size_t at; (at = four_state.find(test)) != std::string::npos;)
                four_state.replace(at, test.size(), "!sizeof(");
        for (const auto& [form, code] : {std::pair{"word", *text}, std::pair{"four", four_state}})
            body += "        std::printf(\"" + row.name + "_%d_" + form + "=%s\\n\", it, (" + code +
                    ").to_binary_string().c_str());\n";
    }
    body += "    }\n";
    // Writes at constant indices: in place, and nothing for one past the array.
    for (uint64_t index : {uint64_t{1}, uint64_t{4}}) {
        std::optional<std::string> store = emitter.store(*elem(k(32, index)), *k(8, 0x42), members, "    ");
        ASSERT_TRUE(store);
        EXPECT_EQ(store->find("core::ex::index("), std::string::npos) << *store;
        EXPECT_EQ(store->find("core::ex::at_inside(") != std::string::npos, index == 1) << *store;
        body += *store + "\n";
    }
    body += R"(    for (int e = 0; e < 4; ++e) std::printf("m%d=%s\n", e, m_[e].to_binary_string().c_str());
)";
    // The same text over a plain element vector (a routine's local array) and over the
    // models' fixed-size array class, whose in-range elements are reached unchecked.
    for (const std::string array : {"std::vector<core::Value4>", "SvArray"}) {
    SCOPED_TRACE(array);
    const std::string program = R"(#include <cstdio>
#include <type_traits>
#include <vector>
#include "korvel/core/value4_expression.hpp"
#include "korvel/sim/sv_arrays.hpp"
namespace core = korvel::core;
using korvel::sim::helpers::SvArray;
using Array = )" + array + R"(;
template <class A>
A initial_m() {
    const std::vector<core::Value4> values = {core::Value4(8, 5), core::Value4(8, 0xff), core::ex::bits("1x0z1100"),
                                              core::Value4(8, 0x80)};
    if constexpr (std::is_same_v<A, SvArray>) {
        SvArray m(8, 4UL);
        m.written_data() = values;
        return m;
    } else {
        return values;
    }
}
struct Model {
    Array m_ = initial_m<Array>();
    core::Value4 b_{8, 0}, j_{8, 0}, sj_{4, 0};
    void run();
};
void Model::run() {)" + body + "}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result =
        testing::compile_and_run(compiler, program, array == "SvArray" ? "expression_emitter_sv_array_elements"
                                                                       : "expression_emitter_elements");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    for (const Row& row : rows) {
        for (int it = 0; it < 7; ++it) {
            const std::string key = row.name + "_" + std::to_string(it) + "_";
            ASSERT_TRUE(result.values.count(key + "word") && result.values.count(key + "four")) << key;
            EXPECT_EQ(result.values.at(key + "word"), result.values.at(key + "four")) << key << to_text(*row.tree);
        }
    }
    // Spot checks of the standard results themselves.
    EXPECT_EQ(result.values.at("constant_known_0_word"), "11111111");
    EXPECT_EQ(result.values.at("constant_past_end_3_word"), "xxxxxxxx");
    EXPECT_EQ(result.values.at("constant_negative_1_word"), "xxxxxxxx");
    EXPECT_EQ(result.values.at("variable_1_word"), "00010000");    // m[1] + 8'h11
    EXPECT_EQ(result.values.at("variable_4_word"), "xxxxxxxx");    // m[4]: past the end
    EXPECT_EQ(result.values.at("variable_6_word"), "xxxxxxxx");    // m[x]
    EXPECT_EQ(result.values.at("variable_signed_2_word"), "xxxxxxxx");  // m[-1]
    EXPECT_EQ(result.values.at("variable_signed_1_word"), "10010001");  // m[3] + 8'h11
    EXPECT_EQ(result.values.at("m1"), "01000010");
    EXPECT_EQ(result.values.at("m3"), "10000000");
    }
}

TEST(ExpressionEmitter, KindsNotCoveredLeaveTheTextPath) {
    ExpressionEmitter emitter(members);
    auto call = std::make_shared<Expr>();
    call->kind = ExprKind::Call;
    call->name = "f";
    call->width = 8;
    EXPECT_FALSE(emitter.value(*call));
    EXPECT_FALSE(emitter.value(*make_binary(BinaryOp::Add, v(), call, 8, false)));
    // A whole unpacked array as a value, and a string added to an integral value.
    auto array = make_signal("m", 0, false, ValueType::Other);
    EXPECT_FALSE(emitter.value(*array));
    auto text = std::make_shared<Expr>();
    text->kind = ExprKind::StringConstant;
    text->type = ValueType::String;
    text->name = "ab";
    EXPECT_FALSE(emitter.value(*make_binary(BinaryOp::Add, v(), text, 8, false)));
    // A known callee: the arguments go through the argument proxy.
    ExpressionEmitter calls([](const Expr& e) -> std::optional<std::string> { return e.name + "_"; });
    call->operands.push_back(v());
    EXPECT_EQ(calls.value(*call), "core::ex::v(f_(core::ex::Arg{core::ex::v(v_, 8)}), 8)");
    ExpressionEmitter unresolved([](const Expr&) { return std::nullopt; });
    EXPECT_FALSE(unresolved.value(*v()));
    // A target that is not a name, a select or a concatenation of them.
    EXPECT_FALSE(emitter.store(*make_binary(BinaryOp::Add, v(), v(), 8, false), *v(), members, ""));
}

}  // namespace
}  // namespace korvel::codegen
