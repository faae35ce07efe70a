/*
 * Turns bound calls into Call nodes of the typed expression tree. A node typed from the call's
 * result comes first, then its operands are added in argument order, mostly through the `build`
 * callback that leads back into the tree builder. User calls that write arguments back, pass them
 * whole or take unpacked arrays get their operands from the argument trees instead. One argument
 * that cannot be represented makes the whole call null, so a partial operand list is not returned
 * as a result.
 */
#include "frontend/expression_tree_calls.hpp"
#include "frontend/expression_tree_structs.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "frontend/conversion_context.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/routine_arguments.hpp"
#include "sv/binding/bind_context.hpp"
#include "sv/types/array_types.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Run-time system functions and their argument counts.
struct SystemFunction {
    std::string_view name;
    size_t arguments;
};

// A call must match both the name, with its `$`, and the argument count: `$time` is accepted with
// no arguments, `$clog2` with exactly one. The array size has to follow the number of entries,
// since unfilled slots would hold an empty name.
constexpr std::array<SystemFunction, 14> kRunTimeFunctions{{
    {"$clog2", 1}, {"$countones", 1}, {"$onehot", 1}, {"$onehot0", 1}, {"$isunknown", 1}, {"$rtoi", 1},
    {"$itor", 1}, {"$realtobits", 1}, {"$bitstoreal", 1}, {"$shortrealtobits", 1}, {"$bitstoshortreal", 1},
    {"$time", 0}, {"$stime", 0}, {"$realtime", 0},
}};

// The returned pointer refers to the constant table, so it stays valid after the call; null means
// the name is not listed.
const SystemFunction* run_time_function(std::string_view name) {
    for (const SystemFunction& f : kRunTimeFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace

std::shared_ptr<ir::Expr> call_node(const Type& declared, std::string name, bool allow_string) {
    const Type& type = declared.get_canonical_type();
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Call;
    e->name = std::move(name);
    // Every floating result becomes a 64-bit signed two-state Real, whatever the width of the
    // declared type.
    if (type.is_floating()) {
        e->type = ir::ValueType::Real;
        e->width = 64;
        e->is_signed = true;
        e->two_state = true;
    } else if (type.is_integral()) {
        // The value type keeps the node's default here; only the size, sign and state count come
        // from the canonical type, so a typedef gives the same node as the type it names.
        e->width = type.get_bit_width();
        e->is_signed = type.is_signed();
        e->two_state = !type.is_four_state();
    } else if (allow_string && type.is_string()) {
        e->type = ir::ValueType::String;
    } else {
        return nullptr;
    }
    return e;
}

ir::ExprPtr build_system_call(ConversionContext& context, const CallExpression& call, const BuildTree& build) {
    const SystemFunction* function = run_time_function(call.get_subroutine_name());
    if (!function || call.arguments().size() != function->arguments) return nullptr;
    std::shared_ptr<ir::Expr> e = call_node(call.type(), std::string(function->name));
    if (!e) return nullptr;
    for (const Expression* argument : call.arguments()) {
        ir::ExprPtr built = argument ? build(*argument) : nullptr;
        // Only integral and real operands pass, so a string or a whole unpacked array rejects the
        // call.
        if (!built || (built->type != ir::ValueType::Integral && built->type != ir::ValueType::Real)) return nullptr;
        e->operands.push_back(std::move(built));
    }
    return e;
}

ir::ExprPtr build_user_call(ConversionContext& context, const CallExpression& call, std::shared_ptr<ir::Expr> node,
                            const BuildTree& build) {
    const SubroutineInfo* info = call.subroutine();
    // Method calls on an object and tasks are turned away before the node is touched. Past this
    // point `node` is filled in place, so after a null result it may already hold a name and some
    // operands.
    if (!info || call.this_object() || call.get_subroutine_kind() != SubroutineKind::Function) return nullptr;
    // A DPI import is a C function of one global name; others are generated under C++-safe
    // names, package functions prefixed with their package.
    node->name = info->is_dpi_import ? std::string(call.get_subroutine_name()) : cpp_safe_name(call.get_subroutine_name());
    // For example, function `f` of package `pkg` becomes `pkg_f`, provided `cpp_safe_name` leaves
    // `f` as it is. A DPI import skips this step because its C name must stay unprefixed.
    if (!info->is_dpi_import && !info->package_name.empty()) node->name = fmt::format("{}_{}", info->package_name, node->name);
    if (info->is_dpi_import) node->text_form = ir::TextForm::DpiCall;
    // Output and inout arguments are copied out when the function returns. A DPI import
    // also takes string arguments, which its wrapper passes to C as const char*, and open
    // arrays, which are passed whole.
    const bool writes = std::any_of(info->arguments.begin(), info->arguments.end(),
                                    [](const SubroutineArgument& a) { return a.direction != FormalDirection::In; });
    const bool passed_whole =
        info->is_dpi_import &&
        std::any_of(info->arguments.begin(), info->arguments.end(), [](const SubroutineArgument& a) {
            if (!a.type) return false;
            const Type& t = a.type->get_canonical_type();
            return t.is_string() || t.as_if<DpiOpenArrayType>() != nullptr;
        });
    // Unpacked arrays passed by value are copied into vectors of the formal's shape.
    const bool arrays = !info->is_dpi_import &&
                        std::any_of(info->arguments.begin(), info->arguments.end(), [](const SubroutineArgument& a) {
                            return a.type && a.type->get_canonical_type().is_fixed_size_unpacked_array();
                        });
    // One formal that needs special handling sends all the arguments down this path, which keeps
    // the operands in a single list and order.
    if (writes || passed_whole || arrays) {
        const std::vector<ir::CallArgument> arguments = build_argument_trees(context, call, *info);
        // An empty list can only mean failure here: each of the three flags needs at least one
        // formal, so a function without arguments does not enter this branch.
        if (arguments.empty()) return nullptr;
        for (const ir::CallArgument& argument : arguments) {
            ir::ExprPtr operand = argument_operand(argument);
            if (!operand) return nullptr;
            node->operands.push_back(std::move(operand));
        }
        return node;
    }
    // Plain by-value arguments. A call without arguments skips the loop and returns the node with
    // no operands.
    for (const Expression* argument : call.arguments()) {
        // Structs other than those stored as one vector are not values of the argument proxy.
        if (!argument || (argument->type().get_canonical_type().is_unpacked_struct() &&
                          !is_vector_struct(argument->type())))
            return nullptr;
        ir::ExprPtr built = build(*argument);
        if (!built || built->type == ir::ValueType::Other || built->type == ir::ValueType::String) return nullptr;
        node->operands.push_back(std::move(built));
    }
    return node;
}

}  // namespace korvel::frontend
