/*
 * Turns instantiation syntax into instance, instance array and primitive symbols in two phases.
 * add_instantiation declares implicit nets, finds the definition and adds the symbols at once; for
 * an instance of a definition it also queues a closure that later runs an InstanceElaborator. That
 * closure checks the limits, populates the body while a hook applies parameter overrides, then
 * connects the ports. add_defparam only records entries in the compilation's list, which the hook
 * searches by instance path, so a defparam has to be recorded before the body of its target is
 * populated.
 */
#include "sv/elab/instance_builder.hpp"

#include <optional>
#include <string>
#include <unordered_map>

#include "sv/lex/token.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/symbols/type_builder.hpp"
#include "sv/syntax/syntax_list_walk.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv::elab {

namespace {

// ---- parameter value assignments ----

struct NamedValue {
    std::string_view name;
    SourceLocation location;
    const SyntaxNode* value = nullptr;  // null for `.P()`: keeps the default
    // Set by the parameter hook when a parameter of this name turns up; entries still false after
    // the body is populated are reported as unknown.
    bool used = false;
};

struct ParameterAssignments {
    // An entry is null for an empty argument, so the index stays the position in the source.
    std::vector<const SyntaxNode*> ordered;
    SourceLocation ordered_location;
    std::vector<NamedValue> named;
};

// Splits `#(...)` into ordered and named values without evaluating them. Without an assignment
// list the result is empty, and the hook then changes nothing on behalf of the instance.
ParameterAssignments read_parameter_assignments(const HierarchyInstantiationSyntax& syntax) {
    ParameterAssignments out;
    const auto* pva = syntax.parameters() ? syntax.parameters()->as_if<ParameterValueAssignmentSyntax>() : nullptr;
    if (!pva) return out;
    out.ordered_location = location_of(*pva);
    const SyntaxListSyntax* list = pva->parameters();
    for (size_t i = 0; list && i < list->element_count(); ++i) {
        const SyntaxNode* n = list->element_node(i);
        if (!n) continue;
        if (auto* ordered = n->as_if<OrderedArgumentSyntax>()) {
            out.ordered.push_back(ordered->expr());
        } else if (auto* named = n->as_if<NamedArgumentSyntax>()) {
            if (named->name()) out.named.push_back({named->name()->value_text(), named->name()->location(), named->expr()});
        } else if (n->is<EmptyArgumentSyntax>()) {
            // The slot must be kept: in `#(, 8)` the 8 has to land at index 1, so that it reaches
            // the second overridable parameter and not the first.
            out.ordered.push_back(nullptr);
        }
    }
    return out;
}

// The type a type-parameter override names: a data type, or a name of a type.
const Type* override_type(const SyntaxNode& value, const Scope& scope) {
    CompilationBase& comp = scope.compilation();
    // A bare name looks the same in the syntax whether it names a type or a value, so names are
    // looked up as types here; other forms go through get_type.
    if (value.is<IdentifierNameSyntax>() || value.is<ScopedNameSyntax>()) {
        const Symbol* named = Lookup::name(value, scope, LookupLocation::max(), LookupFlags::Type);
        if (!named) return nullptr;
        if (auto* alias = named->as_if<TypeAliasSymbol>()) return &alias->get_type();
        if (auto* tp = named->as_if<TypeParameterSymbol>()) return &tp->get_type();
        // Reached when the lookup found a symbol that is neither a type alias nor a type
        // parameter.
        comp.add_diag(DiagCode::UndeclaredType, location_of(value)) << Lookup::last_name(value);
        return nullptr;
    }
    return &comp.get_type(&value, nullptr, scope, LookupLocation::max());
}

// `context` is the scope the override is written in, not the body that owns the parameter, so
// names in `value` resolve where the author of the override sees them. A type that does not
// resolve leaves the type parameter as it was.
void override_parameter(Symbol& param, const SyntaxNode& value, const Scope& context) {
    if (param.kind == SymbolKind::Parameter) {
        param.as<ParameterSymbol>().set_override(value, context);
    } else if (param.kind == SymbolKind::TypeParameter) {
        if (const Type* t = override_type(value, context)) param.as<TypeParameterSymbol>().set_override(*t);
    }
}

// Decides which symbols the hook handles at all, and so which ones use up a position among the
// ordered values.
bool is_overridable(const Symbol& param) {
    if (auto* p = param.as_if<ParameterSymbol>()) return !p->is_local_param();
    if (auto* tp = param.as_if<TypeParameterSymbol>()) return !tp->is_local_param();
    return false;
}

// ---- hierarchical names of instances (for defparam targets) ----

// "top.u1.u2" for an instance; nullopt when the path leads through a generate block or an
// instance array (defparams into those depend on generate results and are not supported).
std::optional<std::string> instance_path(const Symbol& instance) {
    std::vector<std::string_view> parts;
    const Symbol* s = &instance;
    while (s) {
        // Elements of instance arrays are created with an empty name, so this test also rejects an
        // array element before its parent is looked at.
        if (s->kind != SymbolKind::Instance || s->name.empty()) return std::nullopt;
        parts.push_back(s->name);
        const Scope* parent = s->get_parent_scope();
        // A parent at the root means `s` is a top instance, which is the first name of the path.
        if (!parent || parent->as_symbol().kind == SymbolKind::Root) break;
        if (parent->as_symbol().kind != SymbolKind::InstanceBody) return std::nullopt;
        // run() sets this link before it populates a body, so it is in place by the time an
        // instance nested in that body asks for its path.
        s = parent->as_symbol().as<InstanceBodySymbol>().parent_instance();
    }
    std::string out;
    // Names were gathered from the inside out: u2, u1, top becomes "top.u1.u2".
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!out.empty()) out += '.';
        out += *it;
    }
    return out;
}

