/*
 * Elaborates a set of syntax trees into a symbol hierarchy and collects the diagnostics. Work
 * happens in guarded stages: names, packages and units are built on the first lookup, then the
 * root request picks the top modules, populates their bodies, settles defparams and forces the
 * lazy symbols, and the diagnostics request adds the driver check and sorts the result. Trees have
 * to be added before the first stage runs. The stages share the definition and package maps and
 * one diagnostics list, which stand-alone instances trim back to its earlier length.
 */
#include "sv/compilation/compilation.hpp"
#include "sv/compilation/driver_checker.hpp"

#include <algorithm>
#include <functional>
#include <unordered_set>

#include "sv/binding/bind_context.hpp"
#include "sv/elab/hierarchy_lookup.hpp"
#include "sv/lex/token.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/semantic_bridge.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/symbols/type_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// Packages are not definitions and give nothing here, as does any other member kind; build_units
// tests for packages before it asks.
std::optional<DefinitionKind> definition_kind(SyntaxKind kind) {
    switch (kind) {
        case SyntaxKind::ModuleDeclaration: return DefinitionKind::Module;
        case SyntaxKind::InterfaceDeclaration: return DefinitionKind::Interface;
        case SyntaxKind::ProgramDeclaration: return DefinitionKind::Program;
        default: return std::nullopt;
    }
}

VariableLifetime header_lifetime(const ModuleHeaderSyntax* header) {
    // Static unless the header says automatic; a missing header or lifetime token counts as
    // static.
    if (header && header->lifetime() && header->lifetime()->kind() == TokenKind::AutomaticKeyword)
        return VariableLifetime::Automatic;
    return VariableLifetime::Static;
}

// Works on a copy, so the source-order list stays as it is; equal names keep their relative order.
template <class T>
std::vector<const T*> sorted_by_name(const std::vector<const T*>& items) {
    std::vector<const T*> out = items;
    std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->name < b->name; });
    return out;
}

