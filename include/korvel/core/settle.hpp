#pragma once
// Value comparison for the settling loops of generated eval() methods and for
// the processes that eval() runs only when a value they read has changed.
//
// A combinational loop (units that read each other's results) is repeated
// until the values it writes stop changing. "Unchanged" is four-state
// identity: an X stays equal to an X (logical equality would call it unknown
// and never settle), and arrays compare element by element.

#include <any>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

// Lambdas take the attribute after their parameters.
#define KORVEL_VALUE4_LAMBDA_HOT __attribute__((always_inline))

namespace korvel::core {

template <class T>
KORVEL_VALUE4_HOT bool same_value(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Value4>) {
        // Identical bytes are identical values (a value of up to 64 bits holds its
        // planes inline; two values never share planes kept on the heap).
        if (std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), sizeof(Value4)) == 0) return true;
        return a.width() == b.width() && a.case_eq(b);
    } else if constexpr (std::is_same_v<T, Logic4>) {
        return a.state() == b.state();
    } else if constexpr (requires { a.data_.size(); }) {
        return same_value(a.data_, b.data_);  // an array class over its element vector
    } else if constexpr (std::is_same_v<T, std::vector<Value4>>) {
        if (a.size() != b.size()) return false;
        // Identical bytes are identical values (values of up to 64 bits hold their
        // planes inline); any other difference, such as the storage of wider
        // values, is settled element by element.
        if (std::memcmp(static_cast<const void*>(a.data()), static_cast<const void*>(b.data()),
                        a.size() * sizeof(Value4)) == 0)
            return true;
        for (size_t i = 0; i < a.size(); ++i)
            if (!same_value(a[i], b[i])) return false;
        return true;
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
KORVEL_VALUE4_HOT bool same_values(const std::tuple<Saved...>& before, const std::tuple<Current&...>& now) {
    static_assert(sizeof...(Saved) == sizeof...(Current));
    return [&]<size_t... I>(std::index_sequence<I...>) KORVEL_VALUE4_LAMBDA_HOT {
        return (same_value<Saved>(std::get<I>(before), std::get<I>(now)) && ...);
    }(std::index_sequence_for<Saved...>{});
}

// Keeps copies of the values a gated step of eval() ran with: the first time by
// copying them, afterwards by assigning each in place (inlined, so that copies of
// values of up to 64 bits are plain word moves rather than a call).
template <class... Saved, class... Current>
KORVEL_VALUE4_HOT void take_values(std::optional<std::tuple<Saved...>>& kept, const std::tuple<Current&...>& now) {
    static_assert(sizeof...(Saved) == sizeof...(Current));
    if (!kept) [[unlikely]] {
        kept.emplace(now);
        return;
    }
    [&]<size_t... I>(std::index_sequence<I...>) KORVEL_VALUE4_LAMBDA_HOT {
        ((std::get<I>(*kept) = std::get<I>(now)), ...);
    }(std::index_sequence_for<Saved...>{});
}

// One entry of a level event list (@(a[3:0] or b)): keeps the entry's value at
// the process's last look and tells whether the current one differs, X and Z
// bits included. The first look counts as a change: the process runs once at
// the start, as the values leave their unknown start.
class EventValue {
public:
    KORVEL_VALUE4_HOT bool note(const Value4& now) {
        if (!value_) [[unlikely]] {
            value_.emplace(now);
            return true;
        }
        if (same_value(*value_, now)) return false;
        value_.emplace(now);  // a copy, not an assignment: the width is the new value's
        return true;
    }

    // Values that are no bit vectors (reals, strings, arrays) are kept as copies.
    template <class T>
        requires(!std::is_convertible_v<const T&, const Value4&>)
    bool note(const T& now) {
        T* held = std::any_cast<T>(&other_);
        if (held == nullptr) {
            other_ = now;
            return true;
        }
        if (same_value(*held, now)) return false;
        *held = now;
        return true;
    }

private:
    std::optional<Value4> value_;
    std::any other_;
};

// The inputs of a gated step of eval() that hold at most 64 bits each (a Value4
// of such a width, a Logic4, an integer): the words of their planes at the step's
// last run. Each input is kept as one 16-byte pair (aval, bval), so telling
// whether one changed is a 16-byte load, an xor and an or, with a single branch
// for all of them; keeping it is one load and one store. Equal planes are
// four-state identity for values of one width (the bits above the width are 0 in
// both planes), which a signal keeps for its lifetime.
template <std::size_t N>
class WordWatch {
public:
    // Whether `values` differ from the ones taken last, or nothing was taken yet.
    template <class... V>
    [[gnu::always_inline]] bool changed(const V&... values) const {
        static_assert(sizeof...(V) == N);
        Planes diff = untaken_;
        const Planes* kept = words_;
        ((diff |= planes(values) ^ *kept++), ...);
        return (diff[0] | diff[1]) != 0;
    }
    // The step ran: `values` are what it read.
    template <class... V>
    [[gnu::always_inline]] void take(const V&... values) {
        static_assert(sizeof...(V) == N);
        Planes* kept = words_;
        ((*kept++ = planes(values)), ...);
        untaken_ = Planes{};
    }

private:
    using Planes = Value4::PlanePair;
    // The aval and bval planes of a value of at most 64 bits (callers pass no wider one).
    [[gnu::always_inline]] static Planes planes(const Value4& v) { return v.planes128(); }
    [[gnu::always_inline]] static Planes planes(Logic4 v) {
        return Planes{static_cast<std::uint64_t>(v.state()), 0u};
    }
    template <class T>
        requires std::is_integral_v<T>
    [[gnu::always_inline]] static Planes planes(T v) {
        return Planes{static_cast<std::uint64_t>(v), 0u};
    }

    Planes words_[N] = {};
    // Not zero until the first take(): a difference that every first look sees.
    Planes untaken_ = {1u, 0u};
};

// Whether an array a gated step of eval() reads changed since the step last
// ran. An array with a change log (SvArray) counts every element handed out for
// writing and every change of the whole array, and code outside the model that
// writes elements through their addresses (the VPI signal bridge) notes them
// there too: an unchanged count means nothing wrote it, so no copy is kept and
// nothing is compared. An array without a log is watched through a copy of it,
// compared by value.
template <class Array>
class ArrayWatch {
public:
    [[gnu::always_inline]] bool changed(const Array& array) const {
        if constexpr (kLogged)
            return array.change_log().count() != seen_;
        else
            return !copy_ || !same_value(*copy_, array);
    }
    // The step ran: `array` is what it read.
    [[gnu::always_inline]] void take(const Array& array) {
        if constexpr (kLogged) {
            seen_ = array.change_log().count();
        } else if (copy_) {
            *copy_ = array;
        } else {
            copy_.emplace(array);
        }
    }

private:
    static constexpr bool kLogged = requires(const Array& a) { a.change_log().count(); };
    struct NoCopy {};
    // The log's count at the last take() (none yet: no count equals it).
    std::uint64_t seen_ = UINT64_MAX;
    [[no_unique_address]] std::conditional_t<kLogged, NoCopy, std::optional<Array>> copy_;
};

// A child instance's settled() (see the generated model classes); an instance
// of a class without one is taken as never at rest.
template <class Instance>
bool at_rest(const Instance& instance) {
    if constexpr (requires { instance.settled(); })
        return instance.settled();
    else
        return false;
}

}  // namespace korvel::core