// The dotted names of a defparam target (`u1.u2.W`); empty when it has selects.
std::vector<std::string_view> target_names(const SyntaxNode& target) {
    std::vector<std::string_view> out;
    const SyntaxNode* n = &target;
    // `u1.u2.W` nests to the left, as (u1.u2).W, so the loop meets W first, then u2, and the
    // identifier u1 ends it. Inserting at the front restores source order.
    while (auto* m = n->as_if<MemberAccessExpressionSyntax>()) {
        if (!m->name() || !m->left()) return {};
        out.insert(out.begin(), m->name()->value_text());
        n = m->left();
    }
    auto* id = n->as_if<IdentifierNameSyntax>();
    // A select anywhere in the target ends up here, since it is neither a member access nor a
    // plain name. Callers recognise the empty result by its size being below 2.
    if (!id || !id->identifier()) return {};
    out.insert(out.begin(), id->identifier()->value_text());
    return out;
}

// The instance path a defparam's target names (without the parameter), resolved from the scope
// it is written in: the first name is an instance visible from there, else a top instance.
std::optional<std::string> defparam_instance_path(const CompilationBase::DefParamEntry& entry,
                                                  std::string_view* param_name) {
    std::vector<std::string_view> names = target_names(*entry.target);
    // At least one instance name and the parameter name are needed; `param_name` is left untouched
    // when this fails.
    if (names.size() < 2) return std::nullopt;
    *param_name = names.back();
    names.pop_back();
    // Diagnostics are off because a name that is not found here is still acceptable as the name of
    // a top instance.
    const Symbol* first = entry.scope->lookup_name(names.front(), LookupLocation::max(), LookupFlags::NoDiagnostics);
    std::string prefix;
    if (first && first->kind == SymbolKind::Instance) {
        // The local name is widened to a full path, so that it can be compared with the path of
        // the instance being built. In the body of top, the target `u1.W` gives "top.u1" here.
        auto p = instance_path(*first);
        if (!p) return std::nullopt;
        prefix = *p;
    } else if (first) {
        // The name is visible but is no single instance, for example an instance array, so no path
        // can be formed.
        return std::nullopt;
    } else {
        prefix = std::string(names.front());  // a top-level instance name
    }
    // The remaining names are appended as text without a lookup, because the bodies they lead
    // through may not be populated yet. For `u1.u2.W` written in top this turns "top.u1" into
    // "top.u1.u2".
    for (size_t i = 1; i < names.size(); ++i) {
        prefix += '.';
        prefix += names[i];
    }
    return prefix;
}

