// Casts, assignment patterns, concatenation, replication, streaming and assignments.

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/statement.hpp"
#include "sv/lex/token.hpp"

namespace korvel::sv {

using namespace detail;

namespace {

// Plain and scoped names are absent from this list because their syntax alone does not tell a type
// from a value; callers send those through type_of_name.
bool is_type_syntax(SyntaxKind k) {
    switch (k) {
    case SyntaxKind::IntegerVectorType:
    case SyntaxKind::IntegerAtomType:
    case SyntaxKind::NonIntegerType:
    case SyntaxKind::StringType:
    case SyntaxKind::ChandleType:
    case SyntaxKind::EventType:
    case SyntaxKind::VoidType:
    case SyntaxKind::NamedType:
    case SyntaxKind::StructType:
    case SyntaxKind::UnionType:
    case SyntaxKind::EnumType:
    case SyntaxKind::TypeReference:
    case SyntaxKind::TypeExpression:
        return true;
    default:
        return false;
    }
}

// The type a name syntax denotes, or null when it is not a type name.
const Type* type_of_name(const SyntaxNode& syntax, const BindContext& ctx) {
    if (auto* id = syntax.as_if<IdentifierNameSyntax>()) {
        LookupResult r = ctx.names().lookup(value_text_of(id->identifier()),
                                            id->identifier() ? id->identifier()->location() : SourceLocation());
        if (r.what == LookupResult::What::Type) return r.type;
    } else if (auto* scoped = syntax.as_if<ScopedNameSyntax>()) {
        // Only a single `pkg::item` pair of plain identifiers is handled; a longer scoped name
        // falls through to null.
        auto* pkg = scoped->left() ? scoped->left()->as_if<IdentifierNameSyntax>() : nullptr;
        auto* item = scoped->right() ? scoped->right()->as_if<IdentifierNameSyntax>() : nullptr;
        if (pkg && item) {
            LookupResult r = ctx.names().lookup_scoped(value_text_of(pkg->identifier()), value_text_of(item->identifier()),
                                                       syntax.source_range().start);
            if (r.what == LookupResult::What::Type) return r.type;
        }
    }
    return nullptr;
}

// Accepts a key written as a type expression, as type syntax or as a name. Null means the key is
// not a type, and the caller then tries it as an index.
const Type* pattern_key_type(const SyntaxNode& key, const BindContext& ctx) {
    if (auto* te = key.as_if<TypeExpressionSyntax>()) return &bind_data_type(te->type(), nullptr, ctx);
    if (is_type_syntax(key.kind())) return &bind_data_type(&key, nullptr, ctx);
    return type_of_name(key, ctx);
}

// Binds `syntax` into a position of type `target` (pattern elements, setters).
const Expression& bind_into(const SyntaxNode& syntax, const Type& target, const BindContext& ctx) {
    // The target is visible while the operand is bound, so that a nested pattern without a type of
    // its own can take it. It is cleared again for the conversion.
    const Expression& raw = bind_operand(syntax, ctx.with_target(&target));
    return convert_assignment(raw, target, ctx.with_target(nullptr));
}

// Describes what a pattern has to fill. Either `record` or `element` is set, depending on whether
// the type is a struct or an array. With `variable_count` the slots stay empty and callers use
// `element` for each item instead.
struct PatternShape {
    std::vector<const Type*> slots;       // type of each element in order (empty: any count)
    const Type* element = nullptr;        // arrays: element type
    const StructUnionType* record = nullptr;
    std::optional<ConstantRange> range;   // arrays with a fixed range
    bool variable_count = false;          // dynamic arrays and queues
};

std::optional<PatternShape> pattern_shape(const Type& type, const BindContext& ctx) {
    // Works on the canonical type, so an alias of a struct or array has the same shape as the type
    // it names.
    const Type& c = type.get_canonical_type();
    PatternShape s;
    if (auto* su = c.as_if<StructUnionType>()) {
        // Unions, associative arrays, strings and types that cannot be indexed have no shape,
        // which the pattern binder reports as a missing context.
        if (su->is_union()) return std::nullopt;
        s.record = su;
        for (const StructField& f : su->fields()) s.slots.push_back(f.type);
        return s;
    }
    std::optional<IndexInfo> info = index_info(c, ctx);
    if (!info || info->associative || c.is_string()) return std::nullopt;
    s.element = info->element;
    s.range = info->range;
    if (s.range) {
        // A range such as [7:4] yields four slots of the same element type, in order from the left
        // bound to the right one.
        for (uint32_t i = 0; i < s.range->width(); ++i) s.slots.push_back(s.element);
    } else {
        s.variable_count = true;
    }
    return s;
}

// The type keys of a structured pattern with the syntax of their values.
struct TypeKey {
    const Type* type;
    // Kept as syntax and not as a bound expression, because the value is bound anew for each
    // position that the key matches.
    const SyntaxNode* value;
};

// The value a `default:` key (and the type keys) give a position of type `target`
// (IEEE 1800 10.9): the default itself when it fits, else, for an unpacked aggregate, a
// pattern built member by member (or element by element) by the same rule.
const Expression& bind_default(const SyntaxNode& value, const Type& target, std::span<const TypeKey> keys,
                               const BindContext& ctx) {
    // Type keys are tried at every level of the recursion, so a key for `int` also reaches int
    // members nested inside a struct that the default is filling.
    for (const TypeKey& key : keys)
        if (key.type->is_matching(target)) return bind_into(*key.value, target, ctx);
    const Type& c = target.get_canonical_type();
    auto* pattern = value.as_if<AssignmentPatternExpressionSyntax>();
    // A pattern without a type cannot be bound on its own, as it would be reported for lack of
    // context. It therefore skips the self-determined binding below and goes straight to bind_into
    // with the target.
    bool untyped_pattern = pattern && !pattern->type();
    std::optional<PatternShape> shape;
    if (!c.is_integral() && !untyped_pattern) shape = pattern_shape(target, ctx);
    // Targets that cannot be split into a known, non-zero number of slots take the value as a
    // whole.
    if (!shape || shape->variable_count || shape->slots.empty()) return bind_into(value, target, ctx);
    // Bound without a target to learn the value's own type, which decides between assigning it
    // whole and spreading it over the slots.
    const Expression& self = bind_operand(value, ctx.with_target(nullptr));
    if (self.bad() || target.is_assignment_compatible(self.type())) return bind_into(value, target, ctx);
    std::vector<const Expression*> elements;
    // With `default: 0` and a target `int b[2]`, the integer does not fit the array, so the
    // recursion runs once per element and yields two converted zeros. An aggregate inside an
    // aggregate is split again in the same way.
    for (const Type* slot : shape->slots) {
        const Expression& e = bind_default(value, *slot, keys, ctx);
        if (e.bad()) return e;
        elements.push_back(&e);
    }
    // The setter lists are empty because no keys were written at this level; `elements` carries
    // the resolved value of each slot.
    return ctx.env().make<StructuredAssignmentPatternExpression>(
        target, std::vector<StructuredAssignmentPatternExpression::MemberSetter>{},
        std::vector<StructuredAssignmentPatternExpression::IndexSetter>{},
        std::vector<StructuredAssignmentPatternExpression::TypeSetter>{}, &self, std::move(elements), nullptr,
        self.source_range());
}

}  // namespace

// The part before the quote is tried as a keyword, then as a type, and last as a constant size.
// The order matters for a plain identifier, which may name either a type or a parameter: only when
// it is no type is it evaluated as a number.
const Expression& detail::bind_cast(const CastExpressionSyntax& syntax, const BindContext& ctx) {
    const SyntaxNode* left = syntax.left();
    const SyntaxNode* expr = syntax.expr();
    if (!left || !expr) return bad_expr(ctx, &syntax);
    SourceRange r = range_of(&syntax);
    BindEnvironment& env = ctx.env();
    if (auto* kw = left->as_if<KeywordNameSyntax>()) {
        const Expression& operand = bind_finished(*expr, ctx);
        if (operand.bad()) return bad_expr(ctx, &syntax, &operand);
        TokenKind k = kw->keyword() ? kw->keyword()->kind() : TokenKind::Unknown;
        // A const cast leaves the type alone, so it takes any operand and skips the integral check
        // below.
        if (k == TokenKind::ConstKeyword)
            return make_conversion(operand, operand.type(), ConversionKind::Explicit, ctx, &syntax);
        if (!operand.type().is_integral()) {
            report(ctx, DiagCode::BadCast, r) << operand.type().to_string() << value_text_of(kw->keyword());
            return bad_expr(ctx, &syntax, &operand);
        }
        // Changes only the signedness: width and four-state property come from the operand, so an
        // 8-bit signed logic value under an unsigned cast becomes 8-bit unsigned logic. A keyword
        // other than `signed` gives an unsigned type.
        const Type& t = env.integral(operand.type().get_bit_width(), k == TokenKind::SignedKeyword,
                                     operand.type().is_four_state());
        return make_conversion(operand, t, ConversionKind::Explicit, ctx, &syntax);
    }
    const Type* target = nullptr;
    if (is_type_syntax(left->kind())) target = &bind_data_type(left, nullptr, ctx);
    else target = type_of_name(*left, ctx);
    if (target) {
        if (target->is_error()) return bad_expr(ctx, &syntax);
        // The operand of a void cast is bound on its own terms, since void offers it no useful
        // target type and no assignment conversion applies.
        if (target->is_void()) {
            const Expression& operand = bind_finished(*expr, ctx);
            if (operand.bad()) return bad_expr(ctx, &syntax, &operand);
            return make_conversion(operand, *target, ConversionKind::Explicit, ctx, &syntax);
        }
        // Passing the target lets an untyped assignment pattern be the operand of the cast and
        // take the cast's type.
        const Expression& raw = bind_operand(*expr, ctx.with_target(target));
        const Expression& e = convert_assignment(raw, *target, ctx, true);
        // The result is not necessarily a conversion node; any other kind keeps the syntax and
        // range it already has.
        if (e.kind == ExpressionKind::Conversion) mut(e).set_syntax(&syntax, r);
        return e;
    }
    // Size cast N'(e): the value as a vector of N bits of its own signedness (IEEE 6.24.1).
    auto n = bind_constant_integer(*left, ctx);
    if (!n) return bad_expr(ctx, &syntax);
    // The upper bound is checked on the 64-bit value, before the cast to uint32_t further down
    // could cut it short.
    if (*n <= 0 || *n > int64_t(kMaxIntegralWidth)) {
        report(ctx, DiagCode::InvalidDimension, left) << "size of a cast must be positive";
        return bad_expr(ctx, &syntax);
    }
    const Expression& raw = bind_operand(*expr, ctx);
    if (raw.bad()) return bad_expr(ctx, &syntax, &raw);
    if (!raw.type().is_integral()) {
        report(ctx, DiagCode::BadCast, r) << raw.type().to_string() << (std::to_string(*n) + "'()");
        return bad_expr(ctx, &syntax, &raw);
    }
    // The operand's four-state property is kept along with its signedness, so 4'(e) on an 8-bit
    // signed logic value has a signed 4-bit logic type.
    const Type& t = env.integral(uint32_t(*n), raw.type().is_signed(), raw.type().is_four_state());
    const Expression& e = convert_assignment(raw, t, ctx, true);
    if (e.kind == ExpressionKind::Conversion) mut(e).set_syntax(&syntax, r);
    return e;
}

const Expression& detail::bind_assignment_pattern(const AssignmentPatternExpressionSyntax& syntax,
                                                  const BindContext& ctx) {
    // A type written in front of the pattern wins over the one the context supplies.
    const Type* type = syntax.type() ? &bind_data_type(syntax.type(), nullptr, ctx) : ctx.target_type();
    SourceRange r = range_of(&syntax);
    if (!type) {
        report(ctx, DiagCode::AssignmentPatternNoContext, &syntax);
        return bad_expr(ctx, &syntax);
    }
    if (type->is_error() || !syntax.pattern()) return bad_expr(ctx, &syntax);
    std::optional<PatternShape> shape = pattern_shape(*type, ctx);
    if (!shape) {
        report(ctx, DiagCode::AssignmentPatternNoContext, &syntax);
        return bad_expr(ctx, &syntax);
    }
    // Clears the outer type so that keys, counts and items do not inherit it; bind_into sets the
    // proper target for each item.
    BindContext inner = ctx.with_target(nullptr);
    const SyntaxNode& pattern = *syntax.pattern();
    auto count_error = [&](size_t got) -> const Expression& {
        report(ctx, DiagCode::PatternCountMismatch, &pattern) << got << type->to_string() << shape->slots.size();
        return bad_expr(ctx, &syntax);
    };

    if (auto* rep = pattern.as_if<ReplicatedAssignmentPatternSyntax>()) {
        if (!rep->count()) return bad_expr(ctx, &syntax);
        const Expression& count = bind_finished(*rep->count(), inner.with_flags(BindFlags::Constant));
        auto n = constant_integer_of(count, inner.with_flags(BindFlags::Constant), rep->count());
        if (!n) return bad_expr(ctx, &syntax);
        if (*n < 0) {
            report(ctx, DiagCode::NegativeReplication, rep->count());
            return bad_expr(ctx, &syntax);
        }
        std::vector<const SyntaxNode*> items;
        if (const SyntaxListSyntax* list = rep->items())
            for (size_t i = 0; i < list->element_count(); ++i)
                if (const SyntaxNode* n2 = list->element_node(i)) items.push_back(n2);
        // `'{2{a, b}}` has a count of 2 and two items, so it supplies four values and needs a
        // shape with four slots. Shapes of variable count accept any total.
        size_t total = size_t(*n) * items.size();
        if (!shape->variable_count && total != shape->slots.size()) return count_error(total);
        std::vector<const Expression*> elements;
        for (size_t i = 0; i < items.size(); ++i) {
            const Type* slot = shape->variable_count ? shape->element : shape->slots[i % shape->slots.size()];
            const Expression& e = bind_into(*items[i], *slot, inner);
            if (e.bad()) return bad_expr(ctx, &syntax, &e);
            elements.push_back(&e);
        }
        // The node stores the count and one bound copy of each item, not the repeated list.
        return ctx.env().make<ReplicatedAssignmentPatternExpression>(*type, count, std::move(elements), &syntax, r);
    }

    auto& ap = pattern.as<AssignmentPatternSyntax>();
    const SyntaxListSyntax* list = ap.items();
    size_t count = list ? list->element_count() : 0;
    if (pattern.kind() == SyntaxKind::SimpleAssignmentPattern) {
        if (!shape->variable_count && count != shape->slots.size()) return count_error(count);
        std::vector<const Expression*> elements;
        for (size_t i = 0; i < count; ++i) {
            const SyntaxNode* item = list->element_node(i);
            if (!item) return bad_expr(ctx, &syntax);
            // Slots are empty for dynamic arrays and queues, so indexing them is valid only after
            // the count check above, which runs for fixed shapes.
            const Type& slot = shape->variable_count ? *shape->element : *shape->slots[i];
            const Expression& e = bind_into(*item, slot, inner);
            if (e.bad()) return bad_expr(ctx, &syntax, &e);
            elements.push_back(&e);
        }
        return ctx.env().make<SimpleAssignmentPatternExpression>(*type, std::move(elements), &syntax, r);
    }

    // Structured: member, index, type and default keys (IEEE 10.9.1, 10.9.2).
    std::vector<StructuredAssignmentPatternExpression::MemberSetter> members;
    std::vector<StructuredAssignmentPatternExpression::IndexSetter> indexes;
    std::vector<StructuredAssignmentPatternExpression::TypeSetter> types;
    const SyntaxNode* default_syntax = nullptr;
    const Expression* default_setter = nullptr;
    // Holds the evaluated index beside its value for the slot search below, while `indexes` keeps
    // the index expressions for the node.
    std::vector<std::pair<int64_t, const Expression*>> index_values;
    // Runs parallel to `types`: both are appended together, and entry t of one belongs to entry t
    // of the other.
    std::vector<const SyntaxNode*> type_value_syntax;
    for (size_t i = 0; i < count; ++i) {
        auto* item = list->element_node(i) ? list->element_node(i)->as_if<AssignmentPatternItemSyntax>() : nullptr;
        if (!item || !item->key() || !item->expr()) return bad_expr(ctx, &syntax);
        const SyntaxNode& key = *item->key();
        if (key.kind() == SyntaxKind::DefaultPatternKey) {
            // Binding waits until all keys are read, because the default applies to slots of
            // different types and must respect type keys that come later in the list. If `default`
            // is repeated, the last one is kept.
            default_syntax = item->expr();
            continue;
        }
        if (shape->record) {
            if (auto* id = key.as_if<IdentifierNameSyntax>()) {
                // Field names are tried before types, so a key that names both a field and a type
                // sets the field.
                if (const StructField* f = shape->record->find_field(value_text_of(id->identifier()))) {
                    const Expression& v = bind_into(*item->expr(), *f->type, inner);
                    if (v.bad()) return bad_expr(ctx, &syntax, &v);
                    members.push_back({f, &v});
                    continue;
                }
            }
        }
        if (const Type* kt = pattern_key_type(key, inner)) {
            const Expression& v = bind_into(*item->expr(), *kt, inner);
            if (v.bad()) return bad_expr(ctx, &syntax, &v);
            types.push_back({kt, &v});
            type_value_syntax.push_back(item->expr());
            continue;
        }
        // A struct has no index keys, so a key that is neither a field nor a type ends here,
        // before the constant evaluation below.
        if (shape->record) {
            report(ctx, DiagCode::UnknownMember, &key) << key.to_string() << type->to_string();
            return bad_expr(ctx, &syntax);
        }
        BindContext cctx = inner.with_flags(BindFlags::Constant);
        const Expression& index = bind_finished(key, cctx);
        auto n = constant_integer_of(index, cctx, &key);
        if (!n) return bad_expr(ctx, &syntax);
        // `element` is set here: shapes with a record have returned or continued by now, and any
        // other shape is an array.
        const Expression& v = bind_into(*item->expr(), *shape->element, inner);
        if (v.bad()) return bad_expr(ctx, &syntax, &v);
        indexes.push_back({&index, &v});
        index_values.emplace_back(*n, &v);
    }
    std::vector<TypeKey> keys;
    for (size_t t = 0; t < types.size(); ++t) keys.push_back({types[t].type, type_value_syntax[t]});
    if (default_syntax) {
        const Type& slot = shape->element ? *shape->element : *shape->slots.front();
        default_setter = &bind_default(*default_syntax, slot, {}, inner);
        if (default_setter->bad()) return bad_expr(ctx, &syntax, default_setter);
    }
    // Resolve one value per member / element when the shape is fixed.
    std::vector<const Expression*> elements;
    // Without a fixed shape there are no slots to fill, so `elements` stays empty and the node
    // carries only its setters.
    if (!shape->variable_count) {
        // Each slot takes its value by precedence: a member or index key first, then a type key,
        // then the default.
        for (size_t slot = 0; slot < shape->slots.size(); ++slot) {
            const Expression* value = nullptr;
            const Type& st = *shape->slots[slot];
            if (shape->record) {
                const StructField& f = shape->record->fields()[slot];
                // The search does not stop at a match, so the last of several setters for one
                // field supplies the element; the index loop below behaves the same way.
                for (auto& m : members)
                    if (m.field == &f) value = m.value;
            } else if (shape->range) {
                // Maps the slot position to the declared index, counting from the left bound: slot
                // 1 is index 2 in [3:0] and index 3 in [2:5].
                int64_t idx = shape->range->left >= shape->range->right ? shape->range->left - int64_t(slot)
                                                                        : shape->range->left + int64_t(slot);
                for (auto& [i, v] : index_values)
                    if (i == idx) value = v;
            }
            // The value is bound again for this slot, so each matching slot gets its own
            // expression instead of sharing the one stored in `types`.
            for (size_t t = 0; !value && t < types.size(); ++t)
                if (types[t].type->is_matching(st)) value = &bind_into(*type_value_syntax[t], st, inner);
            if (!value && default_syntax) value = &bind_default(*default_syntax, st, keys, inner);
            // A slot that no key or default covers makes the whole pattern bad.
            if (!value || value->bad()) {
                report(ctx, DiagCode::PatternCountMismatch, &pattern) << count << type->to_string() << shape->slots.size();
                return bad_expr(ctx, &syntax);
            }
            elements.push_back(value);
        }
    }
    return ctx.env().make<StructuredAssignmentPatternExpression>(*type, std::move(members), std::move(indexes),
                                                                 std::move(types), default_setter,
                                                                 std::move(elements), &syntax, r);
}

// Chooses between three results: an unpacked array when the target is one, a string when an
// operand is a string, and otherwise a packed vector. The array case must come first because it
// also accepts an empty list, which the other two reject.
const Expression& detail::bind_concatenation(const ConcatenationExpressionSyntax& syntax, const BindContext& ctx) {
    SourceRange r = range_of(&syntax);
    BindContext inner = ctx.with_target(nullptr);
    std::vector<const SyntaxNode*> items;
    if (const SyntaxListSyntax* list = syntax.exprs())
        for (size_t i = 0; i < list->element_count(); ++i)
            if (const SyntaxNode* n = list->element_node(i)) items.push_back(n);
    // Unpacked array concatenation (IEEE 10.10) when the target is an unpacked array.
    if (const Type* target = ctx.target_type(); target && target->get_canonical_type().is_unpacked_array()) {
        const Type& c = target->get_canonical_type();
        // Queues expose their element type through their own class, so they need a separate
        // branch.
        const Type* element = c.is_queue() ? &c.as<QueueType>().element_type() : c.get_array_element_type();
        if (element) {
            std::vector<const Expression*> ops;
            for (const SyntaxNode* item : items) {
                const Expression& raw = bind_operand(*item, inner);
                if (raw.bad()) return bad_expr(ctx, &syntax, &raw);
                // An operand of the target's own type is spliced in whole and anything else must
                // convert to one element. For an int queue `q`, `{q, 5}` keeps `q` as it is and
                // converts 5 to int.
                ops.push_back(raw.type().is_matching(*target) ? &finish_expression(raw, inner)
                                                              : &convert_assignment(raw, *element, inner));
            }
            return ctx.env().make<ConcatenationExpression>(*target, std::move(ops), &syntax, r);
        }
    }
    if (items.empty()) {
        report(ctx, DiagCode::InvalidOperandType, &syntax) << "void" << "{}";
        return bad_expr(ctx, &syntax);
    }
    std::vector<const Expression*> ops;
    bool any_string = false;
    for (const SyntaxNode* item : items) {
        const Expression& e = bind_finished(*item, inner);
        if (e.bad()) return bad_expr(ctx, &syntax, &e);
        // One string operand switches the whole concatenation to string, so this needs a full pass
        // before any operand is converted.
        if (e.type().is_string()) any_string = true;
        ops.push_back(&e);
    }
    if (any_string) {
        for (auto& op : ops) {
            // In a string concatenation, other operands have to be string literals; integral
            // values are rejected and not converted implicitly.
            if (!op->type().is_string() && op->kind != ExpressionKind::StringLiteral) {
                report(ctx, DiagCode::InvalidOperandType, op->source_range()) << op->type().to_string() << "{}";
                return bad_expr(ctx, &syntax);
            }
            op = &convert_assignment(*op, ctx.types().string_type(), inner);
        }
        return ctx.env().make<ConcatenationExpression>(ctx.types().string_type(), std::move(ops), &syntax, r);
    }
    // Summed in 64 bits and compared with the limit before it is narrowed for the type.
    uint64_t width = 0;
    bool four = false;
    std::vector<const Expression*> kept;
    for (const Expression* op : ops) {
        if (!op->type().is_integral()) {
            report(ctx, DiagCode::InvalidOperandType, op->source_range()) << op->type().to_string() << "{}";
            return bad_expr(ctx, &syntax);
        }
        // A replication with a zero count is left out (IEEE 11.4.12.1).
        if (auto* rep = op->as_if<ReplicationExpression>()) {
            const ConstantValue* n = rep->count().get_constant();
            // Skipping it keeps the placeholder bit of a zero replication out of the width; a
            // count that has no stored constant is treated as non-zero.
            if (n && n->is_integer() && n->integer().is_zero()) continue;
        }
        width += op->type().get_bit_width();
        four = four || op->type().is_four_state();
        kept.push_back(op);
    }
    // `kept` is empty when all operands were zero replications, which leaves no bits to build a
    // vector from.
    if (kept.empty() || width > kMaxIntegralWidth) {
        report(ctx, DiagCode::InvalidDimension, &syntax) << "concatenation width must be 1 to 16777215 bits";
        return bad_expr(ctx, &syntax);
    }
    // The result is unsigned whatever the operands are, and four-state if one kept operand is: a
    // 4-bit and an 8-bit operand give 12 unsigned bits.
    return ctx.env().make<ConcatenationExpression>(ctx.env().integral(uint32_t(width), false, four), std::move(kept),
                                                   &syntax, r);
}

const Expression& detail::bind_replication(const MultipleConcatenationExpressionSyntax& syntax,
                                           const BindContext& ctx) {
    if (!syntax.count() || !syntax.concat()) return bad_expr(ctx, &syntax);
    BindContext inner = ctx.with_target(nullptr);
    // Only the count is bound as a constant; the replicated operand uses `inner` and may vary at
    // run time.
    BindContext cctx = inner.with_flags(BindFlags::Constant);
    const Expression& count = bind_finished(*syntax.count(), cctx);
    if (count.bad()) return bad_expr(ctx, &syntax, &count);
    ConstantValue cv = constant_value(count, cctx);
    if (cv.bad()) return bad_expr(ctx, &syntax, &count);
    // Unknown bits and negative counts share one report, while zero passes and is handled by the
    // placeholder type below.
    if (!cv.is_integer() || cv.integer().has_unknown() || cv.integer().is_negative()) {
        report(ctx, DiagCode::NegativeReplication, syntax.count());
        return bad_expr(ctx, &syntax, &count);
    }
    auto n = cv.integer().as_uint64();
    const Expression& concat = bind_finished(*syntax.concat(), inner);
    if (concat.bad() || !n) return bad_expr(ctx, &syntax, &concat);
    const Type& ct = concat.type();
    // A string keeps its type whatever the count, so the width computation applies only to the
    // other operands.
    if (ct.is_string())
        return ctx.env().make<ReplicationExpression>(ct, count, concat, &syntax, range_of(&syntax));
    // Three copies of a 4-bit operand give 12 bits.
    uint64_t width = *n * ct.get_bit_width();
    if (width > kMaxIntegralWidth) {
        report(ctx, DiagCode::InvalidDimension, &syntax) << "replication is wider than 16777215 bits";
        return bad_expr(ctx, &syntax);
    }
    // A zero count keeps a one-bit placeholder type; the enclosing concatenation drops it.
    const Type& t = ctx.env().integral(width ? uint32_t(width) : 1, false, ct.is_four_state());
    return ctx.env().make<ReplicationExpression>(t, count, concat, &syntax, range_of(&syntax));
}

const Expression& detail::bind_streaming(const StreamingConcatenationExpressionSyntax& syntax,
                                         const BindContext& ctx) {
    BindContext inner = ctx.with_target(nullptr);
    // A missing operator is treated like `>>`.
    bool left_to_right = !syntax.op() || syntax.op()->kind() == TokenKind::RightShift;
    // Zero stands for left-to-right streaming, where no reordering by slices takes place. For the
    // other direction the slice is one bit unless a size is written.
    uint32_t slice = left_to_right ? 0 : 1;
    // The size is evaluated and checked for both directions, so a bad one is reported with `>>`
    // too, although only right-to-left streaming stores it.
    if (const SyntaxNode* s = syntax.slice_size()) {
        const Type* st = nullptr;
        if (auto* te = s->as_if<TypeExpressionSyntax>()) st = &bind_data_type(te->type(), nullptr, inner);
        else st = type_of_name(*s, inner);
        uint32_t size;
        if (st) {
            size = st->get_bit_width();
        } else {
            // Reached when the size does not name a type, so an identifier here has to be a
            // constant.
            auto n = bind_constant_integer(*s, inner);
            if (!n) return bad_expr(ctx, &syntax);
            if (*n <= 0 || *n > int64_t(kMaxIntegralWidth)) {
                report(ctx, DiagCode::InvalidDimension, s) << "slice size must be positive";
                return bad_expr(ctx, &syntax);
            }
            size = uint32_t(*n);
        }
        if (!left_to_right) slice = size;
    }
    std::vector<StreamingConcatenationExpression::Stream> streams;
    uint64_t width = 0;
    bool four = false;
    if (const SyntaxListSyntax* list = syntax.streams()) {
        for (size_t i = 0; i < list->element_count(); ++i) {
            auto* st = list->element_node(i) ? list->element_node(i)->as_if<StreamExpressionSyntax>() : nullptr;
            if (!st || !st->expr()) return bad_expr(ctx, &syntax);
            const Expression& operand = bind_finished(*st->expr(), inner);
            if (operand.bad()) return bad_expr(ctx, &syntax, &operand);
            const Expression* with = nullptr;
            if (st->selector()) {
                // A `with` selection is bound against the operand, and both are stored in the
                // stream entry; from here on the selection's type, not the operand's, decides the
                // width.
                with = &bind_select(operand, *st->selector(), st, inner);
                if (with->bad()) return bad_expr(ctx, &syntax, with);
            }
            const Type& t = with ? with->type() : operand.type();
            // Zero width is an error only for fixed-size types other than string; types of
            // variable size pass.
            if (t.get_bitstream_width() == 0 && t.is_fixed_size() && !t.is_string()) {
                report(ctx, DiagCode::InvalidOperandType, st) << t.to_string() << "{<<{}}";
                return bad_expr(ctx, &syntax);
            }
            width += t.get_bitstream_width();
            four = four || (t.is_integral() && t.is_four_state());
            streams.push_back({&operand, with});
        }
    }
    const Type* type;
    // With no fixed bits to count, the context's type is used if there is one; otherwise the width
    // is raised to at least one bit and capped at the limit to form a vector type.
    if (const Type* target = ctx.target_type(); target && target->get_bitstream_width() >= width && width == 0)
        type = target;
    else
        type = &ctx.env().integral(uint32_t(std::min<uint64_t>(std::max<uint64_t>(width, 1), kMaxIntegralWidth)),
                                   false, four);
    return ctx.env().make<StreamingConcatenationExpression>(*type, slice, std::move(streams), &syntax,
                                                            range_of(&syntax));
}

namespace {

// Maps an assignment operator to its binary operation. The empty result for other tokens is what
// bind_assignment takes as a plain assignment.
std::optional<BinaryOperator> compound_of(TokenKind k) {
    switch (k) {
    case TokenKind::PlusEqual: return BinaryOperator::Add;
    case TokenKind::MinusEqual: return BinaryOperator::Subtract;
    case TokenKind::StarEqual: return BinaryOperator::Multiply;
    case TokenKind::SlashEqual: return BinaryOperator::Divide;
    case TokenKind::PercentEqual: return BinaryOperator::Mod;
    case TokenKind::AndEqual: return BinaryOperator::BinaryAnd;
    case TokenKind::OrEqual: return BinaryOperator::BinaryOr;
    case TokenKind::XorEqual: return BinaryOperator::BinaryXor;
    case TokenKind::LeftShiftEqual: return BinaryOperator::LogicalShiftLeft;
    case TokenKind::RightShiftEqual: return BinaryOperator::LogicalShiftRight;
    case TokenKind::TripleLeftShiftEqual: return BinaryOperator::ArithmeticShiftLeft;
    case TokenKind::TripleRightShiftEqual: return BinaryOperator::ArithmeticShiftRight;
    default: return std::nullopt;
    }
}

}  // namespace

const Expression& detail::bind_assignment(const AssignmentExpressionSyntax& syntax, const BindContext& ctx) {
    if (!syntax.left() || !syntax.right()) return bad_expr(ctx, &syntax);
    BindContext inner = ctx.with_target(nullptr);
    // The left side is bound first because its type drives the conversion of the right side in
    // both branches.
    const Expression& left = bind_lvalue(*syntax.left(), inner);
    if (left.bad()) return bad_expr(ctx, &syntax, &left);
    // Taken from the syntax kind and not from the operator token, since compound_of gives no value
    // for `<=`.
    bool non_blocking = syntax.kind() == SyntaxKind::NonblockingAssignmentExpression;
    std::optional<BinaryOperator> op = syntax.op() ? compound_of(syntax.op()->kind()) : std::nullopt;
    const TimingControl* timing = syntax.timing() ? &bind_timing_control(*syntax.timing(), inner) : nullptr;
    const Expression* right;
    if (op) {
        // a op= b is a = a op b with `a` evaluated once (IEEE 11.4.1).
        const Expression& lref = ctx.env().make<LValueReferenceExpression>(left.type());
        // No target is passed here, unlike in the plain branch, because the right side is an
        // operand of the binary operation and not the value being assigned.
        const Expression& rhs = bind_operand(*syntax.right(), inner);
        if (rhs.bad()) return bad_expr(ctx, &syntax, &rhs);
        const Expression& bin = make_binary(*op, lref, rhs, nullptr, inner);
        if (bin.bad()) return bad_expr(ctx, &syntax, &bin);
        // The operation has no syntax of its own in the source, so it gets the range of the whole
        // assignment.
        mut(bin).set_syntax(nullptr, range_of(&syntax));
        // The operation may be wider than the left side: for a byte `b`, `b += 1` adds at 32 bits
        // because of the literal, and the sum is then converted back to byte.
        right = &convert_assignment(bin, left.type(), inner);
    } else {
        // The left type as target lets an untyped assignment pattern stand on the right side of a
        // plain assignment.
        const Expression& rhs = bind_operand(*syntax.right(), inner.with_target(&left.type()));
        right = &convert_assignment(rhs, left.type(), inner);
    }
    if (right->bad()) return bad_expr(ctx, &syntax, right);
    // The assignment is itself an expression with the left side's type; `op` stays empty for plain
    // assignments and `timing` is null without an intra-assignment control.
    return ctx.env().make<AssignmentExpression>(left.type(), op, non_blocking, left, *right, timing, &syntax,
                                                range_of(&syntax));
}

}  // namespace korvel::sv
