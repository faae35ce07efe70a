#include "codegen/generated_text.hpp"
#include "codegen/modules/module_code_generator.hpp"

// build_ir_metadata(): a static member that rebuilds the module's skeleton as IR
// objects at run time (signals with shapes, kinds and packed ranges, parameters,
// child instances, interface instances, generate scopes) for the VPI object
// model. Written as an out-of-line definition.

namespace korvel::codegen {

namespace {

// Names go into C string literals; ordinary identifiers are unchanged.
std::string lit(const std::string& name) { return generated_text::escape_c_string(name); }

std::string direction_text(ir::SignalDirection direction) {
    switch (direction) {
        case ir::SignalDirection::Input: return "korvel::ir::SignalDirection::Input";
        case ir::SignalDirection::Output: return "korvel::ir::SignalDirection::Output";
        case ir::SignalDirection::InOut: return "korvel::ir::SignalDirection::InOut";
        default: return "korvel::ir::SignalDirection::Internal";
    }
}

std::string signal_metadata(const ir::Signal& s) {
    // VPI finds a signal by the name it was declared with.
    const std::string name = lit(s.declared_name.empty() ? s.name : s.declared_name);
    const std::string head = "korvel::ir::Signal(\"" + name + "\", " +
                             std::to_string(static_cast<uint32_t>(s.width)) + ", " + direction_text(s.direction) +
                             ")";
    const auto& dims = s.unpacked_dims;
    std::string out;
    if (dims.empty()) {
        out += "    mod->add_signal(" + head + ");\n";
    } else {
        out += "    {\n        auto arr_sig = " + head + ";\n";
        if (dims.size() == 1) out += "        arr_sig.set_array_dimensions({" + std::to_string(dims[0]) + "});\n";
        if (dims.size() == 2)
            out += "        arr_sig.set_array_dimensions({" + std::to_string(dims[0]) + ", " +
                   std::to_string(dims[1]) + "});\n";
        out += "        mod->add_signal(std::move(arr_sig));\n    }\n";
    }
    const std::string found = "    mod->find_signal(\"" + name + "\")";
    if ((s.is_reg && dims.empty()) || s.is_variable) out += found + "->set_is_reg(true);\n";
    if (ir::is_floating(s.data_type)) out += found + "->set_data_type(korvel::ir::DataType::Real);\n";
    if (s.packed_range && !ir::is_floating(s.data_type))
        out += found + "->set_packed_range(" + std::to_string(s.packed_range->first) + ", " +
               std::to_string(s.packed_range->second) + ");\n";
    return out;
}

// Statements adding the parameter, with its value when it has one, to the module.
std::string parameter_metadata(const ir::Parameter& p) {
    std::string out = "    {\n        auto param = std::make_unique<korvel::ir::Parameter>(\"" + lit(p.name) + "\", " +
                      std::to_string(p.width) + ", " + (p.is_local ? "true" : "false") + ");\n";
    if (p.is_signed) out += "        param->is_signed = true;\n";
    // The minimum of int64 has no literal of its own: write it through its bit pattern.
    if (p.value)
        out += "        param->value = static_cast<std::int64_t>(" +
               std::to_string(static_cast<std::uint64_t>(*p.value)) + "ULL);\n";
    return out + "        mod->parameters.push_back(std::move(param));\n    }\n";
}

std::string child_metadata(const std::string& instance, const std::string& definition) {
    return "    {\n        auto child = " + ModuleCodeGenerator::to_pascal_case(definition) +
           "::build_ir_metadata();\n        child->set_name(\"" + lit(instance) +
           "\");\n        child->set_definition_name(\"" + lit(definition) +
           "\");\n        mod->add_child_instance(std::move(child));\n    }\n";
}

std::string generate_scope_metadata(const ir::GenerateScopeInfo& gs) {
    std::string out = "    {\n        korvel::ir::GenerateScopeInfo gs;\n";
    out += "        gs.scope_name = \"" + lit(gs.scope_name) + "\";\n";
    out += std::string("        gs.is_array = ") + (gs.is_array ? "true" : "false") + ";\n";
    out += "        gs.array_start = " + std::to_string(gs.array_start) + ";\n";
    out += "        gs.array_end = " + std::to_string(gs.array_end) + ";\n";
    out += "        gs.parent_scope = \"" + lit(gs.parent_scope) + "\";\n";
    for (const auto& [index, names] : gs.children_by_index) {
        std::string list;
        for (const auto& name : names) list += (list.empty() ? "\"" : ", \"") + lit(name) + "\"";
        out += "        gs.children_by_index.push_back({" + std::to_string(index) + ", {" + list + "}});\n";
    }
    return out + "        mod->add_generate_scope(std::move(gs));\n    }\n";
}

}  // namespace

std::string ModuleCodeGenerator::generate_ir_metadata_method(const ir::Module& module) const {
    std::string out = "std::unique_ptr<korvel::ir::Module> " + to_pascal_case(module.definition_name) +
                      "::build_ir_metadata() {\n";
    out += "    auto mod = std::make_unique<korvel::ir::Module>(\"" + lit(module.name) + "\");\n";
    if (module.definition_name != module.name)
        out += "    mod->set_definition_name(\"" + lit(module.definition_name) + "\");\n";
    if (module.is_interface) out += "    mod->is_interface = true;\n";
    for (const ir::Signal* s : collect_merged_signals(module)) {
        if (!ir::is_vpi_visible(*s)) continue;
        out += signal_metadata(*s);
    }
    for (const auto& p : module.parameters)
        if (p) out += parameter_metadata(*p);
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        out += child_metadata(instance, definition);
    // An interface instance is a scope of its own, built by its body's class.
    for (const auto& [instance, definition] : single_interface_instances(module))
        out += child_metadata(instance, definition);
    for (const auto& gs : module.generate_scopes) out += generate_scope_metadata(gs);
    return out + "    return mod;\n}\n";
}

}  // namespace korvel::codegen
