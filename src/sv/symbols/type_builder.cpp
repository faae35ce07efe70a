/*
 * Turns the syntax of a SystemVerilog data type, plus a declarator's unpacked dimensions, into
 * Type objects obtained from the compilation's TypeFactory. Requests enter through build or
 * build_data_type, which consults a cache before build_uncached dispatches on the syntax kind;
 * nested types come back through build_data_type and share that cache. Packed dimensions wrap the
 * type inside the dispatch, unpacked ones wrap the result afterwards. Failure travels as the
 * factory's error type rather than as null. Factory failures become diagnostics here, using
 * last_error right after the failing call.
 */
#include "sv/symbols/type_builder.hpp"

#include <string>

#include "sv/lex/token.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/symbols/compilation_base.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv {

namespace {

// A missing token means the caller's default; a token other than `signed` gives false whatever
// that default is.
bool signing_is_signed(const Token* signing, bool default_signed) {
    if (!signing) return default_signed;
    return signing->kind() == TokenKind::SignedKeyword;
}

}  // namespace

TypeBuilder::TypeBuilder(const Scope& scope, LookupLocation location)
    : scope_(scope), location_(location), comp_(scope.compilation()) {}

// Unpacked dimensions belong to the declarator, not to the type syntax, so they are applied after
// the cached step: in `int a, b[4]` both names can share the one type built for `int`.
const Type& TypeBuilder::build(const SyntaxNode* type_syntax, const SyntaxListSyntax* unpacked_dims) {
    const Type& base = build_data_type(type_syntax);
    return apply_unpacked_dimensions(base, unpacked_dims);
}

const Type& TypeBuilder::build_data_type(const SyntaxNode* type_syntax) {
    // Absent type syntax gives plain logic and bypasses the cache, as there is no node to use as a
    // key.
    if (!type_syntax) return comp_.types().logic_type();
    // The scope is part of the key because names in the same syntax may resolve differently when
    // it is built in another scope.
    if (const Type* cached = comp_.cached_type(scope_, *type_syntax)) return *cached;
    const Type& t = build_uncached(*type_syntax);
    // Error types are stored too, so a later request that hits the cache does not repeat the
    // diagnostics.
    comp_.cache_type(scope_, *type_syntax, t);
    return t;
}

// Binds expr as a constant at the builder's scope and location and accepts a fully known integer
// that fits in 32 signed bits. A bad constant returns nullopt with no diagnostic added here, so
// callers must test the result.
std::optional<int64_t> TypeBuilder::evaluate_integer(const SyntaxNode& expr) {
    ConstantResult r = comp_.bind_constant(expr, scope_, location_);
    if (r.value.bad()) return std::nullopt;
    if (!r.value.is_integer()) {
        comp_.add_diag(DiagCode::InvalidDimension, location_of(expr)) << "bound is not an integer";
        return std::nullopt;
    }
    const SvInt& v = r.value.integer();
    if (v.has_unknown()) {
        comp_.add_diag(DiagCode::ValueHasUnknownBits, location_of(expr));
        return std::nullopt;
    }
    auto i = v.as_int64();
    // The limit lets callers narrow the result to int32_t, or to uint32_t once negatives are
    // excluded, without loss. The conversion to 64 bits can itself come back empty, so that is
    // tested before the value is read.
    if (!i || *i < INT32_MIN || *i > INT32_MAX) {
        comp_.add_diag(DiagCode::InvalidDimension, location_of(expr)) << "bound does not fit in 32 bits";
        return std::nullopt;
    }
    return i;
}