// ---- one instance ----

class InstanceElaborator {
public:
    InstanceElaborator(Scope& scope, const HierarchyInstantiationSyntax& syntax, const HierarchicalInstanceSyntax& hi,
                       InstanceSymbol& instance)
        : scope_(scope), comp_(scope.compilation()), syntax_(syntax), hi_(hi), instance_(instance) {}

    // Builds the body of one instance and then its connections. When a limit is hit, the body is
    // marked uninstantiated and left without parameters, members or connections from this
    // function.
    void run() {
        auto& body = const_cast<InstanceBodySymbol&>(instance_.body());
        // Has to come before the body is populated, since instance_path climbs through this link.
        body.set_parent_instance(&instance_);
        const uint32_t limit = comp_.options().limits.max_instance_depth;
        // The depth counts the bodies around the instantiating scope. With a limit of 2, an
        // instance written in a top body (depth 1) is built, and one written in that child's body
        // (depth 2) is refused. Once instances are stopped the test is skipped, which keeps one
        // recursion from being reported again and again.
        if (!comp_.instances_stopped() && instance_depth(scope_) >= limit) {
            comp_.add_diag(DiagCode::RecursiveInstantiation, instance_.location)
                << body.get_definition().name << limit;
            body.set_uninstantiated(true);
            comp_.stop_instances();
            return;
        }
        if (!comp_.count_instance(instance_.location)) {
            body.set_uninstantiated(true);
            return;
        }
        ParameterAssignments params = read_parameter_assignments(syntax_);
        // Computed once for all parameters. It is nullopt for array elements and for instances
        // under a generate block, and defparams are then not searched.
        std::optional<std::string> path = instance_path(instance_);
        // Counts overridable parameters only. With parameters A, localparam B and C, `#(1, 2)`
        // gives A the 1 and C the 2, because B returns from the hook before the count moves.
        size_t position = 0;
        body.set_parameter_hook([&](Symbol& param) {
            // A localparam cannot be overridden: a named override of one names no parameter.
            if (!is_overridable(param)) return;
            if (position < params.ordered.size() && params.ordered[position])
                override_parameter(param, *params.ordered[position], scope_);
            // Advances even when the slot is empty or the ordered list has run out, so that it
            // ends as the number of overridable parameters.
            ++position;
            // The whole list is scanned instead of stopping at the first hit, so repeated names
            // are all marked used and applied in source order.
            for (NamedValue& n : params.named) {
                if (n.name != param.name) continue;
                n.used = true;
                if (n.value) override_parameter(param, *n.value, scope_);
            }
            // Comes after the values of the instance itself, which makes a defparam the last
            // override set on the parameter.
            if (path) apply_defparams(param, *path);
        });
        comp_.populate_body(body);
        // The hook captures locals of this function by reference, so it must not stay on the body
        // after they are gone.
        body.set_parameter_hook(nullptr);

        const std::string_view def_name = body.get_definition().name;
        // Can only be checked now, as `position` holds the parameter count once the hook has run
        // for them. Two parameters and three values are reported as 2 and 3. Empty slots count as
        // values.
        if (params.ordered.size() > position) {
            comp_.add_diag(DiagCode::WrongArgumentCount, params.ordered_location)
                << std::string(def_name) + " parameter list" << position << params.ordered.size();
        }
        for (const NamedValue& n : params.named) {
            if (!n.used) comp_.add_diag(DiagCode::UnknownParameter, n.location) << def_name << n.name;
        }
        // The port list is read from the body, so this step follows its population.
        connect_ports(body);
    }

private:
    // Looks for recorded defparams that name this parameter of the instance at `path`. The
    // `applied` flag makes each entry take effect once, and entries without a value are passed
    // over.
    void apply_defparams(Symbol& param, const std::string& path) {
        for (CompilationBase::DefParamEntry& d : comp_.defparams()) {
            if (d.applied || !d.value) continue;
            std::string_view name;
            auto target = defparam_instance_path(d, &name);
            // Both sides are full paths from the top instance, so plain text comparison is enough;
            // the parameter name was split off into `name`.
            if (!target || *target != path || name != param.name) continue;
            d.applied = true;
            // The value belongs to the scope the defparam was written in, which can lie several
            // levels above this instance.
            override_parameter(param, *d.value, *d.scope);
        }
    }

