// DiagnosticFormatter: renders every diagnostic of a compiler's last compilation as one text, in
// the compiler's own diagnostic format, and counts errors and warnings.
//
// Usage:
//   DiagnosticFormatter formatter(compiler);   // the compiler must outlive the formatter
//   formatter.set_color_enabled(isatty(2));
//   std::cerr << formatter.format_all();       // "" before compile()
//   formatter.error_count(); formatter.warning_count();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvel::frontend {

class SlangCompiler;

class DiagnosticFormatter {
public:
    explicit DiagnosticFormatter(const SlangCompiler& compiler) : compiler_(compiler) {}

    void set_color_enabled(bool enabled) { color_enabled_ = enabled; }
    std::string format_all() const;
    // The errors the compiler counted.
    uint64_t error_count() const;
    // The diagnostics of the compilation that are not errors; 0 before compile().
    size_t warning_count() const;

private:
    const SlangCompiler& compiler_;
    bool color_enabled_ = false;
};

}  // namespace korvel::frontend
