#include "cli/file_lists.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>

namespace korvel::cli {

namespace {

constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

// Empty lines and lines starting with "#" or "//" carry no path. The test looks
// at the line as read, before trimming.
bool is_comment_or_empty(const std::string& line) {
    return line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0;
}

// Trims blanks and tabs only.
std::string trim_blanks(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

// Lines end at a newline; the carriage return of a CRLF ending is dropped, and
// so is a byte-order mark before the first line. A NUL byte cannot be part of a
// path: the list is refused.
void append_list_entries(const std::string& list, std::istream& in, std::vector<std::string>& result) {
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (number == 1 && line.compare(0, utf8_byte_order_mark.size(), utf8_byte_order_mark) == 0) {
            line.erase(0, utf8_byte_order_mark.size());
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.find('\0') != std::string::npos) {
            throw FileListError("File list " + list + " line " + std::to_string(number) +
                                " holds a NUL byte; a file list must be plain text");
        }
        if (is_comment_or_empty(line)) {
            continue;
        }
        std::string path = trim_blanks(line);
        if (!path.empty()) {
            result.push_back(std::move(path));
        }
    }
}

// The paths in order with every later naming of an already listed file left
// out ("a.sv" and "./a.sv" name one file), so that no file is parsed twice.
std::vector<std::string> without_repeats(const std::vector<std::string>& paths) {
    std::set<std::filesystem::path> seen;
    std::vector<std::string> result;
    for (const std::string& path : paths) {
        std::error_code error;
        std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
        if (error) key = std::filesystem::path(path).lexically_normal();
        if (seen.insert(key).second) result.push_back(path);
    }
    return result;
}

}  // namespace

std::vector<std::string> expand_file_lists(const std::vector<std::string>& file_lists,
                                           const std::vector<std::string>& sources) {
    std::vector<std::string> result = sources;
    for (const std::string& list : file_lists) {
        std::ifstream in(list, std::ios::binary);
        if (!in) {
            std::cerr << "Error: Cannot open file list: " << list << std::endl;
            continue;
        }
        append_list_entries(list, in, result);
    }
    return without_repeats(result);
}

}  // namespace korvel::cli
