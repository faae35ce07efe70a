/*
 * Finds the interface instance, or array of instances, and the modport that a port connection or a
 * virtual interface type refers to. A Resolver goes down the actual's syntax to its first name and
 * then applies selects and member names on the way back, carrying the state in a Step. A name that
 * is itself an interface port is replaced by that port's own connection. finish checks the outcome
 * against the port's declaration and settles the modport. A null first pointer means that no
 * interface was found.
 */
#include "sv/elab/interface_resolver.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/binding/symbol_binding.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/handle_types.hpp"

namespace korvel::sv::elab {

namespace {

// An array is judged by its first element, through as many dimensions as it has; an empty array
// does not count as an interface.
bool is_interface_instance(const Symbol& s) {
    if (auto* inst = s.as_if<InstanceSymbol>()) return inst->is_interface();
    if (auto* arr = s.as_if<InstanceArraySymbol>())
        return !arr->elements().empty() && is_interface_instance(*arr->elements().front());
    return false;
}

// Resolving one actual: the target reached so far (an instance or an instance array), the
// modport named on the way, and, when the target was reached through an interface port
// declared as an array, the ranges of that port (selects index the port's own range).
struct Step {
    // Null means that resolving has ended without a result. Callers pass such a step on without
    // adding a report of their own.
    const Symbol* target = nullptr;
    const ModportSymbol* modport = nullptr;
    bool inherited_modport = false;  // from an outer interface port, not written here
    // Loses its front range with each select, so the front belongs to the next dimension to be
    // selected.
    std::span<const ConstantRange> port_ranges;
};

class Resolver {
public:
    Resolver(const Scope& scope, const InterfacePortSymbol& port, bool* pending)
        : scope_(scope), port_(port), pending_(pending) {}

    InterfaceConnection from_expression(const SyntaxNode& actual) {
        Step s = walk(actual);
        return s.target ? finish(s, location_of(actual)) : InterfaceConnection{nullptr, nullptr};
    }

    // Serves connections that carry a name and no expression. The location is passed in because
    // there is no syntax node to take it from.
    InterfaceConnection from_name(std::string_view name, SourceLocation location) {
        const Symbol* sym = scope_.lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics);
        if (!sym) {
            // With no matching name in the scope, an implicit connection counts as a missing one,
            // unlike a written expression, whose unknown name is reported as undeclared.
            report(DiagCode::InterfacePortNotConnected, location);
            return {nullptr, nullptr};
        }
        Step s = follow(*sym, location);
        return s.target ? finish(s, location) : InterfaceConnection{nullptr, nullptr};
    }

private:
    void report(DiagCode code, SourceLocation location) { scope_.compilation().add_diag(code, location) << port_.name; }

    // A symbol named by the actual: interface ports are followed to their own connection.
    Step follow(const Symbol& s, SourceLocation location) {
        if (auto* ip = s.as_if<InterfacePortSymbol>()) {
            InterfaceConnection c = ip->get_connection();
            if (!c.first) {
                // Lets the caller tell a connection that is still pending from one that failed.
                // `pending_` may be null, and the flag is only ever set here, not cleared, so the
                // caller has to initialise it.
                if (pending_ && ip->is_connection_pending()) *pending_ = true;
                return {};  // the outer port is reported where it is connected
            }
            // The modport comes from the outer port's connection and is marked as inherited, which
            // allows finish to replace it.
            Step step{c.first, c.second, true, {}};
            if (auto ranges = ip->get_declared_range()) step.port_ranges = *ranges;
            return step;
        }
        if (is_interface_instance(s)) return {&s, nullptr, false, {}};
        report(DiagCode::InterfacePortNotInterface, location);
        return {};
    }

