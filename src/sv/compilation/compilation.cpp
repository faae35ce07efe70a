#include "sv/compilation/compilation.hpp"
#include "sv/compilation/driver_checker.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "sv/binding/bind_context.hpp"
#include "sv/lex/token.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/semantic_bridge.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/symbols/type_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

std::optional<DefinitionKind> definition_kind(SyntaxKind kind) {
    switch (kind) {
        case SyntaxKind::ModuleDeclaration: return DefinitionKind::Module;
        case SyntaxKind::InterfaceDeclaration: return DefinitionKind::Interface;
        case SyntaxKind::ProgramDeclaration: return DefinitionKind::Program;
        default: return std::nullopt;
    }
}

VariableLifetime header_lifetime(const ModuleHeaderSyntax* header) {
    if (header && header->lifetime() && header->lifetime()->kind() == TokenKind::AutomaticKeyword)
        return VariableLifetime::Automatic;
    return VariableLifetime::Static;
}

template <class T>
std::vector<const T*> sorted_by_name(const std::vector<const T*>& items) {
    std::vector<const T*> out = items;
    std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->name < b->name; });
    return out;
}

// Names of every definition instantiated anywhere below `node` (every generate branch counts).
void collect_instantiations(const SyntaxNode& node, std::unordered_set<std::string_view>& out) {
    if (auto* hi = node.as_if<HierarchyInstantiationSyntax>()) {
        if (hi->type()) out.insert(hi->type()->value_text());
    }
    for (size_t i = 0; i < node.child_count(); ++i) {
        if (const SyntaxNode* c = node.child_node(i)) collect_instantiations(*c, out);
    }
}

}  // namespace

Compilation::Compilation(CompilationOptions options) : options_(std::move(options)) {}

Compilation::~Compilation() = default;

void Compilation::add_syntax_tree(std::shared_ptr<SyntaxTree> tree) {
    if (!tree || units_built_) return;
    trees_.push_back(std::move(tree));
}

const SourceManager* Compilation::get_source_manager() const {
    return trees_.empty() ? nullptr : &trees_.front()->source_manager();
}

Diagnostic& Compilation::add_diag(DiagCode code, SourceLocation location) { return diagnostics_.add(code, location); }

Diagnostic& Compilation::add_diag(DiagCode code, SourceRange range) { return diagnostics_.add(code, range); }

BindEnvironment& Compilation::bind_environment() {
    if (!bind_env_) {
        bind_env_ = std::make_unique<BindEnvironment>(types_, diagnostics_);
        bind_env_->limits.max_steps = options_.limits.max_constexpr_steps;
        bind_env_->limits.max_call_depth = options_.limits.max_constexpr_depth;
        bind_env_->allow_hierarchical_const = allow_hierarchical_const();
    }
    return *bind_env_;
}

std::string_view Compilation::intern(std::string text) {
    interned_.push_back(std::move(text));
    return interned_.back();
}

const Type* Compilation::cached_type(const Scope& scope, const SyntaxNode& syntax) const {
    auto it = type_cache_.find({&scope, &syntax});
    return it == type_cache_.end() ? nullptr : it->second;
}

const Type& Compilation::get_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims,
                                  const Scope& scope, LookupLocation location, bool dpi_open_arrays) {
    TypeBuilder builder(scope, location);
    builder.set_dpi_open_arrays(dpi_open_arrays);
    return builder.build(type_syntax, unpacked_dims);
}

std::span<const FieldSymbol* const> Compilation::get_field_symbols(const StructUnionType& type) {
    auto [it, inserted] = field_symbols_.try_emplace(&type);
    if (inserted) {
        for (const StructField& f : type.fields()) it->second.push_back(&create<FieldSymbol>(type, f));
    }
    return it->second;
}

const CompilationUnitSymbol* Compilation::unit_for(const SyntaxTree& tree) const {
    for (const CompilationUnitSymbol* unit : units_) {
        if (unit->syntax_tree() == &tree) return unit;
    }
    return nullptr;
}

// ---- building ----

