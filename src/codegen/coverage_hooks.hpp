#pragma once

// The coverage requests of the module and process generators, gathered in one
// place. The instrumenter's switches are read from CoverageInstrumenter; its
// probe operations, the FSM detector and the coverage point comment parser are
// not part of the build yet, and the bodies in coverage_hooks.cpp answer
// "nothing instrumented" until they are. Then those bodies forward to them, and
// the two records below give way to FsmInfo and CoveragePointPragma, which carry
// the same fields.

#include <cstdint>
#include <string>
#include <vector>

#include "codegen/assertion_info.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class CoverageInstrumenter;

// A detected state machine as the module generator reads it.
struct FsmRecord {
    std::string name;                 // the state signal's text
    std::vector<std::string> states;  // state names in order ("default" may occur)
};

// A coverage point comment as the module generator reads it.
struct CoveragePointRecord {
    std::string name;
    std::string description;
    uint32_t line = 0;
    std::string file;
};

namespace coverage_hooks {

bool toggle_enabled(const CoverageInstrumenter& instrumenter);
bool fsm_enabled(const CoverageInstrumenter& instrumenter);
bool functional_enabled(const CoverageInstrumenter& instrumenter);
bool assertion_enabled(const CoverageInstrumenter& instrumenter);

// Probe text of a line point (empty when the line is excluded).
std::string line_probe(CoverageInstrumenter& instrumenter, const std::string& file, uint32_t line);
// Switch code of the toggle points of one member (empty when nothing is instrumented).
std::string toggle_probe(CoverageInstrumenter& instrumenter, const std::string& file, uint32_t line,
                         const std::string& member, uint32_t width);
std::string fsm_probe(CoverageInstrumenter& instrumenter, const FsmRecord& fsm);
std::string functional_probe(CoverageInstrumenter& instrumenter, const CoveragePointRecord& point);
std::string assertion_probe(CoverageInstrumenter& instrumenter, const AssertionInfo& assertion);

std::vector<FsmRecord> detect_fsms(const ir::Module& module);
std::vector<CoveragePointRecord> parse_coverage_points(const std::string& source, const std::string& file);

}  // namespace coverage_hooks
}  // namespace korvel::codegen
