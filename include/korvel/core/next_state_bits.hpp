#pragma once
// Next-state buffer of a vector variable that is written both by non-blocking
// writes of some of its bits and by blocking writes.
//
// A non-blocking write updates, at the end of the time step, only the bits it
// selects (IEEE 1800 4.9.4, 10.4.2): a blocking write of the whole variable made
// after `w[3:0] <= b` in the same time step keeps its value in the other bits.
// Copying the whole buffer at the commit would bring back the bits the buffer
// held before. This buffer therefore remembers which bits were written since the
// last commit (a mask beside the value) and the commit changes only those bits
// of the variable. A write of the whole buffer marks every bit.
//
// The buffer keeps the interface of NextStateValue for what generated code does
// with a buffer; core::ex::write (value4_expression.hpp) forwards bit-range writes
// to write_bits() so that they mark the bits they change.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::core {

template <class T>
class NextStateBits {
    static_assert(std::is_same_v<T, Value4>, "bit masks are kept for four-state vectors only");

public:
    template <class... Args>
    explicit NextStateBits(Args&&... args) : data_(std::forward<Args>(args)...), mask_(data_.width(), uint64_t{0}) {}

    // Whole writes.
    template <class U>
        requires std::is_assignable_v<T&, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, NextStateBits>)
    NextStateBits& operator=(U&& value) {
        data_ = std::forward<U>(value);
        whole_ = true;
        return *this;
    }

    // Writes of a bit or a range of bits, marking the bits that exist.
    template <class I, class V>
    void set_bit(I index, V&& value) {
        const auto i = static_cast<uint64_t>(index);
        data_.set_bit(i, std::forward<V>(value));
        mark(i, 1);
    }
    template <class V>
    void set_slice(uint64_t high, uint64_t low, V&& value) {
        if (high < low) std::swap(high, low);
        data_.set_slice(high, low, std::forward<V>(value));
        mark(low, high - low + 1);
    }
    template <class V>
    void set_slice_up(uint64_t base, uint32_t w, V&& value) {
        data_.set_slice_up(base, w, std::forward<V>(value));
        mark(base, w);
    }
    template <class V>
    void set_slice_up(const Value4& base, uint32_t w, V&& value) {
        if (!base.has_unknown()) set_slice_up(base.index_value(), w, std::forward<V>(value));
    }
    template <class V>
    void set_slice_down(uint64_t base, uint32_t w, V&& value) {
        data_.set_slice_down(base, w, std::forward<V>(value));
        if (w == 0) return;
        if (base + 1 < w)
            mark(0, base + 1);
        else
            mark(base - w + 1, w);
    }
    template <class V>
    void set_slice_down(const Value4& base, uint32_t w, V&& value) {
        if (!base.has_unknown()) set_slice_down(base.index_value(), w, std::forward<V>(value));
    }

    // Writes the low w bits of value at bit position low (which may lie partly
    // outside the variable: those bits are not written).
    void write_bits(int64_t low, uint32_t w, const Value4& value) {
        const int64_t first = std::max<int64_t>(low, 0);
        const int64_t end = std::min<int64_t>(low + static_cast<int64_t>(w), data_.width());
        if (end <= first) return;
        const auto n = static_cast<uint32_t>(end - first);
        const Value4 sized(w, value);
        data_.set_slice_up(static_cast<uint64_t>(first), n, sized.slice_up(static_cast<uint64_t>(first - low), n));
        mark(static_cast<uint64_t>(first), n);
    }

    // The buffer as a modifiable reference (an output argument of a task):
    // whatever writes through it writes the whole value.
    operator T&() {
        whole_ = true;
        return data_;
    }
    operator const T&() const { return data_; }

    // Writes the bits written since the last commit into `current`.
    void commit_to(T& current) {
        if (whole_) {
            current = data_;
        } else if (marked_) {
            for (uint32_t i = 0; i < data_.word_count(); ++i) {
                const uint32_t m = mask_.aval_word(i);
                if (m == 0) continue;
                current.set_word(i, (current.aval_word(i) & ~m) | (data_.aval_word(i) & m),
                                 (current.bval_word(i) & ~m) | (data_.bval_word(i) & m));
                mask_.set_word(i, 0, 0);
            }
        }
        whole_ = false;
        marked_ = false;
    }

    // Makes the buffer equal to `current` (initialisation) with nothing pending.
    void load_from(const T& current) {
        data_ = current;
        mask_ = Value4(data_.width(), uint64_t{0});
        whole_ = false;
        marked_ = false;
    }

    // True when no write is pending for the next commit (for tests).
    bool nothing_pending() const { return !whole_ && !marked_; }