// Accepts `[left:right]` with both bounds present; indexed forms such as `[a+:b]` are refused. The
// written order is kept: [7:0] gives left 7 and right 0, while [0:7] stays ascending.
std::optional<ConstantRange> TypeBuilder::evaluate_range(const SyntaxNode& range_select) {
    const auto& sel = range_select.as<RangeSelectSyntax>();
    if (range_select.kind() != SyntaxKind::SimpleRangeSelect || !sel.left() || !sel.right()) {
        comp_.add_diag(DiagCode::InvalidDimension, location_of(range_select)) << "expected a range [left:right]";
        return std::nullopt;
    }
    // Both bounds are evaluated before either is tested, so errors in both are reported in one
    // pass.
    auto l = evaluate_integer(*sel.left());
    auto r = evaluate_integer(*sel.right());
    if (!l || !r) return std::nullopt;
    return ConstantRange{static_cast<int32_t>(*l), static_cast<int32_t>(*r)};
}

// Signing is applied to the outermost array only. Without dimensions the element comes back
// unchanged and is_signed is ignored, so callers building a signed scalar must handle the empty
// list themselves.
const Type& TypeBuilder::build_packed(const Type& element, const SyntaxListSyntax* dims, bool is_signed) {
    TypeFactory& f = comp_.types();
    if (!dims || dims->element_count() == 0) return element;
    std::vector<ConstantRange> ranges;
    for (size_t i = 0; i < dims->element_count(); ++i) {
        const auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
        if (!dim) return f.error_type();
        const SyntaxNode* selector = dim->selector();
        // An empty `[]` is accepted only when dpi_ is set and it is the sole packed dimension.
        // Otherwise it falls to the next check and is reported as not being a range.
        if (!selector && dpi_ && i == 0 && dims->element_count() == 1) {
            // `bit []`: an open packed dimension.
            const Type& open = f.dpi_open_array(element, true);
            if (open.is_error()) comp_.add_diag(DiagCode::InvalidDimension, location_of(*dim)) << f.last_error();
            return open;
        }
        if (!selector || !RangeSelectSyntax::is_kind(selector->kind())) {
            comp_.add_diag(DiagCode::InvalidDimension, location_of(*dim)) << "packed dimensions must be ranges [left:right]";
            return f.error_type();
        }
        auto range = evaluate_range(*selector);
        if (!range) return f.error_type();
        ranges.push_back(*range);
    }
    // The last dimension varies fastest: build from the innermost outwards.
    const Type* t = &element;
    // For `[3:0][7:0]` the first pass wraps the element in [7:0] and the second wraps that in
    // [3:0]; i is 0 in the second, so [3:0] takes the signing. Testing before decrementing keeps a
    // wrapped unsigned index out of the body.
    for (size_t i = ranges.size(); i-- > 0;) {
        const Type& next = f.packed_array(*t, ranges[i], i == 0 && is_signed);
        // Only a fresh failure is reported. If the element was already the error type, the loop
        // carries on without adding a diagnostic.
        if (next.is_error() && !t->is_error()) {
            comp_.add_diag(DiagCode::InvalidDimension, location_of(*dims)) << f.last_error();
            return next;
        }
        t = &next;
    }
    return *t;
}

