/*
 * Walks nested statement lists without the caller knowing the statement classes. Both walkers
 * recurse through nested_bodies, which maps a statement to the lists it holds; one reports
 * statements, the other the lists. They go parent first, in list order, and skip null entries.
 */
#include "korvel/ir/statement_walk.hpp"

#include "korvel/ir/statements.hpp"

namespace korvel::ir {

namespace {

// Loop must be the class that belongs to statement.kind(), because the cast is unchecked. The
// pointer refers into the statement and lasts no longer than it.
template <typename Loop>
std::vector<const StatementList*> loop_body(const Statement& statement) {
    return {&static_cast<const Loop&>(statement).body};
}

}  // namespace

std::vector<const StatementList*> nested_bodies(const Statement& statement) {
    switch (statement.kind()) {
    case StatementKind::If: {
        const auto& s = static_cast<const IfStatement&>(statement);
        return {&s.then_body, &s.else_body};
    }
    case StatementKind::Case: {
        const auto& s = static_cast<const CaseStatement&>(statement);
        std::vector<const StatementList*> out;
        // One slot per item plus the default: two items give three bodies, with the default last
        // even when it is empty.
        out.reserve(s.items.size() + 1);
        for (const CaseItem& item : s.items) out.push_back(&item.body);
        out.push_back(&s.default_body);
        return out;
    }
    case StatementKind::ForLoop: return loop_body<ForLoopStatement>(statement);
    case StatementKind::WhileLoop: return loop_body<WhileLoopStatement>(statement);
    case StatementKind::RepeatLoop: return loop_body<RepeatLoopStatement>(statement);
    case StatementKind::ForeverLoop: return loop_body<ForeverLoopStatement>(statement);
    case StatementKind::DoWhileLoop: return loop_body<DoWhileLoopStatement>(statement);
    case StatementKind::ForeachLoop: return loop_body<ForeachLoopStatement>(statement);
    // Both walkers treat a kind without a case as a leaf, so a new statement class with a body
    // needs one here.
    default: return {};
    }
}

void for_each_statement(const StatementList& body, const std::function<void(const Statement&)>& visit) {
    for (const auto& statement : body) {
        if (!statement) continue;
        visit(*statement);
        for (const StatementList* nested : nested_bodies(*statement)) for_each_statement(*nested, visit);
    }
}

void for_each_body(const StatementList& body, const std::function<void(const StatementList&)>& visit) {
    visit(body);
    for (const auto& statement : body) {
        if (!statement) continue;
        for (const StatementList* nested : nested_bodies(*statement)) for_each_body(*nested, visit);
    }
}

}  // namespace korvel::ir
