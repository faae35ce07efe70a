// Calls of the typed expression tree: run-time system functions over the helpers of
// korvel/core/value4_system_functions.hpp, and user functions through the resolver, whose
// arguments convert to the C++ types of the callee's formals.

#include <array>
#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "codegen/expressions/expression_emitter.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// A system function with an integral argument or result: its runtime helper and the width
// of the helper's result.
struct SystemHelper {
    std::string_view name;
    std::string_view helper;
    // When this differs from the call expression's width, system_call wraps the helper text in
    // core::ex::v.
    uint32_t width;
};

// $rtoi is the one entry whose argument is real. system_call recognises it by name when it picks
// the operand type, so another entry taking a real must be added to that test as well.
constexpr std::array<SystemHelper, 6> kIntegralHelpers{{
    {"$clog2", "core::ex::clog2", 32},
    {"$countones", "core::ex::countones", 32},
    {"$onehot", "core::ex::onehot", 1},
    {"$onehot0", "core::ex::onehot0", 1},
    {"$isunknown", "core::ex::isunknown", 1},
    {"$rtoi", "core::ex::rtoi", 32},
}};

// Null means the name is not in the table, and system_call then goes on to the bit-conversion and
// time functions.
const SystemHelper* integral_helper(std::string_view name) {
    for (const SystemHelper& h : kIntegralHelpers)
        if (h.name == name) return &h;
    return nullptr;
}

}  // namespace

bool ExpressionEmitter::is_system_call(const ir::Expr& e) { return e.kind == ir::ExprKind::Call && !e.name.empty() && e.name[0] == '$'; }

// Nothing is converted here: an expression whose type differs from the requested one ends in
// NotCovered.
std::string ExpressionEmitter::argument(const ir::Expr& e, ir::ValueType type) const {
    if (e.type != type) throw NotCovered{};
    return type == ir::ValueType::Real ? real(e) : integral(e);
}

// Calls with a real result are finished in the first branch, which returns or throws on every
// path. The rest collects the text and its natural width, and adjusts the width once at the end.
std::string ExpressionEmitter::system_call(const ir::Expr& e) const {
    const std::string_view name = e.name;
    if (e.type == ir::ValueType::Real) {
        if (name == "$realtime") return "get_sim_realtime()";
        if (name == "$itor") {
            const ir::Expr& from = *e.operands.at(0);
            return fmt::format("core::ex::to_real({}, {})", argument(from, ir::ValueType::Integral),
                               from.is_signed ? "true" : "false");
        }
        // The helpers carry the functions' own names, so dropping the '$' is enough: $bitstoreal
        // becomes core::ex::bitstoreal.
        if (name == "$bitstoreal" || name == "$bitstoshortreal")
            return fmt::format("core::ex::{}({})", name.substr(1), argument(*e.operands.at(0), ir::ValueType::Integral));
        throw NotCovered{};
    }
    std::string text;
    uint32_t width = 0;
    if (const SystemHelper* helper = integral_helper(name)) {
        const ir::ValueType operand = name == "$rtoi" ? ir::ValueType::Real : ir::ValueType::Integral;
        text = fmt::format("{}({})", helper->helper, argument(*e.operands.at(0), operand));
        width = helper->width;
    } else if (name == "$realtobits" || name == "$shortrealtobits") {
        text = fmt::format("core::ex::{}({})", name.substr(1), argument(*e.operands.at(0), ir::ValueType::Real));
        width = name == "$realtobits" ? 64 : 32;
    } else if (name == "$time" || name == "$stime") {
        width = name == "$time" ? 64 : 32;
        text = fmt::format("core::Value4({}, static_cast<uint64_t>(get_sim_time()))", width);
    } else {
        throw NotCovered{};
    }
    // For example, $onehot yields 1 bit. In an expression of width 8 the text becomes
    // core::ex::v(core::ex::onehot(...), 8), while at width 1 it stays as it is.
    return width == e.width ? text : fmt::format("core::ex::v({}, {})", text, e.width);
}

