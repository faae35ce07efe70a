/*
 * Turns the compilation's syntax trees into a root, compilation units, packages and definitions,
 * and serves the lookups, caches and counters elaboration relies on. The name queries call
 * force_units_built, so the first of them triggers build_units and later ones find the work done.
 * That pass registers names from all trees, then works out the net type and time scale in force at
 * each registered definition's first token, and last builds the members of packages and units.
 * Definition members wait: create_instance_body makes an empty body, and populate_body fills it.
 * Symbols come from create, which owns them, so the maps and lists hold plain pointers.
 */
#include "sv/symbols/compilation_base.hpp"

#include <algorithm>
#include <unordered_set>

#include "sv/lex/token.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/symbols/type_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// Packages share the ModuleDeclarationSyntax node class but give nullopt here; build_units tests
// for them before calling this.
std::optional<DefinitionKind> definition_kind(SyntaxKind kind) {
    switch (kind) {
        case SyntaxKind::ModuleDeclaration: return DefinitionKind::Module;
        case SyntaxKind::InterfaceDeclaration: return DefinitionKind::Interface;
        case SyntaxKind::ProgramDeclaration: return DefinitionKind::Program;
        default: return std::nullopt;
    }
}

// `module automatic m;` gives Automatic; a null header, no lifetime keyword or an explicit
// `static` all give Static.
VariableLifetime header_lifetime(const ModuleHeaderSyntax* header) {
    if (header && header->lifetime() && header->lifetime()->kind() == TokenKind::AutomaticKeyword)
        return VariableLifetime::Automatic;
    return VariableLifetime::Static;
}

template <class T>
std::vector<const T*> sorted_by_name(const std::vector<const T*>& items) {
    // Sorts a copy, so packages_ and definitions_ themselves stay in declaration order.
    std::vector<const T*> out = items;
    std::stable_sort(out.begin(), out.end(), [](const T* a, const T* b) { return a->name < b->name; });
    return out;
}

}  // namespace

CompilationBase::CompilationBase(CompilationOptions options) : options_(std::move(options)) {}

CompilationBase::~CompilationBase() = default;

const SourceManager* CompilationBase::get_source_manager() const {
    return trees_.empty() ? nullptr : &trees_.front()->source_manager();
}

Diagnostic& CompilationBase::add_diag(DiagCode code, SourceLocation location) { return diagnostics_.add(code, location); }

Diagnostic& CompilationBase::add_diag(DiagCode code, SourceRange range) { return diagnostics_.add(code, range); }

std::string_view CompilationBase::intern(std::string text) {
    // interned_ is a deque because push_back there leaves existing elements in place. In a vector,
    // growth would move the strings, and views of short ones stored inside the string object would
    // dangle.
    interned_.push_back(std::move(text));
    return interned_.back();
}

const Type* CompilationBase::cached_type(const Scope& scope, const SyntaxNode& syntax) const {
    // The key is the pair of addresses, so one syntax node seen from two scopes, as when a module
    // is instantiated twice, has a separate entry for each scope.
    auto it = type_cache_.find({&scope, &syntax});
    return it == type_cache_.end() ? nullptr : it->second;
}

const Type& CompilationBase::get_type(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims,
                                  const Scope& scope, LookupLocation location, bool dpi_open_arrays) {
    TypeBuilder builder(scope, location);
    builder.set_dpi_open_arrays(dpi_open_arrays);
    return builder.build(type_syntax, unpacked_dims);
}

std::span<const FieldSymbol* const> CompilationBase::get_field_symbols(const StructUnionType& type) {
    // An empty struct also gets an entry, so `inserted` rather than an empty vector tells whether
    // the fields were made. The returned span stays usable: the vector is not changed after it is
    // filled, and unordered_map does not move its elements on rehash.
    auto [it, inserted] = field_symbols_.try_emplace(&type);
    if (inserted) {
        for (const StructField& f : type.fields()) it->second.push_back(&create<FieldSymbol>(type, f));
    }
    return it->second;
}

