#pragma once

// $urandom and $urandom_range over the generator of $random.

#include <cstdint>

#include "system_tasks/random_function.hpp"

namespace korvel::system_tasks {

class UrandomRangeFunction {
public:
    UrandomRangeFunction() = default;
    explicit UrandomRangeFunction(std::int32_t seed) : state_(seed) {}

    std::uint32_t get_raw_urandom() { return linear_congruential_step(state_); }
    // A value between the two bounds (in either order), inclusive; one generator
    // step per call, also when the bounds are equal.
    std::uint32_t get_urandom_range(std::uint32_t a, std::uint32_t b);
    std::int32_t state() const { return state_; }

private:
    std::int32_t state_ = 1;
};

}  // namespace korvel::system_tasks
