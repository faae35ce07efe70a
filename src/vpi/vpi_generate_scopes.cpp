// Rebuilds the generate-block hierarchy that the generated model flattens: one
// vpiGenScope handle per block (per iteration of a generate-for block), an alias
// module per child instance the block created, alias signals on the same IR
// signals, and value-name aliases from the hierarchical names to the flattened
// names under which the model's values are kept.

#include <string>

#include "korvel/ir/module.hpp"
#include "korvel/vpi/vpi_handle_context.hpp"

namespace korvel::vpi {

namespace {

std::string local_name_of(const std::string& child, const std::string& prefix) {
    if (child.size() > prefix.size() && child.compare(0, prefix.size(), prefix) == 0)
        return child.substr(prefix.size());
    return child;
}

}  // namespace

void VpiHandleContext::register_generate_scopes(ir::Module* module, const std::string& full_name,
                                                VpiModuleObject* handle) {
    for (const ir::GenerateScopeInfo& info : module->generate_scopes) {
        if (info.children_by_index.empty()) continue;
        const std::size_t iterations = info.is_array ? info.children_by_index.size() : 1;
        for (std::size_t i = 0; i < iterations; ++i) {
            const auto& [index, children] = info.children_by_index[i];
            const std::string element_name =
                info.is_array ? info.scope_name + "[" + std::to_string(index) + "]" : info.scope_name;
            auto scope_module = std::make_unique<ir::Module>(element_name);
            auto scope = std::make_unique<VpiModuleObject>(vpiGenScope, scope_module.get(),
                                                           full_name + "." + element_name, handle);
            VpiModuleObject* scope_raw = scope.get();
            modules_by_name[scope->full_name] = scope_raw;
            modules.push_back(std::move(scope));
            const std::string prefix =
                info.is_array ? info.parent_scope + info.scope_name + "_" + std::to_string(index) + "__"
                              : info.parent_scope + info.scope_name + "__";
            for (const std::string& child : children)
                alias_generated_instance(full_name, scope_raw, child, prefix);
            scope_modules.push_back(std::move(scope_module));
        }
    }
}

void VpiHandleContext::alias_generated_instance(const std::string& full_name, VpiModuleObject* scope,
                                                const std::string& child_name, const std::string& prefix) {
    const std::string flat_name = full_name + "." + child_name;
    auto found = modules_by_name.find(flat_name);
    if (found == modules_by_name.end()) return;
    ir::Module* instance = found->second->module;
    if (!instance) return;
    const std::string local = local_name_of(child_name, prefix);
    const std::string alias_name = scope->full_name + "." + local;

    auto alias_module = std::make_unique<ir::Module>(local);
    alias_module->set_definition_name(instance->definition_name);
    auto alias = std::make_unique<VpiModuleObject>(alias_module.get(), alias_name, scope);
    VpiModuleObject* alias_raw = alias.get();
    modules_by_name[alias_name] = alias_raw;
    modules.push_back(std::move(alias));

    for (ir::Signal& signal : instance->signals) {
        auto sig = std::make_unique<VpiSignalObject>(&signal, alias_name + "." + signal.name, alias_raw);
        signals_by_name[sig->full_name] = sig.get();
        value_name_aliases[sig->full_name] = flat_name + "." + signal.name;
        signals.push_back(std::move(sig));
    }

    // The instances below the generated instance get handles along the generate
    // path too; their values live under the flattened path, so every signal
    // registered below the alias maps to the same name below the flattened instance.
    const std::size_t first_new = signals.size();
    for (auto& child : instance->child_instances) register_module(child.get(), alias_name, alias_raw);
    const std::string alias_dot = alias_name + ".";
    for (std::size_t i = first_new; i < signals.size(); ++i) {
        const std::string& name = signals[i]->full_name;
        if (name.compare(0, alias_dot.size(), alias_dot) != 0) continue;
        auto existing = value_name_aliases.find(name);
        if (existing == value_name_aliases.end())
            value_name_aliases[name] = flat_name + "." + name.substr(alias_dot.size());
    }
    scope_modules.push_back(std::move(alias_module));
}

}  // namespace korvel::vpi
