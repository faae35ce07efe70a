#include "codegen/module_code_generator.hpp"

// Sections of the module class that come from the function generator, the IR
// metadata writer and the signal-bridge writer. Those generators are not part of
// this build yet; until they are, a module class carries no member functions for
// SystemVerilog functions, and build_ir_metadata() and register_signal_bridges()
// are declared in its header but not defined (nothing calls them before the
// simulator program generator exists). Each operation below is replaced by its
// real unit.

namespace korvel::codegen {

std::string ModuleCodeGenerator::generate_function_declarations(const ir::Module&) const { return {}; }

std::string ModuleCodeGenerator::generate_function_definitions(const ir::Module&) const { return {}; }

std::string ModuleCodeGenerator::generate_ir_metadata_method(const ir::Module&) const { return {}; }

std::string ModuleCodeGenerator::generate_signal_bridge_method(const ir::Module&) const { return {}; }

}  // namespace korvel::codegen
