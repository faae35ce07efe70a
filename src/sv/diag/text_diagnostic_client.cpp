/*
 * Turns each diagnostic into text appended to text_, which grows until clear() is called. report()
 * first moves the location out of any macro expansion; if that gives a valid position it writes
 * the include stack, the location line, the source snippet and the macro notes in that order,
 * otherwise only severity and message. The diagnostic's own notes follow, then the instance path.
 * Colour goes through styled(), so with color_ off the same text comes out without escapes.
 */
#include "sv/diag/text_diagnostic_client.hpp"

#include "sv/source/source_manager.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace korvel::sv {

namespace {

constexpr std::string_view bold = "\x1b[1m";
constexpr std::string_view red = "\x1b[1;31m";
constexpr std::string_view magenta = "\x1b[1;35m";
constexpr std::string_view cyan = "\x1b[1;36m";
constexpr std::string_view green = "\x1b[1;32m";
constexpr std::string_view reset = "\x1b[0m";
// Longest part of a source line that a snippet shows.
constexpr size_t max_snippet_width = 160;

std::string_view severity_style(DiagnosticSeverity severity) {
    switch (severity) {
        case DiagnosticSeverity::Error:
        case DiagnosticSeverity::Fatal: return red;
        case DiagnosticSeverity::Warning: return magenta;
        case DiagnosticSeverity::Note: return cyan;
        default: return {};
    }
}

// The range in real source text that shows a range: a macro-expanded end point stands for the
// whole outermost macro usage that produced it.
SourceRange file_range(const SourceManager& sources, SourceRange range) {
    // Follows only the start of each range, one macro level per round, so the last round leaves
    // the range of the outermost usage. A location outside macros comes back as an empty range at
    // itself. The guard bounds the walk if the chain does not end.
    auto outermost = [&](SourceLocation loc) {
        SourceRange r(loc, loc);
        for (size_t guard = 0; guard < 4096 && sources.is_macro_location(r.start); ++guard)
            r = sources.get_expansion_range(r.start);
        return r;
    };
    SourceRange first = outermost(range.start);
    SourceRange last = outermost(range.end);
    bool end_expanded = sources.is_macro_location(range.end);
    return {first.start, end_expanded ? last.end : last.start};
}

}  // namespace

// An empty style returns the text unchanged, so a severity without a colour gets no stray reset
// sequence.
std::string TextDiagnosticClient::styled(std::string_view text, std::string_view style) const {
    if (!color_ || style.empty()) return std::string(text);
    return fmt::format("{}{}{}", style, text, reset);
}

void TextDiagnosticClient::report(const Diagnostic& diagnostic, const SourceManager& sources) {
    DiagnosticSeverity severity = diagnostic.severity();
    std::string message = diagnostic.format_message();
    // Only warnings carry an option name; for other severities it stays empty, which suppresses
    // the [-W...] suffix below.
    std::string_view option = severity == DiagnosticSeverity::Warning ? get_option_name(diagnostic.code) : "";

    SourceLocation loc = diagnostic.location;
    SourceLocation file_loc = sources.get_fully_expanded_location(loc);
    // Without a valid position there is no line to name or echo, so the message stands alone and
    // the include stack, snippet and macro notes are left out.
    if (!file_loc.valid()) {
        text_ += styled(to_string(severity), severity_style(severity));
        text_ += ": ";
        text_ += message;
        if (!option.empty()) text_ += fmt::format(" [-W{}]", option);
        text_ += '\n';
    } else {
        write_include_stack(sources, file_loc);
        write_location_line(sources, file_loc, severity, message, option);
        write_snippet(sources, file_loc, diagnostic.ranges);
        // Takes the original loc: file_loc is already expanded out of the macros, so the walk
        // would find no macro level to report.
        write_macro_notes(sources, loc);
    }
    for (const DiagnosticNote& note : diagnostic.notes) {
        SourceLocation note_loc = sources.get_fully_expanded_location(note.location);
        std::string note_message = note.format_message();
        if (!note_loc.valid()) {
            text_ += styled("note", cyan) + ": " + note_message + "\n";
            continue;
        }
        // Notes get a location line and a snippet with a caret only, without an include stack or
        // macro notes of their own.
        write_location_line(sources, note_loc, DiagnosticSeverity::Note, note_message, {});
        write_snippet(sources, note_loc, {});
    }
    if (!diagnostic.instance_path.empty()) text_ += fmt::format("  in instance: {}\n", diagnostic.instance_path);
}

void TextDiagnosticClient::write_include_stack(const SourceManager& sources, SourceLocation loc) {
    for (SourceLocation from : sources.get_include_stack(loc.buffer))
        text_ += fmt::format("in file included from {}:{}:\n", sources.get_file_name(from),
                             sources.get_line_number(from));
}

