#include "sv/binding/symbol_binding.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "sv/binding/binder.hpp"
#include "sv/binding/binder_internal.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/binding/statement.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

BindEnvironment& environment_of(const Scope& scope) { return scope.compilation().bind_environment(); }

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
void drop_forbidden_implicit_nets(const CompilationBase& compilation, Diagnostics& diags, size_t first_new) {
    if (first_new >= diags.size()) return;
    auto repeated = [&](const Diagnostic& d) {
        return d.code == DiagCode::UndeclaredIdentifier && compilation.is_forbidden_implicit_net(d.location);
    };
    diags.erase(std::remove_if(diags.begin() + static_cast<std::ptrdiff_t>(first_new), diags.end(), repeated),
                diags.end());
}

// Bits [lo, lo + width) of a packed value, counted from its least significant bit, as a
// select of the value: a part-select of a vector, or element and slice selects of a packed
// array with multi-bit elements, down to the element dimension the bits lie in. Null when the
// bits straddle elements of an inner dimension without covering them whole.
const Expression* packed_bits(const Expression& value, uint64_t lo, uint64_t width, const BindContext& ctx) {
    BindEnvironment& env = ctx.env();
    auto literal = [&](int64_t v) -> const Expression& {
        return env.make<IntegerLiteral>(env.types().int_type(), SvInt(32, static_cast<uint64_t>(v), true), nullptr,
                                        SourceRange{});
    };
    const Type& type = value.type();
    const auto* array = type.get_canonical_type().as_if<PackedArrayType>();
    const bool vector = !array || (array->element_type().get_bit_width() == 1 && array->element_type().is_scalar());
    const ConstantRange r = vector ? type.get_fixed_range() : array->range();
    auto index_of = [&](uint64_t offset) {
        const auto o = static_cast<int64_t>(offset);
        return r.is_little_endian() ? r.right + o : r.right - o;
    };
    if (vector) {
        const Type& slice = env.integral(static_cast<uint32_t>(width), false, type.is_four_state());
        return &env.make<RangeSelectExpression>(slice, RangeSelectionKind::Simple, value,
                                                literal(index_of(lo + width - 1)), literal(index_of(lo)), nullptr,
                                                value.source_range());
    }
    const Type& element = array->element_type();
    const uint64_t element_width = element.get_bit_width();
    const uint64_t first = lo / element_width;
    if (lo % element_width == 0 && width % element_width == 0) {
        const uint64_t count = width / element_width;
        if (count == 1)
            return &env.make<ElementSelectExpression>(element, value, literal(index_of(first)), nullptr,
                                                      value.source_range());
        const Type& slice = ctx.types().packed_array(element, ConstantRange{static_cast<int32_t>(count - 1), 0});
        return &env.make<RangeSelectExpression>(slice, RangeSelectionKind::Simple, value,
                                                literal(index_of(first + count - 1)), literal(index_of(first)),
                                                nullptr, value.source_range());
    }
    if (first != (lo + width - 1) / element_width) return nullptr;
    const Expression& inner = env.make<ElementSelectExpression>(element, value, literal(index_of(first)), nullptr,
                                                                value.source_range());
    return packed_bits(inner, lo % element_width, width, ctx);
}

// IEEE 1800 23.3.3.5: an actual exactly as wide as the port times the number of array elements
// is split, the leftmost element taking the most significant bits; any other actual goes to
// every element whole.
const Expression& array_element_slice(const InstanceSymbol& instance, const Expression& actual,
                                      const Type& port_type, const BindContext& ctx, bool is_input) {
    uint64_t flat = 0;
    uint64_t total = 1;
    for (const Symbol* s = &instance; s->get_parent_scope() &&
                                       s->get_parent_scope()->as_symbol().kind == SymbolKind::InstanceArray;) {
        const auto& array = s->get_parent_scope()->as_symbol().as<InstanceArraySymbol>();
        // Left-to-right ordinal of the element within this dimension.
        const uint64_t size = array.elements().size();
        const uint64_t ordinal = array.range().is_little_endian() ? size - 1 - s->get_index() : s->get_index();
        flat += ordinal * total;
        total *= array.elements().size();
        s = &array;
    }
    const uint64_t width = port_type.get_bit_width();
    const Type& type = actual.type();
    if (total < 2 || width == 0 || !type.is_integral() || !type.has_fixed_range() ||
        type.get_bit_width() != width * total)
        return actual;
    const uint64_t lo = width * (total - 1 - flat);
    if (const Expression* bits = packed_bits(actual, lo, width, ctx)) return *bits;
    // Bits that straddle the elements of a packed array: an input reads them from the value
    // taken as one vector; an output cannot write through that view.
    const Type& flat_type = ctx.env().integral(static_cast<uint32_t>(type.get_bit_width()), false, type.is_four_state());
    if (is_input) {
        const Expression& vector = convert_assignment(actual, flat_type, ctx, true);
        if (const Expression* bits = packed_bits(vector, lo, width, ctx)) return *bits;
    }
    detail::report(ctx, DiagCode::Unsupported, actual.source_range())
        << std::string("port connection that splits the elements of a packed array across an instance array");
    return actual;
}

}  // namespace

