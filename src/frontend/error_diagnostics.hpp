#pragma once
// The error diagnostics of a compilation as the compile command reports them:
// formatted for the console, and counted inside the design that is simulated.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

namespace korvel::frontend {

class SlangCompiler;

// The counted error diagnostics (SlangCompiler::counts_as_error), each formatted
// alone with its source snippet, the first `limit` of them (all when the limit is
// 0), and how many were left out. Lines of decrypted protected text are never shown.
struct ErrorDiagnostics {
    std::string text;
    std::uint64_t left_out = 0;
};
ErrorDiagnostics format_error_diagnostics(const SlangCompiler& compiler, std::uint32_t limit);

// Which error diagnostics lie inside the design that is simulated. A run with
// --top goes on after errors, so that broken modules which the top does not use
// cannot stop it; an error inside a definition that the top uses, or outside
// every definition (a package or the compilation unit, whose declarations any
// module may use), still ends the run. The result is the number of counted error
// diagnostics that lie inside one of the definitions named in `simulated`
// (modules, interfaces, programs) or outside every definition.
std::size_t count_errors_in_hierarchy(const SlangCompiler& compiler,
                                      const std::unordered_set<std::string>& simulated);

}  // namespace korvel::frontend
