// vpi_api.cpp: the IEEE 1800 VPI C functions of a built simulator. They are
// runtime code (korvel/vpi_c, shared with libkorvel_vpi) over the contexts that
// main() installs; the generated file adds the simulator's own start-up table.

#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {

std::string MainGenerator::generate_vpi_api() const {
    std::string out = generated_text::file_header(
        "vpi_api.cpp", "VPI C API function implementations",
        {" *", " * The VPI C functions are runtime code (korvel/vpi_c) over the contexts that", " * main() installs."});
    out += "#include \"korvel/vpi_c/simulator_vpi_functions.hpp\"\n\n";
    out += "// The simulator contributes no start-up routine of its own; main() calls the\n";
    out += "// routines of the libraries it loads.\n";
    out += "extern \"C\" {\nvoid (*vlog_startup_routines[])() = {nullptr};\n}\n";
    return out;
}

}  // namespace korvel::codegen
