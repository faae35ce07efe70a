/*
 * Builds class symbols from syntax, for plain classes and for parameterized ones. A plain class is
 * filled as soon as it is declared, while a parameterized class is stored as a generic definition
 * whose specializations are made when a use asks for them. Both go through build_members, which
 * adds properties and methods, then opens the scope to methods and inherited names, then attaches
 * bodies written outside the class. The class must have its parent scope before that, because
 * resolving the base class needs it and the result is remembered. Specializations are told apart
 * by a text key made from their parameter values.
 */
#include "sv/symbols/class_symbols.hpp"

#include <cstdint>

#include "sv/lex/token.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/symbols/covergroup_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/symbol_builder.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

// Accepts a null list, which simply has no qualifiers. Child slots that hold no token are skipped.
bool has_qualifier(const SyntaxListSyntax* qualifiers, TokenKind kind) {
    for (size_t i = 0; qualifiers && i < qualifiers->size(); ++i)
        if (const Token* t = qualifiers->child_token(i); t && t->kind() == kind) return true;
    return false;
}

// Adds one property per declarator: `int a, b[4];` gives two that share the type syntax but have
// their own dimensions and initializer.
void add_properties(ClassTypeSymbol& cls, const DataDeclarationSyntax& decl, const SyntaxListSyntax* qualifiers) {
    CompilationBase& comp = cls.compilation();
    // `static` and `const` may be parsed either as class member qualifiers or as modifiers of the
    // declaration, so both lists are checked.
    bool is_static = has_qualifier(qualifiers, TokenKind::StaticKeyword) ||
                     has_qualifier(decl.modifiers(), TokenKind::StaticKeyword);
    bool is_const = has_qualifier(qualifiers, TokenKind::ConstKeyword) ||
                    has_qualifier(decl.modifiers(), TokenKind::ConstKeyword);
    // `randc` sets the same flag as `rand`; the difference is not kept on the property.
    bool is_rand = has_qualifier(qualifiers, TokenKind::RandKeyword) || has_qualifier(qualifiers, TokenKind::RandCKeyword);
    ClassVisibility visibility = has_qualifier(qualifiers, TokenKind::LocalKeyword)       ? ClassVisibility::Local
                                 : has_qualifier(qualifiers, TokenKind::ProtectedKeyword) ? ClassVisibility::Protected
                                                                                          : ClassVisibility::Public;
    const SyntaxListSyntax* decls = decl.declarators();
    for (size_t i = 0; decls && i < decls->element_count(); ++i) {
        const auto* d = decls->element_node(i) ? decls->element_node(i)->as_if<DeclaratorSyntax>() : nullptr;
        if (!d || !d->name()) continue;
        auto& prop = comp.create<ClassPropertySymbol>(d->name()->value_text(), d->name()->location(),
                                                      is_static ? VariableLifetime::Static : VariableLifetime::Automatic);
        prop.set_syntax(d);
        prop.set_const(is_const);
        prop.set_rand(is_rand);
        prop.set_visibility(visibility);
        prop.set_declared_type(decl.type(), d->dimensions());
        const auto* init = d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
        prop.set_initializer_syntax(init ? init->value() : nullptr);
        cls.add_member(prop);
    }
}

