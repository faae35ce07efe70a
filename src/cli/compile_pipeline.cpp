/*
 * Defines the constructor and destructor of the run state where the classes behind its owning
 * pointers are complete, as deleting them requires.
 */
#include "cli/compile_pipeline.hpp"

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "coverage/line_excluder.hpp"
#include "crypto/broker_client.hpp"
#include "frontend/slang_compiler.hpp"

namespace korvel::cli {

CompileRun::CompileRun(const CompileCommand& command, const Console& console, CompileSettings settings)
    : command(command), console(console), settings(settings) {}

CompileRun::~CompileRun() = default;

}  // namespace korvel::cli
