#pragma once
// The delayed (cbAfterDelay) callbacks of a context ordered by fire time, so that
// a time step finds the callbacks due and the loop finds the next time without a
// walk over every callback slot.
//
// Entries name a callback by (slot, serial). Removing a callback leaves its entry
// behind; every query asks the caller whether an entry is still live and drops
// the dead ones it meets, and the queue is rebuilt from its live entries once
// the dead ones outnumber them.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvel::vpi {

class TimedCallbackQueue {
public:
    struct Entry {
        std::uint64_t fire_time = 0;
        std::size_t slot = 0;
        std::uint64_t serial = 0;
    };
    using SlotList = std::vector<std::pair<std::size_t, std::uint64_t>>;

    void push(std::uint64_t fire_time, std::size_t slot, std::uint64_t serial) {
        heap_.push_back(Entry{fire_time, slot, serial});
        if (heap_.size() > 1) sift_up();
    }

    // Takes every live entry with a fire time at or before `time` out of the
    // queue and appends its (slot, serial) to `due` in slot order.
    template <typename Live>
    void take_due(std::uint64_t time, SlotList& due, Live live) {
        const std::size_t first = due.size();
        while (!heap_.empty() && heap_.front().fire_time <= time) {
            const Entry entry = pop();
            if (live(entry.slot, entry.serial)) due.emplace_back(entry.slot, entry.serial);
        }
        if (due.size() - first > 1) sort_by_slot(due, first);
        drop_dead_top(live);
    }

    // True when the top entry is due at `time` and no other entry is (its
    // children, and so every entry below them, fire later).
    bool single_due(std::uint64_t time) const {
        const std::size_t n = heap_.size();
        if (n == 0 || heap_[0].fire_time > time) return false;
        return (n < 2 || heap_[1].fire_time > time) && (n < 3 || heap_[2].fire_time > time);
    }
    // Takes the top entry out of the queue (dropping dead entries that come to
    // the top after it) and returns it, live or not.
    template <typename Live>
    Entry take_top(Live live) {
        const Entry entry = pop();
        drop_dead_top(live);
        return entry;
    }

    // The earliest fire time at or after `from` among the live entries, or
    // UINT64_MAX when there is none.
    template <typename Live>
    std::uint64_t next_time(std::uint64_t from, Live live) const {
        if (heap_.empty()) return kNone;
        const Entry& top = heap_.front();
        if (top.fire_time >= from && live(top.slot, top.serial)) return top.fire_time;
        // An entry due before `from` (or a dead one) is on top: look at them all.
        std::uint64_t best = kNone;
        for (const Entry& entry : heap_)
            if (entry.fire_time >= from && entry.fire_time < best && live(entry.slot, entry.serial))
                best = entry.fire_time;
        return best;
    }

    // Drops dead entries from the top, and rebuilds the queue from its live
    // entries when they are fewer than half of it (`live_count` of them remain).
    template <typename Live>
    void forget_dead(std::size_t live_count, Live live) {
        if (heap_.size() > 2 * live_count + kSlack) {
            std::size_t kept = 0;
            for (const Entry& entry : heap_)
                if (live(entry.slot, entry.serial)) heap_[kept++] = entry;
            heap_.resize(kept);
            rebuild();
        }
        drop_dead_top(live);
    }

    std::size_t size() const { return heap_.size(); }
    void clear() { heap_.clear(); }

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t{0};
    // Dead entries tolerated before a rebuild, beyond the live ones.
    static constexpr std::size_t kSlack = 32;

    template <typename Live>
    void drop_dead_top(Live live) {
        while (!heap_.empty() && !live(heap_.front().slot, heap_.front().serial)) pop();
    }
    Entry pop() {
        if (heap_.size() == 1) {
            const Entry entry = heap_.back();
            heap_.pop_back();
            return entry;
        }
        return pop_many();
    }
    Entry pop_many();
    void sift_up();
    void rebuild();
    static void sort_by_slot(SlotList& list, std::size_t first);

    std::vector<Entry> heap_;
};

}  // namespace korvel::vpi