// An array formal is a Signal node named kFormalArgument with one Range operand per unpacked
// dimension. A node without dimensions, or with a null one, does not count.
bool is_array_formal(const ir::Expr& formal) {
    if (formal.kind != ir::ExprKind::Signal || formal.type != ir::ValueType::Other || formal.name != ir::kFormalArgument ||
        formal.operands.empty())
        return false;
    for (const ir::ExprPtr& dimension : formal.operands)
        if (!dimension || dimension->kind != ir::ExprKind::Range) return false;
    return true;
}

// Operand 0 is the actual array and operand 1 the formal it converts to. The operand count is
// tested before operand 1 is read.
bool is_array_value_argument(const ir::Expr& argument) {
    return argument.kind == ir::ExprKind::Convert && argument.type == ir::ValueType::Other &&
           argument.operands.size() == 2 && is_array_formal(*argument.operands[1]);
}

namespace {

// The element of an array formal as routines hold it: one-bit elements as core::Logic4.
std::string array_element_type(const ir::Expr& formal) { return formal.width == 1 ? "core::Logic4" : "core::Value4"; }

// Vectors nested one level per dimension, as a routine's local array is held.
std::string array_formal_type(const ir::Expr& formal) {
    std::string type = array_element_type(formal);
    for (size_t k = 0; k < formal.operands.size(); ++k) type = "std::vector<" + type + ">";
    return type;
}

// Every element at its type's start value: x for four-state elements, else 0 (0.0 for reals).
std::string array_formal_start(const ir::Expr& formal) {
    std::string value = formal.width == 1 ? (formal.two_state ? "core::Logic4(false)" : "core::Logic4()")
                        : formal.two_state ? fmt::format("core::Value4({}, 0ULL)", formal.width)
                                           : fmt::format("core::Value4({})", formal.width);
    std::string type = array_element_type(formal);
    // Built from the last dimension outwards, because each vector's fill value is the complete
    // text of the level inside it. Four-state 8-bit elements with ranges [0:1][3:0] first give
    // std::vector<core::Value4>(4, core::Value4(8)), and that text then fills an outer vector of
    // size 2.
    for (size_t k = formal.operands.size(); k-- > 0;) {
        const ir::Expr& range = *formal.operands[k];
        // The absolute difference makes [7:0] and [0:7] both 8 elements, and the cast makes the
        // subtraction 64 bits wide.
        const int64_t size = std::abs(static_cast<int64_t>(range.range_left) - range.range_right) + 1;
        type = "std::vector<" + type + ">";
        value = fmt::format("{}({}, {})", type, size, value);
    }
    return value;
}

}  // namespace

// Arrays are tested first: their type is Other, so they would otherwise reach the width test and
// be declared as a single element.
std::string formal_cpp_type(const ir::Expr& formal) {
    if (is_array_formal(formal)) return array_formal_type(formal);
    if (formal.type == ir::ValueType::Real) return "double";
    if (formal.type == ir::ValueType::String) return "std::string";
    if (formal.type == ir::ValueType::Chandle) return "void*";
    return formal.width == 1 ? "core::Logic4" : "core::Value4";
}

// Its cases must stay in step with formal_cpp_type, since call() writes both into one declaration,
// the type on the left and this value on the right.
std::string output_start_value(const ir::Expr& formal) {
    if (is_array_formal(formal)) return array_formal_start(formal);
    if (formal.type == ir::ValueType::Real) return "0.0";
    if (formal.type == ir::ValueType::String) return "std::string()";
    if (formal.type == ir::ValueType::Chandle) return "static_cast<void*>(nullptr)";
    if (formal.width == 1)
        return formal.two_state ? "core::Logic4(core::Logic4State::ZERO)" : "core::Logic4(core::Logic4State::X)";
    return formal.two_state ? fmt::format("core::Value4({}, 0ULL)", formal.width)
                            : fmt::format("core::Value4({})", formal.width);
}

