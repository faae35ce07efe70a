#include "sv/compilation/compilation.hpp"
#include "sv/compilation/driver_checker.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "sv/binding/bind_context.hpp"
#include "sv/binding/hierarchy_lookup.hpp"
#include "sv/binding/symbol_binding.hpp"
#include "sv/elab/hierarchy_elaboration.hpp"
#include "sv/elab/interface_resolver.hpp"
#include "sv/eval/constant_evaluator.hpp"
#include "sv/eval/message_format.hpp"
#include "sv/lex/token.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// Names of every definition instantiated anywhere below `node` (every generate branch counts).
void collect_instantiations(const SyntaxNode& node, std::unordered_set<std::string_view>& out) {
    if (auto* hi = node.as_if<HierarchyInstantiationSyntax>()) {
        if (hi->type()) out.insert(hi->type()->value_text());
    }
    for (size_t i = 0; i < node.child_count(); ++i) {
        if (const SyntaxNode* c = node.child_node(i)) collect_instantiations(*c, out);
    }
}

// Runs an elaboration system task once (IEEE 1800 20.11): reports its diagnostic.
void run_elab_system_task(const ElabSystemTaskSymbol& task) {
    const auto* syntax = task.get_syntax() ? task.get_syntax()->as_if<ElabSystemTaskSyntax>() : nullptr;
    const Scope* scope = task.get_parent_scope();
    if (!syntax || !scope || !task.mark_run()) return;
    report_elab_system_task(*syntax, context_in(*scope, LookupLocation::max()));
}

}  // namespace

Compilation::Compilation(CompilationOptions options) : CompilationBase(std::move(options)) {}

Compilation::~Compilation() = default;

void Compilation::add_syntax_tree(std::shared_ptr<SyntaxTree> tree) {
    if (!tree || units_built()) return;
    trees_.push_back(std::move(tree));
}

BindEnvironment& Compilation::bind_environment() {
    if (!bind_env_) {
        bind_env_ = std::make_unique<BindEnvironment>(types(), diagnostics(), constant_evaluation());
        bind_env_->limits.max_steps = options_.limits.max_constexpr_steps;
        bind_env_->limits.max_call_depth = options_.limits.max_constexpr_depth;
        bind_env_->allow_hierarchical_const = allow_hierarchical_const();
    }
    return *bind_env_;
}

InstanceBodySymbol& Compilation::build_body(const DefinitionSymbol& definition, const Scope* parent) {
    InstanceBodySymbol& body = create_instance_body(definition, parent);
    populate_body(body);
    return body;
}

// Applies the "NAME=VALUE" options that name `symbol` (a parameter of a top body just declared).
void Compilation::apply_param_overrides(Symbol& symbol, InstanceBodySymbol& body) {
    if (symbol.kind != SymbolKind::Parameter) return;
    auto* param = &symbol.as<ParameterSymbol>();
    if (param->is_local_param()) return;
    for (const std::string& text : options_.param_overrides) {
        auto eq = text.find('=');
        if (eq == std::string::npos || text.compare(0, eq, param->name) != 0 || eq != param->name.size()) continue;
        const std::string name = text.substr(0, eq);
        // Parsed into the design's source manager so that problems in the value text are
        // reported against a buffer named after the override. The declaration around the value
        // sits on lines of its own before a `line directive, so that a message shows the value
        // alone, at line 1.
        SourceManager* sources = trees_.empty() ? nullptr : &trees_.front()->source_manager();
        const std::string buffer_name = "<override " + name + ">";
        auto tree = SyntaxTree::from_text("localparam __override =\n`line 1 \"" + buffer_name + "\" 0\n" +
                                              text.substr(eq + 1) + "\n;",
                                          buffer_name, {}, sources);
        const SyntaxNode* value = nullptr;
        bool ok = tree && tree->diagnostics().empty();
        if (ok) {
            const SyntaxListSyntax* members = tree->elaborated_members();
            const auto* stmt = members && members->element_count() == 1 && members->element_node(0)
                                   ? members->element_node(0)->as_if<ParameterDeclarationStatementSyntax>()
                                   : nullptr;
            const auto* pd = stmt && stmt->parameter() ? stmt->parameter()->as_if<ParameterDeclarationSyntax>() : nullptr;
            const auto* d = pd && pd->declarators() && pd->declarators()->element_count() == 1 && pd->declarators()->element_node(0)
                                ? pd->declarators()->element_node(0)->as_if<DeclaratorSyntax>()
                                : nullptr;
            const auto* init = d && d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
            value = init ? init->value() : nullptr;
            ok = value != nullptr;
        }
        overridden_names_.insert(name);
        if (!ok) {
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text << "the value is not a valid expression";
            continue;
        }
        override_trees_.push_back(tree);
        param->set_override(*value, body);
        applied_overrides_.push_back({param, value, &body, text});
    }
}