// Works from the last dimension to the first: `int a[2][3]` makes an array of three ints, then an
// array of two of those, leaving the first dimension outermost. An error element is returned at
// once and its dimensions are not evaluated.
const Type& TypeBuilder::apply_unpacked_dimensions(const Type& element, const SyntaxListSyntax* dims) {
    TypeFactory& f = comp_.types();
    if (!dims || dims->element_count() == 0 || element.is_error()) return element;
    const Type* t = &element;
    for (size_t i = dims->element_count(); i-- > 0;) {
        const auto* dim = dims->element_node(i) ? dims->element_node(i)->as_if<DimensionSyntax>() : nullptr;
        if (!dim) return f.error_type();
        const SyntaxNode* sel = dim->selector();
        const Type* next = nullptr;
        if (!sel) {
            // `[]` is an open array when dpi_ is set and a dynamic array otherwise. The false
            // argument asks for the unpacked form, where build_packed passes true.
            next = dpi_ ? &f.dpi_open_array(*t, false) : &f.dynamic_array(*t);
        } else if (sel->is<WildcardDimensionSyntax>()) {
            // `[*]` names no index type, which the null pointer expresses.
            next = &f.associative_array(*t, nullptr);
        } else if (auto* bit = sel->as_if<BitSelectSyntax>()) {
            const SyntaxNode* expr = bit->expr();
            if (!expr) return f.error_type();
            // A lone `$` between the brackets means a queue without a bound.
            if (expr->kind() == SyntaxKind::WildcardLiteralExpression) {
                next = &f.queue(*t);
            } else if (auto* te = expr->as_if<TypeExpressionSyntax>()) {
                next = &f.associative_array(*t, &build_data_type(te->type()));
            } else {
                // A bare name is ambiguous: `[T]` is an associative array if T is a type and a
                // fixed size if it is a constant. The lookup is silent so that a name not found as
                // a type can still be tried by evaluate_integer.
                const Symbol* named = nullptr;
                if (expr->is<IdentifierNameSyntax>() || expr->is<ScopedNameSyntax>())
                    named = Lookup::name(*expr, scope_, location_, LookupFlags::NoDiagnostics);
                if (named && (named->kind == SymbolKind::TypeAlias || named->kind == SymbolKind::TypeParameter)) {
                    const Type& index = named->kind == SymbolKind::TypeAlias ? named->as<TypeAliasSymbol>().get_type()
                                                                             : named->as<TypeParameterSymbol>().get_type();
                    next = &f.associative_array(*t, &index);
                } else {
                    auto size = evaluate_integer(*expr);
                    if (!size) return f.error_type();
                    // The size form `[4]` has to become a range before the fixed array can be
                    // made; an empty result is reported as a size that is not positive.
                    auto range = ConstantRange::from_size(*size);
                    if (!range) {
                        comp_.add_diag(DiagCode::InvalidDimension, location_of(*expr)) << "size must be positive";
                        return f.error_type();
                    }
                    next = &f.fixed_unpacked_array(*t, *range);
                }
            }
        } else if (RangeSelectSyntax::is_kind(sel->kind())) {
            const auto& rs = sel->as<RangeSelectSyntax>();
            // `[$:N]` has the shape of a range with `$` on the left. It must be picked out before
            // evaluate_range, which would try to evaluate `$` as an integer bound.
            if (rs.left() && rs.left()->kind() == SyntaxKind::WildcardLiteralExpression && rs.right()) {
                auto bound = evaluate_integer(*rs.right());
                if (!bound) return f.error_type();
                if (*bound < 0) {
                    comp_.add_diag(DiagCode::InvalidDimension, location_of(*rs.right())) << "queue bound must not be negative";
                    return f.error_type();
                }
                // The bound lies between 0 and 2147483647 here, so the conversion to unsigned
                // keeps its value.
                next = &f.queue(*t, static_cast<uint32_t>(*bound));
            } else {
                auto range = evaluate_range(*sel);
                if (!range) return f.error_type();
                next = &f.fixed_unpacked_array(*t, *range);
            }
        } else {
            comp_.add_diag(DiagCode::InvalidDimension, location_of(*dim)) << "unsupported dimension form";
            return f.error_type();
        }
        // One check serves all the factory calls above. The error type is returned even when there
        // is no text to report, and the remaining outer dimensions are not built.
        if (next->is_error()) {
            if (!f.last_error().empty()) comp_.add_diag(DiagCode::InvalidDimension, location_of(*dim)) << f.last_error();
            return *next;
        }
        t = next;
    }
    return *t;
}

