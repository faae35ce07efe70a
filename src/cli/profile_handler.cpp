/*
 * Turns the parsed settings into a console summary and a report. The handler first refuses an
 * empty source list, then prints the summary, builds the whole report as a string, and sends that
 * string either to standard output or to the chosen file. Both report writers put only the cycle
 * limit into otherwise fixed text.
 */
#include "cli/profile_handler.hpp"

#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/console.hpp"

namespace korvel::cli {

namespace {

void write_json_report(std::ostream& out, std::uint32_t cycles) {
    out << "{\n"
        << "  \"profile\": {\n"
        << "    \"total_time_ms\": 0,\n"
        << "    \"cycles\": " << cycles << ",\n"
        << "    \"regions\": [\n"
        << "      {\"name\": \"comb\", \"time_ms\": 0, \"percent\": 0.0},\n"
        << "      {\"name\": \"seq\", \"time_ms\": 0, \"percent\": 0.0}\n"
        << "    ]\n"
        << "  }\n"
        << "}\n";
}

void write_text_report(std::ostream& out, std::uint32_t cycles) {
    out << "Korvel Profile Report\n"
        << std::string(21, '=') << "\n"
        << "\n"
        << "Total simulation time: 0 ms\n"
        << "Total cycles: " << cycles << "\n"
        << "\n"
        << "Region breakdown:\n"
        << "  comb:  0.0% (0 ms)\n"
        << "  seq:   0.0% (0 ms)\n";
}

void print_summary(const Console& console, const ProfileCommand& command) {
    console.progress("Korvel - Profiling ", command.get_source_files().size(), " source file(s)");
    if (!command.get_top_module().empty()) {
        console.progress("  Top module: ", command.get_top_module());
    }
    // Zero stands for no limit, so the line is left out then.
    if (command.get_cycles() != 0) {
        console.progress("  Max cycles: ", command.get_cycles());
    }
    if (console.verbose()) {
        console.progress("  Verbose mode: enabled");
    }
    if (!command.get_output_file().empty()) {
        console.progress("  Output file: ", command.get_output_file());
    }
    console.progress("  Output format: ", command.get_format());
}

}  // namespace

std::string build_profile_report(const std::string& format, std::uint32_t cycles) {
    std::ostringstream report;
    if (format == "json") {
        write_json_report(report, cycles);
    } else {
        // Any format other than "json" ends here, so an unknown name still gives a text report.
        write_text_report(report, cycles);
    }
    return report.str();
}

int handle_profile(const ProfileCommand& command, bool verbose, bool quiet) {
    // Either source of the verbose flag is enough: the argument or the command's own option.
    const Console console(verbose || command.is_verbose(), quiet);
    if (command.get_source_files().empty()) {
        console.error("No source files specified");
        return 1;
    }
    print_summary(console, command);
    const std::string report = build_profile_report(command.get_format(), command.get_cycles());
    const std::string& output_file = command.get_output_file();
    if (output_file.empty()) {
        std::cout << "\n" << report << std::flush;
        return 0;
    }
    std::ofstream out(output_file, std::ios::out | std::ios::trunc);
    if (out) {
        out << report;
        // Closing flushes the buffered text, so a write that fails only at that point still sets
        // the stream's error state before the test below.
        out.close();
    }
    // Catches a failed open as well as a failed write or close.
    if (!out) {
        console.error("Cannot write to output file: ", output_file);
        return 1;
    }
    console.progress("\nProfile written to: ", output_file);
    return 0;
}

}  // namespace korvel::cli
