// The tree emitter's aggregate kinds compiled against the runtime headers and run: selects of
// whole multi-bit elements, streams read and written (slices that do not divide the stream,
// wider sources), unpacked-array patterns that read their own target, overlapping slice copies,
// whole-array compares.
//
// Signals of the model (C++ members the resolver names):
//   w_   logic [3:0][7:0] = 32'h12345678     a_ logic [0:3][3:0] = 16'habcd (a[0] = 4'ha)
//   i_   int = 1      j_ int = 3             lo_ logic [3:0]     t_ logic [7:0]
//   pair_ logic [7:0] pair [0:1] = {1, 2}     row_ logic [1:0] row [0:3] = {0, 1, 2, 3}
//   xa_, xb_, xc_ logic [3:0] [0:1] = {1, x}, {1, x}, {2, x}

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

// An unsigned signal. The name is given without the underscore, which members() adds when the
// emitter asks for the C++ member.
ExprPtr sig(const char* name, uint32_t width) { return make_signal(name, width, false); }
// An unsigned constant; the width comes first, then the value.
ExprPtr k(uint32_t w, uint64_t value) { return make_constant(w, value, false); }

// A whole unpacked array as an operand: type Other, width 0, and the declared bounds in range_left
// and range_right. The bounds matter beyond the size, since they tell which index is leftmost: (3,
// 0) and (0, 3) both have four elements but pair them in opposite order.
ExprPtr array(const char* name, int32_t left, int32_t right) {
    // make_signal's result is copied into a new node so that the bounds can be set; an ExprPtr
    // gives no write access to its node.
    auto e = std::make_shared<Expr>(*make_signal(name, 0, false, ValueType::Other));
    e->range_left = left;
    e->range_right = right;
    return e;
}

// A select of whole elements of `element_width` bits from a dimension declared [left:right].
ExprPtr elements(ExprKind kind, ExprPtr from, ExprPtr base, uint32_t count, uint32_t element_width, int32_t left,
                 int32_t right, bool up = true) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    // The width is in bits, not elements: two elements of 8 bits give 16. element_width keeps the
    // unit, so that an index can be scaled to a bit position.
    e->width = count * element_width;
    e->element_width = element_width;
    e->range_left = left;
    e->range_right = right;
    e->up = up;
    e->operands.push_back(std::move(from));
    // An indexed select carries its base as the second operand. A part select with fixed bounds
    // passes null and has one operand; its bounds go into msb and lsb, which part() sets.
    if (base) e->operands.push_back(std::move(base));
    return e;
}
// A select [msb:lsb] of whole elements with constant bounds. The count is the distance plus one
// whichever bound is larger, so [2:1] of a descending dimension and [1:2] of an ascending one both
// give two elements.
ExprPtr part(ExprPtr from, int32_t msb, int32_t lsb, uint32_t element_width, int32_t left, int32_t right) {
    // Casting away const is allowed here because elements() created the node as a non-const Expr,
    // and nothing else holds it yet.
    auto e = std::const_pointer_cast<Expr>(elements(ExprKind::PartSelect, std::move(from), nullptr,
                                                    static_cast<uint32_t>(std::abs(msb - lsb) + 1), element_width,
                                                    left, right));
    e->msb = msb;
    e->lsb = lsb;
    return e;
}

// A streaming concatenation whose slice size is kept in `count`. Slice 0 stands for {>>}, which
// keeps the order; any other value is {<<} with slices of that many bits.
ExprPtr stream(uint32_t slice, std::vector<ExprPtr> items) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Streaming;
    e->count = slice;
    // The widths must be added up before the next statement moves the items away.
    for (const ExprPtr& item : items) e->width += item->width;
    e->operands = std::move(items);
    return e;
}

// One element of an unpacked array, chosen by a constant index in the declared numbering. left and
// right are the bounds of the array, width is that of the element.
ExprPtr element(const ExprPtr& from, int64_t index, int32_t left, int32_t right, uint32_t width) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::ElementSelect;
    e->width = width;
    e->range_left = left;
    e->range_right = right;
    e->operands = {from, k(32, static_cast<uint64_t>(index))};
    return e;
}

// A slice [msb:lsb] of a whole unpacked array.
ExprPtr slice_of(const ExprPtr& of, int32_t msb, int32_t lsb) {
    // The bounds of the slice use the array's own numbering, and the array's range is copied next
    // to them so that the emitter can turn them into positions. Type Other marks the result as an
    // array and not a vector.
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::PartSelect;
    e->type = ValueType::Other;
    e->msb = msb;
    e->lsb = lsb;
    e->range_left = of->range_left;
    e->range_right = of->range_right;
    e->operands.push_back(of);
    return e;
}