// Formal arguments of a method made here (constructors and prototypes), per IEEE 1800 13.3: a
// missing direction is the previous one (input first), a missing type with a missing direction
// the previous type.
void add_arguments(SubroutineSymbol& sub, const FunctionPrototypeSyntax& proto) {
    // In `(input int a, b, output c)`, b has neither direction nor type and stays an input int,
    // while c sets a direction and so takes its own, unwritten type instead of int.
    CompilationBase& comp = sub.compilation();
    const auto* ports = proto.port_list() ? proto.port_list()->as_if<FunctionPortListSyntax>() : nullptr;
    const SyntaxListSyntax* list = ports ? ports->ports() : nullptr;
    // These two variables carry the direction and type from one port to the next, so ports must be
    // visited in source order.
    ArgumentDirection direction = ArgumentDirection::In;
    const SyntaxNode* type = nullptr;
    for (size_t i = 0; list && i < list->element_count(); ++i) {
        const auto* port = list->element_node(i) ? list->element_node(i)->as_if<FunctionPortSyntax>() : nullptr;
        if (!port) continue;
        bool has_direction = port->direction() != nullptr;
        if (const Token* t = port->direction()) {
            switch (t->kind()) {
            case TokenKind::OutputKeyword: direction = ArgumentDirection::Out; break;
            case TokenKind::InoutKeyword: direction = ArgumentDirection::InOut; break;
            case TokenKind::RefKeyword: direction = ArgumentDirection::Ref; break;
            default: direction = ArgumentDirection::In; break;
            }
        }
        const auto* implicit = port->type() ? port->type()->as_if<ImplicitTypeSyntax>() : nullptr;
        // An implicit type node without signing and dimensions says nothing, so it counts as no
        // type at all. `[3:0] b` has dimensions and replaces the previous type.
        bool empty_type = !port->type() || (implicit && !implicit->signing() &&
                                            (!implicit->dimensions() || implicit->dimensions()->element_count() == 0));
        if (!empty_type || has_direction || port->var_keyword()) type = port->type();
        const auto* d = port->declarator() ? port->declarator()->as_if<DeclaratorSyntax>() : nullptr;
        // A port without a name adds no argument, but its direction and type have already been
        // recorded and still apply to the ports after it.
        if (!d || !d->name()) continue;
        auto& arg = comp.create<FormalArgumentSymbol>(d->name()->value_text(), d->name()->location(), direction,
                                                      sub.default_lifetime());
        arg.set_syntax(port);
        arg.set_declared_type(type, d->dimensions());
        const auto* init = d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
        arg.set_initializer_syntax(init ? init->value() : nullptr);
        sub.add_argument(arg);
    }
}

// The name a method prototype declares ("new" for constructors); empty when it has none.
std::pair<std::string_view, SourceLocation> method_name(const FunctionPrototypeSyntax& proto) {
    // Only a plain identifier or the `new` keyword gives a name. A scoped name such as `C::f`
    // yields the empty result, which makes add_own_method skip the declaration.
    const SyntaxNode* name = proto.name();
    if (!name) return {};
    if (auto* id = name->as_if<IdentifierNameSyntax>(); id && id->identifier())
        return {id->identifier()->value_text(), id->identifier()->location()};
    const Token* first = name->first_token();
    // The name is a string literal, so the view stays valid for the whole run, and add_own_method
    // can recognise constructors by comparing with it.
    if (first && first->kind() == TokenKind::NewKeyword) return {"new", first->location()};
    return {};
}

MethodFlags method_flags(const SyntaxListSyntax* qualifiers) {
    MethodFlags flags = MethodFlags::None;
    if (has_qualifier(qualifiers, TokenKind::VirtualKeyword)) flags = flags | MethodFlags::Virtual;
    // A pure method is marked virtual as well, even when the `virtual` qualifier is not in the
    // list.
    if (has_qualifier(qualifiers, TokenKind::PureKeyword)) flags = flags | MethodFlags::Pure | MethodFlags::Virtual;
    if (has_qualifier(qualifiers, TokenKind::StaticKeyword)) flags = flags | MethodFlags::Static;
    return flags;
}

// A method the symbol builder does not make: a constructor, or a prototype (`extern`, `pure
// virtual`) whose body, if any, is written elsewhere.
void add_own_method(ClassTypeSymbol& cls, const SyntaxNode& decl, const FunctionPrototypeSyntax& proto,
                    const SyntaxListSyntax* qualifiers) {
    // Without a name there is nothing to declare, so no symbol is created.
    auto [name, location] = method_name(proto);
    if (name.empty()) return;
    CompilationBase& comp = cls.compilation();
    const bool is_task = proto.keyword() && proto.keyword()->kind() == TokenKind::TaskKeyword;
    auto& sub = comp.create<SubroutineSymbol>(comp, name, location, is_task ? SubroutineKind::Task : SubroutineKind::Function,
                                              VariableLifetime::Automatic);
    sub.set_syntax(&decl);
    sub.add_flags(method_flags(qualifiers));
    cls.add_member(sub);
    add_arguments(sub, proto);
    if (name == "new") {
        sub.add_flags(MethodFlags::Constructor);
        // A constructor has no written return type, so it gets void directly; other functions keep
        // the syntax of their type and tasks get nothing here.
        sub.set_return_type(comp.types().void_type());
    } else if (!is_task) {
        sub.set_return_type_syntax(proto.return_type());
    }
    // Prototypes are not FunctionDeclaration nodes, so they remain without a body until
    // attach_method_body supplies one.
    if (auto* fd = decl.as_if<FunctionDeclarationSyntax>()) sub.set_body_syntax(fd->items());
}

