/*
 * Turns the syntax of one scope's items into symbols, created in the compilation and entered into
 * the scope, with type and initializer syntax attached for later evaluation. add_members() first
 * notes the names that nets, variables and instances will declare, then add_member() dispatches
 * the items in source order. Ports of a non-ANSI list are created first and completed by later
 * declarations through a table keyed by name. finish() comes last, because it settles what depends
 * on the whole scope: DPI exports, forward typedefs, ports nobody declared and deferred work.
 */
#include "sv/symbols/symbol_builder.hpp"

#include "sv/lex/token.hpp"
#include "sv/symbols/assertion_symbols.hpp"
#include "sv/symbols/checker_symbols.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/symbols/clocking_symbols.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/covergroup_symbols.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/type_builder.hpp"
#include "sv/syntax/syntax_list_walk.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

namespace {

// Null covers both a missing initializer and one that is not an `= value` clause, so callers pass
// the result on to the symbol without checking it.
const SyntaxNode* initializer_of(const DeclaratorSyntax& d) {
    auto* eq = d.initializer() ? d.initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
    return eq ? eq->value() : nullptr;
}

// No type written at all: absent, or an implicit type without signing and dimensions.
bool is_empty_type(const SyntaxNode* type) {
    if (!type) return true;
    auto* it = type->as_if<ImplicitTypeSyntax>();
    // `signed` or `[7:0]` alone is still an implicit type but counts as written, so this returns
    // false for it while is_implicit_type() returns true. Port inheritance and untyped parameters
    // depend on the stricter test, the choice between net and variable on the looser one.
    return it && !it->signing() && (!it->dimensions() || it->dimensions()->element_count() == 0);
}

bool is_implicit_type(const SyntaxNode* type) { return !type || type->is<ImplicitTypeSyntax>(); }

// An identifier in the net type position names a user-defined net type. Unknown is the answer for
// no token; as the builder's default_net_kind_ the same value means that implicit nets are
// forbidden.
NetKind net_kind_of(const Token* token) {
    if (!token) return NetKind::Unknown;
    switch (token->kind()) {
        case TokenKind::WireKeyword: return NetKind::Wire;
        case TokenKind::TriKeyword: return NetKind::Tri;
        case TokenKind::WandKeyword: return NetKind::WAnd;
        case TokenKind::WorKeyword: return NetKind::WOr;
        case TokenKind::TriAndKeyword: return NetKind::TriAnd;
        case TokenKind::TriOrKeyword: return NetKind::TriOr;
        case TokenKind::Tri0Keyword: return NetKind::Tri0;
        case TokenKind::Tri1Keyword: return NetKind::Tri1;
        case TokenKind::TriRegKeyword: return NetKind::TriReg;
        case TokenKind::Supply0Keyword: return NetKind::Supply0;
        case TokenKind::Supply1Keyword: return NetKind::Supply1;
        case TokenKind::UWireKeyword: return NetKind::UWire;
        case TokenKind::InterconnectKeyword: return NetKind::Interconnect;
        case TokenKind::Identifier: return NetKind::UserDefined;
        default: return NetKind::Unknown;
    }
}

// Keeps "nothing written" apart from a real direction, so that callers can carry on with the
// previous direction or apply a default of their own: In for subroutine arguments, InOut for
// module ports.
std::optional<PortDirection> direction_of(const Token* token) {
    if (!token) return std::nullopt;
    switch (token->kind()) {
        case TokenKind::InputKeyword: return PortDirection::In;
        case TokenKind::OutputKeyword: return PortDirection::Out;
        case TokenKind::InoutKeyword: return PortDirection::InOut;
        case TokenKind::RefKeyword: return PortDirection::Ref;
        default: return std::nullopt;
    }
}

ArgumentDirection to_argument_direction(PortDirection d) { return d; }

// The empty result tells add_member() that the node is no process and that the dispatch has to go
// on.
std::optional<ProceduralBlockKind> procedure_kind(SyntaxKind kind) {
    switch (kind) {
        case SyntaxKind::InitialBlock: return ProceduralBlockKind::Initial;
        case SyntaxKind::FinalBlock: return ProceduralBlockKind::Final;
        case SyntaxKind::AlwaysBlock: return ProceduralBlockKind::Always;
        case SyntaxKind::AlwaysCombBlock: return ProceduralBlockKind::AlwaysComb;
        case SyntaxKind::AlwaysLatchBlock: return ProceduralBlockKind::AlwaysLatch;
        case SyntaxKind::AlwaysFFBlock: return ProceduralBlockKind::AlwaysFF;
        default: return std::nullopt;
    }
}

// Collects the EnumType nodes written inside a data type (not through named types).
void collect_enums(const SyntaxNode* type, std::vector<const SyntaxNode*>& out) {
    if (!type) return;
    if (type->is<EnumTypeSyntax>()) {
        out.push_back(type);
        collect_enums(type->as<EnumTypeSyntax>().base_type(), out);
        return;
    }
    // `struct { enum {A, B} s; } v` puts A and B into the scope that holds v, so the search
    // descends into members. A named type matches none of the branches, which keeps `state_t x`
    // from declaring the values of state_t again.
    if (auto* su = type->as_if<StructUnionTypeSyntax>()) {
        for_each_node<StructMemberSyntax>(su->members(), [&](const StructMemberSyntax& m) { collect_enums(m.type(), out); });
    } else if (auto* te = type->as_if<TypeExpressionSyntax>()) {
        collect_enums(te->type(), out);
    }
}

}  // namespace

SymbolBuilder::SymbolBuilder(Scope& scope, VariableLifetime default_lifetime)
    : scope_(scope), comp_(scope.compilation()), lifetime_(default_lifetime) {}

// Null when the scope is something other than an instance body, such as a package or a generate
// block. Callers then enter the symbol into the scope alone and skip the body's own parameter and
// port lists. The cast is needed because as_symbol() gives a const symbol.
InstanceBodySymbol* SymbolBuilder::body() const {
    auto& sym = const_cast<Symbol&>(scope_.as_symbol());
    return sym.kind == SymbolKind::InstanceBody ? &sym.as<InstanceBodySymbol>() : nullptr;
}

