#pragma once
// The stages of `korvel compile`. The handler (compile_handler.cpp) creates one
// CompileRun and hands it from stage to stage:
//   compile_pipeline_frontend.cpp  stage 1 (parse and elaborate, lint-only) and
//                                  stage 2 (IR conversion, top choice, filter)
//   compile_pipeline_verify.cpp    the IR check between stages 2 and 3
//   compile_pipeline_codegen.cpp   stage 3 (generated C++ sources)
//   compile_pipeline_build.cpp     stage 4 (CMake project, build, what follows)
// Each stage returns nothing when the run goes on, or the exit code that ends it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/compile_command.hpp"
#include "cli/console.hpp"
#include "korvel/coverage/coverage_types.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::codegen {
class CoverageInstrumenter;
class ModuleCodeGenerator;
}
namespace korvel::coverage {
class LineExcluder;
}
namespace korvel::crypto {
class BrokerClient;
}
namespace korvel::frontend {
class SlangCompiler;
}

namespace korvel::cli {

// The global option values that the compile road reads.
struct CompileSettings {
    bool gpu = false;
    bool stats = false;
    std::int32_t opt_level = 1;
    // Verify the IR before code generation (builds with internal checks).
    bool verify_ir = false;
};

// What passes from one stage of a compile run to the next. Members are released
// in reverse order: the coverage instrumenter before the line excluder whose
// regions it points at, then the design, the broker client and the compiler.
struct CompileRun {
    CompileRun(const CompileCommand& command, const Console& console, CompileSettings settings);
    ~CompileRun();
    CompileRun(const CompileRun&) = delete;
    CompileRun& operator=(const CompileRun&) = delete;

    const CompileCommand& command;
    const Console& console;
    CompileSettings settings;

    std::vector<std::string> sources;    // positional sources, then file-list entries
    std::filesystem::path output_dir;
    std::string top_name;                // --top, or the detected top after stage 2

    std::unique_ptr<frontend::SlangCompiler> compiler;
    std::unique_ptr<crypto::BrokerClient> broker;  // lent to the compiler
    std::unique_ptr<ir::Design> design;

    std::unique_ptr<coverage::LineExcluder> exclusions;             // coverage runs only
    std::unique_ptr<codegen::CoverageInstrumenter> coverage;        // null: coverage off
};

using StageResult = std::optional<int>;

// Stage 1: parses and elaborates the sources, prints the error diagnostics and
// finishes a --lint-only run.
StageResult parse_sources(CompileRun& run);
// Stage 2: converts the elaboration into run.design, chooses the top module
// and, in a run that goes on despite errors, drops unreachable definitions.
StageResult convert_to_ir(CompileRun& run);
// Between stages 2 and 3, when the settings ask for it: checks that run.design
// holds the invariants code generation relies on, and ends the run with the
// first violations when it does not (a fault of the compiler, not of the input).
StageResult verify_design(CompileRun& run);
// Stage 3: writes the generated C++ files into the output directory.
StageResult generate_code(CompileRun& run);
// Stage 4: writes the CMake project, builds both simulators and reports them.
StageResult build_simulator(CompileRun& run);

// Removes the generated source and header of every module flagged protected (their
// code is derived from decrypted text). Run after the build, and on every failure
// once code may have been generated.
void remove_protected_sources(const CompileRun& run);

// Coverage steps of stages 3 and 4 (compile_pipeline_coverage.cpp).
// Creates the instrumenter when coverage is on, sets its kinds and reads the
// exclusion pragmas of the sources (their warnings go to standard error).
void set_up_coverage(CompileRun& run);
// Gives the module generator the state machines and the coverage point
// comments of one module (nothing without coverage).
void load_module_coverage(const CompileRun& run, codegen::ModuleCodeGenerator& generator, const ir::Module& module);
// The zero-count baseline, written when points and exclusion regions exist,
// beside the simulator's coverage file: see coverage_baseline_path.
StageResult write_coverage_baseline(const CompileRun& run);
// "<stem>.baseline<extension>" beside the coverage file ("coverage.info" gives
// "coverage.baseline.info"), so that the baseline and the file a simulator
// writes at the end of its run never replace each other.
std::filesystem::path coverage_baseline_path(const std::string& coverage_file);
// The "//" comments of a source file that may hold exclusion pragmas, each
// named by `file`; empty when the file cannot be read.
std::vector<coverage::SourceComment> scan_exclusion_comments(const std::string& path, const std::string& file);

// True when the generated CMake build can carry `path`; otherwise prints why
// not, naming the path as `what` (e.g. "Output directory"), and returns false.
bool is_buildable_path(const Console& console, const char* what, const std::filesystem::path& path);

// The top module chosen when --top is not given. `top_definitions` names the
// definitions of the elaboration's top-level module instances. The last module
// of the design is kept when it is one of them (a design lists a body before
// the bodies it instantiates, so the last module is often a leaf); otherwise
// the last module of the design that is a top-level instance; otherwise, when
// no module is one, the last module. Empty for a design without modules.
std::string select_top_module(const ir::Design& design, const std::vector<std::string>& top_definitions);

// Number of DPI imports of the design and of its modules (child instances not visited).
std::size_t count_dpi_imports(const ir::Design& design);

}  // namespace korvel::cli
