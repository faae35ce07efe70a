/*
 * Keeps the heap order of delayed callbacks, so that the earliest fire time is at the front.
 */
#include "korvel/vpi/timed_callback_queue.hpp"

#include <algorithm>

namespace korvel::vpi {

namespace {

// Heap order: the earliest fire time on top.
struct Later {
    bool operator()(const TimedCallbackQueue::Entry& a, const TimedCallbackQueue::Entry& b) const {
        // Standard heaps put the largest element on top; comparing with > turns that into the
        // earliest.
        return a.fire_time > b.fire_time;
    }
};
constexpr Later later;

}  // namespace

// The new entry must already be at the back of heap_.
void TimedCallbackQueue::sift_up() { std::push_heap(heap_.begin(), heap_.end(), later); }

TimedCallbackQueue::Entry TimedCallbackQueue::pop_many() {
    // Moves the earliest entry to the back; the heap must not be empty.
    std::pop_heap(heap_.begin(), heap_.end(), later);
    const Entry entry = heap_.back();
    heap_.pop_back();
    return entry;
}

void TimedCallbackQueue::rebuild() { std::make_heap(heap_.begin(), heap_.end(), later); }

void TimedCallbackQueue::sort_by_slot(SlotList& list, std::size_t first) {
    std::sort(list.begin() + static_cast<std::ptrdiff_t>(first), list.end());
}

}  // namespace korvel::vpi
