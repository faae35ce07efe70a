/*
 * Builds the C++ source text of member functions that run a group of processes, one generator for
 * evaluation regions and one for clock domains. Both generate() methods compose a header comment
 * and a method name, then hand these to the shared method_text with their own make_process_call as
 * the callback. Each generate_declaration() uses the same make_method_name as the definition, so
 * the two texts agree. The region generator puts names in unchanged, while the clock-domain
 * generator passes them through sanitize_identifier. Neither class holds state.
 */
#include "optimization/region_code_generators.hpp"

#include <cctype>
#include <vector>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

// The comment line, the opening line, one call per process and the closing brace.
template <typename Processes, typename CallOf>
std::string method_text(const std::string& comment, const std::string& method_name, const Processes& processes,
                        int indent, CallOf call_of) {
    // The signature and closing brace sit at the caller's level and the calls one level deeper.
    const std::string outer = StatementCodeGenerator::make_indent(indent);
    const std::string inner = StatementCodeGenerator::make_indent(indent + 1);
    std::string text = outer + comment + "\n" + outer + "void " + method_name + "() {\n";
    // The calls keep the container's order. Its elements are dereferenced, so none may be null; an
    // empty container yields a method with an empty body.
    for (const auto& process : processes) text += inner + call_of(*process) + "\n";
    return text + outer + "}\n";
}

std::string process_name_or_anonymous(const std::string& name) { return name.empty() ? "anonymous" : name; }

}  // namespace

std::string RegionBasedCodeGenerator::make_indent(int level) { return StatementCodeGenerator::make_indent(level); }

std::string ClockDomainEvalGenerator::make_indent(int level) { return StatementCodeGenerator::make_indent(level); }

std::string_view RegionBasedCodeGenerator::region_type_string(ir::RegionType type) {
    // Without a default label, compilers that check enum switches can report a newly added
    // enumerator that has no case here.
    switch (type) {
    case ir::RegionType::Active: return "Active";
    case ir::RegionType::NBA: return "NBA";
    case ir::RegionType::Combinational: return "Combinational";
    case ir::RegionType::Sequential: return "Sequential";
    case ir::RegionType::Custom: return "Custom";
    }
    // Reached only when the value matches none of the cases above.
    return "Unknown";
}

std::string RegionBasedCodeGenerator::make_method_name(const std::string& region_name) {
    return "eval_region_" + (region_name.empty() ? std::string("anonymous") : region_name);
}

std::string RegionBasedCodeGenerator::make_process_call(const ir::Process& process) {
    return "eval_" + process_name_or_anonymous(process.name) + "();";
}

std::string RegionBasedCodeGenerator::generate(const ir::Region& region, int indent) const {
    const std::string comment =
        "// Region: " + region.name + " (Type: " + std::string(region_type_string(region.type)) + ")";
    return method_text(comment, make_method_name(region.name), region.processes, indent, make_process_call);
}

std::string RegionBasedCodeGenerator::generate_declaration(const ir::Region& region) const {
    return "void " + make_method_name(region.name) + "();";
}

std::string_view ClockDomainEvalGenerator::edge_type_string(ir::EdgeType edge) {
    switch (edge) {
    case ir::EdgeType::Level: return "level";
    case ir::EdgeType::Posedge: return "posedge";
    case ir::EdgeType::Negedge: return "negedge";
    case ir::EdgeType::BothEdges: return "bothedges";
    }
    return "unknown";
}

std::string ClockDomainEvalGenerator::sanitize_identifier(const std::string& text) {
    if (text.empty()) return "anonymous";
    std::string result = text;
    for (char& c : result) {
        // std::isalnum is undefined for negative values other than EOF, and plain char may be
        // signed, hence the conversion.
        const auto byte = static_cast<unsigned char>(c);
        // The explicit test above 127 keeps the result independent of the locale. A multi-byte
        // UTF-8 character becomes one underscore per byte, and "top.clk[0]" becomes "top_clk_0_".
        if (byte > 127 || (!std::isalnum(byte) && c != '_')) c = '_';
    }
    // The empty name has already returned, so front() exists. "2x" becomes "_2x".
    if (std::isdigit(static_cast<unsigned char>(result.front()))) result.insert(result.begin(), '_');
    return result;
}

std::string ClockDomainEvalGenerator::make_method_name(const ir::ClockDomain& domain) {
    // The whole domain id is sanitized, so the prefix stays intact and the id may contain
    // punctuation.
    return "eval_clk_" + sanitize_identifier(domain.unique_id());
}

std::string ClockDomainEvalGenerator::make_process_call(const ir::Process& process) {
    return "eval_" + sanitize_identifier(process.name) + "();";
}

std::string ClockDomainEvalGenerator::generate(const ir::ClockDomain& domain, int indent) const {
    const std::string comment =
        "// Clock domain: " + domain.clock_signal + " (" + std::string(edge_type_string(domain.edge)) + ")";
    return method_text(comment, make_method_name(domain), domain.processes, indent, make_process_call);
}

std::string ClockDomainEvalGenerator::generate_declaration(const ir::ClockDomain& domain) const {
    return "void " + make_method_name(domain) + "();";
}

}  // namespace korvel::codegen
