#pragma once
// What an array reports about its own writes, so that a reader looking at it
// from time to time (the VPI signal bridge, once per settle iteration) compares
// only the elements written since it last looked instead of every element.
//
// The array notes each element it hands out for writing, and notes a change of
// the whole array (an assignment of all of it, storage filled by other code).
// Notes are counted; the indices of the last kSlots notes are kept in a ring.
// A reader keeps the count it saw when it last looked: the same count means
// nothing was written since; a count at most kSlots ahead gives the indices of
// the elements written since; more notes, or a whole-array change since, mean
// the reader must look at every element. The log never allocates.

#include <cstdint>

namespace korvel::core {

class ChangeLog {
public:
    static constexpr std::uint64_t kSlots = 8;

    // Element `index` is about to be written.
    void note(std::uint64_t index) {
        slots_[count_ % kSlots] = index;
        ++count_;
    }
    // Any element may have changed.
    void note_all() {
        ++count_;
        whole_ = count_;
    }

    std::uint64_t count() const { return count_; }
    // Since a reader saw `seen`, every element must be looked at.
    bool all_since(std::uint64_t seen) const { return whole_ > seen || count_ - seen > kSlots; }
    // The index of note number `n` (counting from 0), valid while
    // !all_since(seen) and seen <= n < count().
    std::uint64_t index_of(std::uint64_t n) const { return slots_[n % kSlots]; }

private:
    std::uint64_t count_ = 0;
    // The count just after the last whole-array change.
    std::uint64_t whole_ = 0;
    std::uint64_t slots_[kSlots] = {};
};

}  // namespace korvel::core