using Case = testing::EmitterCase;

// Each case is a name, an expression and the binary text it must print. The test calls this twice,
// once to generate the program and once to check its output, so the result must be the same on
// each call.
std::vector<Case> cases() {
    auto w = sig("w", 32);
    auto a = sig("a", 16);
    // Compares two arrays declared [0:1]; the result is one unsigned bit.
    auto compare = [](BinaryOp op, const char* left, const char* right) {
        return make_binary(op, array(left, 0, 1), array(right, 0, 1), 1, false);
    };
    // The bytes of w from index 3 down are 12, 34, 56, 78, so w[2:1] is 3456. With i = 1, [i +: 2]
    // takes the same two bytes. With j = 3 it takes w[3] and the missing w[4], which gives eight x
    // in front of 12. For a, indexed upwards, 1:2, 1 +: 2 and 2 -: 2 all give bc. In the compares
    // one known difference, 1 against 2, decides the result despite the x elements; without it the
    // result is x.
    return {
        {"part_elements", part(w, 2, 1, 8, 3, 0), "0011010001010110"},
        {"part_ascending", part(a, 1, 2, 4, 0, 3), "10111100"},
        {"indexed_up_var", elements(ExprKind::IndexedSelect, w, sig("i", 32), 2, 8, 3, 0), "0011010001010110"},
        {"indexed_up_outside", elements(ExprKind::IndexedSelect, w, sig("j", 32), 2, 8, 3, 0),
         "xxxxxxxx00010010"},
        {"indexed_ascending_up", elements(ExprKind::IndexedSelect, a, sig("i", 32), 2, 4, 0, 3), "10111100"},
        {"indexed_ascending_down", elements(ExprKind::IndexedSelect, a, k(32, 2), 2, 4, 0, 3, false), "10111100"},
        {"indexed_down_const", elements(ExprKind::IndexedSelect, w, k(32, 3), 3, 8, 3, 0, false),
         "000100100011010001010110"},
        // {<< 4 {6'b11_0101}} is 6'b0101_11 and {<< 2 {{<< {4'b1101}}}} is 4'b1110 (IEEE 1800 11.4.14.2).
        {"stream_short_slice", stream(4, {k(6, 0b110101)}), "010111"},
        {"stream_nested", stream(2, {stream(1, {k(4, 0b1101)})}), "1110"},
        {"stream_right", stream(0, {k(4, 0b1100), k(2, 0b01)}), "110001"},
        {"array_eq_unknown", compare(BinaryOp::Eq, "xa", "xb"), "x"},
        {"array_eq_known_differs", compare(BinaryOp::Eq, "xa", "xc"), "0"},
        {"array_ne_known_differs", compare(BinaryOp::Ne, "xa", "xc"), "1"},
    };
}

// The resolver given to the emitter: a signal `w` is the member `w_`. It has an answer for any
// name, so when a test expects no text, an unresolved signal is not the reason.
std::optional<std::string> members(const Expr& signal) { return signal.name + "_"; }

// The start of the generated program. run() is just declared here; the statements the tests
// generate are passed on separately and name the members without a qualifier. A Value4 built from
// a width alone is all x, which gives xa_, xb_ and xc_ their unknown second element. Later tests
// insert members in front of the line "    void run();", so its exact text, indentation included,
// must stay: without a match the insertion position would be npos and std::string::replace would
// throw.
const char* kModel = R"(#include <cstdio>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    core::Value4 w_{32, 0x12345678u};
    core::Value4 a_{16, 0xabcdu};
    int i_ = 1;
    int j_ = 3;
    core::Value4 lo_{4, 0u};
    core::Value4 t_{8, 0u};
    std::vector<core::Value4> pair_ = {core::Value4(8, 1), core::Value4(8, 2)};
    std::vector<core::Value4> row_ = {core::Value4(2, 0), core::Value4(2, 1), core::Value4(2, 2), core::Value4(2, 3)};
    std::vector<core::Value4> xa_ = {core::Value4(4, 1), core::Value4(4)};
    std::vector<core::Value4> xb_ = {core::Value4(4, 1), core::Value4(4)};
    std::vector<core::Value4> xc_ = {core::Value4(4, 2), core::Value4(4)};
    void run();
};
)";

