/*
 * Builds by hand the signals, processes, statements and expression trees that the tests put
 * together into an ir::Module. The small tree builders make single nodes, the tree-based statement
 * and assignment builders derive the IR text from those nodes, and add_process and add_assign
 * append the result to the module they are given. The string overloads of nba and blocking set
 * text alone, while the tree overloads keep text and tree in step. Tree nodes are held by shared
 * pointers, so one node may stand in several expressions.
 */
#pragma once

// Builders for small IR modules used by the module generator's tests.

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "codegen/tree_builders.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/expression.hpp"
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

// The width is that of one element and dims holds the size of each unpacked dimension, outermost
// first: width 8 with {2, 3} is declared as [7:0] [0:1] [0:2].
inline ir::Signal array_signal(const std::string& name, int32_t width, std::vector<uint32_t> dims,
                               SignalDirection dir = SignalDirection::Internal) {
    ir::Signal s(name, width, dir);
    s.unpacked_dims = std::move(dims);
    return s;
}

// Sets the two texts and no trees, so a module built this way suits checks on generated text that
// do not need typed expressions.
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
    // The resize has to come before the texts are taken, so that the right-hand text and tree
    // describe the same value. A real, string or whole-array target is not integral and takes the
    // value as it is.
    if (lhs->type == ir::ValueType::Integral) rhs = tree::resize(rhs, lhs->width);
    // Both texts are read through the pointers here, before the moves below leave lhs and rhs
    // empty.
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

// The module holds its processes by pointer, so the returned reference stays valid when more
// processes are added, and a test can go on filling the body through it.
inline ir::Process& add_process(ir::Module& m, const std::string& name, ir::ProcessKind kind,
                                std::vector<ir::SensitivityItem> sensitivity = {}) {
    auto p = std::make_unique<ir::Process>(name, kind);
    p->sensitivity = std::move(sensitivity);
    m.processes.push_back(std::move(p));
    // p was moved from on the line above, so the process is reached through the vector.
    return *m.processes.back();
}

// Expression trees, as the frontend builds them.
inline ir::ExprPtr sig(const std::string& name, uint32_t width, bool is_signed = false) {
    return ir::make_signal(name, width, is_signed);
}
inline ir::ExprPtr num(uint32_t width, uint64_t value) { return ir::make_constant(width, value, false); }

// Starts a select over a vector declared [width-1:0], with the selected value as operand 0; an
// 8-bit value gets the range 7 to 0. The result is a pointer to a mutable node because the callers
// still have to add an index operand or constant bounds.
inline std::shared_ptr<ir::Expr> select_node(ir::ExprKind kind, const ir::ExprPtr& value, uint32_t width) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = kind;
    e->width = width;
    e->range_left = static_cast<int32_t>(value->width) - 1;
    e->range_right = 0;
    e->operands.push_back(value);
    return e;
}
// value[index] of a vector declared [width-1:0].
inline ir::ExprPtr bit(const ir::ExprPtr& value, ir::ExprPtr index) {
    auto e = select_node(ir::ExprKind::BitSelect, value, 1);
    e->operands.push_back(std::move(index));
    return e;
}
// The index must not be negative: it is converted to an unsigned 64-bit number on its way into
// num.
inline ir::ExprPtr bit(const ir::ExprPtr& value, int32_t index) { return bit(value, num(32, index)); }
// value[msb:lsb].
inline ir::ExprPtr part(const ir::ExprPtr& value, int32_t msb, int32_t lsb) {
    // Needs msb >= lsb, since the difference is computed signed and then cast to unsigned. Bits 7
    // down to 4 give a width of 4.
    auto e = select_node(ir::ExprKind::PartSelect, value, static_cast<uint32_t>(msb - lsb + 1));
    e->msb = msb;
    e->lsb = lsb;
    return e;
}
// value[base +: width] or value[base -: width].
inline ir::ExprPtr indexed(const ir::ExprPtr& value, ir::ExprPtr base, uint32_t width, bool up) {
    // The base becomes operand 1 and may be any expression, while the width is fixed. With a width
    // of 4, base 2 going up and base 5 going down both cover bits 5 to 2.
    auto e = select_node(ir::ExprKind::IndexedSelect, value, width);
    e->up = up;
    e->operands.push_back(std::move(base));
    return e;
}
// array[index] of an unpacked array declared [0:size-1] of `width`-bit elements.
inline ir::ExprPtr element(const std::string& array, uint32_t size, uint32_t width, ir::ExprPtr index) {
    auto whole = std::make_shared<ir::Expr>();
    whole->kind = ir::ExprKind::Signal;
    // The whole array is not a vector value, so its node has type Other; the select built over it
    // below carries the element width.
    whole->type = ir::ValueType::Other;
    whole->name = array;
    whole->range_left = 0;
    whole->range_right = static_cast<int32_t>(size) - 1;
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::ElementSelect;
    e->width = width;
    e->range_left = 0;
    e->range_right = static_cast<int32_t>(size) - 1;
    e->operands = {whole, std::move(index)};
    return e;
}
inline ir::ExprPtr concat(std::vector<ir::ExprPtr> parts) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Concat;
    // The widths must be summed before the next line moves the operands out of parts.
    for (const auto& p : parts) e->width += p->width;
    e->operands = std::move(parts);
    return e;
}
// A packed struct member `name` of `width` bits at bit `lsb`.
inline ir::ExprPtr member(const ir::ExprPtr& value, const std::string& name, uint32_t width, int32_t lsb) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Member;
    e->width = width;
    e->name = name;
    e->lsb = lsb;
    e->operands.push_back(value);
    return e;
}
inline ir::ExprPtr bits(const std::string& digits) { return ir::make_constant(digits, false); }
// The result is as wide as the wider operand and unsigned, so there is no room for a carry: two
// 8-bit operands add to 8 bits. A caller that needs the carry widens the operands first, as
// make_adder does with zext.
inline ir::ExprPtr op(ir::BinaryOp kind, const ir::ExprPtr& a, const ir::ExprPtr& b) {
    return ir::make_binary(kind, a, b, std::max(a->width, b->width), false);
}
inline ir::ExprPtr pick(const ir::ExprPtr& c, const ir::ExprPtr& a, const ir::ExprPtr& b) {
    return ir::make_ternary(c, a, b);
}
inline ir::ExprPtr zext(const ir::ExprPtr& value, uint32_t width) { return ir::make_convert(value, width, false); }