void add_method(ClassTypeSymbol& cls, SymbolBuilder& builder, const SyntaxNode& decl, const SyntaxListSyntax* qualifiers) {
    const auto* fd = decl.as_if<FunctionDeclarationSyntax>();
    const auto* proto = fd && fd->prototype() ? fd->prototype()->as_if<FunctionPrototypeSyntax>() : nullptr;
    if (!proto) return;
    // Ordinary names go to the symbol builder; `new` is not an identifier name and is made here
    // instead.
    if (!proto->name() || !proto->name()->is<IdentifierNameSyntax>()) {
        add_own_method(cls, decl, *proto, qualifiers);
        return;
    }
    // The builder does not return the symbol it makes, so the member count taken beforehand marks
    // where the new members start, and the qualifiers are applied to the subroutines among them.
    const size_t before = cls.members().size();
    builder.add_member(decl);
    for (size_t i = before; i < cls.members().size(); ++i) {
        if (auto* sub = cls.members()[i]->as_if<SubroutineSymbol>())
            const_cast<SubroutineSymbol*>(sub)->add_flags(method_flags(qualifiers));
    }
}

// Gives the method `name` of `cls` (declared by an `extern` or `pure virtual` prototype) the
// body written outside the class.
void attach_method_body(const ClassTypeSymbol& cls, std::string_view name, const SyntaxNode& definition) {
    // open_class_scope also enters inherited names, so find can return a method of a base class.
    // The parent check rejects it, otherwise a definition for the derived class would overwrite
    // the base method's body.
    const Symbol* found = cls.find(name);
    auto* method = found && found->get_parent_scope() == &static_cast<const Scope&>(cls)
                       ? found->as_if<SubroutineSymbol>()
                       : nullptr;
    if (!method) {
        cls.compilation().add_diag(DiagCode::UnknownMember, location_of(definition)) << name << cls.name;
        return;
    }
    auto& sub = const_cast<SubroutineSymbol&>(*method);
    // The symbol now refers to the outside definition, but its arguments and return type are still
    // those built from the prototype.
    sub.set_syntax(&definition);
    if (auto* fd = definition.as_if<FunctionDeclarationSyntax>()) sub.set_body_syntax(fd->items());
}

// Position given to methods for lookups made from inside them: every member of the class, in
// any order, is visible in a method body (IEEE 1800 8), as are inherited members.
constexpr uint32_t kMethodLookupIndex = UINT32_MAX - 1;

// Makes the class scope visible as a whole from its methods, and enters the names of inherited
// members that the class does not redeclare (nearest base class first).
void open_class_scope(ClassTypeSymbol& cls) {
    // Methods are adopted again with a late index, in place of their position in the class, so
    // that lookups from their bodies reach members declared after them.
    for (const Symbol* m : cls.members())
        if (m->kind == SymbolKind::Subroutine) cls.adopt(const_cast<Symbol&>(*m), kMethodLookupIndex);
    // The walk stops on reaching this class again and after 64 levels, so a cycle among the base
    // classes cannot hang it.
    int depth = 0;
    for (const ClassTypeSymbol* base = cls.base_class(); base && base != &cls && depth < 64;
         base = base->base_class(), ++depth) {
        // The find check gives the nearest declaration priority: if B extends A and both have x, a
        // class extending B gets B's x first, and A's x is then skipped. Own members must already
        // be present for them to win in the same way.
        for (const Symbol* m : base->members())
            if (!m->name.empty() && !cls.find(m->name)) cls.rebind_name(m->name, *m);
    }
}

