// The IR expression text printed from typed trees: the worked examples of the notation, each
// built as the frontend builds its tree.

#include "korvel/ir/ir_text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel::ir {
namespace {

using Node = std::shared_ptr<Expr>;

// Gives a node whose fields can be set without touching the original. Only the top node is new;
// the operands are shared with `e`.
Node copy(const ExprPtr& e) { return std::make_shared<Expr>(*e); }

// Changes how a value is written, not the value. A signed 32-bit 8 prints as 8 in the Literal
// form, 32'h8 as a Parameter and 32'd8 with no form set.
ExprPtr formed(ExprPtr e, TextForm form) {
    Node n = copy(e);
    n->text_form = form;
    return n;
}

// Unsigned by default, as a sized literal is. At 32 bits an unsigned 0xffffffff prints as the
// plain number 4294967295, while at 16 bits the size is kept, as in 16'd0.
ExprPtr literal(std::uint32_t width, std::uint64_t value, bool is_signed = false) {
    return formed(make_constant(width, value, is_signed), TextForm::Literal);
}
// The width is the number of digits: "10x1" makes a 4-bit constant. This is the way to get x and z
// digits, which an integer value cannot hold.
ExprPtr literal_bits(const std::string& bits) { return formed(make_constant(bits, false), TextForm::Literal); }
// An unsized number in the source is a signed 32-bit value. It prints without a size except where
// the surrounding text needs one, as in a concatenation.
ExprPtr integer(std::uint64_t value) { return literal(32, value, true); }
// Parameter values print in binary or hexadecimal instead of decimal: 4 bits of 10 give 4'b1010,
// and 32 bits of 8 give 32'h8.
ExprPtr parameter(std::uint32_t width, std::uint64_t value, bool is_signed = false) {
    return formed(make_constant(width, value, is_signed), TextForm::Parameter);
}
// Sets no text form, so the printer falls back to a sized decimal: a 2-bit 1 gives 2'd1.
ExprPtr folded(std::uint32_t width, std::uint64_t value, bool is_signed = false) {
    return make_constant(width, value, is_signed);
}
ExprPtr real_literal(double value) { return formed(make_real(value), TextForm::Literal); }
// The signedness matters more than the name here: it picks between operators such as < and __slt,
// and between __zext and __sext.
ExprPtr logic(const std::string& name, std::uint32_t width = 8, bool is_signed = false) {
    return make_signal(name, width, is_signed);
}
// Flagged as signed, like the nodes real_bin makes. The printer has to look at the Real type
// first, or a product of reals would be written with __smul.
ExprPtr real_signal(const std::string& name) { return make_signal(name, 64, true, ValueType::Real); }
// Takes width and signedness from the left operand and inserts no conversions, so the caller gives
// operands that already have their common type. Truth operators give one unsigned bit whatever the
// operands are.
ExprPtr bin(BinaryOp op, ExprPtr l, ExprPtr r) {
    const std::uint32_t width = is_truth_operator(op) ? 1 : l->width;
    return make_binary(op, l, r, width, is_truth_operator(op) ? false : l->is_signed);
}
// make_binary is given only a width and a signedness, so the type is set on a copy afterwards.
// Comparisons of reals go through `bin` instead, because their result is a single bit and not a
// real.
ExprPtr real_bin(BinaryOp op, ExprPtr l, ExprPtr r) {
    Node n = copy(make_binary(op, l, r, 64, true));
    n->type = ValueType::Real;
    return n;
}
// A constant folded from `written`.
ExprPtr folded_from(ExprPtr constant, ExprPtr written) {
    // The constant keeps its own value and width; `written` adds the expression it came from,
    // which the printer may use in its place.
    Node n = copy(constant);
    n->written = std::move(written);
    return n;
}

// Operand 0 is the value and operand 1 the index. `left` and `right` are the declared bounds of
// the value being selected from, while `width` is the size of the result.
ExprPtr select(ExprKind kind, ExprPtr value, ExprPtr index, std::uint32_t width, std::int32_t left, std::int32_t right) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->width = width;
    e->range_left = left;
    e->range_right = right;
    e->operands = {std::move(value), std::move(index)};
    return e;
}
// A width above 1 makes this the select of a whole packed element: with 8, the index counts bytes
// and not bits.
ExprPtr bit(ExprPtr value, ExprPtr index, std::int32_t left, std::int32_t right, std::uint32_t width = 1) {
    return select(ExprKind::BitSelect, std::move(value), std::move(index), width, left, right);
}
// `msb` and `lsb` are bounds in the declared range, not storage positions, and they are plain
// numbers in the node, so the value is the only operand. On a packed array they count elements: 2
// down to 1 of 8-bit elements gives p[23:8].
ExprPtr part(ExprPtr value, std::int32_t msb, std::int32_t lsb, std::uint32_t width, std::int32_t left,
             std::int32_t right) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::PartSelect;
    e->width = width;
    e->range_left = left;
    e->range_right = right;
    e->msb = msb;
    e->lsb = lsb;
    e->operands = {std::move(value)};
    return e;
}
// `up` separates +: from -:, and `width` is the number of selected bits. The default bounds fit
// the 8-bit signals that `logic` makes.
ExprPtr indexed(ExprPtr value, ExprPtr base, std::uint32_t width, bool up, std::int32_t left = 7,
                std::int32_t right = 0) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::IndexedSelect;
    e->width = width;
    e->range_left = left;
    e->range_right = right;
    e->up = up;
    e->operands = {std::move(value), std::move(base)};
    return e;
}
// The offset is counted from bit 0 of the enclosing value and stored in `lsb`: offset 4 with width
// 4 covers bits 7 down to 4.
ExprPtr member(ExprPtr value, const std::string& name, std::int32_t offset, std::uint32_t width) {
    auto e = std::make_shared<Expr>();
    e->kind = ExprKind::Member;
    e->width = width;
    e->name = name;
    e->lsb = offset;
    e->operands = {std::move(value)};
    return e;
}
// `count` is the repeat count of a Replicate and the slice size of a Streaming node, where 0 means
// left to right. The other kinds leave it at 0.
ExprPtr aggregate(ExprKind kind, std::vector<ExprPtr> operands, std::uint32_t count = 0) {
    auto e = std::make_shared<Expr>();
    e->kind = kind;
    e->count = count;
    // Adds the operand widths without regard to `count`. It has to run before the vector is moved
    // into the node on the next line.
    for (const ExprPtr& operand : operands) e->width += operand->width;
    e->operands = std::move(operands);
    return e;
}
ExprPtr ternary(ExprPtr c, ExprPtr a, ExprPtr b) { return make_ternary(std::move(c), std::move(a), std::move(b)); }
// Only meaningful as a member of an Inside list; the bounds stay separate operands so that the
// printer can write a test for each.
ExprPtr range(ExprPtr lo, ExprPtr hi) { return aggregate(ExprKind::Range, {std::move(lo), std::move(hi)}); }
// The name is written as given, so a leading $ is all that marks a system function in these trees.
ExprPtr call(const std::string& name, std::vector<ExprPtr> arguments) {
    Node n = copy(aggregate(ExprKind::Call, std::move(arguments)));
    n->name = name;
    return n;
}

