/*
 * Wraps the shared edge tests in the forms generated code needs: a bare or bracketed expression, a
 * bool local, or a const method. All of them take the test from generate_edge_expression, which
 * pairs the signal's current member with its previous-value member. Variable and method names come
 * from one common stem, so a declaration and its definition agree when given the same signal and
 * edge. The generator holds no state.
 */
#include "codegen/fragments/edge_check_generator.hpp"

#include "codegen/fragments/edge_test_text.hpp"
#include "codegen/fragments/fragment_text.hpp"

namespace korvel::codegen {
namespace {

const std::string& or_default(const std::string& signal) {
    // Static, because a reference to it is returned. For a non-empty name the result refers to the
    // caller's string and must not outlive it.
    static const std::string kDefault = "signal";
    return signal.empty() ? kDefault : signal;
}

}  // namespace

std::string EdgeCheckGenerator::generate_edge_expression(const std::string& signal, ir::EdgeType edge) const {
    return fragment_text::edge_test(edge, to_member_name(signal), to_prev_name(signal));
}

std::string EdgeCheckGenerator::generate_inline_check(const std::string& signal, ir::EdgeType edge) const {
    // The bare test may be two operands joined by &&. Without the brackets, a "!" put in front
    // would negate only the first of them.
    std::string out = "(";
    out += generate_edge_expression(signal, edge);
    return out + ")";
}

std::string EdgeCheckGenerator::generate_edge_statement(const std::string& signal, ir::EdgeType edge,
                                                        bool with_comment, int indent) const {
    const std::string i = make_indent(indent);
    std::string out;
    if (with_comment) out += i + "// " + std::string(edge_type_string(edge)) + " " + signal + "\n";
    // For "clk" and a positive edge this gives "bool clk_posedge = (!clk_prev_.is_one()) &&
    // clk_.is_one();".
    return out + i + "bool " + get_edge_variable_name(signal, edge) + " = " + generate_edge_expression(signal, edge) +
           ";";
}

std::string EdgeCheckGenerator::generate_method(const std::string& signal, ir::EdgeType edge, int indent) const {
    const std::string i = make_indent(indent);
    return i + "bool " + get_edge_method_name(signal, edge) + "() const {\n" + make_indent(indent + 1) + "return " +
           generate_edge_expression(signal, edge) + ";\n" + i + "}";
}

std::string EdgeCheckGenerator::generate_method_declaration(const std::string& signal, ir::EdgeType edge) const {
    return "bool " + get_edge_method_name(signal, edge) + "() const;";
}

std::string EdgeCheckGenerator::get_edge_variable_name(const std::string& signal, ir::EdgeType edge) const {
    return or_default(signal) + "_" + std::string(edge_suffix(edge));
}

std::string EdgeCheckGenerator::get_edge_method_name(const std::string& signal, ir::EdgeType edge) const {
    return "is_" + get_edge_variable_name(signal, edge);
}

std::string EdgeCheckGenerator::to_member_name(const std::string& signal) {
    // The default is applied before the suffix, so an empty name gives "signal_" here and
    // "signal_prev_" for the previous value.
    return fragment_text::member_name(or_default(signal));
}

std::string EdgeCheckGenerator::to_prev_name(const std::string& signal) { return or_default(signal) + "_prev_"; }

// The views point at string literals, so they stay valid after the call.
std::string_view EdgeCheckGenerator::edge_type_string(ir::EdgeType edge) {
    switch (edge) {
    case ir::EdgeType::Posedge: return "posedge";
    case ir::EdgeType::Negedge: return "negedge";
    case ir::EdgeType::BothEdges: return "edge";
    default: return "level";
    }
}

std::string_view EdgeCheckGenerator::edge_suffix(ir::EdgeType edge) {
    const std::string_view text = edge_type_string(edge);
    // Matches on the word returned above, so renaming "level" there means changing it here too.
    return text == "level" ? std::string_view("changed") : text;
}

std::string EdgeCheckGenerator::make_indent(int level) { return fragment_text::make_indent(level); }

}  // namespace korvel::codegen
