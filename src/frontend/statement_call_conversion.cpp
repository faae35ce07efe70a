// Calls used as statements: the memory-file system tasks and user tasks and functions. User
// subroutine arguments are carried as their source text (the statement emitter renders them in
// the callee's context); arguments of DPI imports get the suffix that turns a four-state value
// into its C form. Other system tasks are left out, each with one warning per module.
#include <algorithm>
#include <cctype>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/conversion_state.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/expression_tree_strings.hpp"
#include "frontend/routine_arguments.hpp"
#include "frontend/statement_converter.hpp"
#include "sv/binding/bind_context.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// `text` without the characters of `chars` at both ends; a text made only of them is kept.
std::string trim(const std::string& text, std::string_view chars) {
    const size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) return text;
    const size_t last = text.find_last_not_of(chars);
    return text.substr(first, last - first + 1);
}

constexpr std::string_view kBlanks = " \t\n\r";
constexpr std::string_view kBlanksAndCommas = " \t\n\r,";

// The argument nodes of the call's written argument list, or null when the call was not written
// as an invocation with an argument list.
const SyntaxListSyntax* written_arguments(const CallExpression& call, bool& has_list) {
    has_list = false;
    const SyntaxNode* syntax = call.syntax();
    if (!syntax) return nullptr;
    auto* invocation = syntax->as_if<InvocationExpressionSyntax>();
    if (!invocation || !invocation->arguments()) return nullptr;
    has_list = true;
    return invocation->arguments()->parameters();
}

// Source text of one written argument: a positional argument's expression trimmed of blanks,
// any other argument form trimmed of blanks and commas.
std::string written_argument_text(const SyntaxNode& argument) {
    if (auto* ordered = argument.as_if<OrderedArgumentSyntax>()) {
        if (ordered->expr()) return trim(ordered->expr()->to_string(), kBlanks);
    }
    return trim(argument.to_string(), kBlanksAndCommas);
}

bool is_memory_file_task(std::string_view name) {
    return name == "$readmemb" || name == "$readmemh" || name == "$writememb" || name == "$writememh";
}

// The trees of a memory-file task's arguments, all read when the task starts: the file name
// as a string, the memory and the optional start and end addresses; none when one is not
// covered.
std::vector<ir::CallArgument> memory_file_arguments(ConversionContext& context, const CallExpression& call) {
    const auto build = [&context](const Expression& operand) { return build_expression_tree(context, operand); };
    std::vector<ir::CallArgument> out;
    for (const Expression* argument : call.arguments()) {
        ir::CallArgument arg;
        if (argument) arg.value = out.empty() ? build_string_operand(context, *argument, build) : build(*argument);
        if (!arg.value) return {};
        out.push_back(std::move(arg));
    }
    return out;
}

std::unique_ptr<ir::Statement> memory_file_task(ConversionContext& context, const CallExpression& call,
                                                std::string_view name) {
    bool has_list = false;
    const SyntaxListSyntax* written = written_arguments(call, has_list);
    const size_t written_count = written ? written->element_count() : 0;
    std::vector<std::string> args;
    for (size_t i = 0; i < call.arguments().size(); ++i) {
        const Expression* argument = call.arguments()[i];
        std::string text = argument ? value_text(context, *argument) : std::string("<expr>");
        // An argument without a text rule is carried as its source text instead.
        if (text == "<expr>" && i < written_count && written->element_node(i))
            text = trim(written->element_node(i)->to_string(), kBlanksAndCommas);
        args.push_back(std::move(text));
    }
    auto statement = std::make_unique<ir::TaskCallStatement>(std::string(name), std::move(args));
    statement->arg_trees = memory_file_arguments(context, call);
    return statement;
}

// The suffix that turns a four-state value into its C form for a DPI argument.
std::string dpi_suffix(const Expression& argument) {
    const Type& type = strip_conversions(argument).type().get_canonical_type();
    if (type.is_scalar()) return ".to_svLogic()";
    if (!type.is_integral() || !type.is_four_state()) return {};
    const uint32_t width = type.get_bit_width();
    if (width == 1) return ".to_svLogic()";
    if (width <= 64) return ".to_uint64()";
    return {};
}

// Appends a DPI suffix to a written argument. A suffix binds to the last operand only, so a
// written argument that is more than a plain name is put in parentheses first.
std::string with_suffix(const std::string& text, const std::string& suffix) {
    if (suffix.empty()) return text;
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
    });
    if (plain) return text + suffix;
    return "(" + text + ")" + suffix;
}

