#pragma once
// Next-state buffer of an unpacked array written by nonblocking assignments.
//
// Nonblocking assignments write the buffer; the commit at the end of the time
// step copies the buffer into the array. Copying every element on each commit
// costs as much as the array is large (a 1024-word memory written one word per
// clock cycle would copy 1024 words per cycle), so the buffer records which
// elements (outermost index) were written since the last commit and the commit
// copies only those. Any use the buffer cannot follow element by element (an
// assignment of the whole array, a reference to the whole array handed to other
// code) makes the next commit copy the whole array, as does a write list that
// grows past the array's size (nonblocking writes outside a clocked process may
// pile up between commits), so the list stays bounded. The list's storage is
// taken once, for as many entries as the array has elements: noting a write
// never allocates.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"

namespace korvel::core {

template <class Array>
class NextStateArray {
public:
    template <class... Args>
    explicit NextStateArray(Args&&... args)
        : data_(std::forward<Args>(args)...), written_(data_.size()), limit_(written_.size()) {}

    // Element access for writing: the index is recorded for the next commit.
    // (Every nonblocking element write of a clocked process comes here: inlined.)
    template <class Index>
    [[gnu::always_inline]] decltype(auto) operator[](const Index& index) {
        if constexpr (std::is_integral_v<Index> && requires { data_.data_.data()[0]; }) {
            // An array class over its element vector (SvArray): an element inside the array is
            // handed out directly (the buffer's own change log has no reader).
            if (static_cast<uint64_t>(index) < data_.data_.size()) [[likely]] {
                note_position(static_cast<uint64_t>(index));
                return (data_.data_[static_cast<size_t>(index)]);
            }
        }
        note(index);
        return data_[index];
    }
    // Element `offset` of an array class over its element vector, where the caller
    // knows it lies inside the array (a constant index in range): only the write
    // list is kept.
    [[gnu::always_inline]] auto& element_inside_for_write(size_t offset)
        requires requires(const Array& a) { a.element_inside(offset); }
    {
        note_position(offset);
        return data_.data_.data()[offset];
    }

    template <class Index>
    decltype(auto) operator[](const Index& index) const {
        return data_[index];
    }

    // Whole-array assignment: the next commit copies everything.
    NextStateArray& operator=(const Array& other) {
        data_ = other;
        copy_all();
        return *this;
    }
    template <class T>
        requires std::is_assignable_v<Array&, T&&> && (!std::is_same_v<std::remove_cvref_t<T>, NextStateArray>)
    NextStateArray& operator=(T&& other) {
        data_ = std::forward<T>(other);
        copy_all();
        return *this;
    }

    // The whole array as a modifiable reference: whatever writes through it is
    // committed, because the next commit copies everything.
    operator Array&() {
        copy_all();
        return data_;
    }
    operator const Array&() const { return data_; }

    size_t size() const { return data_.size(); }

    // Copies the elements written since the last commit (or all of them) into
    // `current` and starts a new write list.
    void commit_to(Array& current) {
        if (whole_) {
            current = data_;
        } else if constexpr (requires { current.copy_elements(data_, written_.data(), count_); }) {
            current.copy_elements(data_, written_.data(), count_);
        } else {
            for (size_t k = 0; k < count_; ++k) {
                const uint64_t index = written_[k];
                if constexpr (requires { data_.data_.data()[0]; })
                    current[index] = data_.data_[static_cast<size_t>(index)];
                else
                    current[index] = std::as_const(data_)[index];
            }
        }
        clear();
    }

    // Makes the buffer equal to `current` (initialisation) with nothing pending.
    void load_from(const Array& current) {
        data_ = current;
        if (written_.size() < data_.size()) written_.resize(data_.size());
        clear();
    }

    // True when no element is pending for the next commit (for tests).
    bool nothing_pending() const { return !whole_ && count_ == 0; }

private:
    template <class Index>
    [[gnu::always_inline]] void note(const Index& index) {
        if (whole_) return;
        uint64_t position = 0;
        if constexpr (std::is_integral_v<Index>) {
            if constexpr (std::is_signed_v<Index>) {
                if (index < 0) return;
            }
            position = static_cast<uint64_t>(index);
        } else if constexpr (std::is_same_v<Index, Value4>) {
            if (index.has_unknown()) return;
            for (uint32_t w = 2; w < index.word_count(); ++w)
                if (index.aval_word(w) != 0) return;
            position = index.to_uint64();
        } else if constexpr (std::is_same_v<Index, Logic4>) {
            position = index.is_one() ? 1 : 0;
        } else {
            copy_all();  // an index kind the list cannot hold
            return;
        }
        if (position >= data_.size()) return;  // out-of-range writes are discarded
        note_position(position);
    }
    // (A buffer that copies everything has no room left in its list: one test covers both.)
    [[gnu::always_inline]] void note_position(uint64_t position) {
        if (count_ < limit_) [[likely]] {
            written_.data()[count_++] = position;
            return;
        }
        copy_all();
    }
    // The next commit copies the whole array; the list is no longer kept.
    void copy_all() {
        whole_ = true;
        count_ = 0;
        limit_ = 0;
    }

    void clear() {
        whole_ = false;
        count_ = 0;
        limit_ = written_.size();
    }

    Array data_;
    // The positions written since the last commit: the first count_ entries.
    std::vector<uint64_t> written_;
    size_t count_ = 0;
    // How many entries the list takes before the whole array is copied instead
    // (the list's size; zero while the whole array is to be copied).
    size_t limit_ = 0;
    bool whole_ = false;
};

}  // namespace korvel::core