    // Works in two passes. The first sorts the written connections into one slot per port, and the
    // second creates a PortConnection for each port in port list order, including ports that
    // nothing was written for.
    void connect_ports(const InstanceBodySymbol& body) {
        std::span<const Symbol* const> ports = body.get_port_list();
        const std::string_view def_name = body.get_definition().name;
        struct Actual {
            const SyntaxNode* expr = nullptr;
            // Separates an empty connection such as `.p()`, which is given but has no expression,
            // from a port that is not mentioned and may still be filled by `.*`.
            bool given = false;
            bool implicit = false;  // `.name`
            SourceLocation location;
        };
        std::vector<Actual> actuals(ports.size());
        bool wildcard = false;
        SourceLocation wildcard_location;
        size_t ordered = 0;
        size_t ordered_total = 0;
        // Needed only to tell `m u();`, whose single ordered slot is empty, from a real connection
        // to a module without ports.
        bool first_ordered_has_expr = false;
        const SyntaxListSyntax* list = hi_.connections();
        for (size_t i = 0; list && i < list->element_count(); ++i) {
            const SyntaxNode* n = list->element_node(i);
            if (!n) continue;
            if (auto* o = n->as_if<OrderedPortConnectionSyntax>()) {
                if (ordered_total == 0) first_ordered_has_expr = o->expr() != nullptr;
                ++ordered_total;
                // Surplus connections are counted but not stored, because there is no slot for
                // them; the count is checked after the loop.
                if (ordered < ports.size()) {
                    actuals[ordered] = Actual{o->expr(), true, false, location_of(*n)};
                }
                ++ordered;
            } else if (auto* named = n->as_if<NamedPortConnectionSyntax>()) {
                if (!named->name()) continue;
                std::string_view name = named->name()->value_text();
                size_t k = 0;
                while (k < ports.size() && ports[k]->name != name) ++k;
                if (k == ports.size()) {
                    comp_.add_diag(DiagCode::UnknownPort, named->name()->location()) << def_name << name;
                    continue;
                }
                // The first connection of a port stays and the later one is reported and dropped.
                if (actuals[k].given) {
                    comp_.add_diag(DiagCode::DuplicatePortConnection, named->name()->location()) << name;
                    continue;
                }
                // Without an opening parenthesis the connection is the short form `.p`, which
                // connects to whatever is named p in the instantiating scope.
                actuals[k] = Actual{named->expr(), true, !named->open(), named->name()->location()};
            } else if (n->is<WildcardPortConnectionSyntax>()) {
                // Only noted here and applied after the loop, so `.*` fills just the ports left
                // over, wherever it stands in the list.
                wildcard = true;
                wildcard_location = location_of(*n);
            }
        }
        // `m u();` has no connections at all; a single empty ordered slot is the same.
        if (ordered_total > ports.size() && !(ordered_total == 1 && ports.empty() && !first_ordered_has_expr)) {
            comp_.add_diag(DiagCode::TooManyPortConnections, location_of(hi_)) << def_name << ports.size() << ordered_total;
        }
        for (size_t k = 0; k < ports.size(); ++k) {
            const Symbol& port = *ports[k];
            auto& conn = comp_.create_object<PortConnection>(instance_, port);
            // Names in the connection resolve in the instantiating scope, not in the body that
            // declares the port.
            conn.set_scope(scope_);
            const Actual& a = actuals[k];
            if (a.given && a.implicit) {
                conn.set_implicit_name(port.name, a.location);
            } else if (a.given) {
                conn.set_expression_syntax(a.expr);
                // Records that the port was left open on purpose, as with `.p()` or an empty
                // ordered slot. A port that was simply omitted gets neither call.
                conn.set_explicitly_unconnected(a.expr == nullptr);
            } else if (wildcard) {
                conn.set_implicit_name(port.name, wildcard_location, true);
            }
            // An interface port needs its connection to find the interface it stands for. The port
            // list hands out const symbols, hence the cast.
            if (auto* ip = port.as_if<InterfacePortSymbol>())
                const_cast<InterfacePortSymbol*>(ip)->set_connection_resolver(&conn);
            instance_.add_port_connection(conn);
        }
    }

