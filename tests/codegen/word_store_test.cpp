// Stores of trees that have a known-value form write their word straight into the
// target (core::ex::store_word) while every value read is known. The program runs
// every store twice from the same starting values, as emitted and with the
// known-value condition forced false (the four-state store), and prints the
// targets: both runs must leave every target identical, for known operands, x and
// z operands, and element indices that are unknown or outside the array.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "compile_and_run.hpp"
#include "emitter_cases.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

// The caller states the width, so it has to agree with the member of the same name in the
// generated Model: a_ has 8 bits there and d_ has 64. Only n is made signed, because n_ is an int.
ExprPtr sig(const char* name, uint32_t width, bool is_signed = false) { return make_signal(name, width, is_signed); }
ExprPtr k(uint32_t w, uint64_t value) { return make_constant(w, value, false); }
// w is the width of the result and is given by hand, because the operands do not settle it: Eq
// over two 8-bit signals passes 1, while Add over the same two passes 8.
ExprPtr bin(BinaryOp op, ExprPtr x, ExprPtr y, uint32_t w, bool is_signed = false) {
    return make_binary(op, std::move(x), std::move(y), w, is_signed);
}
ExprPtr part(ExprPtr from, int32_t msb, int32_t lsb) { return testing::part_select(std::move(from), msb, lsb); }
// Element `index` of the array signal `name` ([0:3] elements of `width` bits).
ExprPtr elem(const char* name, ExprPtr index, uint32_t width) {
    // The node is filled in field by field. Operand 0 is the array, typed Other with width 0
    // because it has no integral value of its own, and operand 1 is the index. The declared range
    // 0 to 3 makes index 4 the first one past the end.
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::ElementSelect;
    e->type = ValueType::Integral;
    e->width = width;
    e->range_left = 0;
    e->range_right = 3;
    e->operands = {make_signal(name, 0, false, ValueType::Other), std::move(index)};
    return e;
}

// Maps a signal to the Model member that holds it, so a becomes a_ and arr_next becomes arr_next_.
// A call has no member and gives nullopt. The tests hand this function to the emitter for reads
// and again to store() for the target.
std::optional<std::string> members(const Expr& signal) {
    if (signal.kind == ExprKind::Call) return std::nullopt;
    return signal.name + "_";
}

struct Row {
    // Prefix of the printed keys: row w8 in iteration 5 of the word run prints as w8_5_word. Names
    // must be unique, and free of percent signs because they are pasted into a printf format.
    std::string name;
    ExprPtr lhs;
    ExprPtr rhs;
    std::string printed;  // C++ text printing the target as binary digits
};

