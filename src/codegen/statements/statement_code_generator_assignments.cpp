// Blocking and non-blocking assignments: the tree store writes the target (names, array
// elements, bit, part and indexed selects, packed struct members and concatenations of them);
// an assignment without a covered tree is a located internal error.

#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

std::string StatementCodeGenerator::generate(const ir::BlockingAssignment& stmt, int indent) {
    if (auto tree = tree_store(stmt.lhs_tree.get(), stmt.rhs_tree.get(), false, indent)) return *tree;
    fail_uncovered_store("blocking assignment", stmt.line, stmt.lhs_tree.get(), stmt.rhs_tree.get(),
                         stmt.lhs + " = " + stmt.rhs);
}

std::string StatementCodeGenerator::generate(const ir::NonblockingAssignment& stmt, int indent) {
    if (auto tree = tree_store(stmt.lhs_tree.get(), stmt.rhs_tree.get(), true, indent)) return *tree;
    fail_uncovered_store("nonblocking assignment", stmt.line, stmt.lhs_tree.get(), stmt.rhs_tree.get(),
                         stmt.lhs + " <= " + stmt.rhs);
}

}  // namespace korvel::codegen
