#pragma once

// The one place where the process generator asks for the C++ text of a procedural
// statement. The statement generator's own emitter (StatementCodeGenerator::generate)
// is not part of this build yet; until it is, emit_statement writes blocking and
// nonblocking assignments to whole members and to single-index selects itself and
// rejects every other statement. Switching over is a one-line change in
// statement_emission.cpp.

#include <string>

#include "codegen/statement_code_generator.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::codegen {

// The statement's text at the given indentation level (four blanks a level),
// without a final line end. Throws std::runtime_error("Unknown statement kind")
// for a statement it cannot write.
std::string emit_statement(const StatementCodeGenerator& generator, const ir::Statement& statement,
                           int indent_level);

}  // namespace korvel::codegen