// Names of every definition instantiated anywhere below `node` (every generate branch counts).
void collect_instantiations(const SyntaxNode& node, std::unordered_set<std::string_view>& out) {
    if (auto* hi = node.as_if<HierarchyInstantiationSyntax>()) {
        // The views point into the syntax tree, so the set must not outlive it.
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
    // Once the units are built a new tree is ignored, since its definitions would be absent from
    // the maps and passes that have already run.
    if (!tree || units_built_) return;
    trees_.push_back(std::move(tree));
}

const SourceManager* Compilation::get_source_manager() const {
    // The first tree stands for the whole design; null when no tree has been added.
    return trees_.empty() ? nullptr : &trees_.front()->source_manager();
}

Diagnostic& Compilation::add_diag(DiagCode code, SourceLocation location) { return diagnostics_.add(code, location); }

Diagnostic& Compilation::add_diag(DiagCode code, SourceRange range) { return diagnostics_.add(code, range); }

BindEnvironment& Compilation::bind_environment() {
    // Created on first use, so the limits are copied from the options at that moment and every
    // later caller gets the same environment.
    if (!bind_env_) {
        bind_env_ = std::make_unique<BindEnvironment>(types_, diagnostics_);
        bind_env_->limits.max_steps = options_.limits.max_constexpr_steps;
        bind_env_->limits.max_call_depth = options_.limits.max_constexpr_depth;
        bind_env_->allow_hierarchical_const = allow_hierarchical_const();
    }
    return *bind_env_;
}

std::string_view Compilation::intern(std::string text) {
    // The returned view points into the stored string, so interned_ must be a container that does
    // not move its elements when it grows.
    interned_.push_back(std::move(text));
    return interned_.back();
}

const Type* Compilation::cached_type(const Scope& scope, const SyntaxNode& syntax) const {
    // The key holds the scope as well as the syntax, because one declaration elaborated in two
    // instance bodies can have two types, for example when its width depends on a parameter.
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
    // Symbols are made once per struct type, in field order, so repeated calls give the same
    // symbol for a field and callers can compare pointers.
    if (inserted) {
        for (const StructField& f : type.fields()) it->second.push_back(&create<FieldSymbol>(type, f));
    }
    return it->second;
}

const CompilationUnitSymbol* Compilation::unit_for(const SyntaxTree& tree) const {
    // Matches by tree identity; null when no unit was made for the tree.
    for (const CompilationUnitSymbol* unit : units_) {
        if (unit->syntax_tree() == &tree) return unit;
    }
    return nullptr;
}

// ---- building ----

void Compilation::build_units() {
    if (units_built_) return;
    // Set before any work: the getters call build_units again when they are used during building,
    // and this makes such a nested call return at once instead of recursing.
    units_built_ = true;
    root_ = &create<RootSymbol>(*this);

    // The built-in package std (IEEE 1800 26.7); its classes are not modelled.
    auto& std_pkg = create<PackageSymbol>(*this, "std", SourceLocation());
    root_->adopt(std_pkg, 0);
    packages_.push_back(&std_pkg);
    // The built-in package has no source location. The duplicate test below relies on that to tell
    // it from a package written by the user.
    package_map_.emplace(std_pkg.name, &std_pkg);

    // First every definition and package name, so that lookups made while building find them.
    struct PendingPackage {
        PackageSymbol* package;
        const ModuleDeclarationSyntax* syntax;
    };
    // Packages whose members wait until every name is registered, so a package can refer to one
    // that comes later in the sources.
    std::vector<PendingPackage> pending;
    for (const auto& tree : trees_) {
        auto& unit = create<CompilationUnitSymbol>(*this, tree.get());
        root_->add_compilation_unit(unit);
        units_.push_back(&unit);
        const SyntaxListSyntax* members = tree->elaborated_members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const SyntaxNode* node = members->element_node(i);
            const auto* decl = node ? node->as_if<ModuleDeclarationSyntax>() : nullptr;
            const auto* header = decl && decl->header() ? decl->header()->as_if<ModuleHeaderSyntax>() : nullptr;
            // A declaration whose name is missing after a syntax error cannot be looked up and is
            // skipped.
            if (!header || !header->name() || header->name()->is_missing()) continue;
            std::string_view name = header->name()->value_text();
            SourceLocation loc = header->name()->location();
            if (node->kind() == SyntaxKind::PackageDeclaration) {
                auto& pkg = create<PackageSymbol>(*this, name, loc);
                pkg.set_syntax(node);
                pkg.set_default_lifetime(header_lifetime(header));
                // The index is the member's position in its unit, the same numbering for packages
                // and definitions.
                unit.adopt(pkg, static_cast<uint32_t>(i));
                auto [it, inserted] = package_map_.emplace(name, &pkg);
                // An existing entry with a valid location is a real duplicate. An entry without
                // one is the built-in std, which the design's own package replaces in the map
                // without a message.
                if (!inserted && it->second->location.valid()) {
                    add_diag(DiagCode::DuplicateDefinition, loc).add_note(DiagCode::NotePreviousDefinition,
                                                                          it->second->location)
                        << "package" << name;
                    // The duplicate stays adopted by its unit but is not queued, so its members
                    // are never built and the first package keeps the name.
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
                // The first definition keeps the name; a later one is reported and left out of
                // definitions_, so it gets no time scale and cannot be chosen as a top
                // automatically.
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

    // Both passes look up definitions_, so they run after the loop above has filled it, and before
    // any body is populated with the net kind and time scale they record.
    for (const auto& tree : trees_) {
        assign_default_net_kinds(*tree);
        assign_time_scales(*tree);
    }

    // Package members come before unit members, so that unit-level declarations find packages
    // already filled.
    for (const PendingPackage& p : pending) {
        SymbolBuilder builder(*p.package, p.package->default_lifetime());
        builder.add_members(p.syntax->members());
        builder.finish();
    }
    for (CompilationUnitSymbol* unit : units_) {
        SymbolBuilder builder(*unit, VariableLifetime::Static);
        const SyntaxListSyntax* members = unit->syntax_tree()->elaborated_members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const SyntaxNode* node = members->element_node(i);
            // Modules, interfaces, programs and packages were adopted in the first pass; adding
            // them again would declare them twice.
            if (!node || node->is<ModuleDeclarationSyntax>()) continue;
            builder.add_member(*node);
        }
        builder.finish();
    }
}

std::vector<const PackageSymbol*> Compilation::get_packages() const {
    // Getters are const for callers but may trigger the one-time build, hence the cast. The build
    // does not elaborate any instance.
    const_cast<Compilation*>(this)->build_units();
    return sorted_by_name(packages_);
}

std::vector<const DefinitionSymbol*> Compilation::get_definitions() const {
    const_cast<Compilation*>(this)->build_units();
    return sorted_by_name(definitions_);
}

const PackageSymbol* Compilation::get_package(std::string_view name) const {
    const_cast<Compilation*>(this)->build_units();
    // During the build itself the map may still be incomplete, in which case a name not yet
    // registered gives null.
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
    // Maps the first token of each definition to its symbol, so that a single walk over the tokens
    // can keep the directive state and meet the definitions in source order.
    std::unordered_map<const Token*, DefinitionSymbol*> starts;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->compilation_unit().syntax_tree() != &tree) continue;
        if (const Token* t = def->get_syntax()->first_token()) starts.emplace(t, const_cast<DefinitionSymbol*>(def));
    }
    // Without definitions in this tree the token walk would have nothing to record.
    if (starts.empty()) return;
    NetKind current = NetKind::Wire;
    tree.root().for_each_token([&](const Token& token) {
        // Directives hang as trivia on the token that follows them, so they are applied before
        // that token is checked against the starts.
        for (const Trivia& trivia : token.trivia()) {
            const DirectiveInfo* info = trivia.directive();
            if (!info) continue;
            if (info->kind == DirectiveKind::ResetAll) current = NetKind::Wire;
            if (info->kind != DirectiveKind::DefaultNetType || info->tokens.empty()) continue;
            const Token& value = info->tokens.front();
            if (value.raw_text() == "none") {
                // Unknown stands for "none", that is, no implicit nets.
                current = NetKind::Unknown;
                continue;
            }
            static const std::pair<std::string_view, NetKind> kinds[] = {
                {"wire", NetKind::Wire},       {"tri", NetKind::Tri},         {"wand", NetKind::WAnd},
                {"wor", NetKind::WOr},         {"triand", NetKind::TriAnd},   {"trior", NetKind::TriOr},
                {"tri0", NetKind::Tri0},       {"tri1", NetKind::Tri1},       {"trireg", NetKind::TriReg},
                {"uwire", NetKind::UWire},
            };
            // A word that matches no entry leaves the current kind unchanged.
            for (const auto& [text, kind] : kinds)
                if (value.raw_text() == text) current = kind;
        }
        // The kind is fixed at the definition's first token. A directive inside a module body
        // therefore affects the definitions after it, not the one that contains it.
        if (auto it = starts.find(&token); it != starts.end()) it->second->set_default_net_kind(current);
    });
}

// Makes an empty body without declaring members. Callers use the gap before populate_body to link
// the instance, install a parameter hook or enter the body in a cache. A null parent leaves the
// body outside the hierarchy.
InstanceBodySymbol& Compilation::create_instance_body(const DefinitionSymbol& definition, const Scope* parent) {
    auto& body = create<InstanceBodySymbol>(*this, definition);
    if (parent) parent->adopt(body, 0);
    body.set_time_scale(time_scale_of(definition));
    return body;
}

void Compilation::populate_body(InstanceBodySymbol& body) {
    const DefinitionSymbol& definition = body.get_definition();
    const auto& decl = definition.get_syntax()->as<ModuleDeclarationSyntax>();
    const auto* header = decl.header() ? decl.header()->as_if<ModuleHeaderSyntax>() : nullptr;
    SymbolBuilder builder(body, definition.default_lifetime());
    // With a parameter list in the header, parameters declared inside the body act as local
    // parameters and cannot be overridden.
    builder.set_body_parameters_local(definition.has_parameter_port_list());
    builder.set_default_net_kind(definition.default_net_kind());
    if (header) {
        // The order follows the dependencies: header imports can be used by parameters, parameters
        // by port types, and all of them by the body members.
        if (const SyntaxListSyntax* imports = header->imports()) {
            for (size_t i = 0; i < imports->element_count(); ++i)
                if (const SyntaxNode* n = imports->element_node(i)) builder.add_member(*n);
        }
        if (header->parameters()) builder.add_parameter_ports(*header->parameters());
        if (header->ports()) builder.add_ports(*header->ports());
    }
    builder.add_members(decl.members());
    builder.finish();
}

InstanceBodySymbol& Compilation::build_body(const DefinitionSymbol& definition, const Scope* parent) {
    // Shortcut for callers that need nothing done between creating the body and filling it.
    InstanceBodySymbol& body = create_instance_body(definition, parent);
    populate_body(body);
    return body;
}

std::optional<TimeScale> Compilation::time_scale_of(const DefinitionSymbol& definition) const {
    auto it = time_scales_.find(&definition);
    // Empty when neither a directive nor a declaration gave the definition a time scale.
    if (it == time_scales_.end()) return std::nullopt;
    return it->second;
}

namespace {

// "1ns", "10", "ps" pieces of a time literal or of the `timescale tokens.
std::optional<TimeValue> parse_time_value(std::string_view number, std::string_view unit) {
    TimeValue v;
    // The magnitude has to be exactly 1, 10 or 100; 5ns, for instance, is rejected.
    if (number == "1") v.magnitude = 1;
    else if (number == "10") v.magnitude = 10;
    else if (number == "100") v.magnitude = 100;
    else return std::nullopt;
    static const std::pair<std::string_view, TimeUnit> units[] = {
        {"s", TimeUnit::Seconds},      {"ms", TimeUnit::Milliseconds}, {"us", TimeUnit::Microseconds},
        {"ns", TimeUnit::Nanoseconds}, {"ps", TimeUnit::Picoseconds},  {"fs", TimeUnit::Femtoseconds},
    };
    for (const auto& [text, u] : units) {
        if (text == unit) {
            v.unit = u;
            return v;
        }
    }
    return std::nullopt;
}

std::optional<TimeValue> parse_time_literal(std::string_view raw) {
    // Splits at the first non-digit: "10ns" becomes "10" and "ns". For "1.5ns" the unit part would
    // be ".5ns", which matches no unit, so the literal is rejected. Digits alone have no unit and
    // fail too.
    size_t split = raw.find_first_not_of("0123456789");
    if (split == std::string_view::npos) return std::nullopt;
    return parse_time_value(raw.substr(0, split), raw.substr(split));
}

// The unit and precision of a `timescale directive's tokens ("1ns / 1ps" or "1 ns / 1 ps").
std::optional<TimeScale> parse_timescale_tokens(std::span<const Token> tokens) {
    size_t i = 0;
    // Reads one time value at i and moves past it, so the calls below have to run in source order.
    // A value is either one time literal token or an integer token followed by its unit.
    auto read = [&]() -> std::optional<TimeValue> {
        if (i >= tokens.size()) return std::nullopt;
        const Token& t = tokens[i];
        if (t.kind() == TokenKind::TimeLiteral) {
            ++i;
            return parse_time_literal(t.raw_text());
        }
        if (t.kind() == TokenKind::IntegerLiteral && i + 1 < tokens.size()) {
            // After the step of two, tokens[i - 1] is the unit: for "1 ns" at i = 0, i becomes 2
            // and the unit is token 1.
            i += 2;
            return parse_time_value(t.raw_text(), tokens[i - 1].raw_text());
        }
        return std::nullopt;
    };
    auto unit = read();
    // The slash test also steps over the slash, which leaves i at the precision.
    if (!unit || i >= tokens.size() || tokens[i++].kind() != TokenKind::Slash) return std::nullopt;
    auto precision = read();
    if (!precision) return std::nullopt;
    return TimeScale{*unit, *precision};
}

}  // namespace

// The `timescale in force where each definition starts (`resetall clears it), then the
// definition's own timeunit / timeprecision declarations.
void Compilation::assign_time_scales(const SyntaxTree& tree) {
    // Same scheme as for net kinds: one walk over the tokens, with the state captured at each
    // definition's first token.
    std::unordered_map<const Token*, const DefinitionSymbol*> starts;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->compilation_unit().syntax_tree() != &tree) continue;
        if (const Token* t = def->get_syntax()->first_token()) starts.emplace(t, def);
    }
    if (starts.empty()) return;
    // Starts empty rather than at some default, so that a definition without any time scale can be
    // told apart.
    std::optional<TimeScale> current;
    tree.root().for_each_token([&](const Token& token) {
        for (const Trivia& trivia : token.trivia()) {
            const DirectiveInfo* info = trivia.directive();
            if (!info) continue;
            if (info->kind == DirectiveKind::ResetAll) current.reset();
            if (info->kind == DirectiveKind::Timescale) {
                // A directive that does not parse leaves the earlier time scale in force.
                if (auto scale = parse_timescale_tokens(info->tokens)) current = scale;
            }
        }
        auto it = starts.find(&token);
        if (it == starts.end()) return;
        // A copy, so that the definition's own timeunit declarations do not leak into the
        // definitions after it.
        std::optional<TimeScale> scale = current;
        const auto& decl = it->second->get_syntax()->as<ModuleDeclarationSyntax>();
        const SyntaxListSyntax* members = decl.members();
        for (size_t i = 0; members && i < members->element_count(); ++i) {
            const auto* tu = members->element_node(i) ? members->element_node(i)->as_if<TimeUnitsDeclarationSyntax>()
                                                      : nullptr;
            if (!tu || !tu->keyword()) continue;
            auto value_of = [](const SyntaxNode* n) -> std::optional<TimeValue> {
                const auto* lit = n ? n->as_if<LiteralExpressionSyntax>() : nullptr;
                return lit && lit->literal() ? parse_time_literal(lit->literal()->raw_text()) : std::nullopt;
            };
            auto first = value_of(tu->time());
            if (!first) continue;
            // With no directive in force the first declaration sets both parts, and later ones
            // refine them: timeunit 1ns gives 1ns/1ns, and a following timeprecision 1ps makes it
            // 1ns/1ps.
            if (!scale) scale = TimeScale{*first, *first};
            if (tu->keyword()->kind() == TokenKind::TimeUnitKeyword) {
                scale->base = *first;
                // The short form `timeunit 1ns / 1ps` carries the precision in the same
                // declaration.
                if (auto p = value_of(tu->precision())) scale->precision = *p;
            } else {
                scale->precision = *first;
            }
        }
        // No entry is stored without a scale, and time_scale_of then returns nothing.
        if (scale) time_scales_[it->second] = *scale;
    });
}

