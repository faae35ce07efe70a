/*
 * Cuts a source text into the parts before, between and after its protection markers. Line endings
 * are normalised first, then the text is split into lines that keep their endings, the last begin
 * and last end marker are located by index, and the three ranges are joined into strings of their
 * own. Lines and words are views into the text being scanned, so only the joined strings may
 * outlive it.
 */
#include "marked_source.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "errors.hpp"
#include "file_text.hpp"

namespace korvel::protect {
namespace {

constexpr std::string_view whitespace = " \t\n\v\f\r";

// Line boundaries other than LF, as UTF-8 byte sequences.
constexpr std::array<std::string_view, 8> other_line_ends{"\v", "\f", "\x1c", "\x1d", "\x1e",
                                                          "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"};

// Length in bytes of the line ending that starts at `at`, or 0 for none: LF gives 1, NEL 2 and
// LINE SEPARATOR 3. `at` must be below text.size(), since text[at] is read unchecked.
std::size_t line_end_length(std::string_view text, std::size_t at) {
    if (text[at] == '\n') {
        return 1;
    }
    for (const std::string_view end : other_line_ends) {
        if (text.substr(at, end.size()) == end) {
            return end.size();
        }
    }
    return 0;
}

std::string normalise_line_endings(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
        } else {
            result += '\n';
            // CR LF counts as one ending: "a\r\nb\rc" becomes "a\nb\nc".
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        }
    }
    return result;
}

std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = line.find_first_not_of(whitespace);
    while (at != std::string_view::npos) {
        // find_first_of gives npos for a word that reaches the end of the line; min turns that
        // into the line's size.
        const std::size_t end = std::min(line.find_first_of(whitespace, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(whitespace, end);
    }
    return words;
}

std::string join(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end) {
    std::string text;
    for (std::size_t i = begin; i < end; ++i) {
        text += lines[i];
    }
    return text;
}

std::string no_markers_message(const std::string& path) {
    return "No `pragma protect begin / end markers found in " + path +
           ".\n"
           "  Add markers to define the encryption region:\n"
           "\n"
           "    module my_mod(...);\n"
           "    `pragma protect begin\n"
           "        // implementation to encrypt\n"
           "    `pragma protect end\n"
           "    endmodule";
}

std::optional<std::size_t> last_marker(const std::vector<std::string_view>& lines, std::string_view word) {
    // The index is tested before it is decremented, so the body sees size - 1 down to 0 and an
    // empty list skips the loop.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (is_marker_line(lines[i], word)) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end_length = line_end_length(text, at);
        if (end_length == 0) {
            ++at;
            continue;
        }
        // Moving past the ending before cutting keeps it in the line, so joining all lines gives
        // the text back unchanged.
        at += end_length;
        lines.push_back(text.substr(start, at - start));
        start = at;
    }
    // Text after the last ending forms a line of its own: "a\nb" gives "a\n" and "b", while "a\n"
    // gives one line.
    if (start < text.size()) {
        lines.push_back(text.substr(start));
    }
    return lines;
}

bool is_marker_line(std::string_view line, std::string_view word) {
    // A line keeps its ending; a multi-byte one is not whitespace, so drop it first.
    for (const std::string_view end : other_line_ends) {
        if (line.ends_with(end)) {
            line.remove_suffix(end.size());
            break;
        }
    }
    const std::vector<std::string_view> words = words_of(line);
    return words.size() == 3 && words[0] == "`pragma" && words[1] == "protect" && words[2] == word;
}

MarkedSource MarkedSource::read(const std::string& path) {
    return split(read_file(path, "input file"), path);
}

MarkedSource MarkedSource::split(std::string_view raw_text, const std::string& path) {
    const std::string text = normalise_line_endings(raw_text);
    // The views in lines point into text, which must stay alive and unchanged until join has
    // copied them.
    const std::vector<std::string_view> lines = split_lines(text);
    const std::optional<std::size_t> begin = last_marker(lines, "begin");
    const std::optional<std::size_t> end = last_marker(lines, "end");
    if (!begin || !end || *end < *begin) {
        throw CommandError(no_markers_message(path));
    }
    if (*end == *begin + 1) {
        throw CommandError("Empty encryption region in " + path +
                           ". Ensure there is content between `pragma protect begin and end.");
    }
    return {join(lines, 0, *begin), join(lines, *begin + 1, *end), join(lines, *end + 1, lines.size())};
}

}  // namespace korvel::protect