void SymbolBuilder::add_value(ValueSymbol& symbol) {
    scope_.add_member(symbol);
    // Completes a non-ANSI port of the same name. For `module m(q); output q; reg q;`
    // add_port_declaration() sets the direction and leaves the symbol to `reg q`, which arrives
    // here and becomes the port's internal symbol. A port that already has one keeps it, so a
    // repeated declaration does not displace the first.
    if (auto it = non_ansi_ports_.find(symbol.name); it != non_ansi_ports_.end() && !it->second->internal_symbol())
        it->second->set_internal_symbol(&symbol);
}

// Enters the values of enums written inside a type into the scope around the declaration. The
// declaration must already be a member of that scope, because LookupLocation::after() reads its
// parent and index to decide what the value expressions can see.
void SymbolBuilder::declare_enum_values(const SyntaxNode* type_syntax, const Symbol& declaration) {
    std::vector<const SyntaxNode*> enums;
    collect_enums(type_syntax, enums);
    for (const SyntaxNode* enum_syntax : enums) {
        // The list belongs to the pair of scope and enum node and is filled in place below. A
        // non-empty list is therefore the mark that the node was handled, which matters when
        // several ports share one inherited type node.
        auto& list = comp_.enum_values_for(scope_, *enum_syntax);
        if (!list.empty()) continue;  // already declared by an earlier declarator
        // Counts across all declarators of one enum, not per declarator: in `enum {A, B[2], C}`
        // the name B[2] expands to two entries, so the positions are A 0, the two B names 1 and 2,
        // and C 3.
        uint32_t position = 0;
        for_each_node<DeclaratorSyntax>(enum_syntax->as<EnumTypeSyntax>().members(), [&](const DeclaratorSyntax& d) {
            for (const EnumNameEntry& e : TypeBuilder::expand_enum_names(d, scope_, LookupLocation::after(declaration))) {
                auto& ev = comp_.create<EnumValueSymbol>(e.name, e.location, position++);
                ev.set_syntax(&d);
                ev.set_declaration(declaration);
                list.push_back(&ev);
                scope_.add_member(ev);
            }
        });
    }
}

// ---- parameters ----

void SymbolBuilder::add_parameter_ports(const SyntaxNode& list) {
    // Handed by reference from one declaration to the next, so one without a keyword takes over
    // its predecessor's. In `#(localparam int A = 1, int B = 2, parameter int C = 3)` B becomes
    // local like A, and C is an ordinary parameter again.
    bool local = false;
    const auto& ppl = list.as<ParameterPortListSyntax>();
    if (!ppl.declarations()) return;
    for (size_t i = 0; i < ppl.declarations()->element_count(); ++i) {
        if (const SyntaxNode* d = ppl.declarations()->element_node(i)) add_parameter_declaration(*d, true, local);
    }
}

void SymbolBuilder::add_parameter_declaration(const SyntaxNode& decl, bool is_port, bool& inherited_local) {
    InstanceBodySymbol* b = body();
    if (auto* tp = decl.as_if<TypeParameterDeclarationSyntax>()) {
        bool local = tp->keyword() ? tp->keyword()->kind() == TokenKind::LocalParamKeyword : inherited_local;
        // Turns a body `parameter` into a local one when the builder was told to, whatever keyword
        // was written. Parameter ports are exempt and keep what their keyword, or the inherited
        // one, says.
        if (!is_port && body_params_local_) local = true;
        inherited_local = local;
        for_each_node<DeclaratorSyntax>(tp->declarators(), [&](const DeclaratorSyntax& d) {
            if (!d.name()) return;
            auto& sym = comp_.create<TypeParameterSymbol>(d.name()->value_text(), d.name()->location(), local, is_port);
            sym.set_syntax(&d);
            sym.set_default_syntax(initializer_of(d));
            scope_.add_member(sym);
            // Scope membership makes the name visible; this second list exists for instance bodies
            // only and receives parameters in declaration order, with type and value parameters
            // mixed.
            if (b) b->add_parameter(sym);
        });
        return;
    }
    auto* pd = decl.as_if<ParameterDeclarationSyntax>();
    if (!pd) return;
    bool local = pd->keyword() ? pd->keyword()->kind() == TokenKind::LocalParamKeyword : inherited_local;
    if (!is_port && body_params_local_) local = true;
    inherited_local = local;
    const SyntaxNode* type = pd->type();
    const bool untyped = is_empty_type(type);
    const Symbol* first = nullptr;
    for_each_node<DeclaratorSyntax>(pd->declarators(), [&](const DeclaratorSyntax& d) {
        if (!d.name()) return;
        auto& sym = comp_.create<ParameterSymbol>(d.name()->value_text(), d.name()->location(), local, is_port);
        sym.set_syntax(&d);
        // With `parameter P = 4` no type is passed on and the parameter is untyped, so its type
        // comes from its value. Unpacked dimensions count as a type: `parameter P[2]` also passes
        // a null type but is not marked untyped. `parameter signed P` passes its implicit type.
        sym.set_declared_type(untyped ? nullptr : type, d.dimensions());
        sym.set_untyped(untyped && (!d.dimensions() || d.dimensions()->element_count() == 0));
        sym.set_initializer_syntax(initializer_of(d));
        scope_.add_member(sym);
        if (b) b->add_parameter(sym);
        // The declarators share one type node, so its enum values are declared once, with the
        // first parameter as their declaration. This has to follow add_member(), since the values
        // are looked up from just after that symbol.
        if (!first) {
            first = &sym;
            declare_enum_values(type, sym);
        }
    });
}

// ---- data, nets, typedefs ----

