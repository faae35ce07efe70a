// The table of built-in system subroutines (IEEE 1800 clauses 20 and 21) and of the built-in
// methods of enums, strings and arrays (IEEE 6.16, 6.19.5, 7.5 to 7.12).
//
// Usage:
//   const SystemSubroutine* s = find_system_subroutine("$clog2");
//   s->kind; s->folds; s->min_args; s->max_args; s->result;
//   const SystemSubroutine* m = find_method(object_type, "next");   // enum/string/array method
// The binder checks the argument count and computes the result type from `result`; the
// constant evaluator computes the values of the subroutines that fold.
#pragma once

#include <cstdint>
#include <string_view>

#include "sv/binding/expression.hpp"

namespace korvel::sv {

// How the result type of a call is found.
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
    Signed0,      // first argument made signed
    Unsigned0,    // first argument made unsigned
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

struct SystemSubroutine {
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
    static constexpr uint8_t kUnlimited = 255;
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
