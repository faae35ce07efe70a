#pragma once

#include <cstdint>

#include <CLI/CLI.hpp>

#include "optimization/optimization_config.hpp"

namespace korvel::cli {

// Options given before the command. Several are accepted, validated and
// stored without any stage reading them (debug info, the warning switches, the
// inlining and unrolling thresholds).
struct GlobalOptions {
    bool verbose = false;
    bool quiet = false;
    bool debug_info = false;
    bool gpu = false;
    bool stats = false;
    bool warn_all = false;
    bool warn_error = false;
    bool warn_lint = false;
    bool warn_unused = false;
    std::int32_t opt_level = static_cast<std::int32_t>(codegen::default_optimization_level);
    std::int32_t inline_mult = 16;
    std::int32_t unroll_count = 8;

    // Registers the options on the application, bound to the members.
    void setup(CLI::App& app);
};

}  // namespace korvel::cli
