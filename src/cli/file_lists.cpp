#include "cli/file_lists.hpp"

#include <fstream>
#include <iostream>

namespace korvel::cli {

namespace {

// Empty lines and lines starting with "#" or "//" carry no path. The test looks
// at the line as read, before trimming.
bool is_comment_or_empty(const std::string& line) {
    return line.empty() || line[0] == '#' || line.compare(0, 2, "//") == 0;
}

// Trims blanks and tabs only: a carriage return stays part of the path.
std::string trim_blanks(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = line.find_last_not_of(" \t");
    return line.substr(first, last - first + 1);
}

void append_list_entries(std::istream& in, std::vector<std::string>& result) {
    std::string line;
    while (std::getline(in, line)) {
        if (is_comment_or_empty(line)) {
            continue;
        }
        std::string path = trim_blanks(line);
        if (!path.empty()) {
            result.push_back(std::move(path));
        }
    }
}

}  // namespace

std::vector<std::string> expand_file_lists(const std::vector<std::string>& file_lists,
                                           const std::vector<std::string>& sources) {
    std::vector<std::string> result = sources;
    for (const std::string& list : file_lists) {
        std::ifstream in(list);
        if (!in) {
            std::cerr << "Error: Cannot open file list: " << list << std::endl;
            continue;
        }
        append_list_entries(in, result);
    }
    return result;
}

}  // namespace korvel::cli
