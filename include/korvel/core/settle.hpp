#pragma once
// Value comparison for the settling loops of generated eval() methods.
//
// A combinational loop (units that read each other's results) is repeated
// until the values it writes stop changing. "Unchanged" is four-state
// identity: an X stays equal to an X (logical equality would call it unknown
// and never settle), and arrays compare element by element.

#include <cstddef>
#include <tuple>
#include <utility>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::core {

template <class T>
bool same_value(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Value4>) {
        return a.width() == b.width() && a.case_eq(b);
    } else if constexpr (std::is_same_v<T, Logic4>) {
        return a.state() == b.state();
    } else if constexpr (requires { a.size(); a[size_t{0}]; }) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same_value(a[i], b[i])) return false;
        return true;
    } else {
        return a == b;
    }
}

// Compares the values saved before a pass (a tuple of copies) with the current
// ones (a tuple of references).
template <class... Saved, class... Current>
bool same_values(const std::tuple<Saved...>& before, const std::tuple<Current&...>& now) {
    static_assert(sizeof...(Saved) == sizeof...(Current));
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return (same_value<Saved>(std::get<I>(before), std::get<I>(now)) && ...);
    }(std::index_sequence_for<Saved...>{});
}

}  // namespace korvel::core