namespace {

// True when the integer `value` keeps its numeric value in `width` bits of the given signedness.
bool fits_integral(const SvInt& value, uint32_t width, bool is_signed) {
    if (value.has_unknown()) return value.get_bit_width() <= width;
    const bool negative = value.is_signed() && value.is_negative();
    if (negative) return is_signed && value.get_min_represented_bits() <= width;
    const SvInt magnitude = value.with_signed(false);
    if (magnitude.as_uint64() == uint64_t{0}) return true;
    return magnitude.get_min_represented_bits() + (is_signed ? 1u : 0u) <= width;
}

}  // namespace

// An override whose value does not fit the parameter's integral type would otherwise be
// truncated without a word.
void Compilation::check_override_ranges() {
    for (const AppliedOverride& applied : applied_overrides_) {
        if (applied.param->is_untyped()) continue;
        const Type& type = applied.param->get_type();
        if (!type.is_integral() || applied.param->get_value().bad()) continue;
        const ConstantResult own = bind_constant(*applied.value, *applied.scope, LookupLocation::max());
        if (!own.value.is_integer()) continue;
        if (!fits_integral(own.value.integer(), type.get_bit_width(), type.is_signed())) {
            add_diag(DiagCode::ParamOverrideOutOfRange, SourceLocation())
                << applied.text << std::string(applied.param->name) << type.to_string();
        }
    }
}

void Compilation::choose_tops() {
    std::vector<const DefinitionSymbol*> tops;
    if (!options_.top_modules.empty()) {
        for (const std::string& name : options_.top_modules) {
            const DefinitionSymbol* def = get_definition(name);
            if (!def) add_diag(DiagCode::UnknownModule, SourceLocation()) << name;
            else tops.push_back(def);
        }
    } else {
        std::unordered_set<std::string_view> instantiated;
        for (const DefinitionSymbol* def : definitions_) collect_instantiations(*def->get_syntax(), instantiated);
        for (const DefinitionSymbol* def : get_definitions()) {
            if (def->definition_kind() == DefinitionKind::Interface || instantiated.count(def->name)) continue;
            // A definition with a parameter that has no default cannot be a top.
            bool all_defaults = true;
            const auto& decl = def->get_syntax()->as<ModuleDeclarationSyntax>();
            const auto* header = decl.header() ? decl.header()->as_if<ModuleHeaderSyntax>() : nullptr;
            const auto* ppl = header && header->parameters() ? header->parameters()->as_if<ParameterPortListSyntax>() : nullptr;
            for (size_t i = 0; ppl && ppl->declarations() && i < ppl->declarations()->element_count(); ++i) {
                const SyntaxNode* n = ppl->declarations()->element_node(i);
                const SyntaxListSyntax* decls = nullptr;
                if (auto* pd = n ? n->as_if<ParameterDeclarationSyntax>() : nullptr) decls = pd->declarators();
                else if (auto* tp = n ? n->as_if<TypeParameterDeclarationSyntax>() : nullptr) decls = tp->declarators();
                for (size_t k = 0; decls && k < decls->element_count(); ++k) {
                    auto* d = decls->element_node(k) ? decls->element_node(k)->as_if<DeclaratorSyntax>() : nullptr;
                    if (d && !d->initializer()) all_defaults = false;
                }
            }
            if (all_defaults) tops.push_back(def);
        }
        report_missing_top(tops, instantiated);
    }
    for (const DefinitionSymbol* def : tops) {
        InstanceBodySymbol& body = create_instance_body(*def, root_);
        auto& inst = create<InstanceSymbol>(def->name, def->location, body);
        root_->add_top_instance(inst);
        body.set_parent_instance(&inst);
        // Overrides are attached as each parameter is declared, before generate constructs
        // that depend on it are elaborated.
        body.set_parameter_hook([this, &body](Symbol& param) { apply_param_overrides(param, body); });
        populate_body(body);
        body.set_parameter_hook(nullptr);
        check_top_interface_ports(inst);
    }
    for (const std::string& text : options_.param_overrides) {
        auto eq = text.find('=');
        std::string name = text.substr(0, eq);
        if (eq == std::string::npos || name.empty())
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text << "expected NAME=VALUE";
        else if (!overridden_names_.count(name))
            add_diag(DiagCode::InvalidParamOverride, SourceLocation())
                << text << "no top-level module has a parameter named '" + name + "'";
    }
    check_override_ranges();
}

