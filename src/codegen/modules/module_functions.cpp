#include <set>

#include "codegen/modules/function_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"

// Member functions for the module's SystemVerilog functions and tasks: their
// declarations in the class and their definitions, written in class-body form.

namespace korvel::codegen {

namespace {

// Indents a definition by one level; empty lines stay empty. A blank line
// follows the definition.
std::string indent_definition(const std::string& text) {
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        out += line.empty() ? "\n" : "    " + line + "\n";
        pos = end + 1;
    }
    return out + "\n";
}

// Blocking writes of registers inside a routine without a result go to the
// next-state buffers, except writes of names the routine's arguments shadow.
// Only associative arrays are listed (their buffer is copied whole at the
// commit): a blocking write must be seen at once, and buffers that commit only
// their written elements keep a direct write of the register. An interface's
// routines write its variables directly too: its members are committed only
// where a non-blocking write names them, so a write into a buffer of another
// member would be lost.
void redirect_register_writes(StatementCodeGenerator& stmt, const ir::Function& fn,
                              const std::set<std::string>& registers) {
    stmt.tables.lhs_replacements.clear();
    if (fn.return_width != 0) return;
    std::set<std::string> arguments;
    for (const auto& arg : fn.arguments) arguments.insert(arg.name);
    for (const auto& name : registers)
        if (!arguments.count(name)) stmt.tables.lhs_replacements[name] = name + "_next";
}

}  // namespace

std::string ModuleCodeGenerator::generate_function_declarations(const ir::Module& module) const {
    FunctionCodeGenerator fn_gen;
    std::string out;
    for (const auto& fn : module.functions) {
        if (!fn) continue;
        out += "    " + fn_gen.generate_signature(*fn) + ";\n";
        const std::string kept = fn_gen.kept_output_members(*fn);
        if (!kept.empty()) out += indent_definition(kept);
    }
    return out;
}

std::string ModuleCodeGenerator::generate_function_definitions(const ir::Module& module) const {
    if (module.functions.empty()) return {};
    StatementCodeGenerator stmt;
    load_statement_tables(stmt, module, design);
    std::set<std::string> registers;
    for (const ir::Signal* reg : get_register_signals(module))
        if (reg->is_associative) registers.insert(reg->name);

    FunctionCodeGenerator fn_gen;
    fn_gen.stmt_gen = &stmt;
    fn_gen.static_formals_are_members = true;
    std::string out;
    for (const auto& fn : module.functions) {
        if (!fn) continue;
        redirect_register_writes(stmt, *fn, registers);
        out += indent_definition(fn_gen.generate_definition(*fn));
    }
    stmt.tables.lhs_replacements.clear();
    return out;
}

}  // namespace korvel::codegen
