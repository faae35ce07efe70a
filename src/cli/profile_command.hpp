/*
 * Holds the parsed settings of one command together with the handler that acts on them. `setup`
 * binds the fields, parsing fills them, and the handler reads them through the const getters. The
 * handler may be set before or after `setup`, since it is looked up only when the command runs.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// Settings of the `profile` command.
class ProfileCommand {
public:
    using Handler = std::function<int(const ProfileCommand&)>;

    ProfileCommand() = default;
    // Not copyable: the options registered by `setup` write into this very object.
    ProfileCommand(const ProfileCommand&) = delete;
    ProfileCommand& operator=(const ProfileCommand&) = delete;

    void setup(CLI::App& app);
    void set_callback(Handler handler) { handler_ = std::move(handler); }

    const std::vector<std::string>& get_source_files() const { return sources_; }
    const std::string& get_top_module() const { return top_module_; }
    const std::string& get_output_file() const { return output_file_; }
    const std::string& get_format() const { return format_; }
    std::uint32_t get_cycles() const { return cycles_; }
    bool is_verbose() const { return verbose_; }

private:
    std::vector<std::string> sources_;
    std::string top_module_;
    std::string output_file_;
    std::string format_ = "text";
    std::uint32_t cycles_ = 0;
    bool verbose_ = false;
    Handler handler_;
};

}  // namespace korvel::cli