// Each row's store is emitted once and pasted into one program in two copies, so the two runs
// differ only in the outcome of the known-value tests.
TEST(WordStore, WordStoresMatchTheFourStateStores) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const ExprPtr a = sig("a", 8), b = sig("b", 8), d = sig("d", 64), e = sig("e", 64), j = sig("j", 8);
    const ExprPtr bit0 = part(a, 0, 0), bit1 = part(b, 1, 1);
    // The parentheses let the call apply to the whole of the pasted text, whatever expression it
    // is.
    auto print = [](const std::string& value) { return "(" + value + ").to_binary_string()"; };
    // The targets cover one bit, 8 bits, and both sides of the 64-bit word limit (63, 64 and 65),
    // then a Logic4, a plain int, next-state buffers and array elements. Whole arrays are dumped
    // where the index varies or lies outside, so that a write to the wrong element shows as well.
    const std::vector<Row> rows = {
        {"w1", sig("w1", 1), bin(BinaryOp::Xor, bit0, bit1, 1), print("w1_")},
        {"w8", sig("w8", 8), bin(BinaryOp::Add, a, b, 8), print("w8_")},
        {"w63", sig("w63", 63), bin(BinaryOp::Sub, part(d, 62, 0), part(e, 62, 0), 63), print("w63_")},
        {"w64", sig("w64", 64), bin(BinaryOp::Mul, d, e, 64), print("w64_")},
        // Targets stored wider or narrower than the tree: extended or cut as an assignment does.
        {"w65_from_64", sig("w65", 65), bin(BinaryOp::Xor, d, e, 64), print("w65_")},
        {"t63_from_64", sig("t63", 63), bin(BinaryOp::Or, d, e, 64), print("t63_")},
        {"logic_bit", sig("l", 1), bin(BinaryOp::And, bit0, bit1, 1), "core::Value4(l_).to_binary_string()"},
        {"int_local", sig("n", 32, true), bin(BinaryOp::Add, sig("n", 32, true), k(32, 5), 32, true),
         "core::Value4(32, n_).to_binary_string()"},
        {"next_value", sig("nv", 8), bin(BinaryOp::Xor, a, b, 8),
         "std::string(nv_.nothing_pending() ? \"-\" : \"w\") + static_cast<const core::Value4&>(nv_).to_binary_string()"},
        {"element_constant", elem("mem", k(32, 2), 8), bin(BinaryOp::Sub, a, b, 8), print("mem_[2]")},
        {"element_past_end", elem("mem", k(32, 4), 8), bin(BinaryOp::Sub, a, b, 8), "dump(mem_)"},
        {"element_variable", elem("mem", j, 8), bin(BinaryOp::Add, a, b, 8), "dump(mem_)"},
        {"next_element", elem("arr_next", j, 8), bin(BinaryOp::Or, a, b, 8), "commit(arr_next_, arr_)"},
        // Constant indices inside the models' array class and its next-state buffer.
        {"array_element_constant", elem("arr", k(32, 3), 8), bin(BinaryOp::Xor, a, b, 8), "dump(arr_)"},
        {"next_element_constant", elem("arr_next", k(32, 1), 8), bin(BinaryOp::Add, a, b, 8),
         "commit(arr_next_, arr_)"},
        // Constants of 0 and 1 bits are stored as words without any test.
        {"constant", sig("w8", 8), k(8, 0xa5), print("w8_")},
        {"constant_wider_target", sig("w65", 65), k(64, ~uint64_t{0}), print("w65_")},
        {"constant_element", elem("mem", j, 8), k(8, 0x3c), "dump(mem_)"},
    };
    ExpressionEmitter emitter(members);
    std::string word_form, four_state;
    for (const Row& row : rows) {
        // The last argument is the indentation of the emitted lines. store() gives an optional,
        // which is checked before the text is used.
        std::optional<std::string> text = emitter.store(*row.lhs, *row.rhs, members, "        ");
        ASSERT_TRUE(text) << row.name;
        // Without this check a store that fell back to the four-state form alone would still agree
        // with itself in both runs, and the comparison would prove nothing.
        EXPECT_NE(text->find("core::ex::store_word("), std::string::npos) << row.name << ": " << *text;
        // No four-state value is built on the way to a known word.
        EXPECT_EQ(text->substr(0, text->find("KORVEL_FOUR_STATE_PATH")).find("core::Value4("), std::string::npos)
            << row.name << ": " << *text;
        // A copy is edited, since the unchanged text is still needed for the word run.
        std::string forced = *text;
        // Each test call becomes !sizeof(...), which is false at compile time because a size is at
        // least 1. The replaced text ends in the opening parenthesis, so the original closing one
        // still matches. The search ends because the new text contains none of the searched names.
        for (const std::string test :
             {"core::ex::is_known(", "core::ex::element_known(", "core::ex::element_known_inside("})
            for (size_t at; (at = forced.find(test)) != std::string::npos;) forced.replace(at, test.size(), "!sizeof(");
        // Both copies print with the same format and take their last key part from the variable
        // form of the generated program. The reset() before each store keeps rows independent,
        // which matters because w8_, w65_, mem_ and arr_next_ are targets of several rows.
        for (auto [out, code] : {std::pair{&word_form, *text}, std::pair{&four_state, forced}})
            *out += "        reset();\n" + code + "\n        std::printf(\"" + row.name + "_%d_%s=%s\\n\", it, form, " +
                    "(" + row.printed + ").c_str());\n";
    }
    // The pasted stores go inside the loop over it, the word copies first and the four-state
    // copies after form changes, so both see the same operands in an iteration. Iterations 0 to 4
    // have known a, b, d and e; a has an x in iteration 5 and a z in 6. Operand e takes ds in
    // reverse order times 3, wrapping at 64 bits, and bit 40 of it becomes x in iteration 6. The
    // index j is 3 in iteration 1, outside the array in 2 and 3, and partly unknown in 4 and 6.
    const std::string program = R"(#include <cstdio>
