// Built-in subroutines: the system subroutines of IEEE 1800 clauses 20 and 21 and the built-in
// methods of enums, strings and arrays (IEEE 6.16, 6.19.5, 7.5 to 7.12).
//
// Usage:
//   const SystemSubroutine* s = find_system_subroutine("$clog2");
//   s->kind; s->folds; s->min_args; s->max_args;
//   const Type* t = s->check(args, ctx, call_syntax);   // argument types, result type (null: reported)
//   ConstantValue v = s->evaluate(call, evaluator);      // the constant evaluator does this
//   const SystemSubroutine* m = find_method(object_type, "next");   // enum/string/array method
//
// Each system subroutine is an object of its family (system/*.cpp: output tasks, file I/O,
// simulation control, random numbers, conversions, bit vectors, queries, math, severity,
// dumps, assertions) that carries its binding check and its constant evaluation; all of them
// are registered in one table. The binder checks the argument count (min_args / max_args),
// then asks check() for the result type; the constant evaluator asks evaluate() for the value.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sv/binding/expression.hpp"
#include "sv/diag/diagnostic.hpp"
#include "sv/numeric/constant_value.hpp"

namespace korvel::sv {

class BindContext;
class TypeFactory;

// How the result type of a call is found (the default check()).
enum class SystemResult : uint8_t {
    Void,
    Int,          // int (signed 32-bit, two-state)
    IntUnsigned,  // int unsigned
    Integer,      // integer (four-state 32-bit)
    Bit,          // 1-bit two-state
    Logic,        // 1-bit four-state
    Byte,
    Time,         // time
    Stime,        // 32-bit unsigned
    Real,
    RealTime,
    ShortReal,
    String,
    Bits64,       // bit [63:0]
    Bits32,       // bit [31:0]
    Arg0,         // type of the first argument ($sampled, $past)
    Object,       // type of the method's object (enum next/prev/first/last)
    Element,      // element type of the method's array object
    ObjectQueue,  // a queue of the element type (min, max, unique, find)
    IndexQueue,   // a queue of indexes: int, or the index type of an associative array
};

// How arguments are bound.
enum class SystemArgs : uint8_t {
    Values,      // each argument self-determined
    TypeOrValue, // the first argument may be a data type ($bits, $size, ...)
    Format,      // display-like: any arguments, empty ones allowed
};

// What the constant evaluation of a built-in call may ask of the constant evaluator.
class SystemCallEvaluator {
public:
    // The value of an argument in its own type; bad when it is not constant or failed
    // (already reported).
    virtual ConstantValue eval(const Expression& expr) = 0;
    // Folding after binding (only IEEE 11.2.1 constant system functions, nothing reported)
    // rather than a constant context.
    virtual bool folding() const = 0;
    // Inside the body of a constant function being called.
    virtual bool in_constant_function() const = 0;
    // The value being computed has a problem (x result of a bad query, ...): it is returned
    // but not attached as a folded constant.
    virtual void problem() = 0;
    // Reports `code` at `where` (constant contexts only) and fails the evaluation.
    virtual ConstantValue fail(const Expression& where, DiagCode code) = 0;
    virtual TypeFactory& types() = 0;

    ConstantValue not_constant(const Expression& where) { return fail(where, DiagCode::ExpressionNotConstant); }
    // No value: silently when folding, else "not constant".
    ConstantValue no_value(const Expression& where) { return folding() ? ConstantValue() : not_constant(where); }

protected:
    ~SystemCallEvaluator() = default;
};

class SystemSubroutine {
public:
    static constexpr uint8_t kUnlimited = 255;

    constexpr SystemSubroutine(std::string_view name, SubroutineKind kind, SystemResult result, uint8_t min_args,
                               uint8_t max_args, SystemArgs args = SystemArgs::Values, bool folds = false,
                               bool is_method = false, bool evaluable = false)
        : name(name), kind(kind), result(result), min_args(min_args), max_args(max_args), args(args), folds(folds),
          is_method(is_method), evaluable(evaluable) {}
    virtual ~SystemSubroutine() = default;
    SystemSubroutine(const SystemSubroutine&) = delete;
    SystemSubroutine& operator=(const SystemSubroutine&) = delete;

    // Checks the types of the bound arguments (the object first for methods; their count was
    // checked) and gives the call's result type; null after reporting a problem at `syntax`.
    // The default gives the type `result` describes.
    virtual const Type* check(std::span<const Expression* const> args, const BindContext& ctx,
                              const SyntaxNode& syntax) const;
    // The value of `call` in a constant expression; the default: not constant. When folding,
    // only subroutines that fold are asked.
    virtual ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const;

    std::string_view name;
    SubroutineKind kind = SubroutineKind::Function;
    SystemResult result = SystemResult::Void;
    uint8_t min_args = 0;
    uint8_t max_args = 0;  // kUnlimited for variable lists; methods count their object
    SystemArgs args = SystemArgs::Values;
    // Folds when every argument is constant (IEEE 11.2.1 constant system functions).
    bool folds = false;
    bool is_method = false;
    // The evaluator can compute it inside constant functions.
    bool evaluable = false;
};

const SystemSubroutine* find_system_subroutine(std::string_view name);
// A built-in method of `object` (enum, string, array, queue types), or null.
const SystemSubroutine* find_method(const Type& object, std::string_view name);
// The entry used for a system name the table does not know (user tasks registered at run
// time through VPI): a task.
const SystemSubroutine& unknown_system_task();
// The same name bound as a function returning int.
const SystemSubroutine& unknown_system_function();

}  // namespace korvel::sv