// Applies the "NAME=VALUE" options that name `symbol` (a parameter of a top body just declared).
void Compilation::apply_param_overrides(Symbol& symbol, InstanceBodySymbol& body) {
    // Runs from the parameter hook for each symbol declared in a top body, so most symbols leave
    // here.
    if (symbol.kind != SymbolKind::Parameter) return;
    auto* param = &symbol.as<ParameterSymbol>();
    // Local parameters cannot be overridden; an option that names one counts as unmatched unless
    // another top has a parameter of that name.
    if (param->is_local_param()) return;
    for (const std::string& text : options_.param_overrides) {
        auto eq = text.find('=');
        // The whole text before the first equals sign must equal the parameter name, so "WIDTH=8"
        // does not touch a parameter called W. Later equals signs belong to the value: "P=a==b"
        // has the value a==b.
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
        // Any diagnostic while parsing, not just a missing value, rejects the override.
        bool ok = tree && tree->diagnostics().empty();
        if (ok) {
            // The counts of one ensure that the text stayed a single value. "P=1, Q=2" would parse
            // as two declarators without a syntax error and is turned down here.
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
        // Recorded before the result is judged, so a bad value gets its own message and not also
        // the one in choose_tops about a name that matches no parameter.
        overridden_names_.insert(name);
        if (!ok) {
            add_diag(DiagCode::InvalidParamOverride, SourceLocation()) << text << "the value is not a valid expression";
            continue;
        }
        // The tree has to stay alive: the value node belongs to it and is used again by
        // check_override_ranges.
        override_trees_.push_back(tree);
        param->set_override(*value, body);
        // Kept for the range check, which runs once all tops are populated.
        applied_overrides_.push_back({param, value, &body, text});
    }
}

namespace {

// True when the integer `value` keeps its numeric value in `width` bits of the given signedness.
bool fits_integral(const SvInt& value, uint32_t width, bool is_signed) {
    // Bits holding x or z have no numeric value to compare, so the plain width decides.
    if (value.has_unknown()) return value.get_bit_width() <= width;
    const bool negative = value.is_signed() && value.is_negative();
    // A negative value never fits an unsigned type, however wide.
    if (negative) return is_signed && value.get_min_represented_bits() <= width;
    const SvInt magnitude = value.with_signed(false);
    // Zero fits every type and is settled here, before any bits are counted.
    if (magnitude.as_uint64() == uint64_t{0}) return true;
    // A signed target needs one more bit for the sign: 255 takes 8 bits, so it fits 8 unsigned
    // bits but needs 9 signed ones.
    return magnitude.get_min_represented_bits() + (is_signed ? 1u : 0u) <= width;
}

}  // namespace

// An override whose value does not fit the parameter's integral type would otherwise be
// truncated without a word.
void Compilation::check_override_ranges() {
    for (const AppliedOverride& applied : applied_overrides_) {
        // An untyped parameter takes its type from the value, so there is nothing to overflow.
        if (applied.param->is_untyped()) continue;
        const Type& type = applied.param->get_type();
        if (!type.is_integral() || applied.param->get_value().bad()) continue;
        // The expression is evaluated again without the parameter's type, since the parameter's
        // own value is already converted. For an 8-bit unsigned parameter set to 300 this yields
        // 300, which needs 9 bits and is reported.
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
    // Explicit names win: no check is made that such a module is uninstantiated or has defaults
    // for its parameters. Unknown names are reported and the others go on.
    if (!options_.top_modules.empty()) {
        for (const std::string& name : options_.top_modules) {
            const DefinitionSymbol* def = get_definition(name);
            if (!def) add_diag(DiagCode::UnknownModule, SourceLocation()) << name;
            else tops.push_back(def);
        }
    } else {
        std::unordered_set<std::string_view> instantiated;
        // All definitions are scanned before the choice, because a module can be instantiated by
        // one that comes later. Generate branches count even when they would not be taken.
        for (const DefinitionSymbol* def : definitions_) collect_instantiations(*def->get_syntax(), instantiated);
        // Name order makes the list of tops independent of the order of the source files.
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
                // Value and type parameters use different syntax nodes but the same declarator
                // list, so both are tested for a default below.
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
        // Creation and population are separate here because the parent instance and the hook must
        // be in place before the first parameter is declared.
        InstanceBodySymbol& body = create_instance_body(*def, root_);
        auto& inst = create<InstanceSymbol>(def->name, def->location, body);
        root_->add_top_instance(inst);
        body.set_parent_instance(&inst);
        // Overrides are attached as each parameter is declared, before generate constructs
        // that depend on it are elaborated.
        body.set_parameter_hook([this, &body](Symbol& param) { apply_param_overrides(param, body); });
        populate_body(body);
        // The hook holds a reference to this body and is needed only while parameters are being
        // declared.
        body.set_parameter_hook(nullptr);
        check_top_interface_ports(inst);
    }
    // Runs after all tops, since an override may match a parameter in any of them. Texts without
    // an equals sign or without a name are reported here, as apply_param_overrides passes over
    // them silently.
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
    // The caller passes the automatically chosen tops; with at least one there is nothing to
    // explain.
    if (!tops.empty()) return;
    const DefinitionSymbol* first = nullptr;
    std::string names;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->definition_kind() != DefinitionKind::Module) continue;
        // One module that nobody instantiates is enough to rule out the cycle message.
        if (!instantiated.count(def->name)) return;  // left out for its parameters, not for a cycle
        if (!first) first = def;
        names += (names.empty() ? "'" : ", '") + std::string(def->name) + "'";
    }
    // For a and b that instantiate each other, the message sits at the one declared first and
    // lists 'a', 'b'. A design with no modules reports nothing.
    if (first) add_diag(DiagCode::RecursiveHierarchyWithoutTop, first->location) << names;
}

