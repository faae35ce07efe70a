#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <set>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen {

namespace assign_support {

namespace {

// Elements of a braced concatenation, split at commas outside nested brackets and trimmed
// of blanks; empty when the text is not braced.
std::vector<std::string> parse_concat_elements(const std::string& text) {
    if (text.empty() || text.front() != '{' || text.back() != '}') return {};
    return text::split_comma_list(std::string_view(text).substr(1, text.size() - 2), "([{");
}

[[noreturn]] void fail(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& reason) {
    throw ModuleGenerationError("Error: module '" + module.name + "': continuous assignment to '" + assign.lhs +
                                "': " + reason);
}

// The leading decimal integer of a text (blanks, sign and digits), or nothing.
std::optional<int32_t> leading_integer(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t digits = i + ((i < text.size() && (text[i] == '+' || text[i] == '-')) ? 1 : 0);
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) return std::nullopt;
    errno = 0;
    const long long v = std::strtoll(text.c_str() + i, nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(v);
}

int32_t bound_value(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& text) {
    const auto v = leading_integer(text);
    if (!v) fail(module, assign, "bound '" + text + "' is not a number");
    return *v;
}

// Start of an indexed part select: an integer or a product of two integers.
int32_t select_base(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& text) {
    const size_t star = text.find('*');
    if (star == std::string::npos) return bound_value(module, assign, text);
    const int64_t product = int64_t{bound_value(module, assign, text.substr(0, star))} *
                            bound_value(module, assign, text.substr(star + 1));
    if (product < INT32_MIN || product > INT32_MAX) fail(module, assign, "bound '" + text + "' is out of range");
    return static_cast<int32_t>(product);
}

uint32_t signal_width_or_one(const ir::Module& module, const std::string& name) {
    const ir::Signal* s = module.find_signal(name);
    return s == nullptr ? 1u : static_cast<uint32_t>(s->width);
}

// a -> a_, bus.data -> bus_.data_, with an element index after the first segment.
std::string element_member(const std::string& base, const std::string& index) {
    std::string out;
    size_t start = 0;
    bool first = true;
    while (true) {
        const size_t dot = base.find('.', start);
        out += base.substr(start, dot == std::string::npos ? std::string::npos : dot - start) + "_";
        if (first && !index.empty()) out += "[" + index + "]";
        first = false;
        if (dot == std::string::npos) break;
        out += ".";
        start = dot + 1;
    }
    return out;
}

size_t matching_bracket(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i;
    }
    return std::string::npos;
}

// An element of a concatenated target: the member path, the element index of an
// interface array port (p[2].d has index 2) and the text of its select.
struct ElementParts {
    std::string base;
    std::string index;
    std::string select;
};

ElementParts split_element(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& element) {
    ElementParts parts{element, {}, {}};
    const size_t p = element.find('[');
    if (p == std::string::npos) return parts;
    const size_t close = matching_bracket(element, p);
    if (close == std::string::npos) fail(module, assign, "unbalanced select in '" + element + "'");
    parts.select = element.substr(p + 1, close - p - 1);
    parts.base = element.substr(0, p);
    const std::string rest = element.substr(close + 1);
    if (rest.empty()) return parts;
    if (rest[0] != '.') fail(module, assign, "element '" + element + "' has more than one select");
    parts.index = parts.select;
    parts.base += rest;
    parts.select.clear();
    const size_t q = parts.base.find('[');
    if (q == std::string::npos) return parts;
    const size_t qc = matching_bracket(parts.base, q);
    if (qc == std::string::npos) fail(module, assign, "unbalanced select in '" + element + "'");
    if (qc + 1 < parts.base.size()) fail(module, assign, "element '" + element + "' has nested selects");
    parts.select = parts.base.substr(q + 1, qc - q - 1);
    parts.base = parts.base.substr(0, q);
    return parts;
}

// Where an element sits in its member: the whole member, a part select with its
// bound texts, or one bit; and how many bits of the value it takes.
struct Placement {
    enum class Form { Whole, Part, Bit } form = Form::Whole;
    std::string high;
    std::string low;
    uint32_t width = 0;
};

Placement indexed_part(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& select) {
    const bool up = select.find("+:") != std::string::npos;
    const size_t at = select.find(up ? "+:" : "-:");
    std::string b = select.substr(0, at);
    while (!b.empty() && b.back() == ' ') b.pop_back();
    std::string k = select.substr(at + 2);
    k.erase(0, std::min(k.size(), k.find_first_not_of(' ')));
    const int32_t start = select_base(module, assign, b);
    const int32_t count = bound_value(module, assign, k);
    const int64_t h = up ? int64_t{start} + count - 1 : start;
    const int64_t l = up ? start : int64_t{start} - count + 1;
    return {Placement::Form::Part, std::to_string(h), std::to_string(l), static_cast<uint32_t>(std::abs(h - l) + 1)};
}

Placement place_element(const ir::Module& module, const ir::ContinuousAssign& assign, const ElementParts& parts) {
    const std::string& select = parts.select;
    if (select.empty()) return {Placement::Form::Whole, {}, {}, signal_width_or_one(module, parts.base)};
    if (select.size() >= 2 && (select.find("+:") != std::string::npos || select.find("-:") != std::string::npos))
        return indexed_part(module, assign, select);
    const size_t colon = select.find(':');
    if (colon == std::string::npos) return {Placement::Form::Bit, {}, {}, 1};
    Placement part{Placement::Form::Part, select.substr(0, colon), select.substr(colon + 1), 0};
    const int64_t h = bound_value(module, assign, part.high), l = bound_value(module, assign, part.low);
    part.width = static_cast<uint32_t>(std::abs(h - l) + 1);
    return part;
}

std::string element_line(const ir::Module& module, const ir::ContinuousAssign& assign, const std::string& element,
                         const std::string& value, uint32_t& position) {
    const ElementParts parts = split_element(module, assign, element);
    const Placement place = place_element(module, assign, parts);
    const std::string member = element_member(parts.base, parts.index);
    const std::string hi = std::to_string(position - 1), lo = std::to_string(position - place.width);
    position -= place.width;
    const std::string v = "(" + value + ")";
    switch (place.form) {
    case Placement::Form::Part:
        return "        " + member + ".set_slice(" + place.high + ", " + place.low + ", " + v + ".slice(" + hi + ", " +
               lo + "));\n";
    case Placement::Form::Bit:
        return "        " + member + ".set_bit(" + parts.select + ", " + v + ".get_bit(" + lo + "));\n";
    default:
        return "        " + member + " = " + v + ".slice(" + hi + ", " + lo + ");\n";
    }
}

}  // namespace

