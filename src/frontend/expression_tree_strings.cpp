/*
 * Turns string expressions of the bound syntax tree into ir::Expr nodes, recursing into operands
 * through the caller's `build` callback. Each builder checks the shape of its input first, then
 * builds the operands in source order and checks the value type of each before appending it. A
 * null result means the expression has no tree here: one operand that fails makes the whole node
 * null, so no partly filled node gets out. Two constant tables decide which method names are
 * accepted and how many arguments they take. No state is kept between calls.
 */
#include "frontend/expression_tree_strings.hpp"

#include <array>
#include <memory>
#include <string_view>
#include <utility>
#include "frontend/conversion_context.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Returns the node through a non-const pointer so that the builders can still set its name, count
// and operands before handing it out.
std::shared_ptr<ir::Expr> string_node(ir::ExprKind kind) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->type = ir::ValueType::String;
    return e;
}

// The methods of a string that return a value, with their argument counts (the string
// itself not counted).
struct StringMethod {
    std::string_view name;
    std::size_t arguments;
};

constexpr std::array<StringMethod, 12> kValueMethods{{
    {"len", 0}, {"getc", 1}, {"toupper", 0}, {"tolower", 0}, {"compare", 1}, {"icompare", 1}, {"substr", 2},
    {"atoi", 0}, {"atohex", 0}, {"atooct", 0}, {"atobin", 0}, {"atoreal", 0},
}};

constexpr std::array<StringMethod, 6> kMutations{{
    {"putc", 2}, {"itoa", 1}, {"hextoa", 1}, {"octtoa", 1}, {"bintoa", 1}, {"realtoa", 1},
}};

// A template because the two tables differ in length. The result points into a table with static
// lifetime, so callers may keep it; an unlisted name gives null.
template <std::size_t N>
const StringMethod* find_method(const std::array<StringMethod, N>& methods, std::string_view name) {
    for (const StringMethod& m : methods)
        if (m.name == name) return &m;
    return nullptr;
}

const StringMethod* value_method(std::string_view name) { return find_method(kValueMethods, name); }

ir::ExprPtr make_string_node(std::string text) {
    auto e = string_node(ir::ExprKind::StringConstant);
    e->name = std::move(text);
    return e;
}

// An argument that the method takes as a string: a literal keeps its characters, another
// integral value converts (IEEE 1800 6.16).
ir::ExprPtr string_operand(ConversionContext& context, const Expression& argument, const BuildTree& build) {
    // Looks through conversions wrapped around the argument, since a literal converted to another
    // type would otherwise no longer be recognised as one.
    const Expression* inner = &argument;
    while (const auto* conversion = inner->as_if<ConversionExpression>()) inner = &conversion->operand();
    if (const auto* literal = inner->as_if<StringLiteral>()) return make_string_node(literal->value());
    ir::ExprPtr built = build(argument);
    // A null, real or string result is passed on unchanged, so the caller still has to check the
    // type. Only integral values get a Convert node.
    if (!built || built->type != ir::ValueType::Integral) return built;
    auto e = string_node(ir::ExprKind::Convert);
    e->operands.push_back(std::move(built));
    return e;
}

}  // namespace

ir::ExprPtr make_string_constant(std::string text) { return make_string_node(std::move(text)); }

ir::ExprPtr build_string_operand(ConversionContext& context, const Expression& argument, const BuildTree& build) {
    return string_operand(context, argument, build);
}

ir::ExprPtr build_string_concat(ConversionContext& context, const ConcatenationExpression& concat,
                                const BuildTree& build) {
    auto e = string_node(ir::ExprKind::Concat);
    for (const Expression* operand : concat.operands()) {
        ir::ExprPtr built = operand ? build(*operand) : nullptr;
        // There is no implicit conversion here: in {s, v} with an integral v, the whole
        // concatenation is given up.
        if (!built || built->type != ir::ValueType::String) return nullptr;
        e->operands.push_back(std::move(built));
    }
    // With no operands the result is a constant of empty text rather than a Concat node without
    // operands.
    return e->operands.empty() ? make_string_constant("") : e;
}