    // Resolves an actual from the inside out. For `bus[1]` the identifier yields the array bus,
    // and the select then narrows the target to one element.
    Step walk(const SyntaxNode& node) {
        if (auto* id = node.as_if<IdentifierNameSyntax>()) {
            if (!id->identifier()) return {};
            std::string_view name = id->identifier()->value_text();
            const Symbol* s = scope_.lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics);
            if (!s) {
                scope_.compilation().add_diag(DiagCode::UndeclaredIdentifier, id->identifier()->location()) << name;
                return {};
            }
            return follow(*s, id->identifier()->location());
        }
        if (auto* sel = node.as_if<ElementSelectExpressionSyntax>()) {
            if (!sel->expr()) return {};
            Step base = walk(*sel->expr());
            if (!base.target) return base;
            const auto* arr = base.target->as_if<InstanceArraySymbol>();
            const auto* bit = sel->selector() ? sel->selector()->as_if<BitSelectSyntax>() : nullptr;
            // Only an array can be indexed, and only with a single index; a range select is turned
            // down as well.
            if (!arr || !bit || !bit->expr()) {
                report(DiagCode::InterfacePortNotInterface, location_of(node));
                return {};
            }
            ConstantResult r = bind_constant(*bit->expr(), scope_, LookupLocation::max());
            std::optional<int64_t> index;
            // An index with x or z bits leaves `index` empty, so no element is chosen.
            if (r.value.is_integer() && !r.value.integer().has_unknown()) index = r.value.integer().as_int64();
            const Symbol* element = nullptr;
            if (index && !base.port_ranges.empty()) {
                // Through an interface port array: the index is in the port's declared range.
                // Port elements map to the actual's elements left to right (IEEE 1800 23.3.3.5).
                const ConstantRange range = base.port_ranges.front();
                if (range.contains(*index)) {
                    // Counts from the left bound in either direction. Index 1 of a port declared
                    // [3:0] gives 3 - 1 = 2, and index 1 of one declared [0:3] gives 1 - 0 = 1.
                    // The ordinal then picks the element of the actual, whose own range may be
                    // numbered differently.
                    const int64_t ordinal = range.left >= range.right ? int64_t(range.left) - *index
                                                                      : *index - range.left;
                    element = arr->element_at_ordinal(static_cast<uint64_t>(ordinal));
                }
                base.port_ranges = base.port_ranges.subspan(1);
            } else if (index && *index >= INT32_MIN && *index <= INT32_MAX) {
                element = arr->element_at_index(static_cast<int32_t>(*index));
            }
            if (!element) {
                // A bad index was reported by the evaluation; an index outside the array is an
                // actual that names no interface instance.
                if (!r.value.bad()) report(DiagCode::InterfacePortNotInterface, location_of(*bit->expr()));
                return {};
            }
            // Only the target changes; the modport and its inherited mark carry over from the
            // array to the element.
            base.target = element;
            return base;
        }
        if (auto* member = node.as_if<MemberAccessExpressionSyntax>()) {
            if (!member->left() || !member->name()) return {};
            std::string_view name = member->name()->value_text();
            // A path through a child instance (`u_other.bus0`) or a modport select (`bus0.mst`).
            Step base = walk_any(*member->left());
            if (!base.target) return base;
            if (auto* inst = base.target->as_if<InstanceSymbol>()) {
                const Symbol* m = inst->body().find(name);
                // A modport written in the actual is not marked as inherited, so it prevails over
                // the one the port declares.
                if (m && m->kind == SymbolKind::Modport && inst->is_interface())
                    return {inst, &m->as<ModportSymbol>(), false, {}};
                // Any other member is treated like a name written directly, so it can be an
                // interface instance or an interface port of the child.
                if (m) return follow(*m, member->name()->location());
            }
            report(DiagCode::InterfacePortNotInterface, location_of(node));
            return {};
        }
        report(DiagCode::InterfacePortNotInterface, location_of(node));
        return {};
    }

    // Like walk, but a plain module instance is an acceptable step of a dotted path.
    Step walk_any(const SyntaxNode& node) {
        if (auto* id = node.as_if<IdentifierNameSyntax>(); id && id->identifier()) {
            const Symbol* s =
                scope_.lookup_name(id->identifier()->value_text(), LookupLocation::max(), LookupFlags::NoDiagnostics);
            // Accepts the instance without the interface test in follow, because it is only a step
            // on the way to one of its members.
            if (s && s->kind == SymbolKind::Instance) return {s, nullptr, false, {}};
        }
        return walk(node);
    }

