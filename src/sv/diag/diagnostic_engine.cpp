/*
 * Passes each diagnostic that is not ignored to every client in the order they were added,
 * counting errors and warnings before the clients see it.
 */
#include "sv/diag/diagnostic_engine.hpp"

#include "sv/diag/text_diagnostic_client.hpp"

namespace korvel::sv {

void DiagnosticEngine::issue(const Diagnostic& diagnostic) {
    DiagnosticSeverity severity = diagnostic.severity();
    if (severity == DiagnosticSeverity::Ignored) return;
    // Fatal counts as an error too. A diagnostic of severity Note reaches the clients but changes
    // neither counter.
    if (diagnostic.is_error())
        ++errors_;
    else if (severity == DiagnosticSeverity::Warning)
        ++warnings_;
    for (auto& client : clients_) client->report(diagnostic, *sources_);
}

std::string DiagnosticEngine::report_all(const SourceManager& sources, std::span<const Diagnostic> diagnostics) {
    DiagnosticEngine engine(sources);
    auto client = std::make_shared<TextDiagnosticClient>();
    engine.add_client(client);
    for (const Diagnostic& d : diagnostics) engine.issue(d);
    return client->get_string();
}

}  // namespace korvel::sv