// Unlike the name queries this does not trigger build_units, so before the build it returns null
// for any tree.
const CompilationUnitSymbol* CompilationBase::unit_for(const SyntaxTree& tree) const {
    for (const CompilationUnitSymbol* unit : units_) {
        if (unit->syntax_tree() == &tree) return unit;
    }
    return nullptr;
}

void CompilationBase::build_units() {
    if (units_built_) return;
    // Set before the work starts: lookups made while members are being built come back through
    // force_units_built, and must return at once instead of building everything again.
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
    // Packages whose members are built after the name pass; building them here would hide packages
    // and definitions that appear later in the trees.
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
            // Members that are not module-like, or whose name is missing, are passed over. The
            // former are picked up by the last loop over the units.
            if (!header || !header->name() || header->name()->is_missing()) continue;
            std::string_view name = header->name()->value_text();
            SourceLocation loc = header->name()->location();
            if (node->kind() == SyntaxKind::PackageDeclaration) {
                auto& pkg = create<PackageSymbol>(*this, name, loc);
                pkg.set_syntax(node);
                pkg.set_default_lifetime(header_lifetime(header));
                unit.adopt(pkg, static_cast<uint32_t>(i));
                auto [it, inserted] = package_map_.emplace(name, &pkg);
                // An existing entry is a duplicate only if it has a valid location. The built-in
                // std is made with a default SourceLocation, so a source package of that name
                // takes over the map entry instead of being reported.
                if (!inserted && it->second->location.valid()) {
                    add_diag(DiagCode::DuplicateDefinition, loc).add_note(DiagCode::NotePreviousDefinition,
                                                                          it->second->location)
                        << "package" << name;
                    // The duplicate has been adopted by its unit, but it enters neither packages_
                    // nor pending, so lookups keep finding the first package and this one's
                    // members are not built here.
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
                // The first definition of a name wins. A later one is reported and stays out of
                // definitions_, so the net kind and time scale passes skip it.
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

    // Both passes walk definitions_, so they need the finished name pass. They run before any
    // members are built because create_instance_body and populate_body read their results.
    for (const auto& tree : trees_) {
        assign_default_net_kinds(*tree);
        assign_time_scales(*tree);
    }

    // Packages are filled before the units, whose own declarations may refer to package members.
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
            // Skips modules, interfaces, programs and packages alike, since the name pass already
            // made their symbols; what remains are declarations written directly at unit level.
            if (!node || node->is<ModuleDeclarationSyntax>()) continue;
            builder.add_member(*node);
        }
        builder.finish();
    }
}

std::vector<const PackageSymbol*> CompilationBase::get_packages() const {
    force_units_built();
    return sorted_by_name(packages_);
}

std::vector<const DefinitionSymbol*> CompilationBase::get_definitions() const {
    force_units_built();
    return sorted_by_name(definitions_);
}

const PackageSymbol* CompilationBase::get_package(std::string_view name) const {
    force_units_built();
    auto it = package_map_.find(name);
    return it == package_map_.end() ? nullptr : it->second;
}

const DefinitionSymbol* CompilationBase::get_definition(std::string_view name) const {
    force_units_built();
    auto it = definition_map_.find(name);
    return it == definition_map_.end() ? nullptr : it->second;
}