// Generates one program that prints the value cases, performs the stores and prints the changed
// members, then compares the printed values by name.
TEST(ExpressionEmitter, AggregatesMatchTheStandard) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    // The cases are printed first, while the members still have their initial values; the stores
    // are appended after them.
    std::string body = testing::print_cases(emitter, cases());
    // {>>{lo}} = 12'habc takes the leftmost bits; {<< 3 {t}} = 8'b1011_0110 unpacks so that
    // streaming t again gives the source back; '{pair[1], pair[0]} into pair swaps.
    std::vector<std::string> stores = {
        *emitter.store(*stream(0, {sig("lo", 4)}), *k(12, 0xabc), members, "    "),
        *emitter.store(*stream(3, {sig("t", 8)}), *k(8, 0b10110110), members, "    "),
    };
    auto pair = array("pair", 0, 1);
    // The pattern's operands are listed from the left bound to the right one, so pair[1] is meant
    // for pair[0] and pair[0] for pair[1]. Both values have to be read before either is written:
    // storing one after the other would turn {1, 2} into {2, 2}.
    auto swap = std::make_shared<Expr>();
    swap->kind = ExprKind::Pattern;
    swap->type = ValueType::Other;
    swap->range_left = 0;
    swap->range_right = 1;
    swap->operands = {element(pair, 1, 0, 1, 8), element(pair, 0, 0, 1, 8)};
    std::optional<std::string> swapped = emitter.store(*pair, *swap, members, "    ");
    ASSERT_TRUE(swapped);
    stores.push_back(*swapped);
    // row[0:2] = row[1:3] reads the overlapping source before writing.
    auto row = array("row", 0, 3);
    // row is {0, 1, 2, 3} and becomes {1, 2, 3, 3}. The order of copying matters because the
    // slices overlap: going from the last element down without a copy of the source would spread
    // the 3 over the whole array.
    std::optional<std::string> shifted = emitter.store(*slice_of(row, 0, 2), *slice_of(row, 1, 3), members, "    ");
    ASSERT_TRUE(shifted);
    stores.push_back(*shifted);
    for (const std::string& store : stores) body += store + "\n";
    body += "    std::printf(\"row=%s%s%s%s\\n\", row_[0].to_binary_string().c_str(), row_[1].to_binary_string().c_str(), "
            "row_[2].to_binary_string().c_str(), row_[3].to_binary_string().c_str());\n";
    // t is also streamed again by the runtime's own stream_left. With slices of 3 taken from the
    // right, 10101101 splits into 101, 101 and 10, which joined give 10110110, the value first
    // assigned to t.
    body += "    std::printf(\"lo=%s\\nt=%s\\nt_restreamed=%s\\npair=%s%s\\n\", lo_.to_binary_string().c_str(), "
            "t_.to_binary_string().c_str(), core::ex::stream_left(t_, 3).to_binary_string().c_str(), "
            "pair_[0].to_binary_string().c_str(), pair_[1].to_binary_string().c_str());\n";
    const testing::RunResult result = testing::run_model(compiler, kModel, body, "aggregate_emitter");
    // A compile error is most likely a fault in the generated text, so the compiler's log is
    // shown, and the test stops because there are no values to compare.
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    testing::expect_cases(result, cases());
    // The source 12'habc starts with 1010; the remaining eight bits are dropped.
    EXPECT_EQ(result.values.at("lo"), "1010");
    EXPECT_EQ(result.values.at("t"), "10101101");
    EXPECT_EQ(result.values.at("t_restreamed"), "10110110");
    EXPECT_EQ(result.values.at("pair"), "0000001000000001");
    EXPECT_EQ(result.values.at("row"), "01101111");
}

// An empty optional is how the emitter says that it does not cover an expression. Nothing is
// compiled here, so the test also runs where there is no compiler.
TEST(ExpressionEmitter, AggregatesOutsideTheTreeLeaveTheTextPath) {
    ExpressionEmitter emitter(members);
    // Whole arrays of different sizes.
    EXPECT_FALSE(emitter.store(*array("p", 0, 1), *array("q", 2, 0), members, ""));
    // Four elements against two; a comparison is refused on a size mismatch just as a store is.
    EXPECT_FALSE(emitter.value(*make_binary(BinaryOp::Eq, array("p", 0, 3), array("q", 0, 1), 1, false)));
    // A stream target wider than its source.
    EXPECT_FALSE(emitter.store(*stream(0, {sig("t", 8)}), *k(4, 1), members, ""));
    // A pattern with fewer values than the array's elements.
    auto short_pattern = std::make_shared<Expr>();
    short_pattern->kind = ExprKind::Pattern;
    short_pattern->type = ValueType::Other;
    short_pattern->range_left = 0;
    short_pattern->range_right = 3;
    // One operand for a range of four elements. A single value meant for the whole array is
    // written as that value repeated once per element, so this is not a fill.
    short_pattern->operands = {k(8, 1)};
    EXPECT_FALSE(emitter.store(*array("pair", 0, 3), *short_pattern, members, ""));
}

