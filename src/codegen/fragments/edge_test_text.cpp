/*
 * Writes the C++ comparisons between a signal's current and previous value, with the both-edges
 * test composed from the rising and falling ones.
 */
#include "codegen/fragments/edge_test_text.hpp"

namespace korvel::codegen::fragment_text {
namespace {

// The previous value only has to differ from one, so arriving at one from anything else, not just
// from zero, counts as a rise.
std::string rose(const std::string& c, const std::string& p) { return "(!" + p + ".is_one()) && " + c + ".is_one()"; }

std::string fell(const std::string& c, const std::string& p) {
    return "(!" + p + ".is_zero()) && " + c + ".is_zero()";
}

}  // namespace

std::string level_test(const std::string& c, const std::string& p) { return "(" + c + ".case_neq(" + p + "))"; }

std::string edge_test(ir::EdgeType edge, const std::string& c, const std::string& p) {
    switch (edge) {
    case ir::EdgeType::Posedge: return rose(c, p);
    case ir::EdgeType::Negedge: return fell(c, p);
    case ir::EdgeType::BothEdges: return "((" + rose(c, p) + ") || (" + fell(c, p) + "))";
    default: return level_test(c, p);
    }
}

}  // namespace korvel::codegen::fragment_text
