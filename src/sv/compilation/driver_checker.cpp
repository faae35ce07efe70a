/*
 * Finds variables and uwire nets with conflicting drivers, one instance body at a time. A walk
 * over the body's members follows each process through its statements and expressions to the
 * targets it writes, while continuous assignments and gate terminals enter at the expression
 * level. Each variable or net written gets a driver record with its source and constant select
 * prefix. Comparison starts only after the whole body is walked, since a conflicting driver may
 * come from a later member. The records are member state reused for each body, so child bodies are
 * queued until their parent is finished.
 */
#include "sv/compilation/driver_checker.hpp"

#include <algorithm>
#include <optional>

#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

namespace {

// Tries the attached constant first, then the forms that can still be known without one: a
// literal, a conversion around a constant, or a named value. An empty result means the index is
// not static, and collect_lvalue then ends the prefix there, which widens the driver to everything
// below that point.
std::optional<int64_t> constant_index(const Expression& expr) {
    const ConstantValue* value = expr.get_constant();
    if (value && value->is_integer()) return value->integer().as_int64();
    // Literals carry their value themselves rather than an attached constant.
    if (auto* literal = expr.as_if<IntegerLiteral>()) return literal->value().as_int64();
    if (auto* conv = expr.as_if<ConversionExpression>()) return constant_index(conv->operand());
    // Parameters, genvars of generate entries included, have their values.
    if (auto* named = expr.as_if<NamedValueExpression>()) {
        const ConstantValue* v = named->symbol_value();
        if (v && v->is_integer()) return v->integer().as_int64();
    }
    return std::nullopt;
}

// Other procedure kinds, such as initial and plain always, are left out because several of them
// may write the same variable without a conflict.
bool is_always_kind(ProceduralBlockKind kind) {
    return kind == ProceduralBlockKind::AlwaysComb || kind == ProceduralBlockKind::AlwaysLatch ||
           kind == ProceduralBlockKind::AlwaysFF;
}

}  // namespace

void DriverChecker::check(const InstanceBodySymbol& body) {
    child_bodies_.clear();
    order_.clear();
    drivers_.clear();
    collect_scope(body);
    report();
    // The queue is moved to a local because the recursive check clears and refills child_bodies_,
    // which would break a loop running over the member itself.
    std::vector<const InstanceBodySymbol*> children = std::move(child_bodies_);
    for (const InstanceBodySymbol* child : children) check(*child);
}

void DriverChecker::collect_scope(const Scope& scope) {
    for (const Symbol* member : scope.members()) {
        if (auto* proc = member->as_if<ProceduralBlockSymbol>()) {
            ProceduralBlockKind kind = proc->procedure_kind();
            // The process symbol is the identity of the driver: every write found below it carries
            // this same source, so a process never conflicts with itself.
            CurrentSource source{proc, is_always_kind(kind) ? SourceKind::AlwaysProcess : SourceKind::Procedural,
                                 to_string(kind)};
            if (const Statement* stmt = proc->get_body()) collect_statement(*stmt, source);
        } else if (auto* assign = member->as_if<ContinuousAssignSymbol>()) {
            if (const Expression* expr = assign->get_assignment())
                collect_expression(*expr, CurrentSource{assign, SourceKind::Continuous, {}});
        } else if (auto* gate = member->as_if<PrimitiveInstanceSymbol>()) {
            // Output terminals are bound as assignments to the connected net.
            for (const Expression* terminal : gate->get_port_connections()) {
                if (terminal && terminal->kind == ExpressionKind::Assignment)
                    collect_expression(*terminal, CurrentSource{gate, SourceKind::Continuous, {}});
            }
        } else if (auto* inst = member->as_if<InstanceSymbol>()) {
            // A child instance is only queued. Its members belong to another body and must not mix
            // with the drivers gathered here.
            child_bodies_.push_back(&inst->body());
        } else if (member->is_scope() && member->kind != SymbolKind::Subroutine &&
                   member->kind != SymbolKind::InstanceBody) {
            // Nested scopes such as generate blocks add to the same driver map, so a write inside
            // one can conflict with a write outside it.
            collect_scope(*member->as_scope());
        }
    }
}