// Reached from build_data_type on a cache miss. Calling it directly would build the node again and
// repeat its diagnostics.
const Type& TypeBuilder::build_uncached(const SyntaxNode& syntax) {
    TypeFactory& f = comp_.types();
    switch (syntax.kind()) {
        case SyntaxKind::ImplicitType: {
            const auto& it = syntax.as<ImplicitTypeSyntax>();
            bool is_signed = signing_is_signed(it.signing(), false);
            // Signing belongs on whatever ends up outermost: `signed` alone gives a signed scalar,
            // while `signed [7:0]` gives a signed array of plain logic. build_packed drops the
            // signing for an empty list, so that case is handled first.
            if (!it.dimensions() || it.dimensions()->element_count() == 0)
                return f.scalar(ScalarKind::Logic, is_signed);
            return build_packed(f.logic_type(), it.dimensions(), is_signed);
        }
        case SyntaxKind::IntegerVectorType: {
            const auto& it = syntax.as<IntegerTypeSyntax>();
            ScalarKind sk = ScalarKind::Logic;
            switch (it.keyword()->kind()) {
                case TokenKind::BitKeyword: sk = ScalarKind::Bit; break;
                case TokenKind::RegKeyword: sk = ScalarKind::Reg; break;
                default: break;
            }
            bool is_signed = signing_is_signed(it.signing(), false);
            if (!it.dimensions() || it.dimensions()->element_count() == 0) return f.scalar(sk, is_signed);
            // The element is made without the signing, which goes to the outer array instead: `bit
            // signed [7:0]` is a signed array of plain bits.
            return build_packed(f.scalar(sk), it.dimensions(), is_signed);
        }
        case SyntaxKind::IntegerAtomType: {
            const auto& it = syntax.as<IntegerTypeSyntax>();
            // `int` has no case below and relies on this preset.
            PredefinedIntegerKind k = PredefinedIntegerKind::Int;
            switch (it.keyword()->kind()) {
                case TokenKind::ByteKeyword: k = PredefinedIntegerKind::Byte; break;
                case TokenKind::ShortIntKeyword: k = PredefinedIntegerKind::ShortInt; break;
                case TokenKind::LongIntKeyword: k = PredefinedIntegerKind::LongInt; break;
                case TokenKind::IntegerKeyword: k = PredefinedIntegerKind::Integer; break;
                case TokenKind::TimeKeyword: k = PredefinedIntegerKind::Time; break;
                default: break;
            }
            if (it.dimensions() && it.dimensions()->element_count() != 0) {
                comp_.add_diag(DiagCode::InvalidDimension, location_of(*it.dimensions()))
                    << "packed dimensions are not allowed on this type";
                return f.error_type();
            }
            // Without a signing keyword the choice is left to the factory, because the defaults
            // differ: `int` is signed but `time` is unsigned. Passing false here would make a
            // plain `int` unsigned.
            if (!it.signing()) return f.predefined_integer(k);
            return f.predefined_integer(k, it.signing()->kind() == TokenKind::SignedKeyword);
        }
        case SyntaxKind::NonIntegerType:
        case SyntaxKind::StringType:
        case SyntaxKind::ChandleType:
        case SyntaxKind::EventType:
        case SyntaxKind::VoidType: {
            // The five syntax kinds share one node class, so the keyword alone selects the type.
            switch (syntax.as<KeywordTypeSyntax>().keyword()->kind()) {
                case TokenKind::RealKeyword: return f.real_type();
                case TokenKind::ShortRealKeyword: return f.shortreal_type();
                case TokenKind::RealTimeKeyword: return f.realtime_type();
                case TokenKind::StringKeyword: return f.string_type();
                case TokenKind::CHandleKeyword: return f.chandle_type();
                case TokenKind::EventKeyword: return f.event_type();
                case TokenKind::VoidKeyword: return f.void_type();
                default: break;
            }
            comp_.add_diag(DiagCode::Unsupported, location_of(syntax)) << "this data type";
            return f.error_type();
        }
        case SyntaxKind::NamedType: return build_named(syntax);
        case SyntaxKind::StructType:
        case SyntaxKind::UnionType: return build_struct(syntax);
        case SyntaxKind::EnumType: return build_enum(syntax);
        case SyntaxKind::TypeExpression: return build_data_type(syntax.as<TypeExpressionSyntax>().type());
        case SyntaxKind::VirtualInterfaceType: {
            const auto& vi = syntax.as<VirtualInterfaceTypeSyntax>();
            VirtualInterfaceSpec spec;
            spec.interface_name = vi.name() ? vi.name()->value_text() : std::string_view();
            spec.modport_name = vi.modport() ? vi.modport()->value_text() : std::string_view();
            const DefinitionSymbol* def = comp_.get_definition(spec.interface_name);
            // An unknown name and a definition of another kind, such as a module, are refused with
            // the same diagnostic.
            if (!def || def->definition_kind() != DefinitionKind::Interface) {
                comp_.add_diag(DiagCode::UnknownInterface, vi.name() ? vi.name()->location() : location_of(syntax))
                    << spec.interface_name;
                return f.error_type();
            }
            spec.interface_definition = def;
            return f.virtual_interface(spec);
        }
        case SyntaxKind::TypeReference: {
            const auto& ref = syntax.as<TypeReferenceSyntax>();
            const Type* t = nullptr;
            // `type(T)` and `type(x)` look alike, so a name is first tried as a type, silently.
            // Variables and unresolved names go on to bind_type_reference, whose null result
            // becomes the error type without a further diagnostic here.
            if (const SyntaxNode* e = ref.expr()) {
                // `type(T)` of a type name, else the type of the expression.
                const Symbol* named = (e->is<IdentifierNameSyntax>() || e->is<ScopedNameSyntax>())
                                          ? Lookup::name(*e, scope_, location_, LookupFlags::NoDiagnostics)
                                          : nullptr;
                if (named && named->kind == SymbolKind::TypeAlias) t = &named->as<TypeAliasSymbol>().get_type();
                else if (named && named->kind == SymbolKind::TypeParameter) t = &named->as<TypeParameterSymbol>().get_type();
                else if (auto* te = e->as_if<TypeExpressionSyntax>()) t = &build_data_type(te->type());
                else t = comp_.bind_type_reference(*e, scope_, location_);
            }
            if (!t) return f.error_type();
            return build_packed(*t, ref.dimensions(), false);
        }
        default:
            break;
    }
    // An expression written where a type is expected (`[T]`, parameter values): a name.
    if (syntax.is<IdentifierNameSyntax>() || syntax.is<ScopedNameSyntax>()) return build_named(syntax);
    comp_.add_diag(DiagCode::ExpectedDataType, location_of(syntax));
    return f.error_type();
}

