#include "codegen/expressions/text_path_census.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "codegen/expressions/expression_emitter.hpp"

namespace korvel::codegen::census {

namespace {

const char* kind_name(ir::ExprKind kind) {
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
    for (const ir::ExprPtr& operand : e.operands)
        if (operand && has_value(operand->type) && !emitter.value(*operand))
            return innermost_uncovered(emitter, *operand);
    return e;
}

std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\t' || c == '\r') ? ' ' : c;
    return out;
}

}  // namespace

bool enabled() { return std::getenv("KORVEL_TEXT_PATH_LOG") != nullptr; }

std::string describe(const ir::Expr& node) {
    std::string out = std::string(kind_name(node.kind)) + " " + type_name(node.type);
    if (node.kind == ir::ExprKind::Unary) out += std::string(" ") + ir::operator_text(node.unary_op);
    if (node.kind == ir::ExprKind::Binary) out += std::string(" ") + ir::operator_text(node.binary_op);
    if (node.kind == ir::ExprKind::Call) out += " " + (node.name.rfind('$', 0) == 0 ? node.name : "routine");
    return out;
}

void record(std::string_view site, std::string_view reason, std::string_view text) {
    const char* path = std::getenv("KORVEL_TEXT_PATH_LOG");
    if (!path) return;
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    FILE* log = std::fopen(path, "a");
    if (!log) return;
    const std::string line = std::string(site) + "\t" + std::string(reason) + "\t" + one_line(text) + "\n";
    std::fputs(line.c_str(), log);
    std::fclose(log);
}

void record_value(std::string_view site, const ir::Expr* tree, const ExpressionEmitter& emitter,
                  std::string_view text) {
    if (!enabled()) return;
    record(site, tree ? describe(innermost_uncovered(emitter, *tree)) : "no tree", text);
}

void record_store(std::string_view site, const ir::Expr* lhs, const ir::Expr* rhs, const ExpressionEmitter& emitter,
                  std::string_view text) {
    if (!enabled()) return;
    if (!lhs || !rhs) return record(site, "no tree", text);
    if (has_value(rhs->type) && !emitter.value(*rhs)) return record_value(site, rhs, emitter, text);
    record(site, "target " + describe(*lhs), text);
}

}  // namespace korvel::codegen::census