    Scope& scope_;
    CompilationBase& comp_;
    const HierarchyInstantiationSyntax& syntax_;
    const HierarchicalInstanceSyntax& hi_;
    InstanceSymbol& instance_;
};

// ---- instances and arrays ----

struct ArrayShape {
    // One range per dimension, outermost first, in the order written.
    std::vector<ConstantRange> ranges;
    // Product of the widths, held at UINT32_MAX when it would be larger.
    uint64_t elements = 1;
};

// Evaluates the dimensions in order and gives up at the first one without a usable range, so that
// no array of a wrong shape is built. Each dimension is either a size, `[4]`, or a range, `[3:0]`.
std::optional<ArrayShape> evaluate_dimensions(const Scope& scope, const SyntaxListSyntax* dims) {
    ArrayShape shape;
    TypeBuilder builder(scope, LookupLocation::max());
    for (size_t i = 0; dims && i < dims->element_count(); ++i) {
        const auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
        const SyntaxNode* sel = dim ? dim->selector() : nullptr;
        std::optional<ConstantRange> range;
        if (auto* bit = sel ? sel->as_if<BitSelectSyntax>() : nullptr) {
            if (bit->expr()) {
                if (auto size = builder.evaluate_integer(*bit->expr())) {
                    range = ConstantRange::from_size(*size);
                    if (!range)
                        scope.compilation().add_diag(DiagCode::InvalidDimension, location_of(*sel))
                            << "instance array size must be positive";
                }
            }
        } else if (sel && RangeSelectSyntax::is_kind(sel->kind())) {
            range = builder.evaluate_range(*sel);
        } else {
            scope.compilation().add_diag(DiagCode::InvalidDimension, dim ? location_of(*dim) : SourceLocation())
                << "expected a constant range";
        }
        if (!range) return std::nullopt;
        shape.ranges.push_back(*range);
        shape.elements *= range->width();
        // Clamping after every step keeps the 64-bit product from wrapping. Dimensions of 65536
        // and 65536 give 4294967296, which is cut to 4294967295, and a further dimension
        // multiplies that smaller number. The exact value is lost, but it stays huge for the limit
        // check.
        if (shape.elements > UINT32_MAX) shape.elements = UINT32_MAX;
    }
    return shape;
}

class InstantiationBuilder {
public:
    InstantiationBuilder(Scope& scope, const HierarchyInstantiationSyntax& syntax, const DefinitionSymbol& definition,
                         std::vector<std::function<void()>>& deferred)
        : scope_(scope), comp_(scope.compilation()), syntax_(syntax), definition_(definition), deferred_(deferred) {}

