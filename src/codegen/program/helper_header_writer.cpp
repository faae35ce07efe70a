// sv_helpers.hpp: the run-time helpers that generated module code calls besides
// the four-state value types. They are runtime code (korvel/sim/sv_helpers.hpp);
// the generated header includes them under the name module code includes.

#include "codegen/generated_text.hpp"
#include "codegen/program/main_generator.hpp"

namespace korvel::codegen {

std::string MainGenerator::generate_sv_helpers_header() const {
    std::string out = "#pragma once\n\n";
    out += generated_text::file_header(
        "sv_helpers.hpp", "Helper templates for SystemVerilog system functions",
        {" *", " * Arrays, array queries ($dimensions, $size, $bits, $high, $left, ...), scalar helpers,",
         " * case matching, net resolution and memory file tasks: runtime code."});
    out += "#include \"korvel/sim/sv_helpers.hpp\"\n";
    return out;
}

}  // namespace korvel::codegen
