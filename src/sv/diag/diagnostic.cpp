#include "sv/diag/diagnostic.hpp"

#include <algorithm>

namespace korvel::sv {

namespace {

// Longest argument text shown in a message; a longer one (a megabyte identifier, a huge
// literal) is cut and marked with "...".
constexpr size_t max_argument_length = 256;

// Replaces each "{}" of the template with the next argument ("" once they run out); "{{" and
// "}}" stand for literal braces. Arguments are inserted verbatim, so braces in them are safe.
std::string fill_template(std::string_view tmpl, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(tmpl.size() + 32);
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        if (c == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
            if (next < args.size()) {
                const std::string& arg = args[next];
                if (arg.size() <= max_argument_length) {
                    out += arg;
                } else {
                    out.append(arg, 0, max_argument_length);
                    out += "...";
                }
            }
            ++next;
            ++i;
        } else if ((c == '{' || c == '}') && i + 1 < tmpl.size() && tmpl[i + 1] == c) {
            out += c;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string DiagnosticNote::format_message() const { return fill_template(get_message_template(code), args); }

std::string Diagnostic::format_message() const { return fill_template(get_message_template(code), args); }

size_t Diagnostics::error_count() const {
    return size_t(std::count_if(begin(), end(), [](const Diagnostic& d) { return d.is_error(); }));
}

size_t Diagnostics::warning_count() const {
    return size_t(std::count_if(begin(), end(),
                                [](const Diagnostic& d) { return d.severity() == DiagnosticSeverity::Warning; }));
}

void Diagnostics::sort_by_location() {
    std::stable_sort(begin(), end(), [](const Diagnostic& a, const Diagnostic& b) {
        if (a.location.valid() != b.location.valid()) return a.location.valid();
        return a.location < b.location;
    });
}

bool Diagnostics::contains(DiagCode code) const {
    return std::any_of(begin(), end(), [code](const Diagnostic& d) { return d.code == code; });
}

}  // namespace korvel::sv