void SymbolBuilder::add_data_declaration(const SyntaxNode& node) {
    const auto& decl = node.as<DataDeclarationSyntax>();
    // Starts from the builder's default; a written `automatic` or `static` then replaces it, and
    // the owner check further down has the last word.
    VariableLifetime lifetime = lifetime_;
    bool is_const = false;
    if (const SyntaxListSyntax* mods = decl.modifiers()) {
        for (size_t i = 0; i < mods->size(); ++i) {
            const Token* t = mods->child_token(i);
            if (!t) continue;
            if (t->kind() == TokenKind::AutomaticKeyword) lifetime = VariableLifetime::Automatic;
            else if (t->kind() == TokenKind::StaticKeyword) lifetime = VariableLifetime::Static;
            else if (t->kind() == TokenKind::ConstKeyword) is_const = true;
        }
    }
    // Module, interface, program and package items are static whatever their default.
    const SymbolKind owner = scope_.as_symbol().kind;
    // Placed after the modifiers on purpose: even a written `automatic` ends as static in these
    // scopes. In other scopes, a subroutine for instance, the modifier or the builder's default
    // stands.
    if (owner == SymbolKind::InstanceBody || owner == SymbolKind::Package || owner == SymbolKind::CompilationUnit)
        lifetime = VariableLifetime::Static;
    const Symbol* first = nullptr;
    for_each_node<DeclaratorSyntax>(decl.declarators(), [&](const DeclaratorSyntax& d) {
        if (!d.name()) return;
        auto& var = comp_.create<VariableSymbol>(d.name()->value_text(), d.name()->location(), lifetime);
        var.set_syntax(&d);
        var.set_const(is_const);
        var.set_declared_type(decl.type(), d.dimensions());
        var.set_initializer_syntax(initializer_of(d));
        // Goes through add_value() rather than straight to the scope because the variable may be
        // the second half of a non-ANSI port, as `reg q;` is after `output q;`.
        add_value(var);
        if (!first) {
            first = &var;
            declare_enum_values(decl.type(), var);
        }
    });
}

void SymbolBuilder::add_net_declaration(const SyntaxNode& node) {
    const auto& decl = node.as<NetDeclarationSyntax>();
    NetKind kind = net_kind_of(decl.net_type());
    if (kind == NetKind::UserDefined) {
        // Reporting does not stop the declaration. The nets are still created below with kind
        // UserDefined, so later uses of their names find a symbol instead of causing further
        // errors.
        comp_.add_diag(DiagCode::Unsupported, location_of(node)) << "nets of a user-defined net type";
    }
    const Symbol* first = nullptr;
    for_each_node<DeclaratorSyntax>(decl.declarators(), [&](const DeclaratorSyntax& d) {
        if (!d.name()) return;
        auto& net = comp_.create<NetSymbol>(d.name()->value_text(), d.name()->location(), kind);
        net.set_syntax(&d);
        // Tells whether a data type was written: `wire a` is marked implicit, `wire [3:0] a` and
        // `wire logic a` are not.
        net.set_implicit(is_empty_type(decl.type()));
        net.set_declared_type(decl.type(), d.dimensions());
        net.set_initializer_syntax(initializer_of(d));
        add_value(net);
        if (!first) {
            first = &net;
            declare_enum_values(decl.type(), net);
        }
    });
}

void SymbolBuilder::add_typedef(const SyntaxNode& node) {
    const auto& decl = node.as<TypedefDeclarationSyntax>();
    if (!decl.name()) return;
    auto& alias = comp_.create<TypeAliasSymbol>(decl.name()->value_text(), decl.name()->location());
    alias.set_syntax(&node);
    alias.set_target_syntax(decl.type(), decl.dimensions());
    // The alias goes in ahead of its enum values, which refer to it as their declaration. `typedef
    // enum {IDLE, RUN} state_t;` therefore yields the members state_t, IDLE, RUN in this order.
    scope_.add_member(alias);
    declare_enum_values(decl.type(), alias);
}

void SymbolBuilder::add_import(const SyntaxNode& node) {
    const auto& decl = node.as<PackageImportDeclarationSyntax>();
    if (node.kind() == SyntaxKind::PackageExportDeclaration) return;  // re-exports: names stay in their package
    for_each_node<PackageImportItemSyntax>(decl.items(), [&](const PackageImportItemSyntax& item) {
        if (!item.package() || !item.item()) return;
        std::string_view pkg = item.package()->value_text();
        if (item.item()->kind() == TokenKind::Star) {
            auto& imp = comp_.create<WildcardImportSymbol>(pkg, item.package()->location());
            imp.set_syntax(&item);
            // `import p::*` binds no single name, so it joins the scope unnamed, in contrast to
            // `import p::x`, whose x has to be found by name.
            scope_.add_unnamed_member(imp);
            return;
        }
        std::string_view name = item.item()->value_text();
        auto& imp = comp_.create<ExplicitImportSymbol>(pkg, name, item.item()->location());
        imp.set_syntax(&item);
        // Importing the same item twice is allowed (IEEE 1800 26.3).
        const Symbol* existing = scope_.find(name);
        auto* prev = existing ? existing->as_if<ExplicitImportSymbol>() : nullptr;
        // A repeat of `import p::x` is kept as an unnamed member, so it does not compete with the
        // first for the name. The same x from another package, or a different kind of symbol
        // already called x, takes the add_member() path and is treated like an ordinary second
        // declaration.
        if (prev && prev->package_name() == pkg) scope_.add_unnamed_member(imp);
        else scope_.add_member(imp);
    });
}

// ---- subroutines ----

