// Process bodies: the leading event controls become the sensitivity list, the rest becomes the
// statement list, with begin-end blocks dissolved into it.
#include "frontend/process_extraction.hpp"

#include <set>
#include <string>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/statement_converter.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Fills the sensitivity and body lists of the process passed in, appending in source order. The
// entry point peels timing controls off the front of a body and hands each to the event recorder,
// then walks what remains, calling itself for a block so that nested statements land in the same
// flat list. Sensitivity entries are keyed by their signal text, so the recorder searches the
// existing entries before adding one. An event without an edge is recorded as level sensitive.
ir::EdgeType edge_type(EdgeKind edge) {
    switch (edge) {
        case EdgeKind::PosEdge:
            return ir::EdgeType::Posedge;
        case EdgeKind::NegEdge:
            return ir::EdgeType::Negedge;
        case EdgeKind::BothEdges:
            return ir::EdgeType::BothEdges;
        case EdgeKind::None:
            break;
    }
    return ir::EdgeType::Level;
}

void record_timing(ConversionContext& context, ir::Process& process, const TimingControl& timing) {
    if (auto* event = timing.as_if<SignalEventControl>()) {
        extract_signal_event(context, process, *event);
        return;
    }
    if (auto* list = timing.as_if<EventListControl>()) {
        for (const TimingControl* item : list->events()) {
            // List entries that are null or not signal events are passed over, and the remaining
            // ones are still recorded.
            if (auto* event = item ? item->as_if<SignalEventControl>() : nullptr)
                extract_signal_event(context, process, *event);
        }
    }
    // Delays, the implicit event control (@*), repeated events and cycle delays record nothing.
}

// The match is by name alone; a statement that is not a variable declaration is never skipped.
bool is_skipped_declaration(const Statement& statement, const std::set<std::string>& loop_vars) {
    auto* decl = statement.as_if<VariableDeclStatement>();
    return decl && loop_vars.count(std::string(decl->variable().name)) != 0;
}

void append_statement(ConversionContext& context, ir::Process& process, const Statement& statement) {
    const SourceManager* source_manager = context.source_manager();
    std::unique_ptr<ir::Statement> converted = convert_statement_impl(context, statement);
    // A null result adds nothing to the body, so one source statement need not give one entry.
    if (!converted) return;
    const SourceLocation start = statement.source_range().start;
    if (source_manager && start.valid()) converted->line = source_manager->get_line_number(start);
    process.body.push_back(std::move(converted));
}

}  // namespace

void extract_process_statements(ConversionContext& context, ir::Process& process, const Statement& statement) {
    const Statement* current = &statement;
    // Controls can be stacked, so the loop runs until the statement is no longer a timed one; only
    // then is its kind examined.
    while (auto* timed = current->as_if<TimedStatement>()) {
        record_timing(context, process, timed->timing());
        current = &timed->stmt();
    }

    // Names are gathered from the whole remaining statement before any item is visited, because
    // the skip test needs the full set from the first item on. Each recursive call builds its own
    // set.
    std::set<std::string> loop_vars;
    collect_for_loop_var_names(*current, loop_vars);

    switch (current->kind) {
        case StatementKind::Block:
            extract_process_statements(context, process, current->as<BlockStatement>().body());
            return;
        case StatementKind::List:
            for (const Statement* item : current->as<sv::StatementList>().list()) {
                if (!item || is_skipped_declaration(*item, loop_vars)) continue;
                if (item->kind == StatementKind::Block)
                    extract_process_statements(context, process, *item);
                else
                    append_statement(context, process, *item);
            }
            return;
        // A body without begin-end arrives here as a single statement and gets the same
        // declaration test as a list item.
        default:
            if (is_skipped_declaration(*current, loop_vars)) return;
            append_statement(context, process, *current);
            return;
    }
}

void extract_signal_event(ConversionContext& context, ir::Process& process, const SignalEventControl& event) {
    ir::ExprPtr tree = build_expression_tree(context, event.expr());
    std::string text = value_text(context, event.expr(), tree);
    const ir::EdgeType edge = edge_type(event.edge());
    for (ir::SensitivityItem& item : process.sensitivity) {
        if (item.signal != text) continue;
        // With posedge clk already stored, a negedge clk turns that entry into BothEdges, while a
        // second posedge clk changes nothing. Either way no second entry is added.
        if (item.edge != edge) item.edge = ir::EdgeType::BothEdges;
        return;
    }
    uint32_t line = 0;
    const SourceLocation start = event.expr().source_range().start;
    if (context.source_manager() && start.valid()) line = context.source_manager()->get_line_number(start);
    process.sensitivity.push_back(ir::SensitivityItem{std::move(text), edge, std::move(tree), line});
}

}  // namespace korvel::frontend