// `tree` is a function, so each expression is built when its row is checked. `text` must match
// exactly, spaces and parentheses included.
struct Case {
    const char* what;
    std::function<ExprPtr()> tree;
    const char* text;
};

// The tree made by c.tree() is a temporary that lives until the end of the full expression, long
// enough for the printer to walk it. EXPECT_EQ lets the remaining rows run after a mismatch, and
// `what` names the row that failed.
void expect_texts(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(to_ir_text(*c.tree()), c.text) << c.what;
}

// The same bits print differently by form and sign. A signed number with its top bit set goes to
// hexadecimal, as with 32'hffffffff for a folded -1, while the unsigned 8-bit 255 stays 8'd255.
// Real literals use 17 significant digits, so 3.14 becomes 3.1400000000000001; 2.0 keeps its ".0"
// but 1e+20 has none. The last row is 2 to the power 129, so decimal output has to work beyond 64
// bits.
TEST(IrText, LiteralsParametersAndFoldedValues) {
    // Seventy ones do not fit the 64-bit value the helpers take, so this constant is made from its
    // digits. The row's lambda holds the string by reference, which is fine because the rows are
    // evaluated before the test returns.
    const std::string ones70(70, '1');
    expect_texts({
        {"int literal", [] { return integer(5); }, "5"},
        {"32-bit unsigned literal", [] { return literal(32, 0xffffffff); }, "4294967295"},
        {"negative signed literal", [] { return literal(32, 0x80000000, true); }, "32'h80000000"},
        {"16'd0", [] { return literal(16, 0); }, "16'd0"},
        {"1'b1", [] { return literal(1, 1); }, "1'd1"},
        {"x digit", [] { return literal_bits("10x1"); }, "4'b10x1"},
        {"all z", [] { return literal_bits("zzzzzzzz"); }, "8'bzzzzzzzz"},
        {"real 2.0", [] { return real_literal(2.0); }, "2.0"},
        {"real 1.5", [] { return real_literal(1.5); }, "1.5"},
        {"real 3.14", [] { return real_literal(3.14); }, "3.1400000000000001"},
        {"real 1e10", [] { return real_literal(1e10); }, "10000000000.0"},
        {"real 1e-7", [] { return real_literal(1e-7); }, "9.9999999999999995e-08"},
        {"real 1e20", [] { return real_literal(1e20); }, "1e+20"},
        {"real parameter", [] { return formed(make_real(2.0), TextForm::Parameter); }, "2"},
        {"'1 at 4 bits", [] { return formed(make_constant(4, 15, false), TextForm::Unbased); }, "4'hf"},
        {"'1 at 70 bits", [&] { return formed(make_constant(ones70, false), TextForm::Unbased); },
         "70'b1111111111111111111111111111111111111111111111111111111111111111111111"},
        {"'0", [] { return formed(make_constant(4, 0, false), TextForm::Unbased); }, "4'h0"},
        {"'x", [] { return formed(make_constant("xxxxxxxx", false), TextForm::Unbased); }, "8'bx"},
        {"'z", [] { return formed(make_constant("zzzzzzzz", false), TextForm::Unbased); }, "8'bz"},
        {"int parameter", [] { return parameter(32, 8, true); }, "32'h8"},
        {"4-bit parameter", [] { return parameter(4, 10); }, "4'b1010"},
        {"negative parameter", [] { return parameter(32, 0xffffffff, true); }, "32'hffffffff"},
        {"enumeration value", [] { return folded(2, 1); }, "2'd1"},
        {"folded 2 + 3", [] { return folded(32, 5, true); }, "32'd5"},
        {"folded -1", [] { return folded(32, 0xffffffff, true); }, "32'hffffffff"},
        {"folded -8'd1", [] { return folded(8, 255); }, "8'd255"},
        {"folded ~4'b0000", [] { return folded(4, 15); }, "4'd15"},
        {"system function value", [] { return formed(make_constant(32, 4, true), TextForm::Decimal); }, "4"},
        {"130-bit folded value", [] { return make_constant("1" + std::string(129, '0'), false); },
         "130'd680564733841876926926749214863536422912"},
    });
}