BindContext context_in(const Scope& scope, LookupLocation location, BindFlags flags) {
    BindEnvironment& env = environment_of(scope);
    // Owned by the environment: bound subroutine descriptions and local scopes may refer to
    // the resolver after the call.
    const auto& names = env.make<ScopeNameResolver>(env, scope, location);
    return BindContext(env, names, flags);
}

const Expression* bind_port_connection(const PortConnection& connection) {
    const Scope* scope = connection.scope();
    const SyntaxNode* actual_syntax = connection.get_expression_syntax();
    if (connection.port().kind != SymbolKind::Port || !scope) return nullptr;
    if (!actual_syntax && !connection.is_implicit()) return nullptr;
    const std::string_view implicit_name = connection.implicit_name();
    const SourceLocation implicit_location = connection.implicit_location();
    const auto& port = connection.port().as<PortSymbol>();
    const Type& port_type = port.get_type();
    BindEnvironment& env = environment_of(*scope);
    const auto& names = env.make<ScopeNameResolver>(env, *scope, LookupLocation::max());
    BindContext ctx(env, names);

    // The actual as written, or the same-named value of the instantiating scope (`.name`, `.*`).
    const Expression* actual = nullptr;
    auto implicit_actual = [&]() -> const Expression* {
        LookupResult found = names.lookup(implicit_name, implicit_location);
        if (found.what != LookupResult::What::Value || !found.type) {
            // `.*` leaves a port with a default value (IEEE 1800 23.2.2.4) unconnected.
            if (connection.is_wildcard() && port.internal_symbol() && port.internal_symbol()->get_initializer_syntax()) return nullptr;
            scope->compilation().add_diag(DiagCode::UndeclaredIdentifier, implicit_location) << implicit_name;
            return nullptr;
        }
        return &env.make<NamedValueExpression>(*found.type, found.symbol, found.name, found.value_kind, found.value,
                                               nullptr, SourceRange{implicit_location, implicit_location});
    };

    // Elements of instance arrays whose actual is a plain name, select or member: the actual may
    // be split across the elements (IEEE 1800 23.3.3.5).
    const bool name_like = actual_syntax && (actual_syntax->is<IdentifierNameSyntax>() ||
                                            actual_syntax->is<ScopedNameSyntax>() ||
                                            actual_syntax->is<MemberAccessExpressionSyntax>() ||
                                            actual_syntax->is<ElementSelectExpressionSyntax>());
    if (connection.instance().is_array_element() && name_like && port.direction() != PortDirection::Ref) {
        const bool is_input = port.direction() == PortDirection::In;
        const Expression& raw = is_input ? bind_expression(*actual_syntax, ctx) : bind_lvalue(*actual_syntax, ctx);
        if (raw.bad()) return &raw;
        const Expression& actual = array_element_slice(connection.instance(), raw, port_type, ctx, is_input);
        if (is_input) return &convert_assignment(actual, port_type, ctx);
        const Expression& empty = env.make<EmptyArgumentExpression>(port_type);
        const Expression& right = convert_assignment(empty, actual.type(), ctx);
        return &env.make<AssignmentExpression>(actual.type(), std::nullopt, false, actual, right, nullptr, actual_syntax,
                                               actual.source_range());
    }

    switch (port.direction()) {
        case PortDirection::In: {
            if (actual_syntax) return &bind_assignment_like(*actual_syntax, port_type, ctx);
            actual = implicit_actual();
            return actual ? &convert_assignment(*actual, port_type, ctx) : nullptr;
        }
        case PortDirection::Out:
        case PortDirection::InOut: {
            const Expression* left = actual_syntax ? &bind_lvalue(*actual_syntax, ctx) : implicit_actual();
            if (!left || left->bad()) return left;
            const Expression& empty = env.make<EmptyArgumentExpression>(port_type);
            const Expression& right = convert_assignment(empty, left->type(), ctx);
            return &env.make<AssignmentExpression>(left->type(), std::nullopt, false, *left, right, nullptr,
                                                   actual_syntax, left->source_range());
        }
        case PortDirection::Ref:
            return actual_syntax ? &bind_lvalue(*actual_syntax, ctx) : implicit_actual();
    }
    return nullptr;
}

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

}  // namespace korvel::sv
