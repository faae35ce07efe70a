// Writes C++ for the IR's typed expression tree over the runtime value types.
//
// Usage:
//   ExpressionEmitter emitter(resolver);                  // resolver: a signal's C++ text
//   std::optional<std::string> value = emitter.value(*tree);     // a core::Value4 or a double
//   std::optional<std::string> stmt = emitter.store(*lhs, *rhs, resolve_target, indent);
//
// Every integral node becomes an expression of type core::Value4 with exactly the node's
// width; real nodes become doubles. Operations go through korvel/core/value4_expression.hpp,
// which gives IEEE 1800 four-state results; string nodes become std::string. A tree holding a
// node kind the emitter does not write yet (unpacked structs with non-integral members) gives
// nothing, and the caller stops with a located error for that expression.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

// The bit position (from the least significant bit) of a bit, part, indexed or member
// select whose position is constant, or nothing when it is computed at run time.
std::optional<int64_t> constant_select_low(const ir::Expr& select);

// The formal argument of a called routine (a Signal node of the formal's type): the C++ type
// the routine declares for it, the value an output formal starts with (x in every bit of a
// four-state type, else 0), and an input value converted to the formal's C++ type.
std::string formal_cpp_type(const ir::Expr& formal);
std::string output_start_value(const ir::Expr& formal);
std::string formal_argument(const ir::Expr& formal, const std::string& value);

// An unpacked array passed by value: the formal (a Signal named ir::kFormalArgument of no value
// type whose operands are the Range of each dimension), and the argument that copies an actual
// array into it (a Convert node of no value type: the actual, then the formal).
bool is_array_formal(const ir::Expr& formal);
bool is_array_value_argument(const ir::Expr& argument);

class ExpressionEmitter {
public:
    // C++ text of a signal's stored value (or of a called function's name, for Call nodes),
    // or nothing when it cannot be read here.
    using Resolver = std::function<std::optional<std::string>(const ir::Expr& signal)>;

    // C++ text written to for a signal that an assignment inside an expression (`i++`,
    // `(a = b)`) writes; `select` is true when a select of the signal is written.
    using AssignTarget = std::function<std::optional<std::string>(const ir::Expr& signal, bool select)>;

    // The lowest and highest value a signal holds wherever the tree reads it (a loop
    // variable that its loop's header bounds and its body never writes), or nothing.
    using RangeOf = std::function<std::optional<std::pair<int64_t, int64_t>>(const ir::Expr& signal)>;

    explicit ExpressionEmitter(Resolver resolver) : resolver_(std::move(resolver)) {}

    // Lets element selects indexed by a variable of known range inside the array skip
    // the bounds test, and the four-state paths read such variables as copies (so the
    // C++ variable is not forced into memory).
    void know_ranges(RangeOf range_of) { range_of_ = std::move(range_of); }

    // Lets trees write variables: without it an Assign node is not covered.
    void allow_assignments(AssignTarget target) { assign_target_ = std::move(target); }

    // Arrays whose writers note a change of the whole array before writing: an element
    // written at a constant index inside one of them is written with no note of its own
    // (core::ex::at_inside_noted_before).
    void write_noted_before(const std::set<std::string>* arrays) { noted_before_ = arrays; }

    // The value of the whole tree, or nothing when a node is not covered.
    std::optional<std::string> value(const ir::Expr& expr) const;

    // A C++ bool that holds when the tree's value is true (a known nonzero value), as
    // the condition of an if or a loop; nothing when a node is not covered.
    std::optional<std::string> condition(const ir::Expr& expr) const;

    // Statement text storing `rhs` into `lhs` (names, array elements, bit/part/indexed selects,
    // packed struct members and concatenations of them). `target` gives the C++ text written to for a target
    // signal (the next-state buffer for non-blocking writes) or nothing when the target is not
    // covered. The text starts with `indent` and has no final newline.
    std::optional<std::string> store(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                                     const std::string& indent) const;

    // Statement text writing an output or inout argument's actual `target` from `value`, which
    // reads the formal (the Signal node named ir::kFormalArgument) as the C++ variable `formal`;
    // nothing when not covered. Needs allow_assignments.
    std::optional<std::string> copy_out_statement(const ir::Expr& target, const ir::Expr& value,
                                                  const std::string& formal) const;

    // The C++ lvalue a ref argument binds to (IEEE 1800 13.5.2): the variable itself or an array
    // element; an element whose index is out of range binds to `scratch` instead, a variable of
    // the formal's type holding its default value. Nothing when not covered. Needs allow_assignments.
    std::optional<std::string> reference(const ir::Expr& target, const std::string& scratch) const;

