#include "codegen/statements/mixed_bit_writes.hpp"

#include <cctype>
#include <string_view>

#include "codegen/expressions/expression_text.hpp"
#include "korvel/ir/statement_walk.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

bool identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Every identifier of an expression text (more than the names it writes: the
// callers only need a superset).
void insert_identifiers(std::string_view text, std::set<std::string>& out) {
    for (size_t i = 0; i < text.size();) {
        if (!identifier_start(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && identifier_char(text[i])) ++i;
        out.insert(std::string(text.substr(start, i - start)));
    }
}

struct Writes {
    std::set<std::string> blocking;
    // Non-blocking targets: names written whole, names of which a select is written
    // (a bit, a range, a member or an element) and names of which a select of a
    // select is written (bits of an element).
    std::set<std::string> whole;
    std::set<std::string> selected;
    std::set<std::string> selected_twice;
};

// The end of the select that starts at `open` (a "[" or a "."), or npos.
size_t select_end(const std::string& piece, size_t open) {
    if (piece[open] == '.') {
        size_t end = open + 1;
        while (end < piece.size() && identifier_char(piece[end])) ++end;
        return end;
    }
    int depth = 0;
    for (size_t i = open; i < piece.size(); ++i) {
        if (piece[i] == '[') ++depth;
        if (piece[i] == ']' && --depth == 0) return i + 1;
    }
    return std::string::npos;
}

// Records the names a non-blocking target text writes, by how much of them it selects.
void insert_nonblocking_target(const std::string& target, Writes& writes) {
    std::vector<std::string> pieces;
    if (target.size() >= 2 && target.front() == '{' && target.back() == '}')
        pieces = text::split_comma_list(std::string_view(target).substr(1, target.size() - 2), "{[(");
    else
        pieces.push_back(target);
    for (const std::string& piece : pieces) {
        const std::string trimmed = text::trim(piece);
        const size_t open = trimmed.find_first_of("[.");
        if (open == std::string::npos) {
            writes.whole.insert(trimmed);
            continue;
        }
        const std::string base = text::rtrim(std::string_view(trimmed).substr(0, open));
        writes.selected.insert(base);
        const size_t end = select_end(trimmed, open);
        if (end == std::string::npos || trimmed.find_first_of("[.", end) != std::string::npos)
            writes.selected_twice.insert(base);
    }
}

void insert_call_arguments(const std::vector<std::string>& args, std::set<std::string>& out) {
    for (const std::string& arg : args) insert_identifiers(arg, out);
}

// Records what one statement writes; the statements it holds are visited on their own.
void collect(const ir::Statement& statement, Writes& writes) {
    using K = ir::StatementKind;
    switch (statement.kind()) {
    case K::BlockingAssignment:
        insert_identifiers(static_cast<const ir::BlockingAssignment&>(statement).lhs, writes.blocking);
        break;
    case K::NonblockingAssignment:
        insert_nonblocking_target(static_cast<const ir::NonblockingAssignment&>(statement).lhs, writes);
        break;
    case K::TaskCall:
        insert_call_arguments(static_cast<const ir::TaskCallStatement&>(statement).args, writes.blocking);
        break;
    case K::FunctionCall:
        insert_call_arguments(static_cast<const ir::FunctionCallStatement&>(statement).args, writes.blocking);
        break;
    case K::ForLoop: {
        const auto& s = static_cast<const ir::ForLoopStatement&>(statement);
        writes.blocking.insert(s.loop_var);
        insert_identifiers(s.init, writes.blocking);
        insert_identifiers(s.step, writes.blocking);
        break;
    }
    default:
        break;
    }
}

void collect(const ir::StatementList& body, Writes& writes) {
    ir::for_each_statement(body, [&](const ir::Statement& statement) { collect(statement, writes); });
}

bool four_state(const ir::Signal& s) {
    return s.width > 1 && !s.is_associative && !ir::is_floating(s.data_type) && s.data_type != ir::DataType::String &&
           s.data_type != ir::DataType::Chandle;
}

}  // namespace

std::set<std::string> bit_buffered_variables(const ir::Module& module) {
    Writes writes;
    for (const auto& process : module.processes)
        if (process) collect(process->body, writes);
    for (const auto& function : module.functions)
        if (function) collect(function->body, writes);
    std::set<std::string> out;
    for (const std::string& name : writes.selected) {
        const ir::Signal* s = module.find_signal(name);
        if (s == nullptr || !four_state(*s) || !writes.blocking.count(name)) continue;
        // An array's buffer commits whole elements (whole sub-arrays when it has
        // several dimensions): it must remember the bits written once a non-blocking
        // write selects within an element or sub-array.
        const size_t dims = s->unpacked_dims.size();
        if (dims == 0 || (dims <= 3 && writes.selected_twice.count(name) && !writes.whole.count(name)))
            out.insert(name);
    }
    return out;
}

}  // namespace korvel::codegen
