// Array methods in constant evaluation (IEEE 1800 7.10.2, 7.12): the locators min, max and
// unique on array values, and the ordering and queue methods that change an array variable of
// a constant function.

#include <algorithm>
#include <string_view>
#include <vector>

#include "sv/eval/constant_evaluator.hpp"
#include "sv/eval/value_helpers.hpp"
#include "sv/types/array_types.hpp"

namespace korvel::sv {

using namespace eval_detail;

namespace {

bool is_mutating_method(std::string_view name) {
    return name == "reverse" || name == "sort" || name == "rsort" || name == "delete" || name == "push_back" ||
           name == "push_front" || name == "pop_back" || name == "pop_front" || name == "insert";
}

// A void method's value (the same one a void function call gives).
ConstantValue void_result() { return ConstantValue(SvInt(1, 0, false)); }

}  // namespace

ConstantValue array_locator(std::string_view method, const ConstantValue& array) {
    std::span<const ConstantValue> elements;
    if (array.is_map()) elements = array.map().values();
    else if (array.is_unpacked() || array.is_queue()) elements = array.elements();
    else return ConstantValue();
    std::vector<ConstantValue> out;
    if (method == "unique") {
        for (const ConstantValue& el : elements)
            if (std::find(out.begin(), out.end(), el) == out.end()) out.push_back(el);
        return ConstantValue(QueueValue{std::move(out)});
    }
    if (method != "min" && method != "max") return ConstantValue();
    const ConstantValue* best = nullptr;
    for (const ConstantValue& el : elements) {
        if (el.is_integer() && el.integer().has_unknown()) continue;
        if (!best || (method == "min" ? constant_key_less(el, *best) : constant_key_less(*best, el))) best = &el;
    }
    if (best) out.push_back(*best);
    return ConstantValue(QueueValue{std::move(out)});
}

ConstantValue ConstantEvaluator::eval_array_mutation(const CallExpression& e, bool& handled) {
    handled = false;
    std::string_view name = e.get_subroutine_name();
    auto args = e.arguments();
    if (args.empty() || !is_mutating_method(name)) return ConstantValue();
    const Type& object_type = args[0]->type().get_canonical_type();
    if (!object_type.is_unpacked_array()) return ConstantValue();
    handled = true;
    LRef ref;
    if (!lvalue(*args[0], ref)) return ConstantValue();
    if (!ref.target || ref.bits) return not_constant(e);
    ConstantValue& target = *ref.target;
    std::vector<ConstantValue> rest;
    for (size_t i = 1; i < args.size(); ++i) {
        rest.push_back(eval(*args[i]));
        if (rest.back().bad()) return ConstantValue();
    }
    if (target.is_map()) {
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
        std::stable_sort(items.begin(), items.end(), [](const ConstantValue& a, const ConstantValue& b) { return constant_key_less(b, a); });
    } else if (object_type.is_fixed_size_unpacked_array()) {
        // Queue methods and delete change the size: not defined for fixed-size arrays.
        return not_constant(e);
    } else if (name == "delete") {
        auto index = rest.empty() ? std::nullopt : as_index(rest[0]);
        if (rest.empty()) items.clear();
        else if (index && *index >= 0 && size_t(*index) < items.size()) items.erase(items.begin() + *index);
        else problem();
    } else if (name == "push_back" || name == "push_front") {
        ConstantValue value = element ? convert_value(rest[0], args[1]->type(), *element) : rest[0];
        items.insert(name == "push_back" ? items.end() : items.begin(), std::move(value));
    } else if (name == "insert") {
        auto index = as_index(rest[0]);
        ConstantValue value = element ? convert_value(rest[1], args[2]->type(), *element) : rest[1];
        if (index && *index >= 0 && size_t(*index) <= items.size()) items.insert(items.begin() + *index, std::move(value));
        else problem();
    } else {  // pop_back, pop_front
        if (items.empty()) {
            problem();
            return default_value(e.type());
        }
        ConstantValue value = name == "pop_back" ? items.back() : items.front();
        if (name == "pop_back") items.pop_back();
        else items.erase(items.begin());
        return value;
    }
    return void_result();
}

}  // namespace korvel::sv
