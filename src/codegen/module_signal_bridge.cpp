#include "codegen/generated_text.hpp"
#include "codegen/module_code_generator.hpp"

// register_signal_bridges(): hands the VPI signal bridge a getter and a setter
// for every signal of an instance, and for every element of its one- and
// two-dimensional arrays, under the VPI full name; then recurses into the
// children and interface instances up to a depth limit. Written as an
// out-of-line definition.

namespace korvel::codegen {

namespace {

// Names go into C string literals; ordinary identifiers are unchanged.
std::string lit(const std::string& name) { return generated_text::escape_c_string(name); }

// Only the input ports of the top instance are driven from VPI; supply nets
// hold their constant value.
std::string input_flag(const ir::Signal& s) {
    const bool supply = s.net_kind == ir::kNetSupply0 || s.net_kind == ir::kNetSupply1;
    return s.direction == ir::SignalDirection::Input && !supply ? "is_top" : "false";
}

std::string floating_scalar(const std::string& n, const std::string& flag) {
    return "    bridge.register_signal(vpi_prefix + \"." + lit(n) + "\", 64,\n"
           "        [this]() -> uint64_t { return std::bit_cast<uint64_t>(this->" + n + "_); },\n"
           "        [this](uint64_t v) { this->" + n + "_ = std::bit_cast<double>(v); },\n"
           "        " + flag + ");\n";
}

// A 1-bit scalar packs its state as a in bit 0 and b in bit 32 (X: b only, Z: both).
std::string bit_scalar(const std::string& n, const std::string& w, const std::string& flag) {
    return "    bridge.register_signal(vpi_prefix + \"." + lit(n) + "\", " + w + ",\n"
           "        [this]() -> uint64_t {\n"
           "            auto s = this->" + n + "_.state();\n"
           "            uint32_t a = (s == korvel::core::Logic4State::ONE || "
           "s == korvel::core::Logic4State::Z) ? 1 : 0;\n"
           "            uint32_t b = (s == korvel::core::Logic4State::X || "
           "s == korvel::core::Logic4State::Z) ? 1 : 0;\n"
           "            return static_cast<uint64_t>(a) | (static_cast<uint64_t>(b) << 32);\n"
           "        },\n"
           "        [this](uint64_t v) {\n"
           "            uint32_t a = static_cast<uint32_t>(v & 0xFFFFFFFF);\n"
           "            uint32_t b = static_cast<uint32_t>((v >> 32) & 0xFFFFFFFF);\n"
           "            if (b) { this->" + n + "_ = korvel::core::Logic4(a ? korvel::core::Logic4State::Z "
           ": korvel::core::Logic4State::X); }\n"
           "            else { this->" + n + "_ = korvel::core::Logic4(a != 0); }\n"
           "        },\n"
           "        " + flag + ");\n";
}

std::string wide_scalar(const std::string& n, const std::string& w, const std::string& flag) {
    return "    bridge.register_wide_signal(vpi_prefix + \"." + lit(n) + "\", " + w + ",\n"
           "        [this]() -> const korvel::core::Value4& { return this->" + n + "_; },\n"
           "        [this](const korvel::core::Value4& v) { this->" + n + "_ = v; },\n"
           "        " + flag + ");\n";
}

// One element registration; `pad` is the indentation of the call, `capture` the
// loop indices, `index` the element's subscripts and `name_suffix` the text that
// builds its "[i]" or "[r][c]" name part.
std::string element(const std::string& pad, const std::string& n, const std::string& w, bool bit,
                    const std::string& capture, const std::string& index, const std::string& name_suffix,
                    const std::string& flag) {
    const std::string member = "this->" + n + "_" + index;
    std::string out = pad + (bit ? "bridge.register_signal" : "bridge.register_wide_signal") +
                      "(vpi_prefix + \"." + lit(n) + name_suffix + "\", " + w + ",\n";
    if (bit) {
        out += pad + "    [this, " + capture + "]() -> uint64_t { return " + member + ".to_uint64(); },\n";
        out += pad + "    [this, " + capture + "](uint64_t v) { " + member + " = korvel::core::Logic4(v != 0); },\n";
    } else {
        out += pad + "    [this, " + capture + "]() -> const korvel::core::Value4& { return " + member + "; },\n";
        out += pad + "    [this, " + capture + "](const korvel::core::Value4& v) { " + member + " = v; },\n";
    }
    return out + pad + "    " + flag + ");\n";
}

std::string signal_registration(const ir::Signal& s) {
    const std::string& n = s.name;
    const std::string w = std::to_string(static_cast<uint32_t>(s.width));
    const std::string flag = input_flag(s);
    const auto& dims = s.unpacked_dims;
    const bool bit = s.width == 1;
    if (dims.empty()) {
        if (ir::is_floating(s.data_type)) return floating_scalar(n, flag);
        return bit ? bit_scalar(n, w, flag) : wide_scalar(n, w, flag);
    }
    if (dims.size() == 1)
        return "    for (uint32_t i = 0; i < " + std::to_string(dims[0]) + "; ++i) {\n" +
               element("        ", n, w, bit, "i", "[i]", "[\" + std::to_string(i) + \"]", flag) + "    }\n";
    if (dims.size() == 2)
        return "    for (uint32_t r = 0; r < " + std::to_string(dims[0]) + "; ++r) {\n" +
               "        for (uint32_t c = 0; c < " + std::to_string(dims[1]) + "; ++c) {\n" +
               element("            ", n, w, bit, "r, c", "[r][c]",
                       "[\" + std::to_string(r) + \"][\" + std::to_string(c) + \"]", flag) +
               "        }\n    }\n";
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
