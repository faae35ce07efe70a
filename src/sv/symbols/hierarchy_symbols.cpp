/*
 * Maps instance array elements between storage position, index value and declared order, and
 * resolves what the ports of an instance connect to. An interface port passes its query to its
 * PortConnection, which asks the compilation to do the work and caches the answer. Since the
 * caches fill on first use from const methods, the scope and connection details must be set before
 * anything is queried.
 */
#include "sv/symbols/hierarchy_symbols.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

// ---- InstanceArraySymbol ----

InstanceArraySymbol::InstanceArraySymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                                         ConstantRange range)
    : Symbol(SymbolKind::InstanceArray, name, location), Scope(compilation, *this), range_(range) {}

std::string_view InstanceArraySymbol::get_array_name() const {
    const Symbol* s = this;
    // Nested arrays are unnamed, so climb until a name is found or the parent is no longer an
    // instance array.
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
    // Subtracting in 64 bits avoids overflow when the lower bound is negative and the index large.
    // The size check also covers an array that holds fewer elements than its range.
    const int64_t position = int64_t(index) - range_.lower();
    if (position < 0 || static_cast<uint64_t>(position) >= elements_.size()) return nullptr;
    return elements_[static_cast<size_t>(position)];
}

const Symbol* InstanceArraySymbol::element_at_ordinal(uint64_t ordinal) const {
    if (ordinal >= elements_.size()) return nullptr;
    // Elements are stored lowest index first, so a descending range is read backwards: for [3:0],
    // ordinal 0 gives position 3, which is index 3. For [0:3], ordinal 0 gives position 0.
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
    // A top instance has no outer connections to wait for, so its ports are never pending. For
    // other instances, an empty connection list is taken to mean the list has not been built yet.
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
        // Set before binding, so a nested call for the same connection returns null instead of
        // recursing. A null result is cached too, including one caused by a missing scope.
        bound_ = true;
        expr_ = scope_ ? scope_->compilation().bind_port_connection(*this) : nullptr;
    }
    return expr_;
}

InterfaceConnection PortConnection::get_iface_conn() const {
    if (port_.kind != SymbolKind::InterfacePort) return {nullptr, nullptr};
    // Unlike the expression above, a result is kept for good only if the compilation did not
    // report it as pending.
    if (!iface_resolved_) {
        if (iface_resolving_) return {nullptr, nullptr};  // a connection that loops back to itself
        iface_resolving_ = true;
        bool pending = false;
        iface_ = scope_ ? scope_->compilation().resolve_interface_connection(*this, pending) : InterfaceConnection{};
        iface_resolving_ = false;
        // Asked while an outer body was still being built: try again on the next call.
        iface_resolved_ = !pending;
    }
    return iface_;
}


}  // namespace korvel::sv
