// The IR check between conversion and code generation.

#include <iostream>
#include <vector>

#include "cli/compile_pipeline.hpp"
#include "ir/ir_verifier.hpp"

namespace korvel::cli {

namespace {

// Enough to locate a fault; a broken conversion tends to repeat one violation.
constexpr std::size_t kShownViolations = 10;

}  // namespace

StageResult verify_design(CompileRun& run) {
    if (!run.settings.verify_ir || run.design == nullptr) return std::nullopt;
    const std::vector<ir::IrViolation> violations = ir::IrVerifier(kShownViolations).verify(*run.design);
    if (violations.empty()) return std::nullopt;
    run.console.error("internal fault: the converted design breaks invariants of code generation (first ",
                      violations.size(), " shown):");
    for (const ir::IrViolation& violation : violations) std::cerr << "  " << ir::to_string(violation) << '\n';
    std::cerr.flush();
    return 1;
}

}  // namespace korvel::cli
