// Statement entry and dispatch, if statements, and the while, do-while, repeat
// and foreach loops.

#include <algorithm>
#include <cctype>
#include <iostream>
#include <stdexcept>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// The cast is unchecked, so the caller must have matched kind() to T first; a wrong pairing is
// undefined behaviour and raises no error.
template <typename T>
const T& as(const ir::Statement& statement) {
    return static_cast<const T&>(statement);
}

}  // namespace

// Ends each statement with a newline, so a caller can append its closing brace straight after the
// text. An empty body gives an empty string. Nested statements come back through generate() here,
// which is how their depth gets counted.
std::string StatementCodeGenerator::body_text(const ir::StatementList& body, int indent) {
    std::string out;
    for (const auto& statement : body) out += generate(*statement, indent) + "\n";
    return out;
}

std::string StatementCodeGenerator::skipped_statement(const ir::Statement& statement, const char* what,
                                                      int indent) const {
    // The statement has no C++ form; say so where the user sees it, not only in
    // the generated text.
    std::cerr << "Warning: " << coverage_source_file() << ":" << statement.line << ": " << what
              << " is not synthesizable and was skipped\n";
    // The indent is clamped before the cast: a negative int turned into size_t would ask for an
    // enormous string. An indent of 2 gives 8 spaces.
    return std::string(4 * static_cast<size_t>(std::max(indent, 0)), ' ') +
           "/* non-synthesizable statement skipped */";
}

std::string StatementCodeGenerator::generate(const ir::Statement& statement, int indent) {
    // Tested before the counter goes up, so a refused statement leaves the depth as it was. With a
    // limit of N, N nested statements pass and the next one throws.
    if (scope.statement_depth >= kMaxStatementDepth) {
        throw std::runtime_error(coverage_source_file() + ":" + std::to_string(statement.line) +
                                 ": statement nesting depth limit of " + std::to_string(kMaxStatementDepth) +
                                 " exceeded in code generation");
    }
    ++scope.statement_depth;
    // Lowers the depth on every way out, including the exceptions thrown while a nested statement
    // is generated, so the count stays equal to the number of statements still open.
    struct Leave {
        int32_t& depth;
        ~Leave() { --depth; }
    } leave{scope.statement_depth};
    const std::string probe = line_probe_for(statement);
    using K = ir::StatementKind;
    switch (statement.kind()) {
    case K::BlockingAssignment: return probe + generate(as<ir::BlockingAssignment>(statement), indent);
    case K::NonblockingAssignment: return probe + generate(as<ir::NonblockingAssignment>(statement), indent);
    case K::If: return probe + generate(as<ir::IfStatement>(statement), indent);
    case K::Case: return probe + generate_casez_casex(as<ir::CaseStatement>(statement), indent);
    case K::ForLoop: return probe + generate(as<ir::ForLoopStatement>(statement), indent);
    case K::WhileLoop: return probe + generate(as<ir::WhileLoopStatement>(statement), indent);
    case K::RepeatLoop: return probe + generate(as<ir::RepeatLoopStatement>(statement), indent);
    case K::ForeverLoop: return probe + skipped_statement(statement, "forever loop", indent);
    case K::DoWhileLoop: return probe + generate(as<ir::DoWhileLoopStatement>(statement), indent);
    case K::ForeachLoop: return probe + generate(as<ir::ForeachLoopStatement>(statement), indent);
    case K::Break: return probe + make_indent(indent) + "break;";
    case K::Continue: return probe + make_indent(indent) + "continue;";
    case K::VariableDecl: return probe + generate(as<ir::VariableDeclStatement>(statement), indent);
    // Memory file tasks are tried first, then ordinary calls. Nothing follows the failure call, so
    // it must not return: control would run on into the function call case and cast the statement
    // to the wrong type.
    case K::TaskCall: {
        const auto& call = as<ir::TaskCallStatement>(statement);
        if (auto tree = tree_memory_file_task(call, indent)) return probe + *tree;
        if (auto tree = tree_call(call.name, call.arg_trees, indent)) return probe + *tree;
        fail_uncovered_value("task call", statement.line, nullptr, call.name);
    }
    case K::FunctionCall: {
        const auto& call = as<ir::FunctionCallStatement>(statement);
        if (auto tree = tree_call(call.name, call.arg_trees, indent)) return probe + *tree;
        fail_uncovered_value("function call statement", statement.line, nullptr, call.name);
    }
    case K::Return: return probe + generate(as<ir::ReturnStatement>(statement), indent);
    case K::Reserved: return probe + skipped_statement(statement, "statement", indent);
    case K::Wait: return probe + skipped_statement(statement, "wait statement", indent);
    }
    // Reached only for a kind with no case above. The switch has no default, which lets a compiler
    // warn when a new kind is added.
    throw std::runtime_error("Unknown statement kind");
}

