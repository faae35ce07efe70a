// A source file split at its encryption markers: the lines before the begin marker line,
// the lines between the markers and the lines after the end marker line. The marker lines
// themselves belong to none of the three.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvel::protect {

struct MarkedSource {
    std::string header;
    std::string body;
    std::string trailer;

    // Reads `path` (CR LF and CR line endings become LF) and splits it at the last begin
    // marker and the last end marker. Throws CommandError when the file cannot be read, the
    // markers are missing or out of order, or nothing lies between them.
    static MarkedSource read(const std::string& path);

    // The same for text already read.
    static MarkedSource split(std::string_view text, const std::string& path);
};

// The lines of `text`, each with its line ending. A line ends at LF and at the other line
// boundaries of Unicode text: VT, FF, FS, GS, RS, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
std::vector<std::string_view> split_lines(std::string_view text);

// True when `line`, less surrounding whitespace, is a grave accent and "pragma", "protect"
// and `word`, separated by whitespace and followed by nothing else.
bool is_marker_line(std::string_view line, std::string_view word);

}  // namespace korvel::protect
