// Diagnostic codes: every code has a fixed severity and message template (diag_codes.def).
//
// Usage:
//   DiagCode::UndefinedMacro; to_string(code) == "UndefinedMacro";
//   get_severity(code); get_message_template(code) ("unknown macro ... '`{}'");
//   get_option_name(code) ("" or the -W option name of a warning).
// Templates use fmt "{}" placeholders, filled from Diagnostic arguments in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::sv {

enum class DiagnosticSeverity : uint8_t { Ignored, Note, Warning, Error, Fatal };

enum class DiagCode : uint16_t {
#define DIAG(name, severity, message, option) name,
#include "sv/diag/diag_codes.def"
#undef DIAG
};

struct DiagCodeInfo {
    std::string_view name;
    DiagnosticSeverity severity;
    std::string_view message;
    std::string_view option;
};

const DiagCodeInfo& get_info(DiagCode code);
std::string_view to_string(DiagCode code);
DiagnosticSeverity get_severity(DiagCode code);
std::string_view get_message_template(DiagCode code);
std::string_view get_option_name(DiagCode code);
// "error", "warning", "note", "fatal error", "ignored".
std::string_view to_string(DiagnosticSeverity severity);
// Looks a code up by its name (for tests and option handling).
std::optional<DiagCode> diag_code_from_name(std::string_view name);
size_t diag_code_count();

}  // namespace korvel::sv