SubroutineSymbol* SymbolBuilder::add_subroutine(const SyntaxNode& decl, const SyntaxNode& prototype_node, bool is_dpi) {
    const auto& proto = prototype_node.as<FunctionPrototypeSyntax>();
    if (!proto.name()) return nullptr;
    // A qualified name such as `C::f` is not a plain identifier. It is reported and yields null,
    // as does a prototype without a name, so callers that go on to use the symbol have to test the
    // result.
    if (!proto.name()->is<IdentifierNameSyntax>()) {
        comp_.add_diag(DiagCode::Unsupported, location_of(*proto.name())) << "out-of-block method definitions";
        return nullptr;
    }
    const Token* name_token = proto.name()->as<IdentifierNameSyntax>().identifier();
    if (!name_token) return nullptr;
    const bool is_task = proto.keyword() && proto.keyword()->kind() == TokenKind::TaskKeyword;
    // Three sources in rising priority: the builder's default, a lifetime keyword in the
    // prototype, and the DPI rule, which makes imports automatic regardless of the other two. The
    // formal arguments below receive the same final value.
    VariableLifetime lifetime = lifetime_;
    if (proto.lifetime()) {
        lifetime = proto.lifetime()->kind() == TokenKind::AutomaticKeyword ? VariableLifetime::Automatic
                                                                           : VariableLifetime::Static;
    }
    if (is_dpi) lifetime = VariableLifetime::Automatic;
    auto& sub = comp_.create<SubroutineSymbol>(comp_, name_token->value_text(), name_token->location(),
                                               is_task ? SubroutineKind::Task : SubroutineKind::Function, lifetime);
    sub.set_syntax(&decl);
    if (is_dpi) sub.add_flags(MethodFlags::DPIImport);
    scope_.add_member(sub);
    // finish() resolves DPI export names against this table, so an export reaches subroutines that
    // were added through this same builder.
    subroutines_.emplace(sub.name, &sub);

    // Formal arguments: a missing direction is the previous one (input first); a missing type
    // with a missing direction is the previous type too (IEEE 1800 13.3).
    PortDirection direction = PortDirection::In;
    const SyntaxNode* type = nullptr;
    // Reads `direction` and `type` by reference, so both must be brought up to date before the
    // call. Arguments are appended in call order, which becomes their position in the subroutine's
    // argument list.
    auto add_argument = [&](const SyntaxNode& syntax, const DeclaratorSyntax& d, bool is_const) {
        if (!d.name()) return;
        auto& arg = comp_.create<FormalArgumentSymbol>(d.name()->value_text(), d.name()->location(),
                                                       to_argument_direction(direction), lifetime);
        arg.set_syntax(&syntax);
        // `const` has meaning for reference arguments only; with another direction the flag is
        // dropped.
        arg.set_const_ref(is_const && direction == PortDirection::Ref);
        arg.set_declared_type(type, d.dimensions());
        arg.set_initializer_syntax(initializer_of(d));
        sub.add_argument(arg);
    };
    if (auto* ports = proto.port_list() ? proto.port_list()->as_if<FunctionPortListSyntax>() : nullptr) {
        for_each_node<FunctionPortSyntax>(ports->ports(), [&](const FunctionPortSyntax& port) {
            // In `f(input int a, b, output c)` a sets In and int. b has neither direction nor type
            // and keeps both. c writes a direction, so its own empty type replaces int, and c does
            // not become an int.
            auto dir = direction_of(port.direction());
            if (dir) direction = *dir;
            if (!is_empty_type(port.type()) || dir || port.var_keyword()) type = port.type();
            if (const auto* d = port.declarator() ? port.declarator()->as_if<DeclaratorSyntax>() : nullptr)
                add_argument(port, *d, port.const_keyword() != nullptr);
        });
    }
    // Non-ANSI argument declarations among the items.
    if (auto* fd = decl.as_if<FunctionDeclarationSyntax>()) {
        for_each_node<PortDeclarationSyntax>(fd->items(), [&](const PortDeclarationSyntax& pd) {
            auto* header = pd.header() ? pd.header()->as_if<PortHeaderSyntax>() : nullptr;
            if (!header) return;
            // Here nothing carries over from one declaration to the next: in `output [3:0] a;
            // input b;` b gets its own empty type, and a missing direction falls back to In. These
            // arguments are appended after those of a port list.
            direction = direction_of(header->direction()).value_or(PortDirection::In);
            type = header->type();
            for_each_node<DeclaratorSyntax>(pd.declarators(), [&](const DeclaratorSyntax& d) { add_argument(pd, d, false); });
        });
        // The complete item list is stored, port declarations included, so whoever walks the body
        // meets the declarations just turned into arguments and has to pass over them.
        sub.set_body_syntax(fd->items());
    }

    if (!is_task) {
        const SyntaxNode* ret = proto.return_type();
        sub.set_return_type_syntax(ret);
        // A function without a written type has a null `ret`, is not void and so still gets a
        // return variable, with a null declared type.
        const bool is_void = ret && ret->kind() == SyntaxKind::VoidType;
        if (!is_void && !is_dpi) {
            // Gives the body a variable named after the function to assign its result to. It is
            // automatic even when the function is static, and it follows the arguments in member
            // order. Once it is set, get_return_type() takes the type from this variable unless
            // the type was already known; void functions and imports have no such variable and
            // resolve the return type syntax instead.
            auto& var = comp_.create<VariableSymbol>(sub.name, sub.location, VariableLifetime::Automatic);
            var.set_compiler_generated(true);
            var.set_declared_type(ret, nullptr);
            sub.set_return_value_var(var);
        }
    }
    return &sub;
}

// ---- modports, ports ----

void SymbolBuilder::add_modport(const SyntaxNode& node) {
    for_each_node<ModportItemSyntax>(node.as<ModportDeclarationSyntax>().items(), [&](const ModportItemSyntax& item) {
        if (!item.name()) return;
        auto& modport = comp_.create<ModportSymbol>(comp_, item.name()->value_text(), item.name()->location());
        modport.set_syntax(&item);
        scope_.add_member(modport);
        PortDirection direction = PortDirection::InOut;
        for_each_node<ModportSimplePortSyntax>(item.ports(), [&](const ModportSimplePortSyntax& p) {
            // A direction holds until the next one is written: in `modport mp(input a, b, output
            // c)` a and b are In and c is Out. Updating it ahead of the name check lets a port
            // without a name still pass its direction on.
            if (auto d = direction_of(p.direction())) direction = *d;
            if (!p.name()) return;
            auto& mp = comp_.create<ModportPortSymbol>(p.name()->value_text(), p.name()->location(), direction);
            mp.set_syntax(&p);
            modport.add_member(mp);
        });
    });
}

