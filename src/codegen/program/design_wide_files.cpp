// functions.hpp, dpi_extern.hpp and dpi_stubs.cpp: the design-wide files that
// collect what no single module owns. The texts come from the function and DPI
// generators; these writers decide whether a file is needed and write it.

#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/modules/function_code_generator.hpp"
#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {

std::string MainGenerator::generate_functions_header(const ir::Design& design) const {
    return codegen::generate_functions_header(design);
}

std::string MainGenerator::generate_dpi_extern_header(const ir::Design& design) const {
    return codegen::generate_dpi_extern_header(design);
}

bool MainGenerator::write_functions_header(const ir::Design& design, const std::filesystem::path& dir) const {
    if (!design_has_functions(design)) return true;
    return generated_text::write_file(dir, "functions.hpp", generate_functions_header(design));
}

bool MainGenerator::write_dpi_extern_header(const ir::Design& design, const std::filesystem::path& dir) const {
    const std::string text = generate_dpi_extern_header(design);
    if (text.empty()) return true;
    return generated_text::write_file(dir, "dpi_extern.hpp", text);
}

bool MainGenerator::write_dpi_stubs(const ir::Design& design, const std::filesystem::path& dir) const {
    if (collect_design_dpi_imports(design).empty()) return true;
    const std::string text = generate_dpi_stubs_file(design);
    if (text.empty()) return true;
    return generated_text::write_file(dir, "dpi_stubs.cpp", text);
}

}  // namespace korvel::codegen