// A top-level instance has nothing to connect its interface ports to (reported; the port stays
// unconnected and the rest of the body elaborates).
void Compilation::check_top_interface_ports(const InstanceSymbol& top) {
    // Each interface port gets its own report, in port order.
    for (const Symbol* port : top.body().get_port_list()) {
        if (port->kind == SymbolKind::InterfacePort)
            add_diag(DiagCode::TopLevelInterfacePort, port->location) << top.name << port->name;
    }
}

// Defparams that no body took (their target is missing or was built before the defparam was
// seen, which happens for targets that depend on generate results).
void Compilation::check_defparams() {
    for (DefParamEntry& d : defparams_) {
        if (d.applied || !d.target) continue;
        // Marked as handled so that the same entry cannot be reported twice.
        d.applied = true;
        const Token* first = d.target->first_token();
        std::string text = d.target->to_string();
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n')) text.erase(0, 1);
        const SourceLocation loc = first ? first->location() : SourceLocation();
        // A parameter that exists but was not reached in time: its instance lies in a generate
        // block or array, or was built before the defparam was seen.
        auto target = elab::resolve_hierarchical_reference(*d.scope, *d.target);
        if (target && target->symbol && target->symbol->kind == SymbolKind::Parameter)
            add_diag(DiagCode::UnsupportedDefparam, loc) << "target '" + text + "' depends on generate or elaboration order";
        else
            add_diag(DiagCode::DefparamTargetMissing, loc) << text;
    }
}