// `default_nettype in force where each definition starts (`resetall restores wire).
void CompilationBase::assign_default_net_kinds(const SyntaxTree& tree) {
    // Keyed by token address, so a definition is recognised when the walk over the tree reaches
    // that very token object.
    std::unordered_map<const Token*, DefinitionSymbol*> starts;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->compilation_unit().syntax_tree() != &tree) continue;
        if (const Token* t = def->get_syntax()->first_token()) starts.emplace(t, const_cast<DefinitionSymbol*>(def));
    }
    // Without a registered definition in this tree nobody would read the result, so the token walk
    // is skipped.
    if (starts.empty()) return;
    NetKind current = NetKind::Wire;
    tree.root().for_each_token([&](const Token& token) {
        // A token's directives are applied before the token is looked up in starts, so a directive
        // right in front of `module` already counts for that module.
        for (const Trivia& trivia : token.trivia()) {
            const DirectiveInfo* info = trivia.directive();
            if (!info) continue;
            if (info->kind == DirectiveKind::ResetAll) current = NetKind::Wire;
            if (info->kind != DirectiveKind::DefaultNetType || info->tokens.empty()) continue;
            const Token& value = info->tokens.front();
            if (value.raw_text() == "none") {
                // Unknown stands for `none`, the setting under which implicit nets are not
                // allowed.
                current = NetKind::Unknown;
                continue;
            }
            static const std::pair<std::string_view, NetKind> kinds[] = {
                {"wire", NetKind::Wire},       {"tri", NetKind::Tri},         {"wand", NetKind::WAnd},
                {"wor", NetKind::WOr},         {"triand", NetKind::TriAnd},   {"trior", NetKind::TriOr},
                {"tri0", NetKind::Tri0},       {"tri1", NetKind::Tri1},       {"trireg", NetKind::TriReg},
                {"uwire", NetKind::UWire},
            };
            // A word not in the table leaves the current kind unchanged.
            for (const auto& [text, kind] : kinds)
                if (value.raw_text() == text) current = kind;
        }
        // The kind carries on to the following definitions: after `default_nettype tri0, two
        // modules in a row both get Tri0 unless another directive comes between them.
        if (auto it = starts.find(&token); it != starts.end()) it->second->set_default_net_kind(current);
    });
}

InstanceBodySymbol& CompilationBase::create_instance_body(const DefinitionSymbol& definition, const Scope* parent) {
    auto& body = create<InstanceBodySymbol>(*this, definition);
    if (parent) parent->adopt(body, 0);
    // Copied when the body is made, so the scales must have been assigned by then; a definition
    // without an entry passes on nullopt.
    body.set_time_scale(time_scale_of(definition));
    return body;
}