void DriverChecker::collect_statement(const Statement& stmt, const CurrentSource& source) {
    // Both helpers accept null, which lets optional parts such as a missing else branch or a
    // return without a value be passed on unchecked.
    auto sub = [&](const Statement* s) {
        if (s) collect_statement(*s, source);
    };
    auto expr = [&](const Expression* e) {
        if (e) collect_expression(*e, source);
    };
    switch (stmt.kind) {
        case StatementKind::List:
            for (const Statement* s : stmt.as<StatementList>().list()) sub(s);
            break;
        case StatementKind::Block: sub(&stmt.as<BlockStatement>().body()); break;
        case StatementKind::ExpressionStatement: expr(&stmt.as<ExpressionStatement>().expr()); break;
        case StatementKind::Return: expr(stmt.as<ReturnStatement>().expr()); break;
        case StatementKind::Conditional: {
            const auto& cond = stmt.as<ConditionalStatement>();
            for (const auto& c : cond.conditions()) expr(c.expr);
            sub(&cond.if_true());
            sub(cond.if_false());
            break;
        }
        case StatementKind::Case: {
            const auto& cs = stmt.as<CaseStatement>();
            expr(&cs.expr());
            for (const auto& item : cs.items()) sub(item.stmt);
            sub(cs.default_case());
            break;
        }
        case StatementKind::ForLoop: {
            const auto& loop = stmt.as<ForLoopStatement>();
            // Initializers and steps are walked because they write: in "for (i = 0; i < 4; i++)"
            // both i = 0 and i++ make the process a driver of i.
            for (const Expression* e : loop.initializers()) expr(e);
            for (const Expression* e : loop.steps()) expr(e);
            sub(&loop.body());
            break;
        }
        case StatementKind::RepeatLoop: sub(&stmt.as<RepeatLoopStatement>().body()); break;
        case StatementKind::WhileLoop: sub(&stmt.as<WhileLoopStatement>().body()); break;
        case StatementKind::DoWhileLoop: sub(&stmt.as<DoWhileLoopStatement>().body()); break;
        case StatementKind::ForeverLoop: sub(&stmt.as<ForeverLoopStatement>().body()); break;
        case StatementKind::ForeachLoop: sub(&stmt.as<ForeachLoopStatement>().body()); break;
        case StatementKind::Timed: sub(&stmt.as<TimedStatement>().stmt()); break;
        case StatementKind::Wait: sub(&stmt.as<WaitStatement>().stmt()); break;
        case StatementKind::ImmediateAssertion: {
            const auto& a = stmt.as<ImmediateAssertionStatement>();
            sub(a.if_true());
            sub(a.if_false());
            break;
        }
        // The statement wraps an ordinary assignment expression, so its target is recorded with
        // the enclosing process as source and counts as procedural, not continuous.
        case StatementKind::ProceduralAssign:
            expr(&stmt.as<ProceduralAssignStatement>().assignment());
            break;
        default: break;
    }
}