// Takes a NamedType node, which can carry packed dimensions, or a bare name node, for which dims
// stays null and the resolved type is returned unwrapped.
const Type& TypeBuilder::build_named(const SyntaxNode& syntax) {
    TypeFactory& f = comp_.types();
    const SyntaxNode* name = &syntax;
    const SyntaxListSyntax* dims = nullptr;
    if (auto* named = syntax.as_if<NamedTypeSyntax>()) {
        name = named->name();
        dims = named->dimensions();
    }
    if (!name) return f.error_type();
    const Symbol* sym = Lookup::name(*name, scope_, location_, LookupFlags::Type);
    if (!sym) return f.error_type();
    const Type* base = nullptr;
    if (auto* alias = sym->as_if<TypeAliasSymbol>()) base = &alias->get_type();
    else if (auto* tp = sym->as_if<TypeParameterSymbol>()) base = &tp->get_type();
    else base = class_type_for(*sym, name, scope_, location_);  // classes, specializations, covergroups
    // Null means the name was found but does not denote a type, unlike the failed lookup above,
    // which adds no diagnostic here.
    if (!base) {
        comp_.add_diag(DiagCode::NotAType, location_of(*name)) << Lookup::last_name(*name);
        return f.error_type();
    }
    // An alias whose own type failed is passed on quietly, and the packed dimensions written after
    // its name are not evaluated.
    if (base->is_error()) return *base;
    return build_packed(*base, dims, false);
}

