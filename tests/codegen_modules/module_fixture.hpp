#pragma once

// Builders for small IR modules used by the module generator's tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "codegen/tree_builders.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/ir_text.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen::testing {

using ir::SignalDirection;

inline ir::Signal signal(const std::string& name, int32_t width, SignalDirection dir = SignalDirection::Internal,
                         int32_t net_kind = 0) {
    ir::Signal s(name, width, dir);
    s.net_kind = net_kind;
    return s;
}

inline ir::Signal array_signal(const std::string& name, int32_t width, std::vector<uint32_t> dims,
                               SignalDirection dir = SignalDirection::Internal) {
    ir::Signal s(name, width, dir);
    s.unpacked_dims = std::move(dims);
    return s;
}

inline std::unique_ptr<ir::Statement> nba(const std::string& lhs, const std::string& rhs) {
    return std::make_unique<ir::NonblockingAssignment>(lhs, rhs);
}

inline std::unique_ptr<ir::Statement> blocking(const std::string& lhs, const std::string& rhs) {
    return std::make_unique<ir::BlockingAssignment>(lhs, rhs);
}

// The same from trees (tree_builders.hpp), with the IR text the frontend writes for them; the
// value is resized to an integral target.
template <typename Assignment>
std::unique_ptr<ir::Statement> tree_assignment(ir::ExprPtr lhs, ir::ExprPtr rhs) {
    if (lhs->type == ir::ValueType::Integral) rhs = tree::resize(rhs, lhs->width);
    auto s = std::make_unique<Assignment>(ir::to_ir_target_text(*lhs), ir::to_ir_text(*rhs));
    s->lhs_tree = std::move(lhs);
    s->rhs_tree = std::move(rhs);
    return s;
}

inline std::unique_ptr<ir::Statement> nba(ir::ExprPtr lhs, ir::ExprPtr rhs) {
    return tree_assignment<ir::NonblockingAssignment>(std::move(lhs), std::move(rhs));
}

inline std::unique_ptr<ir::Statement> blocking(ir::ExprPtr lhs, ir::ExprPtr rhs) {
    return tree_assignment<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
}

inline ir::Process& add_process(ir::Module& m, const std::string& name, ir::ProcessKind kind,
                                std::vector<ir::SensitivityItem> sensitivity = {}) {
    auto p = std::make_unique<ir::Process>(name, kind);
    p->sensitivity = std::move(sensitivity);
    m.processes.push_back(std::move(p));
    return *m.processes.back();
}

inline ir::SensitivityItem posedge(const std::string& s) { return {s, ir::EdgeType::Posedge}; }
inline ir::SensitivityItem negedge(const std::string& s) { return {s, ir::EdgeType::Negedge}; }
inline ir::SensitivityItem level(const std::string& s) { return {s, ir::EdgeType::Level}; }

inline void add_assign(ir::Module& m, const std::string& lhs, const std::string& rhs, int32_t width) {
    m.continuous_assigns.push_back(ir::ContinuousAssign{lhs, rhs, width});
}

inline std::unique_ptr<ir::Module> child(const std::string& instance, const std::string& definition) {
    auto c = std::make_unique<ir::Module>(instance);
    c->set_definition_name(definition);
    return c;
}

// Counter with synchronous reset: q <= rst ? 0 : q + 1 on the rising clock edge.
inline std::unique_ptr<ir::Module> counter_module(const std::string& name = "counter") {
    auto m = std::make_unique<ir::Module>(name);
    m->add_signal(signal("clk", 1, SignalDirection::Input));
    m->add_signal(signal("q", 4, SignalDirection::Output));
    auto& p = add_process(*m, "count", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    const ir::ExprPtr q = tree::var("q", 4);
    p.body.push_back(nba(q, tree::op(ir::BinaryOp::Add, q, tree::num(4, 1))));
    return m;
}

}  // namespace korvel::codegen::testing
