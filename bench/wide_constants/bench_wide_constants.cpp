// Wide-constant benchmark: a module that assigns one hexadecimal constant of W bits,
// parsed, elaborated, converted to the IR and turned into C++ as `korvel compile`
// does; prints the time of each step for every width.
//
// Usage: korvel_bench_wide_constants [width ...]   (defaults: 100000 200000 1000000)
#include <mimalloc-new-delete.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codegen/modules/module_code_generator.hpp"
#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/module.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Times three steps for one wide hexadecimal constant: parsing with elaboration, conversion to the
// IR, and C++ generation. main calls run for each width, run builds the source with
// design_of_width, and each step needs the result of the one before. The clock is restarted
// between steps, so the times don't overlap.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string design_of_width(long width) {
    const std::string w = std::to_string(width);
    // One hex digit covers four bits, rounded up: width 100000 needs 25000 digits, width 10 needs
    // 3.
    return "module top(output logic [" + std::to_string(width - 1) + ":0] y);\n  assign y = " + w + "'h" +
           std::string(static_cast<std::size_t>((width + 3) / 4), '5') + ";\nendmodule\n";
}

void run(long width) {
    auto start = Clock::now();
    korvel::frontend::SlangCompiler compiler;
    compiler.add_source("wide.sv", design_of_width(width));
    // A failed compile ends only this width; main goes on with the next.
    if (!compiler.compile() || compiler.has_errors()) {
        std::printf("width %ld: the design does not compile\n", width);
        return;
    }
    const double parse = seconds_since(start);
    start = Clock::now();
    auto design = korvel::frontend::SlangToIrConverter(compiler.get_compilation()).convert();
    const double convert = seconds_since(start);
    start = Clock::now();
    korvel::codegen::ModuleCodeGenerator generator;
    // The generator gets a plain pointer. design is declared first, so it is destroyed after the
    // generator.
    generator.design = design.get();
    std::size_t size = 0;
    for (const auto& module : design->modules) {
        size += generator.generate_header(*module).size() + generator.generate_implementation(*module).size();
    }
    const double generate = seconds_since(start);
    std::printf("width %8ld: parse+elaborate %.3f s, convert %.3f s, generate %.3f s (%zu bytes of C++)\n", width,
                parse, convert, generate, size);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> widths;
    for (int i = 1; i < argc; ++i) widths.push_back(std::strtol(argv[i], nullptr, 10));
    // The default widths apply only when no argument is given.
    if (widths.empty()) widths = {100000, 200000, 1000000};
    for (long width : widths) run(width);
    return 0;
}
