/*
 * Registers the compile subcommand and finishes its settings once they are parsed. Each helper
 * binds one group of options to members, so parsing writes straight into the object. The
 * subcommand's callback then derives what no option stores directly, loads the configuration file,
 * insists on an input and calls the handler. A value that an option check refuses stops the parse
 * before that point.
 */
#include "cli/compile_command.hpp"

#include "cli/option_checks.hpp"

namespace korvel::cli {

void CompileCommand::setup(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("compile", "Compile SystemVerilog sources to a simulation model");
    add_source_options(*cmd);
    add_trace_options(*cmd);
    cmd->add_flag("--lint-only", lint_only_, "Parse and check only (no code generation or build)");
    cmd->add_option("-I,--include", include_dirs_, "Add include search path (can be repeated)")
        ->check(CLI::ExistingDirectory);
    cmd->add_option("--timescale", timescale_, "Default timescale (e.g., 1ns/1ps)");
    add_coverage_options(*cmd);
    add_diagnostic_options(*cmd);
    add_build_options(*cmd);
    // The lambda holds this and the options hold references to the members, so this object must
    // stay alive and in place for as long as app may parse.
    cmd->callback([this] { on_parsed(); });
}

void CompileCommand::add_source_options(CLI::App& cmd) {
    // Neither the sources nor the file list is marked as required, because each can stand in for
    // the other; on_parsed checks the pair.
    cmd.add_option("sources", source_files_, "SystemVerilog source files to compile")->check(CLI::ExistingFile);
    cmd.add_option("-f,--filelist", file_lists_, "Read source files from file list")->check(CLI::ExistingFile);
    cmd.add_option("--top", top_module_, "Specify top-level module name")->check(non_empty_check());
    cmd.add_option("-o,--Mdir", output_dir_, "Output directory for generated files")
        ->check(non_empty_check())
        ->capture_default_str();
}

void CompileCommand::add_trace_options(CLI::App& cmd) {
    // The file options only store a name: --trace-vcd-file without --trace-vcd leaves trace_vcd_
    // false. The FST pair works the same way.
    cmd.add_flag("--trace-vcd", trace_vcd_, "Enable VCD waveform tracing");
    cmd.add_option("--trace-vcd-file", trace_vcd_file_, "VCD output file (default: <top_module>.vcd)");
    cmd.add_flag("--trace-fst", trace_fst_, "Enable FST waveform tracing");
    cmd.add_option("--trace-fst-file", trace_fst_file_, "FST output file (default: <top_module>.fst)");
    cmd.add_option("--trace-depth", trace_depth_, "Maximum hierarchy depth to trace (0 = unlimited)")
        ->check(non_negative_number_check());
    cmd.add_option("--trace-max-width", trace_max_width_, "Maximum signal width to trace in bits (0 = unlimited)")
        ->check(non_negative_number_check());
}

void CompileCommand::add_coverage_options(CLI::App& cmd) {
    cmd.add_flag("--coverage", coverage_, "Enable coverage collection");
    cmd.add_option("--coverage-file", coverage_file_, "Coverage output file (default: coverage.info)");
    cmd.add_flag("--coverage-line", coverage_line_, "Enable line coverage only (faster)");
    cmd.add_flag("--coverage-branch", coverage_branch_, "Enable branch coverage (if/else, case)");
    cmd.add_flag("--coverage-toggle", coverage_toggle_, "Enable toggle coverage (signal 0->1 and 1->0 transitions)");
    cmd.add_flag("--coverage-fsm", coverage_fsm_,
                 "Enable FSM coverage (state machine state and transition tracking)");
    cmd.add_flag("--coverage-functional", coverage_functional_,
                 "Enable functional coverage (covergroups and coverpoints)");
    cmd.add_flag("--coverage-assert", coverage_assert_,
                 "Enable assertion coverage (assert property pass/fail tracking)");
    // A name after "!" is a negative form that stores false in the same member. The three members
    // bound this way start out true, so the positive forms only restate the default.
    cmd.add_flag("--coverage-exclude-pragmas,!--coverage-no-exclude", coverage_exclude_pragmas_,
                 "Enable/disable pragma-based coverage exclusion (default: enabled)");
    cmd.add_flag("--coverage-warn-nested,!--no-coverage-warn-nested", coverage_warn_nested_,
                 "Warn on nested coverage exclusion pragmas (default: enabled)");
    cmd.add_flag("--coverage-warn-unclosed,!--no-coverage-warn-unclosed", coverage_warn_unclosed_,
                 "Warn on unclosed coverage exclusion regions (default: enabled)");
}

void CompileCommand::add_diagnostic_options(CLI::App& cmd) {
    cmd.add_option("--error-limit", error_limit_, "Maximum number of errors to report (0 = unlimited)")
        ->check(non_negative_number_check())
        ->capture_default_str();
    cmd.add_option("--max-time", max_time_, "Maximum simulation time (e.g., 100ns, 1us, 500ps)");
    // expected(0, 1) makes the value optional, so an empty sarif_file_ cannot tell a bare option
    // from an absent one. The returned pointer is kept so that on_parsed can decide by count().
    // The check is there because a source file after the bare option could be taken as its value.
    sarif_option_ =
        cmd.add_option("--diagnostics-sarif", sarif_file_,
                       "Output diagnostics in SARIF format (optionally specify output file)")
            ->expected(0, 1)
            ->check(not_source_file_check("Value looks like a source file - use = for attached form"));
    cmd.add_option("-D,--define", defines_, "Preprocessor define (can be repeated, use -DNAME or -DNAME=VALUE)")
        ->check(define_check());
    cmd.add_option("-G,--parameter", param_overrides_,
                   "Override top-level module parameter (can be repeated, use -GNAME=VALUE)")
        ->check(not_source_file_check("Value looks like a file path - did you forget the parameter name?"));
    cmd.add_flag("--Werror,--warnings-as-errors", werror_, "Treat warnings as errors");
    cmd.add_flag("--Wall", wall_, "Enable all warnings (-Wall)");
    cmd.add_flag("--Wextra", wextra_, "Enable extra warnings (-Wextra)");
    // These flags have no member of their own: each adds its word to suppressed_warnings_, so
    // --Wno-unused together with --Wno-width leaves both words in the list.
    cmd.add_flag_callback("--Wno-unused", [this] { suppressed_warnings_.emplace_back("unused"); },
                          "Suppress unused signal warnings");
    cmd.add_flag_callback("--Wno-width", [this] { suppressed_warnings_.emplace_back("width"); },
                          "Suppress width mismatch warnings");
    cmd.add_flag_callback("--Wno-implicit", [this] { suppressed_warnings_.emplace_back("implicit"); },
                          "Suppress implicit net warnings");
    cmd.add_flag("--color,!--no-color", color_, "Enable/disable colored output (ANSI escape codes)");
    cmd.add_option("--config", config_file_, "Load configuration from JSON file (korvel.json)")
        ->check(CLI::ExistingFile);
}

void CompileCommand::add_build_options(CLI::App& cmd) {
    cmd.add_option("--plugin", plugins_, "Load shared library plugin (can be repeated)")
        ->check(not_source_file_check("Value looks like a source file - use --plugin=/path/to/plugin.so"));
    cmd.add_option("-j,--jobs", parallel_jobs_, "Number of parallel build jobs (0 = auto-detect)")
        ->check(non_negative_number_check());
    // Both ends are allowed: -1 and 100 pass, while -2 and 101 end the parse with an error.
    cmd.add_option("--vpi-depth", vpi_depth_, "VPI signal bridge hierarchy depth (-1=unlimited, 0=top only)")
        ->check(CLI::Range(-1, 100));
    cmd.add_option("--broker-url", broker_url_, "IEEE 1735 key broker URL for decrypting protected IP")
        ->capture_default_str()
        ->check(https_url_check());
    cmd.add_option("--broker-ca-file", broker_ca_file_, "PEM file of CA certificates trusted for the key broker")
        ->check(CLI::ExistingFile);
    cmd.add_flag("--allow-aes-cbc", allow_aes_cbc_,
                 "Accept protected envelopes encrypted with AES-128-CBC (no integrity protection)");
}

// Runs inside the parse, after the options have been stored. The handler comes last because it
// gets the finished object, and handle_compile looks first at the outcome of the configuration
// file.
void CompileCommand::on_parsed() {
    if (sarif_option_ != nullptr && sarif_option_->count() > 0) {
        sarif_enabled_ = true;
    }
    if (!config_file_.empty()) {
        // A bad file does not throw here; it clears config_valid_, which handle_compile turns into
        // an error message and exit code 1.
        load_config_file(config_file_);
    }
    // The configuration file supplies no sources, so --config alone is not enough. The exception
    // is a CLI::ParseError and ends up in the catch of Application::run, which prints it.
    if (source_files_.empty() && file_lists_.empty()) {
        // The library appends " is required" to the name it is given.
        throw CLI::RequiredError("At least one source file or file list (-f)");
    }
    // Without a handler the parse just collects settings. The returned code is dropped here;
    // Application's callback has already stored it in exit_code_.
    if (handler_) {
        handler_(*this);
    }
}

bool CompileCommand::is_coverage_enabled() const {
    // One kind is enough: --coverage-branch alone gives true, while --coverage-file alone gives
    // false.
    return coverage_ || coverage_line_ || coverage_branch_ || coverage_toggle_ || coverage_fsm_ ||
           coverage_functional_ || coverage_assert_;
}

}  // namespace korvel::cli