// The vectors hold the lowest index first whatever the declared direction, so dn_[3], which is 40,
// is the leftmost element of dn [3:0]. text() prints in storage order too, and expected values for
// dn must therefore be read from dn[0] upwards.
const char* kDirectionModel = R"(#include <cstdio>
#include <vector>
#include "korvel/core/value4_expression.hpp"
namespace core = korvel::core;
struct Model {
    std::vector<core::Value4> up_ = {core::Value4(8, 1), core::Value4(8, 2), core::Value4(8, 3), core::Value4(8, 4)};
    std::vector<core::Value4> dn_ = {core::Value4(8, 10), core::Value4(8, 20), core::Value4(8, 30), core::Value4(8, 40)};
    std::vector<core::Value4> st_ = {core::Value4(8, 0), core::Value4(8, 0), core::Value4(8, 0), core::Value4(8, 0)};
    std::vector<std::vector<core::Value4>> m2_ = {{core::Value4(8, 1), core::Value4(8, 2)}, {core::Value4(8, 3), core::Value4(8, 4)}};
    std::vector<core::Value4> row_ = {core::Value4(8, 9), core::Value4(8, 9)};
    int i_ = 2;
    void run();
};
std::string text(const std::vector<core::Value4>& a) {
    std::string out;
    for (const core::Value4& v : a) out += (out.empty() ? "" : ",") + v.to_binary_string();
    return out;
}
)";

// up: logic [7:0] up [0:3]; dn: logic [7:0] dn [3:0] (stored from dn[0]); m2: [0:1][0:1].
TEST(ExpressionEmitter, OppositeDirectionsStreamsOfArraysAndRowsOutside) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    auto up = array("up", 0, 3);
    auto dn = array("dn", 3, 0);
    // Emits the comparison anew for each use; the same text is placed before and after the copy,
    // so a changed result comes from the data alone.
    auto equal = [&] { return *emitter.value(*make_binary(BinaryOp::Eq, up, dn, 1, false)); };
    // Reports a store that gave no text and goes on with an empty line. ASSERT_TRUE cannot be used
    // here, because it returns without a value and the lambda returns a string.
    auto store = [&](const ExprPtr& lhs, const ExprPtr& rhs) {
        std::optional<std::string> text = emitter.store(*lhs, *rhs, members, "    ");
        EXPECT_TRUE(text) << to_text(*lhs);
        return text.value_or("") + "\n";
    };
    // Before the copy up[0] = 1 pairs with dn[3] = 40; after it every pair matches (IEEE 1800 7.6).
    std::string body = "    std::printf(\"before=%s\\n\", (" + equal() + ").to_binary_string().c_str());\n";
    // Elements pair up from left to right, not by index: up[0] gets dn[3], up[1] gets dn[2], and
    // so on, so up becomes 40, 30, 20, 10.
    body += store(up, dn);
    body += "    std::printf(\"after=%s\\nup=%s\\n\", (" + equal() + ").to_binary_string().c_str(), text(up_).c_str());\n";
    // dn[1:0] = up[0:1]: dn[1] gets up[0], dn[0] gets up[1].
    body += store(slice_of(dn, 1, 0), slice_of(up, 0, 1));
    // {<< 8 {st}} = 32'h11223344 and {>> {st[0], st[1]}} read back as a stream of the array.
    auto st = array("st", 0, 3);
    std::vector<ExprPtr> st_elements;
    // The loop variable hides the helper k() inside this statement; the call k(32, ...) on the
    // next line means the helper again.
    for (int64_t k = 0; k < 4; ++k) st_elements.push_back(element(st, k, 0, 3, 8));
    // Slices of 8 bits are taken from the right end, so st[0] gets 44 and st[3] gets 11. Read back
    // with {>>}, which keeps the order, the array gives 44332211.
    body += store(stream(8, st_elements), k(32, 0x11223344));
    body += "    std::printf(\"dn=%s\\nst=%s\\nst_stream=%s\\n\", text(dn_).c_str(), text(st_).c_str(), (" +
            *emitter.value(*stream(0, st_elements)) + ").to_binary_string().c_str());\n";
    // row = m2[i] with i outside [0:1]: every element x, the row keeps its two elements.
    auto m2 = array("m2", 0, 1);
    auto outside = std::make_shared<Expr>();
    // m2[i] selects a whole row. range_left and range_right are the bounds of the dimension that i
    // indexes, while msb and lsb hold the bounds of the selected row.
    outside->kind = ExprKind::ElementSelect;
    outside->type = ValueType::Other;
    outside->range_left = 0;
    outside->range_right = 1;
    outside->msb = 0;
    outside->lsb = 1;
    // i_ is 2 in this model, one past the last row.
    outside->operands = {m2, make_signal("i", 32, true)};
    body += store(array("row", 0, 1), outside);
    body += "    std::printf(\"row=%s\\n\", text(row_).c_str());\n";
    const testing::RunResult result = testing::run_model(compiler, kDirectionModel, body, "aggregate_directions");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.values.at("before"), "0");
    EXPECT_EQ(result.values.at("after"), "1");
    EXPECT_EQ(result.values.at("up"), "00101000,00011110,00010100,00001010");
    // Printed from dn[0]: the slice store gave dn[1] the 40 of up[0] and dn[0] the 30 of up[1],
    // while dn[2] and dn[3] keep 30 and 40.
    EXPECT_EQ(result.values.at("dn"), "00011110,00101000,00011110,00101000");
    EXPECT_EQ(result.values.at("st"), "01000100,00110011,00100010,00010001");
    EXPECT_EQ(result.values.at("st_stream"), "01000100001100110010001000010001");
    // Two elements are still printed. row_ started as {9, 9}, so the x values also show that the
    // store took place and was not skipped.
    EXPECT_EQ(result.values.at("row"), "xxxxxxxx,xxxxxxxx");
}

