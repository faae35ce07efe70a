/*
 * Gets the blocks behind the arena's bump pointer and gives them back. allocate_slow runs when the
 * current block cannot hold a request; it makes a new block current, and the rest of the old one
 * stays unused. Each block records whether it came from mmap or malloc, since release must return
 * it the same way.
 */
#include "sv/source/arena.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

namespace korvel::sv {

namespace {

constexpr size_t huge_page = size_t(2) << 20;
constexpr size_t max_block = size_t(32) << 20;

}  // namespace

Arena::~Arena() { release(); }

Arena::Arena(Arena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      cur_(std::exchange(other.cur_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      next_size_(std::exchange(other.next_size_, 64 * 1024)),
      reserved_(std::exchange(other.reserved_, 0)) {
    other.blocks_.clear();
}

Arena& Arena::operator=(Arena&& other) noexcept {
    if (this != &other) {
        release();
        blocks_ = std::move(other.blocks_);
        other.blocks_.clear();
        cur_ = std::exchange(other.cur_, nullptr);
        end_ = std::exchange(other.end_, nullptr);
        next_size_ = std::exchange(other.next_size_, 64 * 1024);
        reserved_ = std::exchange(other.reserved_, 0);
    }
    return *this;
}

// Leaves next_size_ and reserved_ as they are: move assignment overwrites both, and the destructor
// needs neither.
void Arena::release() {
    for (const Block& b : blocks_) {
        if (b.huge)
            munmap(b.data, b.size);
        else
            std::free(b.data);
    }
    blocks_.clear();
    cur_ = end_ = nullptr;
}

void* Arena::allocate_slow(size_t bytes, size_t align) {
    // The extra `align` bytes leave room for padding at the start of the block. Default sizes
    // double from 64 KiB, so the sixth reaches 2 MiB and is the first to use mmap; a request above
    // the default gets a block of its own size.
    size_t size = std::max(next_size_, bytes + align);
    next_size_ = std::min(next_size_ * 2, max_block);
    Block block{nullptr, size, false};
    if (size >= huge_page) {
        // Round to whole huge pages and ask for transparent huge pages.
        size = (size + huge_page - 1) & ~(huge_page - 1);
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
#ifdef MADV_HUGEPAGE
            madvise(p, size, MADV_HUGEPAGE);
#endif
            block = {p, size, true};
        }
    }
    // Serves small blocks and also large ones whose mmap failed.
    if (!block.data) {
        block.data = std::malloc(size);
        block.size = size;
        if (!block.data) throw std::bad_alloc();
    }
    blocks_.push_back(block);
    reserved_ += block.size;
    cur_ = static_cast<char*>(block.data);
    end_ = cur_ + block.size;
    uintptr_t p = (reinterpret_cast<uintptr_t>(cur_) + (align - 1)) & ~uintptr_t(align - 1);
    cur_ = reinterpret_cast<char*>(p + bytes);
    return reinterpret_cast<void*>(p);
}

}  // namespace korvel::sv