const ir::Signal* plain_net(const ir::Module& module, const std::string& target) {
    const ir::Signal* s = target_signal(module, target);
    if (s == nullptr || s->net_kind == 0 || s->net_kind == ir::kNetSupply0 || s->net_kind == ir::kNetSupply1 ||
        !s->unpacked_dims.empty() || s->is_associative || s->data_type != ir::DataType::Integral)
        return nullptr;
    return s;
}

const ir::Signal* concat_target_net(const ir::Module& module, const std::string& target) {
    const auto elements = flatten_concat_target(target);
    if (elements.size() < 2) return nullptr;
    const ir::Signal* net = plain_net(module, elements.front());
    for (const auto& element : elements)
        if (net == nullptr || plain_net(module, element) != net) return nullptr;
    return net;
}

std::string driver_key(const ir::Module& module, const std::string& target) {
    const ir::Signal* net = plain_net(module, target);
    if (net == nullptr) net = concat_target_net(module, target);
    return net == nullptr ? target : net->name;
}

DriverGroups group_drivers(const ir::Module& module) {
    DriverGroups groups;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i)
        groups[driver_key(module, module.continuous_assigns[i].lhs)].push_back(i);
    return groups;
}

bool is_resolved_group(const ir::Module& module, const std::string& key, const std::vector<size_t>& indices) {
    return indices.size() >= 2 || (module.continuous_assigns[indices.front()].lhs != key && plain_net(module, key));
}

std::string translate_value(const StatementCodeGenerator& generator, const std::string& value) {
    return generator.apply_passes(ContinuousAssignCodeGenerator::strip_signed_unsigned(value), {2, 3, 4, 5, 6, 7});
}

const ir::Signal* target_signal(const ir::Module& module, const std::string& target) {
    return module.find_signal(target.substr(0, target.find('[')));
}

std::vector<std::string> flatten_concat_target(const std::string& target) {
    std::vector<std::string> elements = parse_concat_elements(target);
    bool replaced = true;
    while (replaced) {
        replaced = false;
        std::vector<std::string> next;
        for (const auto& e : elements) {
            const auto inner = parse_concat_elements(e);
            if (inner.empty()) {
                next.push_back(e);
            } else {
                next.insert(next.end(), inner.begin(), inner.end());
                replaced = true;
            }
        }
        elements = std::move(next);
    }
    if (elements.size() < 2) return {target};
    return elements;
}