// Signed operands change the operator only where the result depends on the sign: multiply, divide,
// modulo and the ordering comparisons get __s names, while add and equality keep the plain symbol.
// >>> on an unsigned value becomes >>, since zeros are shifted in anyway. Comparisons, equality
// and logical and are wrapped in core::Logic4, but the __s forms, ===, ==? and the implication
// operators are not. Reals use the plain symbols although their signals are flagged signed.
TEST(IrText, Operators) {
    const auto a = [] { return logic("a"); };
    const auto b = [] { return logic("b"); };
    // Same names as the unsigned pair, so a difference in the expected text can come only from the
    // signedness.
    const auto sa = [] { return logic("a", 8, true); };
    const auto sb = [] { return logic("b", 8, true); };
    expect_texts({
        {"add", [&] { return bin(BinaryOp::Add, a(), b()); }, "(a + b)"},
        {"unsigned less", [&] { return bin(BinaryOp::Lt, a(), b()); }, "core::Logic4(a < b)"},
        {"equality", [&] { return bin(BinaryOp::Eq, a(), b()); }, "core::Logic4(a == b)"},
        {"logical and", [&] { return bin(BinaryOp::LogicalAnd, a(), b()); }, "core::Logic4(a && b)"},
        {"unsigned >>>", [&] { return bin(BinaryOp::AShr, a(), integer(2)); }, "(a >> 2)"},
        {"<<<", [&] { return bin(BinaryOp::AShl, a(), integer(2)); }, "(a <<< 2)"},
        {"power", [&] { return bin(BinaryOp::Power, a(), integer(2)); }, "(a ** 2)"},
        {"case equality", [&] { return bin(BinaryOp::CaseEq, a(), b()); }, "(a === b)"},
        {"wildcard equality", [&] { return bin(BinaryOp::WildEq, a(), b()); }, "(a ==? b)"},
        {"implication", [&] { return bin(BinaryOp::Implies, a(), b()); }, "(a -> b)"},
        {"equivalence", [&] { return bin(BinaryOp::Equiv, a(), b()); }, "(a <-> b)"},
        {"xnor", [&] { return bin(BinaryOp::Xnor, a(), b()); }, "(a ~^ b)"},
        {"signed multiply", [&] { return bin(BinaryOp::Mul, sa(), sb()); }, "(a __smul b)"},
        {"signed divide", [&] { return bin(BinaryOp::Div, sa(), sb()); }, "(a __sdiv b)"},
        {"signed mod", [&] { return bin(BinaryOp::Mod, sa(), sb()); }, "(a __smod b)"},
        {"signed >=", [&] { return bin(BinaryOp::Ge, sa(), sb()); }, "(a __sge b)"},
        {"signed >", [&] { return bin(BinaryOp::Gt, sa(), sb()); }, "(a __sgt b)"},
        {"signed <=", [&] { return bin(BinaryOp::Le, sa(), sb()); }, "(a __sle b)"},
        {"signed <", [&] { return bin(BinaryOp::Lt, sa(), sb()); }, "(a __slt b)"},
        {"signed >>>", [&] { return bin(BinaryOp::AShr, sa(), integer(2)); }, "(a >>> 2)"},
        {"signed equality", [&] { return bin(BinaryOp::Eq, sa(), sb()); }, "core::Logic4(a == b)"},
        {"signed add", [&] { return bin(BinaryOp::Add, sa(), sb()); }, "(a + b)"},
        {"int multiply", [&] { return bin(BinaryOp::Mul, logic("i", 32, true), integer(3)); }, "(i __smul 3)"},
        // The operands carry the common type: a signed operand made unsigned compares unsigned
        // (IEEE 1800 11.8.1).
        {"signed left made unsigned",
         [&] { return bin(BinaryOp::Lt, make_convert(logic("sa", 8, true), 8, false), logic("ub")); },
         "core::Logic4(sa < ub)"},
        {"signed operands widened",
         [&] { return bin(BinaryOp::Lt, make_convert(sa(), 16, true), logic("sw", 16, true)); },
         "(__sext(a, 16) __slt sw)"},
        {"unsigned left, signed right made unsigned",
         [&] { return bin(BinaryOp::Lt, logic("ub"), make_convert(logic("sa", 8, true), 8, false)); },
         "core::Logic4(ub < sa)"},
        {"real multiply", [] { return real_bin(BinaryOp::Mul, real_signal("r1"), real_signal("r2")); }, "(r1 * r2)"},
        {"real add", [] { return real_bin(BinaryOp::Add, real_signal("r1"), real_signal("r2")); }, "(r1 + r2)"},
        {"real power", [] { return real_bin(BinaryOp::Power, real_signal("r1"), real_signal("r2")); }, "(r1 ** r2)"},
        {"real compare", [] { return bin(BinaryOp::Lt, real_signal("r1"), real_signal("r2")); }, "core::Logic4(r1 < r2)"},
        {"not", [&] { return make_unary(UnaryOp::Not, a(), 8, false); }, "(~a)"},
        {"and reduction", [&] { return make_unary(UnaryOp::ReduceAnd, a(), 1, false); }, "(&a)"},
        {"nor reduction", [&] { return make_unary(UnaryOp::ReduceNor, a(), 1, false); }, "(~|a)"},
        {"logical not", [&] { return make_unary(UnaryOp::LogicalNot, a(), 1, false); }, "(!a)"},
        {"minus", [&] { return make_unary(UnaryOp::Minus, a(), 8, false); }, "(-a)"},
        {"plus", [&] { return make_unary(UnaryOp::Plus, a(), 8, false); }, "(+a)"},
    });
}