// A struct `{ real x; logic [7:0] k; }` stored as one 72-bit vector st_ (x in bits 63:0).
TEST(ExpressionEmitter, RealMembersOfUnpackedStructsKeepTheirBits) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    auto st = sig("st", 72);
    // A member is a window of `width` bits starting at `lsb` of the stored vector. The type tells
    // whether those bits are read as a number or as the pattern of a real.
    auto member = [&](ValueType type, uint32_t width, int32_t lsb) {
        auto e = std::make_shared<Expr>();
        e->kind = ExprKind::Member;
        e->type = type;
        e->width = width;
        e->lsb = lsb;
        e->operands.push_back(st);
        return ExprPtr(e);
    };
    auto x = member(ValueType::Real, 64, 0);
    auto kk = member(ValueType::Integral, 8, 64);
    // st = '{-2.25, 8'h5a}, then st.x = st.x * 2.0.
    auto bits = std::make_shared<Expr>();
    // $realtobits turns the real into its 64-bit pattern, so that the packed pattern below
    // consists of bits alone.
    bits->kind = ExprKind::Call;
    bits->name = "$realtobits";
    bits->width = 64;
    bits->operands.push_back(make_real(-2.25));
    auto pattern = std::make_shared<Expr>();
    pattern->kind = ExprKind::Pattern;
    pattern->width = 72;
    // The first operand takes the highest bits: 8'h5a goes to 71:64 and the real to 63:0, where
    // the two members look for them.
    pattern->operands = {k(8, 0x5a), bits};
    std::optional<std::string> whole = emitter.store(*st, *pattern, members, "    ");
    auto product = std::make_shared<Expr>(*make_binary(BinaryOp::Mul, x, make_real(2.0), 64, true));
    // Set on a copy of the binary node, so that the product counts as a real and the store writes
    // its bit pattern, not a value converted to an integer.
    product->type = ValueType::Real;
    std::optional<std::string> twice = emitter.store(*x, *product, members, "    ");
    ASSERT_TRUE(whole && twice);
    // The order matters: st_ starts as x, so the whole struct must be written before x is read for
    // the product.
    std::string body = *whole + "\n" + *twice + "\n";
    // The value of a real member is printed with %g as a C++ floating-point value, whereas k is a
    // Value4 and goes through to_binary_string().
    body += "    std::printf(\"x=%g\\nk=%s\\n\", " + *emitter.value(*x) + ", (" + *emitter.value(*kk) +
            ").to_binary_string().c_str());\n";
    // Replacing zero characters inserts the member in front of run(). The position is searched in
    // a second string with the same text, so it is valid for the first.
    const std::string model = std::string(kModel).replace(std::string(kModel).find("    void run();"), 0,
                                                          "    core::Value4 st_{72};\n");
    const testing::RunResult result = testing::run_model(compiler, model, body, "struct_members");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    // -2.25 * 2.0 is -4.5. The check of k below shows that the store into x left the eight bits
    // above it alone.
    EXPECT_EQ(result.values.at("x"), "-4.5");
    EXPECT_EQ(result.values.at("k"), "01011010");
}

