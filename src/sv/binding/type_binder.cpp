// Data types from syntax, and subroutine descriptions for scopes bound without a symbol layer.

#include "sv/binding/binder_internal.hpp"
#include "sv/lex/token.hpp"
#include "sv/symbols/class_symbols.hpp"

namespace korvel::sv {

using namespace detail;

namespace {

// Accepts only the plain `[left:right]` form, not `[n]` or an indexed part select, and keeps the
// written order: `[0:7]` stays left 0, right 7. apply_unpacked uses it too, for its own ranges.
std::optional<ConstantRange> packed_range(const DimensionSyntax& dim, const BindContext& ctx) {
    auto* range = dim.selector() ? dim.selector()->as_if<RangeSelectSyntax>() : nullptr;
    if (!range || dim.selector()->kind() != SyntaxKind::SimpleRangeSelect || !range->left() || !range->right()) {
        report(ctx, DiagCode::InvalidDimension, &dim) << "packed dimensions must be written [left:right]";
        return std::nullopt;
    }
    // Both bounds are bound before either is tested, so problems in both can be reported in one
    // pass.
    auto l = bind_constant_integer(*range->left(), ctx);
    auto r = bind_constant_integer(*range->right(), ctx);
    if (!l || !r) return std::nullopt;
    // The test must come before the narrowing casts: 2147483648 would otherwise become
    // -2147483648.
    if (*l < INT32_MIN || *l > INT32_MAX || *r < INT32_MIN || *r > INT32_MAX) {
        report(ctx, DiagCode::InvalidDimension, &dim) << "bound out of range";
        return std::nullopt;
    }
    return ConstantRange{int32_t(*l), int32_t(*r)};
}

// Wraps `base` in its packed dimensions, starting from the rightmost, which is the innermost. For
// `logic [3:0][7:0]` the first step makes the vector [7:0] and the second a packed array [3:0] of
// it. When `scalar` is set, the innermost dimension becomes a vector of that scalar kind and
// `base` itself is not used; callers whose element is a whole type pass nullopt. Without
// dimensions, `base` comes back unchanged and `is_signed` has no effect.
const Type& apply_packed(const Type& base, const SyntaxListSyntax* dims, bool is_signed, std::optional<ScalarKind> scalar,
                         const BindContext& ctx) {
    if (!dims || dims->element_count() == 0) return base;
    const Type* t = &base;
    size_t n = dims->element_count();
    // The decrement sits in the test because `i` is unsigned: with n = 2 the body sees 1 and then
    // 0, and the loop ends without an index below zero.
    for (size_t i = n; i-- > 0;) {
        auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
        if (!dim) return ctx.types().error_type();
        auto range = packed_range(*dim, ctx);
        if (!range) return ctx.types().error_type();
        // Signedness belongs to the whole type, not its elements. In `logic signed [1:0][3:0]` the
        // [3:0] vectors are unsigned and only the outer array is signed; with a single dimension
        // the vector is itself the outermost and takes the sign.
        bool outer = i == 0;
        if (scalar && i == n - 1)
            t = &ctx.types().vector(*scalar, *range, outer && is_signed);
        else
            t = &ctx.types().packed_array(*t, *range, outer && is_signed);
        // The factory signals failure by returning an error type and leaves the reason in
        // last_error(), so the message is read at once, before the next factory call.
        if (t->is_error()) {
            report(ctx, DiagCode::InvalidDimension, dim) << ctx.types().last_error();
            return *t;
        }
    }
    return *t;
}

// Builds from the rightmost dimension outwards, like apply_packed: `int a[2][$]` first becomes a
// queue of int, then a fixed array of two such queues. The form of each selector decides which
// kind of array is made, and the first failure ends the loop with an error type.
const Type& apply_unpacked(const Type& base, const SyntaxListSyntax* dims, const BindContext& ctx) {
    if (!dims || dims->element_count() == 0) return base;
    const Type* t = &base;
    TypeFactory& types = ctx.types();
    for (size_t i = dims->element_count(); i-- > 0;) {
        auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
        if (!dim) return types.error_type();
        const SyntaxNode* sel = dim->selector();
        // Empty brackets `[]` have no selector and mean a dynamic array.
        if (!sel) {
            t = &types.dynamic_array(*t);
        } else if (sel->kind() == SyntaxKind::WildcardDimension) {
            t = &types.associative_array(*t, nullptr);
        } else if (auto* bit = sel->as_if<BitSelectSyntax>()) {
            const SyntaxNode* e = bit->expr();
            if (e && e->kind() == SyntaxKind::WildcardLiteralExpression) {
                t = &types.queue(*t);
            } else if (e && (e->kind() == SyntaxKind::TypeExpression || e->kind() == SyntaxKind::IntegerAtomType ||
                             e->kind() == SyntaxKind::IntegerVectorType || e->kind() == SyntaxKind::StringType)) {
                // A type expression is a wrapper around the real type node, while a keyword such
                // as `string` is that node already. Either way the index type is bound without
                // unpacked dimensions.
                const SyntaxNode* ts = e->kind() == SyntaxKind::TypeExpression ? e->as<TypeExpressionSyntax>().type() : e;
                t = &types.associative_array(*t, &bind_data_type(ts, nullptr, ctx));
            } else {
                // A name in brackets is ambiguous: `int a[T]` is an associative array if T is a
                // type, but `int a[N]` is a fixed array if N is a constant. Only the lookup can
                // tell. For anything but an identifier, `lr` keeps its default state and the text
                // is treated as a size.
                LookupResult lr;
                if (auto* id = e ? e->as_if<IdentifierNameSyntax>() : nullptr)
                    lr = ctx.names().lookup(value_text_of(id->identifier()), id->source_range().start);
                if (lr.what == LookupResult::What::Type) {
                    t = &types.associative_array(*t, lr.type);
                } else {
                    auto n = e ? bind_constant_integer(*e, ctx) : std::nullopt;
                    if (!n) return types.error_type();
                    // A size n stands for the range [0:n-1], so `[4]` gives 0 to 3. Zero has to be
                    // rejected here, because it would produce [0:-1], which is a well-formed range
                    // of two elements. The upper limit makes n - 1 fit in 32 bits.
                    if (*n <= 0 || *n > INT32_MAX) {
                        report(ctx, DiagCode::InvalidDimension, dim) << "size must be positive";
                        return types.error_type();
                    }
                    t = &types.fixed_unpacked_array(*t, ConstantRange{0, int32_t(*n - 1)});
                }
            }
        } else if (auto* range = sel->as_if<RangeSelectSyntax>()) {
            // A bounded queue such as `[$:7]` has the syntax of a range. It is recognized before
            // packed_range gets it, since that would try to evaluate `$` as a constant bound. The
            // queue receives the bound as written, 7, not an element count.
            if (range->left() && range->left()->kind() == SyntaxKind::WildcardLiteralExpression) {
                auto n = range->right() ? bind_constant_integer(*range->right(), ctx) : std::nullopt;
                if (!n) return types.error_type();
                t = &types.queue(*t, uint32_t(*n));
            } else {
                auto r = packed_range(*dim, ctx);
                if (!r) return types.error_type();
                t = &types.fixed_unpacked_array(*t, *r);
            }
        }
        if (t->is_error()) {
            report(ctx, DiagCode::InvalidDimension, dim) << types.last_error();
            return *t;
        }
    }
    return *t;
}

// Flattens the members into one field list in source order. `int a, b[2];` is one member with two
// declarators and gives two fields; the type is bound once per declarator because each has its own
// unpacked dimensions. The first field whose type is an error ends the work, and that error type
// is passed on without another message.
const Type& bind_struct(const StructUnionTypeSyntax& syntax, const BindContext& ctx) {
    std::vector<FieldSpec> fields;
    if (const SyntaxListSyntax* members = syntax.members()) {
        for (size_t i = 0; i < members->element_count(); ++i) {
            auto* m = members->element_node(i) ? members->element_node(i)->as_if<StructMemberSyntax>() : nullptr;
            if (!m || !m->declarators()) continue;
            for (size_t d = 0; d < m->declarators()->element_count(); ++d) {
                auto* decl = m->declarators()->element_node(d) ? m->declarators()->element_node(d)->as_if<DeclaratorSyntax>()
                                                               : nullptr;
                if (!decl) continue;
                const Type& ft = bind_data_type(m->type(), decl->dimensions(), ctx);
                if (ft.is_error()) return ft;
                fields.push_back(FieldSpec{ctx.env().intern(value_text_of(decl->name())), &ft});
            }
        }
    }
    bool packed = syntax.packed() != nullptr;
    // A missing signing keyword and an explicit `unsigned` both come out as unsigned.
    bool is_signed = syntax.signing() && syntax.signing()->kind() == TokenKind::SignedKeyword;
    bool is_union = syntax.kind() == SyntaxKind::UnionType;
    TypeFactory& types = ctx.types();
    // Only the packed forms receive the signedness, because only they can be read as a single
    // integer.
    const Type& t = is_union ? (packed ? types.packed_union(fields, is_signed) : types.unpacked_union(fields))
                             : (packed ? types.packed_struct(fields, is_signed) : types.unpacked_struct(fields));
    if (t.is_error()) {
        report(ctx, DiagCode::InvalidDimension, &syntax) << types.last_error();
        return t;
    }
    // Packed dimensions after the closing brace apply to a packed struct or union as a whole, so
    // `struct packed {...} [3:0]` is an array of four. The element is not a single bit, hence no
    // scalar kind, and it keeps its own signedness.
    return packed ? apply_packed(t, syntax.dimensions(), false, std::nullopt, ctx) : t;
}

// Numbers the members in source order: the first defaults to 0, and a member without a value gets
// the previous one plus one, whether that was explicit or counted. `{A, B = 5, C}` gives 0, 5 and
// 6. Without a written base type the base is int.
const Type& bind_enum(const EnumTypeSyntax& syntax, const BindContext& ctx) {
    const Type& base = syntax.base_type() ? bind_data_type(syntax.base_type(), nullptr, ctx) : ctx.types().int_type();
    if (base.is_error()) return base;
    std::vector<EnumValueSpec> values;
    std::optional<SvInt> previous;
    // Width and signedness of the base are used for the initial zero and for the increment, so
    // counted values have the form of the base type.
    uint32_t w = base.get_bit_width();
    bool s = base.is_signed();
    if (const SyntaxListSyntax* members = syntax.members()) {
        for (size_t i = 0; i < members->element_count(); ++i) {
            auto* decl = members->element_node(i) ? members->element_node(i)->as_if<DeclaratorSyntax>() : nullptr;
            if (!decl) continue;
            SvInt value(w, 0, s);
            if (auto* init = decl->initializer() ? decl->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr;
                init && init->value()) {
                // The initializer is bound as if assigned to a variable of the base type, in a
                // context that demands a constant. A bad expression is not evaluated; it becomes
                // an empty value, which the integer test then rejects along with every result that
                // is not an integer.
                BindContext cctx = ctx.with_flags(BindFlags::Constant);
                const Expression& e = bind_assignment_like(*init->value(), base, cctx);
                ConstantValue v = e.bad() ? ConstantValue() : constant_value(e, cctx);
                if (!v.is_integer()) return ctx.types().error_type();
                value = v.integer();
            } else if (previous) {
                value = *previous + SvInt(w, 1, s);
            }
            previous = value;
            values.push_back(EnumValueSpec{ctx.env().intern(value_text_of(decl->name())), value});
        }
    }
    // An error type is returned as well, so callers have to test is_error() on the result.
    const Type& t = ctx.types().enum_type(base, values);
    if (t.is_error()) report(ctx, DiagCode::InvalidDimension, &syntax) << ctx.types().last_error();
    return t;
}

}  // namespace

// Works in two stages: the syntax gives the element type with its packed dimensions, then
// `unpacked_dims` from the declarator is wrapped around it. Absent syntax means logic. Failure is
// an error type, never null. The function calls itself, directly or through the helpers above, for
// struct fields, enum bases, index types and type expressions.
const Type& bind_data_type(const SyntaxNode* syntax, const SyntaxListSyntax* unpacked_dims, const BindContext& ctx) {
    TypeFactory& types = ctx.types();
    // A type can be written in the middle of an expression. Dropping the assignment target and the
    // LValue flag keeps its inner expressions, such as range bounds and enum values, from being
    // bound as part of the surrounding assignment. Use `c`, not `ctx`, for everything nested
    // below.
    BindContext c = ctx.with_target(nullptr).without_flags(BindFlags::LValue);
    const Type* t = nullptr;
    if (!syntax) {
        t = &types.logic_type();
    } else if (auto* it = syntax->as_if<IntegerTypeSyntax>()) {
        TokenKind k = it->keyword() ? it->keyword()->kind() : TokenKind::Unknown;
        // Empty means that no signing was written, which matters because the default depends on
        // the keyword: `int` is signed, but `logic` and `time` are not.
        std::optional<bool> sign;
        if (it->signing()) sign = it->signing()->kind() == TokenKind::SignedKeyword;
        switch (k) {
        case TokenKind::BitKeyword:
        case TokenKind::LogicKeyword:
        case TokenKind::RegKeyword: {
            ScalarKind sk = k == TokenKind::BitKeyword ? ScalarKind::Bit
                            : k == TokenKind::RegKeyword ? ScalarKind::Reg : ScalarKind::Logic;
            bool s = sign.value_or(false);
            // With no dimensions apply_packed would return its base untouched and the sign would
            // be lost, so the scalar takes it directly. With dimensions the sign goes to the
            // outermost one.
            if (!it->dimensions() || it->dimensions()->element_count() == 0) t = &types.scalar(sk, s);
            else t = &apply_packed(types.scalar(sk), it->dimensions(), s, sk, c);
            break;
        }
        default: {
            // Keywords not named in the chain, `int` among them, end up as Int.
            PredefinedIntegerKind pk = k == TokenKind::ByteKeyword       ? PredefinedIntegerKind::Byte
                                       : k == TokenKind::ShortIntKeyword ? PredefinedIntegerKind::ShortInt
                                       : k == TokenKind::LongIntKeyword  ? PredefinedIntegerKind::LongInt
                                       : k == TokenKind::IntegerKeyword  ? PredefinedIntegerKind::Integer
                                       : k == TokenKind::TimeKeyword     ? PredefinedIntegerKind::Time
                                                                         : PredefinedIntegerKind::Int;
            // Without a written sign the factory is left to use the default of the kind.
            t = sign ? &types.predefined_integer(pk, *sign) : &types.predefined_integer(pk);
            break;
        }
        }
    } else if (auto* kt = syntax->as_if<KeywordTypeSyntax>()) {
        switch (kt->keyword() ? kt->keyword()->kind() : TokenKind::Unknown) {
        case TokenKind::RealKeyword: t = &types.real_type(); break;
        case TokenKind::ShortRealKeyword: t = &types.shortreal_type(); break;
        case TokenKind::RealTimeKeyword: t = &types.realtime_type(); break;
        case TokenKind::StringKeyword: t = &types.string_type(); break;
        case TokenKind::CHandleKeyword: t = &types.chandle_type(); break;
        case TokenKind::EventKeyword: t = &types.event_type(); break;
        case TokenKind::VoidKeyword: t = &types.void_type(); break;
        default: t = &types.error_type(); break;
        }
    } else if (auto* imp = syntax->as_if<ImplicitTypeSyntax>()) {
        // A declaration with only a sign or a range, such as `signed [7:0]`, takes logic as its
        // element.
        bool s = imp->signing() && imp->signing()->kind() == TokenKind::SignedKeyword;
        if (!imp->dimensions() || imp->dimensions()->element_count() == 0) t = &types.scalar(ScalarKind::Logic, s);
        else t = &apply_packed(types.logic_type(), imp->dimensions(), s, ScalarKind::Logic, c);
    } else if (auto* named = syntax->as_if<NamedTypeSyntax>()) {
        // `found` stays null until one of the name forms below resolves: a plain name, a class
        // with parameters, or a package-qualified one. Whatever leaves it null gets the
        // undeclared-type report after the chain, and `name` holds the text for that message.
        const Type* found = nullptr;
        std::string name = named->name() ? named->name()->to_string() : std::string();
        if (auto* id = named->name() ? named->name()->as_if<IdentifierNameSyntax>() : nullptr) {
            LookupResult r = c.names().lookup(value_text_of(id->identifier()), id->source_range().start);
            name = std::string(value_text_of(id->identifier()));
            if (r.what == LookupResult::What::Type) found = r.type;
            else if (r.found()) {
                // The name exists but denotes something else. Returning here keeps it from also
                // being reported as undeclared.
                report(c, DiagCode::NotAType, named->name()) << name;
                return types.error_type();
            }
        } else if (auto* cn = named->name() ? named->name()->as_if<ClassNameSyntax>() : nullptr) {
            // `C#(8)`: the specialization selected by the parameter values.
            name = std::string(value_text_of(cn->identifier()));
            const Scope* scope = c.names().symbol_scope();
            // The lookup is told to report nothing, so the messages come from this function.
            // Without a symbol scope, `sym` stays null and the class is reported as undeclared.
            const Symbol* sym = scope ? scope->lookup_name(name, LookupLocation::max(), LookupFlags::NoDiagnostics)
                                      : nullptr;
            found = sym ? class_type_for(*sym, cn, *scope, LookupLocation::max()) : nullptr;
            if (sym && !found) {
                report(c, DiagCode::NotAType, named->name()) << name;
                return types.error_type();
            }
            // An error type from the specialization is passed on as it is, with no message added
            // here.
            if (found && found->is_error()) return *found;
        } else if (auto* scoped = named->name() ? named->name()->as_if<ScopedNameSyntax>() : nullptr) {
            auto* pkg = scoped->left() ? scoped->left()->as_if<IdentifierNameSyntax>() : nullptr;
            auto* item = scoped->right() ? scoped->right()->as_if<IdentifierNameSyntax>() : nullptr;
            if (pkg && item) {
                LookupResult r = c.names().lookup_scoped(value_text_of(pkg->identifier()), value_text_of(item->identifier()),
                                                         scoped->source_range().start);
                if (r.what == LookupResult::What::Type) found = r.type;
            } else if (auto* cn = scoped->right() ? scoped->right()->as_if<ClassNameSyntax>() : nullptr;
                       pkg && cn && c.names().symbol_scope()) {
                // `pkg::C#(8)`: a specialization of a package's parameterized class.
                const Scope& scope = *c.names().symbol_scope();
                const Symbol* sym = Lookup::in_package(scope.compilation(), value_text_of(pkg->identifier()),
                                                       value_text_of(cn->identifier()), scoped->source_range().start,
                                                       LookupFlags::NoDiagnostics);
                found = sym ? class_type_for(*sym, scoped, scope, LookupLocation::max()) : nullptr;
                if (found && found->is_error()) return *found;
            }
        }
        if (!found) {
            report(c, DiagCode::UndeclaredType, named->name() ? named->name() : syntax) << name;
            return types.error_type();
        }
        // Packed dimensions can follow a type name: if T is `logic [7:0]`, then `T [3:0]` is a
        // packed array of four T. T is kept whole as the element instead of being merged into a
        // vector, so no scalar kind is passed.
        t = &apply_packed(*found, named->dimensions(), false, std::nullopt, c);
    } else if (syntax->kind() == SyntaxKind::IdentifierName || syntax->kind() == SyntaxKind::ScopedName) {
        // A type name written where an expression could stand (casts, typed patterns).
        LookupResult r;
        std::string name = syntax->to_string();
        if (auto* id = syntax->as_if<IdentifierNameSyntax>()) {
            name = std::string(value_text_of(id->identifier()));
            r = c.names().lookup(name, id->source_range().start);
        } else {
            auto& scoped = syntax->as<ScopedNameSyntax>();
            auto* pkg = scoped.left() ? scoped.left()->as_if<IdentifierNameSyntax>() : nullptr;
            auto* item = scoped.right() ? scoped.right()->as_if<IdentifierNameSyntax>() : nullptr;
            if (pkg && item)
                r = c.names().lookup_scoped(value_text_of(pkg->identifier()), value_text_of(item->identifier()),
                                            scoped.source_range().start);
        }
        // One test covers both failures, and found() chooses between a name of the wrong kind and
        // an unknown one.
        if (r.what != LookupResult::What::Type) {
            report(c, r.found() ? DiagCode::NotAType : DiagCode::UndeclaredType, syntax) << name;
            return types.error_type();
        }
        t = r.type;
    } else if (auto* su = syntax->as_if<StructUnionTypeSyntax>()) {
        t = &bind_struct(*su, c);
    } else if (auto* en = syntax->as_if<EnumTypeSyntax>()) {
        t = &bind_enum(*en, c);
    } else if (auto* tr = syntax->as_if<TypeReferenceSyntax>()) {
        // `type(expr)` needs the expression only for its type, so it is bound but its value is not
        // computed. A missing or bad expression yields an error type with no further message here.
        const Expression* e = tr->expr() ? &bind_finished(*tr->expr(), c, true) : nullptr;
        t = e && !e->bad() ? &e->type() : &types.error_type();
    } else if (auto* te = syntax->as_if<TypeExpressionSyntax>()) {
        t = &bind_data_type(te->type(), nullptr, c);
    } else {
        report(c, DiagCode::Unsupported, syntax) << std::string("type '") + syntax->to_string() + "'";
        return types.error_type();
    }
    // Stopping here keeps one mistake in the element type from causing more messages about its
    // dimensions.
    if (t->is_error()) return *t;
    return apply_unpacked(*t, unpacked_dims, c);
}

// Collects what a caller of a task or function has to know: kind, lifetime, return type and formal
// arguments. The object is created in the binding environment, so the returned reference does not
// depend on this call. Arguments are appended in source order, first those of the port list and
// then those declared in the body, because positional arguments are matched by that order.
const SubroutineInfo& make_subroutine_info(const SyntaxNode& declaration, const BindContext& ctx) {
    SubroutineInfo& info = ctx.env().make<SubroutineInfo>();
    info.declaration = &declaration;
    info.body_scope = &ctx.names();
    auto* decl = declaration.as_if<FunctionDeclarationSyntax>();
    const FunctionPrototypeSyntax* proto = decl ? decl->prototype() : nullptr;
    // Without a prototype only the declaration and the body scope are filled in. Past this line
    // `decl` is known to be non-null, because `proto` was reached through it, and the body item
    // loop relies on that.
    if (!proto) return info;
    info.kind = proto->keyword() && proto->keyword()->kind() == TokenKind::TaskKeyword ? SubroutineKind::Task
                                                                                        : SubroutineKind::Function;
    // Only an explicit `automatic` sets this; a missing lifetime leaves it false.
    info.is_automatic = proto->lifetime() && proto->lifetime()->kind() == TokenKind::AutomaticKeyword;
    if (auto* id = proto->name() ? proto->name()->as_if<IdentifierNameSyntax>() : nullptr)
        info.name = value_text_of(id->identifier());
    // A function with no written return type passes null on and so returns logic.
    if (info.kind == SubroutineKind::Task)
        info.return_type = &ctx.types().void_type();
    else
        info.return_type = &bind_data_type(proto->return_type(), nullptr, ctx);
    // Without a token the given previous direction stands, which is how a direction carries over
    // to later ports. The default case covers `input`.
    auto direction_of = [](const Token* t, FormalDirection previous) {
        if (!t) return previous;
        switch (t->kind()) {
        case TokenKind::OutputKeyword: return FormalDirection::Out;
        case TokenKind::InoutKeyword: return FormalDirection::InOut;
        case TokenKind::RefKeyword: return FormalDirection::Ref;
        default: return FormalDirection::In;
        }
    };
    // `dir` and `previous_type` are carried from port to port. Their start values make the first
    // bare name, as in `f(a)`, an input of type logic.
    FormalDirection dir = FormalDirection::In;
    const Type* previous_type = &ctx.types().logic_type();
    // Reads `dir` from outside, so the caller must set it before each call. A missing declarator
    // adds nothing and leaves the inherited type alone.
    auto add_arg = [&](const DeclaratorSyntax* d, const SyntaxNode* type_syntax, bool inherit_type) {
        if (!d) return;
        SubroutineArgument a;
        a.name = value_text_of(d->name());
        a.direction = dir;
        const Type* base = inherit_type ? previous_type : &bind_data_type(type_syntax, nullptr, ctx);
        // Saved before the unpacked dimensions are applied, since those belong to one name only:
        // in `int a[2], b`, `b` inherits int, not an array.
        previous_type = base;
        a.type = &apply_unpacked(*base, d->dimensions(), ctx);
        // The default is kept as syntax and is not bound here.
        if (auto* init = d->initializer() ? d->initializer()->as_if<EqualsValueClauseSyntax>() : nullptr)
            a.default_value = init->value();
        info.arguments.push_back(a);
    };
    if (auto* ports = proto->port_list() ? proto->port_list()->as_if<FunctionPortListSyntax>() : nullptr) {
        if (const SyntaxListSyntax* list = ports->ports()) {
            for (size_t i = 0; i < list->element_count(); ++i) {
                auto* p = list->element_node(i) ? list->element_node(i)->as_if<FunctionPortSyntax>() : nullptr;
                if (!p) continue;
                // The type is inherited only when the direction is missing too. In `(input int a,
                // b, output c)`, `b` takes both input and int from `a`; `c` names a direction, so
                // it starts afresh as logic, and a bare name after it would be an output logic.
                bool inherit = !p->type() && !p->direction();
                dir = direction_of(p->direction(), p->direction() ? FormalDirection::In : dir);
                // An implicit type node with neither signing nor dimensions can also stand for a
                // type left out, so it may inherit as well.
                bool implicit = p->type() && p->type()->kind() == SyntaxKind::ImplicitType &&
                                p->type()->child_count() > 0 && !p->type()->as<ImplicitTypeSyntax>().signing() &&
                                (!p->type()->as<ImplicitTypeSyntax>().dimensions() ||
                                 p->type()->as<ImplicitTypeSyntax>().dimensions()->element_count() == 0);
                add_arg(p->declarator() ? p->declarator()->as_if<DeclaratorSyntax>() : nullptr, p->type(),
                        inherit || (implicit && !p->direction()));
            }
        }
    }
    // Non-ANSI argument declarations among the body items.
    if (const SyntaxListSyntax* items = decl->items()) {
        for (size_t i = 0; i < items->element_count(); ++i) {
            auto* pd = items->element_node(i) ? items->element_node(i)->as_if<PortDeclarationSyntax>() : nullptr;
            if (!pd) continue;
            auto* header = pd->header() ? pd->header()->as_if<PortHeaderSyntax>() : nullptr;
            // Unlike in the port list, nothing carries over between these declarations: one
            // without a direction is an input again.
            dir = direction_of(header ? header->direction() : nullptr, FormalDirection::In);
            if (!pd->declarators()) continue;
            for (size_t d = 0; d < pd->declarators()->element_count(); ++d) {
                auto* dn = pd->declarators()->element_node(d) ? pd->declarators()->element_node(d)->as_if<DeclaratorSyntax>()
                                                              : nullptr;
                // All names of a declaration such as `input int a, b;` share its direction and
                // type. The type is bound from the header for each of them, so inheritance is off.
                add_arg(dn, header ? header->type() : nullptr, false);
            }
        }
    }
    return info;
}

}  // namespace korvel::sv
