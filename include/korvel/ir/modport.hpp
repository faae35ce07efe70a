#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace korvel::ir {

// A modport of an interface: its ports as (port name, direction code) pairs,
// the code 0 input, 1 output, 2 inout, 3 ref or any other direction.
class Modport {
public:
    Modport() = default;
    explicit Modport(std::string name);

    std::string name;
    std::vector<std::pair<std::string, std::int32_t>> ports;
};

}  // namespace korvel::ir