// Arrays of reals hold their elements' IEEE 754 patterns: a pattern stores each real value's
// 64-bit pattern (32-bit for shortreal, rounded to single precision), listed or as one value
// for every element, into an array declared in either direction.
TEST(ExpressionEmitter, PatternsOfRealsStoreTheElementsBitPatterns) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    // A real constant converted to `width` bits; 32 gives a shortreal, for which the value is
    // rounded to single precision.
    auto real_of = [](double value, uint32_t width) {
        return make_convert(make_real(value), width, true, ValueType::Real);
    };
    auto pattern = [](int32_t left, int32_t right, std::vector<ExprPtr> values) {
        auto e = std::make_shared<Expr>();
        e->kind = ExprKind::Pattern;
        e->type = ValueType::Other;
        e->range_left = left;
        e->range_right = right;
        e->operands = std::move(values);
        return e;
    };
    // rd [2:0] = '{1.5, -0.25, 3.0}: rd[2] is 1.5, stored at position 2.
    auto listed = pattern(2, 0, {make_real(1.5), make_real(-0.25), make_real(3.0)});
    auto filled = pattern(0, 2, {make_real(-2.5), make_real(-2.5), make_real(-2.5)});
    // 0.1 has no exact binary form, so it shows whether the rounding to single precision took
    // place; 7.0 is exact in both formats.
    auto singles = pattern(0, 1, {real_of(0.1, 32), real_of(7.0, 32)});
    std::string body;
    for (const auto& [target, value] : {std::pair{array("rd", 2, 0), listed}, std::pair{array("ra", 0, 2), filled},
                                        std::pair{array("sh", 0, 1), singles}}) {
        const std::optional<std::string> stored = emitter.store(*target, *value, members, "    ");
        ASSERT_TRUE(stored) << target->name;
        body += *stored + "\n";
    }
    // rd is printed from index 2 down, which is the order in which its pattern lists the values.
    // %.9g shows enough digits to tell the single-precision 0.1, printed as 0.100000001, from the
    // double, which would print as 0.1.
    body += "    std::printf(\"rd=%g %g %g\\nra=%g\\nsh=%.9g %g\\n\", core::ex::bitstoreal(rd_[2]), "
            "core::ex::bitstoreal(rd_[1]), core::ex::bitstoreal(rd_[0]), core::ex::bitstoreal(ra_[1]), "
            "core::ex::bitstoshortreal(sh_[0]), core::ex::bitstoshortreal(sh_[1]));\n";
    // The arrays start as zeros of the width their patterns need, 64 bits for a real and 32 for a
    // shortreal, so an element that was not stored would print as 0.
    const std::string arrays =
        "    std::vector<core::Value4> rd_ = std::vector<core::Value4>(3, core::Value4(64, 0ULL));\n"
        "    std::vector<core::Value4> ra_ = std::vector<core::Value4>(3, core::Value4(64, 0ULL));\n"
        "    std::vector<core::Value4> sh_ = std::vector<core::Value4>(2, core::Value4(32, 0ULL));\n";
    const std::string model = std::string(kModel).replace(std::string(kModel).find("    void run();"), 0, arrays);
    const testing::RunResult result = testing::run_model(compiler, model, body, "real_patterns");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.values.at("rd"), "1.5 -0.25 3");
    EXPECT_EQ(result.values.at("ra"), "-2.5");
    EXPECT_EQ(result.values.at("sh"), "0.100000001 7");
}

