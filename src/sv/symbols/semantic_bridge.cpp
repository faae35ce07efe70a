// The symbol layer's calls into binding and evaluation. Every tree is bound in the
// compilation's BindEnvironment (so it lives as long as the compilation and its diagnostics are
// the compilation's), with a ScopeNameResolver over the scope the syntax was written in.
#include "sv/symbols/semantic_bridge.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "sv/binding/binder.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/binding/statement.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/eval/constant_evaluator.hpp"
#include "sv/eval/message_format.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

BindEnvironment& environment_of(const Scope& scope) { return scope.compilation().bind_environment(); }

// Names as seen from `location` in `scope`; owned by the environment because bound subroutine
// descriptions and local scopes may refer to it after the call.
const ScopeNameResolver& resolver(const Scope& scope, LookupLocation location) {
    BindEnvironment& env = environment_of(scope);
    return env.make<ScopeNameResolver>(env, scope, location);
}

BindContext context_in(const Scope& scope, LookupLocation location, BindFlags flags = BindFlags::None) {
    return BindContext(environment_of(scope), resolver(scope, location), flags);
}

// The description of a subroutine as the binder knows it (one per symbol in the environment).
const SubroutineInfo& subroutine_info_of(const SubroutineSymbol& subroutine) {
    BindEnvironment& env = environment_of(subroutine);
    ScopeNameResolver names(env, subroutine);
    return names.subroutine_info(subroutine);
}

// Default value of a formal argument: bound once by the environment, shared with calls that
// use it, so its problems are reported once.
const Expression* bind_argument_default(const FormalArgumentSymbol& argument) {
    const Scope* scope = argument.get_parent_scope();
    if (!scope || scope->as_symbol().kind != SymbolKind::Subroutine) return nullptr;
    const auto& subroutine = scope->as_symbol().as<SubroutineSymbol>();
    const SubroutineInfo& info = subroutine_info_of(subroutine);
    for (size_t i = 0; i < info.arguments.size(); ++i) {
        if (info.arguments[i].symbol != &argument) continue;
        if (const Expression* e = environment_of(subroutine).get_default(info, i)) return e;
        break;
    }
    // DPI imports have no body scope in the binder's description: bind in the import's scope.
    const SyntaxNode* init = argument.get_initializer_syntax();
    const Type& type = argument.get_type();
    if (!init || type.is_error()) return nullptr;
    return &bind_assignment_like(*init, type, context_in(*scope, LookupLocation::max()));
}

// Terminals of built-in gates that are driven by the gate (IEEE 1800 28): the leading `count`
// terminals (every terminal but the last for buf/not, every terminal for pullup/pulldown, the
// two bidirectional terminals of switches, the first for everything else including UDPs).
size_t driven_terminals(std::string_view primitive, size_t terminals) {
    if (primitive == "buf" || primitive == "not") return terminals ? terminals - 1 : 0;
    if (primitive == "pullup" || primitive == "pulldown") return terminals;
    if (primitive == "tran" || primitive == "rtran" || primitive.starts_with("tranif") ||
        primitive.starts_with("rtranif"))
        return std::min<size_t>(2, terminals);
    return std::min<size_t>(1, terminals);
}

// A name the symbol layer reported as an implicit net that `default_nettype none forbids is
// not reported again as undeclared when the assignment or gate using it is bound. Only the
// diagnostics from `first_new` on are looked at, so binding stays linear in the design even
// when every assignment reports an error.
void drop_forbidden_implicit_nets(const Compilation& compilation, Diagnostics& diags, size_t first_new) {
    if (first_new >= diags.size()) return;
    auto repeated = [&](const Diagnostic& d) {
        return d.code == DiagCode::UndeclaredIdentifier && compilation.is_forbidden_implicit_net(d.location);
    };
    diags.erase(std::remove_if(diags.begin() + static_cast<std::ptrdiff_t>(first_new), diags.end(), repeated),
                diags.end());
}

}  // namespace

ConstantResult bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location, const Type* target) {
    ConstantResult result;
    const bool converts = target && !target->is_error();
    BoundConstant bound = bind_constant_expression(syntax, converts ? target : nullptr, context_in(scope, location));
    result.expression = bound.expression;
    result.type = target ? target : &bound.expression->type();
    result.value = std::move(bound.value);
    return result;
}

const Type* bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location) {
    const Expression& e = bind_expression(expr, context_in(scope, location));
    return e.bad() ? nullptr : &e.type();
}

