#include "codegen/coverage_hooks.hpp"

#include "codegen/coverage_instrumenter.hpp"

// The per-kind switches come from the instrumenter. Its probe operations
// (instrument_line, instrument_toggle, instrument_fsm, instrument_functional,
// instrument_assertion), the FSM detector and the coverage point comment parser
// are not part of the build yet: until they are, no probe is written and no
// state machine or coverage point is found, so a run with coverage on generates
// the same model code as one without, apart from the collector include.

namespace korvel::codegen::coverage_hooks {

bool toggle_enabled(const CoverageInstrumenter& instrumenter) { return instrumenter.toggle_enabled; }
bool fsm_enabled(const CoverageInstrumenter& instrumenter) { return instrumenter.fsm_enabled; }
bool functional_enabled(const CoverageInstrumenter& instrumenter) { return instrumenter.functional_enabled; }
bool assertion_enabled(const CoverageInstrumenter& instrumenter) { return instrumenter.assertion_enabled; }

std::string line_probe(CoverageInstrumenter&, const std::string&, uint32_t) { return {}; }

std::string toggle_probe(CoverageInstrumenter&, const std::string&, uint32_t, const std::string&, uint32_t) {
    return {};
}

std::string fsm_probe(CoverageInstrumenter&, const FsmRecord&) { return {}; }
std::string functional_probe(CoverageInstrumenter&, const CoveragePointRecord&) { return {}; }
std::string assertion_probe(CoverageInstrumenter&, const AssertionInfo&) { return {}; }

std::vector<FsmRecord> detect_fsms(const ir::Module&) { return {}; }
std::vector<CoveragePointRecord> parse_coverage_points(const std::string&, const std::string&) { return {}; }

}  // namespace korvel::codegen::coverage_hooks
