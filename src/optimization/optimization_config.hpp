#pragma once
// Optimisation levels of a generated simulator: the pass switches, the C++
// compiler options and the CMake build type of each level.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::codegen {

// Levels 0 to 3 ("O0" to "O3"); other values can be stored and are treated as
// unknown levels.
enum class OptimizationLevel : std::int32_t { O0 = 0, O1 = 1, O2 = 2, O3 = 3 };

// The level a configuration starts with: the default of the command line's
// -O option, so that both describe the same build.
inline constexpr OptimizationLevel default_optimization_level = OptimizationLevel::O1;

// "O0".."O3" or "-O0".."-O3"; anything else gives no level.
std::optional<OptimizationLevel> parse_optimization_level(std::string_view text);
// "-O0", "-O1", "-O2" or "-O3"; every value other than 0, 1 and 3 gives "-O2".
std::string optimization_level_to_string(OptimizationLevel level);
std::string optimization_level_description(OptimizationLevel level);

struct OptimizationConfig {
    OptimizationConfig() { update_flags_for_level(); }

    // Stores the level, then sets the switches for it.
    void set_level(OptimizationLevel new_level);
    // Sets the switches from the stored level; an unknown level leaves them.
    void update_flags_for_level();

    std::vector<std::string> compiler_flags() const;
    // The compiler options joined by single blanks.
    std::string cmake_cxx_flags() const;
    std::string cmake_build_type() const;

    OptimizationLevel level = default_optimization_level;
    bool constant_propagation = false;
    bool dead_code_elimination = false;
    bool standard_pass_a = false;
    bool standard_pass_b = false;
    bool aggressive_pass = false;
};

}  // namespace korvel::codegen
