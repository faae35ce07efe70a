/*
 * Builds the text that says why a value or store cannot be written as C++, and throws it as an
 * UncoveredExpression. The two reason functions probe the tree by asking the emitter for the value
 * of one operand after another, then pass the node they settle on to describe. Their result has
 * the form that fail expects as its reason. Nothing is kept between calls.
 */
#include "codegen/expressions/uncovered_expression.hpp"

#include "codegen/expressions/expression_emitter.hpp"

namespace korvel::codegen::uncovered {

namespace {

const char* kind_name(ir::ExprKind kind) {
    // Indexed by the numeric value of ir::ExprKind, so the order here must follow the enum: the
    // name at index 3, "Signal", is printed for the kind whose value is 3. A kind past the end
    // gives "?".
    static const char* const kNames[] = {"Constant", "RealConstant", "StringConstant", "Signal",  "Unary",
                                         "Binary",   "Ternary",      "BitSelect",      "PartSelect",
                                         "IndexedSelect", "ElementSelect", "Concat",   "Replicate", "Convert",
                                         "Call",     "Streaming",    "Inside",         "Range",   "Pattern",
                                         "Member",   "Assign"};
    const auto k = static_cast<size_t>(kind);
    return k < sizeof(kNames) / sizeof(kNames[0]) ? kNames[k] : "?";
}

const char* type_name(ir::ValueType type) {
    switch (type) {
        case ir::ValueType::Integral: return "Integral";
        case ir::ValueType::Real: return "Real";
        case ir::ValueType::String: return "String";
        default: return "Other";
    }
}

bool has_value(ir::ValueType type) { return type != ir::ValueType::Other; }

// The deepest node on the first path of operands that the emitter cannot write.
const ir::Expr& innermost_uncovered(const ExpressionEmitter& emitter, const ir::Expr& e) {
    // Null operands and those of type Other are passed over, so neither gets the blame. When no
    // remaining operand fails, the node itself is the answer.
    for (const ir::ExprPtr& operand : e.operands)
        if (operand && has_value(operand->type) && !emitter.value(*operand))
            return innermost_uncovered(emitter, *operand);
    return e;
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\t' || c == '\r') ? ' ' : c;
    return out;
}

std::string describe(const ir::Expr& node) {
    std::string out = std::string(kind_name(node.kind)) + " " + type_name(node.type);
    if (node.kind == ir::ExprKind::Unary) out += std::string(" ") + ir::operator_text(node.unary_op);
    if (node.kind == ir::ExprKind::Binary) out += std::string(" ") + ir::operator_text(node.binary_op);
    // Searching backwards from position 0 matches only a leading "$", so system calls keep their
    // name and other calls read "routine".
    if (node.kind == ir::ExprKind::Call) out += " " + (node.name.rfind('$', 0) == 0 ? node.name : "routine");
    return out;
}

std::string value_reason(const ir::Expr* tree, const ExpressionEmitter& emitter) {
    return tree ? describe(innermost_uncovered(emitter, *tree)) : "no tree";
}

std::string store_reason(const ir::Expr* lhs, const ir::Expr* rhs, const ExpressionEmitter& emitter) {
    if (!lhs || !rhs) return "no tree";
    // The right side is blamed first. One of type Other is not put to the emitter, so the target
    // is described instead.
    if (has_value(rhs->type) && !emitter.value(*rhs)) return value_reason(rhs, emitter);
    return "target " + describe(*lhs);
}

void fail(std::string_view place, std::string_view site, std::string_view reason, std::string_view text) {
    throw UncoveredExpression(std::string(place) + ": internal error: no C++ form for the " + std::string(site) +
                              " '" + one_line(text) + "' (" + std::string(reason) + ")");
}

}  // namespace korvel::codegen::uncovered
