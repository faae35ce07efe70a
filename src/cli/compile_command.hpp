/*
 * Holds what the user asked of the compile command and hands it on read-only. Parsing fills the
 * members, the callback completes them, and the handler receives the object by const reference and
 * reads it through the getters. Values from the JSON file go into config_ members of their own, so
 * they do not overwrite what the command line set. The initial values of the members are the
 * defaults for options that are not given.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace korvel::cli {

// Base URL of the key-broker service that unwraps the session keys of
// protected sources.
inline constexpr const char* default_broker_url = "https://keys.korvel.dev/api/v1";

// Every setting of the `compile` command. `setup` registers the subcommand and
// binds its options to the members; the subcommand's callback finishes the
// settings and runs the installed handler.
class CompileCommand {
public:
    using Handler = std::function<int(const CompileCommand&)>;

    CompileCommand() = default;
    // A copy would be cut off from the parser: the bound options and the lambda in setup refer to
    // the members and the address of the original.
    CompileCommand(const CompileCommand&) = delete;
    CompileCommand& operator=(const CompileCommand&) = delete;

    // Call it once per app and before parsing; the library refuses a second subcommand of the same
    // name.
    void setup(CLI::App& app);
    // The handler is looked up when the callback runs, so it can be set before or after setup, as
    // long as it is there before parsing. This class does not use its int result.
    void set_callback(Handler handler) { handler_ = std::move(handler); }

    // Reads the JSON configuration file into the configuration members. Prints
    // nothing: the outcome is `is_config_valid`, and `get_config_error` tells
    // why a file was not valid.
    void load_config_file(const std::string& path);

    // The getters for strings and lists return references into this object, so a caller that needs
    // a value for longer must copy it.
    const std::vector<std::string>& get_source_files() const { return source_files_; }
    const std::vector<std::string>& get_file_lists() const { return file_lists_; }
    const std::string& get_top_module() const { return top_module_; }
    const std::string& get_output_dir() const { return output_dir_; }
    bool is_trace_vcd_enabled() const { return trace_vcd_; }
    const std::string& get_trace_vcd_filename() const { return trace_vcd_file_; }
    bool is_trace_fst_enabled() const { return trace_fst_; }
    const std::string& get_trace_fst_filename() const { return trace_fst_file_; }
    std::uint32_t get_trace_depth() const { return trace_depth_; }
    std::uint32_t get_trace_max_width() const { return trace_max_width_; }
    bool is_lint_only() const { return lint_only_; }
    const std::vector<std::string>& get_defines() const { return defines_; }
    const std::vector<std::string>& get_include_dirs() const { return include_dirs_; }
    const std::string& get_timescale() const { return timescale_; }
    const std::string& get_coverage_output_file() const { return coverage_file_; }
    // Tells only that --coverage-line was given; other kinds can be on at the same time, since
    // setup does not make the flags exclusive.
    bool is_coverage_line_only() const { return coverage_line_; }
    bool is_coverage_branch_enabled() const { return coverage_branch_; }
    bool is_coverage_toggle_enabled() const { return coverage_toggle_; }
    bool is_coverage_fsm_enabled() const { return coverage_fsm_; }
    bool is_coverage_functional_enabled() const { return coverage_functional_; }
    bool is_coverage_assert_enabled() const { return coverage_assert_; }
    bool is_coverage_exclude_pragmas_enabled() const { return coverage_exclude_pragmas_; }
    bool is_coverage_warn_nested_enabled() const { return coverage_warn_nested_; }
    bool is_coverage_warn_unclosed_enabled() const { return coverage_warn_unclosed_; }
    std::uint32_t get_error_limit() const { return error_limit_; }
    const std::string& get_max_time() const { return max_time_; }
    // When this is true and the file name is empty, the option was given without a value.
    bool is_diagnostics_sarif_enabled() const { return sarif_enabled_; }
    const std::string& get_diagnostics_sarif_file() const { return sarif_file_; }
    bool is_werror_enabled() const { return werror_; }
    bool is_wall_enabled() const { return wall_; }
    bool is_wextra_enabled() const { return wextra_; }
    const std::vector<std::string>& get_suppressed_warnings() const { return suppressed_warnings_; }
    bool is_color_enabled() const { return color_; }
    const std::string& get_config_file() const { return config_file_; }
    // Also true when no configuration file was named, since only load_config_file changes it.
    bool is_config_valid() const { return config_valid_; }
    const std::string& get_config_error() const { return config_error_; }
    // The config getters give the file's values as they were read, not merged with command-line
    // values such as get_top_module.
    const std::string& get_config_top_module() const { return config_top_module_; }
    const std::map<std::string, std::string>& get_config_defines() const { return config_defines_; }
    const std::vector<std::string>& get_config_includes() const { return config_includes_; }
    const nlohmann::json& get_config_warnings() const { return config_warnings_; }
    const std::vector<std::string>& get_plugins() const { return plugins_; }
    std::uint32_t get_parallel_jobs() const { return parallel_jobs_; }
    std::int32_t get_vpi_depth() const { return vpi_depth_; }
    const std::string& get_broker_url() const { return broker_url_; }
    // Empty: the system's trust store.
    const std::string& get_broker_ca_file() const { return broker_ca_file_; }
    bool is_aes_cbc_allowed() const { return allow_aes_cbc_; }
    const std::vector<std::string>& get_param_overrides() const { return param_overrides_; }

    // True when any coverage kind was asked for; the exclusion and warning
    // switches do not count.
    bool is_coverage_enabled() const;

private:
    void add_source_options(CLI::App& cmd);
    void add_trace_options(CLI::App& cmd);
    void add_coverage_options(CLI::App& cmd);
    void add_diagnostic_options(CLI::App& cmd);
    void add_build_options(CLI::App& cmd);
    void on_parsed();

    std::vector<std::string> source_files_;
    std::vector<std::string> file_lists_;
    std::string top_module_;
    std::string output_dir_ = "obj_dir";
    bool trace_vcd_ = false;
    std::string trace_vcd_file_ = "trace.vcd";
    bool trace_fst_ = false;
    std::string trace_fst_file_ = "trace.fst";
    // Zero means no limit for both the depth and the width, as the option texts state.
    std::uint32_t trace_depth_ = 0;
    std::uint32_t trace_max_width_ = 0;
    bool lint_only_ = false;
    std::vector<std::string> defines_;
    std::vector<std::string> include_dirs_;
    std::string timescale_;
    bool coverage_ = false;
    std::string coverage_file_ = "coverage.info";
    bool coverage_line_ = false;
    bool coverage_branch_ = false;
    bool coverage_toggle_ = false;
    bool coverage_fsm_ = false;
    bool coverage_functional_ = false;
    bool coverage_assert_ = false;
    // These three start true, unlike the coverage kinds. Counting them in is_coverage_enabled
    // would turn coverage on for every run that does not switch them off.
    bool coverage_exclude_pragmas_ = true;
    bool coverage_warn_nested_ = true;
    bool coverage_warn_unclosed_ = true;
    std::uint32_t error_limit_ = 100;
    std::string max_time_;
    // Set by on_parsed and not bound to an option, because sarif_file_ is also empty when the
    // option was not given.
    bool sarif_enabled_ = false;
    std::string sarif_file_;
    bool werror_ = false;
    bool wall_ = false;
    bool wextra_ = false;
    std::vector<std::string> suppressed_warnings_;
    bool color_ = true;
    std::string config_file_;
    bool config_valid_ = true;
    std::string config_error_;
    std::string config_top_module_;
    // A name whose value is null in the file gets an empty string: {"A": null, "B": "1"} gives A
    // with "" and B with "1".
    std::map<std::string, std::string> config_defines_;
    std::vector<std::string> config_includes_;
    // Kept as raw JSON without a type check; it stays null when the file has no "warnings" key.
    nlohmann::json config_warnings_;
    std::vector<std::string> plugins_;
    std::uint32_t parallel_jobs_ = 0;
    // Here -1 is the unlimited value and 0 means the top level only, while for trace_depth_ zero
    // is the unlimited value.
    std::int32_t vpi_depth_ = -1;
    std::string broker_url_ = default_broker_url;
    std::string broker_ca_file_;
    bool allow_aes_cbc_ = false;
    std::vector<std::string> param_overrides_;
    Handler handler_;

    // The `--diagnostics-sarif` option, to tell whether it appeared.
    const CLI::Option* sarif_option_ = nullptr;
};

}  // namespace korvel::cli