// Collects the fields first and then asks the factory for one of four aggregate types. A bad
// member only sets a flag, so the members after it are still visited and their errors reported in
// the same pass.
const Type& TypeBuilder::build_struct(const SyntaxNode& syntax) {
    TypeFactory& f = comp_.types();
    const auto& su = syntax.as<StructUnionTypeSyntax>();
    const bool packed = su.packed() != nullptr;
    const bool is_signed = signing_is_signed(su.signing(), false);
    const bool is_union = syntax.kind() == SyntaxKind::UnionType;
    std::vector<FieldSpec> fields;
    std::vector<std::string_view> seen;
    bool bad = false;
    if (const SyntaxListSyntax* members = su.members()) {
        for (size_t i = 0; i < members->element_count(); ++i) {
            const auto* member = members->element_node(i) ? members->element_node(i)->as_if<StructMemberSyntax>() : nullptr;
            if (!member) continue;
            // Built once per member declaration and shared by its declarators: in `int a, b[2];`
            // both start from `int` and b alone gets an array around it.
            const Type& member_base = build_data_type(member->type());
            const SyntaxListSyntax* decls = member->declarators();
            for (size_t d = 0; decls && d < decls->element_count(); ++d) {
                const auto* decl = decls->element_node(d) ? decls->element_node(d)->as_if<DeclaratorSyntax>() : nullptr;
                if (!decl || !decl->name()) continue;
                std::string_view fname = decl->name()->value_text();
                // The scan spans the whole struct, not just this declaration, because `int a; bit
                // a;` is a clash as well.
                for (std::string_view s : seen) {
                    if (s == fname) {
                        comp_.add_diag(DiagCode::Redefinition, decl->name()->location()) << fname;
                        bad = true;
                    }
                }
                seen.push_back(fname);
                const Type& ft = apply_unpacked_dimensions(member_base, decl->dimensions());
                if (ft.is_error()) bad = true;
                fields.push_back(FieldSpec{fname, &ft});
            }
        }
    }
    if (bad || fields.empty()) {
        // Only an empty list needs a diagnostic at this point; with fields present, the failure
        // was met while the members were read.
        if (fields.empty()) comp_.add_diag(DiagCode::Unsupported, location_of(syntax)) << "empty struct or union";
        return f.error_type();
    }
    const Type* t;
    if (packed) t = is_union ? &f.packed_union(fields, is_signed) : &f.packed_struct(fields, is_signed);
    else t = is_union ? &f.unpacked_union(fields) : &f.unpacked_struct(fields);
    if (t->is_error()) {
        if (!f.last_error().empty()) comp_.add_diag(DiagCode::InvalidDimension, location_of(syntax)) << f.last_error();
        return *t;
    }
    // The signing of the struct or union is already part of t, so false affects just the array
    // around it, if dimensions follow.
    if (packed) return build_packed(*t, su.dimensions(), false);
    if (su.dimensions() && su.dimensions()->element_count() != 0) {
        comp_.add_diag(DiagCode::InvalidDimension, location_of(*su.dimensions()))
            << "packed dimensions require a packed struct or union";
        return f.error_type();
    }
    return *t;
}

