// Diagnostic: one reported problem. Diagnostics: an ordered collection of them.
//
// Usage:
//   Diagnostics diags;
//   diags.add(DiagCode::UndefinedMacro, loc) << "FOO";            // arguments fill "{}" in order
//   diags.add(DiagCode::ExpectedToken, loc).add_range(range) << "';'";
//   d.add_note(DiagCode::NotePreviousDefinition, prev_loc);
//   d.is_error(); d.format_message();                              // "unknown macro ... '`FOO'"
// A Diagnostic without a location (invalid) prints without a source line. `instance_path`
// (set by elaboration) prints as "  in instance: <path>".
#pragma once

#include "sv/diag/diag_code.hpp"
#include "sv/source/source_location.hpp"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::sv {

struct DiagnosticNote {
    DiagCode code = DiagCode::NoteDeclaredHere;
    SourceLocation location;
    std::vector<std::string> args;

    std::string format_message() const;
};

class Diagnostic {
public:
    Diagnostic() = default;
    Diagnostic(DiagCode code, SourceLocation location) : code(code), location(location) {}

    DiagCode code = DiagCode::Unsupported;
    SourceLocation location;
    std::vector<SourceRange> ranges;
    std::vector<std::string> args;
    std::vector<DiagnosticNote> notes;
    std::string instance_path;

    DiagnosticSeverity severity() const { return get_severity(code); }
    bool is_error() const { return severity() >= DiagnosticSeverity::Error; }
    // The message template filled with the arguments (missing arguments print as "").
    std::string format_message() const;

    Diagnostic& add_range(SourceRange range) {
        ranges.push_back(range);
        return *this;
    }
    Diagnostic& add_note(DiagCode note_code, SourceLocation loc, std::vector<std::string> note_args = {}) {
        notes.push_back({note_code, loc, std::move(note_args)});
        return *this;
    }
    Diagnostic& operator<<(std::string_view arg) {
        args.emplace_back(arg);
        return *this;
    }
    Diagnostic& operator<<(const char* arg) { return *this << std::string_view(arg); }
    Diagnostic& operator<<(const std::string& arg) { return *this << std::string_view(arg); }
    // Integers print in decimal (characters and bools are not integers here).
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    Diagnostic& operator<<(T arg) {
        args.push_back(std::to_string(arg));
        return *this;
    }

    // Same code, location and arguments.
    bool same_as(const Diagnostic& other) const {
        return code == other.code && location == other.location && args == other.args;
    }
};

class Diagnostics : public std::vector<Diagnostic> {
public:
    using std::vector<Diagnostic>::vector;

    Diagnostic& add(DiagCode code, SourceLocation location) {
        emplace_back(code, location);
        return back();
    }
    Diagnostic& add(DiagCode code, SourceRange range) {
        emplace_back(code, range.start);
        back().ranges.push_back(range);
        return back();
    }
    void append(const Diagnostics& other) { insert(end(), other.begin(), other.end()); }
    size_t error_count() const;
    size_t warning_count() const;
    bool has_errors() const { return error_count() != 0; }
    // Stable sort by location (buffer id, then offset); diagnostics without a location last.
    void sort_by_location();
    bool contains(DiagCode code) const;
};

}  // namespace korvel::sv