std::string StatementCodeGenerator::generate(const ir::IfStatement& stmt, int indent) {
    const std::string ind = make_indent(indent);
    const std::string cond = covered_condition("if condition", stmt.line, stmt.condition_tree.get(), stmt.condition);
    // Taken before the bodies are generated, and shared by both arms: 0 marks the true arm and 1
    // the false arm. If the counter stands at 5, this statement is block 5 and an if inside its
    // body starts from 6.
    const int32_t block = scope.branch_block_counter++;
    // With only an else body the condition is negated and a single arm is written. Its probe keeps
    // arm number 1, since the code still belongs to the false outcome. When both bodies are empty,
    // the general path below writes an empty if.
    if (stmt.then_body.empty() && !stmt.else_body.empty()) {
        std::string out = ind + "if (!(" + cond + ")) {\n";
        out += branch_probe_for(stmt.line, block, 1, "false");
        out += body_text(stmt.else_body, indent + 1);
        return out + ind + "}";
    }
    std::string out = ind + "if (" + cond + ") {\n";
    out += branch_probe_for(stmt.line, block, 0, "true");
    const std::set<std::string> enclosing_locals = scope.declared_loop_locals;
    out += body_text(stmt.then_body, indent + 1);
    if (!stmt.else_body.empty()) {
        // Locals declared in the then arm end at its brace in the C++ text. Without this reset, an
        // unrolled loop in the else arm that declares the same name would find it in the set and
        // write no declaration of its own.
        scope.declared_loop_locals = enclosing_locals;
        out += ind + "} else {\n";
        out += branch_probe_for(stmt.line, block, 1, "false");
        out += body_text(stmt.else_body, indent + 1);
    }
    return out + ind + "}";
}

std::string StatementCodeGenerator::generate(const ir::WhileLoopStatement& stmt, int indent) {
    const std::string ind = make_indent(indent);
    const std::string cond = covered_condition("while condition", stmt.line, stmt.condition_tree.get(), stmt.condition);
    return ind + "while (" + cond + ") {\n" +
           body_text(stmt.body, indent + 1) + ind + "}";
}

// The condition's text is made before the body's, although it is written after it. In C++ that
// condition stands outside the braces and cannot see names declared in the body.
std::string StatementCodeGenerator::generate(const ir::DoWhileLoopStatement& stmt, int indent) {
    const std::string ind = make_indent(indent);
    const std::string cond =
        covered_condition("do-while condition", stmt.line, stmt.condition_tree.get(), stmt.condition);
    return ind + "do {\n" + body_text(stmt.body, indent + 1) + ind + "} while (" + cond + ");";
}

std::string StatementCodeGenerator::generate(const ir::RepeatLoopStatement& stmt, int indent) {
    const std::string ind = make_indent(indent);
    // The count is read once, before the first iteration; an unknown or negative count runs
    // no iteration (IEEE 1800 12.7.2).
    const ir::Expr* count = stmt.count_tree.get();
    // A missing tree or a count that is not integral leaves this empty and ends in the failure
    // below, which must not return because both value and count are dereferenced after it.
    const std::optional<std::string> value =
        count && count->type == ir::ValueType::Integral ? tree_value(count) : std::nullopt;
    if (!value) fail_uncovered_value("repeat count", stmt.line, count, stmt.count);
    // The count sits in the for initialiser, so changes the body makes to its operands do not
    // alter the number of iterations. The sign flag is needed because the same bits can mean
    // different counts: 1111 in four bits is -1 or 15. Nested repeats reuse both names, and the
    // inner pair just hides the outer one.
    return ind + "for (int64_t __repeat_i = 0, __repeat_n = core::ex::loop_count(" + *value + ", " +
           (count->is_signed ? "true" : "false") + "); __repeat_i < __repeat_n; ++__repeat_i) {\n" +
           body_text(stmt.body, indent + 1) + ind + "}";
}

std::string StatementCodeGenerator::generate(const ir::ForeachLoopStatement& stmt, int indent) {
    // Holds the positions of the dimensions that have a variable; an empty name means the
    // dimension is not looped over. Positions are kept so that ranges still line up: variables i,
    // empty, k give 0 and 2, hence two loops using ranges 0 and 2.
    std::vector<size_t> named;
    for (size_t p = 0; p < stmt.loop_vars.size(); ++p)
        if (!stmt.loop_vars[p].empty()) named.push_back(p);
    const int k = static_cast<int>(named.size());
    // With no named variable no bounds are needed, so that case goes on and writes the body once
    // without a loop.
    if (stmt.dim_ranges.empty() && k > 0) {
        std::cerr << "Warning: " << coverage_source_file() << ":" << stmt.line << ": foreach over " << stmt.array
                  << " has no bounds known at compile time and was skipped\n";
        const std::string ind = make_indent(indent);
        return ind + "// foreach over " + stmt.array + " - bounds unknown at compile time\n" + ind +
               "// TODO: Need runtime foreach support";
    }
    for (size_t p : named) scope.local_names.insert(stmt.loop_vars[p]);
    std::string out;
    for (int j = 0; j < k; ++j) {
        const size_t p = named[static_cast<size_t>(j)];
        const std::string& v = stmt.loop_vars[p];
        // A dimension without a range gets 0 to 0, which is one iteration at index 0.
        const auto range = p < stmt.dim_ranges.size() ? stmt.dim_ranges[p] : std::pair<int32_t, int32_t>{0, 0};
        // Both ends are included and the index only counts up, so the range must hold its lower
        // bound first: 0 and 3 run four iterations, while 3 and 0 would run none.
        out += make_indent(indent + j) + "for (int " + v + " = " + std::to_string(range.first) + "; " + v +
               " <= " + std::to_string(range.second) + "; ++" + v + ") {\n";
    }
    out += body_text(stmt.body, indent + k);
    for (size_t p : named) scope.local_names.erase(stmt.loop_vars[p]);
    for (int m = k; m >= 1; --m) out += make_indent(indent + m - 1) + "}\n";
    // The caller adds the newline after a statement, so the last one is dropped here. The text can
    // be empty when no variable is named and the body has no statements, and back() must not be
    // called then.
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace korvel::codegen