void TextDiagnosticClient::write_location_line(const SourceManager& sources, SourceLocation loc,
                                               DiagnosticSeverity severity, const std::string& message,
                                               std::string_view option) {
    std::string where = fmt::format("{}:{}:{}:", sources.get_file_name(loc), sources.get_line_number(loc),
                                    sources.get_column_number(loc));
    text_ += styled(where, bold);
    text_ += ' ';
    text_ += styled(to_string(severity), severity_style(severity));
    text_ += ": ";
    text_ += message;
    if (!option.empty()) text_ += fmt::format(" [-W{}]", option);
    text_ += '\n';
}

void TextDiagnosticClient::write_snippet(const SourceManager& sources, SourceLocation loc,
                                         const std::vector<SourceRange>& ranges) {
    std::string_view line = sources.get_line_text(loc);
    uint32_t line_no = sources.get_raw_line_number(loc);
    uint32_t column = sources.get_column_number(loc);
    if (line_no == 0 || column == 0) return;

    // One slot per character plus one, so the caret can stand just past the end of the line. '\0'
    // means no mark.
    std::string marks(line.size() + 1, '\0');
    for (const SourceRange& given : ranges) {
        SourceRange range = file_range(sources, given);
        SourceLocation start = range.start;
        SourceLocation end = range.end;
        // A range is drawn only if it starts on the echoed line; one that starts on an earlier
        // line is skipped even when it reaches this one.
        if (start.buffer != loc.buffer || sources.get_raw_line_number(start) != line_no) continue;
        size_t first = sources.get_column_number(start) - 1;
        size_t last = marks.size();
        // The end column is exclusive: columns 9 to 12 mark indexes 8, 9 and 10. A range that ends
        // on another line or in another buffer is marked through the last slot.
        if (end.buffer == loc.buffer && sources.get_raw_line_number(end) == line_no)
            last = std::min<size_t>(sources.get_column_number(end) - 1, marks.size());
        for (size_t i = first; i < last; ++i) marks[i] = '~';
    }
    // Written after the ranges so that '^' replaces a '~' in the same slot, giving ^~~ for a
    // three-character range with the caret at its start.
    size_t caret = std::min<size_t>(column - 1, marks.size() - 1);
    marks[caret] = '^';

    // A very long line (generated code, a minified file) is shown as a window around the
    // caret, so one diagnostic cannot print megabytes.
    size_t from = 0;
    size_t to = line.size();
    if (line.size() > max_snippet_width) {
        from = caret > max_snippet_width / 2 ? caret - max_snippet_width / 2 : 0;
        // Keeps the window full near the end of the line. For 1000 characters, a caret at 300
        // shows 220 to 380, while a caret at 990 would start at 910 and is pulled back to 840.
        from = std::min(from, line.size() - max_snippet_width);
        to = from + max_snippet_width;
    }
    std::string_view lead = from > 0 ? "..." : "";
    // Stops after the last mark, so the caret line has no trailing blanks, and cuts marks beyond
    // the window. The caret + 1 term keeps a caret that stands one past the end of the line.
    size_t width = std::min(marks.find_last_not_of('\0') + 1, std::max(to, caret + 1));
    std::string caret_line(lead.size(), ' ');
    for (size_t i = from; i < width; ++i) {
        if (marks[i])
            caret_line += marks[i];
        else
            caret_line += (i < line.size() && line[i] == '\t') ? '\t' : ' ';
    }
    text_ += lead;
    text_ += line.substr(from, to - from);
    if (to < line.size()) text_ += "...";
    text_ += '\n';
    text_ += styled(caret_line, green);
    text_ += '\n';
}

void TextDiagnosticClient::write_macro_notes(const SourceManager& sources, SourceLocation loc) {
    // One note per macro level, innermost first; argument text is written at the usage site
    // and needs no note of its own.
    for (size_t guard = 0; guard < 1024 && sources.is_macro_location(loc); ++guard) {
        if (!sources.is_macro_argument(loc)) {
            SourceLocation spelled = sources.get_spelling_location(loc);
            std::string message = fmt::format("expanded from macro '{}'", sources.get_macro_name(loc));
            // A level whose spelling is itself in a macro gets no note here; the walk still goes
            // on to the next level out.
            if (spelled.valid() && !sources.is_macro_location(spelled))
                write_location_line(sources, spelled, DiagnosticSeverity::Note, message, {});
        }
        loc = sources.get_expansion_location(loc);
    }
}

}  // namespace korvel::sv
