#pragma once

// $random: a 32-bit linear congruential generator.

#include <cstdint>

namespace korvel::system_tasks {

// One generator step: R = S * 1103515245 + 12345 (mod 2^32); the state becomes R
// without its top bit and R itself, top bit included, is the result.
constexpr std::uint32_t linear_congruential_step(std::int32_t& state) {
    const std::uint32_t next = static_cast<std::uint32_t>(state) * 1103515245u + 12345u;
    state = static_cast<std::int32_t>(next & 0x7FFFFFFFu);
    return next;
}

class RandomFunction {
public:
    RandomFunction() = default;
    explicit RandomFunction(std::int32_t seed) : state_(seed) {}

    // The next value; negative when its top bit is set.
    std::int32_t get_random() { return static_cast<std::int32_t>(linear_congruential_step(state_)); }
    std::int32_t state() const { return state_; }

private:
    std::int32_t state_ = 1;
};

}  // namespace korvel::system_tasks