// The order at the end matters. All items are added first, then the scope is opened, which
// compares inherited names with the class's own, and outside bodies come last because they look
// methods up by name.
void build_members(ClassTypeSymbol& cls, const ClassDeclarationSyntax& decl) {
    const Token* vi = decl.virtual_or_interface();
    cls.set_flags(vi && vi->kind() == TokenKind::InterfaceKeyword, vi && vi->kind() == TokenKind::VirtualKeyword);
    SymbolBuilder builder(cls, VariableLifetime::Automatic);
    const SyntaxListSyntax* items = decl.items();
    for (size_t i = 0; items && i < items->element_count(); ++i) {
        const SyntaxNode* item = items->element_node(i);
        if (!item) continue;
        if (auto* member = item->as_if<ClassMemberSyntax>()) {
            const SyntaxNode* inner = member->declaration();
            if (!inner) continue;
            // Methods and data declarations are handled apart from the builder because their
            // qualifiers are stored on the wrapping member node, which the builder is not given.
            if (item->kind() == SyntaxKind::ClassMethodDeclaration) {
                add_method(cls, builder, *inner, member->qualifiers());
            } else if (auto* data = inner->as_if<DataDeclarationSyntax>()) {
                add_properties(cls, *data, member->qualifiers());
            } else {
                builder.add_member(*inner);
            }
        } else if (auto* proto = item->as_if<ClassMethodPrototypeSyntax>()) {
            if (auto* p = proto->prototype() ? proto->prototype()->as_if<FunctionPrototypeSyntax>() : nullptr)
                add_own_method(cls, *item, *p, proto->qualifiers());
        } else if (item->kind() == SyntaxKind::ConstraintDeclaration || item->kind() == SyntaxKind::EmptyMember) {
            // Constraints are kept as syntax only.
        } else {
            builder.add_member(*item);
        }
    }
    builder.finish();
    open_class_scope(cls);
    // Covers definitions recorded before this specialization existed. Later ones are attached by
    // add_out_of_block_method, so both orders work.
    if (const GenericClassDefSymbol* generic = cls.generic_class())
        for (const auto& m : generic->out_of_block_methods()) attach_method_body(cls, m.name, *m.definition);
}

// Text identifying the values of a specialization's parameters (types by their canonical form,
// so that a type parameter passed on under another name selects the same specialization).
std::string parameter_key(const ClassTypeSymbol& cls) {
    // Each parameter contributes its name, '=', its value and ';'. Value parameters also include
    // their type before the value, so equal values of different types give different keys. Reading
    // the values evaluates them, so overrides must be in place before this is called.
    std::string key;
    for (const Symbol* p : cls.parameters()) {
        key += p->name;
        key += '=';
        if (auto* value = p->as_if<ParameterSymbol>()) {
            key += value->get_value_type().to_string();
            key += ':';
            key += value->get_value().to_string();
        } else if (auto* type = p->as_if<TypeParameterSymbol>()) {
            key += type->target_type().get_canonical_type().to_string();
        }
        key += ';';
    }
    return key;
}