// Symbols compute their types, values and bodies on first request, and problems are reported at
// that point. This walk requests all of them and drops the results, so that unused declarations
// are checked too.
void Compilation::force_all(const Scope& scope) {
    for (const Symbol* m : scope.members()) {
        if (auto* v = m->as_if<ValueSymbol>()) {
            v->get_type();
            // Parameters and enum values are value symbols as well, so they are singled out here
            // to have their constant value evaluated instead of an initializer.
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
            // Arguments and locals of the subroutine are forced before its body is bound.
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
            // Elaboration system tasks take effect when this walk reaches them, once per instance
            // body that contains them.
            run_elab_system_task(*task);
        } else if (auto* port = m->as_if<PortSymbol>()) {
            (void)port;
        } else if (auto* iport = m->as_if<InterfacePortSymbol>()) {
            iport->get_connection();
        } else if (auto* inst = m->as_if<InstanceSymbol>()) {
            // Connections belong to the instance and are bound before the walk goes down into its
            // body.
            for (const PortConnection* c : inst->get_port_connections()) {
                c->get_expression();
                c->get_iface_conn();
            }
            force_all(inst->body());
        }
        // Covers nested scopes such as generate blocks. Subroutines are excluded because their
        // branch above has already walked them.
        if (m->is_scope() && m->kind != SymbolKind::Subroutine) force_all(*m->as_scope());
    }
}