    // Applies the declared modport and checks the definition. A modport selected in this
    // connection wins; one inherited from an outer interface port gives way to the modport this
    // port declares.
    InterfaceConnection finish(Step s, SourceLocation location) {
        const InstanceBodySymbol* body = interface_body_of(s.target);
        if (!body) {
            report(DiagCode::InterfacePortNotInterface, location);
            return {nullptr, nullptr};
        }
        // Definitions are compared by identity. A port that names no definition accepts any
        // interface.
        if (port_.interface_definition() && &body->get_definition() != port_.interface_definition()) {
            report(DiagCode::InterfacePortNotInterface, location);
            return {nullptr, nullptr};
        }
        // A port array takes an instance array, a single port a single instance.
        if ((s.target->kind == SymbolKind::InstanceArray) != port_.get_declared_range().has_value()) {
            report(DiagCode::InterfacePortNotInterface, location);
            return {nullptr, nullptr};
        }
        const ModportSymbol* modport = s.modport;
        // Say the port declares modport slv. An actual `bus0.mst` keeps mst, while an actual that
        // is an outer port connected with mst ends up with slv.
        if ((!modport || s.inherited_modport) && !port_.modport_name().empty()) {
            const Symbol* m = body->find(port_.modport_name());
            if (!m || m->kind != SymbolKind::Modport) {
                scope_.compilation().add_diag(DiagCode::UnknownModport, port_.location)
                    << body->get_definition().name << port_.modport_name();
                // The interface itself was found, so the connection stands without a modport; only
                // the unknown name is reported, at the port's declaration.
                return {s.target, nullptr};
            }
            modport = &m->as<ModportSymbol>();
        }
        return {s.target, modport};
    }

    const Scope& scope_;
    const InterfacePortSymbol& port_;
    bool* pending_;
};

}  // namespace

// Descends through the first elements of nested arrays to one instance and returns its body. A
// null target, an empty array and an instance that is no interface all give null.
const InstanceBodySymbol* interface_body_of(const Symbol* target) {
    while (target && target->kind == SymbolKind::InstanceArray) {
        const auto& arr = target->as<InstanceArraySymbol>();
        target = arr.elements().empty() ? nullptr : arr.elements().front();
    }
    auto* inst = target ? target->as_if<InstanceSymbol>() : nullptr;
    return inst && inst->is_interface() ? &inst->body() : nullptr;
}

InterfaceConnection resolve_interface_expression(const SyntaxNode& actual, const Scope& scope,
                                                 const InterfacePortSymbol& port, bool* pending) {
    return Resolver(scope, port, pending).from_expression(actual);
}

InterfaceConnection resolve_interface_name(std::string_view name, SourceLocation location, const Scope& scope,
                                           const InterfacePortSymbol& port, bool* pending) {
    return Resolver(scope, port, pending).from_name(name, location);
}

InterfaceConnection resolve_interface_connection(const PortConnection& connection, bool& pending) {
    const Scope* scope = connection.scope();
    // Connections of other kinds of port have no interface to find, so this is an empty result and
    // not an error.
    if (!scope || connection.port().kind != SymbolKind::InterfacePort) return {nullptr, nullptr};
    const auto& port = connection.port().as<InterfacePortSymbol>();
    // Tested first because an implicit connection has a name instead of an expression and would
    // look unconnected below.
    if (connection.is_implicit())
        return resolve_interface_name(connection.implicit_name(), connection.implicit_location(), *scope, port, &pending);
    const SyntaxNode* actual = connection.get_expression_syntax();
    // Covers both an omitted port and an explicit `.p()`: an interface port may not be left open.
    if (!actual) {
        scope->compilation().add_diag(DiagCode::InterfacePortNotConnected, connection.instance().location) << port.name;
        return {nullptr, nullptr};
    }
    return resolve_interface_expression(*actual, *scope, port, &pending);
}

}  // namespace korvel::sv::elab

namespace korvel::sv::elab {

std::pair<const InstanceBodySymbol*, const ModportSymbol*> virtual_interface_target(CompilationBase& compilation,
                                                                                     const VirtualInterfaceType& type) {
    // A type tied to a particular instance uses that instance's body, and the definition is
    // consulted only when there is none.
    const InstanceBodySymbol* body = interface_body_of(type.interface_instance());
    if (!body) {
        const Symbol* def = type.interface_definition();
        // Falls back to a lookup by name when the type does not carry its definition.
        if (!def) def = compilation.get_definition(type.interface_name());
        const auto* definition = def ? def->as_if<DefinitionSymbol>() : nullptr;
        if (!definition || definition->definition_kind() != DefinitionKind::Interface) return {nullptr, nullptr};
        // With only a definition to go by, the compilation supplies an instance of it, whose body
        // gives access to the interface's members.
        body = &compilation.get_virtual_interface_instance(*definition).body();
    }
    const ModportSymbol* modport = nullptr;
    if (!type.modport_name().empty()) {
        const Symbol* m = body->find(type.modport_name());
        // A modport name that does not match leaves the modport null while the body is still
        // returned; nothing is reported here.
        if (m && m->kind == SymbolKind::Modport) modport = &m->as<ModportSymbol>();
    }
    return {body, modport};
}

}  // namespace korvel::sv::elab
