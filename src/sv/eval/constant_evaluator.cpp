/*
 * Evaluates bound SystemVerilog expressions to constants and attaches results to the tree nodes.
 * evaluate_constant wants a value and reports failures; fold_constants silently tries foldable
 * nodes from the leaves up. Both enter eval, which checks the failure flag, an attached constant
 * and the step count, then dispatches on the node kind to handlers that call eval again for their
 * operands. Writes to locals resolve the destination with lvalue, then use load and store. An
 * unset value means no result, failed_ stops the whole run, and a changed problems_ count keeps a
 * result from being attached.
 */
#include "sv/eval/constant_evaluator.hpp"

#include <cmath>
#include <cstring>
#include <functional>

#include "sv/binding/system_subroutines.hpp"
#include "sv/eval/bitstream.hpp"
#include "sv/binding/value_helpers.hpp"

namespace korvel::sv {

using namespace value_detail;

namespace {

ConstantValue logic_value(Logic l) { return ConstantValue(SvInt::from_logic(l)); }

// `bits` placed at the most significant end of `width` bits, zeros below.
SvInt left_justify(const SvInt& bits, uint32_t width) {
    // Input that already fills the width comes back untouched, even when it is wider, so a caller
    // that needs an exact width still has to cut it down.
    if (width <= bits.get_bit_width()) return bits;
    // Extending by n bits and then shifting left by n pushes the filler out at the top and leaves
    // zeros below. For 4'b1010 and width 8 the value grows to 8 bits and moves up by 4, giving
    // 8'b10100000.
    return bits.with_signed(false).extend(width, false).shl(uint64_t(width - bits.get_bit_width()));
}

}  // namespace

// Builds the value a variable of this type holds before any assignment, recursing through arrays
// and structs. It also serves as the result of reads that miss, such as an index out of range, so
// its shape has to match what the select and member handlers expect for the type.
ConstantValue default_value(const Type& type) {
    const Type& t = type.get_canonical_type();
    // Four-state integral types start as all X and two-state ones as zero; the sign is taken from
    // the type so that later arithmetic sees the right signedness.
    if (t.is_integral())
        return ConstantValue(SvInt::filled(t.get_bit_width(), t.is_four_state() ? Logic::X : Logic::Zero, t.is_signed()));
    if (t.is_floating()) {
        if (t.get_bit_width() == 32) return ConstantValue(ShortReal{0});
        return ConstantValue(0.0);
    }
    if (t.is_string()) return ConstantValue(std::string());
    if (auto* a = t.as_if<FixedSizeUnpackedArrayType>()) {
        UnpackedElements e;
        // The element default is built once and then copied for the whole range, so a large array
        // costs one recursion per dimension rather than one per element.
        ConstantValue element = default_value(a->element_type());
        e.elements.assign(a->range().width(), element);
        return ConstantValue(std::move(e));
    }
    if (t.is_dynamic_array()) return ConstantValue(UnpackedElements{});
    if (t.is_queue()) return ConstantValue(QueueValue{});
    if (t.is_associative_array()) return ConstantValue(MapValue{});
    if (auto* s = t.as_if<StructUnionType>()) {
        // An unpacked union starts without a stored member. eval_member then finds nothing to
        // return and falls back to the default of the field being read.
        if (t.is_unpacked_union()) return ConstantValue(UnionValue{});
        UnpackedElements e;
        // Defaults are pushed in declaration order because eval_member and lvalue find a field by
        // its field_index in this vector.
        for (const StructField& f : s->fields()) e.elements.push_back(default_value(*f.type));
        return ConstantValue(std::move(e));
    }
    // Whatever reaches this point is neither a number, a string nor an aggregate handled above,
    // and gets null.
    return ConstantValue(NullValue{});
}

// Converts by the kind of the target first and by the kind of the value second. An unset input
// passes through, and a pairing with no rule, such as an array to an integral type, gives an unset
// value instead of a diagnostic; the caller decides whether that matters.
ConstantValue convert_value(const ConstantValue& value, const Type& from, const Type& to) {
    if (value.bad()) return value;
    const Type& t = to.get_canonical_type();
    const Type& f = from.get_canonical_type();
    if (t.is_void()) return value;
    if (t.is_integral()) {
        // Sign treatment is requested from fit only when source and target types are both signed;
        // if either one is unsigned, the value is handled as unsigned.
        if (value.is_integer()) return ConstantValue(fit(value.integer(), t, f.is_signed() && t.is_signed()));
        if (auto d = as_real(value)) return ConstantValue(SvInt::from_double(*d, t.get_bit_width(), t.is_signed()));
        if (value.is_string()) return ConstantValue(fit(string_to_int(value.str()), t, false));
        return ConstantValue();
    }
    if (t.is_floating()) {
        std::optional<double> d;
        // The signedness of the source type decides how the bits read as a number: 8'hFF becomes
        // -1.0 from a signed type and 255.0 from an unsigned one.
        if (value.is_integer()) d = value.integer().with_signed(f.is_signed()).to_double();
        else d = as_real(value);
        if (!d) return ConstantValue();
        if (t.get_bit_width() == 32) return ConstantValue(ShortReal{float(*d)});
        return ConstantValue(*d);
    }
    if (t.is_string()) {
        if (value.is_string()) return value;
        if (value.is_integer()) return ConstantValue(int_to_string(value.integer()));
        return ConstantValue();
    }
    // Other targets, such as unpacked arrays and class handles, take the value unchanged, so its
    // shape must already suit the target.
    return value;
}

ConstantEvaluator::ConstantEvaluator(BindEnvironment& env, EvalMode mode, Diagnostics* diags)
    : env_(env), mode_(mode), diags_(diags) {}

// Names the kinds whose results eval attaches when attach_all_ is off. Among calls, just system
// calls qualify. The list in fold_walk has to agree with this one, because fold_walk throws away
// the returned value and relies on eval to attach it.
bool ConstantEvaluator::is_foldable_kind(const Expression& e) const {
    switch (e.kind) {
    case ExpressionKind::UnaryOp:
    case ExpressionKind::BinaryOp:
    case ExpressionKind::RangeSelect:
    case ExpressionKind::ConditionalOp:
    case ExpressionKind::Conversion:
    case ExpressionKind::Concatenation:
    case ExpressionKind::Replication:
        return true;
    case ExpressionKind::Call:
        return e.as<CallExpression>().is_system_call();
    default:
        return false;
    }
}

// The first failure is the one reported; later ones, usually consequences of it, stay silent
// because failed_ is already set. Fold mode still sets the flag but adds no diagnostic. The unset
// return value lets a handler fail and return in one statement.
ConstantValue ConstantEvaluator::fail(const Expression& where, DiagCode code) {
    if (!failed_ && diags_ && mode_ == EvalMode::Constant) diags_->add(code, where.source_range());
    failed_ = true;
    return ConstantValue();
}

// Counts one unit of work and ends the evaluation when the limit is passed, which is what stops
// endless recursion or loops. With max_steps at 100, the hundredth call still succeeds and the
// next one fails.
bool ConstantEvaluator::step(SourceRange r) {
    if (++steps_ <= env_.limits.max_steps) return true;
    // A separate flag guards the message, so the limit is reported once however many callers run
    // into it while unwinding.
    if (!limit_reported_) {
        limit_reported_ = true;
        if (diags_ && mode_ == EvalMode::Constant) {
            // Without a usable range the diagnostic is still added, with an empty location, so
            // that the stop doesn't go unexplained.
            auto& d = r.valid() ? diags_->add(DiagCode::ConstEvalStepLimit, r)
                                : diags_->add(DiagCode::ConstEvalStepLimit, SourceLocation());
            d << env_.limits.max_steps;
        }
    }
    failed_ = true;
    return false;
}

ConstantValue* ConstantEvaluator::find_local(const void* key) {
    // Just the innermost frame is searched, so a called function can't see its caller's variables.
    // No active frame or a null key counts as not found. The returned pointer gives direct access
    // to the stored value, and lvalue uses it for writes.
    if (frames_.empty() || !key) return nullptr;
    auto& locals = frames_.back().locals;
    auto it = locals.find(key);
    return it == locals.end() ? nullptr : &it->second;
}

// The single way into evaluation for handlers and entry points alike. The order of the checks
// matters: a failed run stops at once, a broken node fails the run, and an attached constant is
// returned before a step is counted.
ConstantValue ConstantEvaluator::eval(const Expression& expr) {
    if (failed_) return ConstantValue();
    if (expr.bad()) {
        // Binding already reported why (e.g. an undeclared name in a constant function body).
        failed_ = true;
        return ConstantValue();
    }
    // An attached value holds inside a function body too. Values are attached only while no frame
    // is active, and at that time no local variable can have influenced them.
    if (const ConstantValue* c = expr.get_constant()) return *c;
    if (!step(expr.source_range())) return ConstantValue();
    // Comparing the count before and after covers the entire subtree. An out-of-range select deep
    // inside therefore keeps its ancestors from being attached too, while siblings that finished
    // without a problem keep their values.
    uint64_t problems_before = problems_;
    ConstantValue v = eval_inner(expr);
    bool clean = problems_ == problems_before && !v.bad() && !failed_;
    // Inside a call the same node can have a different value on each pass, so nothing is attached
    // while a frame is active. The const_cast is needed because the tree is passed as const while
    // the node also serves as the cache for its own result.
    if (clean && frames_.empty() && (attach_all_ || is_foldable_kind(expr)))
        const_cast<Expression&>(expr).set_constant(v);
    return v;
}

// Dispatches on the node kind. In Fold mode a kind that can't be evaluated gives a plain unset
// value, since it is normal for parts of an expression to vary at run time; in Constant mode the
// same kind goes to not_constant.
ConstantValue ConstantEvaluator::eval_inner(const Expression& e) {
    switch (e.kind) {
    case ExpressionKind::IntegerLiteral:
        return ConstantValue(e.as<IntegerLiteral>().value());
    case ExpressionKind::RealLiteral:
        return ConstantValue(e.as<RealLiteral>().value());
    case ExpressionKind::UnbasedUnsizedIntegerLiteral:
        return ConstantValue(e.as<UnbasedUnsizedIntegerLiteral>().value());
    case ExpressionKind::StringLiteral: {
        auto& s = e.as<StringLiteral>();
        // The same literal has two forms: text where the context made it a string, and packed
        // character bits where it is used as an integral value.
        if (e.type().is_string()) return ConstantValue(s.value());
        return ConstantValue(s.int_value());
    }
    case ExpressionKind::NullLiteral:
        return ConstantValue(NullValue{});
    case ExpressionKind::UnboundedLiteral:
        return ConstantValue(UnboundedValue{});
    case ExpressionKind::NamedValue:
        return eval_named(e.as<NamedValueExpression>());
    case ExpressionKind::HierarchicalValue: {
        auto& h = e.as<HierarchicalValueExpression>();
        // A hierarchical name gives its value only in Constant mode, and only if the environment
        // allows it and the symbol has one. Folding leaves it unset whatever the symbol holds.
        if (h.symbol_value() && (env_.allow_hierarchical_const || mode_ == EvalMode::Fold)) {
            if (mode_ == EvalMode::Fold) return ConstantValue();  // not an IEEE 11.2.1 primary
            return *h.symbol_value();
        }
        if (mode_ == EvalMode::Fold) return ConstantValue();
        return not_constant(e);
    }
    case ExpressionKind::UnaryOp:
        return eval_unary(e.as<UnaryExpression>());
    case ExpressionKind::BinaryOp:
        return eval_binary(e.as<BinaryExpression>());
    case ExpressionKind::ConditionalOp:
        return eval_conditional(e.as<ConditionalExpression>());
    case ExpressionKind::Inside:
        return eval_inside(e.as<InsideExpression>());
    case ExpressionKind::Assignment:
        return eval_assignment(e.as<AssignmentExpression>());
    case ExpressionKind::Concatenation:
        return eval_concat(e.as<ConcatenationExpression>());
    case ExpressionKind::Replication:
        return eval_replication(e.as<ReplicationExpression>());
    case ExpressionKind::Streaming:
        return eval_streaming(e.as<StreamingConcatenationExpression>());
    case ExpressionKind::ElementSelect:
        return eval_element_select(e.as<ElementSelectExpression>());
    case ExpressionKind::RangeSelect:
        return eval_range_select(e.as<RangeSelectExpression>());
    case ExpressionKind::MemberAccess:
        return eval_member(e.as<MemberAccessExpression>());
    case ExpressionKind::Call:
        return eval_call(e.as<CallExpression>());
    case ExpressionKind::Conversion:
        return eval_conversion(e.as<ConversionExpression>());
    case ExpressionKind::SimpleAssignmentPattern:
        return eval_simple_pattern(e.as<SimpleAssignmentPatternExpression>());
    case ExpressionKind::StructuredAssignmentPattern:
        return eval_structured_pattern(e.as<StructuredAssignmentPatternExpression>());
    case ExpressionKind::ReplicatedAssignmentPattern:
        return eval_replicated_pattern(e.as<ReplicatedAssignmentPatternExpression>());
    case ExpressionKind::MinTypMax:
        return eval(e.as<MinTypMaxExpression>().typ());
    case ExpressionKind::LValueReference:
        // Stands for the current value of the target of a compound assignment. eval_assignment
        // pushes that value before it evaluates the right side, so the top of the stack belongs to
        // the innermost assignment.
        if (!lvalue_stack_.empty()) return lvalue_stack_.back();
        return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
    case ExpressionKind::EmptyArgument:
        if (empty_argument_) return *empty_argument_;
        return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
    default:
        return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
    }
}

ConstantValue ConstantEvaluator::eval_named(const NamedValueExpression& e) {
    // Locals come before the symbol's own value, so a variable or argument of the running function
    // is read from its frame.
    if (ConstantValue* local = find_local(e.storage_key())) return *local;
    if (const ConstantValue* v = e.symbol_value()) {
        if (v->bad()) {
            // A parameter or enum value without a value: why was reported at its declaration.
            failed_ = true;
            return ConstantValue();
        }
        return *v;
    }
    if (mode_ == EvalMode::Fold) return ConstantValue();
    return not_constant(e);
}

// Increments and decrements change a local and are handled first; the other operators just
// compute. Operands that are not integers take a short real path, and an operator with no meaning
// for a real returns unset.
ConstantValue ConstantEvaluator::eval_unary(const UnaryExpression& e) {
    UnaryOperator op = e.op();
    if (op == UnaryOperator::Preincrement || op == UnaryOperator::Predecrement ||
        op == UnaryOperator::Postincrement || op == UnaryOperator::Postdecrement) {
        // Folding must not change state, so it leaves before the operand is resolved.
        if (mode_ == EvalMode::Fold) return ConstantValue();
        LRef ref;
        if (!lvalue(e.operand(), ref)) return ConstantValue();
        ConstantValue old = load(ref);
        if (old.bad()) return old;
        bool inc = op == UnaryOperator::Preincrement || op == UnaryOperator::Postincrement;
        ConstantValue now;
        if (old.is_integer()) {
            // The one is built with the operand's own width and sign, so that the sum keeps the
            // shape of the variable it is stored back into.
            SvInt one(old.integer().get_bit_width(), 1, old.integer().is_signed());
            now = ConstantValue(inc ? old.integer() + one : old.integer() - one);
        } else if (auto d = as_real(old)) {
            now = ConstantValue(inc ? *d + 1 : *d - 1);
        } else {
            return not_constant(e);
        }
        if (!store(ref, now)) return ConstantValue();
        bool pre = op == UnaryOperator::Preincrement || op == UnaryOperator::Predecrement;
        // The old value was copied before the store, so the postfix forms can still return it.
        // With i at 4, i++ returns 4 and ++i returns 5, and both leave 5 behind.
        return pre ? now : old;
    }
    ConstantValue v = eval(e.operand());
    if (v.bad()) return v;
    if (!v.is_integer()) {
        auto d = as_real(v);
        if (!d) return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
        switch (op) {
        case UnaryOperator::Plus: return v;
        // Negating a shortreal stays a shortreal; going through the double would change the kind
        // of the value.
        case UnaryOperator::Minus: return v.is_shortreal() ? ConstantValue(ShortReal{-v.shortreal()}) : ConstantValue(-*d);
        case UnaryOperator::LogicalNot: return logic_value(*d == 0 ? Logic::One : Logic::Zero);
        default: return ConstantValue();
        }
    }
    const SvInt& x = v.integer();
    SvInt r;
    switch (op) {
    case UnaryOperator::Plus: r = x; break;
    case UnaryOperator::Minus: r = -x; break;
    case UnaryOperator::BitwiseNot: r = ~x; break;
    case UnaryOperator::BitwiseAnd: r = SvInt::from_logic(x.reduction_and()); break;
    case UnaryOperator::BitwiseOr: r = SvInt::from_logic(x.reduction_or()); break;
    case UnaryOperator::BitwiseXor: r = SvInt::from_logic(x.reduction_xor()); break;
    case UnaryOperator::BitwiseNand: r = SvInt::from_logic(x.reduction_nand()); break;
    case UnaryOperator::BitwiseNor: r = SvInt::from_logic(x.reduction_nor()); break;
    case UnaryOperator::BitwiseXnor: r = SvInt::from_logic(x.reduction_xnor()); break;
    case UnaryOperator::LogicalNot: r = SvInt::from_logic(x.logical_not()); break;
    default: return ConstantValue();
    }
    // Reductions and logical not give a single bit here; fit then brings the result to the type
    // that binding chose for the expression.
    return ConstantValue(fit(r, e.type(), r.is_signed()));
}

// Tries the operand kinds in a fixed order: logical operators on truth values, then strings, then
// reals and other non-integers, then integers. Each stage returns before the next, so the integer
// part at the end can read both operands as SvInt without checking again.
ConstantValue ConstantEvaluator::eval_binary(const BinaryExpression& e) {
    BinaryOperator op = e.op();
    // Short-circuit forms still evaluate both sides when folding so that constant operands
    // below a non-constant one get their values.
    ConstantValue l = eval(e.left());
    if (l.bad() && mode_ == EvalMode::Constant) return l;
    // In Constant mode a false left side settles the result, and the right side isn't evaluated at
    // all. This lets a guard protect an operand that would fail or recurse. An unknown left side
    // decides nothing and goes on to the right.
    if (op == BinaryOperator::LogicalAnd && !l.bad() && truth(l) == Logic::Zero && mode_ == EvalMode::Constant)
        return logic_value(Logic::Zero);
    if (op == BinaryOperator::LogicalOr && !l.bad() && truth(l) == Logic::One && mode_ == EvalMode::Constant)
        return logic_value(Logic::One);
    ConstantValue r = eval(e.right());
    if (l.bad() || r.bad()) return ConstantValue();
    const Type& type = e.type();

    switch (op) {
    case BinaryOperator::LogicalAnd: return logic_value(logic_and(truth(l), truth(r)));
    case BinaryOperator::LogicalOr: return logic_value(logic_or(truth(l), truth(r)));
    // Implication is computed as not-left or right, so a false left side gives 1 whatever the
    // right side is: for 0 -> 0, logic_or(1, 0) is 1.
    case BinaryOperator::LogicalImplication: return logic_value(logic_or(logic_not(truth(l)), truth(r)));
    case BinaryOperator::LogicalEquivalence: {
        Logic a = truth(l), b = truth(r);
        // Equivalence is the inverse of exclusive or: two operands of equal truth, say 1 and 1,
        // give xor 0 and thus 1.
        return logic_value(logic_not(logic_xor(a, b)));
    }
    default: break;
    }

    // A string compares only with another string; a mix gives no value. The sign of compare drives
    // the six relations, and case equality means the same as plain equality here because
    // characters have no unknown bits.
    if (l.is_string() || r.is_string()) {
        if (!l.is_string() || !r.is_string()) return ConstantValue();
        int c = l.str().compare(r.str());
        bool result;
        switch (op) {
        case BinaryOperator::Equality: case BinaryOperator::CaseEquality: result = c == 0; break;
        case BinaryOperator::Inequality: case BinaryOperator::CaseInequality: result = c != 0; break;
        case BinaryOperator::LessThan: result = c < 0; break;
        case BinaryOperator::LessThanEqual: result = c <= 0; break;
        case BinaryOperator::GreaterThan: result = c > 0; break;
        case BinaryOperator::GreaterThanEqual: result = c >= 0; break;
        default: return ConstantValue();
        }
        return logic_value(result ? Logic::One : Logic::Zero);
    }

    // One real operand is enough to get here, and the other is converted by as_real, so 1 + 0.5 is
    // computed in double as 1.5.
    if (!l.is_integer() || !r.is_integer()) {
        // Real arithmetic and comparison.
        auto a = as_real(l), b = as_real(r);
        // Values that aren't numbers, such as null handles and whole arrays, support equality and
        // inequality through the comparison of ConstantValue, and nothing else.
        if (!a || !b) {
            if (op == BinaryOperator::Equality || op == BinaryOperator::CaseEquality)
                return logic_value(l == r ? Logic::One : Logic::Zero);
            if (op == BinaryOperator::Inequality || op == BinaryOperator::CaseInequality)
                return logic_value(l == r ? Logic::Zero : Logic::One);
            return ConstantValue();
        }
        auto result_real = [&](double d) {
            // Infinity and NaN are refused as constants: 1.0 / 0.0 is infinite, so it ends the
            // evaluation with RealConstantNotFinite rather than passing the value on.
            if (!std::isfinite(d)) return fail(e, DiagCode::RealConstantNotFinite);
            if (type.get_canonical_type().is_floating() && type.get_bit_width() == 32)
                return ConstantValue(ShortReal{float(d)});
            return ConstantValue(d);
        };
        auto cmp = [&](bool c) { return logic_value(c ? Logic::One : Logic::Zero); };
        switch (op) {
        case BinaryOperator::Add: return result_real(*a + *b);
        case BinaryOperator::Subtract: return result_real(*a - *b);
        case BinaryOperator::Multiply: return result_real(*a * *b);
        case BinaryOperator::Divide: return result_real(*a / *b);
        case BinaryOperator::Power: return result_real(std::pow(*a, *b));
        case BinaryOperator::Equality: case BinaryOperator::CaseEquality: return cmp(*a == *b);
        case BinaryOperator::Inequality: case BinaryOperator::CaseInequality: return cmp(*a != *b);
        case BinaryOperator::LessThan: return cmp(*a < *b);
        case BinaryOperator::LessThanEqual: return cmp(*a <= *b);
        case BinaryOperator::GreaterThan: return cmp(*a > *b);
        case BinaryOperator::GreaterThanEqual: return cmp(*a >= *b);
        default: return ConstantValue();
        }
    }

    const SvInt& a = l.integer();
    const SvInt& b = r.integer();
    SvInt out;
    switch (op) {
    case BinaryOperator::Add: out = a + b; break;
    case BinaryOperator::Subtract: out = a - b; break;
    case BinaryOperator::Multiply: out = a * b; break;
    case BinaryOperator::Divide:
    case BinaryOperator::Mod:
        if (b.is_zero()) {
            // An integer division by zero doesn't stop the evaluation. The operation still runs
            // and its result is returned, but it is marked as a problem, so no node above it gets
            // the value attached, and Constant mode adds a diagnostic.
            problem();
            if (diags_ && mode_ == EvalMode::Constant) diags_->add(DiagCode::DivideByZero, e.source_range());
        }
        out = op == BinaryOperator::Divide ? a / b : a % b;
        break;
    case BinaryOperator::BinaryAnd: out = a & b; break;
    case BinaryOperator::BinaryOr: out = a | b; break;
    case BinaryOperator::BinaryXor: out = a ^ b; break;
    case BinaryOperator::BinaryXnor: out = a.xnor(b); break;
    case BinaryOperator::Equality: out = SvInt::from_logic(a.eq(b)); break;
    case BinaryOperator::Inequality: out = SvInt::from_logic(a.ne(b)); break;
    case BinaryOperator::CaseEquality: out = SvInt::from_logic(a.case_eq(b) ? Logic::One : Logic::Zero); break;
    case BinaryOperator::CaseInequality: out = SvInt::from_logic(a.case_ne(b) ? Logic::One : Logic::Zero); break;
    case BinaryOperator::GreaterThanEqual: out = SvInt::from_logic(a.ge(b)); break;
    case BinaryOperator::GreaterThan: out = SvInt::from_logic(a.gt(b)); break;
    case BinaryOperator::LessThanEqual: out = SvInt::from_logic(a.le(b)); break;
    case BinaryOperator::LessThan: out = SvInt::from_logic(a.lt(b)); break;
    case BinaryOperator::WildcardEquality: out = SvInt::from_logic(a.wildcard_eq(b)); break;
    case BinaryOperator::WildcardInequality: out = SvInt::from_logic(a.wildcard_ne(b)); break;
    case BinaryOperator::LogicalShiftLeft:
    case BinaryOperator::ArithmeticShiftLeft: out = a.shl(b); break;
    case BinaryOperator::LogicalShiftRight: out = a.lshr(b); break;
    case BinaryOperator::ArithmeticShiftRight: out = a.ashr(b); break;
    case BinaryOperator::Power: out = a.pow(b); break;
    default: return ConstantValue();
    }
    // Comparisons leave one bit in out and arithmetic leaves the operands' width, so fit brings
    // both to the type of the expression.
    return ConstantValue(fit(out, type, out.is_signed()));
}

// With a known condition in Constant mode only the chosen branch is evaluated. Recursive constant
// functions depend on this, since their ending condition is often a conditional operator;
// evaluating both branches would recurse until the step limit.
ConstantValue ConstantEvaluator::eval_conditional(const ConditionalExpression& e) {
    if (e.conditions().empty()) return ConstantValue();
    ConstantValue c = eval(*e.conditions()[0].expr);
    if (c.bad() && mode_ == EvalMode::Constant) return c;
    // An unset condition, possible here only when folding, is treated as unknown so that both
    // branches are still visited.
    Logic t = c.bad() ? Logic::X : truth(c);
    if (mode_ == EvalMode::Fold || t == Logic::X) {
        // Both branches (folding evaluates everything it can; an unknown condition merges).
        ConstantValue a = eval(e.left());
        ConstantValue b = eval(e.right());
        // A known condition can settle the result although the other branch has no value. For 1 ?
        // 5 : sig with sig not constant, b is unset, t is One, and a, which is 5, is returned.
        if (c.bad() || a.bad() || b.bad()) {
            if (!c.bad() && t == Logic::One) return a;
            if (!c.bad() && t == Logic::Zero) return b;
            return ConstantValue();
        }
        if (t == Logic::One) return a;
        if (t == Logic::Zero) return b;
        // With an unknown condition, integer branches are merged into one value. Other kinds can't
        // be merged bit by bit: equal branches keep their value and different ones give the
        // default of the result type.
        if (a.is_integer() && b.is_integer())
            return ConstantValue(fit(SvInt::conditional(Logic::X, a.integer(), b.integer()), e.type(), false));
        if (a == b) return a;
        return default_value(e.type());
    }
    return t == Logic::One ? eval(e.left()) : eval(e.right());
}

ConstantValue ConstantEvaluator::eval_inside(const InsideExpression& e) {
    ConstantValue l = eval(e.left());
    if (l.bad()) return l;
    Logic result = Logic::Zero;
    auto merge = [&](Logic m) {
        // Works as a four-state or over the list: a match wins for good, and an unknown result
        // replaces only a plain mismatch. Results of X, 0, 1 end as 1, while X, 0 end as X.
        if (m == Logic::One) result = Logic::One;
        else if (m == Logic::X && result == Logic::Zero) result = Logic::X;
    };
    auto match_value = [&](const ConstantValue& v) -> Logic {
        // The list item is the right operand of the wildcard comparison, the side whose unknown
        // bits act as wildcards in SystemVerilog, so the two operands can't be swapped.
        if (l.is_integer() && v.is_integer()) return l.integer().wildcard_eq(v.integer());
        if (auto a = as_real(l), b = as_real(v); a && b) return *a == *b ? Logic::One : Logic::Zero;
        return l == v ? Logic::One : Logic::Zero;
    };
    for (const Expression* item : e.range_list()) {
        if (auto* vr = item->as_if<ValueRangeExpression>()) {
            ConstantValue lo = eval(vr->left());
            ConstantValue hi = eval(vr->right());
            if (lo.bad() || hi.bad()) return ConstantValue();
            if (l.is_integer() && lo.is_integer() && hi.is_integer()) {
                // Both bounds are inclusive, and an unknown bit in a bound can make the result
                // unknown. For 5 inside {[1:10]}, both comparisons give 1 and so does their and.
                merge(logic_and(l.integer().ge(lo.integer()), l.integer().le(hi.integer())));
            } else if (auto x = as_real(l), a = as_real(lo), b = as_real(hi); x && a && b) {
                merge(*x >= *a && *x <= *b ? Logic::One : Logic::Zero);
            }
            continue;
        }
        ConstantValue v = eval(*item);
        if (v.bad()) return v;
        // An array or queue in the list stands for its elements, one level deep, each compared as
        // if it were listed by itself.
        if (v.is_unpacked() || v.is_queue()) {
            for (const ConstantValue& el : v.elements()) merge(match_value(el));
        } else {
            merge(match_value(v));
        }
    }
    return logic_value(result);
}

// Resolves the target first, then evaluates the right side, then stores. Folding returns before
// any of this, so it has no side effects. Nonblocking and timed assignments depend on simulation
// time and are never constant.
ConstantValue ConstantEvaluator::eval_assignment(const AssignmentExpression& e) {
    if (mode_ == EvalMode::Fold) return ConstantValue();
    if (e.is_non_blocking() || e.timing()) return not_constant(e);
    LRef ref;
    if (!lvalue(e.left(), ref)) return ConstantValue();
    // For a compound assignment the right side refers to the old target value through an
    // LValueReference. With a at 4, a += 3 pushes 4, the right side gives 7, and 7 is stored. A
    // stack is used because the right side may hold another compound assignment.
    if (e.is_compound()) lvalue_stack_.push_back(load(ref));
    ConstantValue v = eval(e.right());
    // The pop comes before the check for an unset value, so the stack stays balanced on failure
    // too.
    if (e.is_compound()) lvalue_stack_.pop_back();
    if (v.bad()) return v;
    if (!store(ref, v)) return ConstantValue();
    return v;
}

// The result type selects one of three meanings: text joined end to end, elements gathered into an
// array or queue, or bits joined into one integral value.
ConstantValue ConstantEvaluator::eval_concat(const ConcatenationExpression& e) {
    const Type& t = e.type().get_canonical_type();
    std::vector<ConstantValue> values;
    bool bad = false;
    for (const Expression* op : e.operands()) {
        values.push_back(eval(*op));
        if (values.back().bad()) {
            bad = true;
            // Constant mode stops at the first operand without a value; folding goes on so that
            // the remaining operands can still get their own constants.
            if (mode_ == EvalMode::Constant) return ConstantValue();
        }
    }
    if (bad) return ConstantValue();
    if (t.is_string()) {
        std::string s;
        for (auto& v : values) {
            if (!v.is_string()) return ConstantValue();
            s += v.str();
        }
        return ConstantValue(std::move(s));
    }
    if (t.is_unpacked_array()) {
        std::vector<ConstantValue> elements;
        for (size_t i = 0; i < values.size(); ++i) {
            const ConstantValue& v = values[i];
            // An operand whose type matches the result is spliced in element by element, and any
            // other becomes a single element. With q holding 1 and 2, {q, 3} gives the three
            // elements 1, 2, 3.
            if ((v.is_unpacked() || v.is_queue()) && e.operands()[i]->type().is_matching(e.type()))
                elements.insert(elements.end(), v.elements().begin(), v.elements().end());
            else
                elements.push_back(v);
        }
        if (t.is_queue()) return ConstantValue(QueueValue{std::move(elements)});
        return ConstantValue(UnpackedElements{std::move(elements)});
    }
    std::vector<SvInt> parts;
    for (auto& v : values) {
        if (!v.is_integer()) return ConstantValue();
        parts.push_back(v.integer());
    }
    return ConstantValue(fit(SvInt::concat(parts), e.type(), false));
}

ConstantValue ConstantEvaluator::eval_replication(const ReplicationExpression& e) {
    ConstantValue n = eval(e.count());
    ConstantValue v = eval(e.concat());
    auto count = as_index(n);
    // Zero, negative and unusable counts all give no value. as_index has already run by now, so it
    // has to cope with an unset count.
    if (n.bad() || v.bad() || !count || *count <= 0) return ConstantValue();
    if (v.is_string()) {
        std::string s;
        for (int64_t i = 0; i < *count; ++i) s += v.str();
        return ConstantValue(std::move(s));
    }
    if (!v.is_integer()) return ConstantValue();
    return ConstantValue(fit(v.integer().replicate(uint32_t(*count)), e.type(), false));
}

// Packs the streams in order into one bit vector, then reorders its slices if asked to. The result
// isn't widened for its context here; eval_conversion does that, because a stream is aligned at
// the left.
ConstantValue ConstantEvaluator::eval_streaming(const StreamingConcatenationExpression& e) {
    std::vector<SvInt> parts;
    // Walks nested aggregates depth first, so elements contribute bits in storage order. It is a
    // std::function because a lambda held in auto can't call itself by name. A value with no bit
    // form, such as a real, fails the whole stream.
    std::function<bool(const ConstantValue&)> flatten = [&](const ConstantValue& v) {
        if (v.is_integer()) {
            parts.push_back(v.integer());
            return true;
        }
        if (v.is_unpacked() || v.is_queue()) {
            for (const ConstantValue& el : v.elements())
                if (!flatten(el)) return false;
            return true;
        }
        if (v.is_string()) {
            // An empty string adds no bits, so it is skipped rather than added as a part.
            if (!v.str().empty()) parts.push_back(string_to_int(v.str()));
            return true;
        }
        return false;
    };
    for (auto& s : e.streams()) {
        ConstantValue v = eval(s.with_expr ? *s.with_expr : *s.operand);
        if (v.bad() || !flatten(v)) return ConstantValue();
    }
    if (parts.empty()) return ConstantValue();
    SvInt bits = SvInt::concat(parts);
    // A slice size of zero keeps the order. Otherwise the slices are reversed as blocks: with size
    // 8, 16'hABCD becomes 16'hCDAB.
    if (e.slice_size() > 0) bits = bits.reverse_slices(e.slice_size());
    if (!e.type().is_integral()) return ConstantValue();
    return ConstantValue(fit(bits, e.type(), false));
}

// Reads one element from an associative array, string, unpacked array, queue or packed value. A
// miss is not an error: except for strings, which return a zero byte, it marks a problem and gives
// the element type's default, so evaluation goes on but the result isn't attached.
ConstantValue ConstantEvaluator::eval_element_select(const ElementSelectExpression& e) {
    ConstantValue v = eval(e.value());
    ConstantValue i = eval(e.selector());
    if (v.bad() || i.bad()) return ConstantValue();
    const Type& vt = e.value().type().get_canonical_type();
    if (vt.is_associative_array()) {
        if (!v.is_map()) return ConstantValue();
        // The lookup order is the stored key, then the array's own default, then the default of
        // the element type; the last of these counts as a problem.
        if (const ConstantValue* found = v.map().find(i)) return *found;
        if (const ConstantValue* d = v.map().default_value()) return *d;
        problem();
        return default_value(e.type());
    }
    auto index = as_index(i);
    if (!index) {
        problem();
        return default_value(e.type());
    }
    if (vt.is_string()) {
        if (!v.is_string()) return ConstantValue();
        if (*index < 0 || size_t(*index) >= v.str().size()) return ConstantValue(SvInt(8, 0, true));
        // The cast to uint8_t keeps a character above 127 from being sign-extended on platforms
        // where char is signed; the result is an 8-bit signed value like the byte type.
        return ConstantValue(SvInt(8, uint8_t(v.str()[size_t(*index)]), true));
    }
    if (v.is_unpacked() || v.is_queue()) {
        std::optional<size_t> pos;
        // Fixed arrays may be declared with any bounds, so the index has to be mapped to a storage
        // position through the range. Queues and dynamic arrays start at 0 and use the index
        // directly.
        if (vt.is_fixed_size_unpacked_array()) pos = element_position(vt.as<FixedSizeUnpackedArrayType>().range(), *index);
        else if (*index >= 0 && size_t(*index) < v.elements().size()) pos = size_t(*index);
        if (!pos || *pos >= v.elements().size()) {
            problem();
            return default_value(e.type());
        }
        return v.elements()[*pos];
    }
    if (!v.is_integer() || !vt.has_fixed_range()) return ConstantValue();
    ConstantRange r = vt.get_fixed_range();
    uint32_t w = e.type().get_bit_width();
    if (!r.contains(*index)) {
        problem();
        return ConstantValue(SvInt::filled(w, e.type().is_four_state() ? Logic::X : Logic::Zero, e.type().is_signed()));
    }
    // Positions count elements, not bits, so they are scaled by the element width. In logic
    // [3:0][7:0], index 2 has position 2 and width 8, which selects from bit 16, that is bits 23
    // to 16.
    SvInt bits = v.integer().select(bit_position(r, *index) * int64_t(w), w);
    return ConstantValue(fit(bits, e.type(), false));
}

// Brings the three select forms to a pair of end indices, then copies elements or extracts bits.
// The two ends may come in either order, since the code below takes the smaller position as the
// start.
ConstantValue ConstantEvaluator::eval_range_select(const RangeSelectExpression& e) {
    ConstantValue v = eval(e.value());
    ConstantValue lv = eval(e.left());
    ConstantValue rv = eval(e.right());
    if (v.bad() || lv.bad() || rv.bad()) return ConstantValue();
    auto l = as_index(lv);
    auto r = as_index(rv);
    if (!l || !r) {
        problem();
        return default_value(e.type());
    }
    int64_t msb_index = *l, lsb_index = *r;
    const Type& vt = e.value().type().get_canonical_type();
    if (e.selection_kind() != RangeSelectionKind::Simple) {
        int64_t width = *r;
        bool up = e.selection_kind() == RangeSelectionKind::IndexedUp;
        // For the indexed forms the right operand is a width. [8 +: 4] gives 8 + 4 - 1 = 11 as the
        // other end, and [11 -: 4] gives 11 - 4 + 1 = 8, so both cover 8 to 11.
        int64_t other = up ? *l + width - 1 : *l - width + 1;
        msb_index = *l;
        lsb_index = other;
    }
    if (v.is_unpacked() || v.is_queue()) {
        if (!vt.is_fixed_size_unpacked_array()) return ConstantValue();
        ConstantRange range = vt.as<FixedSizeUnpackedArrayType>().range();
        auto a = element_position(range, msb_index), b = element_position(range, lsb_index);
        if (!a || !b) {
            problem();
            return default_value(e.type());
        }
        size_t lo = std::min(*a, *b), hi = std::max(*a, *b);
        // The upper end is included, hence the + 1 for the exclusive end iterator. Both positions
        // were checked against the range above.
        std::vector<ConstantValue> out(v.elements().begin() + lo, v.elements().begin() + hi + 1);
        return ConstantValue(UnpackedElements{std::move(out)});
    }
    if (!v.is_integer() || !vt.has_fixed_range()) return ConstantValue();
    ConstantRange range = vt.get_fixed_range();
    uint32_t w = e.type().get_bit_width();
    // The element width is derived from the result type: for p[2:1] on logic [3:0][7:0], w is 16
    // and count is 2, so ew is 8. The start is min(2, 1) * 8 = 8, which selects bits 23 to 8. For
    // a plain vector ew is 1.
    uint32_t count = uint32_t(std::llabs(msb_index - lsb_index) + 1);
    uint32_t ew = count ? w / count : 1;
    // A slice that leaves the range still gives a value, but is marked so that it isn't attached.
    if (!range.contains(msb_index) || !range.contains(lsb_index)) problem();
    int64_t lsb = std::min(bit_position(range, msb_index), bit_position(range, lsb_index)) * int64_t(ew);
    return ConstantValue(fit(v.integer().select(lsb, w), e.type(), false));
}

// A struct or union value can have three shapes. Packed ones are a single integer, and the field
// is a bit slice at its offset; unpacked structs are a vector indexed by field; unpacked unions
// hold just the member written last.
ConstantValue ConstantEvaluator::eval_member(const MemberAccessExpression& e) {
    ConstantValue v = eval(e.value());
    if (v.bad() || !e.field()) return ConstantValue();
    const StructField& f = *e.field();
    if (v.is_integer()) {
        uint32_t w = f.type->get_bit_width();
        return ConstantValue(fit(v.integer().select(int64_t(f.bit_offset), w), *f.type, false));
    }
    if (v.is_unpacked()) {
        if (f.field_index >= v.elements().size()) return ConstantValue();
        return v.elements()[f.field_index];
    }
    if (v.is_union()) {
        const UnionValue& u = v.union_value();
        // Reading a member other than the active one gives that field's default instead of
        // reinterpreting the stored value.
        if (u.active_member == f.field_index && !u.value.empty()) return u.value.front();
        return default_value(*f.type);
    }
    return ConstantValue();
}

// A bitstream cast goes through a flat bit vector: the operand is packed, then cut up again to fit
// the target. Other conversions go to convert_value, apart from streams that need left alignment.
ConstantValue ConstantEvaluator::eval_conversion(const ConversionExpression& e) {
    ConstantValue v = eval(e.operand());
    if (v.bad()) return v;
    const bool stream = e.operand().kind == ExpressionKind::Streaming;
    if (e.conversion_kind() == ConversionKind::BitstreamCast) {
        std::optional<SvInt> bits = pack_bitstream(v, e.operand().type());
        if (!bits) return ConstantValue();
        // The stream's first bits must land in the target's first elements, so missing bits are
        // filled in at the right before unpacking.
        if (stream) *bits = left_justify(*bits, uint32_t(e.type().get_bitstream_width()));
        return unpack_bitstream(*bits, e.type());
    }
    // A stream narrower than its integral target is left-justified (IEEE 1800 11.4.14.1).
    if (stream && v.is_integer() && e.type().is_integral() && e.type().get_bit_width() > v.integer().get_bit_width())
        return ConstantValue(fit(left_justify(v.integer(), e.type().get_bit_width()), e.type(), false));
    return convert_value(v, e.operand().type(), e.type());
}

// Appends values in order and stops at the first one that is unset. On a false return the vector
// holds a partial list ending in that unset value, so callers drop it.
bool ConstantEvaluator::eval_elements(std::span<const Expression* const> elements, std::vector<ConstantValue>& out) {
    for (const Expression* el : elements) {
        out.push_back(eval(*el));
        if (out.back().bad()) return false;
    }
    return true;
}

// The value of an assignment pattern whose element values are known: the
// concatenation for an integral type, else a queue or an unpacked aggregate.
ConstantValue ConstantEvaluator::pattern_value(std::vector<ConstantValue> values, const Type& type) {
    const Type& t = type.get_canonical_type();
    if (t.is_integral()) {
        std::vector<SvInt> parts;
        for (auto& v : values) {
            if (!v.is_integer()) return ConstantValue();
            // Parts are joined exactly as wide as they are, so each element must already have the
            // width of its field or element type; one of a different width would shift all those
            // before it.
            parts.push_back(v.integer());
        }
        // No parts means no bits, and an integral value can't be built from that. An empty pattern
        // for a queue or unpacked type is still fine and gives an empty aggregate.
        if (parts.empty()) return ConstantValue();
        return ConstantValue(fit(SvInt::concat(parts), t, false));
    }
    if (t.is_queue()) return ConstantValue(QueueValue{std::move(values)});
    return ConstantValue(UnpackedElements{std::move(values)});
}

ConstantValue ConstantEvaluator::eval_simple_pattern(const SimpleAssignmentPatternExpression& e) {
    std::vector<ConstantValue> values;
    if (!eval_elements(e.elements(), values)) return ConstantValue();
    return pattern_value(std::move(values), e.type());
}

// The elements are taken by position, so they must already stand in field or index order; no names
// or keys are looked at here. An empty list means there is nothing to build the value from.
ConstantValue ConstantEvaluator::eval_structured_pattern(const StructuredAssignmentPatternExpression& e) {
    if (e.elements().empty()) return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
    std::vector<ConstantValue> values;
    if (!eval_elements(e.elements(), values)) return ConstantValue();
    return pattern_value(std::move(values), e.type());
}

ConstantValue ConstantEvaluator::eval_replicated_pattern(const ReplicatedAssignmentPatternExpression& e) {
    auto n = as_index(eval(e.count()));
    // Unlike a replicated concatenation, a count of zero is accepted and leads to an empty list,
    // which pattern_value turns into an empty aggregate or, for an integral type, no value.
    if (!n || *n < 0) return ConstantValue();
    std::vector<ConstantValue> one;
    if (!eval_elements(e.elements(), one)) return ConstantValue();
    std::vector<ConstantValue> values;
    // The elements are evaluated once and the results copied. '{3{1, 2}} therefore becomes 1, 2,
    // 1, 2, 1, 2.
    for (int64_t i = 0; i < *n; ++i) values.insert(values.end(), one.begin(), one.end());
    return pattern_value(std::move(values), e.type());
}

// ---- lvalues ----

bool ConstantEvaluator::lvalue(const Expression& e, LRef& out) {
    switch (e.kind) {
    case ExpressionKind::NamedValue: {
        // Just variables of the current frame can be written. A name that isn't found there, such
        // as a parameter, is rejected.
        ConstantValue* local = find_local(e.as<NamedValueExpression>().storage_key());
        if (!local) {
            not_constant(e);
            return false;
        }
        out = LRef{local, false, 0, 0, &e.type()};
        return true;
    }
    case ExpressionKind::Conversion:
        // A conversion around the target has no storage of its own, so the reference goes to the
        // operand underneath.
        return lvalue(e.as<ConversionExpression>().operand(), out);
    case ExpressionKind::ElementSelect: {
        auto& sel = e.as<ElementSelectExpression>();
        LRef base;
        if (!lvalue(sel.value(), base)) return false;
        ConstantValue iv = eval(sel.selector());
        if (iv.bad()) return false;
        const Type& vt = sel.value().type().get_canonical_type();
        // Once a reference is a bit slice, further selects keep the target and add to the bit
        // offset. For p[2][3] on logic [3:0][7:0], the base starts at 2 * 8 = 16 and the inner
        // select adds 3, giving bit 19 with width 1.
        if (base.bits || vt.is_integral()) {
            auto i = as_index(iv);
            if (!i || !vt.has_fixed_range() || !vt.get_fixed_range().contains(*i)) {
                problem();
                out = LRef{nullptr, true, 0, 0, &e.type()};
                return true;  // writes outside the range are ignored
            }
            uint32_t w = e.type().get_bit_width();
            out = LRef{base.target, true, base.lsb + bit_position(vt.get_fixed_range(), *i) * w, w, &e.type()};
            return true;
        }
        ConstantValue& target = *base.target;
        if (vt.is_associative_array()) {
            if (!target.is_map()) target = ConstantValue(MapValue{});
            // A missing key gets a default entry first, because the reference needs something to
            // point to. This also makes a write to part of an element work, such as one field of a
            // struct under a new key.
            if (!target.map().find(iv)) target.map_mut().set(iv, default_value(e.type()));
            out = LRef{const_cast<ConstantValue*>(target.map().find(iv)), false, 0, 0, &e.type()};
            return true;
        }
        auto i = as_index(iv);
        std::optional<size_t> pos;
        if (vt.is_fixed_size_unpacked_array()) pos = i ? element_position(vt.as<FixedSizeUnpackedArrayType>().range(), *i) : std::nullopt;
        else if (i && *i >= 0) pos = size_t(*i);
        if (!pos || !(target.is_unpacked() || target.is_queue()) || *pos >= target.elements().size()) {
            problem();
            out = LRef{nullptr, false, 0, 0, &e.type()};
            return true;
        }
        out = LRef{&target.elements_mut()[*pos], false, 0, 0, &e.type()};
        return true;
    }
    case ExpressionKind::RangeSelect: {
        auto& sel = e.as<RangeSelectExpression>();
        LRef base;
        if (!lvalue(sel.value(), base)) return false;
        const Type& vt = sel.value().type().get_canonical_type();
        // Slices of unpacked arrays can't be targets, since a reference describes one stored value
        // or one run of bits. The comma expression reports the problem and returns false.
        if (!vt.is_integral() || !vt.has_fixed_range()) return not_constant(e), false;
        auto l = as_index(eval(sel.left()));
        auto r = as_index(eval(sel.right()));
        if (!l || !r) return false;
        ConstantRange range = vt.get_fixed_range();
        uint32_t w = e.type().get_bit_width();
        int64_t a = *l, b = *r;
        // The same arithmetic as in eval_range_select, and the two must stay in step: otherwise
        // v[8 +: 4] would read and write different bits. Here 8 + 4 - 1 gives 11 as the other end.
        if (sel.selection_kind() == RangeSelectionKind::IndexedUp) b = *l + *r - 1;
        if (sel.selection_kind() == RangeSelectionKind::IndexedDown) b = *l - *r + 1;
        uint32_t count = uint32_t(std::llabs(a - b) + 1);
        uint32_t ew = count ? w / count : 1;
        int64_t lsb = std::min(bit_position(range, a), bit_position(range, b)) * int64_t(ew);
        out = LRef{base.target, true, base.lsb + lsb, w, &e.type()};
        return true;
    }
    case ExpressionKind::MemberAccess: {
        auto& m = e.as<MemberAccessExpression>();
        LRef base;
        if (!lvalue(m.value(), base) || !m.field()) return false;
        const Type& vt = m.value().type().get_canonical_type();
        if (base.bits || vt.is_integral()) {
            // A field of a packed struct adds its bit offset to that of the base, so nested packed
            // fields and selects end up as one offset from bit 0 of the variable.
            out = LRef{base.target, true, base.lsb + int64_t(m.field()->bit_offset), m.field()->type->get_bit_width(),
                       &e.type()};
            return true;
        }
        // Only an unpacked struct value can supply the field here; a null target or a union value
        // is reported as not constant.
        if (!base.target || !base.target->is_unpacked() || m.field()->field_index >= base.target->elements().size())
            return not_constant(e), false;
        out = LRef{&base.target->elements_mut()[m.field()->field_index], false, 0, 0, &e.type()};
        return true;
    }
    default:
        not_constant(e);
        return false;
    }
}

// Reads what a reference points at, for compound assignments and increments. A null target gives
// the default of the type, the same result as reading out of range.
ConstantValue ConstantEvaluator::load(const LRef& ref) {
    if (!ref.target) return ref.type ? default_value(*ref.type) : ConstantValue();
    if (!ref.bits) return *ref.target;
    if (!ref.target->is_integer()) return ConstantValue();
    return ConstantValue(fit(ref.target->integer().select(ref.lsb, ref.width), *ref.type, false));
}

// Writes through a reference. False means that the kinds don't fit a bit write; a null target
// returns true because the write is simply dropped.
bool ConstantEvaluator::store(const LRef& ref, const ConstantValue& value) {
    if (!ref.target) return true;
    // A whole value is replaced without conversion, so it has to arrive in the type of the target.
    if (!ref.bits) {
        *ref.target = value;
        return true;
    }
    if (!ref.target->is_integer() || !value.is_integer()) return false;
    SvInt& t = ref.target->integer();
    const SvInt& v = value.integer();
    // Copies bit by bit, skipping positions outside the target and filling with zeros when the
    // value is shorter than the slice. Storing 4'b1010 at lsb 2 with width 4 into an 8-bit zero
    // sets bits 3 and 5, giving 8'b00101000.
    for (uint32_t i = 0; i < ref.width; ++i) {
        int64_t bit = ref.lsb + i;
        if (bit < 0 || bit >= int64_t(t.get_bit_width())) continue;
        t.set_bit(uint32_t(bit), i < v.get_bit_width() ? v.bit(i) : Logic::Zero);
    }
    return true;
}

// ---- entry points ----

ConstantValue evaluate_constant(const Expression& expr, const BindContext& context) {
    if (expr.bad()) return ConstantValue();
    ConstantEvaluator ev(context.env(), EvalMode::Constant, &context.diags());
    // Intermediate results are attached too, not just those of the foldable kinds, so later users
    // of the tree can read them without evaluating again.
    ev.set_attach_all(true);
    ConstantValue v = ev.eval(expr);
    // Some handlers return an unset value without failing the run, so the general message is added
    // here. When failed() is true the cause has already been dealt with, and a second message
    // would only repeat it.
    if (v.bad() && !ev.failed()) context.diags().add(DiagCode::ExpressionNotConstant, expr.source_range());
    return v;
}

namespace {

// Calls f on the direct operands of a node. Kinds without operands, such as literals and names,
// fall to the default. A new expression kind with operands needs a case here, or fold_walk won't
// reach the constants below it.
template <class F>
void for_each_child(const Expression& e, F&& f) {
    switch (e.kind) {
    case ExpressionKind::UnaryOp: f(e.as<UnaryExpression>().operand()); break;
    case ExpressionKind::BinaryOp:
        f(e.as<BinaryExpression>().left());
        f(e.as<BinaryExpression>().right());
        break;
    case ExpressionKind::ConditionalOp: {
        auto& c = e.as<ConditionalExpression>();
        for (auto& cond : c.conditions()) f(*cond.expr);
        f(c.left());
        f(c.right());
        break;
    }
    case ExpressionKind::Inside:
        f(e.as<InsideExpression>().left());
        for (const Expression* x : e.as<InsideExpression>().range_list()) f(*x);
        break;
    case ExpressionKind::ValueRange:
        f(e.as<ValueRangeExpression>().left());
        f(e.as<ValueRangeExpression>().right());
        break;
    case ExpressionKind::Assignment:
        f(e.as<AssignmentExpression>().left());
        f(e.as<AssignmentExpression>().right());
        break;
    case ExpressionKind::Concatenation:
        for (const Expression* x : e.as<ConcatenationExpression>().operands()) f(*x);
        break;
    case ExpressionKind::Replication:
        f(e.as<ReplicationExpression>().count());
        f(e.as<ReplicationExpression>().concat());
        break;
    case ExpressionKind::Streaming:
        for (auto& s : e.as<StreamingConcatenationExpression>().streams()) {
            f(*s.operand);
            if (s.with_expr) f(*s.with_expr);
        }
        break;
    case ExpressionKind::ElementSelect:
        f(e.as<ElementSelectExpression>().value());
        f(e.as<ElementSelectExpression>().selector());
        break;
    case ExpressionKind::RangeSelect:
        f(e.as<RangeSelectExpression>().value());
        f(e.as<RangeSelectExpression>().left());
        f(e.as<RangeSelectExpression>().right());
        break;
    case ExpressionKind::MemberAccess: f(e.as<MemberAccessExpression>().value()); break;
    case ExpressionKind::Call:
        for (const Expression* x : e.as<CallExpression>().arguments()) f(*x);
        break;
    case ExpressionKind::Conversion: f(e.as<ConversionExpression>().operand()); break;
    case ExpressionKind::SimpleAssignmentPattern:
        for (const Expression* x : e.as<SimpleAssignmentPatternExpression>().elements()) f(*x);
        break;
    case ExpressionKind::StructuredAssignmentPattern:
        for (const Expression* x : e.as<StructuredAssignmentPatternExpression>().elements()) f(*x);
        break;
    case ExpressionKind::ReplicatedAssignmentPattern:
        f(e.as<ReplicatedAssignmentPatternExpression>().count());
        for (const Expression* x : e.as<ReplicatedAssignmentPatternExpression>().elements()) f(*x);
        break;
    case ExpressionKind::MinTypMax:
        f(e.as<MinTypMaxExpression>().min());
        f(e.as<MinTypMaxExpression>().typ());
        f(e.as<MinTypMaxExpression>().max());
        break;
    default:
        break;
    }
}

// Works from the leaves up, so by the time a node is evaluated its constant operands are already
// attached and eval returns them at once. Operands are visited even if the node itself has a
// constant.
void fold_walk(const Expression& e, BindEnvironment& env) {
    for_each_child(e, [&](const Expression& child) { fold_walk(child, env); });
    if (e.get_constant()) return;
    // Each node gets a fresh evaluator because failed_ sticks: with a shared one, a single failing
    // subexpression would stop all later nodes from folding. The step count starts again as well.
    // No diagnostics are passed, since a node that can't be folded is not an error.
    ConstantEvaluator probe(env, EvalMode::Fold, nullptr);
    // Only the foldable kinds are evaluated here; their evaluation attaches to themselves.
    bool foldable = e.kind == ExpressionKind::UnaryOp || e.kind == ExpressionKind::BinaryOp ||
                    e.kind == ExpressionKind::RangeSelect || e.kind == ExpressionKind::ConditionalOp ||
                    e.kind == ExpressionKind::Conversion || e.kind == ExpressionKind::Concatenation ||
                    e.kind == ExpressionKind::Replication ||
                    (e.kind == ExpressionKind::Call && e.as<CallExpression>().is_system_call());
    if (foldable) probe.eval(e);
}

}  // namespace

// Attaches constants to the parts of an expression that have them, while the expression as a whole
// may stay variable: in a + (2 * 3) the product gets the value 6 and the sum gets none. An
// expression marked bad is left alone.
void fold_constants(const Expression& expr, BindEnvironment& env) {
    if (expr.bad()) return;
    fold_walk(expr, env);
}

namespace {

// Connects the two entry functions to the abstract interface, so that code can call the evaluator
// through ConstantEvaluation. It holds no state, which is why one const object can serve all
// callers.
class Evaluation final : public ConstantEvaluation {
public:
    ConstantValue evaluate(const Expression& expr, const BindContext& context) const override {
        return evaluate_constant(expr, context);
    }
    void fold(const Expression& expr, BindEnvironment& env) const override { fold_constants(expr, env); }
};

}  // namespace

const ConstantEvaluation& constant_evaluation() {
    // Created on the first call and kept until the program ends, so the returned reference can be
    // held. C++ guarantees that a local static is initialized once, even with several threads.
    static const Evaluation evaluation;
    return evaluation;
}

}  // namespace korvel::sv
