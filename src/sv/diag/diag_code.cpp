/*
 * Serves the properties of diagnostic codes from one table expanded from diag_codes.def. The enum
 * is expanded from the same list, so a code's numeric value is its row and the accessors need no
 * search; only lookup by name goes through a hash map.
 */
#include "sv/diag/diag_code.hpp"

#include <array>
#include <string>
#include <unordered_map>

namespace korvel::sv {

namespace {

using S = DiagnosticSeverity;

constexpr DiagCodeInfo code_table[] = {
#define DIAG(name, severity, message, option) {#name, S::severity, message, option},
#include "sv/diag/diag_codes.def"
#undef DIAG
};

constexpr size_t code_total = sizeof(code_table) / sizeof(code_table[0]);

}  // namespace

// A value beyond the table yields row 0 instead of reading out of bounds.
const DiagCodeInfo& get_info(DiagCode code) {
    size_t index = size_t(code);
    return code_table[index < code_total ? index : 0];
}

std::string_view to_string(DiagCode code) { return get_info(code).name; }
DiagnosticSeverity get_severity(DiagCode code) { return get_info(code).severity; }
std::string_view get_message_template(DiagCode code) { return get_info(code).message; }
std::string_view get_option_name(DiagCode code) { return get_info(code).option; }
size_t diag_code_count() { return code_total; }

std::string_view to_string(DiagnosticSeverity severity) {
    switch (severity) {
        case S::Ignored: return "ignored";
        case S::Note: return "note";
        case S::Warning: return "warning";
        case S::Error: return "error";
        case S::Fatal: return "fatal error";
    }
    return "error";
}

std::optional<DiagCode> diag_code_from_name(std::string_view name) {
    // Built on the first call and then shared. The keys are views of the table's string literals,
    // so they stay valid for the whole run. Matching is exact, including case.
    static const std::unordered_map<std::string_view, DiagCode> by_name = [] {
        std::unordered_map<std::string_view, DiagCode> m;
        for (size_t i = 0; i < code_total; ++i) m.emplace(code_table[i].name, DiagCode(i));
        return m;
    }();
    auto it = by_name.find(name);
    if (it == by_name.end()) return std::nullopt;
    return it->second;
}

}  // namespace korvel::sv