std::string concat_element_lines(const ir::Module& module, const ir::ContinuousAssign& assign,
                                 const std::vector<std::string>& elements, const std::string& value) {
    std::string out;
    uint32_t position = static_cast<uint32_t>(assign.width);
    for (const auto& element : elements) out += element_line(module, assign, element, value, position);
    return out;
}

}  // namespace assign_support

using namespace assign_support;

std::string ModuleCodeGenerator::generate_continuous_assign_methods(const ir::Module& module) const {
    if (module.continuous_assigns.empty()) return {};
    const DriverGroups groups = group_drivers(module);
    std::set<size_t> multi_driven;
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices)) multi_driven.insert(indices.begin(), indices.end());

    ContinuousAssignCodeGenerator gen;
    gen.arrays_noted_before = arrays_noted_before_runs(module);
    for (const auto& s : module.signals)
        if (!s.unpacked_dims.empty()) gen.array_signals.insert(s.name);
    for (const auto& s : module.signals)
        if (s.is_associative) gen.array_signals.insert(s.name);
    auto add_arrays = [&gen](const std::vector<std::pair<std::string, std::string>>& list,
                             const std::vector<uint32_t>& counts) {
        for (const auto& entry : list) {
            size_t first = 0;
            while (list[first].first != entry.first) ++first;
            if (first < counts.size() && counts[first] != 0) gen.array_signals.insert(entry.first);
        }
    };
    add_arrays(module.interface_ports, module.interface_port_counts);
    add_arrays(module.interface_instances, module.interface_instance_counts);
    // Whole-array copies between an interface instance and an interface port ("u.bus.q = b.q")
    // name members of other scopes; their trees carry the array type.
    for (const auto& assign : module.continuous_assigns)
        for (const ir::Expr* side : {assign.lhs_tree.get(), assign.rhs_tree.get()})
            if (side && side->kind == ir::ExprKind::Signal && side->type == ir::ValueType::Other &&
                side->name.find('.') != std::string::npos)
                gen.array_signals.insert(side->name);
    register_dpi_imports(gen, module, design);
    for_each_function(module, design, [&gen](const std::string& name, std::vector<uint32_t> widths,
                                             std::vector<int32_t> dirs) {
        gen.function_arg_widths[name] = std::move(widths);
        gen.function_arg_dirs[name] = std::move(dirs);
    });

    std::string out;
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        if (multi_driven.count(i)) continue;
        const auto& assign = module.continuous_assigns[i];
        out += "    void eval_assign_" + std::to_string(i) + "() {\n";
        const auto elements = flatten_concat_target(assign.lhs);
        const StatementCodeGenerator tree_gen = gen.tree_generator();
        const auto tree = elements.size() >= 2
                              ? tree_gen.tree_store(assign.lhs_tree.get(), assign.rhs_tree.get(), false, 2)
                              : std::nullopt;
        if (tree) {
            out += *tree + "\n";
        } else if (elements.size() >= 2) {
            tree_gen.note_text_store("continuous assignment to a concatenation", assign.lhs_tree.get(),
                                     assign.rhs_tree.get(), assign.lhs + " = " + assign.rhs);
            StatementCodeGenerator stmt;
            register_dpi_imports(stmt.tables, module, design);
            out += concat_element_lines(module, assign, elements, translate_value(stmt, assign.rhs));
        } else {
            out += "    " + gen.generate(assign, 1) + "\n";
            const ir::Signal* signal = target_signal(module, assign.lhs);
            if (signal != nullptr && (signal->net_kind == ir::kNetTri0 || signal->net_kind == ir::kNetTri1))
                out += pull_lines(*signal, assign.lhs);
        }
        out += "    }\n\n";
    }
    return out + resolution_methods(module, design, gen, groups);
}

std::string ModuleCodeGenerator::generate_continuous_assign_declarations(const ir::Module& module) const {
    std::string out;
    const DriverGroups groups = group_drivers(module);
    for (size_t i = 0; i < module.continuous_assigns.size(); ++i) {
        const std::string key = driver_key(module, module.continuous_assigns[i].lhs);
        if (!is_resolved_group(module, key, groups.at(key)))
            out += "    void eval_assign_" + std::to_string(i) + "();\n";
    }
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices))
            out += "    void eval_assign_" + std::to_string(indices.front()) + "();\n";
    return out;
}

}  // namespace korvel::codegen
