// Array element indices whose value the code generator already knows.
//
// Usage:
//   std::optional<int64_t> k = known_index(*index_tree, resolver);
//   std::string arg = element_index_text(*index_tree, resolver, emit);
//   // arg: "INT64_C(5)" for a constant or unrolled loop index, else
//   //      "core::ex::index(<value>, <signed>)" computed at run time
//
// A known index is passed to core::ex::element / core::ex::at as a plain int64_t,
// so generated code reads and writes the element directly; an index outside the
// array still reads as x and writes nothing, as at run time.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "codegen/expressions/expression_emitter.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

// The position that core::ex::index() would give for `index` when it is a constant
// without x or z bits or an unrolled loop variable, else nothing.
std::optional<int64_t> known_index(const ir::Expr& index, const ExpressionEmitter::Resolver& resolver);

// For an element select `select` of a whole array signal whose index is known and
// lies inside the declared range of the selected dimension: the element's offset
// from the range's low end, which core::ex::element_known_inside / at_inside take.
std::optional<int64_t> known_offset_inside(const ir::Expr& select, const ExpressionEmitter::Resolver& resolver);

// The same offset as C++ text, also for an index that is a variable whose range
// (from `range_of`) lies inside the declared range: "5", or "static_cast<size_t>(i - 2)"
// computed from the C++ int variable.
std::optional<std::string> offset_inside_text(const ir::Expr& select, const ExpressionEmitter::Resolver& resolver,
                                              const ExpressionEmitter::RangeOf& range_of);

// True when every value from `lowest` to `highest` is a value of the integral type of
// `e` (its width and signedness).
bool holds_values(const ir::Expr& e, int64_t lowest, int64_t highest);

// The C++ names of the variables of known range that `tree` reads, each once, sorted.
std::vector<std::string> ranged_variables_read(const ir::Expr& tree, const ExpressionEmitter::Resolver& resolver,
                                               const ExpressionEmitter::RangeOf& range_of);

// The index argument of core::ex::element / core::ex::at for `index`; `emit` writes
// the index value when it is computed at run time.
std::string element_index_text(const ir::Expr& index, const ExpressionEmitter::Resolver& resolver,
                               const std::function<std::string(const ir::Expr&)>& emit);

}  // namespace korvel::codegen