// A branch made only of unsized numbers carries no size in its text, so it is wrapped as
// core::Value4(32, 5), also when it is a sum like 2 + 3. Sized literals and signals stand as they
// are.
TEST(IrText, ConditionalAndInside) {
    const auto s = [] { return logic("s", 1); };
    // Signed and 32 bits wide like an unsized number, so both branches of the conditional already
    // have the same type.
    const auto x = [] { return logic("x", 32, true); };
    expect_texts({
        {"number and int", [&] { return ternary(s(), integer(5), x()); }, "(s ? core::Value4(32, 5) : x)"},
        {"two numbers", [&] { return ternary(s(), integer(5), integer(7)); },
         "(s ? core::Value4(32, 5) : core::Value4(32, 7))"},
        {"unfolded sum",
         [&] { return ternary(s(), bin(BinaryOp::Add, integer(2), integer(3)), x()); },
         "(s ? core::Value4(32, (2 + 3)) : x)"},
        {"sized literal", [&] { return ternary(s(), literal(8, 5), logic("b")); }, "(s ? 8'd5 : b)"},
        {"signals", [&] { return ternary(s(), logic("a"), logic("b")); }, "(s ? a : b)"},
        {"one bit", [&] { return ternary(s(), literal(1, 1), literal(1, 0)); }, "(s ? 1'd1 : 1'd0)"},
        {"inside",
         [&] {
             // The first operand is the value tested, the rest is the list. Single values become
             // equalities and a range becomes two comparisons joined with &&; std::min and
             // std::max make the order of its bounds irrelevant. With nothing in the list no
             // alternative is left, hence (false) in the next row.
             return aggregate(ExprKind::Inside, {x(), integer(1), integer(3), range(integer(5), integer(7))});
         },
         "(core::Logic4(x == 1) || core::Logic4(x == 3) || (core::Logic4(x >= std::min(5, 7)) && "
         "core::Logic4(x <= std::max(5, 7))))"},
        {"empty inside", [&] { return aggregate(ExprKind::Inside, {x()}); }, "(false)"},
    });
}

