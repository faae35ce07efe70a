/*
 * Asks the compiler for its compilation on each call and caches nothing, so results follow the
 * compiler's current state. Text comes from passing the diagnostics through a temporary engine
 * into a text client; errors are the compiler's own tally, while warnings are counted here.
 */
#include "frontend/diagnostic_formatter.hpp"

#include <algorithm>
#include <memory>

#include "frontend/slang_compiler.hpp"
#include "sv/diag/diagnostic_engine.hpp"
#include "sv/diag/text_diagnostic_client.hpp"

namespace korvel::frontend {

std::string DiagnosticFormatter::format_all() const {
    sv::Compilation* compilation = compiler_.get_compilation();
    if (!compilation || !compilation->get_source_manager()) return "";
    sv::DiagnosticEngine engine(*compilation->get_source_manager());
    // The engine writes into this client while the function keeps its own handle to read the
    // collected text at the end.
    auto client = std::make_shared<sv::TextDiagnosticClient>();
    client->set_color_enabled(color_enabled_);
    engine.add_client(client);
    for (const sv::Diagnostic& diagnostic : compilation->get_all_diagnostics()) engine.issue(diagnostic);
    return client->get_string();
}

uint64_t DiagnosticFormatter::error_count() const { return compiler_.error_count(); }

size_t DiagnosticFormatter::warning_count() const {
    sv::Compilation* compilation = compiler_.get_compilation();
    if (!compilation) return 0;
    auto diagnostics = compilation->get_all_diagnostics();
    // This counts whatever is not an error, so a diagnostic of any lower severity is included.
    return static_cast<size_t>(std::count_if(diagnostics.begin(), diagnostics.end(),
                                             [](const sv::Diagnostic& d) { return !d.is_error(); }));
}

}  // namespace korvel::frontend