#include <string>
#include <vector>
#include "korvel/core/next_state_array.hpp"
#include "korvel/core/next_state_value.hpp"
#include "korvel/core/value4_expression.hpp"
#include "korvel/sim/sv_arrays.hpp"
namespace core = korvel::core;
using korvel::sim::helpers::SvArray;
std::string dump(const std::vector<core::Value4>& m) {
    std::string s;
    for (const core::Value4& v : m) s += v.to_binary_string() + "/";
    return s;
}
std::string commit(core::NextStateArray<SvArray>& next, SvArray& current) {
    std::string s = next.nothing_pending() ? "-" : "w";
    next.commit_to(current);
    for (size_t i = 0; i < current.size(); ++i) s += current.data_[i].to_binary_string() + "/";
    return s;
}
struct Model {
    core::Value4 a_{8, 0}, b_{8, 0}, d_{64, 0}, e_{64, 0}, j_{8, 0};
    core::Value4 w1_{1, 0}, w8_{8, 0}, w63_{63, 0}, w64_{64, 0}, w65_{65, 0}, t63_{63, 0};
    core::Logic4 l_{false};
    int n_ = 0;
    core::NextStateValue<core::Value4> nv_{8, 0};
    std::vector<core::Value4> mem_;
    SvArray arr_{8, 4UL};
    core::NextStateArray<SvArray> arr_next_{8, 4UL};
    // Every target starts from the same values (z in the words it keeps, so that a
    // store that writes nothing, or writes too little, shows).
    void reset() {
        for (core::Value4* t : {&w1_, &w8_, &w63_, &w64_, &w65_, &t63_}) {
            *t = core::Value4(t->width());
            for (uint32_t i = 0; i < t->width(); i += 2) t->set_bit(i, core::Logic4State::Z);
        }
        l_ = core::Logic4(core::Logic4State::Z);
        n_ = -7;
        nv_.load_from(core::ex::bits("zzzz0000"));
        mem_.assign(4, core::ex::bits("z1z1z1z1"));
        for (size_t i = 0; i < 4; ++i) arr_[i] = core::ex::bits("0zz00zz0");
        arr_next_.load_from(arr_);
    }
    void run();
};
void Model::run() {
    const char* as[] = {"00000000", "11111111", "10000000", "01111111", "00110101", "0000x001", "1100000z"};
    const char* bs[] = {"00000000", "11111111", "00000111", "00001000", "11001000", "00111111", "01000000"};
    const uint64_t ds[] = {0, ~0ULL, 0x8000000000000000ULL, 1, 0x0123456789abcdefULL, 0xffffffffULL, 0xfedcba9876543210ULL};
    const char* js[] = {"00000000", "00000011", "00000100", "11111111", "0000000x", "00000001", "z0000010"};
    for (int it = 0; it < 7; ++it) {
        a_ = core::ex::bits(as[it]); b_ = core::ex::bits(bs[it]); j_ = core::ex::bits(js[it]);
        d_ = core::Value4(64, ds[it]); e_ = core::Value4(64, ds[6 - it] * 3);
        if (it == 6) e_.set_bit(40, core::Logic4State::X);
        const char* form = "word";
)" + word_form + "        form = \"four\";\n" + four_state +
                                "    }\n}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "word_store");
    // These two assertions end the test before the lookups below, which would throw on keys that
    // were not printed.
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    std::vector<std::string> names;
    for (const Row& row : rows) names.push_back(row.name);
    // The 7 has to follow the iteration count of the loop in the program text.
    testing::expect_forms_agree(result, names, 7);
    // Agreement alone would also hold if both forms were wrong in the same way, so some results
    // are pinned to fixed values from here on. 0xa5 is 10100101.
    EXPECT_EQ(result.values.at("constant_0_word"), "10100101");
    EXPECT_EQ(result.values.at("constant_wider_target_0_word"), "0" + std::string(64, '1'));
    // In iteration 1 the index is 00000011, so element 3 takes 0x3c and the other three keep their
    // starting value.
    EXPECT_EQ(result.values.at("constant_element_1_word"), "z1z1z1z1/z1z1z1z1/z1z1z1z1/00111100/");
    // The index is 0000000x in iteration 4. The value is a constant, yet the unknown index still
    // has to stop the write.
    EXPECT_EQ(result.values.at("constant_element_4_word"), "z1z1z1z1/z1z1z1z1/z1z1z1z1/z1z1z1z1/");
    // Spot checks against the standard: an x operand stores x bits; a store past the
    // array's end or at an unknown index writes nothing; a 64-bit word zero-extends into 65 bits.
    EXPECT_EQ(result.values.at("w8_5_word"), "xxxxxxxx");
    EXPECT_EQ(result.values.at("element_past_end_0_word"), "z1z1z1z1/z1z1z1z1/z1z1z1z1/z1z1z1z1/");
    EXPECT_EQ(result.values.at("element_variable_4_word"), "z1z1z1z1/z1z1z1z1/z1z1z1z1/z1z1z1z1/");
    // Index 3 with a and b both 11111111: 255 + 255 = 510, which is 254 or 11111110 in 8 bits.
    EXPECT_EQ(result.values.at("element_variable_1_word"), "z1z1z1z1/z1z1z1z1/z1z1z1z1/11111110/");
    // The index is 255 here. The leading dash comes from nothing_pending(), so the buffer was not
    // even marked as written, and after the commit the array still holds its starting values.
    EXPECT_EQ(result.values.at("next_element_3_word"), "-0zz00zz0/0zz00zz0/0zz00zz0/0zz00zz0/");
    // Iteration 6 is left out because e has an x at bit 40 there, which the Xor carries into the
    // result.
    for (int it = 0; it < 6; ++it) {
        const std::string w65 = result.values.at("w65_from_64_" + std::to_string(it) + "_word");
        EXPECT_EQ(w65.size(), 65u);
        EXPECT_EQ(w65.find_first_not_of("01"), std::string::npos) << w65;
        // The text starts with the highest bit, so character 0 is bit 64, the one added by the
        // extension. The starting value has z there, so a store that left it alone would show.
        EXPECT_EQ(w65[0], '0') << w65;
    }
}

