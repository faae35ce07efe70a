// Array methods in constant evaluation (IEEE 1800 7.10.2, 7.12): the locators min, max and
// unique on array values, and the ordering and queue methods that change an array variable of
// a constant function.

#include <algorithm>
#include <string_view>
#include <vector>

#include "sv/eval/constant_evaluator.hpp"
#include "sv/binding/value_helpers.hpp"
#include "sv/types/array_types.hpp"

namespace korvel::sv {

using namespace value_detail;

namespace {

bool is_mutating_method(std::string_view name) {
    return name == "reverse" || name == "sort" || name == "rsort" || name == "delete" || name == "push_back" ||
           name == "push_front" || name == "pop_back" || name == "pop_front" || name == "insert";
}

// A void method's value (the same one a void function call gives).
ConstantValue void_result() { return ConstantValue(SvInt(1, 0, false)); }

}  // namespace

// Serves the locators without a `with` clause. The result is a queue even for a single hit, and an
// empty array gives an empty queue; a value that is no array, or another method name, gives a bad
// value.
ConstantValue array_locator(std::string_view method, const ConstantValue& array) {
    std::span<const ConstantValue> elements;
    if (array.is_map()) elements = array.map().values();
    else if (array.is_unpacked() || array.is_queue()) elements = array.elements();
    else return ConstantValue();
    std::vector<ConstantValue> out;
    if (method == "unique") {
        // Keeps the first occurrence of each value in source order, so {3, 1, 3} becomes {3, 1}.
        for (const ConstantValue& el : elements)
            if (std::find(out.begin(), out.end(), el) == out.end()) out.push_back(el);
        return ConstantValue(QueueValue{std::move(out)});
    }
    if (method != "min" && method != "max") return ConstantValue();
    const ConstantValue* best = nullptr;
    for (const ConstantValue& el : elements) {
        // Elements with x or z bits have no place in the ordering and are skipped. If all are
        // unknown, `best` stays null and the queue is empty.
        if (el.is_integer() && el.integer().has_unknown()) continue;
        if (!best || (method == "min" ? constant_key_less(el, *best) : constant_key_less(*best, el))) best = &el;
    }
    if (best) out.push_back(*best);
    return ConstantValue(QueueValue{std::move(out)});
}

// Runs a method that changes its array in place. `handled` tells eval_method whether the call was
// claimed: when false, nothing has been evaluated yet and other methods may be tried; when true,
// the result is final, even a bad one.
ConstantValue ConstantEvaluator::eval_array_mutation(const CallExpression& e, bool& handled) {
    handled = false;
    std::string_view name = e.get_subroutine_name();
    auto args = e.arguments();
    if (args.empty() || !is_mutating_method(name)) return ConstantValue();
    const Type& object_type = args[0]->type().get_canonical_type();
    if (!object_type.is_unpacked_array()) return ConstantValue();
    handled = true;
    LRef ref;
    // The array argument is resolved to its storage, not evaluated to a value, because the change
    // must reach the variable itself.
    if (!lvalue(*args[0], ref)) return ConstantValue();
    if (!ref.target || ref.bits) return not_constant(e);
    ConstantValue& target = *ref.target;
    std::vector<ConstantValue> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        // `rest[i]` belongs to `args[i + 1]`, which is why the conversions below take their source
        // types from `args[1]` and `args[2]`.
        rest.push_back(eval(*args[i]));
        if (rest.back().bad()) return ConstantValue();
    }
    if (target.is_map()) {
        // Of the mutating methods, an associative array takes only delete: without an argument it
        // is emptied, with one that key is erased.
        if (name != "delete") return not_constant(e);
        if (rest.empty()) target = ConstantValue(MapValue{});
        else target.map_mut().erase(rest[0]);
        return void_result();
    }
    if (!target.is_unpacked() && !target.is_queue()) return not_constant(e);
    std::vector<ConstantValue>& items = target.elements_mut();
    const Type* element = object_type.get_array_element_type();
    if (name == "reverse") {
        std::reverse(items.begin(), items.end());
    } else if (name == "sort") {
        std::stable_sort(items.begin(), items.end(), constant_key_less);
    } else if (name == "rsort") {
        // Swaps the operands rather than reversing a sorted array, so equal elements keep their
        // original order here too.
        std::stable_sort(items.begin(), items.end(), [](const ConstantValue& a, const ConstantValue& b) { return constant_key_less(b, a); });
    } else if (object_type.is_fixed_size_unpacked_array()) {
        // Queue methods and delete change the size: not defined for fixed-size arrays.
        return not_constant(e);
    } else if (name == "delete") {
        // An unusable or out-of-range index calls problem() and leaves the array as it was; the
        // call still gives the void result.
        auto index = rest.empty() ? std::nullopt : as_index(rest[0]);
        if (rest.empty()) items.clear();
        else if (index && *index >= 0 && size_t(*index) < items.size()) items.erase(items.begin() + *index);
        else problem();
    } else if (name == "push_back" || name == "push_front") {
        // The new item takes the element type of the array, so stored elements stay uniform
        // whatever type the argument had.
        ConstantValue value = element ? convert_value(rest[0], args[1]->type(), *element) : rest[0];
        items.insert(name == "push_back" ? items.end() : items.begin(), std::move(value));
    } else if (name == "insert") {
        auto index = as_index(rest[0]);
        ConstantValue value = element ? convert_value(rest[1], args[2]->type(), *element) : rest[1];
        // Insert accepts an index equal to the size, which appends. For three items 0 to 3 are
        // valid here, while delete takes 0 to 2.
        if (index && *index >= 0 && size_t(*index) <= items.size()) items.insert(items.begin() + *index, std::move(value));
        else problem();
    } else {  // pop_back, pop_front
        if (items.empty()) {
            problem();
            return default_value(e.type());
        }
        // The item is copied out before it is removed, since a reference into the vector would not
        // survive the removal.
        ConstantValue value = name == "pop_back" ? items.back() : items.front();
        if (name == "pop_back") items.pop_back();
        else items.erase(items.begin());
        return value;
    }
    return void_result();
}

}  // namespace korvel::sv

