/*
 * Formats constant arguments as display text and reports the elaboration-time severity tasks.
 * report_elab_system_task binds the task's arguments in a constant context and passes them to
 * format_constant_message. That function evaluates them in order and gives format_values two
 * parallel lists, values and types. A failure comes back as nullopt, and the task's diagnostic is
 * then added without message text.
 */
#include "sv/eval/message_format.hpp"

#include <cstdio>

#include "sv/binding/binder.hpp"
#include "sv/eval/constant_evaluator.hpp"
#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_nodes.hpp"

namespace korvel::sv {

std::optional<std::string> format_constant_message(std::span<const Expression* const> args, const BindContext& context) {
    std::vector<ConstantValue> values;
    std::vector<const Type*> types;
    for (const Expression* a : args) {
        // An empty argument becomes an empty string of string type, so both lists keep one entry
        // per argument and stay aligned.
        if (a->kind == ExpressionKind::EmptyArgument) {
            values.emplace_back(std::string());
            types.push_back(&context.types().string_type());
            continue;
        }
        ConstantValue v;
        // A string literal is taken as text and paired with the string type below, not with the
        // literal's own type.
        if (a->kind == ExpressionKind::StringLiteral) v = ConstantValue(a->as<StringLiteral>().value());
        else v = evaluate_constant(*a, context);
        // One bad value gives up the whole message; evaluate_constant has already reported the
        // reason.
        if (v.bad()) return std::nullopt;
        values.push_back(std::move(v));
        types.push_back(a->kind == ExpressionKind::StringLiteral ? &context.types().string_type() : &a->type());
    }
    return format_values(values, types);
}

void report_elab_system_task(const ElabSystemTaskSyntax& syntax, const BindContext& context) {
    std::string_view name = syntax.name() ? syntax.name()->value_text() : std::string_view();
    DiagCode code = name == "$fatal"     ? DiagCode::FatalTask
                    : name == "$error"   ? DiagCode::ErrorTask
                    : name == "$warning" ? DiagCode::WarningTask
                                         : DiagCode::InfoTask;
    BindContext ctx = context.with_flags(BindFlags::Constant);
    std::vector<const Expression*> args;
    if (const ArgumentListSyntax* list = syntax.arguments(); list && list->parameters()) {
        for (size_t i = 0; i < list->parameters()->element_count(); ++i) {
            auto* o = list->parameters()->element_node(i) ? list->parameters()->element_node(i)->as_if<OrderedArgumentSyntax>()
                                                          : nullptr;
            if (!o || !o->expr()) continue;
            args.push_back(&bind_expression(*o->expr(), ctx));
        }
    }
    // A view over args, so dropping the finish number only moves its start: $fatal(1, "x") leaves
    // "x". A leading string literal stays even when its type is integral.
    std::span<const Expression* const> message(args);
    // $fatal(finish_number, ...): the number is not part of the message.
    if (code == DiagCode::FatalTask && !message.empty() && message[0]->type().is_integral() &&
        message[0]->kind != ExpressionKind::StringLiteral)
        message = message.subspan(1);
    std::string text;
    if (!message.empty()) {
        auto formatted = format_constant_message(message, ctx);
        if (formatted) text = ": " + *formatted;
    }
    // Without a name the whole item's range is used, and an invalid range falls back to a default
    // location.
    SourceRange where = syntax.name() ? syntax.name()->range() : syntax.source_range();
    auto& d = where.valid() ? context.diags().add(code, where) : context.diags().add(code, SourceLocation());
    d << text;
}

}  // namespace korvel::sv
