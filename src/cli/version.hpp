#pragma once

#include <string>

namespace korvel::cli {

// Description shown at the head of the help text.
inline constexpr const char* app_description = "Korvel - High-performance SystemVerilog RTL Simulator";

// Text printed by `korvel --version`.
std::string version_text();

}  // namespace korvel::cli