std::vector<std::string> dpi_arguments(ConversionContext& context, const CallExpression& call,
                                       const SubroutineInfo& info) {
    std::vector<std::string> args;
    const auto bound = call.arguments();
    bool has_list = false;
    const SyntaxListSyntax* written = written_arguments(call, has_list);
    if (!has_list) {
        for (const Expression* argument : bound) {
            if (!argument) continue;
            args.push_back(value_text(context, *argument) + dpi_suffix(*argument));
        }
        return args;
    }
    for (size_t i = 0; written && i < written->element_count(); ++i) {
        const SyntaxNode* node = written->element_node(i);
        std::string text = node ? trim(node->to_string(), kBlanksAndCommas) : std::string();
        const bool input = i < info.arguments.size() && info.arguments[i].direction == FormalDirection::In;
        if (input && i < bound.size() && bound[i]) text = with_suffix(text, dpi_suffix(*bound[i]));
        args.push_back(std::move(text));
    }
    return args;
}

std::vector<std::string> user_arguments(ConversionContext& context, const CallExpression& call) {
    std::vector<std::string> args;
    bool has_list = false;
    const SyntaxListSyntax* written = written_arguments(call, has_list);
    if (!has_list) {
        for (const Expression* argument : call.arguments()) {
            if (argument) args.push_back(value_text(context, *argument));
        }
        return args;
    }
    for (size_t i = 0; written && i < written->element_count(); ++i) {
        const SyntaxNode* node = written->element_node(i);
        args.push_back(node ? written_argument_text(*node) : std::string());
    }
    return args;
}

// "file:line: " of the call as written (a call inside a macro: where the macro is used), or
// nothing when it has no location.
std::string written_place(ConversionContext& context, const CallExpression& call) {
    SourceLocation location = call.source_range().start;
    const SourceManager* source_manager = context.source_manager();
    if (!source_manager || !location.valid()) return {};
    if (source_manager->is_macro_location(location)) location = source_manager->get_fully_expanded_location(location);
    if (!location.valid()) return {};
    return std::string(source_manager->get_file_name(location)) + ":" +
           std::to_string(source_manager->get_line_number(location)) + ": ";
}

// The conversion leaves out the system tasks it does not model; the user hears of each task
// once per module, at its first call.
void report_dropped_system_task(ConversionContext& context, const CallExpression& call, std::string_view name) {
    if (!context.reported_dropped_tasks.emplace(context.current_module_name, std::string(name)).second) return;
    std::cerr << "Warning: " << written_place(context, call) << name << " is not simulated (its calls";
    if (!context.current_module_name.empty()) std::cerr << " in module '" << context.current_module_name << "'";
    std::cerr << " are left out)" << std::endl;
}

// `s.itoa(v)`, `s.putc(i, c)`, ...: the blocking assignment of the string's new value.
std::unique_ptr<ir::Statement> string_mutation(ConversionContext& context, const CallExpression& call) {
    if (call.arguments().empty() || !call.arguments()[0]) return nullptr;
    const Expression& object = *call.arguments()[0];
    ir::ExprPtr value = build_string_mutation(
        context, call, [&context](const Expression& operand) { return build_expression_tree(context, operand); });
    ir::ExprPtr target = value ? build_target_tree(context, object) : nullptr;
    if (!target) return nullptr;
    auto statement = std::make_unique<ir::BlockingAssignment>(target_text(context, object, target), ir::to_text(*value));
    statement->lhs_tree = std::move(target);
    statement->rhs_tree = std::move(value);
    return statement;
}

}  // namespace

std::unique_ptr<ir::Statement> convert_call_statement(ConversionContext& context, const CallExpression& call) {
    if (call.is_system_call()) {
        const std::string_view name = call.get_subroutine_name();
        if (call.is_method())
            if (std::unique_ptr<ir::Statement> mutation = string_mutation(context, call)) return mutation;
        if (is_memory_file_task(name)) return memory_file_task(context, call, name);
        report_dropped_system_task(context, call, name);
        return nullptr;
    }
    const SubroutineInfo* info = call.subroutine();
    if (!info) return nullptr;
    std::string name = info->is_dpi_import ? std::string(call.get_subroutine_name())
                                           : cpp_safe_name(call.get_subroutine_name());
    if (!info->package_name.empty()) name = std::string(info->package_name) + "_" + name;
    // A routine of a child instance or an interface (`u.t(x)`, `bus.t`) is called on it.
    if (const std::string instance = called_instance_text(call); !instance.empty()) name = instance + "." + name;
    std::vector<std::string> args = info->is_dpi_import ? dpi_arguments(context, call, *info) : user_arguments(context, call);
    std::vector<ir::CallArgument> trees;
    if (!call.this_object()) trees = build_argument_trees(context, call, *info);
    if (info->kind == SubroutineKind::Task) {
        auto statement = std::make_unique<ir::TaskCallStatement>(std::move(name), std::move(args));
        statement->arg_trees = std::move(trees);
        return statement;
    }
    auto statement = std::make_unique<ir::FunctionCallStatement>(std::move(name), std::move(args));
    statement->arg_trees = std::move(trees);
    return statement;
}

}  // namespace korvel::frontend