    // Adds the symbol for one instance name of the statement. Without a usable name the symbol
    // gets an empty one and is located at the whole instance.
    void add(const HierarchicalInstanceSyntax& hi) {
        std::string_view name = hi.name() && !hi.name()->is_missing() ? hi.name()->value_text() : "";
        SourceLocation loc = hi.name() && !hi.name()->is_missing() ? hi.name()->location() : location_of(hi);
        if (!hi.dimensions() || hi.dimensions()->element_count() == 0) {
            InstanceSymbol& inst = make_instance(name, loc, scope_, hi);
            scope_.add_member(inst);
            return;
        }
        std::optional<ArrayShape> shape = evaluate_dimensions(scope_, hi.dimensions());
        // Nothing is added to the scope when a dimension fails.
        if (!shape) return;
        const uint32_t limit = comp_.options().limits.max_instance_array;
        // The limit applies to the total over all dimensions, so `u[100][100]` counts as 10000.
        // Testing before any element exists keeps an oversized array from using up memory.
        if (shape->elements > limit) {
            comp_.add_diag(DiagCode::LimitExceeded, loc) << "instance array size" << limit;
            return;
        }
        auto& array = comp_.create<InstanceArraySymbol>(comp_, name, loc, shape->ranges.front());
        array.set_syntax(&hi);
        scope_.add_member(array);
        std::vector<int32_t> path;
        fill_array(array, *shape, 0, path, loc, hi);
    }

private:
    // Recurses once per dimension. For `u[2][3]` the outer call adds two unnamed arrays, and the
    // calls for these add three instances each, six in all. `path` holds the indices chosen so
    // far, outermost first.
    void fill_array(InstanceArraySymbol& array, const ArrayShape& shape, size_t dim, std::vector<int32_t>& path,
                    SourceLocation loc, const HierarchicalInstanceSyntax& hi) {
        const ConstantRange range = shape.ranges[dim];
        for (uint32_t position = 0; position < range.width(); ++position) {
            // `position` counts from zero, while index_of gives the index in the declared range;
            // the path records the latter.
            path.push_back(array.index_of(position));
            if (dim + 1 < shape.ranges.size()) {
                auto& nested = comp_.create<InstanceArraySymbol>(comp_, "", loc, shape.ranges[dim + 1]);
                nested.set_syntax(&hi);
                array.add_element(nested);
                fill_array(nested, shape, dim + 1, path, loc, hi);
            } else {
                InstanceSymbol& inst = make_instance("", loc, array, hi);
                inst.set_array_position(position, path);
                array.add_element(inst);
            }
            // Takes back this level's index before the next sibling, so the path is never longer
            // than the current depth.
            path.pop_back();
        }
    }

    // Creates an instance with its body and queues the rest of its elaboration. `parent` is the
    // enclosing scope or the array that holds the element, but the elaborator gets the
    // instantiating scope in both cases, since overrides and connections are written there.
    InstanceSymbol& make_instance(std::string_view name, SourceLocation loc, const Scope& parent,
                                  const HierarchicalInstanceSyntax& hi) {
        InstanceBodySymbol& body = comp_.create_instance_body(definition_, &parent);
        auto& inst = comp_.create<InstanceSymbol>(name, loc, body);
        inst.set_syntax(&hi);
        // The closure runs after this builder, a local of add_instantiation, is gone. These
        // references bind to the objects themselves, so the capture does not involve `this`. The
        // scope, the syntax and the instance have to live until the deferred list has run.
        Scope& scope = scope_;
        const HierarchyInstantiationSyntax& syntax = syntax_;
        deferred_.push_back([&scope, &syntax, &hi, &inst]() { InstanceElaborator(scope, syntax, hi, inst).run(); });
        return inst;
    }

    Scope& scope_;
    CompilationBase& comp_;
    const HierarchyInstantiationSyntax& syntax_;
    const DefinitionSymbol& definition_;
    std::vector<std::function<void()>>& deferred_;
};

// A user-defined primitive declared at the top level of any tree.
bool is_udp_name(const CompilationBase& comp, std::string_view name) {
    // Searches every tree on each call, so the caller asks only after the lookup of a definition
    // has failed.
    for (const auto& tree : comp.get_syntax_trees()) {
        const SyntaxListSyntax* members = tree->elaborated_members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const auto* udp = members->element_node(i) ? members->element_node(i)->as_if<UdpDeclarationSyntax>() : nullptr;
            if (udp && udp->name() && udp->name()->value_text() == name) return true;
        }
    }
    return false;
}

}  // namespace

// Walks outward through all parents and counts bodies only. A scope in a generate block inside u1,
// itself inside top, has depth 2, as the block adds nothing.
uint32_t instance_depth(const Scope& scope) {
    uint32_t depth = 0;
    for (const Scope* s = &scope; s; s = s->get_parent_scope())
        if (s->as_symbol().kind == SymbolKind::InstanceBody) ++depth;
    return depth;
}

