/*
 * Walks a module's continuous assignments and process bodies and files the non-empty expression
 * texts it meets under the places where they occur. ExpressionCollector recurses through nested
 * statements and lengthens a location prefix on the way down, so a location reads as a path.
 * CommonSubexprEliminator starts a fresh collector for each query and treats a text with two or
 * more locations as common. Its optimize turns the result into counters, while
 * find_common_subexpressions returns the texts themselves.
 */
#include "optimization/common_subexpr_eliminator.hpp"

#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

void ExpressionCollector::add_expression(const std::string& text, const std::string& location) {
    // Without this, unrelated statements that lack an expression would share the empty text and
    // count as common.
    if (text.empty()) return;
    expressions_[text].push_back(location);
    ++count_;
}

void ExpressionCollector::collect_body(const ir::StatementList& body, const std::string& location) {
    for (const auto& statement : body) {
        // Null entries are skipped. The statements of one body share its location, so two blocking
        // assignments to x in one body record the same location twice.
        if (statement) collect_from_statement(*statement, location);
    }
}

void ExpressionCollector::collect_from_module(const ir::Module& module) {
    for (const auto& assign : module.continuous_assigns) {
        // The target goes only into the location; its text is not recorded as an expression.
        add_expression(assign.rhs, "cont_assign:" + assign.lhs);
    }
    for (const auto& process : module.processes) {
        if (process) collect_body(process->body, "proc:" + process->name);
    }
}

void ExpressionCollector::collect_from_statement(const ir::Statement& statement, const std::string& prefix) {
    using Kind = ir::StatementKind;
    // kind() selects the static_cast, which has no runtime check, so a statement must report the
    // kind of its actual class. Nested bodies come back here through collect_body with a longer
    // prefix.
    switch (statement.kind()) {
    case Kind::BlockingAssignment: {
        const auto& assign = static_cast<const ir::BlockingAssignment&>(statement);
        add_expression(assign.rhs, prefix + ":blocking:" + assign.lhs);
        break;
    }
    case Kind::NonblockingAssignment: {
        const auto& assign = static_cast<const ir::NonblockingAssignment&>(statement);
        add_expression(assign.rhs, prefix + ":nonblocking:" + assign.lhs);
        break;
    }
    case Kind::If: {
        const auto& branch = static_cast<const ir::IfStatement&>(statement);
        add_expression(branch.condition, prefix + ":if_cond");
        collect_body(branch.then_body, prefix + ":then");
        if (!branch.else_body.empty()) collect_body(branch.else_body, prefix + ":else");
        break;
    }
    case Kind::Case: {
        const auto& choice = static_cast<const ir::CaseStatement&>(statement);
        add_expression(choice.selector, prefix + ":case_sel");
        for (std::size_t i = 0; i < choice.items.size(); ++i) {
            // The index keeps the items apart: the second item of a case in process p gets
            // proc:p:case_item_1.
            collect_body(choice.items[i].body, prefix + ":case_item_" + std::to_string(i));
        }
        if (!choice.default_body.empty()) collect_body(choice.default_body, prefix + ":case_default");
        break;
    }
    case Kind::ForLoop: {
        const auto& loop = static_cast<const ir::ForLoopStatement&>(statement);
        add_expression(loop.init, prefix + ":for_init");
        add_expression(loop.condition, prefix + ":for_cond");
        add_expression(loop.step, prefix + ":for_step");
        collect_body(loop.body, prefix + ":for_body");
        break;
    }
    case Kind::WhileLoop: {
        const auto& loop = static_cast<const ir::WhileLoopStatement&>(statement);
        add_expression(loop.condition, prefix + ":while_cond");
        collect_body(loop.body, prefix + ":while_body");
        break;
    }
    case Kind::RepeatLoop: {
        const auto& loop = static_cast<const ir::RepeatLoopStatement&>(statement);
        add_expression(loop.count, prefix + ":repeat_count");
        collect_body(loop.body, prefix + ":repeat_body");
        break;
    }
    case Kind::ForeverLoop:
        collect_body(static_cast<const ir::ForeverLoopStatement&>(statement).body, prefix + ":forever_body");
        break;
    case Kind::DoWhileLoop: {
        const auto& loop = static_cast<const ir::DoWhileLoopStatement&>(statement);
        collect_body(loop.body, prefix + ":dowhile_body");
        // The condition is recorded after the body, in the order a do-while runs; this affects
        // just the order of locations under a shared text.
        add_expression(loop.condition, prefix + ":dowhile_cond");
        break;
    }
    case Kind::ForeachLoop:
        collect_body(static_cast<const ir::ForeachLoopStatement&>(statement).body, prefix + ":foreach_body");
        break;
    case Kind::Return:
        add_expression(static_cast<const ir::ReturnStatement&>(statement).value, prefix + ":return");
        break;
    default:
        // Break, continue, declarations and calls record nothing; the IR has no
        // statement class for wait, so no wait statement can reach this walk.
        break;
    }
}

std::uint64_t CommonSubexprEliminator::optimize(ir::Module& module) {
    if (!enabled_) return 0;
    // The statistics describe the latest enabled run, so they restart here; temp_counter_ does not
    // and keeps growing by one for each common text.
    total_expressions_ = 0;
    redundant_occurrences_ = 0;
    common_expressions_ = 0;
    ExpressionCollector collector;
    collector.collect_from_module(module);
    total_expressions_ = collector.count();
    std::uint64_t redundant = 0;
    for (const auto& [text, locations] : collector.expressions()) {
        if (locations.size() < 2) continue;
        generate_temporary_name("expr");
        ++common_expressions_;
        // One occurrence has to stay to compute the value. With a text at three places, another at
        // two and a third at one, the total is 6, the common count 2 and the redundant count 2 + 1
        // = 3.
        redundant += locations.size() - 1;
    }
    redundant_occurrences_ = redundant;
    return redundant;
}

ExpressionLocations CommonSubexprEliminator::find_common_subexpressions(const ir::Module& module) const {
    ExpressionCollector collector;
    collector.collect_from_module(module);
    ExpressionLocations common;
    for (const auto& [text, locations] : collector.expressions()) {
        if (locations.size() >= 2) common.emplace(text, locations);
    }
    return common;
}

std::string CommonSubexprEliminator::compute_expression_hash(const std::string& first, const std::string& second,
                                                             const std::string& third) const {
    return first + "_" + second + "_" + third;
}

std::string CommonSubexprEliminator::generate_temporary_name(const std::string& base) {
    return "_cse_" + base + "_" + std::to_string(temp_counter_++);
}

}  // namespace korvel::codegen
