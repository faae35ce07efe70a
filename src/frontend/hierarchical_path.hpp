// The name a hierarchical reference has in the generated model: its path with the generate
// scopes folded into the names they prefix ("gen_1__x" for gen[1].x) and a leading name of the
// module being converted left out.
//
// Usage:
//   std::string name = hierarchical_path_text(context, hier);   // "u1.count", "lane_2__acc"
#pragma once

#include <string>

#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// The path of a reference that is not a constant; the written name when it has no elements.
std::string hierarchical_path_text(ConversionContext& context, const sv::HierarchicalValueExpression& hier);

}  // namespace korvel::frontend