// Creates the port symbols of a header. A non-ANSI list holds bare names, so its ports stay
// incomplete until later declarations or finish() complete them; an ANSI list supplies everything
// at once. It must run before the body items, since add_port_declaration() and add_value() look
// ports up in the table filled here.
void SymbolBuilder::add_ports(const SyntaxNode& list) {
    InstanceBodySymbol* b = body();
    if (list.kind() == SyntaxKind::NonAnsiPortList) {
        for_each_node<ImplicitNonAnsiPortSyntax>(list.as<AnsiPortListSyntax>().ports(), [&](const ImplicitNonAnsiPortSyntax& p) {
            const auto* id = p.expr() ? p.expr()->as_if<IdentifierNameSyntax>() : nullptr;
            if (!id || !id->identifier()) {
                if (p.expr()) comp_.add_diag(DiagCode::Unsupported, location_of(p)) << "port expressions";
                return;
            }
            // InOut is provisional; add_port_declaration() overwrites it when the body declares
            // the direction.
            auto& port = comp_.create<PortSymbol>(id->identifier()->value_text(), id->identifier()->location(),
                                                  PortDirection::InOut);
            port.set_syntax(&p);
            // The port joins unnamed because the net or variable behind it carries the same name
            // and is what an expression in the body has to find.
            scope_.add_unnamed_member(port);
            non_ansi_ports_.emplace(port.name, &port);
            // The table serves lookup by name, this list keeps header order, so finish() creates
            // missing nets in the order the ports were written.
            non_ansi_order_.push_back(&port);
            if (b) b->add_port(port);
        });
        return;
    }
    if (list.kind() != SyntaxKind::AnsiPortList) return;
    // IEEE 1800 23.2.2.3: a port without direction, net type, var and type inherits them all
    // from the previous port; the first port defaults to inout.
    PortDirection direction = PortDirection::InOut;
    // These hold the state of the last port that wrote something, and a port that writes nothing
    // reads them unchanged.
    const Token* net_type = nullptr;
    bool is_var = false;
    const SyntaxNode* type = nullptr;
    for_each_node<ImplicitAnsiPortSyntax>(list.as<AnsiPortListSyntax>().ports(), [&](const ImplicitAnsiPortSyntax& p) {
        const auto* d = p.declarator() ? p.declarator()->as_if<DeclaratorSyntax>() : nullptr;
        if (!d || !d->name()) return;
        // Interface ports (`bus_if.mp p`, `interface p`, `bus_if p`).
        if (auto* ih = p.header() ? p.header()->as_if<InterfacePortHeaderSyntax>() : nullptr) {
            const Token* keyword = ih->name_or_keyword();
            const bool generic = keyword && keyword->kind() == TokenKind::InterfaceKeyword;
            add_interface_port(p, *d, generic ? nullptr : keyword, ih->modport(), generic);
            return;
        }
        const auto* header = p.header() ? p.header()->as_if<PortHeaderSyntax>() : nullptr;
        // `bus_if p` parses like a port of a named data type, so the definitions decide. It is an
        // interface port only if an interface of that name exists and nothing visible from the
        // scope has the name; a typedef called bus_if keeps it a data port. The lookup is silent
        // because finding nothing is the expected result.
        if (header && !header->direction() && !header->net_type() && !header->var_keyword() && header->type()) {
            const auto* named = header->type()->as_if<NamedTypeSyntax>();
            const auto* id = named && named->name() ? named->name()->as_if<IdentifierNameSyntax>() : nullptr;
            const DefinitionSymbol* def = id && id->identifier() ? comp_.get_definition(id->identifier()->value_text()) : nullptr;
            if (def && def->definition_kind() == DefinitionKind::Interface &&
                !scope_.lookup_name(def->name, LookupLocation::max(), LookupFlags::NoDiagnostics)) {
                add_interface_port(p, *d, id->identifier(), nullptr, false);
                return;
            }
        }
        auto dir = header ? direction_of(header->direction()) : std::nullopt;
        // For `input logic [7:0] a, b, output c` b writes nothing and inherits direction and type.
        // c writes a direction, so it starts afresh with its own empty type and is one bit wide.
        const bool inherit =
            !header || (!dir && !header->net_type() && !header->var_keyword() && is_empty_type(header->type()));
        if (!inherit) {
            // Of the inherited properties only the direction survives a partly written header.
            // After `input wire a`, a port `logic b` is still In, but the net type, the `var` flag
            // and the type are replaced, with null where nothing was written.
            if (dir) direction = *dir;
            net_type = header->net_type();
            is_var = header->var_keyword() != nullptr;
            type = header->type();
        }
        bool variable;
        // Chooses what stands behind the port. `output logic q` gives a variable, while `output
        // q`, `output [3:0] q` and `output wire logic q` give nets. `input logic d` is a net too,
        // because a data type alone makes a variable only for outputs; `var` or `ref` forces one.
        if (is_var || direction == PortDirection::Ref) variable = true;
        else if (net_type) variable = false;
        else if (direction == PortDirection::Out) variable = !is_implicit_type(type);
        else variable = false;
        auto& port = comp_.create<PortSymbol>(d->name()->value_text(), d->name()->location(), direction);
        port.set_syntax(&p);
        port.set_ansi(true);
        scope_.add_unnamed_member(port);
        ValueSymbol* internal;
        if (variable) {
            internal = &comp_.create<VariableSymbol>(port.name, port.location, VariableLifetime::Static);
        } else {
            NetKind kind = net_type ? net_kind_of(net_type) : default_net_kind_;
            auto& net = comp_.create<NetSymbol>(port.name, port.location, kind);
            net.set_implicit(is_empty_type(type));
            internal = &net;
        }
        internal->set_syntax(d);
        internal->set_declared_type(type, d->dimensions());
        internal->set_initializer_syntax(initializer_of(*d));
        // Entered directly instead of through add_value(), since the port is at hand and is linked
        // on the next line without a search by name.
        scope_.add_member(*internal);
        port.set_internal_symbol(internal);
        if (b) b->add_port(port);
        // Runs for every port, including those that inherited their type. With `input enum {A, B}
        // x, y` both ports pass the same enum node, and the second call finds the list filled and
        // adds nothing.
        declare_enum_values(type, *internal);
    });
}

