/*
 * Writes a bool method that compares signals with their previous values and reports whether a
 * process has to run. generate() sorts the sensitivity entries into level terms, tested directly
 * in the return expression, and edge entries, grouped per signal into a local that
 * local_declaration writes. The tests come from fragment_text and are given the signal's member
 * name and its "_prev_" name, so the generated class must provide both members.
 */
#include "codegen/fragments/sensitivity_check_generator.hpp"

#include <algorithm>
#include <vector>

#include "codegen/fragments/edge_test_text.hpp"
#include "codegen/fragments/fragment_text.hpp"

namespace korvel::codegen {
namespace {

std::string description(const ir::SensitivityItem& item) {
    switch (item.edge) {
    case ir::EdgeType::Posedge: return "posedge " + item.signal;
    case ir::EdgeType::Negedge: return "negedge " + item.signal;
    case ir::EdgeType::BothEdges: return "both edges " + item.signal;
    default: return "";
    }
}

// The edge entries of one signal, which share one local.
struct EdgeLocal {
    std::string signal;
    // These point into the sensitivity list passed to generate(), which must stay alive and
    // unchanged while the locals are in use.
    std::vector<const ir::SensitivityItem*> items;
};

std::string join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string out;
    // The separator depends on whether text has been written yet, so an empty leading part adds
    // none.
    for (const auto& part : parts) out += (out.empty() ? "" : separator) + part;
    return out;
}

void add_unique(std::vector<std::string>& list, const std::string& text) {
    if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

}  // namespace

std::string SensitivityCheckGenerator::generate(const ir::SensitivityList& list, const std::string& process_name,
                                                int indent) const {
    const std::string i = make_indent(indent);
    const std::string j = make_indent(indent + 1);
    std::string out = i + "// Sensitivity check for " + (process_name.empty() ? "anonymous" : process_name) + "\n" +
                      i + "bool " + make_method_name(process_name) + "() const {\n";
    // An empty list would leave nothing between "return" and ";", so the method returns false
    // outright.
    if (list.empty()) return out + j + "return false;\n" + i + "}\n";

    // Terms in the order of their first entry; a signal named by several edge
    // entries gets one local.
    std::vector<std::string> terms;
    std::vector<EdgeLocal> locals;
    for (const auto& item : list) {
        if (item.edge == ir::EdgeType::Level) {
            // The generated text is compared, so a signal listed twice for level changes is tested
            // once.
            add_unique(terms, generate_level_check(item.signal));
            continue;
        }
        auto local = std::find_if(locals.begin(), locals.end(), [&](const EdgeLocal& l) { return l.signal == item.signal; });
        if (local == locals.end()) {
            // Inserting may move the vector's storage, so the iterator is taken again from
            // insert().
            local = locals.insert(locals.end(), EdgeLocal{item.signal, {}});
            // The term is added only when the local is new. For posedge clk, level en, negedge clk
            // the return names clk_edge first, then the test of en, and clk_edge is not repeated.
            terms.push_back(item.signal + "_edge");
        }
        local->items.push_back(&item);
    }
    // The locals are written before the return statement because its terms refer to them.
    for (const auto& local : locals) out += local_declaration(local.signal, local.items, indent + 1);
    return out + j + "return " + join(terms, " || ") + ";\n" + i + "}\n";
}

std::string SensitivityCheckGenerator::local_declaration(const std::string& signal,
                                                         const std::vector<const ir::SensitivityItem*>& items,
                                                         int indent) const {
    std::vector<std::string> comments;
    std::vector<std::string> tests;
    for (const ir::SensitivityItem* item : items) {
        const std::string test = generate_edge_check(item->signal, item->edge);
        // Duplicates are found by their test text and skipped before either list grows, which
        // keeps comments and tests in step.
        if (std::find(tests.begin(), tests.end(), test) != tests.end()) continue;
        comments.push_back(description(*item));
        tests.push_back(test);
    }
    // Several tests are parenthesised and joined: the local holds whether any fired.
    if (tests.size() > 1)
        for (auto& test : tests) test = "(" + test + ")";
    const std::string j = make_indent(indent);
    // With posedge and negedge of clk the comment reads "posedge clk, negedge clk" and clk_edge is
    // the two tests in parentheses joined by "||".
    return j + "// " + join(comments, ", ") + "\n" + j + "bool " + signal + "_edge = " + join(tests, " || ") + ";\n";
}

std::string SensitivityCheckGenerator::generate_edge_check(const std::string& signal, ir::EdgeType edge) const {
    return fragment_text::edge_test(edge, to_member_name(signal), to_prev_name(signal));
}

std::string SensitivityCheckGenerator::generate_level_check(const std::string& signal) const {
    return fragment_text::level_test(to_member_name(signal), to_prev_name(signal));
}

std::string SensitivityCheckGenerator::make_method_name(const std::string& process_name) {
    return "should_reevaluate_" + (process_name.empty() ? std::string("anonymous") : process_name);
}

std::string SensitivityCheckGenerator::to_member_name(const std::string& signal) {
    return fragment_text::member_name(signal);
}

std::string SensitivityCheckGenerator::to_prev_name(const std::string& signal) { return signal + "_prev_"; }

std::string SensitivityCheckGenerator::make_indent(int level) { return fragment_text::make_indent(level); }

}  // namespace korvel::codegen