// Gives the parameters of `spec` the values written in `assignments` (ordered or named).
void apply_overrides(ClassTypeSymbol& spec, const SyntaxNode* assignments, const Scope& context,
                     LookupLocation location) {
    // Without an assignment list all parameters keep their defaults, which is how a bare use of a
    // generic class gets its default specialization.
    const auto* pva = assignments ? assignments->as_if<ParameterValueAssignmentSyntax>() : nullptr;
    const SyntaxListSyntax* list = pva ? pva->parameters() : nullptr;
    if (!list) return;
    CompilationBase& comp = spec.compilation();
    // Local parameters cannot be overridden, so they are left out and do not use up a position in
    // an ordered list.
    std::vector<Symbol*> overridable;
    for (const Symbol* p : spec.parameters()) {
        bool local = p->as_if<ParameterSymbol>() ? p->as<ParameterSymbol>().is_local_param()
                                                 : p->as<TypeParameterSymbol>().is_local_param();
        if (!local) overridable.push_back(const_cast<Symbol*>(p));
    }
    // Values are resolved in the scope where the specialization is written, not inside the class,
    // so `C#(N)` takes the N visible at the use.
    auto set_value = [&](Symbol& param, const SyntaxNode& value) {
        if (param.kind == SymbolKind::Parameter) {
            param.as<ParameterSymbol>().set_override(value, context);
            return;
        }
        const SyntaxNode* type_syntax = &value;
        // A type argument may arrive wrapped in a type expression; otherwise the argument node
        // itself is read as a type.
        if (auto* te = value.as_if<TypeExpressionSyntax>()) type_syntax = te->type();
        param.as<TypeParameterSymbol>().set_override(comp.get_type(type_syntax, nullptr, context, location));
    };
    size_t ordered = 0;
    for (size_t i = 0; i < list->element_count(); ++i) {
        const SyntaxNode* a = list->element_node(i);
        if (!a) continue;
        if (auto* named = a->as_if<NamedArgumentSyntax>()) {
            std::string_view name = named->name() ? named->name()->value_text() : std::string_view();
            Symbol* target = nullptr;
            for (Symbol* p : overridable)
                if (p->name == name) target = p;
            // An unknown name is reported and skipped, and the remaining assignments still apply.
            // A known name without an expression, as in `.N()`, keeps the default.
            if (!target) {
                comp.add_diag(DiagCode::UnknownParameter, named->name() ? named->name()->location() : location_of(*a))
                    << spec.name << name;
            } else if (named->expr()) {
                set_value(*target, *named->expr());
            }
            continue;
        }
        // The position is counted before the empty check, so in `#(, 5)` the 5 goes to the second
        // parameter.
        size_t position = ordered++;
        const auto* arg = a->as_if<OrderedArgumentSyntax>();
        if (!arg || !arg->expr()) continue;  // an empty position keeps the default
        if (position >= overridable.size()) {
            // Just the first position past the end can report, so one list does not repeat the
            // error. `#(1, 2, 3, 4)` for two parameters reports at the third argument, with 2
            // expected and 4 written.
            if (position == overridable.size()) {
                size_t written = 0;
                for (size_t k = 0; k < list->element_count(); ++k)
                    written += list->element_node(k) && !list->element_node(k)->is<NamedArgumentSyntax>() ? 1 : 0;
                comp.add_diag(DiagCode::WrongArgumentCount, location_of(*a)) << spec.name << overridable.size() << written;
            }
            continue;
        }
        set_value(*overridable[position], *arg->expr());
    }
}

// Elaborates what a specialization declares (types, initial values, method bodies), as the
// compilation does for the scopes of the design: a specialization is made on first use, which
// may be after the design's scopes were elaborated.
void elaborate_members(const Scope& scope) {
    // The returned values are ignored; the getters are called for the evaluation they trigger.
    for (const Symbol* m : scope.members()) {
        if (auto* v = m->as_if<ValueSymbol>()) {
            v->get_type();
            if (auto* p = m->as_if<ParameterSymbol>()) p->get_value();
            else v->get_initializer();
        } else if (auto* alias = m->as_if<TypeAliasSymbol>()) {
            alias->get_type();
        } else if (auto* tp = m->as_if<TypeParameterSymbol>()) {
            tp->get_type();
        } else if (auto* sub = m->as_if<SubroutineSymbol>()) {
            sub->get_return_type();
            // The arguments and locals are elaborated before the body, and the continue below
            // keeps the subroutine from being walked a second time as a scope.
            elaborate_members(*sub);
            sub->get_body();
            continue;
        }
        if (m->is_scope()) elaborate_members(*m->as_scope());
    }
}

}  // namespace

// Asks for a class type tied to this symbol, so each specialization has its own type. base_class
// goes back from such a type to the symbol through class_symbol.
ClassTypeSymbol::ClassTypeSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location)
    : Symbol(SymbolKind::ClassType, name, location), Scope(compilation, *this),
      type_(&compilation.types().class_type(name, this)) {}