private:
    // Marks bits [low, low + n) that lie inside the variable.
    void mark(uint64_t low, uint64_t n) {
        const uint64_t end = std::min<uint64_t>(low + n, data_.width());
        if (whole_ || n == 0 || low >= end) return;
        marked_ = true;
        for (uint64_t word = low / 32; word * 32 < end; ++word) {
            const uint64_t from = std::max<uint64_t>(low, word * 32) - word * 32;
            const uint64_t to = std::min<uint64_t>(end, word * 32 + 32) - word * 32;
            const uint32_t bits = to - from == 32 ? ~0u : ((1u << (to - from)) - 1u) << from;
            const auto w = static_cast<uint32_t>(word);
            mask_.set_word(w, mask_.aval_word(w) | bits, 0);
        }
    }

    T data_;
    // The bits written since the last commit (its first plane), unless whole_.
    Value4 mask_;
    bool whole_ = false;
    bool marked_ = false;
};

namespace bits_detail {

// The position an index selects: none when it is negative or unknown.
template <class Index>
std::optional<uint64_t> position_of(const Index& index) {
    if constexpr (std::is_integral_v<Index>) {
        if constexpr (std::is_signed_v<Index>) {
            if (index < 0) return std::nullopt;
        }
        return static_cast<uint64_t>(index);
    } else if constexpr (std::is_same_v<Index, Value4>) {
        if (index.has_unknown()) return std::nullopt;
        return index.index_value();  // saturates past every size
    } else {
        static_assert(std::is_same_v<Index, Logic4>, "an index is an integer, a Value4 or a Logic4");
        return index.is_one() ? 1 : 0;
    }
}

// The positions of an array written since the last commit, so that a commit visits
// only those. A list that grows past the array's size (or a whole-array write) makes
// the commit visit every position.
class WrittenList {
public:
    explicit WrittenList(size_t size) : written_(size) {}

    void note(uint64_t position) {
        if (all_) return;
        if (count_ >= written_.size()) {
            all_ = true;
            return;
        }
        written_[count_++] = position;
    }
    void note_all() { all_ = true; }
    void clear() {
        all_ = false;
        count_ = 0;
    }

    // Calls `visit(position)` for every position to commit (all of [0, size) after a
    // whole write), then empties the list.
    template <class Visit>
    void drain(size_t size, Visit&& visit) {
        if (all_) {
            for (size_t k = 0; k < size; ++k) visit(k);
        } else {
            for (size_t k = 0; k < count_; ++k) visit(static_cast<size_t>(written_[k]));
        }
        clear();
    }

private:
    // The positions written since the last commit: the first count_ entries.
    std::vector<uint64_t> written_;
    size_t count_ = 0;
    bool all_ = false;
};

}  // namespace bits_detail

// Next-state buffer of an unpacked array of vectors (one dimension) whose elements
// are written as NextStateBits buffers are: each element remembers the bits written,
// and the buffer the elements written since the last commit (outermost index), so
// that the commit visits only those. A write list that grows past the array's size
// makes the commit visit every element.
class NextStateBitsArray {
public:
    using Element = NextStateBits<Value4>;

    NextStateBitsArray(uint32_t element_width, size_t size) : width_(element_width), written_(size) {
        elements_.reserve(size);
        for (size_t k = 0; k < size; ++k) elements_.emplace_back(element_width, uint64_t{0});
    }

    // Element access for writing: the index is recorded for the next commit; an
    // index outside the array (or unknown) writes a scratch element that is dropped.
    template <class Index>
    Element& operator[](const Index& index) {
        const std::optional<uint64_t> position = position_of(index);
        if (!position || *position >= elements_.size()) [[unlikely]]
            return discard_slot();
        written_.note(*position);
        return elements_[static_cast<size_t>(*position)];
    }
    template <class Index>
    const Value4& operator[](const Index& index) const {
        const std::optional<uint64_t> position = position_of(index);
        if (!position || *position >= elements_.size()) [[unlikely]]
            return outside();
        return elements_[static_cast<size_t>(*position)];
    }

    size_t size() const { return elements_.size(); }

    // Whole-array assignment: every element is written whole.
    template <class Array>
        requires requires(const Array& a) { a.size(); a[size_t{0}]; }
    NextStateBitsArray& operator=(const Array& other) {
        for (size_t k = 0; k < elements_.size() && k < other.size(); ++k) elements_[k] = Value4(other[k]);
        written_.note_all();
        return *this;
    }

