// The design-wide DPI files: dpi_extern.hpp (declarations and wrappers of every
// import of the design) and dpi_stubs.cpp (their weak default definitions).

#include <algorithm>

#include "codegen/modules/dpi_code_generator.hpp"

namespace korvel::codegen {

// Every import of the compilation units, the packages and the modules, each C name once.
std::vector<ir::DPIImport> collect_design_dpi_imports(const ir::Design& design) {
    std::vector<ir::DPIImport> imports(design.dpi_imports.begin(), design.dpi_imports.end());
    auto add = [&](const std::vector<ir::DPIImport>& scope_imports) {
        for (const auto& import : scope_imports) {
            const bool known = std::any_of(imports.begin(), imports.end(),
                                           [&](const ir::DPIImport& i) { return i.name == import.name; });
            if (!known) imports.push_back(import);
        }
    };
    for (const auto& package : design.packages)
        if (package) add(package->dpi_imports);
    for (const auto& module : design.modules)
        if (module) add(module->dpi_imports);
    return imports;
}

std::string generate_dpi_extern_header(const ir::Design& design) {
    const auto imports = collect_design_dpi_imports(design);
    if (imports.empty()) return "";
    return DPICodeGenerator().generate_dpi_header(imports, "");
}

std::string generate_dpi_stubs_file(const ir::Design& design) {
    const auto imports = collect_design_dpi_imports(design);
    if (imports.empty()) return "";
    return DPICodeGenerator().generate_dpi_stubs(imports);
}

}  // namespace korvel::codegen
