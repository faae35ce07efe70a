/*
 * Reports conversions that stopped part way on standard error, and gathers loop variable names by
 * walking a statement tree. The walk recurses into nested statements and adds to the caller's set
 * without clearing it, so one set can serve several trees and repeated names merge.
 */
#include "frontend/conversion_state.hpp"

#include <iostream>

#include "sv/binding/statement.hpp"

namespace korvel::frontend {

void report_partial_conversion(const char* kind, const std::string& name, const std::exception& error) {
    std::cerr << "WARNING: " << kind << " '" << name << "' is converted only in part: " << error.what() << std::endl;
}

void collect_for_loop_var_names(const sv::Statement& statement, std::set<std::string>& names) {
    using sv::StatementKind;
    // The kind is checked before each downcast. For a loop over i whose body is a loop over j, the
    // outer call inserts i and the recursion into the body inserts j.
    switch (statement.kind) {
    case StatementKind::List:
        for (const sv::Statement* s : statement.as<sv::StatementList>().list()) {
            if (s != nullptr) collect_for_loop_var_names(*s, names);
        }
        break;
    case StatementKind::Block:
        collect_for_loop_var_names(statement.as<sv::BlockStatement>().body(), names);
        break;
    case StatementKind::Conditional: {
        const auto& c = statement.as<sv::ConditionalStatement>();
        collect_for_loop_var_names(c.if_true(), names);
        // The else branch is a pointer that is null when absent, unlike the true branch, which is
        // a reference.
        if (c.if_false() != nullptr) collect_for_loop_var_names(*c.if_false(), names);
        break;
    }
    case StatementKind::Case: {
        const auto& c = statement.as<sv::CaseStatement>();
        for (const auto& item : c.items()) {
            if (item.stmt != nullptr) collect_for_loop_var_names(*item.stmt, names);
        }
        // The default branch is held apart from the items, so it needs its own visit.
        if (c.default_case() != nullptr) collect_for_loop_var_names(*c.default_case(), names);
        break;
    }
    case StatementKind::ForLoop: {
        const auto& f = statement.as<sv::ForLoopStatement>();
        for (const sv::LocalVariable* v : f.loop_vars()) {
            if (v != nullptr) names.insert(std::string(v->name));
        }
        collect_for_loop_var_names(f.body(), names);
        break;
    }
    case StatementKind::ForeachLoop: {
        const auto& f = statement.as<sv::ForeachLoopStatement>();
        // A skipped dimension has no variable: foreach (a[i,,k]) adds i and k and passes over the
        // middle one.
        for (const auto& dim : f.loop_dims()) {
            if (dim.loop_var != nullptr) names.insert(std::string(dim.loop_var->name));
        }
        collect_for_loop_var_names(f.body(), names);
        break;
    }
    case StatementKind::RepeatLoop:
        collect_for_loop_var_names(statement.as<sv::RepeatLoopStatement>().body(), names);
        break;
    case StatementKind::WhileLoop:
        collect_for_loop_var_names(statement.as<sv::WhileLoopStatement>().body(), names);
        break;
    case StatementKind::DoWhileLoop:
        collect_for_loop_var_names(statement.as<sv::DoWhileLoopStatement>().body(), names);
        break;
    // Statements without a case end the walk here, so a loop nested below one of them adds no
    // name.
    default:
        break;
    }
}

}  // namespace korvel::frontend