const RootSymbol& Compilation::get_root() {
    build_units();
    if (!finalized_) {
        // Set before the work, so a call to get_root made during elaboration returns the partly
        // built root instead of starting again.
        finalized_ = true;
        choose_tops();
        // Comes after all tops are populated, when each body has had its chance to take a
        // defparam, and before the forcing below.
        check_defparams();
        for (const PackageSymbol* pkg : packages_) force_all(*pkg);
        for (const CompilationUnitSymbol* unit : units_) force_all(*unit);
        for (const InstanceSymbol* top : root_->top_instances()) force_all(top->body());
    }
    return *root_;
}

const InstanceSymbol& Compilation::create_default_instance(const DefinitionSymbol& definition) {
    // Instantiates the definition outside the design with its default parameters. Each call builds
    // a new instance; the root does not list it.
    build_units();
    // Remembers the length of the list, so that what this instance adds can be cut off again.
    const size_t before = diagnostics_.size();
    InstanceBodySymbol& body = build_body(definition, nullptr);
    auto& inst = create<InstanceSymbol>(definition.name, SourceLocation(), body);
    body.set_parent_instance(&inst);
    force_all(body);
    // Diagnostics of default instances made after the design was built are not reported.
    if (finalized_) diagnostics_.erase(diagnostics_.begin() + static_cast<std::ptrdiff_t>(before), diagnostics_.end());
    return inst;
}

