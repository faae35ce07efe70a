// The design-wide DPI files: dpi_extern.hpp (declarations and wrappers of every
// import of the design) and dpi_stubs.cpp (their weak default definitions).

#include <algorithm>

#include "codegen/modules/dpi_code_generator.hpp"

namespace korvel::codegen {

std::vector<ir::DPIImport> collect_design_dpi_imports(const ir::Design& design) {
    std::vector<ir::DPIImport> imports(design.dpi_imports.begin(), design.dpi_imports.end());
    for (const auto& module : design.modules) {
        if (!module) continue;
        for (const auto& import : module->dpi_imports) {
            const bool known = std::any_of(imports.begin(), imports.end(),
                                           [&](const ir::DPIImport& i) { return i.name == import.name; });
            if (!known) imports.push_back(import);
        }
    }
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
