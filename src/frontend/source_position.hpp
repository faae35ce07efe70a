// The file, line and column of a source location as reports print them ("<unknown>" and 0
// when there is no source manager or the location is not valid).
#pragma once

#include <cstdint>
#include <string>

#include "sv/source/source_location.hpp"

namespace korvel::sv {
class SourceManager;
}

namespace korvel::frontend {

struct SourcePosition {
    std::string file = "<unknown>";
    uint32_t line = 0;    // 1-based; 0 without a location
    uint32_t column = 0;  // 1-based; 0 without a location
};

SourcePosition source_position(const sv::SourceManager* sources, sv::SourceLocation location);

}  // namespace korvel::frontend
