/*
 * Maps an optimisation level to pass switches, compiler options and a CMake build type. The
 * mappings work on the level's number and have their own answer for a number outside 0 to 3, so an
 * unknown level still gets options and a build type. set_level changes the level together with its
 * switches; writing the level field alone leaves the switches as they were until
 * update_flags_for_level runs.
 */
#include "optimization/optimization_config.hpp"

namespace korvel::codegen {

namespace {

std::int32_t level_number(OptimizationLevel level) { return static_cast<std::int32_t>(level); }

bool is_known(OptimizationLevel level) {
    const auto number = level_number(level);
    return number >= 0 && number <= 3;
}

}  // namespace

std::optional<OptimizationLevel> parse_optimization_level(std::string_view text) {
    // One leading dash is dropped, so -O2 and O2 both parse, while --O2 still has three characters
    // left and is rejected.
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    if (text.size() != 2 || text[0] != 'O' || text[1] < '0' || text[1] > '3') return std::nullopt;
    return static_cast<OptimizationLevel>(text[1] - '0');
}

std::string optimization_level_to_string(OptimizationLevel level) {
    switch (level_number(level)) {
    case 0: return "-O0";
    case 1: return "-O1";
    case 3: return "-O3";
    default: return "-O2";
    }
}

std::string optimization_level_description(OptimizationLevel level) {
    switch (level_number(level)) {
    case 0: return "No optimization (debug mode with full debug symbols)";
    case 1: return "Basic optimization (constant propagation, dead code elimination)";
    case 2: return "Standard optimization (recommended default)";
    case 3: return "Aggressive optimization (maximum performance)";
    default: return "Unknown optimization level";
    }
}

void OptimizationConfig::set_level(OptimizationLevel new_level) {
    level = new_level;
    update_flags_for_level();
}

void OptimizationConfig::update_flags_for_level() {
    if (!is_known(level)) return;
    const auto number = level_number(level);
    constant_propagation = number >= 1;
    dead_code_elimination = number >= 1;
    standard_pass_a = number >= 2;
    standard_pass_b = number >= 2;
    aggressive_pass = number == 3;
}

std::vector<std::string> OptimizationConfig::compiler_flags() const {
    const auto number = level_number(level);
    // The list is never empty: level 3 gives -O3 -march=native -flto, and an unknown level such as
    // 7 gives -O2 alone.
    std::vector<std::string> flags{optimization_level_to_string(level)};
    if (number == 0) flags.emplace_back("-g");
    // This option lets the compiler use the instructions of the building machine, so the binary
    // may not run on a different processor.
    if (number == 2 || number == 3) flags.emplace_back("-march=native");
    if (number == 3) flags.emplace_back("-flto");
    return flags;
}

std::string OptimizationConfig::cmake_cxx_flags() const {
    std::string joined;
    for (const auto& flag : compiler_flags()) {
        if (!joined.empty()) joined += ' ';
        joined += flag;
    }
    return joined;
}

std::string OptimizationConfig::cmake_build_type() const {
    switch (level_number(level)) {
    case 0: return "Debug";
    case 1: return "RelWithDebInfo";
    default: return "Release";
    }
}

}  // namespace korvel::codegen