// Resolves the extends clause on the first call and remembers the outcome, including failure. It
// needs the parent scope: a call made before the class is placed in one would fix the answer at no
// base class.
const ClassTypeSymbol* ClassTypeSymbol::base_class() const {
    if (base_resolved_) return base_;
    // Set before the lookup, so a nested call for the same class during it returns base_ as it
    // stands instead of recursing.
    base_resolved_ = true;
    const SyntaxNode* syntax = get_syntax();
    const auto* decl = syntax ? syntax->as_if<ClassDeclarationSyntax>() : nullptr;
    const auto* extends = decl && decl->extends_clause() ? decl->extends_clause()->as_if<ExtendsClauseSyntax>() : nullptr;
    const Scope* parent = get_parent_scope();
    if (!extends || !extends->base() || !parent) return nullptr;
    // A specialization is looked up from the position of its generic definition, since that is
    // where the extends clause was written.
    LookupLocation location = LookupLocation::before(generic_ ? static_cast<const Symbol&>(*generic_) : *this);
    const Symbol* found = Lookup::name(*extends->base(), *this, location, LookupFlags::Type);
    if (!found) return nullptr;
    const Type* type = class_type_for(*found, extends->base(), *this, location);
    if (!type) {
        compilation().add_diag(DiagCode::NotAType, location_of(*extends->base())) << found->name;
        return nullptr;
    }
    const Symbol* base = type->as<ClassType>().class_symbol();
    base_ = base ? base->as_if<ClassTypeSymbol>() : nullptr;
    // A class may not derive from itself, directly or through its base classes.
    int depth = 0;
    // Follows links that are already resolved and does not call base_class, so the check cannot
    // start further lookups. The limit of 64 ends the walk if the bases form a cycle that does not
    // include this class.
    for (const ClassTypeSymbol* b = base_; b && depth < 64; b = b->base_resolved_ ? b->base_ : nullptr, ++depth) {
        if (b == this) {
            compilation().add_diag(DiagCode::RecursiveDefinition, location_of(*extends->base())) << name;
            base_ = nullptr;
            break;
        }
    }
    return base_;
}

// Creates a candidate first, because its key depends on parameter values that can be evaluated
// only once the parameters exist in a scope and the overrides are applied. If an entry with the
// same key exists, that one is returned and the candidate is not registered, so equal arguments
// give the same symbol and type.
const ClassTypeSymbol& GenericClassDefSymbol::get_specialization(const SyntaxNode* assignments, const Scope& context,
                                                                 LookupLocation location) const {
    const Scope* parent = get_parent_scope();
    CompilationBase& comp = context.compilation();
    const auto& decl = get_syntax()->as<ClassDeclarationSyntax>();
    auto& spec = comp.create<ClassTypeSymbol>(comp, name, this->location);
    spec.set_syntax(&decl);
    spec.set_generic_class(this);
    // Takes the parent and index of the generic definition, so names used in the class resolve as
    // they do where it is declared. base_class also depends on this parent.
    if (parent) parent->adopt(spec, get_index());
    // Inside the class its own name stands for the specialization being elaborated.
    spec.rebind_name(name, spec);
    if (const auto* ports = decl.parameters()) {
        SymbolBuilder builder(spec, VariableLifetime::Automatic);
        builder.add_parameter_ports(*ports);
        // Registers the ports as parameters in declaration order, the order in which positional
        // overrides are matched and the key is written.
        for (const Symbol* m : spec.members())
            if (m->kind == SymbolKind::Parameter || m->kind == SymbolKind::TypeParameter) spec.add_parameter(*m);
    }
    apply_overrides(spec, assignments, context, location);
    std::string key = parameter_key(spec);
    for (const Entry& e : entries_)
        if (e.key == key) return *e.symbol;
    // Recorded before the members are built: a member that names this class with the same values
    // then finds this entry instead of starting another elaboration without end.
    entries_.push_back({key, &spec});
    specializations_.push_back(&spec);
    // Members may name further specializations of this class (`Node#(N+1) next;`): the nesting
    // of specializations being elaborated is limited like instance nesting.
    const uint32_t limit = comp.options().limits.max_instance_depth;
    // At the limit the new specialization is returned with its parameters but without members.
    // `Node#(N+1) next;` has a new key at each level, so the entry list alone would not stop it.
    if (elaborating_ >= limit) {
        comp.add_diag(DiagCode::RecursiveInstantiation, this->location) << name << limit;
        return spec;
    }
    ++elaborating_;
    build_members(spec, decl);
    elaborate_members(spec);
    --elaborating_;
    return spec;
}

// Remembers the definition for specializations made later and attaches it to those that exist now.
// The name is checked against the class only in attach_method_body, so a wrong one goes unreported
// while there is no specialization. The stored view must outlive this symbol's use of it.
void GenericClassDefSymbol::add_out_of_block_method(std::string_view method, const SyntaxNode& definition) const {
    out_of_block_.push_back({method, &definition});
    for (const ClassTypeSymbol* spec : specializations_) attach_method_body(*spec, method, definition);
}