// Only integral values are wrapped in Arg, which converts to the formal's C++ type; real, string,
// chandle and array texts pass unchanged.
std::string formal_argument(const ir::Expr& formal, const std::string& value) {
    if (formal.type != ir::ValueType::Integral) return value;
    return "core::ex::Arg{" + value + "}";
}

// The statement writing an output or inout argument's actual from the formal's temporary.
std::string ExpressionEmitter::copy_out(const ir::Expr& target, const ir::Expr& value, const std::string& formal) const {
    if (!assign_target_) throw NotCovered{};
    // The value to store refers to the formal by the name kFormalArgument. This second emitter
    // resolves that name to the temporary and hands other signals to the usual resolver, so a
    // conversion around the formal is written by the ordinary store code.
    ExpressionEmitter out([this, formal](const ir::Expr& signal) -> std::optional<std::string> {
        if (signal.kind == ir::ExprKind::Signal && signal.name == ir::kFormalArgument) return formal;
        return resolver_(signal);
    });
    // Tells assign_target_ whether the whole signal is written or just a selected part of it.
    const bool select = target.kind != ir::ExprKind::Signal;
    const Resolver resolve = [this, select](const ir::Expr& signal) { return assign_target_(signal, select); };
    std::optional<std::string> stored = out.store(target, value, resolve, "");
    if (!stored) throw NotCovered{};
    return *stored;
}