void CompilationBase::populate_body(InstanceBodySymbol& body) {
    const DefinitionSymbol& definition = body.get_definition();
    const auto& decl = definition.get_syntax()->as<ModuleDeclarationSyntax>();
    const auto* header = decl.header() ? decl.header()->as_if<ModuleHeaderSyntax>() : nullptr;
    SymbolBuilder builder(body, definition.default_lifetime());
    // With a `#(...)` list in the header, `parameter` declarations in the body act as localparams
    // and cannot be overridden.
    builder.set_body_parameters_local(definition.has_parameter_port_list());
    builder.set_default_net_kind(definition.default_net_kind());
    if (header) {
        // Imports, parameters, ports and then members are added in source order, since a port's
        // type may name a header parameter or an imported type.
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

std::optional<TimeScale> CompilationBase::time_scale_of(const DefinitionSymbol& definition) const {
    auto it = time_scales_.find(&definition);
    if (it == time_scales_.end()) return std::nullopt;
    return it->second;
}

namespace {

// "1ns", "10", "ps" pieces of a time literal or of the `timescale tokens.
std::optional<TimeValue> parse_time_value(std::string_view number, std::string_view unit) {
    TimeValue v;
    // The whole text is compared, so "1000" and "01" are refused just like "2".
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
    // "10ns" splits at index 2 into "10" and "ns". Digits alone have no unit and give nullopt, and
    // "1.5ns" fails because ".5ns" is not a known unit.
    size_t split = raw.find_first_not_of("0123456789");
    if (split == std::string_view::npos) return std::nullopt;
    return parse_time_value(raw.substr(0, split), raw.substr(split));
}

// The unit and precision of a `timescale directive's tokens ("1ns / 1ps" or "1 ns / 1 ps").
std::optional<TimeScale> parse_timescale_tokens(std::span<const Token> tokens) {
    size_t i = 0;
    // Reads one time value at i and moves i past it: one token for "1ns", two for "1" followed by
    // "ns". Both calls below share i.
    auto read = [&]() -> std::optional<TimeValue> {
        if (i >= tokens.size()) return std::nullopt;
        const Token& t = tokens[i];
        if (t.kind() == TokenKind::TimeLiteral) {
            ++i;
            return parse_time_literal(t.raw_text());
        }
        if (t.kind() == TokenKind::IntegerLiteral && i + 1 < tokens.size()) {
            // i has already moved on by two, so tokens[i - 1] is the unit token after the number.
            i += 2;
            return parse_time_value(t.raw_text(), tokens[i - 1].raw_text());
        }
        return std::nullopt;
    };
    auto unit = read();
    // For "1 ns / 1 ps" the first read leaves i at 2, the slash moves it to 3 and the second read
    // ends at 5. The size test comes before tokens[i++], so a lone "1ns" gives nullopt instead of
    // reading past the end.
    if (!unit || i >= tokens.size() || tokens[i++].kind() != TokenKind::Slash) return std::nullopt;
    auto precision = read();
    if (!precision) return std::nullopt;
    return TimeScale{*unit, *precision};
}

}  // namespace

// The `timescale in force where each definition starts (`resetall clears it), then the
// definition's own timeunit / timeprecision declarations.
void CompilationBase::assign_time_scales(const SyntaxTree& tree) {
    std::unordered_map<const Token*, const DefinitionSymbol*> starts;
    for (const DefinitionSymbol* def : definitions_) {
        if (def->compilation_unit().syntax_tree() != &tree) continue;
        if (const Token* t = def->get_syntax()->first_token()) starts.emplace(t, def);
    }
    if (starts.empty()) return;
    std::optional<TimeScale> current;
    tree.root().for_each_token([&](const Token& token) {
        for (const Trivia& trivia : token.trivia()) {
            const DirectiveInfo* info = trivia.directive();
            if (!info) continue;
            if (info->kind == DirectiveKind::ResetAll) current.reset();
            if (info->kind == DirectiveKind::Timescale) {
                // A directive that does not parse leaves the previous scale in force.
                if (auto scale = parse_timescale_tokens(info->tokens)) current = scale;
            }
        }
        auto it = starts.find(&token);
        if (it == starts.end()) return;
        // Works on a copy, so a definition's own timeunit does not leak into the definitions after
        // it.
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
            // With no directive in force, the first declaration supplies both halves: `timeunit
            // 1ns;` gives 1ns/1ns, and a following `timeprecision 1ps;` makes it 1ns/1ps.
            if (!scale) scale = TimeScale{*first, *first};
            if (tu->keyword()->kind() == TokenKind::TimeUnitKeyword) {
                scale->base = *first;
                // The second value of `timeunit 1ns / 1ps;` is optional. Without it the precision
                // stays: under a 1ns/1ps directive, `timeunit 10ns;` gives 10ns/1ps.
                if (auto p = value_of(tu->precision())) scale->precision = *p;
            } else {
                scale->precision = *first;
            }
        }
        // With neither a directive nor a declaration no entry is stored, which time_scale_of
        // reports as nullopt.
        if (scale) time_scales_[it->second] = *scale;
    });
}

bool CompilationBase::count_instance(SourceLocation location) {
    if (instances_stopped_) return false;
    const uint32_t limit = options_.limits.max_instances;
    if (++instance_count_ <= limit) return true;
    // True for a single call, the first one over the limit: with 250000 allowed, call 250001
    // reports and later ones just return false. The sum is done in 64 bits so that the largest
    // uint32_t limit does not wrap to 0.
    if (instance_count_ == uint64_t(limit) + 1) add_diag(DiagCode::LimitExceeded, location) << "instance count" << limit;
    return false;
}

Diagnostic& CompilationBase::add_forbidden_implicit_net(SourceLocation location) {
    // Buffer and offset together identify the place, so is_forbidden_implicit_net must be asked
    // with the same location that was reported here.
    forbidden_implicit_nets_.emplace(location.buffer.value, location.offset);
    return add_diag(DiagCode::ImplicitNetNotAllowed, location);
}

bool CompilationBase::is_forbidden_implicit_net(SourceLocation location) const {
    return forbidden_implicit_nets_.count({location.buffer.value, location.offset}) != 0;
}

}  // namespace korvel::sv