// `A` gives one entry, `A[3]` gives A0, A1, A2, and `A[5:3]` gives A5, A4, A3. An invalid range is
// reported and yields an empty list, so the enum gets no entry from that declarator.
std::vector<EnumNameEntry> TypeBuilder::expand_enum_names(const DeclaratorSyntax& decl, const Scope& scope,
                                                          LookupLocation location) {
    std::vector<EnumNameEntry> out;
    if (!decl.name()) return out;
    std::string_view base = decl.name()->value_text();
    const SyntaxNode* value = nullptr;
    if (auto* eq = decl.initializer() ? decl.initializer()->as_if<EqualsValueClauseSyntax>() : nullptr) value = eq->value();
    const SyntaxListSyntax* dims = decl.dimensions();
    if (!dims || dims->element_count() == 0) {
        out.push_back({base, decl.name()->location(), value});
        return out;
    }
    TypeBuilder builder(scope, location);
    CompilationBase& comp = scope.compilation();
    const auto* dim = dims->element_node(0) ? dims->element_node(0)->as_if<DimensionSyntax>() : nullptr;
    int64_t from = 0, to = -1;
    bool ok = dims->element_count() == 1 && dim && dim->selector();
    if (ok) {
        if (auto* bit = dim->selector()->as_if<BitSelectSyntax>()) {
            auto n = bit->expr() ? builder.evaluate_integer(*bit->expr()) : std::nullopt;
            ok = n && *n > 0;
            // The end is inclusive, so a count of 3 runs from 0 to 2.
            if (ok) to = *n - 1;
        } else if (auto range = builder.evaluate_range(*dim->selector())) {
            from = range->left;
            to = range->right;
            // The number becomes part of an identifier, which cannot contain a minus sign.
            ok = from >= 0 && to >= 0;
        } else {
            ok = false;
        }
    }
    if (!ok) {
        comp.add_diag(DiagCode::InvalidDimension, decl.name()->location()) << "invalid enum name range";
        return out;
    }
    const int64_t step = from <= to ? 1 : -1;
    // The exit test follows the push, so equal bounds such as `A[4:4]` still give one name. The
    // size test ends the list at 65537 entries however wide the range is.
    for (int64_t i = from;; i += step) {
        // The joined name is a temporary string and is interned so that the entry can outlive it.
        // Only the first entry carries the initializer; the null in the others makes build_enum
        // count on, so `A[3] = 5` yields 5, 6, 7.
        out.push_back({comp.intern(std::string(base) + std::to_string(i)), decl.name()->location(),
                       out.empty() ? value : nullptr});
        if (i == to || out.size() > 65536) break;
    }
    return out;
}