// Modules, none of them a top because each is instantiated by another: the instantiations form
// a cycle, which no elaboration can end.
void Compilation::report_missing_top(const std::vector<const DefinitionSymbol*>& tops,
                                     const std::unordered_set<std::string_view>& instantiated) {
    if (!tops.empty()) return;
    const DefinitionSymbol* first = nullptr;
    std::string names;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->definition_kind() != DefinitionKind::Module) continue;
        if (!instantiated.count(def->name)) return;  // left out for its parameters, not for a cycle
        if (!first) first = def;
        names += (names.empty() ? "'" : ", '") + std::string(def->name) + "'";
    }
    if (first) add_diag(DiagCode::RecursiveHierarchyWithoutTop, first->location) << names;
}

// A top-level instance has nothing to connect its interface ports to (reported; the port stays
// unconnected and the rest of the body elaborates).
void Compilation::check_top_interface_ports(const InstanceSymbol& top) {
    for (const Symbol* port : top.body().get_port_list()) {
        if (port->kind == SymbolKind::InterfacePort)
            add_diag(DiagCode::TopLevelInterfacePort, port->location) << top.name << port->name;
    }
}

// Defparams that no body took (their target is missing or was built before the defparam was
// seen, which happens for targets that depend on generate results).
void Compilation::check_defparams() {
    for (DefParamEntry& d : defparams()) {
        if (d.applied || !d.target) continue;
        d.applied = true;
        const Token* first = d.target->first_token();
        std::string text = d.target->to_string();
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.erase(0, 1);
        const SourceLocation loc = first ? first->location() : SourceLocation();
        // A parameter that exists but was not reached in time: its instance lies in a generate
        // block or array, or was built before the defparam was seen.
        auto target = resolve_hierarchical_reference(*d.scope, *d.target);
        if (target && target->symbol && target->symbol->kind == SymbolKind::Parameter)
            add_diag(DiagCode::UnsupportedDefparam, loc) << "target '" + text + "' depends on generate or elaboration order";
        else
            add_diag(DiagCode::DefparamTargetMissing, loc) << text;
    }
}