// Declared indices are turned into storage positions. For [8:1] the low bound is taken off, so
// index 3 becomes 2, and for the ascending [0:15] it is 15 minus the index, so bits 0 to 3 become
// [15:12]. Going down from 8 by two bits in [8:1] covers positions 7 and 6, written w[6+:2].
// Unpacked elements count up from the lower bound in both directions: element 5 of [4:7] is
// mem[1], and [0:15] needs no change.
TEST(IrText, SelectsConcatenationsAndMembers) {
    const auto v = [] { return logic("v"); };
    // Already 32 bits, so it enters the index arithmetic as it is. The 3-bit index in the [0:7]
    // row is first widened with __zext, though its tree has no conversion.
    const auto i = [] { return logic("i", 32, true); };
    // Seen as four elements of 8 bits, so index i starts at bit i * 8. Nested element selects add
    // up into one offset, as in i * 32 + j * 8, but a final select of a single bit stays a select
    // of its own.
    const auto p = [] { return logic("p", 32); };
    expect_texts({
        {"bit", [&] { return bit(v(), i(), 7, 0); }, "v[i]"},
        {"constant bit", [&] { return bit(v(), integer(3), 7, 0); }, "v[3]"},
        {"part", [&] { return part(v(), 7, 4, 4, 7, 0); }, "v[7:4]"},
        {"indexed up", [&] { return indexed(v(), i(), 4, true); }, "v[i+:4]"},
        {"indexed down", [&] { return indexed(v(), i(), 4, false); }, "v[i-:4]"},
        {"bit of [8:1]", [&] { return bit(logic("w"), i(), 8, 1); }, "w[((i) - 1)]"},
        {"constant bit of [8:1]", [&] { return bit(logic("w"), integer(3), 8, 1); }, "w[2]"},
        // Selects of ranges that do not end at 0, or that ascend, are written over storage
        // positions (bit 0 the rightmost bound).
        {"part of [11:4]", [&] { return part(logic("x"), 7, 4, 4, 11, 4); }, "x[3:0]"},
        {"part of [0:15]", [&] { return part(logic("u", 16), 0, 3, 4, 0, 15); }, "u[15:12]"},
        {"bit of [0:7]", [&] { return bit(logic("q"), logic("s", 3), 0, 7); }, "q[(7 - (__zext(s, 32)))]"},
        {"indexed up of [8:1]", [&] { return indexed(logic("w"), i(), 3, true, 8, 1); }, "w[((i) - 1)+:3]"},
        {"indexed down of [8:1]", [&] { return indexed(logic("w"), integer(8), 2, false, 8, 1); }, "w[6+:2]"},
        {"element of [4:7]", [&] { return select(ExprKind::ElementSelect, logic("mem", 32), i(), 32, 4, 7); },
         "mem[((i) - 4)]"},
        {"constant element of [4:7]",
         [&] { return select(ExprKind::ElementSelect, logic("mem", 32), integer(5), 32, 4, 7); }, "mem[1]"},
        {"element of [0:15]", [&] { return select(ExprKind::ElementSelect, logic("m2", 32), i(), 32, 0, 15); }, "m2[i]"},
        {"packed element", [&] { return bit(p(), i(), 3, 0, 8); }, "p[i * 8 +: 8]"},
        {"constant packed element", [&] { return bit(p(), integer(2), 3, 0, 8); }, "p[2 * 8 +: 8]"},
        {"packed elements", [&] { return part(p(), 2, 1, 16, 3, 0); }, "p[23:8]"},
        {"nested packed elements",
         [&] { return bit(bit(logic("q", 64), i(), 1, 0, 32), logic("j", 32, true), 3, 0, 8); },
         "q[i * 32 + j * 8 +: 8]"},
        {"bit of a packed element", [&] { return bit(bit(logic("r"), i(), 3, 0, 2), logic("j", 32, true), 1, 0); },
         "r[i * 2 +: 2][j]"},
        {"parameter slice", [&] { return folded(4, 5); }, "4'd5"},
        {"parameter bit", [&] { return bit(parameter(8, 0xa5), i(), 7, 0); }, "8'ha5[i]"},
        {"parameter constant bit", [&] { return bit(parameter(8, 0xa5), integer(2), 7, 0); }, "8'ha5[2]"},
        {"index folded from parameters",
         [&] { return bit(v(), bin(BinaryOp::Sub, parameter(32, 8, true), integer(1)), 7, 0); }, "v[7]"},
        {"concatenation", [&] { return aggregate(ExprKind::Concat, {logic("a"), logic("b")}); }, "{a, b}"},
        {"literal in concatenation", [&] { return aggregate(ExprKind::Concat, {logic("a"), literal(1, 0)}); },
         "{a, 1'd0}"},
        {"int literal in concatenation", [&] { return aggregate(ExprKind::Concat, {logic("a"), integer(3)}); },
         "{a, 32'd3}"},
        {"constant conversion in concatenation",
         [&] {
             // Carries its written form, a conversion of 3 to 4 bits, yet inside a concatenation
             // the sized constant is printed. The same kind of node on its own prints the
             // conversion, as in the widened literal row of the next test.
             return aggregate(ExprKind::Concat,
                              {logic("a"), folded_from(folded(4, 3), make_convert(integer(3), 4, false))});
         },
         "{a, 4'd3}"},
        {"replication", [&] { return aggregate(ExprKind::Replicate, {logic("a")}, 4); }, "{4{a}}"},
        {"replication of two",
         [&] { return aggregate(ExprKind::Replicate, {aggregate(ExprKind::Concat, {logic("a"), logic("b")})}, 2); },
         "{2{a, b}}"},
        {"replication with the concatenation in its own braces",
         [&] {
             // A Replicate prints its Concat operand without extra braces, giving {2{a, b}}. The
             // Braced form keeps the pair the source had; for a single operand it makes no
             // difference, as the next row shows.
             return formed(aggregate(ExprKind::Replicate, {aggregate(ExprKind::Concat, {logic("a"), logic("b")})}, 2),
                           TextForm::Braced);
         },
         "{2{{a, b}}}"},
        {"braced replication of one", [&] { return formed(aggregate(ExprKind::Replicate, {logic("a")}, 3), TextForm::Braced); },
         "{3{a}}"},
        {"stream right to left", [&] { return aggregate(ExprKind::Streaming, {logic("a"), logic("b")}, 8); },
         "{<<8{a, b}}"},
        {"stream left to right", [&] { return aggregate(ExprKind::Streaming, {logic("a"), logic("b")}, 0); },
         "{>>{a, b}}"},
        {"member", [&] { return member(logic("s", 16), "f", 4, 4); }, "s[7:4]"},
        {"member of a member", [&] { return member(member(logic("s", 16), "inner", 8, 8), "g", 4, 4); }, "s[15:12]"},
        {"member of a packed element",
         [&] { return member(bit(logic("ps", 32), i(), 3, 0, 8), "g", 0, 4); }, "ps[i * 8 +: 8][3:0]"},
        {"member of a union", [&] { return member(logic("u", 16), "all", 0, 16); }, "u"},
    });
}

