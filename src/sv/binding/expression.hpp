// Bound expressions: the typed tree made from expression syntax.
//
// Usage:
//   BindContext ctx(env, names);                     // see bind_context.hpp
//   const Expression& e = bind_expression(syntax, ctx);
//   e.kind;  e.type();  e.syntax();  e.get_constant();
//   if (auto* b = e.as_if<BinaryExpression>()) { b->op(); b->left(); b->right(); }
//
// Tree contract (IEEE 1800 11.6 and 11.8):
// - Every node has a type (never null; the error type for bad expressions).
// - Context-determined operators take the type propagated from their context; a leaf or a
//   self-determined operand whose type differs from the type required at its position is
//   wrapped in an implicit Conversion (ConversionExpression with is_implicit()). Leaves are
//   never retyped, except UnbasedUnsizedIntegerLiteral, which takes the context width.
// - Relational and equality operands are converted to their common type; the result is one
//   bit. Shift amounts, power exponents, logical and reduction operands are self-determined.
// - Assignment-like positions convert the right side to the left type (a narrowing
//   Conversion when the left side is narrower).
// - `a op= b` binds as Assignment{a, op, Conversion*(BinaryOp(op, Conversion*(LValueReference), b))}.
// - Output/inout call arguments bind as Assignment{actual, Conversion*(EmptyArgument)}.
// - An expression whose whole subtree is constant (literals, parameters, enum values,
//   constant system functions; no user calls, no hierarchical names) carries its folded value
//   on every UnaryOp, BinaryOp, RangeSelect, ConditionalOp, Conversion, Concatenation,
//   Replication and system Call, in its final type. An evaluation that hits a problem
//   (division by zero, out-of-range select, a limit) attaches nothing to that node or its
//   ancestors. In constant contexts every evaluated subexpression carries its value.
// - Nodes bound from source keep their syntax; implicit nodes (conversions, EmptyArgument,
//   LValueReference) have none.
#pragma once

#include <cassert>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "sv/numeric/constant_value.hpp"
#include "sv/source/source_location.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/types/type.hpp"

namespace korvel::sv {

class SyntaxNode;
class Symbol;
class BindContext;
struct SubroutineInfo;

#define KORVEL_SV_EXPRESSION_KINDS(X)                                                             \
    X(Invalid) X(IntegerLiteral) X(RealLiteral) X(TimeLiteral) X(UnbasedUnsizedIntegerLiteral)    \
    X(NullLiteral) X(UnboundedLiteral) X(StringLiteral) X(NamedValue) X(HierarchicalValue)        \
    X(UnaryOp) X(BinaryOp) X(ConditionalOp) X(Inside) X(Assignment) X(Concatenation)              \
    X(Replication) X(Streaming) X(ElementSelect) X(RangeSelect) X(MemberAccess) X(Call)           \
    X(Conversion) X(DataType) X(TypeReference) X(ArbitrarySymbol) X(LValueReference)              \
    X(SimpleAssignmentPattern) X(StructuredAssignmentPattern) X(ReplicatedAssignmentPattern)      \
    X(EmptyArgument) X(ValueRange) X(Dist) X(NewArray) X(NewClass) X(NewCovergroup) X(CopyClass)  \
    X(MinTypMax) X(ClockingEvent) X(AssertionInstance) X(TaggedUnion)

enum class ExpressionKind : uint8_t {
#define KORVEL_SV_ENUMERATOR(name) name,
    KORVEL_SV_EXPRESSION_KINDS(KORVEL_SV_ENUMERATOR)
#undef KORVEL_SV_ENUMERATOR
};
std::string_view to_string(ExpressionKind kind);

enum class UnaryOperator : uint8_t {
    Plus, Minus, BitwiseNot, BitwiseAnd, BitwiseOr, BitwiseXor, BitwiseNand, BitwiseNor,
    BitwiseXnor, LogicalNot, Preincrement, Predecrement, Postincrement, Postdecrement
};
std::string_view to_string(UnaryOperator op);

enum class BinaryOperator : uint8_t {
    Add, Subtract, Multiply, Divide, Mod, BinaryAnd, BinaryOr, BinaryXor, BinaryXnor,
    Equality, Inequality, CaseEquality, CaseInequality, GreaterThanEqual, GreaterThan,
    LessThanEqual, LessThan, WildcardEquality, WildcardInequality, LogicalAnd, LogicalOr,
    LogicalImplication, LogicalEquivalence, LogicalShiftLeft, LogicalShiftRight,
    ArithmeticShiftLeft, ArithmeticShiftRight, Power
};
std::string_view to_string(BinaryOperator op);
// The SystemVerilog spelling ("+", "==?", "<<<", ...).
std::string_view operator_text(BinaryOperator op);
std::string_view operator_text(UnaryOperator op);

// What a name refers to, as far as binding cares.
enum class ValueSymbolKind : uint8_t {
    Variable, Net, Parameter, EnumValue, FormalArgument, Genvar, Iterator, Port, Other
};

class Expression {
public:
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    virtual ~Expression() = default;