const InstanceSymbol& Compilation::get_virtual_interface_instance(const DefinitionSymbol& definition) {
    // One shared instance per interface definition, unlike create_default_instance.
    if (auto it = virtual_interfaces_.find(&definition); it != virtual_interfaces_.end()) return *it->second;
    const size_t before = diagnostics_.size();
    InstanceBodySymbol& body = create_instance_body(definition, nullptr);
    auto& inst = create<InstanceSymbol>(definition.name, SourceLocation(), body);
    body.set_parent_instance(&inst);
    // Entered before the body is filled: an interface that contains a virtual interface of its own
    // type asks for the instance again while it is being populated, and without the entry this
    // would recurse without end.
    virtual_interfaces_.emplace(&definition, &inst);
    populate_body(body);
    force_all(body);
    // Problems of the interface are reported where it is really instantiated.
    diagnostics_.erase(diagnostics_.begin() + static_cast<std::ptrdiff_t>(before), diagnostics_.end());
    return inst;
}

bool Compilation::count_instance(SourceLocation location) {
    const uint32_t limit = options_.limits.max_instances;
    // With a limit of 1000, calls 1 to 1000 return true, call 1001 reports the limit and returns
    // false, and later calls return false silently. Callers are expected to stop creating
    // instances on false.
    if (++instance_count_ <= limit) return true;
    // The sum is formed in 64 bits, so the largest 32-bit limit does not wrap to 0.
    if (instance_count_ == uint64_t(limit) + 1) add_diag(DiagCode::LimitExceeded, location) << "instance count" << limit;
    return false;
}

Diagnostic& Compilation::add_forbidden_implicit_net(SourceLocation location) {
    // The location is remembered along with the report, so that is_forbidden_implicit_net can
    // recognise the same spot later.
    forbidden_implicit_nets_.emplace(location.buffer.value, location.offset);
    return add_diag(DiagCode::ImplicitNetNotAllowed, location);
}

