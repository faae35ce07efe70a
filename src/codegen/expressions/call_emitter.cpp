// Calls of the typed expression tree: run-time system functions over the helpers of
// korvel/core/value4_system_functions.hpp, and user functions through the resolver, whose
// arguments convert to the C++ types of the callee's formals.

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "codegen/expressions/expression_emitter.hpp"

namespace korvel::codegen {

namespace {

// A system function with an integral argument or result: its runtime helper and the width
// of the helper's result.
struct SystemHelper {
    std::string_view name;
    std::string_view helper;
    uint32_t width;
};

constexpr std::array<SystemHelper, 6> kIntegralHelpers{{
    {"$clog2", "core::ex::clog2", 32},
    {"$countones", "core::ex::countones", 32},
    {"$onehot", "core::ex::onehot", 1},
    {"$onehot0", "core::ex::onehot0", 1},
    {"$isunknown", "core::ex::isunknown", 1},
    {"$rtoi", "core::ex::rtoi", 32},
}};

const SystemHelper* integral_helper(std::string_view name) {
    for (const SystemHelper& h : kIntegralHelpers)
        if (h.name == name) return &h;
    return nullptr;
}

}  // namespace

bool ExpressionEmitter::is_system_call(const ir::Expr& e) { return e.kind == ir::ExprKind::Call && !e.name.empty() && e.name[0] == '$'; }

std::string ExpressionEmitter::argument(const ir::Expr& e, ir::ValueType type) const {
    if (e.type != type) throw NotCovered{};
    return type == ir::ValueType::Real ? real(e) : integral(e);
}

std::string ExpressionEmitter::system_call(const ir::Expr& e) const {
    const std::string_view name = e.name;
    if (e.type == ir::ValueType::Real) {
        if (name == "$realtime") return "get_sim_realtime()";
        if (name == "$itor") {
            const ir::Expr& from = *e.operands.at(0);
            return fmt::format("core::ex::to_real({}, {})", argument(from, ir::ValueType::Integral),
                               from.is_signed ? "true" : "false");
        }
        if (name == "$bitstoreal")
            return fmt::format("core::ex::bitstoreal({})", argument(*e.operands.at(0), ir::ValueType::Integral));
        throw NotCovered{};
    }
    std::string text;
    uint32_t width = 0;
    if (const SystemHelper* helper = integral_helper(name)) {
        const ir::ValueType operand = name == "$rtoi" ? ir::ValueType::Real : ir::ValueType::Integral;
        text = fmt::format("{}({})", helper->helper, argument(*e.operands.at(0), operand));
        width = helper->width;
    } else if (name == "$realtobits") {
        text = fmt::format("core::ex::realtobits({})", argument(*e.operands.at(0), ir::ValueType::Real));
        width = 64;
    } else if (name == "$time" || name == "$stime") {
        width = name == "$time" ? 64 : 32;
        text = fmt::format("core::Value4({}, static_cast<uint64_t>(get_sim_time()))", width);
    } else {
        throw NotCovered{};
    }
    return width == e.width ? text : fmt::format("core::ex::v({}, {})", text, e.width);
}

std::string ExpressionEmitter::call(const ir::Expr& e) const {
    std::optional<std::string> callee = resolver_(e);
    if (!callee) throw NotCovered{};
    std::string arguments;
    for (const ir::ExprPtr& argument : e.operands) {
        if (!arguments.empty()) arguments += ", ";
        arguments += argument->type == ir::ValueType::Real ? real(*argument)
                                                            : "core::ex::Arg{" + integral(*argument) + "}";
    }
    return *callee + "(" + arguments + ")";
}

}  // namespace korvel::codegen
