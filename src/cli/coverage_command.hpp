#pragma once

#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// Settings of the `coverage` command and its subcommands `merge` and `html`.
// The handlers and the program entry read the members without accessors
// directly, hence they are public.
class CoverageCommand {
public:
    using Handler = std::function<int(const CoverageCommand&)>;

    CoverageCommand() = default;
    CoverageCommand(const CoverageCommand&) = delete;
    CoverageCommand& operator=(const CoverageCommand&) = delete;

    void setup(CLI::App& app);
    void set_merge_callback(Handler handler) { merge_handler = std::move(handler); }
    void set_html_callback(Handler handler) { html_handler = std::move(handler); }

    const std::vector<std::string>& get_input_files() const { return input_files; }
    const std::string& get_output_file() const { return output_file; }
    bool is_merge_command() const { return merge_selected; }

    std::vector<std::string> input_files;
    std::string output_file;
    bool merge_selected = false;
    bool merge_verbose = false;
    bool merge_quiet = false;
    bool merge_strict = false;
    bool html_selected = false;
    std::string html_output_dir;
    std::string html_title;
    std::string html_input_file;
    bool html_branch_coverage = false;
    bool html_highlight = false;
    Handler merge_handler;
    Handler html_handler;

private:
    void add_merge(CLI::App& coverage);
    void add_html(CLI::App& coverage);
};

}  // namespace korvel::cli
