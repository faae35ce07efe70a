#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"
#include "korvel/ir/interface.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/package.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {

// The whole design. It owns every IR object; `top` is the only non-owning pointer.
class Design {
public:
    Design() = default;
    // A moved-from design is left without modules and without top.
    Design(Design&& other) noexcept;
    Design& operator=(Design&& other) noexcept;
    ~Design();

    // Appends the module; a null pointer is ignored.
    void add_module(std::unique_ptr<Module> module);
    // Makes the first module of that name the top. When no module bears the
    // name, `top` becomes null and the result is false.
    bool set_top_module(const std::string& name);
    // Keeps only the modules whose definition name is in `keep`, in their order;
    // `top` stays when its definition name is kept and becomes null otherwise.
    void filter_modules(const std::unordered_set<std::string>& keep);

    std::vector<std::unique_ptr<Module>> modules;
    std::vector<std::unique_ptr<Package>> packages;
    std::vector<std::unique_ptr<Interface>> interfaces;
    std::vector<DPIImport> dpi_imports;
    std::vector<std::unique_ptr<Function>> functions;
    // The selected top module, one of `modules`; null when none is selected.
    Module* top = nullptr;
};

}  // namespace korvel::ir