// `value` resized to `width` bits, as an assignment does.
inline ir::ExprPtr resized(const ir::ExprPtr& value, uint32_t width) {
    // An equal width returns the same node, not a copy. Otherwise the value's own signedness is
    // passed on, whereas zext always converts as unsigned.
    return value->width == width ? value : ir::make_convert(value, width, value->is_signed);
}

// An assignment pattern of an unpacked array declared [left:right], elements in order.
inline ir::ExprPtr pattern(std::vector<ir::ExprPtr> elements, int32_t left, int32_t right) {
    // The first element belongs to index left, so the caller passes as many elements as the range
    // [left:right] has. Type Other marks the result as a whole array.
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::Pattern;
    e->type = ir::ValueType::Other;
    e->range_left = left;
    e->range_right = right;
    e->operands = std::move(elements);
    return e;
}
inline ir::ExprPtr text(const std::string& characters) {
    auto e = std::make_shared<ir::Expr>();
    e->kind = ir::ExprKind::StringConstant;
    e->type = ir::ValueType::String;
    e->name = characters;
    return e;
}

// A variable with a declaration initialiser: its tree and text.
inline ir::Signal initialised(ir::Signal s, const ir::ExprPtr& init) {
    // A string initialiser goes into string_init with quotes put around its characters, which are
    // inserted as they are; any other value is stored as IR text in initial_value.
    if (init->type == ir::ValueType::String)
        s.string_init = "\"" + init->name + "\"";
    else
        s.initial_value = ir::to_ir_text(*init);
    s.init_tree = init;
    return s;
}

// Sensitivity entries with the trees of their values; a plain name is a one-bit signal.
inline ir::SensitivityItem entry(const ir::ExprPtr& tree, ir::EdgeType edge) {
    return {ir::to_ir_text(*tree), edge, tree};
}
inline ir::SensitivityItem posedge(const std::string& s) { return entry(sig(s, 1), ir::EdgeType::Posedge); }
inline ir::SensitivityItem negedge(const std::string& s) { return entry(sig(s, 1), ir::EdgeType::Negedge); }
inline ir::SensitivityItem level(const std::string& s, uint32_t width = 1) {
    return entry(sig(s, width), ir::EdgeType::Level);
}
inline ir::SensitivityItem posedge(const ir::ExprPtr& tree) { return entry(tree, ir::EdgeType::Posedge); }
inline ir::SensitivityItem level(const ir::ExprPtr& tree) { return entry(tree, ir::EdgeType::Level); }

// A continuous assignment of `rhs` (resized to the target) to `lhs`, with their texts.
inline void add_assign(ir::Module& m, const ir::ExprPtr& lhs, const ir::ExprPtr& rhs) {
    // Unlike tree_assignment, this resizes whatever the target's type is, so lhs must carry a
    // meaningful width. For a concatenated target that is the sum of its parts.
    const ir::ExprPtr value = resized(rhs, lhs->width);
    m.continuous_assigns.push_back(ir::ContinuousAssign{ir::to_ir_target_text(*lhs), ir::to_ir_text(*value),
                                                        static_cast<int32_t>(lhs->width), lhs, value});
}
// The same between two signals of `width` bits, named plainly ("a", "u0.y").
inline void add_assign(ir::Module& m, const std::string& lhs, const std::string& rhs, int32_t width) {
    // Rejects text such as "a + b", which would otherwise become one signal with that name;
    // expressions have to go through the tree overload. The cast to unsigned char is needed
    // because std::isalnum is undefined for negative char values.
    for (const std::string* name : {&lhs, &rhs})
        for (char c : *name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.')
                throw std::invalid_argument("not a signal name: " + *name);
    add_assign(m, sig(lhs, static_cast<uint32_t>(width)), sig(rhs, static_cast<uint32_t>(width)));
}

// The result has an instance name and a definition name but no signals or processes; a test adds
// the module of that definition to the design separately.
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
    // The same node serves as the assignment's target and as an operand of the sum.
    const ir::ExprPtr q = tree::var("q", 4);
    p.body.push_back(nba(q, tree::op(ir::BinaryOp::Add, q, tree::num(4, 1))));
    return m;
}

}  // namespace korvel::codegen::testing