    const ExpressionKind kind;

    const Type& type() const { return *type_; }
    // Null for implicit nodes.
    const SyntaxNode* syntax() const { return syntax_; }
    SourceRange source_range() const { return range_; }
    // The folded value (see the tree contract above), or null.
    const ConstantValue* get_constant() const { return constant_.bad() ? nullptr : &constant_; }
    // The error type: the expression could not be bound (an error was reported).
    bool bad() const { return kind == ExpressionKind::Invalid || type_->is_error(); }

    template <class T>
    const T& as() const {
        assert(T::is_kind(kind));
        return static_cast<const T&>(*this);
    }
    template <class T>
    const T* as_if() const {
        return T::is_kind(kind) ? static_cast<const T*>(this) : nullptr;
    }

    // Binder internals (the tree is immutable once bound).
    void set_type(const Type& type) { type_ = &type; }
    void set_constant(ConstantValue value) { constant_ = std::move(value); }
    void set_syntax(const SyntaxNode* syntax, SourceRange range) { syntax_ = syntax; range_ = range; }

protected:
    Expression(ExpressionKind k, const Type& type, const SyntaxNode* syntax, SourceRange range)
        : kind(k), type_(&type), syntax_(syntax), range_(range) {}

private:
    const Type* type_;
    const SyntaxNode* syntax_;
    SourceRange range_;
    ConstantValue constant_;
};

template <ExpressionKind K>
class ExpressionOf : public Expression {
public:
    static bool is_kind(ExpressionKind k) { return k == K; }

protected:
    ExpressionOf(const Type& type, const SyntaxNode* syntax, SourceRange range)
        : Expression(K, type, syntax, range) {}
};

class InvalidExpression final : public ExpressionOf<ExpressionKind::Invalid> {
public:
    // The partly bound operand that made the expression invalid, if any.
    InvalidExpression(const Type& error_type, const Expression* child, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(error_type, syntax, range), child_(child) {}
    const Expression* child() const { return child_; }

private:
    const Expression* child_;
};

// ---- literals ----
class IntegerLiteral final : public ExpressionOf<ExpressionKind::IntegerLiteral> {
public:
    // `value` as written (literal typing: unsized decimal 32-bit signed, based unsized 32-bit
    // unsigned, sized as written; two-state unless a digit is x/z/?).
    IntegerLiteral(const Type& type, SvInt value, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(std::move(value)) {}
    const SvInt& value() const { return value_; }

private:
    SvInt value_;
};

class RealLiteral final : public ExpressionOf<ExpressionKind::RealLiteral> {
public:
    RealLiteral(const Type& type, double value, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(value) {}
    double value() const { return value_; }

private:
    double value_;
};

// A time literal ("10ns"): its value in its own unit, and the unit's power of ten
// (seconds = 0, ms = -3, ..., fs = -15). `1step` has is_step().
class TimeLiteral final : public ExpressionOf<ExpressionKind::TimeLiteral> {
public:
    TimeLiteral(const Type& type, double value, int unit_power, bool step, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(value), unit_power_(unit_power), step_(step) {}
    double value() const { return value_; }
    int unit_power() const { return unit_power_; }
    bool is_step() const { return step_; }

private:
    double value_;
    int unit_power_;
    bool step_;
};

// '0, '1, 'x, 'z: its type is the width of its context.
class UnbasedUnsizedIntegerLiteral final : public ExpressionOf<ExpressionKind::UnbasedUnsizedIntegerLiteral> {
public:
    UnbasedUnsizedIntegerLiteral(const Type& type, Logic value, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(value) {}
    Logic literal_value() const { return value_; }
    // The value at the node's current width.
    SvInt value() const;

private:
    Logic value_;
};

class NullLiteral final : public ExpressionOf<ExpressionKind::NullLiteral> {
public:
    NullLiteral(const Type& type, const SyntaxNode* syntax, SourceRange range) : ExpressionOf(type, syntax, range) {}
};

class UnboundedLiteral final : public ExpressionOf<ExpressionKind::UnboundedLiteral> {
public:
    UnboundedLiteral(const Type& type, const SyntaxNode* syntax, SourceRange range) : ExpressionOf(type, syntax, range) {}
};

// A string literal: type string unless its context is integral, where it is an unsigned
// vector of 8 bits per character (IEEE 5.9).
class StringLiteral final : public ExpressionOf<ExpressionKind::StringLiteral> {
public:
    StringLiteral(const Type& type, std::string value, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(std::move(value)) {}
    const std::string& value() const { return value_; }
    // The characters packed 8 bits each, first character in the most significant byte
    // ("" gives one zero byte, IEEE 5.9).
    SvInt int_value() const;

private:
    std::string value_;
};

// ---- names ----
// A reference to a value by simple (or package-scoped) name.
class NamedValueExpression final : public ExpressionOf<ExpressionKind::NamedValue> {
public:
    NamedValueExpression(const Type& type, const Symbol* symbol, std::string_view name, ValueSymbolKind value_kind,
                         const ConstantValue* value, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), symbol_(symbol), name_(name), value_kind_(value_kind), value_(value) {}
    // The referenced symbol (null only for values of a test-local scope without symbols).
    const Symbol* symbol() const { return symbol_; }
    std::string_view name() const { return name_; }
    ValueSymbolKind value_kind() const { return value_kind_; }
    // The value of a parameter, enum value or genvar; null for other symbols.
    const ConstantValue* symbol_value() const { return value_; }
    // Identity of the referenced storage (the symbol when there is one); the constant evaluator
    // keys the locals of constant functions by it.
    const void* storage_key() const { return key_ ? key_ : symbol_; }
    void set_storage_key(const void* key) { key_ = key; }

private:
    const Symbol* symbol_;
    std::string_view name_;
    ValueSymbolKind value_kind_;
    const ConstantValue* value_;
    const void* key_ = nullptr;
};

// One element of a hierarchical path: the symbol as written and its selector.
struct HierarchicalPathElement {
    const Symbol* symbol = nullptr;
    std::string_view name;
    std::variant<std::monostate, int32_t, std::pair<int32_t, int32_t>> selector;
};

class HierarchicalValueExpression final : public ExpressionOf<ExpressionKind::HierarchicalValue> {
public:
    HierarchicalValueExpression(const Type& type, const Symbol* symbol, std::string_view name,
                                std::vector<HierarchicalPathElement> path, const ConstantValue* value,
                                const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), symbol_(symbol), name_(name), path_(std::move(path)), value_(value) {}
    const Symbol* symbol() const { return symbol_; }
    std::string_view name() const { return name_; }
    std::span<const HierarchicalPathElement> path() const { return path_; }
    const ConstantValue* symbol_value() const { return value_; }

private:
    const Symbol* symbol_;
    std::string_view name_;
    std::vector<HierarchicalPathElement> path_;
    const ConstantValue* value_;
};

// Stands for the target inside the right side of a compound assignment.
class LValueReferenceExpression final : public ExpressionOf<ExpressionKind::LValueReference> {
public:
    explicit LValueReferenceExpression(const Type& type) : ExpressionOf(type, nullptr, {}) {}
};

// ---- operators ----
class UnaryExpression final : public ExpressionOf<ExpressionKind::UnaryOp> {
public:
    UnaryExpression(const Type& type, UnaryOperator op, const Expression& operand, const SyntaxNode* syntax,
                    SourceRange range)
        : ExpressionOf(type, syntax, range), op_(op), operand_(&operand) {}
    UnaryOperator op() const { return op_; }
    const Expression& operand() const { return *operand_; }
    void set_operand(const Expression& e) { operand_ = &e; }

private:
    UnaryOperator op_;
    const Expression* operand_;
};

class BinaryExpression final : public ExpressionOf<ExpressionKind::BinaryOp> {
public:
    BinaryExpression(const Type& type, BinaryOperator op, const Expression& left, const Expression& right,
                     const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), op_(op), left_(&left), right_(&right) {}
    BinaryOperator op() const { return op_; }
    const Expression& left() const { return *left_; }
    const Expression& right() const { return *right_; }
    void set_left(const Expression& e) { left_ = &e; }
    void set_right(const Expression& e) { right_ = &e; }

private:
    BinaryOperator op_;
    const Expression* left_;
    const Expression* right_;
};

class ConditionalExpression final : public ExpressionOf<ExpressionKind::ConditionalOp> {
public:
    struct Condition {
        const Expression* expr = nullptr;
        const SyntaxNode* pattern = nullptr;  // `matches` patterns are not bound
    };
    ConditionalExpression(const Type& type, std::vector<Condition> conditions, const Expression& left,
                          const Expression& right, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), conditions_(std::move(conditions)), left_(&left), right_(&right) {}
    std::span<const Condition> conditions() const { return conditions_; }
    // The true branch and the false branch.
    const Expression& left() const { return *left_; }
    const Expression& right() const { return *right_; }
    void set_left(const Expression& e) { left_ = &e; }
    void set_right(const Expression& e) { right_ = &e; }

private:
    std::vector<Condition> conditions_;
    const Expression* left_;
    const Expression* right_;
};

// [lo:hi] inside `inside` sets, `dist` items and case items.
class ValueRangeExpression final : public ExpressionOf<ExpressionKind::ValueRange> {
public:
    ValueRangeExpression(const Type& type, const Expression& left, const Expression& right, const SyntaxNode* syntax,
                         SourceRange range)
        : ExpressionOf(type, syntax, range), left_(&left), right_(&right) {}
    const Expression& left() const { return *left_; }
    const Expression& right() const { return *right_; }

private:
    const Expression* left_;
    const Expression* right_;
};

class InsideExpression final : public ExpressionOf<ExpressionKind::Inside> {
public:
    InsideExpression(const Type& type, const Expression& left, std::vector<const Expression*> set,
                     const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), left_(&left), set_(std::move(set)) {}
    const Expression& left() const { return *left_; }
    // Values, ValueRange elements and unpacked arrays.
    std::span<const Expression* const> range_list() const { return set_; }

private:
    const Expression* left_;
    std::vector<const Expression*> set_;
};

class TimingControl;  // statements layer

class AssignmentExpression final : public ExpressionOf<ExpressionKind::Assignment> {
public:
    AssignmentExpression(const Type& type, std::optional<BinaryOperator> op, bool non_blocking, const Expression& left,
                         const Expression& right, const TimingControl* timing, const SyntaxNode* syntax,
                         SourceRange range)
        : ExpressionOf(type, syntax, range), op_(op), non_blocking_(non_blocking), left_(&left), right_(&right),
          timing_(timing) {}
    // The operator of a compound assignment (`+=` gives Add).
    std::optional<BinaryOperator> op() const { return op_; }
    bool is_compound() const { return op_.has_value(); }
    bool is_non_blocking() const { return non_blocking_; }
    const Expression& left() const { return *left_; }
    const Expression& right() const { return *right_; }
    // Intra-assignment timing control (`a = #5 b`), or null.
    const TimingControl* timing() const { return timing_; }

private:
    std::optional<BinaryOperator> op_;
    bool non_blocking_;
    const Expression* left_;
    const Expression* right_;
    const TimingControl* timing_;
};

// ---- concatenations ----
class ConcatenationExpression final : public ExpressionOf<ExpressionKind::Concatenation> {
public:
    ConcatenationExpression(const Type& type, std::vector<const Expression*> operands, const SyntaxNode* syntax,
                            SourceRange range)
        : ExpressionOf(type, syntax, range), operands_(std::move(operands)) {}
    std::span<const Expression* const> operands() const { return operands_; }

private:
    std::vector<const Expression*> operands_;
};

class ReplicationExpression final : public ExpressionOf<ExpressionKind::Replication> {
public:
    ReplicationExpression(const Type& type, const Expression& count, const Expression& concat,
                          const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), count_(&count), concat_(&concat) {}
    const Expression& count() const { return *count_; }
    const Expression& concat() const { return *concat_; }

private:
    const Expression* count_;
    const Expression* concat_;
};

class StreamingConcatenationExpression final : public ExpressionOf<ExpressionKind::Streaming> {
public:
    struct Stream {
        const Expression* operand = nullptr;
        // `with [ ... ]`: a RangeSelect or ElementSelect over the operand, or null.
        const Expression* with_expr = nullptr;
    };
    StreamingConcatenationExpression(const Type& type, uint32_t slice_size, std::vector<Stream> streams,
                                     const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), slice_size_(slice_size), streams_(std::move(streams)) {}
    // 0 for `>>`; for `<<` the written size (1 when none is written).
    uint32_t slice_size() const { return slice_size_; }
    bool is_left_to_right() const { return slice_size_ == 0; }
    std::span<const Stream> streams() const { return streams_; }

private:
    uint32_t slice_size_;
    std::vector<Stream> streams_;
};

// ---- selects and members ----
class ElementSelectExpression final : public ExpressionOf<ExpressionKind::ElementSelect> {
public:
    ElementSelectExpression(const Type& type, const Expression& value, const Expression& selector,
                            const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), value_(&value), selector_(&selector) {}
    const Expression& value() const { return *value_; }
    const Expression& selector() const { return *selector_; }

private:
    const Expression* value_;
    const Expression* selector_;
};

enum class RangeSelectionKind : uint8_t { Simple, IndexedUp, IndexedDown };

class RangeSelectExpression final : public ExpressionOf<ExpressionKind::RangeSelect> {
public:
    RangeSelectExpression(const Type& type, RangeSelectionKind kind, const Expression& value, const Expression& left,
                          const Expression& right, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), selection_kind_(kind), value_(&value), left_(&left), right_(&right) {}
    RangeSelectionKind selection_kind() const { return selection_kind_; }
    const Expression& value() const { return *value_; }
    const Expression& left() const { return *left_; }
    const Expression& right() const { return *right_; }

private:
    RangeSelectionKind selection_kind_;
    const Expression* value_;
    const Expression* left_;
    const Expression* right_;
};

class MemberAccessExpression final : public ExpressionOf<ExpressionKind::MemberAccess> {
public:
    // `field` is set for struct/union members (with `member` the field's symbol when the
    // symbol layer has one); other members (interface signals, class properties) have
    // `member` only.
    MemberAccessExpression(const Type& type, const Expression& value, const StructField* field,
                           const Symbol* member, std::string_view member_name, const SyntaxNode* syntax,
                           SourceRange range)
        : ExpressionOf(type, syntax, range), value_(&value), field_(field), member_(member), name_(member_name) {}
    const Expression& value() const { return *value_; }
    const StructField* field() const { return field_; }
    const Symbol* member() const { return member_; }
    std::string_view member_name() const { return name_; }

private:
    const Expression* value_;
    const StructField* field_;
    const Symbol* member_;
    std::string_view name_;
};

// ---- calls ----
// SubroutineKind (Function, Task) comes from the symbol layer's subroutine_symbol.hpp.

// A built-in system subroutine or method (see system_subroutines.hpp).
class SystemSubroutine;

class CallExpression final : public ExpressionOf<ExpressionKind::Call> {
public:
    // User subroutine call.
    CallExpression(const Type& type, const SubroutineInfo& subroutine, std::vector<const Expression*> arguments,
                   const Expression* this_object, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), user_(&subroutine), arguments_(std::move(arguments)),
          this_(this_object) {}
    // System subroutine or built-in method (name: "$clog2", "next", "size", ...).
    CallExpression(const Type& type, const SystemSubroutine& subroutine, std::string_view name,
                   std::vector<const Expression*> arguments, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), system_(&subroutine), system_name_(name),
          arguments_(std::move(arguments)) {}

