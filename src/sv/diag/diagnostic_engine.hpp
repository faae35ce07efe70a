// DiagnosticEngine: hands diagnostics to clients and counts them.
//
// Usage:
//   DiagnosticEngine engine(source_manager);
//   auto client = std::make_shared<TextDiagnosticClient>();
//   client->set_color_enabled(false);
//   engine.add_client(client);
//   for (auto& d : diags) engine.issue(d);
//   std::string text = client->get_string();
// or in one go (no colour): DiagnosticEngine::report_all(source_manager, diags).
// Diagnostics of severity Ignored are dropped.
#pragma once

#include "sv/diag/diagnostic.hpp"
#include "sv/diag/diagnostic_client.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace korvel::sv {

class SourceManager;

class DiagnosticEngine {
public:
    explicit DiagnosticEngine(const SourceManager& sources) : sources_(&sources) {}

    void add_client(std::shared_ptr<DiagnosticClient> client) { clients_.push_back(std::move(client)); }
    void issue(const Diagnostic& diagnostic);

    size_t error_count() const { return errors_; }
    size_t warning_count() const { return warnings_; }
    const SourceManager& source_manager() const { return *sources_; }

    // Formats every diagnostic with a text client without colours and returns the text.
    static std::string report_all(const SourceManager& sources, std::span<const Diagnostic> diagnostics);

private:
    const SourceManager* sources_;
    std::vector<std::shared_ptr<DiagnosticClient>> clients_;
    size_t errors_ = 0;
    size_t warnings_ = 0;
};

}  // namespace korvel::sv