void SymbolBuilder::add_interface_port(const SyntaxNode& port_syntax, const DeclaratorSyntax& d,
                                       const Token* interface_name, const Token* modport, bool generic) {
    auto& port = comp_.create<InterfacePortSymbol>(d.name()->value_text(), d.name()->location());
    port.set_syntax(&port_syntax);
    const DefinitionSymbol* def = nullptr;
    // A generic `interface p` arrives with a null name: no lookup, no diagnostic, and a null
    // definition. For a written name, both an unknown definition and one that is not an interface
    // are reported, and the port is still created with a null definition so that its name exists
    // in the body.
    if (interface_name && !interface_name->is_missing()) {
        def = comp_.get_definition(interface_name->value_text());
        if (!def || def->definition_kind() != DefinitionKind::Interface) {
            comp_.add_diag(DiagCode::UnknownInterface, interface_name->location()) << interface_name->value_text();
            def = nullptr;
        }
    }
    port.set_interface(def, modport && !modport->is_missing() ? modport->value_text() : std::string_view(), generic);
    if (const SyntaxListSyntax* dims = d.dimensions(); dims && dims->element_count() > 0) {
        TypeBuilder types(scope_, LookupLocation::max());
        std::vector<ConstantRange> ranges;
        for (size_t i = 0; i < dims->element_count(); ++i) {
            const auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
            const SyntaxNode* sel = dim ? dim->selector() : nullptr;
            std::optional<ConstantRange> range;
            // Both spellings of an array of interface ports end as a range: in `p[4]` the 4 is a
            // size turned into a range by from_size(), while `p[3:0]` is evaluated as it stands.
            if (auto* bit = sel ? sel->as_if<BitSelectSyntax>() : nullptr) {
                if (bit->expr())
                    if (auto size = types.evaluate_integer(*bit->expr())) range = ConstantRange::from_size(*size);
            } else if (sel && RangeSelectSyntax::is_kind(sel->kind())) {
                range = types.evaluate_range(*sel);
            }
            if (!range) {
                comp_.add_diag(DiagCode::InvalidDimension, location_of(dim ? static_cast<const SyntaxNode&>(*dim) : d))
                    << "expected a constant size or range";
                // The remaining dimensions are still evaluated, so their errors are reported as
                // well. The failed one adds no entry, and the stored ranges can then be fewer than
                // the dimensions written.
                continue;
            }
            ranges.push_back(*range);
        }
        port.set_declared_range(std::move(ranges));
    }
    // Added under its own name, unlike a data port: there is no internal net or variable, so the
    // port symbol itself is what a lookup in the body must find.
    scope_.add_member(port);
    if (InstanceBodySymbol* b = body()) b->add_port(port);
}

void SymbolBuilder::add_port_declaration(const SyntaxNode& node) {
    const auto& pd = node.as<PortDeclarationSyntax>();
    const auto* header = pd.header() ? pd.header()->as_if<PortHeaderSyntax>() : nullptr;
    if (!header) {
        comp_.add_diag(DiagCode::Unsupported, location_of(node)) << "interface port declarations";
        return;
    }
    PortDirection direction = direction_of(header->direction()).value_or(PortDirection::InOut);
    const SyntaxNode* type = header->type();
    for_each_node<DeclaratorSyntax>(pd.declarators(), [&](const DeclaratorSyntax& d) {
        if (!d.name()) return;
        std::string_view name = d.name()->value_text();
        auto it = non_ansi_ports_.find(name);
        // A name that is absent from the header's list gets a diagnostic and no symbol.
        if (it == non_ansi_ports_.end()) {
            comp_.add_diag(DiagCode::UnknownPort, d.name()->location()) << scope_.as_symbol().name << name;
            return;
        }
        PortSymbol& port = *it->second;
        // Comes before the early return, because a separate `reg q;` supplies the symbol for
        // `output q;` but says nothing about its direction.
        port.set_direction(direction);
        // A separate net or variable declaration of the name supplies the internal symbol.
        if (declared_names_.count(name)) return;
        // Follows the same rule as ANSI ports: `output logic q;` makes a variable, `output q;` and
        // `output wire logic q;` make nets.
        bool variable = header->var_keyword() || direction == PortDirection::Ref ||
                        (!header->net_type() && direction == PortDirection::Out && !is_implicit_type(type));
        ValueSymbol* internal;
        if (variable) {
            internal = &comp_.create<VariableSymbol>(name, d.name()->location(), VariableLifetime::Static);
        } else {
            auto& net = comp_.create<NetSymbol>(name, d.name()->location(),
                                                header->net_type() ? net_kind_of(header->net_type()) : default_net_kind_);
            net.set_implicit(is_empty_type(type));
            internal = &net;
        }
        internal->set_syntax(&d);
        internal->set_declared_type(type, d.dimensions());
        internal->set_initializer_syntax(initializer_of(d));
        // add_value() enters the symbol and also links it to the port found above by name; nothing
        // else here sets the port's internal symbol.
        add_value(*internal);
    });
}

// ---- items ----

void SymbolBuilder::add_members(const SyntaxListSyntax* members) {
    if (!members) return;
    // Names declared by nets and variables (they complete non-ANSI port declarations).
    for (size_t i = 0; i < members->element_count(); ++i) {
        // This pass creates nothing. It is needed because the items are handled in source order,
        // and `output q;` or `assign y = a;` has to know whether a later item declares q or y
        // before it makes a net for it.
        const SyntaxNode* n = members->element_node(i);
        if (!n) continue;
        const SyntaxListSyntax* decls = nullptr;
        if (auto* dd = n->as_if<DataDeclarationSyntax>()) decls = dd->declarators();
        else if (auto* nd = n->as_if<NetDeclarationSyntax>()) decls = nd->declarators();
        for_each_node<DeclaratorSyntax>(decls, [&](const DeclaratorSyntax& d) {
            if (d.name()) declared_names_.insert(d.name()->value_text());
        });
        // Instance names: a connection may name an interface instance declared further down.
        if (auto* hi = n->as_if<HierarchyInstantiationSyntax>()) {
            for_each_node<HierarchicalInstanceSyntax>(hi->instances(), [&](const HierarchicalInstanceSyntax& inst) {
                if (inst.name() && !inst.name()->is_missing()) declared_names_.insert(inst.name()->value_text());
            });
        }
    }
    // Source order matters in this pass: it determines member order, which lookups use to decide
    // what is visible from a given place.
    for (size_t i = 0; i < members->element_count(); ++i) {
        if (const SyntaxNode* n = members->element_node(i)) add_member(*n);
    }
}

