// Arena: bump allocator for tokens, trivia and syntax nodes of one tree.
//
// Usage:
//   Arena arena;                                   // owned by whoever owns the tree
//   std::string_view s = arena.copy_string(text);  // lives as long as the arena
//   std::span<const Trivia> t = arena.copy_array(std::span<const Trivia>(vec));
//   auto* node = arena.make<MyNode>(args...);      // destructor is never run
// Only trivially destructible objects (or objects whose destructor need not run) belong here.
// Blocks grow geometrically; large blocks are backed by huge pages where the system offers them,
// which keeps page-fault cost low for big designs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace korvel::sv {

class Arena {
public:
    Arena() = default;
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    Arena(Arena&& other) noexcept;
    Arena& operator=(Arena&& other) noexcept;

    void* allocate(size_t bytes, size_t align = alignof(std::max_align_t)) {
        uintptr_t p = (reinterpret_cast<uintptr_t>(cur_) + (align - 1)) & ~uintptr_t(align - 1);
        if (cur_ == nullptr || p + bytes > reinterpret_cast<uintptr_t>(end_)) return allocate_slow(bytes, align);
        cur_ = reinterpret_cast<char*>(p + bytes);
        return reinterpret_cast<void*>(p);
    }

    std::string_view copy_string(std::string_view s) {
        if (s.empty()) return {};
        auto* p = static_cast<char*>(allocate(s.size(), 1));
        std::memcpy(p, s.data(), s.size());
        return {p, s.size()};
    }

    template <typename T>
    std::span<const T> copy_array(std::span<const T> items) {
        static_assert(std::is_trivially_copyable_v<T>, "arena arrays hold trivially copyable items");
        if (items.empty()) return {};
        auto* p = static_cast<T*>(allocate(sizeof(T) * items.size(), alignof(T)));
        std::memcpy(static_cast<void*>(p), items.data(), sizeof(T) * items.size());
        return {p, items.size()};
    }

    template <typename T, typename... Args>
    T* make(Args&&... args) {
        void* p = allocate(sizeof(T), alignof(T));
        return new (p) T(std::forward<Args>(args)...);
    }

    // Bytes reserved from the system so far.
    size_t reserved_bytes() const { return reserved_; }

private:
    struct Block {
        void* data;
        size_t size;
        bool huge;
    };
    void* allocate_slow(size_t bytes, size_t align);
    void release();

    std::vector<Block> blocks_;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    size_t next_size_ = 64 * 1024;
    size_t reserved_ = 0;
};

}  // namespace korvel::sv
