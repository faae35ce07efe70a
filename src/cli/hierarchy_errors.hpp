#pragma once
// Which error diagnostics of a compilation lie inside the design that is simulated.
// A run with --top goes on after errors, so that broken modules which the top does
// not use cannot stop it; an error inside a definition that the top uses, or outside
// every definition (a package or the compilation unit, whose declarations any
// module may use), still ends the run.

#include <cstddef>
#include <string>
#include <unordered_set>

namespace korvel::frontend {
class SlangCompiler;
}

namespace korvel::cli {

// The number of counted error diagnostics that lie inside one of the definitions
// named in `simulated` (modules, interfaces, programs) or outside every definition.
std::size_t count_errors_in_hierarchy(const frontend::SlangCompiler& compiler,
                                      const std::unordered_set<std::string>& simulated);

}  // namespace korvel::cli