// Dispatches one item and returns whether its kind is handled. True does not promise a symbol: an
// item with a missing name or prototype is accepted and skipped.
bool SymbolBuilder::add_member(const SyntaxNode& node) {
    if (auto kind = procedure_kind(node.kind())) {
        const auto& pb = node.as<ProceduralBlockSyntax>();
        auto& sym = comp_.create<ProceduralBlockSymbol>(location_of(node), *kind);
        sym.set_syntax(&node);
        sym.set_body_syntax(pb.statement());
        scope_.add_unnamed_member(sym);
        return true;
    }
    // Checker instances are written like module instances.
    if (node.kind() == SyntaxKind::HierarchyInstantiation && declare_checker_instances(scope_, node)) return true;
    // These helpers inspect the node themselves and return true when they have taken it, so they
    // are asked ahead of the switch, which would otherwise treat an out-of-block method as a plain
    // function.
    if (declare_assertion_member(scope_, node)) return true;
    if (define_out_of_block_method(scope_, node)) return true;
    switch (node.kind()) {
        case SyntaxKind::ClassDeclaration:
        case SyntaxKind::InterfaceClassDeclaration: declare_class(scope_, node); return true;
        case SyntaxKind::ClockingDeclaration:
        case SyntaxKind::DefaultClockingReference: declare_clocking_block(scope_, node); return true;
        case SyntaxKind::CheckerDeclaration: declare_checker(scope_, node); return true;
        case SyntaxKind::CovergroupDeclaration: declare_covergroup(scope_, node); return true;
        case SyntaxKind::DataDeclaration: add_data_declaration(node); return true;
        case SyntaxKind::NetDeclaration: add_net_declaration(node); return true;
        case SyntaxKind::TypedefDeclaration: add_typedef(node); return true;
        case SyntaxKind::ForwardTypedefDeclaration: {
            const auto& fwd = node.as<ForwardTypedefDeclarationSyntax>();
            // Just remembered here, since the full definition normally follows later; finish()
            // checks that a type of this name exists in the scope.
            if (fwd.name()) forward_typedefs_.push_back({fwd.name()->value_text(), fwd.name()->location()});
            return true;
        }
        case SyntaxKind::ParameterDeclarationStatement: {
            // Fresh for each statement, so a `localparam` in one statement has no influence on the
            // next.
            bool local = false;
            if (const SyntaxNode* p = node.as<ParameterDeclarationStatementSyntax>().parameter())
                add_parameter_declaration(*p, false, local);
            return true;
        }
        case SyntaxKind::PackageImportDeclaration:
        case SyntaxKind::PackageExportDeclaration: add_import(node); return true;
        case SyntaxKind::FunctionDeclaration:
        case SyntaxKind::TaskDeclaration: {
            if (const SyntaxNode* proto = node.as<FunctionDeclarationSyntax>().prototype())
                add_subroutine(node, *proto, false);
            return true;
        }
        case SyntaxKind::DPIImport: {
            const auto& dpi = node.as<DpiImportSyntax>();
            if (!dpi.prototype()) return true;
            SubroutineSymbol* sub = add_subroutine(node, *dpi.prototype(), true);
            if (!sub) return true;
            if (dpi.property()) {
                if (dpi.property()->kind() == TokenKind::PureKeyword) sub->add_flags(MethodFlags::Pure);
                else if (dpi.property()->kind() == TokenKind::ContextKeyword) sub->add_flags(MethodFlags::DPIContext);
            }
            if (dpi.c_identifier()) sub->set_c_identifier(dpi.c_identifier()->value_text());
            return true;
        }
        case SyntaxKind::DPIExport: {
            const auto& dpi = node.as<DpiExportSyntax>();
            // An export may stand ahead of the function it names, so the name is stored and
            // resolved in finish().
            if (dpi.name()) exports_.push_back({dpi.name()->value_text(), dpi.name()->location()});
            return true;
        }
        case SyntaxKind::ModportDeclaration: add_modport(node); return true;
        case SyntaxKind::ContinuousAssign: {
            const auto& ca = node.as<ContinuousAssignSyntax>();
            const SyntaxListSyntax* list = ca.assignments();
            for (size_t i = 0; list && i < list->element_count(); ++i) {
                const SyntaxNode* a = list->element_node(i);
                if (!a) continue;
                // Only the left side can create nets: `assign y = a;` may declare y but not a,
                // which must exist or is reported when the expression is bound. It happens before
                // the assignment's own symbol is added, so the net precedes it among the members.
                if (auto* assign = a->as_if<AssignmentExpressionSyntax>(); assign && assign->left())
                    declare_implicit_nets(*assign->left());
                auto& sym = comp_.create<ContinuousAssignSymbol>(location_of(*a));
                // `assign #2 a = x, b = y;` gives two symbols, one per assignment, that share the
                // same delay syntax.
                sym.set_syntax(a);
                sym.set_assignment_syntax(a);
                sym.set_delay_syntax(ca.delay());
                scope_.add_unnamed_member(sym);
            }
            return true;
        }
        case SyntaxKind::PrimitiveInstantiation: {
            const auto& pi = node.as<PrimitiveInstantiationSyntax>();
            std::string_view prim = pi.type() ? pi.type()->raw_text() : std::string_view();
            for_each_node<HierarchicalInstanceSyntax>(pi.instances(), [&](const HierarchicalInstanceSyntax& inst) {
                for_each_node<OrderedPortConnectionSyntax>(inst.connections(), [&](const OrderedPortConnectionSyntax& t) {
                    // Unlike a continuous assignment, inputs count here as well: `and g(y, a, b);`
                    // can declare all three names.
                    if (t.expr()) declare_implicit_nets(*t.expr());
                });
                // Gates may be unnamed. The symbol then has an empty name and takes the location
                // of the whole instance, so that diagnostics still have a place to point to.
                std::string_view name = inst.name() && !inst.name()->is_missing() ? inst.name()->value_text() : "";
                SourceLocation loc = inst.name() && !inst.name()->is_missing() ? inst.name()->location() : location_of(inst);
                auto& sym = comp_.create<PrimitiveInstanceSymbol>(name, loc, prim);
                sym.set_syntax(&inst);
                sym.set_instance_syntax(&inst);
                scope_.add_member(sym);
            });
            return true;
        }
        case SyntaxKind::GenvarDeclaration: {
            const SyntaxListSyntax* ids = node.as<GenvarDeclarationSyntax>().identifiers();
            for (size_t i = 0; ids && i < ids->element_count(); ++i) {
                SyntaxElement e = ids->element(i);
                const Token* t = e.token();
                // A list element may be a bare token, an identifier node or a declarator, and the
                // name token is taken from whichever it is. Other elements leave the token null
                // and are skipped.
                if (!t && e.node()) {
                    if (auto* id = e.node()->as_if<IdentifierNameSyntax>()) t = id->identifier();
                    else if (auto* d = e.node()->as_if<DeclaratorSyntax>()) t = d->name();
                }
                if (!t) continue;
                auto& g = comp_.create<GenvarSymbol>(t->value_text(), t->location());
                g.set_syntax(&node);
                scope_.add_member(g);
            }
            return true;
        }
        case SyntaxKind::ElabSystemTask: {
            const auto& task = node.as<ElabSystemTaskSyntax>();
            // The task is only recorded here; its message is issued when run_elab_system_task() is
            // called on the symbol.
            auto& sym = comp_.create<ElabSystemTaskSymbol>(task.name() ? task.name()->value_text() : "",
                                                           location_of(node));
            sym.set_syntax(&node);
            scope_.add_unnamed_member(sym);
            return true;
        }
        case SyntaxKind::NetTypeDeclaration: {
            const auto& nt = node.as<NetTypeDeclarationSyntax>();
            if (!nt.name()) return true;
            auto& sym = comp_.create<NetTypeSymbol>(nt.name()->value_text(), nt.name()->location());
            sym.set_syntax(&node);
            scope_.add_member(sym);
            return true;
        }
        case SyntaxKind::PortDeclaration: add_port_declaration(node); return true;
        // A generate region opens no scope of its own, so its items go through both passes of
        // add_members() into this same scope.
        case SyntaxKind::GenerateRegion: add_members(node.as<GenerateRegionSyntax>().members()); return true;
        case SyntaxKind::IfGenerate:
        case SyntaxKind::CaseGenerate:
        case SyntaxKind::LoopGenerate:
        case SyntaxKind::GenerateBlock:
        case SyntaxKind::HierarchyInstantiation:
        // Instances and generate constructs need knowledge of the hierarchy, so the compilation
        // handles them with this builder at hand, and its answer becomes the result.
        case SyntaxKind::DefParam: return comp_.add_hierarchy_member(*this, node);
        case SyntaxKind::EmptyMember:
        case SyntaxKind::TimeUnitsDeclaration: return true;
        default: return false;
    }
}