// The non-throwing form of copy_out: NotCovered becomes an empty result, while other exceptions
// still pass through.
std::optional<std::string> ExpressionEmitter::copy_out_statement(const ir::Expr& target, const ir::Expr& value,
                                                                 const std::string& formal) const {
    try {
        return copy_out(target, value, formal);
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

// A whole signal is bound by its own target text and ignores `scratch`. An element select becomes
// element_or with `scratch` as the fallback, so the caller must declare that variable. Other kinds
// of target, such as part selects, give nothing.
std::optional<std::string> ExpressionEmitter::reference(const ir::Expr& target, const std::string& scratch) const {
    if (!assign_target_ || ir::has_side_effects(target)) return std::nullopt;
    try {
        if (target.kind == ir::ExprKind::Signal) return assign_target_(target, false);
        if (target.kind != ir::ExprKind::ElementSelect) return std::nullopt;
        const Resolver resolve = [this](const ir::Expr& signal) { return assign_target_(signal, true); };
        return fmt::format("core::ex::element_or({}, {})", element_target(target, resolve), scratch);
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

std::optional<std::string> ExpressionEmitter::array_copy_in(const ir::Expr& argument, const std::string& temp,
                                                            const std::string& indent) const {
    if (!is_array_value_argument(argument)) return std::nullopt;
    const ir::Expr& formal = *argument.operands[1];
    // Only the formal can be written through this resolver; any other signal on the target side
    // resolves to nothing. The actual is still read through the emitter's own resolver.
    const Resolver into = [&temp](const ir::Expr& signal) -> std::optional<std::string> {
        if (signal.kind == ir::ExprKind::Signal && signal.name == ir::kFormalArgument) return temp;
        return std::nullopt;
    };
    const std::optional<std::string> copy = store(formal, *argument.operands[0], into, indent);
    if (!copy) return std::nullopt;
    // The declaration comes first with every element at its start value, because the copy
    // statement writes into a vector that must already have its full size.
    return indent + array_formal_type(formal) + " " + temp + " = " + array_formal_start(formal) + ";\n" + *copy;
}

// Gives array_target's pointer text, or nothing where that would throw NotCovered or the select
// has side effects.
std::optional<std::string> ExpressionEmitter::array_pointer(const ir::Expr& array, const Resolver& target) const {
    if (array.type != ir::ValueType::Other || ir::has_side_effects(array)) return std::nullopt;
    try {
        return array_target(array, target);
    } catch (const NotCovered&) {
        return std::nullopt;
    }
}

// A user function call. Output and inout arguments (Assign operands) go through temporaries of
// the formals' types, copied out in order when the function returns (IEEE 1800 13.5); a ref
// argument names its actual (an element out of range: a scratch value of the formal's type).
std::string ExpressionEmitter::call(const ir::Expr& e) const {
    std::optional<std::string> callee = resolver_(e);
    if (!callee) throw NotCovered{};
    std::string arguments;
    // `setup` collects the declarations that run before the call and `copies` the write-backs that
    // run after it, both in argument order.
    std::string setup;
    std::string copies;
    for (const ir::ExprPtr& argument : e.operands) {
        // An array passed by value: a vector of the formal's elements, filled from the actual.
        if (is_array_value_argument(*argument)) {
            // Numbers come from the member counter sequenced_, so temporaries of several arguments
            // and of nested calls get different names.
            const std::string temp = "__formal" + std::to_string(sequenced_++);
            const std::optional<std::string> copy = array_copy_in(*argument, temp, "");
            if (!copy) throw NotCovered{};
            setup += *copy + " ";
            // The temporary is not read after the call, so its vector can be moved into the
            // formal.
            arguments += (arguments.empty() ? "" : ", ") + ("std::move(" + temp + ")");
            continue;
        }
        // An argument passed whole (an open array of a DPI import) is no value: the callee
        // text reads and writes the array itself. A whole array bound to a ref formal is named.
        if (argument->type == ir::ValueType::Other && !ir::is_reference_argument(*argument)) continue;
        // Placed after the skip above, so an argument left out of the list leaves no stray comma.
        if (!arguments.empty()) arguments += ", ";
        if (argument->kind != ir::ExprKind::Assign) {
            arguments += formal_argument(*argument, emit(*argument));
            continue;
        }
        // Reference arguments are Assign nodes too, so they must be picked out before the copy-out
        // path below.
        if (ir::is_reference_argument(*argument)) {
            const ir::Expr& actual = *argument->operands[0];
            const std::string scratch = "__ref" + std::to_string(sequenced_++);
            const std::optional<std::string> bound = reference(actual, scratch);
            if (!bound) throw NotCovered{};
            // Matches reference(): a whole signal never mentions the scratch name, so no variable
            // is declared for it.
            if (actual.kind != ir::ExprKind::Signal) {
                const ir::Expr& formal = *argument->operands[1];
                setup += formal_cpp_type(formal) + " " + scratch + " = " + output_start_value(formal) + "; ";
            }
            arguments += *bound;
            continue;
        }
        // The three operands are the actual to write, the value copied out to it and the formal's
        // start value.
        if (!assign_target_ || argument->operands.size() != 3 || ir::has_side_effects(*argument->operands[0]))
            throw NotCovered{};
        const ir::Expr& start = *argument->operands[2];
        // A start value that is just the formal itself marks an output, which begins at its type's
        // start value. Anything else is an inout, whose current value is converted in before the
        // call.
        const bool output = start.kind == ir::ExprKind::Signal && start.name == ir::kFormalArgument;
        const std::string temp = "__formal" + std::to_string(sequenced_++);
        if (is_array_value_argument(start)) {
            const std::optional<std::string> copy = array_copy_in(start, temp, "");
            if (!copy) throw NotCovered{};
            setup += *copy + " ";
        } else {
            setup += formal_cpp_type(start) + " " + temp + " = " +
                     (output ? output_start_value(start) : formal_argument(start, emit(start))) + "; ";
        }
        // Passed by name and not moved, because the copy-out reads it after the call.
        arguments += temp;
        copies += copy_out(*argument->operands[0], *argument->operands[1], temp) + " ";
    }
    // Each argument with a copy-out also adds a declaration, so an empty `setup` means `copies` is
    // empty as well and a plain call is enough.
    if (setup.empty()) return *callee + "(" + arguments + ")";
    // The lambda keeps the call usable inside a larger expression. The result is held in __result
    // so that the copy-outs run before it is returned, which needs a callee that returns a value.
    return "[&]() { " + setup + "auto __result = " + *callee + "(" + arguments + "); " + copies + "return __result; }()";
}

}  // namespace korvel::codegen
