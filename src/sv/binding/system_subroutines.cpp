/*
 * Turns the name of a built-in into a descriptor object and supplies the default answers that
 * descriptor gives. Names of system subroutines are searched in one table, filled by the families
 * on first use. Method names are searched in static arrays chosen by the canonical type of the
 * object. The binder then asks the descriptor's check() for a result type, which by default
 * follows from `result` and the first argument, and evaluate() refuses a constant value unless a
 * family overrides it. The helpers at the end serve those families.
 */
#include "sv/binding/system_subroutines.hpp"

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/system/system_family.hpp"

namespace korvel::sv {

using namespace system_detail;

namespace {

using R = SystemResult;
using A = SystemArgs;
constexpr uint8_t U = SystemSubroutine::kUnlimited;
constexpr auto F = SubroutineKind::Function;
constexpr auto T = SubroutineKind::Task;

// Methods: max_args counts the object.
const SystemSubroutine kEnumMethods[] = {
    {"first", F, R::Object, 1, 1, A::Values, true, true, true},
    {"last", F, R::Object, 1, 1, A::Values, true, true, true},
    {"next", F, R::Object, 1, 2, A::Values, false, true, true},
    {"prev", F, R::Object, 1, 2, A::Values, false, true, true},
    {"num", F, R::Int, 1, 1, A::Values, true, true, true},
    {"name", F, R::String, 1, 1, A::Values, false, true, true},
};

// The trailing flags are folds, is_method and evaluable. Since the object counts as an argument,
// `s.substr(1, 2)` has three and meets the 3..3 limits.
const SystemSubroutine kStringMethods[] = {
    {"len", F, R::Int, 1, 1, A::Values, false, true, true},
    {"putc", F, R::Void, 3, 3, A::Values, false, true, true},
    {"getc", F, R::Byte, 2, 2, A::Values, false, true, true},
    {"toupper", F, R::String, 1, 1, A::Values, false, true, true},
    {"tolower", F, R::String, 1, 1, A::Values, false, true, true},
    {"compare", F, R::Int, 2, 2, A::Values, false, true, true},
    {"icompare", F, R::Int, 2, 2, A::Values, false, true, true},
    {"substr", F, R::String, 3, 3, A::Values, false, true, true},
    {"atoi", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atohex", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atooct", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atobin", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atoreal", F, R::Real, 1, 1, A::Values, false, true, true},
    {"itoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"hextoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"octtoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"bintoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"realtoa", F, R::Void, 2, 2, A::Values, false, true, false},
};

// Also the fallback for queues and associative arrays, so a row added here becomes visible on
// those too unless their own table has the same name. `delete` takes 1..2 arguments: the array
// alone, or the array and one index.
const SystemSubroutine kArrayMethods[] = {
    {"size", F, R::Int, 1, 1, A::Values, false, true, true},
    {"delete", F, R::Void, 1, 2, A::Values, false, true, true},
    {"sum", F, R::Element, 1, 1, A::Values, false, true, true},
    {"product", F, R::Element, 1, 1, A::Values, false, true, true},
    {"and", F, R::Element, 1, 1, A::Values, false, true, true},
    {"or", F, R::Element, 1, 1, A::Values, false, true, true},
    {"xor", F, R::Element, 1, 1, A::Values, false, true, true},
    {"min", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"max", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"unique", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"unique_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find_first", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_first_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find_last", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_last_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"reverse", F, R::Void, 1, 1, A::Values, false, true, true},
    {"sort", F, R::Void, 1, 1, A::Values, false, true, true},
    {"rsort", F, R::Void, 1, 1, A::Values, false, true, true},
    {"shuffle", F, R::Void, 1, 1, A::Values, false, true, false},
};

const SystemSubroutine kQueueMethods[] = {
    {"insert", F, R::Void, 3, 3, A::Values, false, true, true},
    {"push_back", F, R::Void, 2, 2, A::Values, false, true, true},
    {"push_front", F, R::Void, 2, 2, A::Values, false, true, true},
    {"pop_back", F, R::Element, 1, 1, A::Values, false, true, true},
    {"pop_front", F, R::Element, 1, 1, A::Values, false, true, true},
};

// These traversal methods return an int status and take the index variable as second argument,
// unlike the enum methods of the same names, which return the object's type. find_method keeps the
// two apart by looking at the type first.
const SystemSubroutine kAssocMethods[] = {
    {"num", F, R::Int, 1, 1, A::Values, false, true, true},
    {"exists", F, R::Int, 2, 2, A::Values, false, true, true},
    {"first", F, R::Int, 2, 2, A::Values, false, true, false},
    {"last", F, R::Int, 2, 2, A::Values, false, true, false},
    {"next", F, R::Int, 2, 2, A::Values, false, true, false},
    {"prev", F, R::Int, 2, 2, A::Values, false, true, false},
};

// One object stands for every unknown name, so `name` is empty and cannot tell which one was
// written. The limits 0..U with Format let any argument list through.
const SystemSubroutine kUnknownTask{"", T, R::Void, 0, U, A::Format};
const SystemSubroutine kUnknownFunction{"", F, R::Int, 0, U, A::Format};

// N is deduced, so a new row needs no count elsewhere. The tables have static storage, which keeps
// the returned pointer valid; if a name occurred twice, the first row would win.
template <size_t N>
const SystemSubroutine* find_in(const SystemSubroutine (&table)[N], std::string_view name) {
    for (const SystemSubroutine& s : table)
        if (s.name == name) return &s;
    return nullptr;
}

// The table is built on the first call, so it does not depend on the initialization order of other
// source files. The language guarantees that the lambda runs once even with concurrent first
// callers.
const SystemTable& system_table() {
    static const SystemTable table = [] {
        SystemTable t;
        add_output_tasks(t);
        add_file_io(t);
        add_simulation_control(t);
        add_random_functions(t);
        add_conversion_functions(t);
        add_bit_vector_functions(t);
        add_query_functions(t);
        add_math_functions(t);
        add_severity_tasks(t);
        add_dump_tasks(t);
        add_assertion_functions(t);
        return t;
    }();
    return table;
}

}  // namespace

const Type* SystemSubroutine::check(std::span<const Expression* const> args, const BindContext& ctx,
                                    const SyntaxNode&) const {
    TypeFactory& t = ctx.types();
    BindEnvironment& env = ctx.env();
    // Kept as written rather than canonical, so a method that returns its object's type also keeps
    // an alias name.
    const Type* arg0 = args.empty() ? nullptr : &args[0]->type();
    switch (result) {
    case SystemResult::Void: return &t.void_type();
    case SystemResult::Int: return &t.int_type();
    case SystemResult::IntUnsigned: return &t.predefined_integer(PredefinedIntegerKind::Int, false);
    case SystemResult::Integer: return &t.integer_type();
    case SystemResult::Bit: return &detail::one_bit(ctx, false);
    case SystemResult::Logic: return &detail::one_bit(ctx, true);
    case SystemResult::Byte: return &t.byte_type();
    case SystemResult::Time: return &t.time_type();
    case SystemResult::Stime: return &env.integral(32, false, true);
    case SystemResult::Real: return &t.real_type();
    case SystemResult::RealTime: return &t.realtime_type();
    case SystemResult::ShortReal: return &t.shortreal_type();
    case SystemResult::String: return &t.string_type();
    case SystemResult::Bits64: return &env.integral(64, false, false);
    case SystemResult::Bits32: return &env.integral(32, false, false);
    case SystemResult::Arg0:
    case SystemResult::Object: return arg0;
    case SystemResult::Element:
        if (arg0) {
            // Looking through aliases first lets a typedef of a queue reach the queue branch. For
            // `byte q[$]`, `q.pop_front()` gives byte.
            const Type& c = arg0->get_canonical_type();
            if (c.is_queue()) return &c.as<QueueType>().element_type();
            if (c.is_associative_array()) return &c.as<AssociativeArrayType>().element_type();
            return c.get_array_element_type();
        }
        return nullptr;
    case SystemResult::ObjectQueue:
        if (arg0) {
            const Type& c = arg0->get_canonical_type();
            // Finds the element type as above, then wraps it: `min` on `byte a[4]` gives a queue
            // of byte. Without an element type there is nothing to wrap and the result is null.
            const Type* el = c.is_queue()               ? &c.as<QueueType>().element_type()
                             : c.is_associative_array() ? &c.as<AssociativeArrayType>().element_type()
                                                        : c.get_array_element_type();
            if (el) return &t.queue(*el);
        }
        return nullptr;
    case SystemResult::IndexQueue:
        if (arg0) {
            const Type& c = arg0->get_canonical_type();
            // A wildcard `[*]` array is built with a null index type, so it gets int here like the
            // arrays that are not associative. `find_index` on `int m[string]` gives a queue of
            // string, and on `int a[4]` a queue of int.
            const Type* index = c.is_associative_array() ? c.as<AssociativeArrayType>().index_type() : nullptr;
            return &t.queue(index ? *index : t.int_type());
        }
        return nullptr;
    }
    return nullptr;
}

// The method tables hold plain SystemSubroutine objects, so this version runs for them whatever
// their `evaluable` flag says; a method's value has to be computed by the caller.
ConstantValue SystemSubroutine::evaluate(const CallExpression& call, SystemCallEvaluator& ev) const {
    return ev.no_value(call);
}

const SystemSubroutine* find_system_subroutine(std::string_view name) { return system_table().find(name); }

// Tries the table of the specific kind before the shared array table. On a queue, `push_back` is
// found in the first and `size` in the second, while `push_back` on a fixed array gives null.
const SystemSubroutine* find_method(const Type& object, std::string_view name) {
    const Type& t = object.get_canonical_type();
    if (t.is_enum()) return find_in(kEnumMethods, name);
    if (t.is_string()) return find_in(kStringMethods, name);
    if (t.is_associative_array()) {
        if (auto* m = find_in(kAssocMethods, name)) return m;
        return find_in(kArrayMethods, name);
    }
    if (t.is_queue()) {
        if (auto* m = find_in(kQueueMethods, name)) return m;
        return find_in(kArrayMethods, name);
    }
    if (t.is_unpacked_array()) return find_in(kArrayMethods, name);
    return nullptr;
}

const SystemSubroutine& unknown_system_task() { return kUnknownTask; }
const SystemSubroutine& unknown_system_function() { return kUnknownFunction; }

namespace system_detail {

// A constant function may contain display calls, so there the task yields a one-bit zero and
// prints nothing, letting the function's evaluation go on. While folding, or outside a constant
// function, it has no value.
ConstantValue OutputTask::evaluate(const CallExpression& call, SystemCallEvaluator& ev) const {
    if (ev.in_constant_function() && !ev.folding()) return ConstantValue(SvInt(1, 0, false));
    return ev.no_value(call);
}

// The three flags keep their default of false, so a subroutine that folds or is evaluable must be
// added another way.
void add_plain(SystemTable& table, std::span<const PlainEntry> entries) {
    for (const PlainEntry& e : entries)
        table.add<SystemSubroutine>(e.name, e.kind, e.result, e.min_args, e.max_args, e.args);
}

// Appends to `out` without clearing it. It stops at the first bad argument, leaving that value
// last in `out` and the later arguments unevaluated, so the contents are complete only when the
// result is true. A call without arguments succeeds.
bool argument_values(const CallExpression& call, SystemCallEvaluator& ev, std::vector<ConstantValue>& out) {
    for (const Expression* a : call.arguments()) {
        out.push_back(ev.eval(*a));
        if (out.back().bad()) return false;
    }
    return true;
}

}  // namespace system_detail

}  // namespace korvel::sv
