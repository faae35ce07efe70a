#include "frontend/inout_port_nets.hpp"

#include <algorithm>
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

bool is_select(const ir::Expr& e) {
    return e.kind == ir::ExprKind::BitSelect || e.kind == ir::ExprKind::PartSelect ||
           e.kind == ir::ExprKind::IndexedSelect || e.kind == ir::ExprKind::ElementSelect ||
           e.kind == ir::ExprKind::Member;
}

// True when the target tree writes `port`: as a whole, through a select or as a piece of a
// concatenation (the indexes of selects are reads).
bool writes(const ir::Expr& target, const std::string& port) {
    if (target.kind == ir::ExprKind::Signal) return target.name == port;
    if (target.kind == ir::ExprKind::Concat)
        return std::any_of(target.operands.begin(), target.operands.end(),
                           [&port](const ir::ExprPtr& piece) { return piece && writes(*piece, port); });
    return is_select(target) && !target.operands.empty() && target.operands[0] && writes(*target.operands[0], port);
}

bool drives(const ir::Module& module, const std::string& port) {
    for (const auto& assign : module.continuous_assigns) {
        if (assign.lhs_tree) {
            if (writes(*assign.lhs_tree, port)) return true;
            continue;
        }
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
    const bool selects = is_select(*target);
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

// A tree that only resizes what it reads: a conversion, or a concatenation padding its last
// operand with constant bits on the left.
bool resizes(const ir::Expr& e) {
    if (e.kind == ir::ExprKind::Convert) return e.operands.size() == 1;
    if (e.kind != ir::ExprKind::Concat || e.operands.size() != 2 || !e.operands[0]) return false;
    return e.operands[0]->kind == ir::ExprKind::Constant;
}

// The signal a tree reads or writes as a whole: a Signal node, possibly resized.
const ir::Expr* whole_signal(const ir::ExprPtr& tree) {
    const ir::Expr* e = tree.get();
    while (e != nullptr && resizes(*e)) e = e->operands.back().get();
    return e != nullptr && e->kind == ir::ExprKind::Signal ? e : nullptr;
}

// True when `tree` is the signal `name` as a whole; a side without a tree is matched by its text.
bool is_signal(const ir::ExprPtr& tree, const std::string& text, const std::string& name) {
    if (!tree) return text == name;
    const ir::Expr* signal = whole_signal(tree);
    return signal != nullptr && signal->name == name;
}

// The port connection that copies the net into `path` (the child's port).
const ir::ContinuousAssign* find_copy_in(const ir::Module& module, const std::string& path) {
    for (const auto& assign : module.continuous_assigns)
        if (is_signal(assign.lhs_tree, assign.lhs, path)) return &assign;
    return nullptr;
}

// The port connection that copies `path` (the child's port) back onto the net.
ir::ContinuousAssign* find_copy_back(ir::Module& module, const std::string& path) {
    for (auto& assign : module.continuous_assigns)
        if (is_signal(assign.rhs_tree, assign.rhs, path)) return &assign;
    return nullptr;
}

// `tree` reading `to` where it read the signal `from` as a whole (the same tree, resized alike).
ir::ExprPtr rename_read(const ir::ExprPtr& tree, const std::string& from, const std::string& to) {
    auto renamed = std::make_shared<ir::Expr>(*tree);
    if (renamed->kind == ir::ExprKind::Signal) {
        if (renamed->name == from) renamed->name = to;
    } else if (resizes(*renamed)) {
        renamed->operands.back() = rename_read(renamed->operands.back(), from, to);
    }
    return renamed;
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
            if (find_copy_in(parent, path) == nullptr) continue;  // the child does not read the net back
            ir::ContinuousAssign* back = find_copy_back(parent, path);
            if (back == nullptr) continue;
            if (drives(*child, signal.name)) {
                back->rhs = path + kDriverSuffix;
                if (back->rhs_tree) back->rhs_tree = rename_read(back->rhs_tree, path, back->rhs);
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
            if (child->definition_name != definition || signal == nullptr || find_copy_in(module, path) != nullptr)
                continue;
            const auto width = static_cast<uint32_t>(signal->width);
            ir::ContinuousAssign own{path, path + kDriverSuffix, signal->width};
            own.lhs_tree = ir::make_signal(own.lhs, width, false);
            own.rhs_tree = ir::make_signal(own.rhs, width, false);
            module.add_continuous_assign(std::move(own));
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