// Conversions print only when they mean something in the text. Going from 16 to 8 bits prints just
// x, while a change to signed at equal width prints $signed(x). A call written in the source is
// kept through its text form even if it changes nothing, as for $signed of a signed value. An
// assignment used as a value prints its right side.
TEST(IrText, CallsConversionsAndPatterns) {
    // Unsigned; the rows that need a signed operand build their own x of the same name, so only
    // the choice of function differs.
    const auto x = [] { return logic("x"); };
    expect_texts({
        {"zero extension", [&] { return make_convert(x(), 16, false); }, "__zext(x, 16)"},
        {"sign extension", [&] { return make_convert(logic("x", 8, true), 16, true); }, "__sext(x, 16)"},
        // Sign extension needs a signed operand and a signed result (IEEE 1800 11.8.2).
        {"unsigned to a signed type", [&] { return make_convert(x(), 16, true); }, "__zext(x, 16)"},
        {"signed in an unsigned context", [&] { return make_convert(logic("x", 8, true), 16, false); },
         "__zext(x, 16)"},
        {"signed cast", [&] { return make_convert(x(), 8, true); }, "$signed(x)"},
        {"narrowing", [&] { return make_convert(logic("x", 16), 8, false); }, "x"},
        {"$signed call", [&] { return formed(make_convert(logic("x", 8, true), 8, true), TextForm::SignedCall); },
         "$signed(x)"},
        {"$unsigned call", [&] { return formed(make_convert(x(), 8, false), TextForm::UnsignedCall); },
         "$unsigned(x)"},
        {"to real", [&] { return make_convert(x(), 64, true, ValueType::Real); }, "__to_real(x)"},
        {"int to real", [&] { return make_convert(logic("i", 32, true), 64, true, ValueType::Real); },
         "__to_real_s(i)"},
        {"real to int", [&] { return make_convert(real_signal("r"), 32, true); }, "__to_int(r)"},
        {"widened literal", [&] { return folded_from(folded(64, 5), make_convert(integer(5), 64, true)); },
         "__sext(5, 64)"},
        {"user call", [&] { return call("g", {logic("a")}); }, "g(a)"},
        {"package call", [&] { return call("pkg_f", {logic("a")}); }, "pkg_f(a)"},
        {"system call", [&] { return call("$urandom_range", {logic("a"), logic("b")}); }, "$urandom_range(a, b)"},
        {"pattern", [&] { return aggregate(ExprKind::Pattern, {logic("a"), logic("b")}); }, "'{a, b}"},
        {"assignment as a value", [&] { return make_assign(logic("b"), logic("c"), false); }, "c"},
    });
}

