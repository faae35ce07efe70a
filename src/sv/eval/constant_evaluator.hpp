// Constant evaluation of bound expressions and of constant function bodies (IEEE 1800 11.2.1,
// 13.4.3).
//
// Usage:
//   ConstantValue v = evaluate_constant(expr, ctx);   // constant context: reports what is not
//                                                      // constant; attaches values to every node
//   fold_constants(expr, env);                         // after binding: attaches folded values to
//                                                      // the foldable kinds (never reports)
//   BindEnvironment env(types, diags, constant_evaluation());   // how the binder reaches both
//   ConstantEvaluator ev(env, EvalMode::Constant, &diags);
//   ConstantValue r = ev.eval(expr);                   // bad when not constant or failed
// Limits (BindEnvironment::limits): evaluation steps per top-level evaluation and constant
// function call depth; exceeding one is an error (ConstEvalStepLimit / ConstEvalDepthLimit),
// never a hang.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <span>
#include <string_view>
#include <vector>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/binding/system_subroutines.hpp"

namespace korvel::sv {

enum class EvalMode : uint8_t {
    // Folding after binding: only IEEE 11.2.1 constant primaries; no user calls; no reports.
    Fold,
    // A constant expression is required: constant functions are called; problems are reported.
    Constant,
};

class ConstantEvaluator final : public SystemCallEvaluator {
public:
    ConstantEvaluator(BindEnvironment& env, EvalMode mode, Diagnostics* diags);

    // The value of `expr` in its own type; bad when it is not constant or evaluation failed.
    ConstantValue eval(const Expression& expr) override;
    // Attach every evaluated value (constant contexts) instead of only the foldable kinds.
    void set_attach_all(bool value) { attach_all_ = value; }
    // True once an error was reported (or, in Fold mode, would have been).
    bool failed() const { return failed_; }

    // ---- used by the statement executor ----
    enum class Flow : uint8_t { Normal, Break, Continue, Return, Fail };
    Flow exec(const Statement& stmt);

private:
    struct Frame {
        std::unordered_map<const void*, ConstantValue> locals;
        const void* return_key = nullptr;
    };
    struct LRef {
        ConstantValue* target = nullptr;
        bool bits = false;  // a bit range of an integral target
        int64_t lsb = 0;
        uint32_t width = 0;
        const Type* type = nullptr;
    };

    ConstantValue eval_inner(const Expression& expr);
    ConstantValue eval_named(const NamedValueExpression& e);
    ConstantValue eval_unary(const UnaryExpression& e);
    ConstantValue eval_binary(const BinaryExpression& e);
    ConstantValue eval_conditional(const ConditionalExpression& e);
    ConstantValue eval_inside(const InsideExpression& e);
    ConstantValue eval_assignment(const AssignmentExpression& e);
    ConstantValue eval_concat(const ConcatenationExpression& e);
    ConstantValue eval_replication(const ReplicationExpression& e);
    ConstantValue eval_streaming(const StreamingConcatenationExpression& e);
    ConstantValue eval_element_select(const ElementSelectExpression& e);
    ConstantValue eval_range_select(const RangeSelectExpression& e);
    ConstantValue eval_member(const MemberAccessExpression& e);
    ConstantValue eval_call(const CallExpression& e);
    ConstantValue eval_system_call(const CallExpression& e);
    ConstantValue eval_method(const CallExpression& e);
    ConstantValue eval_user_call(const CallExpression& e);
    // reverse, sort, rsort, shuffle, delete and the queue methods on an array variable of a
    // constant function; nothing (bad, `handled` false) when `e` is not one of them.
    ConstantValue eval_array_mutation(const CallExpression& e, bool& handled);
    // An array method with a `with` clause: the clause evaluated once per element.
    ConstantValue eval_with_method(const CallExpression& e);
    ConstantValue eval_conversion(const ConversionExpression& e);
    ConstantValue eval_simple_pattern(const SimpleAssignmentPatternExpression& e);
    ConstantValue eval_structured_pattern(const StructuredAssignmentPatternExpression& e);
    ConstantValue eval_replicated_pattern(const ReplicatedAssignmentPatternExpression& e);
    // Evaluates each element into `out`; false as soon as one is not constant.
    bool eval_elements(std::span<const Expression* const> elements, std::vector<ConstantValue>& out);
    static ConstantValue pattern_value(std::vector<ConstantValue> values, const Type& type);

    bool lvalue(const Expression& e, LRef& out);
    bool store(const LRef& ref, const ConstantValue& value);
    ConstantValue load(const LRef& ref);

    bool step(SourceRange where);
    // ---- SystemCallEvaluator ----
    ConstantValue fail(const Expression& where, DiagCode code) override;
    bool folding() const override { return mode_ == EvalMode::Fold; }
    bool in_constant_function() const override { return !frames_.empty(); }
    void problem() override { ++problems_; }
    TypeFactory& types() override { return env_.types(); }
    ConstantValue* find_local(const void* key);
    bool is_foldable_kind(const Expression& e) const;

    BindEnvironment& env_;
    EvalMode mode_;
    Diagnostics* diags_;
    bool attach_all_ = false;
    bool failed_ = false;
    bool limit_reported_ = false;
    uint64_t steps_ = 0;
    uint64_t problems_ = 0;
    std::vector<Frame> frames_;
    // Value of the target while the right side of a compound assignment is evaluated.
    std::vector<ConstantValue> lvalue_stack_;
    // Value of an output argument while its copy-back conversion is evaluated.
    const ConstantValue* empty_argument_ = nullptr;
};

// Constant context: evaluates, reports ExpressionNotConstant (and the rest) at the offending
// node, and attaches the value of every evaluated subexpression. Bad on failure.
ConstantValue evaluate_constant(const Expression& expr, const BindContext& context);
// Attaches folded constants after binding (see the tree contract in expression.hpp).
void fold_constants(const Expression& expr, BindEnvironment& env);
// The two above as the binder's ConstantEvaluation (give it to every BindEnvironment).
const ConstantEvaluation& constant_evaluation();

// Converts an integral/real/string value to `type` as a Conversion does (IEEE 6.24).
ConstantValue convert_value(const ConstantValue& value, const Type& from, const Type& to);
// The default (uninitialized) value of a variable of `type`: x for four-state integrals, 0 for
// two-state, 0.0, "", and aggregates of those.
ConstantValue default_value(const Type& type);
// min, max and unique of an array value (IEEE 1800 7.12.1): a queue of the selected elements;
// bad for another method name.
ConstantValue array_locator(std::string_view method, const ConstantValue& array);
// sum, product, and, or, xor of integer values in `type` (IEEE 1800 7.12.3); bad when a value
// is not an integer.
ConstantValue array_reduction(std::string_view method, std::span<const ConstantValue> values, const Type& type);

}  // namespace korvel::sv