namespace korvel::sv {

using namespace value_detail;

namespace {

// The index of each element: keys of an associative array, declared indexes of a fixed-size
// array, positions otherwise.
std::vector<ConstantValue> element_indexes(const ConstantValue& array, const Type& array_type, const Type& index_type) {
    std::vector<ConstantValue> out;
    if (array.is_map()) {
        // Callers pair entry i of this list with element i, so the keys must come in the same
        // order as the map's values.
        out.assign(array.map().keys().begin(), array.map().keys().end());
        return out;
    }
    const Type& c = array_type.get_canonical_type();
    const size_t n = array.elements().size();
    for (size_t i = 0; i < n; ++i) {
        int64_t index = int64_t(i);
        if (auto* fixed = c.as_if<FixedSizeUnpackedArrayType>()) {
            const ConstantRange& r = fixed->range();
            // Position 0 is the left bound: for [7:4] positions 0 to 3 give 7, 6, 5, 4, and for
            // [2:5] they give 2, 3, 4, 5.
            index = r.left <= r.right ? r.left + int64_t(i) : r.left - int64_t(i);
        }
        out.push_back(ConstantValue(fit(SvInt::from_int64(index), index_type, true)));
    }
    return out;
}

}  // namespace

// Evaluates an array method that has a `with` clause. The clause is computed once per element into
// `keys`, and the method then selects, orders or reduces by those keys, with `keys[i]` belonging
// to `elements[i]`.
ConstantValue ConstantEvaluator::eval_with_method(const CallExpression& e) {
    std::string_view name = e.get_subroutine_name();
    const Expression& object = *e.arguments()[0];
    const ConstantValue array = eval(object);
    if (array.bad()) return array;
    if (!array.is_map() && !array.is_unpacked() && !array.is_queue()) return not_constant(e);
    std::span<const ConstantValue> elements = array.is_map() ? array.map().values() : array.elements();
    // The iterator lives as a local in the top frame. Outside a constant function there is no
    // frame, so a temporary one is pushed and removed again after the loop.
    const bool own_frame = frames_.empty();
    if (own_frame) frames_.emplace_back();
    // Clause value per element, evaluated with the iterator bound to the element.
    std::vector<ConstantValue> keys;
    for (const ConstantValue& el : elements) {
        frames_.back().locals[e.iterator_key()] = el;
        keys.push_back(eval(*e.with_clause()));
        // Leaves the loop instead of returning, so that the iterator and the temporary frame are
        // still cleaned up below.
        if (keys.back().bad()) break;
    }
    frames_.back().locals.erase(e.iterator_key());
    if (own_frame) frames_.pop_back();
    // The size test catches a clause that failed early; a failure on the last element leaves equal
    // sizes, so the last key is tested too.
    if (keys.size() != elements.size() || (!keys.empty() && keys.back().bad())) return ConstantValue();

    const Type& type = e.type();
    const Type* queue_element = type.get_canonical_type().is_queue() ? &type.get_canonical_type().as<QueueType>().element_type()
                                                                      : nullptr;
    // Indexes are needed only for methods returning a queue, whose element type is also the type
    // an index result must have.
    std::vector<ConstantValue> indexes =
        queue_element ? element_indexes(array, object.type(), *queue_element) : std::vector<ConstantValue>{};
    const bool want_index = name.ends_with("_index");
    auto pick = [&](size_t i) { return want_index ? indexes[i] : elements[i]; };
    std::vector<ConstantValue> out;
    if (name.starts_with("find")) {
        std::vector<size_t> hits;
        // A condition that evaluates to x is not a match.
        for (size_t i = 0; i < keys.size(); ++i)
            if (truth(keys[i]) == Logic::One) hits.push_back(i);
        // All matches are collected first and then trimmed. With hits 1, 4 and 6, find_first keeps
        // 1 and find_last keeps 6; the `_index` forms share these prefixes.
        if (name.starts_with("find_first") && hits.size() > 1) hits.resize(1);
        if (name.starts_with("find_last") && hits.size() > 1) hits.erase(hits.begin(), hits.end() - 1);
        for (size_t i : hits) out.push_back(pick(i));
        return ConstantValue(QueueValue{std::move(out)});
    }
    if (name == "min" || name == "max") {
        std::optional<size_t> best;
        // Keys are compared but the element is returned. The strict comparison lets the first of
        // several equal keys win.
        for (size_t i = 0; i < keys.size(); ++i)
            if (!best || (name == "min" ? constant_key_less(keys[i], keys[*best]) : constant_key_less(keys[*best], keys[i])))
                best = i;
        if (best) out.push_back(elements[*best]);
        return ConstantValue(QueueValue{std::move(out)});
    }
    if (name == "unique" || name == "unique_index") {
        std::vector<ConstantValue> seen;
        // Uniqueness is decided by key: {1, 2, 3} with keys 1, 0, 1 yields {1, 2}, or the indexes
        // of those two.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (std::find(seen.begin(), seen.end(), keys[i]) != seen.end()) continue;
            seen.push_back(keys[i]);
            out.push_back(pick(i));
        }
        return ConstantValue(QueueValue{std::move(out)});
    }
    if (name == "sort" || name == "rsort") {
        LRef ref;
        if (!lvalue(object, ref)) return ConstantValue();
        if (!ref.target || ref.bits || !(ref.target->is_unpacked() || ref.target->is_queue())) return not_constant(e);
        // Sorts positions rather than elements, because the keys sit in a separate vector. Keys
        // {5, 1, 3} give the order 1, 2, 0, which then picks the elements.
        std::vector<size_t> order(keys.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return name == "sort" ? constant_key_less(keys[a], keys[b]) : constant_key_less(keys[b], keys[a]);
        });
        std::vector<ConstantValue> sorted;
        for (size_t i : order) sorted.push_back(elements[i]);
        ref.target->elements_mut() = std::move(sorted);
        return ConstantValue(SvInt(1, 0, false));
    }
    // Reductions over the clause values, in the clause's type.
    if (!type.is_integral()) return not_constant(e);
    return array_reduction(name, keys, type);
}

// Folds the values starting from the neutral element of the operation, so an empty array gives 1
// for product, all ones for and, and 0 otherwise. A name other than sum, product, and, or is
// folded as xor.
ConstantValue array_reduction(std::string_view method, std::span<const ConstantValue> values, const Type& type) {
    const uint32_t w = type.get_bit_width();
    SvInt acc = method == "product" ? SvInt(w, 1, type.is_signed())
                : method == "and"   ? SvInt::filled(w, Logic::One, type.is_signed())
                                    : SvInt(w, 0, type.is_signed());
    for (const ConstantValue& v : values) {
        if (!v.is_integer()) return ConstantValue();
        // Operands are brought to the result type first, so sums and products wrap at its width:
        // 200 + 100 in unsigned 8 bits gives 44.
        SvInt x = fit(v.integer(), type, type.is_signed());
        if (method == "sum") acc = acc + x;
        else if (method == "product") acc = acc * x;
        else if (method == "and") acc = acc & x;
        else if (method == "or") acc = acc | x;
        else acc = acc ^ x;
    }
    return ConstantValue(fit(acc, type, false));
}

}  // namespace korvel::sv
