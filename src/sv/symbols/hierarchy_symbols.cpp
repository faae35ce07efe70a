#include "sv/symbols/hierarchy_symbols.hpp"

#include "sv/binding/binder.hpp"
#include "sv/binding/scope_name_resolver.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/elab/interface_resolver.hpp"
#include "sv/lex/token.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

// ---- InstanceArraySymbol ----

InstanceArraySymbol::InstanceArraySymbol(Compilation& compilation, std::string_view name, SourceLocation location,
                                         ConstantRange range)
    : Symbol(SymbolKind::InstanceArray, name, location), Scope(compilation, *this), range_(range) {}

std::string_view InstanceArraySymbol::get_array_name() const {
    const Symbol* s = this;
    while (s->name.empty()) {
        const Scope* parent = s->get_parent_scope();
        if (!parent || parent->as_symbol().kind != SymbolKind::InstanceArray) break;
        s = &parent->as_symbol();
    }
    return s->name;
}

int32_t InstanceArraySymbol::index_of(uint32_t position) const { return range_.lower() + static_cast<int32_t>(position); }

const Symbol* InstanceArraySymbol::element_at_index(int32_t index) const {
    if (!range_.contains(index)) return nullptr;
    const int64_t position = int64_t(index) - range_.lower();
    if (position < 0 || static_cast<uint64_t>(position) >= elements_.size()) return nullptr;
    return elements_[static_cast<size_t>(position)];
}

const Symbol* InstanceArraySymbol::element_at_ordinal(uint64_t ordinal) const {
    if (ordinal >= elements_.size()) return nullptr;
    const uint64_t position = range_.is_little_endian() && range_.left != range_.right ? elements_.size() - 1 - ordinal
                                                                                        : ordinal;
    return elements_[static_cast<size_t>(position)];
}

void InstanceArraySymbol::add_element(Symbol& element) {
    add_unnamed_member(element);
    elements_.push_back(&element);
}

// ---- InterfacePortSymbol ----

InterfacePortSymbol::InterfacePortSymbol(std::string_view name, SourceLocation location)
    : Symbol(SymbolKind::InterfacePort, name, location) {}

std::optional<std::span<const ConstantRange>> InterfacePortSymbol::get_declared_range() const {
    if (!ranges_) return std::nullopt;
    return std::span<const ConstantRange>(*ranges_);
}

bool InterfacePortSymbol::is_connection_pending() const {
    if (connection_) return false;
    const Scope* parent = get_parent_scope();
    const auto* body = parent ? parent->as_symbol().as_if<InstanceBodySymbol>() : nullptr;
    const InstanceSymbol* inst = body ? body->parent_instance() : nullptr;
    if (!inst) return false;
    const Scope* holder = inst->get_parent_scope();
    const bool top = !holder || holder->as_symbol().kind == SymbolKind::Root;
    return !top && inst->get_port_connections().empty();
}

InterfaceConnection InterfacePortSymbol::get_connection() const {
    if (!connection_) return {nullptr, nullptr};
    return connection_->get_iface_conn();
}

// ---- PortConnection ----

PortConnection::PortConnection(const InstanceSymbol& instance, const Symbol& port) : instance_(instance), port_(port) {}

const Expression* PortConnection::get_expression() const {
    if (!bound_) {
        bound_ = true;
        expr_ = bind();
    }
    return expr_;
}

InterfaceConnection PortConnection::get_iface_conn() const {
    if (port_.kind != SymbolKind::InterfacePort) return {nullptr, nullptr};
    if (!iface_resolved_) {
        if (iface_resolving_) return {nullptr, nullptr};  // a connection that loops back to itself
        iface_resolving_ = true;
        bool pending = false;
        iface_ = resolve_interface(pending);
        iface_resolving_ = false;
        // Asked while an outer body was still being built: try again on the next call.
        iface_resolved_ = !pending;
    }
    return iface_;
}

InterfaceConnection PortConnection::resolve_interface(bool& pending) const {
    if (!scope_) return {nullptr, nullptr};
    const auto& port = port_.as<InterfacePortSymbol>();
    if (implicit_name_)
        return elab::resolve_interface_name(*implicit_name_, implicit_location_, *scope_, port, &pending);
    if (!expr_syntax_) {
        scope_->compilation().add_diag(DiagCode::InterfacePortNotConnected, instance_.location) << port.name;
        return {nullptr, nullptr};
    }
    return elab::resolve_interface_expression(*expr_syntax_, *scope_, port, &pending);
}