void Compilation::force_all(const Scope& scope) {
    for (const Symbol* m : scope.members()) {
        if (auto* v = m->as_if<ValueSymbol>()) {
            v->get_type();
            if (auto* p = m->as_if<ParameterSymbol>()) p->get_value();
            else if (auto* e = m->as_if<EnumValueSymbol>()) e->get_value();
            else v->get_initializer();
        } else if (auto* alias = m->as_if<TypeAliasSymbol>()) {
            alias->get_type();
        } else if (auto* tp = m->as_if<TypeParameterSymbol>()) {
            tp->get_type();
        } else if (auto* imp = m->as_if<ExplicitImportSymbol>()) {
            imp->imported_symbol();
        } else if (auto* wild = m->as_if<WildcardImportSymbol>()) {
            wild->get_package();
        } else if (auto* sub = m->as_if<SubroutineSymbol>()) {
            sub->get_return_type();
            force_all(*sub);
            sub->get_body();
        } else if (auto* mp = m->as_if<ModportPortSymbol>()) {
            mp->internal_symbol();
        } else if (auto* proc = m->as_if<ProceduralBlockSymbol>()) {
            proc->get_body();
        } else if (auto* ca = m->as_if<ContinuousAssignSymbol>()) {
            ca->get_assignment();
        } else if (auto* gate = m->as_if<PrimitiveInstanceSymbol>()) {
            gate->get_port_connections();
        } else if (auto* task = m->as_if<ElabSystemTaskSymbol>()) {
            run_elab_system_task(*task);
        } else if (auto* port = m->as_if<PortSymbol>()) {
            (void)port;
        } else if (auto* iport = m->as_if<InterfacePortSymbol>()) {
            iport->get_connection();
        } else if (auto* inst = m->as_if<InstanceSymbol>()) {
            for (const PortConnection* c : inst->get_port_connections()) {
                c->get_expression();
                c->get_iface_conn();
            }
            force_all(inst->body());
        }
        if (m->is_scope() && m->kind != SymbolKind::Subroutine) force_all(*m->as_scope());
    }
}

const RootSymbol& Compilation::get_root() {
    build_units();
    if (!finalized_) {
        finalized_ = true;
        choose_tops();
        check_defparams();
        for (const PackageSymbol* pkg : packages_) force_all(*pkg);
        for (const CompilationUnitSymbol* unit : units_) force_all(*unit);
        for (const InstanceSymbol* top : root_->top_instances()) force_all(top->body());
    }
    return *root_;
}

const InstanceSymbol& Compilation::create_default_instance(const DefinitionSymbol& definition) {
    build_units();
    const size_t before = diagnostics().size();
    InstanceBodySymbol& body = build_body(definition, nullptr);
    auto& inst = create<InstanceSymbol>(definition.name, SourceLocation(), body);
    body.set_parent_instance(&inst);
    force_all(body);
    // Diagnostics of default instances made after the design was built are not reported.
    if (finalized_) diagnostics().erase(diagnostics().begin() + static_cast<std::ptrdiff_t>(before), diagnostics().end());
    return inst;
}

const InstanceSymbol& Compilation::get_virtual_interface_instance(const DefinitionSymbol& definition) {
    if (auto it = virtual_interfaces_.find(&definition); it != virtual_interfaces_.end()) return *it->second;
    const size_t before = diagnostics().size();
    InstanceBodySymbol& body = create_instance_body(definition, nullptr);
    auto& inst = create<InstanceSymbol>(definition.name, SourceLocation(), body);
    body.set_parent_instance(&inst);
    virtual_interfaces_.emplace(&definition, &inst);
    populate_body(body);
    force_all(body);
    // Problems of the interface are reported where it is really instantiated.
    diagnostics().erase(diagnostics().begin() + static_cast<std::ptrdiff_t>(before), diagnostics().end());
    return inst;
}