    // A pointer to a stored unpacked array or to a sub-array of one (an element select; null
    // when an index is outside), written through `target`; nothing when not covered.
    std::optional<std::string> array_pointer(const ir::Expr& array, const Resolver& target) const;

    // Statement text declaring `temp`, a vector of the array formal's elements, and copying the
    // actual of an array value argument into it (whole-array assignment rules); nothing when
    // not covered.
    std::optional<std::string> array_copy_in(const ir::Expr& argument, const std::string& temp,
                                             const std::string& indent) const;

private:
    // Thrown while emitting when a node is not covered; `value` and `store` turn it into nothing.
    struct NotCovered {};

    Resolver resolver_;
    RangeOf range_of_;
    AssignTarget assign_target_;
    const std::set<std::string>* noted_before_ = nullptr;
    // Numbers the operands that a binary operator reads before a side effect of its other one.
    mutable int sequenced_ = 0;

    static bool is_system_call(const ir::Expr& e);
    std::string system_call(const ir::Expr& e) const;
    std::string argument(const ir::Expr& e, ir::ValueType type) const;

    std::string emit(const ir::Expr& e) const;
    std::string integral(const ir::Expr& e) const;
    std::string real(const ir::Expr& e) const;
    // Chandles: void* values (a variable, null, a DPI import's result) and their compares.
    std::string chandle(const ir::Expr& e) const;
    std::string chandle_compare(const ir::Expr& e) const;
    std::string chandle_truth(const ir::Expr& e) const;
    std::string logical_operand(const ir::Expr& e) const;
    std::string unary(const ir::Expr& e) const;
    std::string binary(const ir::Expr& e) const;
    std::string binary_text(const ir::Expr& e, const std::string& a, const std::string& b) const;
    std::string real_binary(const ir::Expr& e) const;
    std::string ternary(const ir::Expr& e) const;
    std::string select(const ir::Expr& e) const;
    std::string element(const ir::Expr& e) const;
    std::string inside(const ir::Expr& e) const;
    std::string convert(const ir::Expr& e) const;
    std::string call(const ir::Expr& e) const;
    std::string assign(const ir::Expr& e) const;
    std::string copy_out(const ir::Expr& target, const ir::Expr& value, const std::string& formal) const;
    std::string element_target(const ir::Expr& lhs, const Resolver& target) const;
    std::string whole_target(const ir::Expr& lhs, const Resolver& target) const;
    std::string store_piece(const ir::Expr& lhs, const std::string& value, const Resolver& target) const;
    std::string stored_target(const ir::Expr& e, const Resolver& target, std::vector<std::string>& fields,
                              uint32_t& root_width) const;
    std::optional<std::string> word_store(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target) const;
    std::optional<std::string> store_read(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target) const;
    std::string with_known_form(const ir::Expr& e, std::string four_state) const;
    // The capture list of the lambda holding the four-state path of `trees`.
    std::string four_state_captures(std::initializer_list<const ir::Expr*> trees) const;
    std::string store_pieces(const std::vector<ir::ExprPtr>& pieces, uint32_t width, const std::string& value,
                             const Resolver& target, const std::string& indent) const;

    // Strings (string_emitter.cpp).
    static bool is_string_method(const ir::Expr& e);
    std::string string_index(const ir::Expr& index) const;
    std::string string_value(const ir::Expr& e) const;
    std::string string_compare(const ir::Expr& e) const;
    std::string string_method(const ir::Expr& e) const;
    std::string sformatf(const ir::Expr& e) const;
    std::string store_string(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target) const;

    // Aggregates (aggregate_emitter.cpp): streams, patterns and whole unpacked arrays.
    std::string streaming(const ir::Expr& e) const;
    std::string pattern(const ir::Expr& e) const;
    std::string array_compare(const ir::Expr& e) const;
    std::string array_value(const ir::Expr& e) const;
    std::string array_target(const ir::Expr& lhs, const Resolver& target) const;
    std::string store_stream(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                             const std::string& indent) const;
    std::string store_array(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target,
                            const std::string& indent) const;
    const ir::Expr* uniform_value(const ir::Expr& pattern) const;
    std::string element_bits(const ir::Expr& value) const;
    std::string constant_table(const ir::Expr& pattern) const;
    std::optional<std::string> fill_pattern(const ir::Expr& lhs, const ir::Expr& pattern, const Resolver& target,
                                            const std::string& indent) const;
    void pattern_stores(const std::string& array, const ir::Expr& pattern,
                        std::vector<std::pair<std::string, std::string>>& stores) const;
};

}  // namespace korvel::codegen
