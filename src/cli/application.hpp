#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/compile_command.hpp"
#include "cli/coverage_command.hpp"
#include "cli/global_options.hpp"
#include "cli/optional_arguments.hpp"
#include "cli/profile_command.hpp"

namespace korvel::cli {

// The handlers that the commands run; by default the real ones. Tests put in
// their own to see what a command line hands to them.
struct CommandHandlers {
    std::function<int(const CompileCommand&, bool verbose, bool quiet, bool gpu, bool stats, std::int32_t opt_level)>
        compile;
    std::function<int(const CoverageCommand&, bool verbose, bool quiet)> coverage_merge;
    std::function<int(const CoverageCommand&, bool verbose, bool quiet)> coverage_html;
    std::function<int(const ProfileCommand&, bool verbose, bool quiet)> profile;

    static CommandHandlers standard();
};

// The `korvel` command line: the application with its global options and the
// commands `compile`, `coverage` (`merge`, `html`) and `profile`.
class Application {
public:
    explicit Application(CommandHandlers handlers = CommandHandlers::standard());
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Parses the arguments (argv[0] is the program name), runs the chosen
    // command's handler and returns the exit code.
    int run(int argc, const char* const* argv);
    int run(const std::vector<std::string>& args);

    const GlobalOptions& globals() const { return globals_; }
    const CompileCommand& compile_command() const { return compile_; }
    const CoverageCommand& coverage_command() const { return coverage_; }
    const ProfileCommand& profile_command() const { return profile_; }
    std::string help() const { return app_.help(); }

private:
    void install_handlers();
    void reject_misplaced_global_option(const std::vector<std::string>& words);

    CLI::App app_;
    GlobalOptions globals_;
    int exit_code_ = 0;
    CommandHandlers handlers_;
    OptionalArgumentValidation optional_arguments_;
    CompileCommand compile_;
    CoverageCommand coverage_;
    ProfileCommand profile_;
};

}  // namespace korvel::cli
