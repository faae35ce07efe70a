/*
 * Builds a genhtml command line from the report options, runs it through the shell and reports the
 * outcome. Both ways in, generate_from_multiple and generate_report, first call precheck, then
 * build_command, then execute_command. They differ in where an error goes: the first returns it in
 * a result and leaves the object unchanged, the second keeps it in last_error_ for get_error.
 */
#include "coverage/html_reporter.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

namespace korvel::coverage {

namespace {

const char* const genhtml_missing = "genhtml not found. Please install lcov package.";

// Why the report cannot be made before genhtml runs, if it cannot.
std::optional<std::string> precheck(const std::vector<std::string>& input_files) {
    // The first input that fails decides the message. genhtml is looked for last, so a missing
    // input is reported even where genhtml is not installed.
    for (const std::string& input : input_files) {
        std::error_code error;
        const bool exists = std::filesystem::exists(input, error);
        // A file that does not exist sets no error code here; an error means the check itself
        // failed, for example for lack of permission on a folder.
        if (error) return "Cannot access input file: " + input + " (" + error.message() + ")";
        if (!exists) return "Input file not found: " + input;
    }
    if (!HtmlReporter::is_genhtml_available()) return std::string(genhtml_missing);
    return std::nullopt;
}

// A relative path that starts with "-" would be read as an option by genhtml.
std::string as_operand(const std::string& path) {
    // "-run.info" becomes "./-run.info", which names the same file. Quoting alone would not help,
    // because the shell removes the quotes before genhtml sees the word.
    return !path.empty() && path[0] == '-' ? std::string("./").append(path) : path;
}

}  // namespace

int32_t execute_command(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        output = "Failed to execute command";
        return -1;
    }
    char buffer[256];
    size_t count = 0;
    // Reads until the command closes its output, so it can finish writing before pclose waits for
    // it. Appending by count keeps zero bytes in the output.
    while ((count = std::fread(buffer, 1, sizeof buffer - 1, pipe)) > 0) {
        output.append(buffer, count);
    }
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked. A command
    // ended by a signal has no exit code and gives -1.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            // A single quote cannot stand inside single quotes, so the word is closed, an escaped
            // quote added and the word reopened: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool HtmlReporter::is_genhtml_available() {
    std::string output;
    return execute_command("which genhtml", output) == 0 && !output.empty();
}

std::optional<std::string> HtmlReporter::get_genhtml_version() {
    if (!is_genhtml_available()) return std::nullopt;
    std::string output;
    if (execute_command("genhtml --version", output) != 0 || output.empty()) return std::nullopt;
    return output;
}

HtmlReportResult HtmlReporter::generate(const std::string& input_file, const HtmlReportOptions& options) const {
    return generate_from_multiple({input_file}, options);
}

HtmlReportResult HtmlReporter::generate(const std::string& input_file) const {
    return generate(input_file, HtmlReportOptions{});
}

HtmlReportResult HtmlReporter::generate_from_multiple(const std::vector<std::string>& input_files,
                                                      const HtmlReportOptions& options) const {
    HtmlReportResult result;
    // The default directory is filled in here only; generate_report passes its output_dir on as
    // given. It is set before the checks, so a refused result names the directory too.
    result.output_dir = options.output_dir.empty() ? default_output_dir : options.output_dir;
    if (const auto refusal = precheck(input_files)) {
        result.error = *refusal;
        result.exit_code = -1;
        return result;
    }
    std::string output;
    result.exit_code = execute_command(build_command(input_files, result.output_dir, options), output);
    result.success = result.exit_code == 0;
    if (!result.success) {
        // output holds standard error as well, so genhtml's own message becomes part of the error
        // text.
        result.error = output.empty() ? "genhtml failed" : "genhtml failed: " + output;
    }
    return result;
}

bool HtmlReporter::generate_report(const std::string& input_file, const std::string& output_dir,
                                   const HtmlReportOptions& options) {
    // Clears the message of an earlier call, so that get_error is empty after a success.
    last_error_.clear();
    if (const auto refusal = precheck({input_file})) {
        last_error_ = *refusal;
        return false;
    }
    std::string output;
    const int32_t code = execute_command(build_command(input_file, output_dir, options), output);
    if (code != 0) {
        last_error_ = "genhtml failed with exit code " + std::to_string(code) + (output.empty() ? "" : ": " + output);
    }
    return code == 0;
}

std::string HtmlReporter::build_command(const std::vector<std::string>& input_files, const std::string& output_dir,
                                        const HtmlReportOptions& options) const {
    std::string command = "genhtml";
    // Appends " <option>" and, when given, " <value>".
    const auto add = [&command](const char* option, const std::string& value = {}) {
        command.append(" ").append(option);
        if (!value.empty()) command.append(" ").append(value);
    };
    // Text from the caller is quoted because the whole command passes through the shell. The
    // numeric values further down contain only digits and perhaps a minus sign, and go in as they
    // are.
    add("-o", shell_quote(output_dir));
    add("--title", shell_quote(options.title));
    if (options.show_details) add("--show-details");
    if (options.legend) add("--legend");
    if (!options.css_file.empty()) add("--css-file", shell_quote(options.css_file));
    if (options.branch_coverage) add("--branch-coverage");
    if (options.highlight) add("--highlight");
    // Three cases: without a value neither switch is added and genhtml's default applies.
    if (options.sort) add(*options.sort ? "--sort" : "--no-sort");
    if (options.num_spaces > 0) add("--num-spaces", std::to_string(options.num_spaces));
    if (!options.prefix.empty()) add("--prefix", shell_quote(options.prefix));
    add("--rc", "genhtml_hi_limit=" + std::to_string(options.hi_limit));
    add("--rc", "genhtml_med_limit=" + std::to_string(options.med_limit));
    if (options.quiet) add("--quiet");
    for (const std::string& input : input_files) {
        command.append(" ").append(shell_quote(as_operand(input)));
    }
    // Each extra argument becomes exactly one word, so an option and its separate value need two
    // entries. These do not pass through as_operand, so a leading "-" stays and they can be
    // options.
    for (const std::string& extra : options.extra_args) {
        command.append(" ").append(shell_quote(extra));
    }
    return command;
}

std::string HtmlReporter::build_command(const std::string& input_file, const std::string& output_dir,
                                        const HtmlReportOptions& options) const {
    return build_command(std::vector<std::string>{input_file}, output_dir, options);
}

}  // namespace korvel::coverage