    // Writes the bits written since the last commit into `current`'s elements.
    template <class Array>
    void commit_to(Array& current) {
        written_.drain(elements_.size(), [&](size_t position) {
            Element& element = elements_[position];
            if (!element.nothing_pending()) element.commit_to(current[position]);
        });
    }

    // Makes the buffer equal to `current` (initialisation) with nothing pending.
    template <class Array>
    void load_from(const Array& current) {
        for (size_t k = 0; k < elements_.size() && k < current.size(); ++k) elements_[k].load_from(Value4(current[k]));
        written_.clear();
    }

    // True when no element is pending for the next commit (for tests).
    bool nothing_pending() const {
        for (const Element& element : elements_)
            if (!element.nothing_pending()) return false;
        return true;
    }

private:
    template <class Index>
    static std::optional<uint64_t> position_of(const Index& index) {
        return bits_detail::position_of(index);
    }

    // Where writes outside the array go: fresh for every such access, never committed.
    Element& discard_slot() {
        discard_.emplace(width_, uint64_t{0});
        return *discard_;
    }
    const Value4& outside() const {
        static thread_local Value4 none;
        none = Value4(width_);
        return none;
    }

    uint32_t width_;
    std::vector<Element> elements_;
    bits_detail::WrittenList written_;
    std::optional<Element> discard_;
};

// Next-state buffer of an unpacked array of more than one dimension whose elements
// are written as NextStateBits buffers are: one buffer of the inner dimensions
// (a NextStateBitsArray, or this class again) per index of the outermost one.
// A commit of whole sub-arrays would undo blocking writes of their other elements,
// so every sub-array commits only its own written elements and bits; the buffer
// records the sub-arrays written since the last commit so that the commit visits
// only those.
template <class Inner>
class NextStateBitsSubarrays {
public:
    // The element width, then the sizes of the dimensions, outermost first.
    template <class... InnerSizes>
    NextStateBitsSubarrays(uint32_t element_width, size_t size, InnerSizes... inner_sizes)
        : written_(size), make_([=] { return Inner(element_width, inner_sizes...); }) {
        subarrays_.reserve(size);
        for (size_t k = 0; k < size; ++k) subarrays_.push_back(make_());
    }

    // Sub-array access for writing: the index is recorded for the next commit; an
    // index outside the array (or unknown) gives a scratch sub-array that is dropped.
    template <class Index>
    Inner& operator[](const Index& index) {
        const std::optional<uint64_t> position = bits_detail::position_of(index);
        if (!position || *position >= subarrays_.size()) [[unlikely]]
            return discard_slot();
        written_.note(*position);
        return subarrays_[static_cast<size_t>(*position)];
    }
    template <class Index>
    const Inner& operator[](const Index& index) const {
        const std::optional<uint64_t> position = bits_detail::position_of(index);
        if (!position || *position >= subarrays_.size()) [[unlikely]]
            return discard_slot();
        return subarrays_[static_cast<size_t>(*position)];
    }

    size_t size() const { return subarrays_.size(); }

    // Whole-array assignment: every element is written whole.
    template <class Array>
        requires requires(const Array& a) { a.size(); a[size_t{0}]; }
    NextStateBitsSubarrays& operator=(const Array& other) {
        for (size_t k = 0; k < subarrays_.size() && k < other.size(); ++k) subarrays_[k] = other[k];
        written_.note_all();
        return *this;
    }

    // Writes the elements and bits written since the last commit into `current`.
    template <class Array>
    void commit_to(Array& current) {
        written_.drain(subarrays_.size(), [&](size_t position) {
            if (position < current.size()) subarrays_[position].commit_to(current[position]);
        });
    }

    // Makes the buffer equal to `current` (initialisation) with nothing pending.
    template <class Array>
    void load_from(const Array& current) {
        for (size_t k = 0; k < subarrays_.size() && k < current.size(); ++k) subarrays_[k].load_from(current[k]);
        written_.clear();
    }

    // True when no element is pending for the next commit (for tests).
    bool nothing_pending() const {
        for (const Inner& subarray : subarrays_)
            if (!subarray.nothing_pending()) return false;
        return true;
    }

private:
    // Where writes outside the array go: fresh for every such access, never committed.
    Inner& discard_slot() const {
        discard_.emplace(make_());
        return *discard_;
    }

    std::vector<Inner> subarrays_;
    bits_detail::WrittenList written_;
    // Makes an empty sub-array (the scratch one included).
    std::function<Inner()> make_;
    mutable std::optional<Inner> discard_;
};

}  // namespace korvel::core