// Handles definitions with a scoped name, such as `function void C::f();`. False means the node is
// not such a definition or the class was not found. True is returned even when the class has no
// such method, as attach_method_body has then reported it.
bool define_out_of_block_method(const Scope& scope, const SyntaxNode& syntax) {
    const auto* fd = syntax.as_if<FunctionDeclarationSyntax>();
    const auto* proto = fd && fd->prototype() ? fd->prototype()->as_if<FunctionPrototypeSyntax>() : nullptr;
    const auto* scoped = proto && proto->name() ? proto->name()->as_if<ScopedNameSyntax>() : nullptr;
    if (!scoped || !scoped->left() || !scoped->right()) return false;
    std::string_view class_name = Lookup::last_name(*scoped->left());
    std::string_view method = Lookup::last_name(*scoped->right());
    // `C::new` ends in a keyword, which leaves the last name empty, so the token is checked and
    // the same spelling as in method_name is used.
    if (const Token* t = scoped->right()->first_token(); method.empty() && t && t->kind() == TokenKind::NewKeyword)
        method = "new";
    const Symbol* found = scope.lookup_name(class_name, LookupLocation::max(), LookupFlags::NoDiagnostics);
    if (!found || method.empty()) return false;
    if (auto* cls = found->as_if<ClassTypeSymbol>()) {
        attach_method_body(*cls, method, syntax);
        return true;
    }
    if (auto* generic = found->as_if<GenericClassDefSymbol>()) {
        generic->add_out_of_block_method(method, syntax);
        return true;
    }
    return false;
}

// A class with at least one parameter port becomes a generic definition and its body is left alone
// until a specialization is requested. An empty list, `class C #();`, still makes a plain class.
void declare_class(Scope& scope, const SyntaxNode& syntax) {
    const auto& decl = syntax.as<ClassDeclarationSyntax>();
    if (!decl.name() || decl.name()->is_missing()) return;
    CompilationBase& comp = scope.compilation();
    std::string_view name = decl.name()->value_text();
    const auto* ports = decl.parameters();
    if (ports && ports->declarations() && ports->declarations()->element_count() > 0) {
        auto& generic = comp.create<GenericClassDefSymbol>(name, decl.name()->location());
        generic.set_syntax(&syntax);
        scope.add_member(generic);
        return;
    }
    auto& cls = comp.create<ClassTypeSymbol>(comp, name, decl.name()->location());
    cls.set_syntax(&syntax);
    // Must come before build_members, which resolves the base class and needs the parent scope set
    // here.
    scope.add_member(cls);
    cls.rebind_name(name, cls);  // the class's own name is visible inside it
    build_members(cls, decl);
}

// Maps a symbol found by name to its type, making a specialization when needed. Returns null when
// the symbol is not a covergroup or a class, which base_class reports as not being a type.
const Type* class_type_for(const Symbol& symbol, const SyntaxNode* name_syntax, const Scope& scope,
                           LookupLocation location) {
    if (auto* cg = symbol.as_if<CovergroupSymbol>()) return &cg->get_type();
    const SyntaxNode* assignments = nullptr;
    if (name_syntax) {
        // For `pkg::C#(4)` the parameters belong to the last part of the name, so the right side
        // is examined.
        if (auto* scoped = name_syntax->as_if<ScopedNameSyntax>()) name_syntax = scoped->right();
        if (auto* cn = name_syntax ? name_syntax->as_if<ClassNameSyntax>() : nullptr) assignments = cn->parameters();
    }
    const GenericClassDefSymbol* generic = symbol.as_if<GenericClassDefSymbol>();
    if (auto* cls = symbol.as_if<ClassTypeSymbol>()) {
        // A specialization's own name with parameters (`Node#(T)` inside Node) selects again.
        if (!cls->generic_class() || !assignments) return &cls->get_type();
        generic = cls->generic_class();
    }
    if (!generic) return nullptr;
    // Without written parameters, assignments is null and the default specialization is selected.
    return &generic->get_specialization(assignments, scope, location).get_type();
}

}  // namespace korvel::sv