void SymbolBuilder::declare_implicit_nets(const SyntaxNode& expr) {
    // Implicit nets belong to module bodies and generate blocks (IEEE 1800 6.10).
    const SymbolKind kind = scope_.as_symbol().kind;
    if (kind != SymbolKind::InstanceBody && kind != SymbolKind::GenerateBlock) return;
    // `assign {c, s} = a + b;` drives two names, so the parts are visited one by one, nested
    // concatenations included.
    if (auto* concat = expr.as_if<ConcatenationExpressionSyntax>()) {
        const SyntaxListSyntax* list = concat->exprs();
        for (size_t i = 0; list && i < list->element_count(); ++i)
            if (const SyntaxNode* e = list->element_node(i)) declare_implicit_nets(*e);
        return;
    }
    // Only a plain name can become an implicit net. A select such as `y[0]` or a dotted name is
    // left alone, and binding reports it if it does not resolve.
    auto* id = expr.as_if<IdentifierNameSyntax>();
    if (!id || !id->identifier() || id->identifier()->is_missing()) return;
    std::string_view name = id->identifier()->value_text();
    // Two tests are needed. declared_names_ knows nets, variables and instances further down that
    // are not members yet; the silent lookup finds what is already there, such as ports,
    // parameters, names from outer scopes and implicit nets made earlier. Without the first, an
    // `assign y = a;` ahead of `wire y;` would create a second y.
    if (declared_names_.count(name) || scope_.lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics))
        return;
    if (default_net_kind_ == NetKind::Unknown) {
        // The location is recorded along with the diagnostic, and drop_forbidden_implicit_nets()
        // compares against it to keep binding from reporting the same identifier again as
        // undeclared.
        comp_.add_forbidden_implicit_net(id->identifier()->location()) << name;
        return;
    }
    auto& net = comp_.create<NetSymbol>(name, id->identifier()->location(), default_net_kind_);
    net.set_implicit(true);
    // Once the net is a member, the lookup above finds it, so a second use of the name creates no
    // duplicate.
    scope_.add_member(net);
}

// Completes the scope after its last item. Called earlier, it would report exports and forward
// typedefs whose targets are still to come, and would make implicit nets for ports declared
// further down.
void SymbolBuilder::finish() {
    for (const Export& e : exports_) {
        auto it = subroutines_.find(e.name);
        if (it == subroutines_.end()) {
            comp_.add_diag(DiagCode::UndeclaredIdentifier, e.location) << e.name;
            continue;
        }
        it->second->add_flags(MethodFlags::DPIExport);
    }
    // The same name and location pair serves for forward typedefs. The name must belong to this
    // scope itself and be a typedef, a type parameter or a class; a variable of that name does not
    // satisfy the declaration.
    for (const Export& f : forward_typedefs_) {
        const Symbol* sym = scope_.find(f.name);
        const bool is_type = sym && (sym->kind == SymbolKind::TypeAlias || sym->kind == SymbolKind::TypeParameter ||
                                     sym->kind == SymbolKind::ClassType || sym->kind == SymbolKind::GenericClassDef);
        if (!is_type) comp_.add_diag(DiagCode::UndeclaredType, f.location) << f.name;
    }
    for (PortSymbol* port : non_ansi_order_) {
        std::string_view name = port->name;
        // Where implicit nets are forbidden, the port is reported and stays without an internal
        // symbol, so users of the port have to expect null.
        if (!port->internal_symbol() && default_net_kind_ == NetKind::Unknown) {
            comp_.add_forbidden_implicit_net(port->location) << name;
        } else if (!port->internal_symbol()) {
            // Listed in the port list but never declared: an implicit net (IEEE 1800 23.2.2.1).
            auto& net = comp_.create<NetSymbol>(name, port->location, default_net_kind_);
            net.set_implicit(true);
            scope_.add_member(net);
            port->set_internal_symbol(&net);
        }
    }
    // Instance bodies and connections, now that every member of this scope exists.
    std::vector<std::function<void()>> deferred = std::move(deferred_);
    // A moved-from vector has an unspecified state, so it is emptied explicitly. Running from the
    // local list keeps the loop valid if a piece of work adds to deferred_ while it runs.
    deferred_.clear();
    for (auto& work : deferred) work();
}

}  // namespace korvel::sv