// A struct `{ logic [3:0] pre; logic [3:0] arr [1:3]; logic [3:0] post; }` stored as one
// 20-bit vector (pre in bits 3:0, arr[1] in 7:4, arr[3] in 15:12, post in 19:16): st_ alone
// and as the elements of `sa [0:1]`. An index outside [1:3] reads x and writes nothing, so
// `pre` and `post` keep their values (IEEE 1800 7.4.6).
TEST(ExpressionEmitter, StructArrayMembersIndexedByAVariableStayInsideTheMember) {
    const std::string compiler = testing::find_compiler();
    if (compiler.empty()) GTEST_SKIP() << "no C++ compiler";
    ExpressionEmitter emitter(members);
    // Builds vector.arr[index] in two steps: a member window of 12 bits from bit 4, then an
    // element of 4 bits within it. The range is given as 3 down to 1 because arr[1] lies in the
    // lowest bits; index i starts at bit 4 + 4 * (i - 1).
    auto arr_of = [](ExprPtr vector, ExprPtr index) {
        auto bits = std::make_shared<Expr>();
        bits->kind = ExprKind::Member;
        bits->width = 12;
        bits->lsb = 4;
        bits->operands.push_back(std::move(vector));
        auto e = std::make_shared<Expr>();
        e->kind = ExprKind::BitSelect;
        e->width = 4;
        e->range_left = 3;
        e->range_right = 1;
        e->operands = {bits, std::move(index)};
        return ExprPtr(e);
    };
    auto st = sig("st", 20);
    // Signed, so that -1 stays a negative index and does not become a large positive one.
    auto idx = make_signal("idx", 32, true);
    auto sa1 = element(array("sa", 0, 1), 1, 0, 1, 20);
    std::string body;
    // st.arr[idx] = 4'h9 for idx = 0, 1, 3, 4, -1; sa[1].arr[idx] <= 4'h6 for idx = 2, 7.
    for (int index : {0, 1, 3, 4, -1}) {
        // idx_ is set in the generated program, so the emitter sees a variable and the check of
        // the bounds has to happen at run time. Without it index 0 would land on bits 3:0, which
        // are pre, and index 4 on bits 19:16, which are post.
        body += "    idx_ = " + std::to_string(index) + ";\n";
        body += *emitter.store(*arr_of(st, idx), *k(4, 9), members, "    ") + "\n";
    }
    for (int index : {2, 7}) {
        // Index 2 is valid and writes bits 11:8 of sa[1]. Index 7 would start at bit 28, beyond
        // the 20-bit vector itself.
        body += "    idx_ = " + std::to_string(index) + ";\n";
        body += *emitter.store(*arr_of(sa1, idx), *k(4, 6), members, "    ") + "\n";
    }
    body += "    std::printf(\"st=%s\\nsa=%s\\n\", st_.to_binary_string().c_str(), "
            "sa_[1].to_binary_string().c_str());\n";
    // These reads come after all the writes, so index 3 gives the 9 stored before; 0 and 4 lie
    // just outside the two ends.
    for (int index : {3, 0, 4}) {
        body += "    idx_ = " + std::to_string(index) + ";\n";
        body += "    std::printf(\"read" + std::to_string(index) + "=%s\\n\", (" +
                *emitter.value(*arr_of(st, idx)) + ").to_binary_string().c_str());\n";
    }
    // The same element read with a constant index, in contrast to the variable used above.
    body += "    std::printf(\"sa_read=%s\\n\", (" + *emitter.value(*arr_of(sa1, k(32, 2))) +
            ").to_binary_string().c_str());\n";
    const std::string model = std::string(kModel).replace(
        std::string(kModel).find("    void run();"), 0,
        "    core::Value4 st_{20, 0xa000bu};\n    int idx_ = 0;\n"
        "    std::vector<core::Value4> sa_ = {core::Value4(20, 0u), core::Value4(20, 0xc000du)};\n");
    const testing::RunResult result = testing::run_model(compiler, model, body, "struct_array_members");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    // a000b becomes a909b: arr[3] and arr[1] are 9, arr[2] is still 0, and post = a and pre = b
    // are unchanged.
    EXPECT_EQ(result.values.at("st"), "10101001000010011011");
    // c000d becomes c060d, with the one valid write in arr[2].
    EXPECT_EQ(result.values.at("sa"), "11000000011000001101");
    EXPECT_EQ(result.values.at("read3"), "1001");
    EXPECT_EQ(result.values.at("read0"), "xxxx");
    EXPECT_EQ(result.values.at("read4"), "xxxx");
    EXPECT_EQ(result.values.at("sa_read"), "0110");
}

