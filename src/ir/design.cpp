/*
 * Owns the modules of a design and marks one of them as top. `top` is a plain pointer to an entry
 * of `modules`, so moves, `set_top_module` and `filter_modules` must leave it null or pointing to
 * a module still in the list.
 */
#include "korvel/ir/design.hpp"

#include <algorithm>
#include <utility>

namespace korvel::ir {

// Moving a list moves its owning pointers, not the modules, so `top` stays valid here; the
// source's is nulled because it no longer owns that module.
Design::Design(Design&& other) noexcept
    : modules(std::move(other.modules)),
      packages(std::move(other.packages)),
      interfaces(std::move(other.interfaces)),
      dpi_imports(std::move(other.dpi_imports)),
      functions(std::move(other.functions)),
      top(std::exchange(other.top, nullptr)) {}

Design& Design::operator=(Design&& other) noexcept {
    if (this != &other) {
        top = std::exchange(other.top, nullptr);
        modules = std::move(other.modules);
        packages = std::move(other.packages);
        interfaces = std::move(other.interfaces);
        dpi_imports = std::move(other.dpi_imports);
        functions = std::move(other.functions);
    }
    return *this;
}

Design::~Design() = default;

void Design::add_module(std::unique_ptr<Module> module) {
    if (module) {
        modules.push_back(std::move(module));
    }
}

bool Design::set_top_module(const std::string& name) {
    auto found = std::find_if(modules.begin(), modules.end(),
                              [&](const std::unique_ptr<Module>& module) { return module && module->name == name; });
    // A failed search clears the earlier top.
    top = found == modules.end() ? nullptr : found->get();
    return top != nullptr;
}

void Design::filter_modules(const std::unordered_set<std::string>& keep) {
    // Read before the erase, which may destroy the module. It tests `definition_name`, as the
    // erase does, whereas `set_top_module` compares `name`.
    const bool top_kept = top != nullptr && keep.count(top->definition_name) != 0;
    std::erase_if(modules, [&](const std::unique_ptr<Module>& module) {
        return !module || keep.count(module->definition_name) == 0;
    });
    if (!top_kept) {
        top = nullptr;
    }
}

}  // namespace korvel::ir
