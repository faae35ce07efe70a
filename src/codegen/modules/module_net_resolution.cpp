#include <cctype>
#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen::assign_support {

namespace {

// The value of one driver of a resolved net: from its tree, or translated from its text where
// the driver has no tree.
std::string driver_value(const StatementCodeGenerator& stmt, const ir::ContinuousAssign& assign) {
    const ir::Expr* tree = assign.rhs_tree.get();
    if (tree && tree->type == ir::ValueType::Integral)
        if (std::optional<std::string> value = stmt.tree_value(tree)) return *value;
    stmt.note_text_value("driver of a resolved net", tree, assign.rhs);
    return translate_value(stmt, assign.rhs);
}

const char* resolution_function(const ir::Signal* signal) {
    switch (signal == nullptr ? ir::kNetWire : signal->net_kind) {
    case ir::kNetWand:
    case ir::kNetTriand: return "sv_wand_resolve";
    case ir::kNetWor:
    case ir::kNetTrior: return "sv_wor_resolve";
    case ir::kNetTri0: return "sv_tri0_resolve";
    case ir::kNetTri1: return "sv_tri1_resolve";
    default: return "sv_tri_resolve";
    }
}

std::string trim_trailing(std::string s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    return s;
}

std::string trim_leading(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// The statement that stores the resolved value R into a (non-concatenated) target.
std::string resolved_target_line(const ContinuousAssignCodeGenerator& gen, const std::string& target,
                                 const std::string& r) {
    const std::string t = gen.transform_signal_names(target);
    const std::string plain = "        " + t + " = " + r + ";\n";
    const size_t p = t.find(".slice(");
    if (t.size() > 6 && p != std::string::npos) {
        const size_t close = t.find(')', p + 7);
        if (close == std::string::npos) return plain;
        return "        " + t.substr(0, p) + ".set_slice(" + t.substr(p + 7, close - p - 7) + ", " + r + ");\n";
    }
    if (t.empty() || t.back() != ']') return plain;
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = t.size(); i-- > 0;) {
        if (t[i] == ']') ++depth;
        if (t[i] == '[' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos) return plain;
    const std::string b = t.substr(0, open);
    const std::string index = t.substr(open + 1, t.size() - open - 2);
    if (index.size() >= 2) {
        for (const char* op : {"+:", "-:"}) {
            const size_t at = index.find(op);
            if (at == std::string::npos) continue;
            const char* call = op[0] == '+' ? ".set_slice_up(" : ".set_slice_down(";
            return "        " + b + call + trim_trailing(index.substr(0, at)) + ", " +
                   trim_leading(index.substr(at + 2)) + ", " + r + ");\n";
        }
    }
    if (!b.empty() && b.back() == '_' && !gen.is_array_signal(b))
        return "        " + b + ".set_bit(" + index + ", " + r + ");\n";
    return plain;
}

// True when the drivers of a target can be held as four-state vectors of the target's width:
// an integral signal that is no array, or a concatenation of such signals.
bool converts_drivers(const ir::Module& module, const std::string& target) {
    if (flatten_concat_target(target).size() >= 2) return true;
    const ir::Signal* s = target_signal(module, target);
    return s != nullptr && s->unpacked_dims.empty() && !s->is_associative && s->data_type == ir::DataType::Integral;
}

// The element lines of a driver whose target is a concatenation of selects of one net, written
// onto the driver's local instead of the net.
std::string concat_driver_lines(const ir::Module& module, const StatementCodeGenerator& stmt,
                                const ir::ContinuousAssign& assign, const std::string& net,
                                const std::string& local) {
    const std::string lines = concat_element_lines(module, assign, flatten_concat_target(assign.lhs),
                                                   driver_value(stmt, assign));
    const std::string member = "        " + net + "_.";
    std::string out;
    size_t start = 0;
    while (start < lines.size()) {
        const size_t end = lines.find('\n', start);
        std::string line = lines.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        if (line.compare(0, member.size(), member) == 0)
            line = "        " + local + "." + line.substr(member.size());
        out += line;
        start = end == std::string::npos ? lines.size() : end + 1;
    }
    return out;
}

// The local that holds driver j: its value converted to the width of the group's target; the
// driver of a select of a plain net holds its value in that select and z in every other bit.
std::string driver_local(const ir::Module& module, const ContinuousAssignCodeGenerator& gen,
                         const StatementCodeGenerator& stmt, const std::string& key, const ir::ContinuousAssign& assign,
                         size_t j) {
    const std::string local = "__drv" + std::to_string(j);
    const ir::Signal* net = plain_net(module, key);
    if (net != nullptr && assign.lhs_tree && assign.rhs_tree) {
        // The driver's target (the net, a select of it or a concatenation of selects) written
        // onto the local, which starts undriven.
        const auto onto_local = [&](const ir::Expr& signal) -> std::optional<std::string> {
            if (signal.name == net->name) return local;
            return std::nullopt;
        };
        if (std::optional<std::string> store = gen.tree_generator().tree_emitter().store(
                *assign.lhs_tree, *assign.rhs_tree, onto_local, "        "))
            return "        auto " + local + " = sv_undriven(" + std::to_string(net->width) + ");\n" + *store + "\n";
    }
    if (net != nullptr && concat_target_net(module, assign.lhs) == net)
        return "        auto " + local + " = sv_undriven(" + std::to_string(net->width) + ");\n" +
               concat_driver_lines(module, stmt, assign, net->name, local);
    if (net != nullptr && assign.lhs != key) {
        // The select is written through the continuous-assignment generator onto the local,
        // whose IR name becomes local + "_" there.
        std::string store = gen.generate(ir::ContinuousAssign{local + assign.lhs.substr(key.size()), assign.rhs,
                                                              assign.width},
                                         2);
        const size_t at = store.find(local + "_");
        if (at != std::string::npos) store.erase(at + local.size(), 1);
        return "        auto " + local + " = sv_undriven(" + std::to_string(net->width) + ");\n" + store + "\n";
    }
    const std::string value = driver_value(stmt, assign);
    if (net != nullptr)
        return "        auto " + local + " = core::Value4(" + std::to_string(net->width) + ", " + value + ");\n";
    if (converts_drivers(module, key))
        return "        auto " + local + " = core::Value4(" + std::to_string(assign.width) + ", " + value + ");\n";
    return "        auto " + local + " = " + value + ";\n";
}

std::string resolution_method(const ir::Module& module, const ir::Design* design,
                              const ContinuousAssignCodeGenerator& gen, const std::string& key,
                              const std::vector<size_t>& indices) {
    const std::string f = resolution_function(target_signal(module, key));
    std::string out = "    // Multi-driver resolution for net '" + key + "' (" + std::to_string(indices.size()) +
                      " drivers)\n";
    out += "    void eval_assign_" + std::to_string(indices.front()) + "() {\n";
    StatementCodeGenerator stmt;
    register_dpi_imports(stmt.tables, module, design);
    for (size_t j = 0; j < indices.size(); ++j)
        out += driver_local(module, gen, stmt, key, module.continuous_assigns[indices[j]], j);
    out += "        // Resolve drivers\n";
    // A lone driver of a select is resolved against an undriven net, which leaves its value
    // and lets tri0 and tri1 pull the bits nobody drives.
    // tri0 and tri1 pull only what the drivers together leave undriven: every step but the
    // last resolves as a plain net.
    const ir::Signal* net = plain_net(module, key);
    const std::string step = f == "sv_tri0_resolve" || f == "sv_tri1_resolve" ? "sv_tri_resolve" : f;
    std::string resolved = (indices.size() > 2 ? step : f) + "(__drv0, " +
                           (indices.size() == 1 ? "sv_undriven(" + std::to_string(net->width) + ")" : "__drv1") + ")";
    if (indices.size() > 2) {
        out += "        auto __resolved = " + resolved + ";\n";
        for (size_t j = 2; j < indices.size(); ++j)
            out += "        __resolved = " + (j + 1 == indices.size() ? f : step) + "(__resolved, __drv" +
                   std::to_string(j) + ");\n";
        resolved = "__resolved";
    }
    // A concatenated target receives the resolved value element by element.
    const auto elements = flatten_concat_target(key);
    if (elements.size() >= 2)
        out += concat_element_lines(module, module.continuous_assigns[indices.front()], elements, resolved);
    else
        out += resolved_target_line(gen, key, resolved);
    return out + "    }\n\n";
}

// A select of a pulled target: X.get_bit(i) / X.set_bit(i, ...) over its bits.
std::string pull_select(const std::string& x, const std::string& index, const std::string& pull) {
    auto bit = [&](const std::string& i) {
        return "if (" + x + ".get_bit(" + i + ") == core::Logic4State::Z) " + x + ".set_bit(" + i +
               ", core::Logic4State::" + pull + ");";
    };
    for (const char* op : {"+:", "-:"}) {
        const size_t at = index.find(op);
        if (at == std::string::npos) continue;
        std::string start = trim_trailing(index.substr(0, at));
        const std::string count = trim_leading(index.substr(at + 2));
        const std::string i = "core::sv_to_uint64(" + start + ")" + (op[0] == '+' ? " + " : " - ") + "__i";
        return "        for (uint64_t __i = 0; __i < core::sv_to_uint64(" + count + "); ++__i) {\n            " +
               bit(i) + "\n        }\n";
    }
    const size_t colon = index.find(':');
    if (colon != std::string::npos) {
        const std::string h = "core::sv_to_uint64(" + trim_trailing(index.substr(0, colon)) + ")";
        const std::string l = "core::sv_to_uint64(" + trim_leading(index.substr(colon + 1)) + ")";
        return "        for (uint64_t __i = std::min(" + h + ", " + l + "); __i <= std::max(" + h + ", " + l +
               "); ++__i) {\n            " + bit("__i") + "\n        }\n";
    }
    return "        " + bit(index) + "\n";
}

}  // namespace

std::string resolution_methods(const ir::Module& module, const ir::Design* design,
                               const ContinuousAssignCodeGenerator& assign_generator, const DriverGroups& groups) {
    std::string out;
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices))
            out += resolution_method(module, design, assign_generator, key, indices);
    return out;
}

std::string pull_lines(const ir::Signal& signal, const std::string& target) {
    const std::string pull = signal.net_kind == ir::kNetTri1 ? "ONE" : "ZERO";
    StatementCodeGenerator stmt;
    const std::string t = stmt.transform_signal_names(target);
    const size_t p = t.find('[');
    if (p != std::string::npos) {
        const size_t close = t.find(']', p);
        const std::string index = t.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
        return pull_select(t.substr(0, p), index, pull);
    }
    if (signal.width == 1)
        return "        if (" + t + ".state() == core::Logic4State::Z) " + t + " = core::Logic4(core::Logic4State::" +
               pull + ");\n";
    return "        for (uint32_t __i = 0; __i < " + t + ".width(); ++__i) {\n            if (" + t +
           ".get_bit(__i) == core::Logic4State::Z) " + t + ".set_bit(__i, core::Logic4State::" + pull +
           ");\n        }\n";
}

}  // namespace korvel::codegen::assign_support
