#pragma once

// A range with constant bounds, as written in a packed or unpacked dimension:
// `[7:0]` has left 7 and right 0; `[N]` stands for `[0:N-1]`.

#include <cstdint>
#include <optional>
#include <string>

namespace korvel::sv {

struct ConstantRange {
    int32_t left = 0;
    int32_t right = 0;

    // The range an unpacked dimension `[size]` declares: [0:size-1]. Empty when
    // size is not positive.
    static std::optional<ConstantRange> from_size(int64_t size);

    int32_t lower() const { return left < right ? left : right; }
    int32_t upper() const { return left < right ? right : left; }
    // Number of positions; at most 2^32, hence 64 bits.
    uint64_t width() const { return static_cast<uint64_t>(static_cast<int64_t>(upper()) - lower()) + 1; }
    // Descending ranges such as [7:0]: the left bound is the most significant.
    bool is_little_endian() const { return left >= right; }
    bool contains(int64_t index) const { return index >= lower() && index <= upper(); }
    ConstantRange reversed() const { return ConstantRange{right, left}; }

    // "[7:0]".
    std::string to_string() const;

    friend bool operator==(const ConstantRange&, const ConstantRange&) = default;
};

}  // namespace korvel::sv