void Compilation::build_units() {
    if (units_built_) return;
    units_built_ = true;
    root_ = &create<RootSymbol>(*this);

    // The built-in package std (IEEE 1800 26.7); its classes are not modelled.
    auto& std_pkg = create<PackageSymbol>(*this, "std", SourceLocation());
    root_->adopt(std_pkg, 0);
    packages_.push_back(&std_pkg);
    package_map_.emplace(std_pkg.name, &std_pkg);

    // First every definition and package name, so that lookups made while building find them.
    struct PendingPackage {
        PackageSymbol* package;
        const ModuleDeclarationSyntax* syntax;
    };
    std::vector<PendingPackage> pending;
    for (const auto& tree : trees_) {
        auto& unit = create<CompilationUnitSymbol>(*this, tree.get());
        root_->add_compilation_unit(unit);
        units_.push_back(&unit);
        const SyntaxListSyntax* members = tree->root().members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const SyntaxNode* node = members->element_node(i);
            const auto* decl = node ? node->as_if<ModuleDeclarationSyntax>() : nullptr;
            const auto* header = decl && decl->header() ? decl->header()->as_if<ModuleHeaderSyntax>() : nullptr;
            if (!header || !header->name() || header->name()->is_missing()) continue;
            std::string_view name = header->name()->value_text();
            SourceLocation loc = header->name()->location();
            if (node->kind() == SyntaxKind::PackageDeclaration) {
                auto& pkg = create<PackageSymbol>(*this, name, loc);
                pkg.set_syntax(node);
                pkg.set_default_lifetime(header_lifetime(header));
                unit.adopt(pkg, static_cast<uint32_t>(i));
                auto [it, inserted] = package_map_.emplace(name, &pkg);
                if (!inserted && it->second->location.valid()) {
                    add_diag(DiagCode::DuplicateDefinition, loc).add_note(DiagCode::NotePreviousDefinition,
                                                                          it->second->location)
                        << "package" << name;
                    continue;
                }
                it->second = &pkg;
                packages_.push_back(&pkg);
                pending.push_back({&pkg, decl});
            } else if (auto kind = definition_kind(node->kind())) {
                auto& def = create<DefinitionSymbol>(name, loc, *kind, unit);
                def.set_syntax(node);
                def.set_default_lifetime(header_lifetime(header));
                unit.adopt(def, static_cast<uint32_t>(i));
                auto [it, inserted] = definition_map_.emplace(name, &def);
                if (!inserted) {
                    add_diag(DiagCode::DuplicateDefinition, loc).add_note(DiagCode::NotePreviousDefinition,
                                                                          it->second->location)
                        << to_string(it->second->definition_kind()) << name;
                    continue;
                }
                definitions_.push_back(&def);
            }
        }
    }

    for (const auto& tree : trees_) assign_default_net_kinds(*tree);

    for (const PendingPackage& p : pending) {
        SymbolBuilder builder(*p.package, p.package->default_lifetime());
        builder.add_members(p.syntax->members());
        builder.finish();
    }
    for (CompilationUnitSymbol* unit : units_) {
        SymbolBuilder builder(*unit, VariableLifetime::Static);
        const SyntaxListSyntax* members = unit->syntax_tree()->root().members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const SyntaxNode* node = members->element_node(i);
            if (!node || node->is<ModuleDeclarationSyntax>()) continue;
            builder.add_member(*node);
        }
        builder.finish();
    }
}

std::vector<const PackageSymbol*> Compilation::get_packages() const {
    const_cast<Compilation*>(this)->build_units();
    return sorted_by_name(packages_);
}

std::vector<const DefinitionSymbol*> Compilation::get_definitions() const {
    const_cast<Compilation*>(this)->build_units();
    return sorted_by_name(definitions_);
}

const PackageSymbol* Compilation::get_package(std::string_view name) const {
    const_cast<Compilation*>(this)->build_units();
    auto it = package_map_.find(name);
    return it == package_map_.end() ? nullptr : it->second;
}

const DefinitionSymbol* Compilation::get_definition(std::string_view name) const {
    const_cast<Compilation*>(this)->build_units();
    auto it = definition_map_.find(name);
    return it == definition_map_.end() ? nullptr : it->second;
}

// `default_nettype in force where each definition starts (`resetall restores wire).
void Compilation::assign_default_net_kinds(const SyntaxTree& tree) {
    std::unordered_map<const Token*, DefinitionSymbol*> starts;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->compilation_unit().syntax_tree() != &tree) continue;
        if (const Token* t = def->get_syntax()->first_token()) starts.emplace(t, const_cast<DefinitionSymbol*>(def));
    }
    if (starts.empty()) return;
    NetKind current = NetKind::Wire;
    tree.root().for_each_token([&](const Token& token) {
        for (const Trivia& trivia : token.trivia()) {
            const DirectiveInfo* info = trivia.directive();
            if (!info) continue;
            if (info->kind == DirectiveKind::ResetAll) current = NetKind::Wire;
            if (info->kind != DirectiveKind::DefaultNetType || info->tokens.empty()) continue;
            const Token& value = info->tokens.front();
            if (value.raw_text() == "none") {
                current = NetKind::Unknown;
                continue;
            }
            static const std::pair<std::string_view, NetKind> kinds[] = {
                {"wire", NetKind::Wire},       {"tri", NetKind::Tri},         {"wand", NetKind::WAnd},
                {"wor", NetKind::WOr},         {"triand", NetKind::TriAnd},   {"trior", NetKind::TriOr},
                {"tri0", NetKind::Tri0},       {"tri1", NetKind::Tri1},       {"trireg", NetKind::TriReg},
                {"uwire", NetKind::UWire},
            };
            for (const auto& [text, kind] : kinds)
                if (value.raw_text() == text) current = kind;
        }
        if (auto it = starts.find(&token); it != starts.end()) it->second->set_default_net_kind(current);
    });
}

