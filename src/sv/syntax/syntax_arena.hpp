// Memory for syntax nodes: a monotonic arena owned by a syntax tree.
//
// Nodes and their child arrays are never freed one by one; they live until the
// arena (and so the tree) is destroyed. Node classes are trivially destructible.
#pragma once

#include <cstddef>
#include <memory_resource>

#include "sv/syntax/syntax_node.hpp"

namespace korvel::sv {

class SyntaxArena {
public:
    SyntaxArena() : resource_(initial_size) {}
    SyntaxArena(const SyntaxArena&) = delete;
    SyntaxArena& operator=(const SyntaxArena&) = delete;

    void* allocate(std::size_t size, std::size_t align) { return resource_.allocate(size, align); }

    SyntaxElement* allocate_children(std::size_t count) {
        if (count == 0) return nullptr;
        auto* slots = static_cast<SyntaxElement*>(allocate(sizeof(SyntaxElement) * count, alignof(SyntaxElement)));
        for (std::size_t i = 0; i < count; ++i) new (slots + i) SyntaxElement();
        return slots;
    }

private:
    static constexpr std::size_t initial_size = 64 * 1024;
    std::pmr::monotonic_buffer_resource resource_;
};

}  // namespace korvel::sv
