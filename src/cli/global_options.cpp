/*
 * Registers the options that come before the command and binds each to a member of GlobalOptions.
 * An option that is not given leaves its member untouched, so the initial values in the struct
 * serve as the defaults. The struct must outlive parsing, since CLI11 writes through references to
 * it.
 */
#include "cli/global_options.hpp"

#include "cli/option_checks.hpp"

namespace korvel::cli {

void GlobalOptions::setup(CLI::App& app) {
    app.add_flag("-v,--verbose", verbose, "Enable verbose output");
    app.add_flag("-q,--quiet,--silent", quiet, "Suppress non-essential output");
    app.add_flag("-g,--debug-info", debug_info, "Generate debug information in compiled output");
    app.add_flag("--gpu", gpu, "Enable GPU-accelerated simulation (placeholder)");
    app.add_flag("--stats", stats, "Print compilation statistics");
    app.add_flag("--warn-all", warn_all, "Enable all warnings");
    app.add_flag("--warn-error", warn_error, "Treat warnings as errors");
    app.add_flag("--Wlint,--warn-lint", warn_lint, "Enable lint warnings");
    app.add_flag("--Wunused,--warn-unused", warn_unused, "Warn on unused signals");
    // Both ends of the range are accepted, so 0 and 3 are valid levels.
    app.add_option("--opt-level,-O", opt_level, "Optimization level (0-3)")->check(CLI::Range(0, 3));
    // The default in this help text is written by hand and must follow the member's initial value.
    app.add_option("--inline-mult", inline_mult, "Multiplier inlining threshold (default: 16)")
        ->check(positive_number_check());
    app.add_option("--unroll-count", unroll_count, "Loop unrolling iteration threshold (default: 8)")
        ->check(positive_number_check());
}

}  // namespace korvel::cli