    bool is_system_call() const { return system_ != nullptr; }
    const SubroutineInfo* subroutine() const { return user_; }
    const SystemSubroutine* system_subroutine() const { return system_; }
    // "$clog2" for system subroutines, the plain name for user subroutines, the method name
    // for built-in methods.
    std::string_view get_subroutine_name() const;
    SubroutineKind get_subroutine_kind() const;
    // In formal order with defaults filled; output/inout actuals as Assignment nodes. A
    // built-in method's object is its first argument.
    std::span<const Expression* const> arguments() const { return arguments_; }
    // The object of a class method call; null otherwise.
    const Expression* this_object() const { return this_; }
    // Built-in method (enum, array, queue, string) called on an object.
    bool is_method() const;
    // Array method with a `with (...)` clause (IEEE 1800 7.12): the clause, bound with the
    // iterator (storage key `iterator_key()`) standing for each element in turn; null without.
    const Expression* with_clause() const { return with_; }
    const void* iterator_key() const { return iterator_key_; }
    void set_this_object(const Expression* object) { this_ = object; }
    void set_with_clause(const Expression& clause, const void* iterator_key) {
        with_ = &clause;
        iterator_key_ = iterator_key;
    }

private:
    const SubroutineInfo* user_ = nullptr;
    const SystemSubroutine* system_ = nullptr;
    std::string_view system_name_;
    std::vector<const Expression*> arguments_;
    const Expression* this_ = nullptr;
    const Expression* with_ = nullptr;
    const void* iterator_key_ = nullptr;
};

// ---- conversions ----
enum class ConversionKind : uint8_t {
    Implicit,          // inserted by type propagation or an assignment-like context
    Explicit,          // T'(e), N'(e), signed'(e), unsigned'(e), const'(e), $signed, $unsigned are calls
    BitstreamCast,     // T'(e) between types of equal bit-stream width that are not both integral
};

class ConversionExpression final : public ExpressionOf<ExpressionKind::Conversion> {
public:
    ConversionExpression(const Type& target, ConversionKind kind, const Expression& operand,
                         const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(target, syntax, range), conversion_kind_(kind), operand_(&operand) {}
    ConversionKind conversion_kind() const { return conversion_kind_; }
    bool is_implicit() const { return conversion_kind_ == ConversionKind::Implicit; }
    const Expression& operand() const { return *operand_; }

private:
    ConversionKind conversion_kind_;
    const Expression* operand_;
};

// ---- assignment patterns ----
class SimpleAssignmentPatternExpression final : public ExpressionOf<ExpressionKind::SimpleAssignmentPattern> {
public:
    SimpleAssignmentPatternExpression(const Type& type, std::vector<const Expression*> elements,
                                      const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), elements_(std::move(elements)) {}
    std::span<const Expression* const> elements() const { return elements_; }

private:
    std::vector<const Expression*> elements_;
};

class StructuredAssignmentPatternExpression final
    : public ExpressionOf<ExpressionKind::StructuredAssignmentPattern> {
public:
    struct MemberSetter {
        const StructField* field = nullptr;
        const Expression* value = nullptr;
    };
    struct IndexSetter {
        const Expression* index = nullptr;
        const Expression* value = nullptr;
    };
    struct TypeSetter {
        const Type* type = nullptr;
        const Expression* value = nullptr;
    };
    StructuredAssignmentPatternExpression(const Type& type, std::vector<MemberSetter> members,
                                          std::vector<IndexSetter> indexes, std::vector<TypeSetter> types,
                                          const Expression* default_setter, std::vector<const Expression*> elements,
                                          const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), members_(std::move(members)), indexes_(std::move(indexes)),
          types_(std::move(types)), default_(default_setter), elements_(std::move(elements)) {}
    std::span<const MemberSetter> member_setters() const { return members_; }
    std::span<const IndexSetter> index_setters() const { return indexes_; }
    std::span<const TypeSetter> type_setters() const { return types_; }
    const Expression* default_setter() const { return default_; }
    // Resolved value per struct member in member order, or per element of a fixed-size
    // array in index order (empty when not resolvable, e.g. for dynamic arrays).
    std::span<const Expression* const> elements() const { return elements_; }

private:
    std::vector<MemberSetter> members_;
    std::vector<IndexSetter> indexes_;
    std::vector<TypeSetter> types_;
    const Expression* default_;
    std::vector<const Expression*> elements_;
};

class ReplicatedAssignmentPatternExpression final
    : public ExpressionOf<ExpressionKind::ReplicatedAssignmentPattern> {
public:
    ReplicatedAssignmentPatternExpression(const Type& type, const Expression& count,
                                          std::vector<const Expression*> elements, const SyntaxNode* syntax,
                                          SourceRange range)
        : ExpressionOf(type, syntax, range), count_(&count), elements_(std::move(elements)) {}
    const Expression& count() const { return *count_; }
    // The written elements (not replicated).
    std::span<const Expression* const> elements() const { return elements_; }

private:
    const Expression* count_;
    std::vector<const Expression*> elements_;
};

// ---- other kinds ----
// The placeholder on the right of an output/inout argument assignment.
class EmptyArgumentExpression final : public ExpressionOf<ExpressionKind::EmptyArgument> {
public:
    explicit EmptyArgumentExpression(const Type& type) : ExpressionOf(type, nullptr, {}) {}
};

// A type used where an expression is expected ($bits(logic [3:0]), type parameters).
class DataTypeExpression final : public ExpressionOf<ExpressionKind::DataType> {
public:
    DataTypeExpression(const Type& type, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range) {}
};

class MinTypMaxExpression final : public ExpressionOf<ExpressionKind::MinTypMax> {
public:
    MinTypMaxExpression(const Type& type, const Expression& min, const Expression& typ, const Expression& max,
                        const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), min_(&min), typ_(&typ), max_(&max) {}
    const Expression& min() const { return *min_; }
    // The selected value (typical).
    const Expression& typ() const { return *typ_; }
    const Expression& max() const { return *max_; }

private:
    const Expression* min_;
    const Expression* typ_;
    const Expression* max_;
};

// `new [size]` or `new [size](init)` for a dynamic array (IEEE 1800 7.5.1); its type is the
// dynamic array type of the target it is assigned to.
class NewArrayExpression final : public ExpressionOf<ExpressionKind::NewArray> {
public:
    NewArrayExpression(const Type& type, const Expression& size, const Expression* initializer,
                       const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), size_(&size), init_(initializer) {}
    const Expression& size() const { return *size_; }
    const Expression* initializer() const { return init_; }

private:
    const Expression* size_;
    const Expression* init_;
};

// `new` or `new(args)` creating a class object (IEEE 1800 8.7), or `super.new(args)` in a
// constructor (8.15). Its type is the class handle type of the target it is assigned to (the
// base class for `super.new`). `constructor()` is the call of the class's `new` method with its
// arguments bound (its `this_object()` is null), or null when neither the class nor a base
// class declares one.
class NewClassExpression final : public ExpressionOf<ExpressionKind::NewClass> {
public:
    NewClassExpression(const Type& type, const Expression* constructor, bool is_super_new, const SyntaxNode* syntax,
                       SourceRange range)
        : ExpressionOf(type, syntax, range), constructor_(constructor), super_(is_super_new) {}
    const Expression* constructor() const { return constructor_; }
    bool is_super_new() const { return super_; }

private:
    const Expression* constructor_;
    bool super_;
};

// `new handle`: a shallow copy of a class object (IEEE 1800 8.12).
class CopyClassExpression final : public ExpressionOf<ExpressionKind::CopyClass> {
public:
    CopyClassExpression(const Type& type, const Expression& source, const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), source_(&source) {}
    const Expression& source() const { return *source_; }

private:
    const Expression* source_;
};

// `cg = new;` or `cg = new(args)` for a covergroup handle (IEEE 1800 19.4); the arguments are
// bound self-determined (covergroup formals are kept as syntax).
class NewCovergroupExpression final : public ExpressionOf<ExpressionKind::NewCovergroup> {
public:
    NewCovergroupExpression(const Type& type, std::vector<const Expression*> arguments, const SyntaxNode* syntax,
                            SourceRange range)
        : ExpressionOf(type, syntax, range), arguments_(std::move(arguments)) {}
    std::span<const Expression* const> arguments() const { return arguments_; }

private:
    std::vector<const Expression*> arguments_;
};

// `tagged Member expr` for a tagged union (IEEE 1800 11.9); `value()` is null for a void member.
class TaggedUnionExpression final : public ExpressionOf<ExpressionKind::TaggedUnion> {
public:
    TaggedUnionExpression(const Type& type, const StructField& member, const Expression* value,
                          const SyntaxNode* syntax, SourceRange range)
        : ExpressionOf(type, syntax, range), member_(&member), value_(value) {}
    const StructField& member() const { return *member_; }
    const Expression* value() const { return value_; }

private:
    const StructField* member_;
    const Expression* value_;
};

// `expr dist { range := weight, range :/ weight }` (IEEE 1800 18.5.4).
class DistExpression final : public ExpressionOf<ExpressionKind::Dist> {
public:
    struct Item {
        const Expression* range = nullptr;   // a value or a ValueRange
        const Expression* weight = nullptr;  // null when not written
        bool per_range = false;              // ":/" (weight shared by the range)
    };
    DistExpression(const Type& type, const Expression& left, std::vector<Item> items, const SyntaxNode* syntax,
                   SourceRange range)
        : ExpressionOf(type, syntax, range), left_(&left), items_(std::move(items)) {}
    const Expression& left() const { return *left_; }
    std::span<const Item> items() const { return items_; }

private:
    const Expression* left_;
    std::vector<Item> items_;
};

// Bind `syntax` as a self-determined expression in `context` (see bind_context.hpp), then
// apply the context's target type if it has one (assignment-like conversion). Errors go to
// the context's diagnostics; the result is never null (Invalid or error-typed on failure).
const Expression& bind_expression(const SyntaxNode& syntax, const BindContext& context);

}  // namespace korvel::sv
