#pragma once

#include <cstdint>
#include <string>

namespace korvel::codegen {

// One assertion handed to the module generator for assertion coverage.
struct AssertionInfo {
    std::string name;
    // A C++ boolean expression, pasted into the coverage probe as it stands.
    std::string condition;
    uint32_t line = 0;
    std::string file;
};

}  // namespace korvel::codegen
