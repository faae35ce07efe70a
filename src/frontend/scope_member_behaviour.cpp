// Behavioural members: procedural blocks become processes ("proc_N"), continuous assignments
// become continuous assignments (gates: scope_member_gates.cpp), subroutines become functions or DPI
// imports, and package imports become import records.
#include <memory>
#include <string>
#include <vector>

#include "frontend/assignment_target_text.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/process_extraction.hpp"
#include "frontend/scope_member_collection.hpp"
#include "frontend/scope_member_internal.hpp"
#include "frontend/subroutine_conversion.hpp"
#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

// Converts one member per call and appends the result to the module held by the walk, which also
// carries the conversion context and the running process number. Procedural blocks pass their
// bodies to the process extraction, while continuous assignments are stored both as text and as
// expression trees. Subroutines and imports are sorted by form into their own records. The fork
// search descends through statement lists and sequential blocks, and ends at the first block of
// another kind.
bool contains_fork(const sv::Statement& statement) {
    if (const auto* list = statement.as_if<sv::StatementList>()) {
        for (const sv::Statement* item : list->list()) {
            if (item && contains_fork(*item)) return true;
        }
        return false;
    }
    if (const auto* block = statement.as_if<sv::BlockStatement>()) {
        if (block->block_kind() != sv::StatementBlockKind::Sequential) return true;
        return contains_fork(block->body());
    }
    return false;
}

namespace scope_members {
namespace {

ir::ProcessKind process_kind(sv::ProceduralBlockKind kind) {
    switch (kind) {
        case sv::ProceduralBlockKind::Initial: return ir::ProcessKind::Initial;
        case sv::ProceduralBlockKind::AlwaysComb: return ir::ProcessKind::AlwaysComb;
        case sv::ProceduralBlockKind::AlwaysLatch: return ir::ProcessKind::AlwaysLatch;
        case sv::ProceduralBlockKind::AlwaysFF: return ir::ProcessKind::AlwaysFF;
        case sv::ProceduralBlockKind::Final:
        case sv::ProceduralBlockKind::Always:
        default: return ir::ProcessKind::Always;
    }
}

}  // namespace

void collect_procedural_block(const MemberWalk& walk, const sv::ProceduralBlockSymbol& block) {
    // The number is taken before the body is looked at, so a block without a body still uses one
    // up and is still added, with empty lists. A counter at 0 names this block proc_0 and leaves 1
    // for the next.
    const int number = walk.process_counter++;
    auto process = std::make_unique<ir::Process>("proc_" + std::to_string(number), process_kind(block.procedure_kind()));
    if (const sv::Statement* body = block.get_body()) {
        // The search runs on the bound body because extraction dissolves the blocks that would
        // show a fork.
        if (block.procedure_kind() == sv::ProceduralBlockKind::Initial) process->has_fork = contains_fork(*body);
        extract_process_statements(walk.context, *process, *body);
    }
    walk.module.processes.push_back(std::move(process));
}

void collect_continuous_assign(const MemberWalk& walk, const sv::ContinuousAssignSymbol& assign) {
    const sv::Expression* expr = assign.get_assignment();
    const auto* assignment = expr ? expr->as_if<sv::AssignmentExpression>() : nullptr;
    // Without a bound assignment expression there is nothing to record, and the member is dropped.
    if (!assignment) return;
    ir::ExprPtr lhs_tree = build_target_tree(walk.context, assignment->left());
    // The right side gets a tree only if the target has one, so a record never holds a value tree
    // alone. The text is still produced in that case, with a null tree passed in.
    ir::ExprPtr rhs_tree = lhs_tree ? build_expression_tree(walk.context, assignment->right()) : nullptr;
    // The text helpers read the trees, so the record must be built before the trees are moved into
    // it. The width is that of the target: 8 for a logic [7:0] target, and 1 for a type that is
    // not integral.
    ir::ContinuousAssign record{target_text(walk.context, assignment->left(), lhs_tree),
                                value_text(walk.context, assignment->right(), rhs_tree),
                                integral_width_or(assignment->left().type(), 1)};
    record.lhs_tree = std::move(lhs_tree);
    record.rhs_tree = std::move(rhs_tree);
    walk.module.add_continuous_assign(std::move(record));
}

void collect_subroutine(const MemberWalk& walk, const sv::SubroutineSymbol& subroutine) {
    if (subroutine.is_dpi_import()) {
        if (std::unique_ptr<ir::DPIImport> import = convert_subroutine_to_dpi_import(subroutine)) {
            walk.module.dpi_imports.push_back(std::move(*import));
        }
        // Returning even when the conversion gave null keeps a DPI import from being converted as
        // an ordinary function.
        return;
    }
    if (std::unique_ptr<ir::Function> function = convert_subroutine_to_function(walk.context, subroutine)) {
        walk.module.functions.push_back(std::move(function));
    }
}

// An import of p::* gives the record (p, *, true), and p::x gives (p, x, false). The cast below
// relies on the caller passing only these two import kinds.
void collect_import(const MemberWalk& walk, const sv::Symbol& import) {
    if (const auto* wildcard = import.as_if<sv::WildcardImportSymbol>()) {
        walk.module.imports.push_back(ir::Import{std::string(wildcard->package_name()), "*", true});
        return;
    }
    const auto& explicit_import = import.as<sv::ExplicitImportSymbol>();
    walk.module.imports.push_back(ir::Import{std::string(explicit_import.package_name()),
                                             std::string(explicit_import.import_name()), false});
}

}  // namespace scope_members
}  // namespace korvel::frontend