InstanceBodySymbol& Compilation::build_body(const DefinitionSymbol& definition, const Scope* parent) {
    auto& body = create<InstanceBodySymbol>(*this, definition);
    if (parent) parent->adopt(body, 0);
    const auto& decl = definition.get_syntax()->as<ModuleDeclarationSyntax>();
    const auto* header = decl.header() ? decl.header()->as_if<ModuleHeaderSyntax>() : nullptr;
    SymbolBuilder builder(body, definition.default_lifetime());
    builder.set_body_parameters_local(definition.has_parameter_port_list());
    builder.set_default_net_kind(definition.default_net_kind());
    if (header) {
        if (const SyntaxListSyntax* imports = header->imports()) {
            for (size_t i = 0; i < imports->element_count(); ++i)
                if (const SyntaxNode* n = imports->element_node(i)) builder.add_member(*n);
        }
        if (header->parameters()) builder.add_parameter_ports(*header->parameters());
        if (header->ports()) builder.add_ports(*header->ports());
    }
    builder.add_members(decl.members());
    builder.finish();
    return body;
}

void Compilation::apply_param_overrides(InstanceBodySymbol& body) {
    for (const std::string& text : options_.param_overrides) {
        auto eq = text.find('=');
        std::string name = text.substr(0, eq);
        if (eq == std::string::npos || name.empty()) {
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text;
            continue;
        }
        ParameterSymbol* param = nullptr;
        for (const Symbol* p : body.get_parameters()) {
            if (p->name == name && p->kind == SymbolKind::Parameter && !p->as<ParameterSymbol>().is_local_param())
                param = const_cast<ParameterSymbol*>(&p->as<ParameterSymbol>());
        }
        if (!param) {
            // Another top may have it; reported once after all tops are built.
            continue;
        }
        // Parsed into the design's source manager so that problems in the value text are
        // reported against a buffer named after the override.
        SourceManager* sources = trees_.empty() ? nullptr : &trees_.front()->source_manager();
        auto tree = SyntaxTree::from_text("localparam __override = " + text.substr(eq + 1) + ";",
                                          "<override " + name + ">", {}, sources);
        const SyntaxNode* value = nullptr;
        bool ok = tree && tree->diagnostics().empty();
        if (ok) {
            const SyntaxListSyntax* members = tree->root().members();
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
        if (!ok) {
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text;
            continue;
        }
        override_trees_.push_back(tree);
        param->set_override(*value, body);
        overridden_names_.insert(name);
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
        for (const DefinitionSymbol* def : sorted_by_name(definitions_)) {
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
    }
    for (const DefinitionSymbol* def : tops) {
        InstanceBodySymbol& body = build_body(*def, root_);
        apply_param_overrides(body);
        auto& inst = create<InstanceSymbol>(def->name, def->location, body);
        root_->add_top_instance(inst);
        body.set_parent_instance(&inst);
    }
    for (const std::string& text : options_.param_overrides) {
        std::string name = text.substr(0, text.find('='));
        if (!name.empty() && text.find('=') != std::string::npos && !overridden_names_.count(name))
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text;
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
        }
        if (m->is_scope() && m->kind != SymbolKind::Subroutine) force_all(*m->as_scope());
    }
}

const RootSymbol& Compilation::get_root() {
    build_units();
    if (!finalized_) {
        finalized_ = true;
        choose_tops();
        for (const PackageSymbol* pkg : packages_) force_all(*pkg);
        for (const CompilationUnitSymbol* unit : units_) force_all(*unit);
        for (const InstanceSymbol* top : root_->top_instances()) force_all(top->body());
    }
    return *root_;
}

const InstanceSymbol& Compilation::create_default_instance(const DefinitionSymbol& definition) {
    build_units();
    const size_t before = diagnostics_.size();
    InstanceBodySymbol& body = build_body(definition, nullptr);
    auto& inst = create<InstanceSymbol>(definition.name, SourceLocation(), body);
    body.set_parent_instance(&inst);
    force_all(body);
    // Diagnostics of default instances made after the design was built are not reported.
    if (finalized_) diagnostics_.erase(diagnostics_.begin() + static_cast<std::ptrdiff_t>(before), diagnostics_.end());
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
    all_diagnostics_.append(diagnostics_);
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
        std::stable_sort(all_diagnostics_.begin(), all_diagnostics_.end(),
                         [&](const Diagnostic& a, const Diagnostic& b) { return key(a) < key(b); });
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

}  // namespace korvel::sv
