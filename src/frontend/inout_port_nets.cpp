#include "frontend/inout_port_nets.hpp"

#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "korvel/ir/expression.hpp"

namespace korvel::frontend {

namespace {

const std::string kDriverSuffix = "__drv";

using PortKey = std::pair<std::string, std::string>;  // (definition name, port name)

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Calls `visit(start, length)` for every name of a target text that names a whole target or
// the signal of a select: outside brackets and not a member after a dot.
void for_each_target_name(const std::string& target, const std::function<void(size_t, size_t)>& visit) {
    int depth = 0;
    for (size_t i = 0; i < target.size();) {
        const char c = target[i];
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (!is_name_char(c) || std::isdigit(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < target.size() && is_name_char(target[end])) ++end;
        if (depth == 0 && (i == 0 || target[i - 1] != '.')) visit(i, end - i);
        i = end;
    }
}

bool drives(const ir::Module& module, const std::string& port) {
    for (const auto& assign : module.continuous_assigns) {
        bool found = false;
        for_each_target_name(assign.lhs, [&](size_t at, size_t length) {
            found = found || (length == port.size() && assign.lhs.compare(at, length, port) == 0);
        });
        if (found) return true;
    }
    return false;
}

// The module's drivers of `port` drive port + suffix, a net of the port's shape.
// The target tree with every whole target or selected target named `port` renamed to
// `driver` (indexes are reads and keep their names); the same tree when nothing changes.
ir::ExprPtr rename_target(const ir::ExprPtr& target, const std::string& port, const std::string& driver) {
    if (!target) return target;
    if (target->kind == ir::ExprKind::Signal) {
        if (target->name != port) return target;
        auto renamed = std::make_shared<ir::Expr>(*target);
        renamed->name = driver;
        return renamed;
    }
    const bool all_targets = target->kind == ir::ExprKind::Concat;
    const bool selects = target->kind == ir::ExprKind::BitSelect || target->kind == ir::ExprKind::PartSelect ||
                         target->kind == ir::ExprKind::IndexedSelect || target->kind == ir::ExprKind::ElementSelect ||
                         target->kind == ir::ExprKind::Member;
    if ((!all_targets && !selects) || target->operands.empty()) return target;
    auto renamed = std::make_shared<ir::Expr>(*target);
    bool changed = false;
    for (size_t i = 0; i < renamed->operands.size() && (all_targets || i == 0); ++i) {
        ir::ExprPtr operand = rename_target(renamed->operands[i], port, driver);
        changed = changed || operand != renamed->operands[i];
        renamed->operands[i] = std::move(operand);
    }
    return changed ? renamed : target;
}

void redirect_drivers(ir::Module& module, const std::string& port) {
    const std::string driver = port + kDriverSuffix;
    if (module.find_signal(driver) != nullptr) return;
    const ir::Signal* signal = module.find_signal(port);
    if (signal == nullptr) return;
    ir::Signal net = *signal;
    net.name = driver;
    net.direction = ir::SignalDirection::Internal;
    for (auto& assign : module.continuous_assigns) {
        std::string renamed;
        size_t copied = 0;
        for_each_target_name(assign.lhs, [&](size_t at, size_t length) {
            if (length != port.size() || assign.lhs.compare(at, length, port) != 0) return;
            renamed += assign.lhs.substr(copied, at + length - copied) + kDriverSuffix;
            copied = at + length;
        });
        if (copied != 0) assign.lhs = renamed + assign.lhs.substr(copied);
        assign.lhs_tree = rename_target(assign.lhs_tree, port, driver);
    }
    module.add_signal(std::move(net));
}

ir::ContinuousAssign* find_assign(ir::Module& module, const std::string& lhs, const std::string& rhs) {
    for (auto& assign : module.continuous_assigns)
        if ((lhs.empty() || assign.lhs == lhs) && (rhs.empty() || assign.rhs == rhs)) return &assign;
    return nullptr;
}

bool is_inout_net(const ir::Signal& signal) {
    return signal.direction == ir::SignalDirection::InOut && signal.net_kind != ir::kNetVariable &&
           signal.unpacked_dims.empty();
}

// The parent's side: the copy back from each child's inout port becomes the child's driver
// (or goes when the child drives nothing); returns the ports whose drivers move.
void take_child_drivers(ir::Module& parent, std::set<PortKey>& redirected) {
    for (const auto& child : parent.child_instances) {
        for (const auto& signal : child->signals) {
            if (!is_inout_net(signal)) continue;
            const std::string path = child->name + "." + signal.name;
            if (find_assign(parent, path, "") == nullptr) continue;  // the child does not read the net back
            ir::ContinuousAssign* back = find_assign(parent, "", path);
            if (back == nullptr) continue;
            if (drives(*child, signal.name)) {
                back->rhs = path + kDriverSuffix;
                redirected.emplace(child->definition_name, signal.name);
            } else {
                parent.continuous_assigns.erase(parent.continuous_assigns.begin() +
                                                (back - parent.continuous_assigns.data()));
            }
        }
        take_child_drivers(*child, redirected);
    }
}

void redirect_definitions(ir::Module& module, const std::set<PortKey>& redirected) {
    for (const auto& [definition, port] : redirected)
        if (module.definition_name == definition) redirect_drivers(module, port);
    for (const auto& child : module.child_instances) {
        redirect_definitions(*child, redirected);
        // An instance whose port nobody connects sees its own drivers on the port.
        for (const auto& [definition, port] : redirected) {
            const std::string path = child->name + "." + port;
            const ir::Signal* signal = child->find_signal(port);
            if (child->definition_name == definition && signal != nullptr && find_assign(module, path, "") == nullptr)
                module.add_continuous_assign({path, path + kDriverSuffix, signal->width});
        }
    }
}

}  // namespace

void join_inout_port_nets(std::vector<std::unique_ptr<ir::Module>>& modules) {
    std::set<PortKey> redirected;
    for (auto& module : modules) take_child_drivers(*module, redirected);
    if (redirected.empty()) return;
    for (auto& module : modules) redirect_definitions(*module, redirected);
}

}  // namespace korvel::frontend
