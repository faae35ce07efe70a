#include "codegen/generated_text.hpp"
#include "codegen/modules/module_code_generator.hpp"

// register_signal_bridges(): binds every signal of an instance, and every element
// of its one- and two-dimensional arrays, to the VPI signal bridge under the VPI
// full name (the bridge reaches the member through its type); then recurses into
// the children and interface instances up to a depth limit. Written as an
// out-of-line definition.

namespace korvel::codegen {

namespace {

// Names go into C string literals; ordinary identifiers are unchanged.
std::string lit(const std::string& name) { return generated_text::escape_c_string(name); }

// The name VPI shows for a signal: the declared one.
std::string vpi_name(const ir::Signal& s) { return lit(s.declared_name.empty() ? s.name : s.declared_name); }

// Only the input ports of the top instance are driven from VPI; supply nets
// hold their constant value.
std::string input_flag(const ir::Signal& s) {
    const bool supply = s.net_kind == ir::kNetSupply0 || s.net_kind == ir::kNetSupply1;
    return s.direction == ir::SignalDirection::Input && !supply ? "is_top" : "false";
}

// Reals, one-bit scalars and wider values each bind their member by its type.
std::string scalar(const ir::Signal& s, const std::string& flag) {
    const std::string width = s.width == 1 || ir::is_floating(s.data_type) ? "" : std::to_string(s.width) + ", ";
    return "    bridge.bind(vpi_prefix + \"." + vpi_name(s) + "\", this->" + s.name + "_, " + width + flag + ");\n";
}

// One element binding; `pad` is the indentation of the call, `index` the loop
// indices passed to the bridge and `name_suffix` the text that builds the
// element's "[i]" or "[r][c]" name part.
std::string element(const std::string& pad, const ir::Signal& s, const std::string& index,
                    const std::string& name_suffix, const std::string& flag) {
    return pad + "bridge.bind_element(vpi_prefix + \"." + vpi_name(s) + name_suffix + "\", this->" + s.name + "_, " +
           index + ", " + std::to_string(s.width) + ", " + flag + ");\n";
}

std::string signal_registration(const ir::Signal& s) {
    const std::string flag = input_flag(s);
    const auto& dims = s.unpacked_dims;
    if (dims.empty()) return scalar(s, flag);
    if (dims.size() == 1)
        return "    for (uint32_t i = 0; i < " + std::to_string(dims[0]) + "; ++i)\n" +
               element("        ", s, "i", "[\" + std::to_string(i) + \"]", flag);
    if (dims.size() == 2)
        return "    for (uint32_t r = 0; r < " + std::to_string(dims[0]) + "; ++r)\n" +
               "        for (uint32_t c = 0; c < " + std::to_string(dims[1]) + "; ++c)\n" +
               element("            ", s, "r, c", "[\" + std::to_string(r) + \"][\" + std::to_string(c) + \"]", flag);
    return {};
}

}  // namespace

std::string ModuleCodeGenerator::generate_signal_bridge_method(const ir::Module& module) const {
    std::string out = "void " + to_pascal_case(module.definition_name) + "::register_signal_bridges(\n";
    out += "    korvel::vpi::SignalBridge& bridge,\n    const std::string& vpi_prefix,\n";
    out += "    [[maybe_unused]] bool is_top,\n    [[maybe_unused]] int max_depth,\n";
    out += "    [[maybe_unused]] int current_depth) {\n";
    for (const ir::Signal* s : collect_merged_signals(module)) {
        if (!ir::is_vpi_visible(*s)) continue;
        out += signal_registration(*s);
    }
    // Interface instances register their signals under their own name, like children.
    auto children = collect_merged_child_instances(module);
    for (auto& entry : single_interface_instances(module)) children.push_back(std::move(entry));
    if (!children.empty()) {
        out += "    if (max_depth < 0 || current_depth < max_depth) {\n";
        for (const auto& child : children)
            out += "        " + child.first + "_.register_signal_bridges(bridge, vpi_prefix + \"." + lit(child.first) +
                   "\", false, max_depth, current_depth + 1);\n";
        out += "    }\n";
    }
    return out + "}\n";
}

}  // namespace korvel::codegen