void add_instantiation(Scope& scope, const HierarchyInstantiationSyntax& syntax, SymbolBuilder& builder,
                       std::vector<std::function<void()>>& deferred) {
    CompilationBase& comp = scope.compilation();
    // Identifiers in port connections that name nothing are implicit nets (IEEE 1800 6.10).
    for_each_node<HierarchicalInstanceSyntax>(syntax.instances(), [&](const HierarchicalInstanceSyntax& hi) {
        const SyntaxListSyntax* list = hi.connections();
        for (size_t i = 0; list && i < list->element_count(); ++i) {
            const SyntaxNode* n = list->element_node(i);
            const SyntaxNode* expr = nullptr;
            // Connections without an expression, such as `.p()`, `.p` and `.*`, declare no nets.
            if (auto* o = n ? n->as_if<OrderedPortConnectionSyntax>() : nullptr) expr = o->expr();
            else if (auto* named = n ? n->as_if<NamedPortConnectionSyntax>() : nullptr) expr = named->expr();
            if (expr) builder.declare_implicit_nets(*expr);
        }
    });
    // The implicit nets above are declared even if the type name is missing or unknown, so later
    // uses of those names still find a net.
    if (!syntax.type() || syntax.type()->is_missing()) return;
    std::string_view type_name = syntax.type()->value_text();
    const DefinitionSymbol* def = comp.get_definition(type_name);
    // A definition of the same name takes precedence over a primitive.
    if (!def && is_udp_name(comp, type_name)) {
        // Instances of user-defined primitives are gate instances (terminals in order).
        for_each_node<HierarchicalInstanceSyntax>(syntax.instances(), [&](const HierarchicalInstanceSyntax& hi) {
            std::string_view name = hi.name() && !hi.name()->is_missing() ? hi.name()->value_text() : "";
            SourceLocation loc = hi.name() && !hi.name()->is_missing() ? hi.name()->location() : location_of(hi);
            // A gate is complete at once: it has no body, so nothing goes into the deferred list.
            auto& gate = comp.create<PrimitiveInstanceSymbol>(name, loc, type_name);
            gate.set_syntax(&hi);
            gate.set_instance_syntax(&hi);
            scope.add_member(gate);
        });
        return;
    }
    if (!def) {
        // Reported once for the statement, however many instances it lists, and none of them is
        // added.
        comp.add_diag(DiagCode::UnknownModule, syntax.type()->location()) << type_name;
        return;
    }
    InstantiationBuilder b(scope, syntax, *def, deferred);
    for_each_node<HierarchicalInstanceSyntax>(syntax.instances(), [&](const HierarchicalInstanceSyntax& hi) { b.add(hi); });
}

// Checks the form of each assignment and records it. Whether the target exists is not known here;
// the entry is matched later, when parameters are created.
void add_defparam(Scope& scope, const SyntaxNode& syntax) {
    CompilationBase& comp = scope.compilation();
    const auto& dp = syntax.as<DefParamSyntax>();
    const bool in_generate = [&] {
        for (const Scope* s = &scope; s; s = s->get_parent_scope()) {
            SymbolKind k = s->as_symbol().kind;
            if (k == SymbolKind::GenerateBlock || k == SymbolKind::GenerateBlockArray) return true;
            // The search stops at the nearest body. A module may itself be instantiated under a
            // generate block, and that outer block must not count against a defparam written
            // directly in the module.
            if (k == SymbolKind::InstanceBody) return false;
        }
        return false;
    }();
    for_each_node<DefParamAssignmentSyntax>(dp.assignments(), [&](const DefParamAssignmentSyntax& a) {
        if (!a.name()) return;
        if (in_generate) {
            comp.add_diag(DiagCode::UnsupportedDefparam, location_of(a)) << "defparam inside a generate block";
            return;
        }
        // A lone `W` yields one name and a target with selects yields none; neither says which
        // instance is meant.
        if (target_names(*a.name()).size() < 2) {
            comp.add_diag(DiagCode::UnsupportedDefparam, location_of(a))
                << "the target must be a dotted path to a parameter of an instance";
            return;
        }
        // The scope is stored with the entry because both the target's first name and the value
        // are resolved from it later. The last field is the `applied` flag.
        comp.defparams().push_back(CompilationBase::DefParamEntry{&scope, a.name(), a.value(), false});
    });
}

}  // namespace korvel::sv::elab