std::span<const Diagnostic> Compilation::get_all_diagnostics() {
    get_root();
    if (!drivers_checked_) {
        drivers_checked_ = true;
        DriverChecker checker(*this);
        for (const InstanceSymbol* top : root_->top_instances()) checker.check(top->body());
    }
    all_diagnostics_.clear();
    bool shared_manager = true;
    for (const auto& tree : trees_) {
        if (&tree->source_manager() != &trees_.front()->source_manager()) shared_manager = false;
    }
    for (const auto& tree : trees_) all_diagnostics_.append(Diagnostics(tree->diagnostics().begin(), tree->diagnostics().end()));
    all_diagnostics_.append(diagnostics());
    if (shared_manager && !trees_.empty()) {
        const SourceManager& sm = trees_.front()->source_manager();
        // Tree order, then buffer, then offset; locations without a tree last.
        std::unordered_map<uint32_t, size_t> tree_of_buffer;
        for (size_t t = 0; t < trees_.size(); ++t)
            for (BufferId b : trees_[t]->buffers()) tree_of_buffer.emplace(b.value, t);
        auto key = [&](const Diagnostic& d) {
            if (!d.location.valid()) return std::make_tuple(SIZE_MAX, uint32_t(0), uint32_t(0));
            SourceLocation loc = sm.get_fully_expanded_location(d.location);
            SourceLocation top = loc;
            while (top.valid() && sm.get_included_from(top.buffer).valid()) top = sm.get_included_from(top.buffer);
            auto it = tree_of_buffer.find(top.buffer.value);
            size_t tree = it == tree_of_buffer.end() ? SIZE_MAX - 1 : it->second;
            return std::make_tuple(tree, loc.buffer.value, loc.offset);
        };
        // Each key is computed once: sorting thousands of diagnostics must not redo the
        // location walks in every comparison.
        std::vector<std::pair<decltype(key(all_diagnostics_.front())), size_t>> order;
        order.reserve(all_diagnostics_.size());
        for (size_t i = 0; i < all_diagnostics_.size(); ++i) order.emplace_back(key(all_diagnostics_[i]), i);
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Diagnostics sorted;
        sorted.reserve(order.size());
        for (const auto& entry : order) sorted.push_back(std::move(all_diagnostics_[entry.second]));
        all_diagnostics_ = std::move(sorted);
    }
    // Identical reports (same code, location and arguments) appear once.
    Diagnostics unique;
    std::unordered_set<std::string> seen;
    for (const Diagnostic& d : all_diagnostics_) {
        std::string key = std::to_string(static_cast<unsigned>(d.code)) + ':' + std::to_string(d.location.buffer.value) +
                          ':' + std::to_string(d.location.offset);
        for (const std::string& a : d.args) key += '\x1f' + a;
        if (seen.insert(std::move(key)).second) unique.push_back(d);
    }
    all_diagnostics_ = std::move(unique);
    return all_diagnostics_;
}

// ---- the services of the layers above the symbols ----

ConstantResult Compilation::bind_constant(const SyntaxNode& syntax, const Scope& scope, LookupLocation location,
                                          const Type* target) {
    return sv::bind_constant(syntax, scope, location, target);
}

const Type* Compilation::bind_type_reference(const SyntaxNode& expr, const Scope& scope, LookupLocation location) {
    return sv::bind_type_reference(expr, scope, location);
}

const Expression* Compilation::bind_initializer(const ValueSymbol& symbol) { return sv::bind_initializer(symbol); }

const Statement* Compilation::bind_subroutine_body(const SubroutineSymbol& subroutine) {
    return sv::bind_subroutine_body(subroutine);
}

const Statement* Compilation::bind_procedural_body(const ProceduralBlockSymbol& block) {
    return sv::bind_procedural_body(block);
}

const Expression* Compilation::bind_continuous_assign(const ContinuousAssignSymbol& assign) {
    return sv::bind_continuous_assign(assign);
}

std::vector<const Expression*> Compilation::bind_primitive_connections(const PrimitiveInstanceSymbol& gate) {
    return sv::bind_primitive_connections(gate);
}

const Expression* Compilation::bind_port_connection(const PortConnection& connection) {
    return sv::bind_port_connection(connection);
}

bool Compilation::add_hierarchy_member(SymbolBuilder& builder, const SyntaxNode& member) {
    return elab::add_hierarchy_member(builder, member);
}

InterfaceConnection Compilation::resolve_interface_connection(const PortConnection& connection, bool& pending) {
    return elab::resolve_interface_connection(connection, pending);
}

}  // namespace korvel::sv
