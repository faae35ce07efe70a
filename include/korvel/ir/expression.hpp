#pragma once

// The typed expression tree of the IR. Every node carries the width and the
// signedness of its value after IEEE 1800 11.6-11.8 sizing: the frontend makes
// every context-determined widening and every assignment narrowing an explicit
// `Convert` node, so a reader can evaluate each node at its own width without
// knowing its context.
//
// Nodes are immutable once built and shared through `ExprPtr`; the printer
// (`to_text`) writes them back as SystemVerilog text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel::ir {

enum class ExprKind : std::int32_t {
    Constant,       // `bits`: four-state digits, most significant first
    RealConstant,   // `real_value`
    StringConstant, // `name`: the characters (a string-typed value)
    Signal,         // `name`: a variable, net, port, argument or local
    Unary,          // `unary_op`, operands[0]
    Binary,         // `binary_op`, operands[0] and [1]
    Ternary,        // operands: condition, true value, false value
    BitSelect,      // operands: value, index; one element of `width` bits
    PartSelect,     // operands[0]; constant `msb` and `lsb` in declared indices
    IndexedSelect,  // operands: value, base; `width` bits (whole elements) up (`up`) or down from base
    ElementSelect,  // operands: unpacked array, index; one array element
    Concat,         // operands in source order, most significant first
    Replicate,      // `count` copies of operands[0]
    Convert,        // operands[0] resized, re-signed or converted to/from real
    Call,           // `name` ("$clog2" for system functions), operands = arguments
    Streaming,      // `count`: slice size (0 for >>); operands = streamed values
    Inside,         // operands: value, then set items (ranges are `Range` nodes)
    Range,          // operands: low and high bound of an `inside` item
    Pattern,        // operands: the elements of an assignment pattern, in order
    Member,         // operands[0]; `name` is the member; `lsb` its bit offset in a packed struct
    Assign,         // operands: target, new value (of the target's type); `postfix` for i++ / i--
};

enum class UnaryOp : std::int32_t {
    Plus, Minus, Not, LogicalNot,
    ReduceAnd, ReduceOr, ReduceXor, ReduceNand, ReduceNor, ReduceXnor,
};

enum class BinaryOp : std::int32_t {
    Add, Sub, Mul, Div, Mod, Power,
    And, Or, Xor, Xnor,
    Eq, Ne, CaseEq, CaseNe, WildEq, WildNe,
    Lt, Le, Gt, Ge,
    LogicalAnd, LogicalOr, Implies, Equiv,
    Shl, Shr, AShl, AShr,
};

// How the IR expression text (ir_text.hpp) writes a node whose value alone does not decide
// it: the kind of source a constant came from, or an explicit $signed / $unsigned call.
enum class TextForm : std::int32_t {
    Folded,        // a value folded from an operation or an enumeration value: "32'd5", "2'd1"
    Literal,       // an integer or real literal as written: "5", "8'd255", "2.0"
    Parameter,     // a parameter's value: "4'b1010", "32'h8", "2.5"
    Decimal,       // a system function's value: "8"
    Unbased,       // '0, '1, 'x or 'z at the width of its context: "8'hff"
    SignedCall,    // Convert: written as the call $signed(x)
    UnsignedCall,  // Convert: written as the call $unsigned(x)
    Increment,     // Assign: an increment or decrement used as a value, written "(?i)"
    Quoted,        // an integral Constant written as the string literal in `name`: "\"ok\""
    DpiCall,       // Call of a DPI import: arguments and result in their C representation
    Lowered,       // a lowering (an enumeration method, ...) whose IR text the tree does not spell
    Braced,        // Replicate: its concatenation written in braces of its own, "{2{{a, b}}}"
};

// The value class of a node. A chandle is an opaque C pointer (IEEE 1800 6.14); its only
// constant is null, a Constant node of type Chandle.
enum class ValueType : std::int32_t { Integral, Real, String, Other, Chandle };

struct Expr;
using ExprPtr = std::shared_ptr<const Expr>;

struct Expr {
    ExprKind kind = ExprKind::Constant;
    ValueType type = ValueType::Integral;
    // Bit width of the value (64 for real); 0 for strings and other values.
    std::uint32_t width = 0;
    bool is_signed = false;
    // Every bit known to be 0 or 1 (two-state type): bit, int, byte, ...
    bool two_state = false;

    UnaryOp unary_op = UnaryOp::Plus;
    BinaryOp binary_op = BinaryOp::Add;
    std::vector<ExprPtr> operands;

    std::string name;
    std::string bits;
    double real_value = 0.0;
    std::uint32_t count = 0;
    // Selects: the declared range of the dimension selected from ([7:0], [8:1], [0:15]).
    std::int32_t range_left = 0;
    std::int32_t range_right = 0;
    // PartSelect: the written bounds; Member: the member's lowest bit; ElementSelect of a
    // sub-array: the sub-array's declared range.
    std::int32_t msb = 0;
    std::int32_t lsb = 0;
    // IndexedSelect: true for [base +: width], false for [base -: width].
    bool up = true;
    // PartSelect and IndexedSelect: bits per element of the selected dimension (a packed
    // array of multi-bit elements selects whole elements: `w[2:1]` of `logic [3:0][7:0] w`).
    std::uint32_t element_width = 1;
    // Assign: the node's value is the target's value before the write (i++, i--) instead of
    // the value written (++i, i += 2, (i = v)).
    bool postfix = false;

    // How the IR expression text writes the node (constants and explicit conversions).
    TextForm text_form = TextForm::Folded;
    // A Constant folded from an expression that the IR expression text writes as an operation
    // (a widened literal, a conditional of constants): that expression, as built unfolded.
    ExprPtr written;

    // The constant's value when it fits 64 bits and has no x/z bits.
    bool constant_value(std::uint64_t& value) const;
    // True for a Constant node with an x or z digit.
    bool has_unknown_bits() const;
};

// Builders used by the frontend and by tests.
ExprPtr make_constant(std::string bits, bool is_signed);
ExprPtr make_constant(std::uint32_t width, std::uint64_t value, bool is_signed);
ExprPtr make_real(double value);
ExprPtr make_signal(std::string name, std::uint32_t width, bool is_signed, ValueType type = ValueType::Integral);
ExprPtr make_unary(UnaryOp op, ExprPtr operand, std::uint32_t width, bool is_signed);
ExprPtr make_binary(BinaryOp op, ExprPtr left, ExprPtr right, std::uint32_t width, bool is_signed);
ExprPtr make_ternary(ExprPtr condition, ExprPtr when_true, ExprPtr when_false);
ExprPtr make_convert(ExprPtr operand, std::uint32_t width, bool is_signed, ValueType type = ValueType::Integral);
// An assignment used as a value: `target` gets `value` (already of the target's type).
ExprPtr make_assign(ExprPtr target, ExprPtr value, bool postfix);

// True when evaluating the tree writes a variable (it holds an Assign node).
bool has_side_effects(const Expr& expr);

// SystemVerilog text of the tree: operations parenthesised, constants sized
// ("8'b0000_1x10" written without separators, "8'sd5" for known signed values),
// conversions as casts ("16'(x)", "signed'(x)", "real'(x)").
std::string to_text(const Expr& expr);

// The SystemVerilog spelling of an operator.
const char* operator_text(UnaryOp op);
const char* operator_text(BinaryOp op);

// True for operators whose one-bit result is a truth value (comparisons and logical operators).
bool is_truth_operator(BinaryOp op);

}  // namespace korvel::ir
