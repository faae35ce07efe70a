#pragma once
// A SystemVerilog task as a C++ function returning void (signature, declaration
// and definition), and a task call statement as a call.

#include <cstdint>
#include <string>

#include "korvel/ir/statements.hpp"
#include "korvel/ir/task.hpp"

namespace korvel::codegen {

class TaskCodeGenerator {
public:
    // "void " + name + "(" + typed arguments + ")".
    std::string generate_signature(const ir::Task& task) const;
    // The signature + ";".
    std::string generate_declaration(const ir::Task& task) const;
    // The signature and a block holding the task's assignments in order: a
    // blocking one as "target = value;", a non-blocking one into the target's
    // next-value buffer ("target_next_ = value;"), which the module's
    // commit_registers() copies like every other non-blocking write. Statements of
    // other kinds write nothing.
    std::string generate_definition(const ir::Task& task) const;
    // name + "(" + arguments + ");".
    std::string generate_call(const ir::TaskCallStatement& call) const;
    // Inputs wider than one bit by const reference, outputs, inouts and refs by
    // reference, everything else by value.
    std::string generate_arg_type(const ir::TaskArgument& argument) const;

    // "void" for 0, "core::Logic4" for 1, "core::Value4" otherwise.
    static std::string get_cpp_type_for_width(std::uint32_t width);
};

}  // namespace korvel::codegen
