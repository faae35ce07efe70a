#pragma once
// Next-state buffer of a variable (not an array) written by nonblocking
// assignments.
//
// Nonblocking assignments write the buffer; the commit at the end of the time
// step copies it into the variable. A buffer no nonblocking assignment wrote
// since the last commit must not be copied: the variable may have been written
// since then by a blocking assignment or a value put through VPI, and that value
// has to survive. The buffer therefore remembers whether it was written; an
// unwritten buffer instead takes the variable's value at the commit, so that a
// later assignment of a few bits starts from the variable's current value.

#include <type_traits>
#include <utility>

#include "korvel/core/value4.hpp"

namespace korvel::core {

template <class T>
class NextStateValue {
public:
    template <class... Args>
    explicit NextStateValue(Args&&... args) : data_(std::forward<Args>(args)...) {}

    template <class U>
        requires std::is_assignable_v<T&, U&&> && (!std::is_same_v<std::remove_cvref_t<U>, NextStateValue>)
    NextStateValue& operator=(U&& value) {
        data_ = std::forward<U>(value);
        written_ = true;
        return *this;
    }

    // Writes of a bit or a range of bits.
    template <class... Args>
    decltype(auto) set_bit(Args&&... args) {
        written_ = true;
        return data_.set_bit(std::forward<Args>(args)...);
    }
    template <class... Args>
    decltype(auto) set_slice(Args&&... args) {
        written_ = true;
        return data_.set_slice(std::forward<Args>(args)...);
    }
    template <class... Args>
    decltype(auto) set_slice_up(Args&&... args) {
        written_ = true;
        return data_.set_slice_up(std::forward<Args>(args)...);
    }
    template <class... Args>
    decltype(auto) set_slice_down(Args&&... args) {
        written_ = true;
        return data_.set_slice_down(std::forward<Args>(args)...);
    }

    // The buffer as a modifiable reference (an output argument of a task):
    // whatever writes through it is committed.
    operator T&() {
        written_ = true;
        return data_;
    }
    operator const T&() const { return data_; }

    // Copies the buffer into `current` when it was written since the last
    // commit; otherwise takes `current`'s value.
    void commit_to(T& current) {
        if (written_) {
            current = data_;
            written_ = false;
        } else {
            data_ = current;
        }
    }

    // commit_to() for a Value4 buffer and variable of one width of at most 64 bits
    // (generated code knows both declared widths): the planes move as words.
    template <class U>
    [[gnu::always_inline]] void commit_narrow_to(U& current) {
        if constexpr (std::is_same_v<T, Value4> && std::is_same_v<U, Value4>) {
            if (written_) {
                current.assign_narrow(data_);
                written_ = false;
            } else {
                data_.assign_narrow(current);
            }
        } else {
            commit_to(current);
        }
    }

    // Before a non-blocking write of some of the variable's bits: a buffer nothing has
    // written since the last commit takes the variable's current value, so that the bits
    // the write leaves alone commit as the variable now holds them.
    template <class U>
    void sync_unwritten(const U& current) {
        if (!written_) data_ = current;
    }

    // Makes the buffer equal to `current` (initialisation) with nothing pending.
    void load_from(const T& current) {
        data_ = current;
        written_ = false;
    }

    // True when no write is pending for the next commit (for tests).
    bool nothing_pending() const { return !written_; }

private:
    T data_;
    bool written_ = false;
};

}  // namespace korvel::core