// A variable, buffer or element that takes another variable's whole value stores it
// as it is (core::ex::store_read), with no known-value test or temporary.
TEST(WordStore, WholeVariableReadsStoreTheVariable) {
    ExpressionEmitter emitter(members);
    // The last argument of store_read is the width of the value read: storing the 64-bit d into
    // the 65-bit w65 passes 64. The element row gives only the start of the call and leaves the
    // spelling of the index open.
    const std::vector<std::tuple<ExprPtr, ExprPtr, std::string>> rows = {
        {sig("w8", 8), sig("a", 8), "core::ex::store_read(w8_, a_, 8);"},
        {sig("w65", 65), sig("d", 64), "core::ex::store_read(w65_, d_, 64);"},
        {elem("mem", sig("j", 8), 8), sig("b", 8), "core::ex::store_read(core::ex::at(&mem_, "},
    };
    for (const auto& [lhs, rhs, expected] : rows) {
        const std::optional<std::string> text = emitter.store(*lhs, *rhs, members, "");
        ASSERT_TRUE(text);
        // rfind with position 0 can match only at the start, so this is a prefix test: the direct
        // store has to come first, with no test or temporary before it.
        EXPECT_EQ(text->rfind(expected, 0), 0u) << *text;
    }
}

// Conditions (if, while, for) test the word while the values read are known, and
// hold exactly when core::ex::holds() of the four-state value does: a known nonzero
// value, never an x or z one.
TEST(WordStore, ConditionsOnWordsMatchTheFourStateTest) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    const ExprPtr a = sig("a", 8), b = sig("b", 8), l = sig("l", 1);
    const std::vector<std::pair<std::string, ExprPtr>> trees = {
        {"plain", a},
        {"bit", l},
        {"select", part(a, 3, 3)},
        {"and", bin(BinaryOp::And, a, b, 8)},
        {"equal", bin(BinaryOp::Eq, a, b, 1)},
        {"element", elem("mem", sig("j", 8), 8)},
    };
    ExpressionEmitter emitter(members);
    std::string body;
    for (const auto& [name, tree] : trees) {
        // The same tree is emitted twice, as a condition and as a four-state value, and one printf
        // evaluates both against the same members. A line reads like equal_4=1 1, condition first.
        const std::optional<std::string> condition = emitter.condition(*tree);
        const std::optional<std::string> value = emitter.value(*tree);
        ASSERT_TRUE(condition && value) << name;
        // The comparison with zero is the mark of the word test; a condition built only from
        // holds() would lack it.
        EXPECT_NE(condition->find("!= 0"), std::string::npos) << name << ": " << *condition;
        body += "        std::printf(\"" + name + "_%d=%d %d\\n\", it, int(" + *condition + "), int(core::ex::holds(" +
                *value + ")));\n";
    }
    // The rows pair up by iteration: a and l are x in iteration 2 and z in 3, while b has an x in
    // 5. The index j walks through the four elements, two of which hold an unknown bit, then goes
    // past the end in 4 and is itself unknown in 5.
    const std::string program = R"(#include <cstdio>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 a_{8, 0}, b_{8, 0}, j_{8, 0};
    core::Logic4 l_{false};
    std::vector<core::Value4> mem_ = {core::Value4(8, 0), core::Value4(8, 4), core::ex::bits("0000x000"), core::ex::bits("z0000000")};
    void run();
};
void Model::run() {
    const char* as[] = {"00000000", "00001000", "0000x000", "z0000000", "11110111", "00001000", "00000001"};
    const char* bs[] = {"00000000", "00001000", "00001000", "00000000", "11110111", "0000100x", "00000010"};
    const char* js[] = {"00000000", "00000001", "00000010", "00000011", "00000100", "0000000x", "00000001"};
    const core::Logic4State ls[] = {core::Logic4State::ZERO, core::Logic4State::ONE, core::Logic4State::X,
                                    core::Logic4State::Z, core::Logic4State::ONE, core::Logic4State::ZERO,
                                    core::Logic4State::ONE};
    for (int it = 0; it < 7; ++it) {
        a_ = core::ex::bits(as[it]); b_ = core::ex::bits(bs[it]); j_ = core::ex::bits(js[it]); l_ = core::Logic4(ls[it]);
)" + body + "    }\n}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "word_conditions");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    for (const auto& [name, tree] : trees) {
        for (int it = 0; it < 7; ++it) {
            const std::string key = name + "_" + std::to_string(it);
            ASSERT_TRUE(result.values.count(key)) << key;
            const std::string both = result.values.at(key);
            // Characters 0 and 2 are the two digits around the space, so this compares the
            // condition with holds().
            EXPECT_EQ(both.substr(0, 1), both.substr(2, 1)) << key;
        }
    }
    EXPECT_EQ(result.values.at("plain_1"), "1 1");
    EXPECT_EQ(result.values.at("plain_2"), "0 0");  // x: the condition does not hold
    // Iteration 1 has a = 00001000, whose bit 3 is the selected one.
    EXPECT_EQ(result.values.at("select_1"), "1 1");
    EXPECT_EQ(result.values.at("bit_3"), "0 0");
    EXPECT_EQ(result.values.at("equal_4"), "1 1");
    // Index 1 reads the element holding 4, a known nonzero value.
    EXPECT_EQ(result.values.at("element_1"), "1 1");
    EXPECT_EQ(result.values.at("element_4"), "0 0");  // past the end reads x
}

}  // namespace
}  // namespace korvel::codegen