// Members are handled in order, since a name without an initializer takes its value from the one
// before. Symbols receive values during the loop and their enum type at the end, once that type
// exists.
const Type& TypeBuilder::build_enum(const SyntaxNode& syntax) {
    TypeFactory& f = comp_.types();
    const auto& es = syntax.as<EnumTypeSyntax>();
    const Type& base = es.base_type() ? build_data_type(es.base_type()) : f.int_type();
    if (base.is_error()) return base;
    const Type& canon = base.get_canonical_type();
    // The canonical type is tested so that a typedef of a struct or enum is caught too. Packed
    // structs and enums are themselves integral, hence the separate tests. Without base syntax the
    // base is int, which passes, so es.base_type() is not null inside the branch.
    if (!canon.is_integral() || canon.is_struct() || canon.is_union() || canon.is_enum()) {
        comp_.add_diag(DiagCode::InvalidOperandType, location_of(*es.base_type())) << base.to_string() << "enum base";
        return f.error_type();
    }
    const uint32_t width = base.get_bit_width();
    const bool is_signed = base.is_signed();
    const bool four_state = base.is_four_state();
    std::vector<EnumValueSpec> specs;
    std::vector<SourceLocation> locations;
    std::optional<SvInt> previous;
    bool bad = false;
    // The value symbols of this enum: a value may refer to the ones before it, so each gets its
    // value as soon as it is known, and lookups are made from after the last of them.
    auto& symbols = comp_.enum_values_for(scope_, syntax);
    LookupLocation value_location = symbols.empty() ? location_ : LookupLocation::after(*symbols.back());
    // In `enum {A = 2, B = A + 1}` binding B reads the symbol of A, so A's value must be published
    // before the loop moves on.
    auto publish = [&](std::string_view name, const SvInt& value) {
        for (EnumValueSymbol* sym : symbols)
            if (sym->name == name) sym->set_value(ConstantValue(value));
    };
    const SyntaxListSyntax* members = es.members();
    for (size_t i = 0; members && i < members->element_count(); ++i) {
        const auto* decl = members->element_node(i) ? members->element_node(i)->as_if<DeclaratorSyntax>() : nullptr;
        if (!decl) continue;
        for (const EnumNameEntry& entry : expand_enum_names(*decl, scope_, location_)) {
            SvInt value;
            if (entry.value_syntax) {
                ConstantResult r = comp_.bind_constant(*entry.value_syntax, scope_, value_location, &base);
                if (r.value.bad() || !r.value.is_integer()) {
                    bad = true;
                    continue;
                }
                // Values are brought to the width and signedness of the base so that the increment
                // and the comparisons below work on operands of the same shape.
                value = r.value.integer().resize(width);
                value = SvInt(value);
                if (value.is_signed() != is_signed) value = value.with_signed(is_signed);
                // Unknown bits are allowed only over a four-state base: an x fits `logic [1:0]`
                // but not `bit [1:0]`.
                if (value.has_unknown() && !four_state) {
                    comp_.add_diag(DiagCode::ValueHasUnknownBits, location_of(*entry.value_syntax));
                    bad = true;
                    continue;
                }
            } else if (!previous) {
                value = SvInt(width, 0, is_signed);
            } else {
                // A value with x or z bits has no successor, so the name after it needs an
                // initializer of its own.
                if (previous->has_unknown()) {
                    comp_.add_diag(DiagCode::ValueHasUnknownBits, entry.location);
                    bad = true;
                    continue;
                }
                value = *previous + SvInt(width, 1, is_signed);
                // A sum that does not fit wraps and becomes smaller than its predecessor: over
                // `bit [1:0]`, 3 + 1 gives 0, and 0 < 3 reports the overflow. In the signed case 1
                // + 1 gives -2, which is caught the same way.
                if (value.lt(*previous) == Logic::One) {
                    comp_.add_diag(DiagCode::EnumValueOverflow, entry.location) << entry.name;
                    bad = true;
                    continue;
                }
            }
            // case_eq compares x and z bits literally, so two identical unknown patterns count as
            // duplicates. A duplicate is still recorded below, and counting continues from it.
            for (size_t k = 0; k < specs.size(); ++k) {
                if (specs[k].value.case_eq(value)) {
                    comp_.add_diag(DiagCode::EnumValueDuplicate, entry.location)
                        .add_note(DiagCode::NotePreviousDefinition, locations[k])
                        << entry.name << specs[k].name;
                    bad = true;
                }
            }
            // Members skipped above never get here, so the next name without an initializer counts
            // on from the last value accepted.
            previous = value;
            publish(entry.name, value);
            // specs and locations must grow together, as the duplicate check uses one index for
            // both.
            specs.push_back({entry.name, value});
            locations.push_back(entry.location);
        }
    }
    const Type& et = f.enum_type(base, specs);
    if (et.is_error()) {
        if (!f.last_error().empty()) comp_.add_diag(DiagCode::InvalidDimension, location_of(syntax)) << f.last_error();
        return et;
    }
    (void)bad;
    const auto& enum_type = et.as<EnumType>();
    // Give the value symbols made for this syntax in this scope their type.
    for (EnumValueSymbol* sym : symbols) {
        // A name that was skipped has no entry in the type; its symbol still gets the enum type,
        // but with an empty constant.
        if (const EnumValue* v = enum_type.find_value(sym->name)) sym->resolve(enum_type, ConstantValue(v->value));
        else sym->resolve(enum_type, ConstantValue());
    }
    // The value symbols keep the bare enum type; packed dimensions after the closing brace wrap
    // only the type returned to the caller.
    return build_packed(et, es.dimensions(), false);
}

}  // namespace korvel::sv
