/*
 * Declares the `profile` subcommand and binds its options to the object's own fields. Parsing
 * fills those fields, and the callback then passes the whole object to the handler.
 */
#include "cli/profile_command.hpp"

#include "cli/option_checks.hpp"

namespace korvel::cli {

void ProfileCommand::setup(CLI::App& app) {
    CLI::App* cmd = app.add_subcommand("profile", "Run simulation with performance profiling");
    cmd->add_option("sources", sources_, "SystemVerilog source files to profile")->check(CLI::ExistingFile);
    cmd->add_option("--top", top_module_, "Specify top-level module name");
    cmd->add_option("-o,--output", output_file_, "Output file for profile results");
    cmd->add_option("--format", format_, "Output format (text, json)")
        ->capture_default_str()
        ->check(CLI::IsMember({"text", "json"}));
    cmd->add_option("--cycles", cycles_, "Maximum cycles to simulate (0 = unlimited)")
        ->capture_default_str()
        ->check(non_negative_number_check());
    cmd->add_flag("-v,--verbose", verbose_, "Enable verbose output");
    // The bound options and this lambda both refer to the object, so it must outlive parsing.
    // Without a handler the command parses and does nothing.
    cmd->callback([this] {
        if (handler_) {
            handler_(*this);
        }
    });
}

}  // namespace korvel::cli
