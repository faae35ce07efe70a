/*
 * Turns a task record into C++ function text and a task call into a call statement. The
 * declaration and the definition both start from generate_signature, so their argument types
 * cannot drift apart. The definition then adds one line per assignment through body_line. Names,
 * right-hand sides and call arguments are inserted as they are, so they must already be valid C++
 * text.
 */
#include "codegen/fragments/task_code_generator.hpp"

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::codegen {
namespace {

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += (out.empty() ? "" : ", ") + part;
    return out;
}

// The body line of one statement; empty for statements that are not assignments.
std::string body_line(const ir::Statement& statement) {
    // The static_casts below rest on kind() naming the statement's real class; a mismatch would be
    // undefined behaviour.
    switch (statement.kind()) {
    case ir::StatementKind::BlockingAssignment: {
        const auto& assign = static_cast<const ir::BlockingAssignment&>(statement);
        return "    " + assign.lhs + " = " + assign.rhs + ";\n";
    }
    case ir::StatementKind::NonblockingAssignment: {
        const auto& assign = static_cast<const ir::NonblockingAssignment&>(statement);
        // Only the target is redirected to the next-value buffer; the right side still reads
        // current values.
        return "    " + StatementCodeGenerator::transform_to_next_buffer(assign.lhs) + " = " + assign.rhs + ";\n";
    }
    default: return "";
    }
}

}  // namespace

std::string TaskCodeGenerator::generate_signature(const ir::Task& task) const {
    std::vector<std::string> arguments;
    for (const auto& argument : task.arguments) arguments.push_back(generate_arg_type(argument) + " " + argument.name);
    return "void " + task.name + "(" + join(arguments) + ")";
}

std::string TaskCodeGenerator::generate_declaration(const ir::Task& task) const {
    return generate_signature(task) + ";";
}

std::string TaskCodeGenerator::generate_definition(const ir::Task& task) const {
    std::string out = generate_signature(task) + " {\n";
    // Null entries in the body are skipped, since body_line takes a reference.
    for (const auto& statement : task.body)
        if (statement) out += body_line(*statement);
    return out + "}\n";
}

std::string TaskCodeGenerator::generate_call(const ir::TaskCallStatement& call) const {
    return call.name + "(" + join(call.args) + ");";
}

std::string TaskCodeGenerator::generate_arg_type(const ir::TaskArgument& argument) const {
    const std::string base = get_cpp_type_for_width(argument.width);
    switch (argument.direction) {
    // One-bit inputs are copied; from 2 bits on the input is a Value4 and goes by const reference,
    // so an 8-bit one becomes "const core::Value4&".
    case ir::kArgInput: return argument.width >= 2 ? "const " + base + "&" : base;
    case ir::kArgOutput:
    case ir::kArgInOut:
    case ir::kArgRef: return base + "&";
    default: return base;
    }
}

std::string TaskCodeGenerator::get_cpp_type_for_width(std::uint32_t width) {
    if (width == 0) return "void";
    return width == 1 ? "core::Logic4" : "core::Value4";
}

}  // namespace korvel::codegen