// IEEE 1800 23.3.3.5: an actual exactly as wide as the port times the number of array elements
// is split, the leftmost element taking the most significant bits; any other actual goes to
// every element whole.
const Expression& PortConnection::array_element_slice(const Expression& actual, const Type& port_type,
                                                      const BindContext& ctx) const {
    uint64_t flat = 0;
    uint64_t total = 1;
    for (const Symbol* s = &instance_; s->get_parent_scope() &&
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
    const ConstantRange r = type.get_fixed_range();
    const int64_t lo_offset = static_cast<int64_t>(width * (total - 1 - flat));
    const int64_t hi_offset = lo_offset + static_cast<int64_t>(width) - 1;
    auto index_of = [&](int64_t offset) { return r.is_little_endian() ? r.right + offset : r.right - offset; };
    BindEnvironment& env = ctx.env();
    const Type& int_type = env.types().int_type();
    auto literal = [&](int64_t v) -> const Expression& {
        return env.make<IntegerLiteral>(int_type, SvInt(32, static_cast<uint64_t>(v), true), nullptr, SourceRange{});
    };
    const Type& slice_type = env.integral(static_cast<uint32_t>(width), false, type.is_four_state());
    return env.make<RangeSelectExpression>(slice_type, RangeSelectionKind::Simple, actual, literal(index_of(hi_offset)),
                                           literal(index_of(lo_offset)), nullptr, actual.source_range());
}

const Expression* PortConnection::bind() const {
    if (port_.kind != SymbolKind::Port || !scope_) return nullptr;
    if (!expr_syntax_ && !implicit_name_) return nullptr;
    const auto& port = port_.as<PortSymbol>();
    const Type& port_type = port.get_type();
    BindEnvironment& env = scope_->compilation().bind_environment();
    const auto& names = env.make<ScopeNameResolver>(env, *scope_, LookupLocation::max());
    BindContext ctx(env, names);

    // The actual as written, or the same-named value of the instantiating scope (`.name`, `.*`).
    const Expression* actual = nullptr;
    auto implicit_actual = [&]() -> const Expression* {
        LookupResult found = names.lookup(*implicit_name_, implicit_location_);
        if (found.what != LookupResult::What::Value || !found.type) {
            // `.*` leaves a port with a default value (IEEE 1800 23.2.2.4) unconnected.
            if (wildcard_ && port.internal_symbol() && port.internal_symbol()->get_initializer_syntax()) return nullptr;
            scope_->compilation().add_diag(DiagCode::UndeclaredIdentifier, implicit_location_) << *implicit_name_;
            return nullptr;
        }
        return &env.make<NamedValueExpression>(*found.type, found.symbol, found.name, found.value_kind, found.value,
                                               nullptr, SourceRange{implicit_location_, implicit_location_});
    };

    // Elements of instance arrays whose actual is a plain name, select or member: the actual may
    // be split across the elements (IEEE 1800 23.3.3.5).
    const bool name_like = expr_syntax_ && (expr_syntax_->is<IdentifierNameSyntax>() ||
                                            expr_syntax_->is<ScopedNameSyntax>() ||
                                            expr_syntax_->is<MemberAccessExpressionSyntax>() ||
                                            expr_syntax_->is<ElementSelectExpressionSyntax>());
    if (instance_.is_array_element() && name_like && port.direction() != PortDirection::Ref) {
        const bool is_input = port.direction() == PortDirection::In;
        const Expression& raw = is_input ? bind_expression(*expr_syntax_, ctx) : bind_lvalue(*expr_syntax_, ctx);
        if (raw.bad()) return &raw;
        const Expression& actual = array_element_slice(raw, port_type, ctx);
        if (is_input) return &convert_assignment(actual, port_type, ctx);
        const Expression& empty = env.make<EmptyArgumentExpression>(port_type);
        const Expression& right = convert_assignment(empty, actual.type(), ctx);
        return &env.make<AssignmentExpression>(actual.type(), std::nullopt, false, actual, right, nullptr, expr_syntax_,
                                               actual.source_range());
    }

    switch (port.direction()) {
        case PortDirection::In: {
            if (expr_syntax_) return &bind_assignment_like(*expr_syntax_, port_type, ctx);
            actual = implicit_actual();
            return actual ? &convert_assignment(*actual, port_type, ctx) : nullptr;
        }
        case PortDirection::Out:
        case PortDirection::InOut: {
            const Expression* left = expr_syntax_ ? &bind_lvalue(*expr_syntax_, ctx) : implicit_actual();
            if (!left || left->bad()) return left;
            const Expression& empty = env.make<EmptyArgumentExpression>(port_type);
            const Expression& right = convert_assignment(empty, left->type(), ctx);
            return &env.make<AssignmentExpression>(left->type(), std::nullopt, false, *left, right, nullptr,
                                                   expr_syntax_, left->source_range());
        }
        case PortDirection::Ref:
            return expr_syntax_ ? &bind_lvalue(*expr_syntax_, ctx) : implicit_actual();
    }
    return nullptr;
}

}  // namespace korvel::sv
