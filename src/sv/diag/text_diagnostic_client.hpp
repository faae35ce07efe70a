// TextDiagnosticClient: formats diagnostics as text in the clang-like form
//
//   in file included from top.sv:3:
//   rtl/core.sv:12:9: error: use of undeclared identifier 'foo'
//       x = foo + 1;
//           ^~~
//   rtl/defs.svh:4:17: note: expanded from macro 'ADD1'
//     in instance: top.u_core
//
// accumulating the text (get_string). Colours (ANSI escapes) are off by default.
#pragma once

#include "sv/diag/diagnostic_client.hpp"

#include <functional>
#include <cstddef>
#include <string>

namespace korvel::sv {

class TextDiagnosticClient : public DiagnosticClient {
public:
    // Longest part of a source line echoed under a message.
    static constexpr size_t max_excerpt_width = 200;

    void set_color_enabled(bool enabled) { color_ = enabled; }
    // Locations whose source line must not be shown (text that is to stay private); their
    // diagnostics keep the location line without the snippet.
    void set_snippet_hidden(std::function<bool(SourceLocation)> hidden) { snippet_hidden_ = std::move(hidden); }
    bool color_enabled() const { return color_; }

    void report(const Diagnostic& diagnostic, const SourceManager& sources) override;

    const std::string& get_string() const { return text_; }
    void clear() { text_.clear(); }

private:
    void write_location_line(const SourceManager& sources, SourceLocation loc, DiagnosticSeverity severity,
                             const std::string& message, std::string_view option);
    void write_snippet(const SourceManager& sources, SourceLocation loc, const std::vector<SourceRange>& ranges);
    void write_include_stack(const SourceManager& sources, SourceLocation loc);
    void write_macro_notes(const SourceManager& sources, SourceLocation loc);
    std::string styled(std::string_view text, std::string_view style) const;

    bool color_ = false;
    std::function<bool(SourceLocation)> snippet_hidden_;
    std::string text_;
};

}  // namespace korvel::sv
