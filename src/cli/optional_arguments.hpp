#pragma once

#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// Validation of optional option values for chosen subcommands.
//
// An option that may take more values than it already has (a list option after
// its first value, or an option with an optional value) takes the next word
// only when that word passes the option's checks; a word that fails is left for
// the positional arguments instead of being an error. So `-I inc top.sv` leaves
// top.sv as a source. The command-line library in use consumes such words
// unconditionally, so the words are prepared before parsing: where an option's
// optional values end, a "--" is placed, which the library takes as the end of
// that option's values and drops.
class OptionalArgumentValidation {
public:
    // Switches the validation on for `subcommand`, a command of the application
    // whose arguments `prepare` is given.
    void enable(const CLI::App& subcommand) { enabled_.insert(&subcommand); }

    // The words (without the program name) as the library should parse them.
    std::vector<std::string> prepare(CLI::App& root, const std::vector<std::string>& words) const;

private:
    std::set<const CLI::App*> enabled_;
};

}  // namespace korvel::cli