const Expression* bind_initializer(const ValueSymbol& symbol) {
    const SyntaxNode* init = symbol.get_initializer_syntax();
    const Scope* scope = symbol.get_parent_scope();
    if (!init || !scope) return nullptr;
    if (auto* param = symbol.as_if<ParameterSymbol>()) {
        // The value was evaluated from the initializer unless it was overridden: reuse that tree.
        if (!param->is_overridden()) return param->get_value_expression();
        return bind_constant(*init, *scope, LookupLocation::before(symbol),
                             param->is_untyped() ? nullptr : &param->get_type())
            .expression;
    }
    if (auto* argument = symbol.as_if<FormalArgumentSymbol>()) return bind_argument_default(*argument);
    const Type& type = symbol.get_type();
    if (type.is_error()) return nullptr;
    return &bind_assignment_like(*init, type, context_in(*scope, LookupLocation::before(symbol)));
}

const Statement* bind_subroutine_body(const SubroutineSymbol& subroutine) {
    if (subroutine.is_dpi_import() || !subroutine.get_syntax()) return nullptr;
    return environment_of(subroutine).get_body(subroutine_info_of(subroutine));
}

const Statement* bind_procedural_body(const ProceduralBlockSymbol& block) {
    const SyntaxNode* body = block.get_body_syntax();
    const Scope* scope = block.get_parent_scope();
    if (!body || !scope) return nullptr;
    return &bind_statement(*body, context_in(*scope, LookupLocation::max(), BindFlags::Procedural));
}

const Expression* bind_continuous_assign(const ContinuousAssignSymbol& assign) {
    const SyntaxNode* syntax = assign.get_assignment_syntax();
    const Scope* scope = assign.get_parent_scope();
    if (!syntax || !scope) return nullptr;
    BindContext ctx = context_in(*scope, LookupLocation::max());
    const size_t before = ctx.diags().size();
    const Expression& e = bind_expression(*syntax, ctx);
    drop_forbidden_implicit_nets(scope->compilation(), ctx.diags(), before);
    return &e;
}

std::vector<const Expression*> bind_primitive_connections(const PrimitiveInstanceSymbol& gate) {
    std::vector<const Expression*> out;
    const auto* inst = gate.get_instance_syntax() ? gate.get_instance_syntax()->as_if<HierarchicalInstanceSyntax>()
                                                  : nullptr;
    const Scope* scope = gate.get_parent_scope();
    if (!inst || !scope || !inst->connections()) return out;
    std::vector<const SyntaxNode*> terminals;
    for (size_t i = 0; i < inst->connections()->element_count(); ++i) {
        const SyntaxNode* c = inst->connections()->element_node(i);
        const auto* ordered = c ? c->as_if<OrderedPortConnectionSyntax>() : nullptr;
        if (ordered && ordered->expr()) terminals.push_back(ordered->expr());
    }
    BindContext ctx = context_in(*scope, LookupLocation::max());
    BindEnvironment& env = ctx.env();
    const size_t before = ctx.diags().size();
    const size_t driven = driven_terminals(gate.primitive_name(), terminals.size());
    for (size_t i = 0; i < terminals.size(); ++i) {
        if (i >= driven) {
            out.push_back(&bind_expression(*terminals[i], ctx));
            continue;
        }
        // Driven terminal: Assignment{terminal, Conversion*(EmptyArgument of the gate's logic output)}.
        const Expression& left = bind_lvalue(*terminals[i], ctx);
        if (left.bad()) {
            out.push_back(&left);
            continue;
        }
        const Expression& empty = env.make<EmptyArgumentExpression>(env.types().logic_type());
        const Expression& right = convert_assignment(empty, left.type(), ctx);
        out.push_back(&env.make<AssignmentExpression>(left.type(), std::nullopt, false, left, right, nullptr,
                                                      terminals[i], left.source_range()));
    }
    drop_forbidden_implicit_nets(scope->compilation(), ctx.diags(), before);
    return out;
}

void run_elab_system_task(const ElabSystemTaskSymbol& task) {
    const auto* syntax = task.get_syntax() ? task.get_syntax()->as_if<ElabSystemTaskSyntax>() : nullptr;
    const Scope* scope = task.get_parent_scope();
    if (!syntax || !scope || !task.mark_run()) return;
    report_elab_system_task(*syntax, context_in(*scope, LookupLocation::max()));
}

}  // namespace korvel::sv
