// The korvel-protect command line: the command group, its options and how failures end the
// program (command error: message, exit 1; usage error: message and the command's usage,
// exit 2).
#pragma once

#include <ostream>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.hpp"

namespace korvel::protect {

class ProtectApplication {
public:
    ProtectApplication();

    // Parses the arguments and runs the chosen command; returns the exit status.
    int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

private:
    void add_encrypt();
    void add_keygen();
    void add_inspect_commands();
    int run_chosen(std::ostream& out);
    CLI::App* chosen_command();

    CLI::App app_;
    CLI::App* encrypt_ = nullptr;
    CLI::App* keygen_ = nullptr;
    CLI::App* validate_ = nullptr;
    CLI::App* info_ = nullptr;
    CLI::App* list_recipients_ = nullptr;
    EncryptOptions encrypt_options_;
    KeygenOptions keygen_options_;
    std::string validate_file_;
    std::string info_file_;
};

}  // namespace korvel::protect
