// Case items compared on words must match exactly when the four-state case match
// does (IEEE 1800 12.5), for case, casez and casex, selectors and labels of
// different widths and signedness, and selectors holding x or z bits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/expressions/case_words.hpp"
#include "codegen/expressions/expression_emitter.hpp"
#include "compile_and_run.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {
namespace {

using namespace korvel::ir;

// Checks that the condition case_word_condition builds for a case label agrees with
// core::ex::case_match. The test generates both as C++ text for every row and each of the three
// forms, puts all of them into one program, compiles that once and runs it over seven sets of
// selector values. The program prints both results under one key, and the test compares them and
// then pins chosen outcomes. members maps a signal to its storage name, such as u4 to u4_, so the
// signals here and the fields of the program's Model must agree.
std::optional<std::string> members(const Expr& signal) {
    if (signal.kind == ExprKind::Call) return std::nullopt;
    return signal.name + "_";
}

TEST(CaseWords, ItemsOnWordsMatchTheFourStateMatch) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    struct Row {
        std::string name;
        ExprPtr selector;
        ExprPtr label;
    };
    // Name, width and signedness must stay in step with the Model fields in the program text
    // below, because the generated conditions refer to those fields directly.
    const ExprPtr u4 = make_signal("u4", 4, false), s4 = make_signal("s4", 4, true), s8 = make_signal("s8", 8, true);
    const ExprPtr d = make_signal("d", 64, false);
    const std::vector<Row> rows = {
        {"same_width", u4, make_constant(4, 3, false)},
        {"wider_label_zero", u4, make_constant(8, 14, false)},
        {"wider_label_signed", s4, make_constant(8, 0xfe, true)},        // -2 against a 4-bit selector
        {"narrower_label_signed", s8, make_constant(4, 0xe, true)},      // 4'sb1110 is -2 in 8 bits
        {"signed_label_unsigned_selector", u4, make_constant(8, 0xfe, true)},  // zero-extended: never 14
        {"sixty_four", d, make_constant(64, 0xfedcba9876543210ULL, false)},
        {"operation", make_binary(BinaryOp::Add, u4, make_constant(4, 1, false), 4, false), make_constant(4, 0, false)},
    };
    ExpressionEmitter emitter(members);
    std::string body;
    for (const Row& row : rows) {
        for (int form = 0; form < 3; ++form) {
            // The match is signed only when both sides are. Selector 4'b1110 then widens to
            // 11111110 and equals 0xfe, while an unsigned one widens to 00001110 and does not.
            const bool is_signed = row.selector->is_signed && row.label->is_signed;
            // This text serves twice: it is the reference result the program prints, and it is
            // handed to case_word_condition as the four-state form of the same match.
            const std::string four = "core::ex::case_match(" + *emitter.value(*row.selector) + ", " +
                                     *emitter.value(*row.label) + ", " + std::to_string(form) + ", " +
                                     (is_signed ? "true" : "false") + ")";
            const std::optional<std::string> words = case_word_condition(*row.selector, *row.label, form, members, four);
            ASSERT_TRUE(words) << row.name;
            EXPECT_NE(words->find("UINT64_C("), std::string::npos) << *words;
            // The row name and form are fixed in the text, while the remaining %d is filled by the
            // program's loop counter, giving lines such as "same_width_0_0=1 1".
            body += "        std::printf(\"" + row.name + "_" + std::to_string(form) +
                    "_%d=%d %d\\n\", it, int(" + *words + "), int(" + four + "));\n";
        }
    }
    // The collected body lands inside the loop of Model::run, where names like u4_ resolve as
    // members. s4_ reads the same strings one step ahead of u4_, so it holds 1110 in step 0.
    const std::string program = R"(#include <cstdio>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 u4_{4, 0}, s4_{4, 0}, s8_{8, 0}, d_{64, 0};
    void run();
};
void Model::run() {
    const char* v4[] = {"0011", "1110", "1111", "001x", "z011", "0010", "1x1z"};
    const char* v8[] = {"11111110", "00001110", "1111111x", "z1111110", "11111111", "10000000", "11111110"};
    const uint64_t ds[] = {0xfedcba9876543210ULL, 0, ~0ULL, 0xfedcba9876543211ULL, 1, 0x7edcba9876543210ULL, 0xfedcba9876543210ULL};
    for (int it = 0; it < 7; ++it) {
        u4_ = core::ex::bits(v4[it]); s4_ = core::ex::bits(v4[(it + 1) % 7]); s8_ = core::ex::bits(v8[it]);
        d_ = core::Value4(64, ds[it]);
        if (it == 6) d_.set_bit(3, core::Logic4State::X);
)" + body + "    }\n}\nint main() { Model m; m.run(); return 0; }\n";
    const testing::RunResult result = testing::compile_and_run(compiler, program, "case_words");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    int matches = 0;
    for (const Row& row : rows) {
        for (int form = 0; form < 3; ++form) {
            // The bound must equal the program's own loop count, or keys would be missing or left
            // unchecked.
            for (int it = 0; it < 7; ++it) {
                const std::string key = row.name + "_" + std::to_string(form) + "_" + std::to_string(it);
                ASSERT_TRUE(result.values.count(key)) << key;
                const std::string both = result.values.at(key);
                // A value has the shape "1 1": character 0 is the word condition, character 2 the
                // four-state match.
                EXPECT_EQ(both.substr(0, 1), both.substr(2, 1)) << key;
                matches += both[0] == '1';
            }
        }
    }
    // Known selectors match in every form; z (casez) and x or z (casex) selectors match too.
    EXPECT_EQ(result.values.at("same_width_0_0"), "1 1");
    // Step 4 holds z011. Plain case compares the z literally, so label 0011 does not match; casez
    // in the next check ignores that bit.
    EXPECT_EQ(result.values.at("same_width_0_4"), "0 0");
    EXPECT_EQ(result.values.at("same_width_1_4"), "1 1");
    EXPECT_EQ(result.values.at("same_width_2_3"), "1 1");
    EXPECT_EQ(result.values.at("wider_label_signed_0_0"), "1 1");
    EXPECT_EQ(result.values.at("narrower_label_signed_0_0"), "1 1");
    // Step 1 holds 00001110, which is 14, while the signed label 4'b1110 widens to 11111110.
    EXPECT_EQ(result.values.at("narrower_label_signed_0_1"), "0 0");
    EXPECT_EQ(result.values.at("sixty_four_0_0"), "1 1");
    // Step 6 has an x in bit 3. casez does not ignore x, but casex does, and the other 63 bits
    // equal the label.
    EXPECT_EQ(result.values.at("sixty_four_1_6"), "0 0");
    EXPECT_EQ(result.values.at("sixty_four_2_6"), "1 1");
    // Step 2 holds 1111, and 15 + 1 wraps to 0 in four bits.
    EXPECT_EQ(result.values.at("operation_0_2"), "1 1");
    // Guards against both sides agreeing merely because nothing ever matches.
    EXPECT_GT(matches, 10);
}

}  // namespace
}  // namespace korvel::codegen