TEST(ExpressionEmitter, OneValuePatternsFillLargeArraysWithALoop) {
    ExpressionEmitter emitter(members);
    auto fill = std::make_shared<Expr>();
    fill->kind = ExprKind::Pattern;
    fill->type = ValueType::Other;
    fill->range_left = 4095;
    fill->range_right = 0;
    // All 4096 operands are the same node. This is how a pattern with one value for the whole
    // array looks to the emitter.
    fill->operands.assign(4096, k(8, 0x11));
    std::optional<std::string> text = emitter.store(*array("big", 4095, 0), *fill, members, "");
    ASSERT_TRUE(text);
    // The loop counts storage positions from 0 up, although the array is declared [4095:0]; with
    // one value for all elements the direction makes no difference.
    EXPECT_NE(text->find("for (int64_t __k0 = 0; __k0 <= 4095; ++__k0)"), std::string::npos) << *text;
    // A bound on the size of the text: 4096 separate stores could not fit into 400 characters.
    EXPECT_LT(text->size(), 400u);

    // A default of a default over a two-dimensional array: one loop per dimension, the second
    // over the sub-array each index of the first selects.
    auto row = std::make_shared<Expr>(*fill);
    row->range_left = 0;
    row->range_right = 299;
    row->operands.assign(300, k(8, 0x33));
    auto grid = std::make_shared<Expr>(*fill);
    grid->range_left = 0;
    grid->range_right = 199;
    // The rows are one shared node as well, so the emitter can nest the loops and reach 200 * 300
    // elements with a single store statement.
    grid->operands.assign(200, row);
    text = emitter.store(*array("grid", 0, 199), *grid, members, "");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("for (int64_t __k0 = 0; __k0 <= 199; ++__k0) for (int64_t __k1 = 0; __k1 <= 299; ++__k1) "
                         "core::ex::store(core::ex::at(core::ex::at(&grid_, __k0, 0), __k1, 0), __pattern);"),
              std::string::npos)
        << *text;
    // Rows that are different patterns (even of one value each) are stored element by element.
    auto other = std::make_shared<Expr>(*row);
    // `other` has the same contents as `row` but is a separate node, and that is enough to make
    // the rows count as different.
    grid->operands[7] = other;
    EXPECT_FALSE(emitter.store(*array("grid", 0, 199), *grid, members, "")) << "60000 stores exceed the limit";
}

// An element of a constant array (a parameter's value, a pattern of constants) read through a
// variable index: the table lists the elements lowest index first, so a descending range is
// listed right to left; a two-dimensional table nests one vector per row.
TEST(ExpressionEmitter, ElementsOfConstantArraysReadFromATable) {
    ExpressionEmitter emitter(members);
    auto table = [](int32_t left, int32_t right, std::vector<ExprPtr> items) {
        auto e = std::make_shared<Expr>();
        e->kind = ExprKind::Pattern;
        e->type = ValueType::Other;
        e->range_left = left;
        e->range_right = right;
        e->operands = std::move(items);
        return e;
    };
    // Selects from any array expression, a table or the row of one. left and right are the bounds
    // of the dimension being indexed.
    auto select = [](ExprPtr from, ExprPtr index, ValueType type, uint32_t width, int32_t left, int32_t right) {
        auto e = std::make_shared<Expr>();
        e->kind = ExprKind::ElementSelect;
        e->type = type;
        e->width = width;
        e->range_left = left;
        e->range_right = right;
        e->operands = {std::move(from), std::move(index)};
        return e;
    };
    // Leftmost is index 3, so a1 belongs to index 3 and a4 to index 0. Listed from the lowest
    // index the table reads a4, a3, a2, a1, which is why 0xa4 must come first in the text.
    const ExprPtr down = table(3, 0, {k(8, 0xa1), k(8, 0xa2), k(8, 0xa3), k(8, 0xa4)});
    std::optional<std::string> text = emitter.value(*select(down, sig("i", 2), ValueType::Integral, 8, 3, 0));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("std::vector<core::Value4>{"), std::string::npos) << *text;
    EXPECT_LT(text->find("0xa4"), text->find("0xa1")) << *text;

    const ExprPtr grid = table(0, 1, {table(0, 1, {k(4, 1), k(4, 2)}), table(0, 1, {k(4, 3), k(4, 4)})});
    // The inner select gives a whole row and not a number, hence type Other and width 0; msb and
    // lsb then hold the bounds of that row, which the outer select by c indexes.
    auto row = select(grid, sig("r", 1), ValueType::Other, 0, 0, 1);
    row->msb = 0;
    row->lsb = 1;
    text = emitter.value(*select(row, sig("c", 1), ValueType::Integral, 4, 0, 1));
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("std::vector<std::vector<core::Value4>>{std::vector<core::Value4>{"), std::string::npos)
        << *text;
    // An element that is not a constant is not covered.
    EXPECT_FALSE(emitter.value(*select(table(0, 1, {k(8, 1), sig("x", 8)}), sig("i", 1), ValueType::Integral, 8, 0, 1)));
}

}  // namespace
}  // namespace korvel::codegen