bool Compilation::is_forbidden_implicit_net(SourceLocation location) const {
    // Compares buffer and offset, the same pair that add_forbidden_implicit_net stored.
    return forbidden_implicit_nets_.count({location.buffer.value, location.offset}) != 0;
}

std::span<const Diagnostic> Compilation::get_all_diagnostics() {
    // Elaboration has to be complete first, because the driver check and the list below depend on
    // its results.
    get_root();
    if (!drivers_checked_) {
        // The driver check adds to the lasting diagnostics list, so running it on each call would
        // repeat its reports.
        drivers_checked_ = true;
        DriverChecker checker(*this);
        for (const InstanceSymbol* top : root_->top_instances()) checker.check(top->body());
    }
    // The combined list is rebuilt on each call, which invalidates a span returned earlier.
    all_diagnostics_.clear();
    bool shared_manager = true;
    for (const auto& tree : trees_) {
        // Buffer numbers can be compared only within one source manager. If the trees use several,
        // sorting is skipped and the order stays trees first, then elaboration.
        if (&tree->source_manager() != &trees_.front()->source_manager()) shared_manager = false;
    }
    for (const auto& tree : trees_) all_diagnostics_.append(Diagnostics(tree->diagnostics().begin(), tree->diagnostics().end()));
    all_diagnostics_.append(diagnostics_);
    if (shared_manager && !trees_.empty()) {
        const SourceManager& sm = trees_.front()->source_manager();
        // Tree order, then buffer, then offset; locations without a tree last.
        std::unordered_map<uint32_t, size_t> tree_of_buffer;
        // A buffer that occurs in several trees is credited to the first of them.
        for (size_t t = 0; t < trees_.size(); ++t)
            for (BufferId b : trees_[t]->buffers()) tree_of_buffer.emplace(b.value, t);
        auto key = [&](const Diagnostic& d) {
            // The largest tree index puts reports without a location behind all others.
            if (!d.location.valid()) return std::make_tuple(SIZE_MAX, uint32_t(0), uint32_t(0));
            SourceLocation loc = sm.get_fully_expanded_location(d.location);
            // Climbs the include chain to the file that started it, so a problem in a header sorts
            // with the tree that includes it; buffer and offset remain those of the header.
            SourceLocation top = loc;
            while (top.valid() && sm.get_included_from(top.buffer).valid()) top = sm.get_included_from(top.buffer);
            auto it = tree_of_buffer.find(top.buffer.value);
            // Valid locations in buffers of no listed tree, such as the text of a parameter
            // override, come after all trees but before reports without a location.
            size_t tree = it == tree_of_buffer.end() ? SIZE_MAX - 1 : it->second;
            return std::make_tuple(tree, loc.buffer.value, loc.offset);
        };
        // Each key is computed once: sorting thousands of diagnostics must not redo the
        // location walks in every comparison.
        std::vector<std::pair<decltype(key(all_diagnostics_.front())), size_t>> order;
        order.reserve(all_diagnostics_.size());
        for (size_t i = 0; i < all_diagnostics_.size(); ++i) order.emplace_back(key(all_diagnostics_[i]), i);
        // Only the keys are compared, so reports at the same place keep the order in which they
        // were added.
        std::stable_sort(order.begin(), order.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Diagnostics sorted;
        sorted.reserve(order.size());
        // The second half of each entry is the index in the unsorted list, used here to move each
        // diagnostic once.
        for (const auto& entry : order) sorted.push_back(std::move(all_diagnostics_[entry.second]));
        all_diagnostics_ = std::move(sorted);
    }
    // Identical reports (same code, location and arguments) appear once.
    Diagnostics unique;
    std::unordered_set<std::string> seen;
    // A module instantiated several times is bound once per body and can raise the same report
    // each time; the first in sorted order is kept.
    for (const Diagnostic& d : all_diagnostics_) {
        std::string key = std::to_string(static_cast<unsigned>(d.code)) + ':' + std::to_string(d.location.buffer.value) +
                          ':' + std::to_string(d.location.offset);
        // The separator keeps argument borders apart: "ab", "c" and "a", "bc" give different keys.
        for (const std::string& a : d.args) key += '\x1f' + a;
        if (seen.insert(std::move(key)).second) unique.push_back(d);
    }
    all_diagnostics_ = std::move(unique);
    return all_diagnostics_;
}

}  // namespace korvel::sv