void DriverChecker::collect_expression(const Expression& expr, const CurrentSource& source) {
    switch (expr.kind) {
        case ExpressionKind::Assignment: {
            const auto& assign = expr.as<AssignmentExpression>();
            // Only the left side is a target. The right side is still searched because it can hold
            // writes of its own, as in a = b++, which drives both a and b.
            collect_lvalue(assign.left(), source);
            collect_expression(assign.right(), source);
            break;
        }
        case ExpressionKind::UnaryOp: {
            const auto& unary = expr.as<UnaryExpression>();
            UnaryOperator op = unary.op();
            // Increments and decrements write their operand in place without an Assignment node,
            // so the operand goes straight to collect_lvalue. Other unary operators only read
            // theirs.
            if (op == UnaryOperator::Preincrement || op == UnaryOperator::Predecrement ||
                op == UnaryOperator::Postincrement || op == UnaryOperator::Postdecrement)
                collect_lvalue(unary.operand(), source);
            else
                collect_expression(unary.operand(), source);
            break;
        }
        case ExpressionKind::BinaryOp:
            collect_expression(expr.as<BinaryExpression>().left(), source);
            collect_expression(expr.as<BinaryExpression>().right(), source);
            break;
        case ExpressionKind::ConditionalOp:
            collect_expression(expr.as<ConditionalExpression>().left(), source);
            collect_expression(expr.as<ConditionalExpression>().right(), source);
            break;
        case ExpressionKind::Conversion: collect_expression(expr.as<ConversionExpression>().operand(), source); break;
        case ExpressionKind::Concatenation:
            for (const Expression* op : expr.as<ConcatenationExpression>().operands())
                if (op) collect_expression(*op, source);
            break;
        case ExpressionKind::Call:
            // Output and inout arguments are Assignment nodes among the arguments; the
            // subroutine body itself is not a driver of the caller's variables.
            for (const Expression* arg : expr.as<CallExpression>().arguments())
                if (arg) collect_expression(*arg, source);
            break;
        default: break;
    }
}

void DriverChecker::collect_lvalue(const Expression& lvalue, const CurrentSource& source) {
    // Each operand is a separate target with its own prefix and location: {c, s[3:0]} = x records
    // one driver for c and another for s limited to bits 0 to 3.
    if (auto* concat = lvalue.as_if<ConcatenationExpression>()) {
        for (const Expression* op : concat->operands())
            if (op) collect_lvalue(*op, source);
        return;
    }
    if (auto* stream = lvalue.as_if<StreamingConcatenationExpression>()) {
        for (const auto& s : stream->streams())
            if (s.operand) collect_lvalue(*s.operand, source);
        return;
    }
    // Walk down to the named value, recording the selects from the outside in.
    std::vector<const Expression*> chain;
    const Expression* cur = &lvalue;
    while (true) {
        if (auto* es = cur->as_if<ElementSelectExpression>()) {
            chain.push_back(cur);
            cur = &es->value();
        } else if (auto* rs = cur->as_if<RangeSelectExpression>()) {
            chain.push_back(cur);
            cur = &rs->value();
        } else if (auto* ma = cur->as_if<MemberAccessExpression>()) {
            chain.push_back(cur);
            cur = &ma->value();
        } else {
            break;
        }
    }
    auto* named = cur->as_if<NamedValueExpression>();
    // A target that does not end at a named variable or net is dropped without a record.
    if (!named || !named->symbol()) return;
    auto* symbol = named->symbol()->as_if<ValueSymbol>();
    if (!symbol || !(symbol->kind == SymbolKind::Variable || symbol->kind == SymbolKind::Net)) return;

    Driver driver{source.symbol, source.kind, source.process_name, {}, lvalue.source_range().start};
    // The prefix stops at the first select that is not constant.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Expression& step = **it;
        if (auto* es = step.as_if<ElementSelectExpression>()) {
            auto index = constant_index(es->selector());
            // This leaves the loop, not just the step. With i not constant, m[1][i][0] keeps only
            // 1..1, because a later constant index says nothing once an earlier one is unknown.
            if (!index) break;
            driver.prefix.push_back({{}, *index, *index});
        } else if (auto* rs = step.as_if<RangeSelectExpression>()) {
            auto left = constant_index(rs->left());
            auto right = constant_index(rs->right());
            if (!left || !right) break;
            PrefixStep range;
            // All three forms become an inclusive range with low <= high for a positive width,
            // whichever way the vector is declared. [7:4], [4+:4] and [7-:4] each give 4..7; in
            // the indexed forms the right operand is a width, hence the 1.
            switch (rs->selection_kind()) {
                case RangeSelectionKind::Simple:
                    range.low = std::min(*left, *right);
                    range.high = std::max(*left, *right);
                    break;
                case RangeSelectionKind::IndexedUp:
                    range.low = *left;
                    range.high = *left + *right - 1;
                    break;
                case RangeSelectionKind::IndexedDown:
                    range.low = *left - *right + 1;
                    range.high = *left;
                    break;
            }
            driver.prefix.push_back(range);
        } else {
            driver.prefix.push_back({step.as<MemberAccessExpression>().member_name(), 0, 0});
        }
    }
    auto [it, inserted] = drivers_.try_emplace(symbol);
    // The symbol joins order_ only on its first driver, so it is reported once and in the order
    // the walk met it.
    if (inserted) order_.push_back(symbol);
    it->second.push_back(std::move(driver));
}

