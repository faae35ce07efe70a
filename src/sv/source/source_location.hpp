// Locations in source text.
//
// Usage:
//   A SourceLocation names one byte of a buffer held by a SourceManager: the buffer id and the
//   byte offset inside it. Buffer id 0 means "no location" (valid() is false). Ids of macro
//   expansions are buffer ids too (SourceManager::is_macro_location tells them apart); ask the
//   SourceManager for file name, line and column of any location, expanded or not.
//   A SourceRange is a half-open [start, end) pair in one buffer; `end` may equal `start`.
#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace korvel::sv {

struct BufferId {
    uint32_t value = 0;

    constexpr bool valid() const { return value != 0; }
    friend constexpr bool operator==(BufferId, BufferId) = default;
    friend constexpr auto operator<=>(BufferId, BufferId) = default;
};

struct SourceLocation {
    BufferId buffer;
    uint32_t offset = 0;

    constexpr SourceLocation() = default;
    constexpr SourceLocation(BufferId b, uint32_t off) : buffer(b), offset(off) {}

    constexpr bool valid() const { return buffer.valid(); }
    // The location `delta` bytes further in the same buffer.
    constexpr SourceLocation advanced(uint32_t delta) const { return {buffer, offset + delta}; }

    friend constexpr bool operator==(SourceLocation, SourceLocation) = default;
    friend constexpr auto operator<=>(SourceLocation, SourceLocation) = default;
};

struct SourceRange {
    SourceLocation start;
    SourceLocation end;

    constexpr SourceRange() = default;
    constexpr SourceRange(SourceLocation s, SourceLocation e) : start(s), end(e) {}
    constexpr bool valid() const { return start.valid(); }
    friend constexpr bool operator==(SourceRange, SourceRange) = default;
};

}  // namespace korvel::sv

template <>
struct std::hash<korvel::sv::BufferId> {
    size_t operator()(korvel::sv::BufferId id) const noexcept { return std::hash<uint32_t>{}(id.value); }
};

template <>
struct std::hash<korvel::sv::SourceLocation> {
    size_t operator()(korvel::sv::SourceLocation loc) const noexcept {
        return std::hash<uint64_t>{}((uint64_t(loc.buffer.value) << 32) | loc.offset);
    }
};
