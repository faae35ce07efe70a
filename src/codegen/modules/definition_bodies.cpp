#include "codegen/modules/definition_bodies.hpp"

namespace korvel::codegen {

DefinitionBodies::DefinitionBodies(const ir::Design* design) : design_(design) {
    if (design == nullptr) return;
    module_count_ = design->modules.size();
    for (const auto& m : design->modules)
        if (m) bodies_[m->definition_name].push_back(m.get());
}

bool DefinitionBodies::indexes(const ir::Design* design) const {
    return design == design_ && (design == nullptr || design->modules.size() == module_count_);
}

const std::vector<const ir::Module*>& DefinitionBodies::of(const std::string& definition) const {
    static const std::vector<const ir::Module*> none;
    auto it = bodies_.find(definition);
    return it == bodies_.end() ? none : it->second;
}

bool DefinitionBodies::has_initial_below(const std::string& definition) const {
    auto [it, inserted] = initial_below_.try_emplace(definition, false);
    if (!inserted) return it->second;  // known, or being answered further up (a cycle adds nothing)
    const bool found = find_initial_below(definition);
    initial_below_[definition] = found;
    return found;
}

bool DefinitionBodies::find_initial_below(const std::string& definition) const {
    // Every body of the definition counts: bodies of one definition may differ
    // (generate branches), and the class written for it must offer initial()
    // whenever any of them runs an initial block.
    for (const ir::Module* m : of(definition))
        for (const auto& p : m->processes)
            if (p && p->kind == ir::ProcessKind::Initial) return true;
    for (const ir::Module* m : of(definition))
        for (const auto& child : m->child_instances)
            if (child && has_initial_below(child->definition_name)) return true;
    return false;
}

}  // namespace korvel::codegen