// Compares the prefixes step by step over their common length; one step that is provably apart
// settles it. Ranges 0..3 and 4..7 are disjoint, while 0..4 and 4..7 share bit 4. A shorter prefix
// covers all that lies below it, so an empty one, meaning a write to the whole symbol or through a
// variable index, overlaps everything.
bool DriverChecker::overlaps(const std::vector<PrefixStep>& a, const std::vector<PrefixStep>& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        bool a_member = !a[i].member.empty();
        bool b_member = !b[i].member.empty();
        if (a_member != b_member) return true;  // differently shaped prefixes: assume overlap
        if (a_member) {
            if (a[i].member != b[i].member) return false;
        } else if (a[i].high < b[i].low || b[i].high < a[i].low) {
            return false;
        }
    }
    return true;
}

void DriverChecker::report() {
    // Iterating order_ rather than the map keeps the diagnostics in a stable order, since the map
    // is hashed on pointers.
    for (const ValueSymbol* symbol : order_) check_symbol(*symbol, drivers_[symbol]);
}

void DriverChecker::check_symbol(const ValueSymbol& symbol, const std::vector<Driver>& drivers) {
    const auto* net = symbol.as_if<NetSymbol>();
    if (net && net->net_kind() != NetKind::UWire) return;
    // Each driver is compared with all those collected before it, and the first conflict ends the
    // search, which gives at most one diagnostic per symbol.
    for (size_t i = 1; i < drivers.size(); ++i) {
        const Driver& later = drivers[i];
        for (size_t j = 0; j < i; ++j) {
            const Driver& earlier = drivers[j];
            if (earlier.source == later.source || !overlaps(earlier.prefix, later.prefix)) continue;
            bool later_cont = later.kind == SourceKind::Continuous;
            bool earlier_cont = earlier.kind == SourceKind::Continuous;
            if (net) {
                if (!later_cont || !earlier_cont) continue;  // procedural writes to nets are reported elsewhere
                // add_note returns the diagnostic itself, so the name streamed afterwards fills
                // the main message and not the note.
                compilation_.add_diag(DiagCode::MultipleUWireDrivers, later.location)
                    .add_note(DiagCode::NoteOtherDriver, earlier.location) << symbol.name;
                return;
            }
            // This test must come before the continuous ones: always_comb against an assign is
            // reported as an always conflict, not as a mixed one. If both sides are such
            // processes, the earlier one is named.
            if (earlier.kind == SourceKind::AlwaysProcess || later.kind == SourceKind::AlwaysProcess) {
                const Driver& always = earlier.kind == SourceKind::AlwaysProcess ? earlier : later;
                compilation_.add_diag(DiagCode::MultipleAlwaysDrivers, later.location)
                        .add_note(DiagCode::NoteOtherDriver, earlier.location)
                    << symbol.name << always.process_name;
                return;
            }
            if (later_cont && earlier_cont) {
                compilation_.add_diag(DiagCode::MultipleContinuousDrivers, later.location)
                        .add_note(DiagCode::NoteOtherDriver, earlier.location)
                    << symbol.name;
                return;
            }
            // Two plain procedural drivers match none of the branches, so the search simply goes
            // on to the next pair.
            if (later_cont != earlier_cont) {
                compilation_.add_diag(DiagCode::MixedContinuousProcedural, later.location)
                        .add_note(DiagCode::NoteOtherDriver, earlier.location)
                    << symbol.name;
                return;
            }
        }
    }
}

}  // namespace korvel::sv