// A target names storage, so a conversion around it has no place in its text. to_ir_target_text
// drops it on the path from the root to the signal, but not in index expressions, which are still
// read as values.
TEST(IrText, TargetsLookThroughConversions) {
    const ExprPtr v = logic("v");
    EXPECT_EQ(to_ir_target_text(*make_convert(v, 16, false)), "v");
    // The conversion lies below the select here, so dropping it at the root alone would not be
    // enough.
    EXPECT_EQ(to_ir_target_text(*part(make_convert(v, 8, true), 7, 4, 4, 7, 0)), "v[7:4]");
    // Conversions inside an index are written.
    EXPECT_EQ(to_ir_target_text(*bit(logic("w"), make_convert(logic("s", 3), 32, false), 8, 1)),
              "w[((__zext(s, 32)) - 1)]");
    EXPECT_EQ(to_ir_target_text(*aggregate(ExprKind::Concat, {logic("a"), logic("b")})), "{a, b}");
}

// Evaluates a tree down to a plain decimal number without size or base, and gives nullopt when it
// has no constant value.
TEST(IrText, ConstantIntegers) {
    // The subtraction is not folded in the tree: 8 minus 1 is worked out during the call.
    EXPECT_EQ(constant_integer_text(*bin(BinaryOp::Sub, parameter(32, 8, true), integer(1))), "7");
    // Unsigned, so the set top bit is part of the magnitude; the next line has all bits set too,
    // but is signed and gives -1.
    EXPECT_EQ(constant_integer_text(*literal(8, 0xff)), "255");
    EXPECT_EQ(constant_integer_text(*folded(32, 0xffffffff, true)), "-1");
    EXPECT_EQ(constant_integer_text(*make_convert(parameter(32, 8, true), 32, true)), "8");
    // One constant operand is not enough: x is a signal, so the sum has no value.
    EXPECT_EQ(constant_integer_text(*bin(BinaryOp::Add, integer(1), logic("x"))), std::nullopt);
    // Both operands are constant, but division by zero has no integer result, so the answer is
    // nullopt.
    EXPECT_EQ(constant_integer_text(*bin(BinaryOp::Div, parameter(32, 8, true), parameter(32, 0, true))), std::nullopt);
    // 0xfffffff0 is -16 as a signed 32-bit value, and shifting right by 2 with the sign kept gives
    // -4. A shift that brought in zeros would give a large positive number.
    EXPECT_EQ(constant_integer_text(*bin(BinaryOp::AShr, folded(32, 0xfffffff0, true), integer(2))), "-4");
}

}  // namespace
}  // namespace korvel::ir