ir::ExprPtr build_string_replication(const ir::ExprPtr& operand, int64_t count) {
    // A count of zero is accepted and kept as a Replicate node with count 0; only negative counts
    // are refused.
    if (!operand || operand->type != ir::ValueType::String || count < 0) return nullptr;
    auto e = string_node(ir::ExprKind::Replicate);
    e->count = static_cast<uint32_t>(count);
    e->operands.push_back(operand);
    return e;
}

ir::ExprPtr build_string_method(ConversionContext& context, const CallExpression& call, const BuildTree& build) {
    const StringMethod* method = value_method(call.get_subroutine_name());
    const auto arguments = call.arguments();
    // The call lists the string itself as argument 0, hence the extra one: substr has 2 in the
    // table and needs 3 here. The size test comes before arguments[0] is read, so an empty list is
    // never indexed.
    if (!method || arguments.size() != method->arguments + 1 || !arguments[0] ||
        !arguments[0]->type().get_canonical_type().is_string())
        return nullptr;
    std::shared_ptr<ir::Expr> e = call_node(call.type(), "." + std::string(method->name), true);
    if (!e) return nullptr;
    // These two take a string as their second operand; the other methods with arguments take
    // integral ones.
    const bool strings = method->name == "compare" || method->name == "icompare";
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        // For s.compare("ab"), k = 0 goes through `build` and must already be a string, while k =
        // 1 goes through string_operand and becomes a StringConstant.
        ir::ExprPtr built =
            arguments[k] ? (k > 0 && strings ? string_operand(context, *arguments[k], build) : build(*arguments[k]))
                         : nullptr;
        // The string, then integral indices or (compare) another string.
        if (!built || ((k == 0 || strings) && built->type != ir::ValueType::String) ||
            (k > 0 && !strings && built->type != ir::ValueType::Integral))
            return nullptr;
        e->operands.push_back(std::move(built));
    }
    return e;
}

ir::ExprPtr build_string_mutation(ConversionContext& context, const CallExpression& call, const BuildTree& build) {
    const StringMethod* method = find_method(kMutations, call.get_subroutine_name());
    const auto arguments = call.arguments();
    if (!method || arguments.size() != method->arguments + 1) return nullptr;
    auto e = string_node(ir::ExprKind::Call);
    e->name = "." + std::string(method->name);
    // The type required of every argument after the string: realtoa alone takes a real value.
    const ir::ValueType value = method->name == "realtoa" ? ir::ValueType::Real : ir::ValueType::Integral;
    for (std::size_t k = 0; k < arguments.size(); ++k) {
        ir::ExprPtr built = arguments[k] ? build(*arguments[k]) : nullptr;
        if (!built || built->type != (k == 0 ? ir::ValueType::String : value)) return nullptr;
        e->operands.push_back(std::move(built));
    }
    return e;
}

ir::ExprPtr build_sformatf(ConversionContext& context, const CallExpression& call, const BuildTree& build) {
    const auto arguments = call.arguments();
    if (arguments.empty() || !arguments[0]) return nullptr;
    // The format may be wrapped in conversions; the literal or constant is looked for underneath
    // them.
    const Expression* first = arguments[0];
    while (const auto* conversion = first->as_if<ConversionExpression>()) first = &conversion->operand();
    const ConstantValue* format = first->get_constant();
    std::string text;
    if (const auto* literal = first->as_if<StringLiteral>()) text = literal->value();
    else if (format && format->is_string()) text = format->str();
    else return nullptr;
    std::shared_ptr<ir::Expr> e = call_node(call.type(), "$sformatf", true);
    if (!e || e->type != ir::ValueType::String) return nullptr;
    e->operands.push_back(make_string_constant(std::move(text)));
    // Starts at 1 because the format has already been added as operand 0, from its text and not
    // through `build`.
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        ir::ExprPtr built = arguments[k] ? build(*arguments[k]) : nullptr;
        if (!built || built->type == ir::ValueType::Other) return nullptr;
        e->operands.push_back(std::move(built));
    }
    return e;
}

}  // namespace korvel::frontend
