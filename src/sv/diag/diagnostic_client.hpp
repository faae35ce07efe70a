// DiagnosticClient: receives diagnostics issued through a DiagnosticEngine.
#pragma once

#include "sv/diag/diagnostic.hpp"

namespace korvel::sv {

class SourceManager;

class DiagnosticClient {
public:
    virtual ~DiagnosticClient() = default;
    virtual void report(const Diagnostic& diagnostic, const SourceManager& sources) = 0;
};

}  // namespace korvel::sv
