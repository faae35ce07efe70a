#pragma once
// The four edge tests over a current member `c` and a previous-value member `p`,
// shared by the edge-check and sensitivity-check generators.

#include <string>

#include "korvel/ir/types.hpp"

namespace korvel::codegen::fragment_text {

// A change of any bit, X and Z included: four-state identity, not logical
// inequality, so that a change to or from an unknown value counts.
std::string level_test(const std::string& c, const std::string& p);

// The test for a positive, negative or any edge; the level test for any other type.
std::string edge_test(ir::EdgeType edge, const std::string& c, const std::string& p);

}  // namespace korvel::codegen::fragment_text
