// Built-in gate primitives (IEEE 1800 28) become continuous assignments: one per output
// terminal of a gate, and for an array of gates one per gate, each gate taking its own bit of
// the array's vector terminals and sharing the one-bit terminals.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/conversion_context.hpp"
#include "frontend/expression_ir_text.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_tree.hpp"
#include "frontend/scope_member_internal.hpp"
#include "sv/binding/expression.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend::scope_members {
namespace {

// Number of leading terminals a gate drives: every terminal but the last for buf and not
// (several outputs, one input), the first one for every other gate.
std::size_t output_count(std::string_view primitive, std::size_t terminals) {
    return primitive == "buf" || primitive == "not" ? terminals - 1 : 1;
}

// The expression a terminal connects: the target of an output terminal, the terminal itself
// for an input.
const sv::Expression& connected(const sv::Expression& terminal) {
    if (const auto* assign = terminal.as_if<sv::AssignmentExpression>()) return assign->left();
    return terminal;
}

std::string render(ConversionContext& context, const sv::Expression& expr, bool output) {
    return output ? target_text(context, expr) : value_text(context, expr);
}

// Index of bit `bit` (0: least significant) of a value with the declared range `range`,
// counted from the range's right bound `right`.
std::int64_t bit_index(const sv::ConstantRange& range, std::int64_t right, std::uint32_t bit) {
    return range.is_little_endian() ? right + bit : right - bit;
}

// Text of bit `bit` of a terminal of a gate array: a one-bit terminal is shared by every gate;
// a whole signal or a constant part select of one gives its own bit. Nothing for other forms.
std::optional<std::string> terminal_bit(ConversionContext& context, const sv::Expression& expr, bool output,
                                        std::uint32_t bit) {
    if (integral_width_or(expr.type(), 1) == 1) return render(context, expr, output);
    if (expr.kind == sv::ExpressionKind::NamedValue && expr.type().has_fixed_range()) {
        const sv::ConstantRange range = expr.type().get_fixed_range();
        return render(context, expr, output) + "[" + std::to_string(bit_index(range, range.right, bit)) + "]";
    }
    const auto* select = expr.as_if<sv::RangeSelectExpression>();
    if (!select || select->selection_kind() != sv::RangeSelectionKind::Simple) return std::nullopt;
    const sv::Expression& base = select->value();
    const std::string right = try_get_constant_int(select->right());
    if (base.kind != sv::ExpressionKind::NamedValue || !base.type().has_fixed_range() || right.empty())
        return std::nullopt;
    const std::int64_t index = bit_index(base.type().get_fixed_range(), std::stoll(right), bit);
    return render(context, base, output) + "[" + std::to_string(index) + "]";
}

// A buffer passes 0, 1 and x and turns z into x (IEEE 1800 28.4); xor with 0 does exactly that.
std::string buffered(const std::string& input) { return "(" + input + " ^ 1'b0)"; }

// A tri-state gate drives its data when the control is `on`, z when it is the other value, and
// x for an unknown control (the weak L and H levels have no four-state value of their own).
std::string tri_state(const std::string& data, const std::string& control, char on) {
    const char off = on == '1' ? '0' : '1';
    return "((" + control + " === 1'b" + on + ") ? " + data + " : ((" + control + " === 1'b" + off +
           ") ? 1'bz : 1'bx))";
}

// The value one gate drives onto its outputs, from the texts of its inputs; empty for gates
// that have no such form (switches, pulls, user-defined primitives, a logic gate with one input).
std::string gate_value(std::string_view primitive, const std::vector<std::string>& inputs) {
    if (primitive == "not") return "~" + inputs[0];
    if (primitive == "buf") return buffered(inputs[0]);
    if (inputs.size() == 2) {
        if (primitive == "bufif0") return tri_state(buffered(inputs[0]), inputs[1], '0');
        if (primitive == "bufif1") return tri_state(buffered(inputs[0]), inputs[1], '1');
        if (primitive == "notif0") return tri_state("~" + inputs[0], inputs[1], '0');
        if (primitive == "notif1") return tri_state("~" + inputs[0], inputs[1], '1');
    }
    std::string_view separator;
    if (primitive == "and" || primitive == "nand") separator = " & ";
    else if (primitive == "or" || primitive == "nor") separator = " | ";
    else if (primitive == "xor" || primitive == "xnor") separator = " ^ ";
    else return "";
    if (inputs.size() < 2) return "";
    std::string joined;
    for (const std::string& input : inputs) joined += (joined.empty() ? "" : std::string(separator)) + input;
    return primitive.front() == 'n' || primitive == "xnor" ? "~(" + joined + ")" : joined;
}

// The tree of the value gate_value writes, over one-bit input trees; null where it has none.
ir::ExprPtr gate_tree(std::string_view primitive, const std::vector<ir::ExprPtr>& inputs) {
    const auto bit = [](const char* digit) { return ir::make_constant(digit, false); };
    const auto binary = [](ir::BinaryOp op, ir::ExprPtr a, ir::ExprPtr b) {
        return ir::make_binary(op, std::move(a), std::move(b), 1, false);
    };
    const auto buffered = [&](const ir::ExprPtr& input) { return binary(ir::BinaryOp::Xor, input, bit("0")); };
    const auto inverted = [](const ir::ExprPtr& input) { return ir::make_unary(ir::UnaryOp::Not, input, 1, false); };
    const auto tri_state = [&](ir::ExprPtr data, const ir::ExprPtr& control, bool on) {
        ir::ExprPtr off = ir::make_ternary(binary(ir::BinaryOp::CaseEq, control, bit(on ? "0" : "1")), bit("z"), bit("x"));
        return ir::make_ternary(binary(ir::BinaryOp::CaseEq, control, bit(on ? "1" : "0")), std::move(data),
                                std::move(off));
    };
    if (primitive == "not") return inverted(inputs[0]);
    if (primitive == "buf") return buffered(inputs[0]);
    if (inputs.size() == 2) {
        if (primitive == "bufif0") return tri_state(buffered(inputs[0]), inputs[1], false);
        if (primitive == "bufif1") return tri_state(buffered(inputs[0]), inputs[1], true);
        if (primitive == "notif0") return tri_state(inverted(inputs[0]), inputs[1], false);
        if (primitive == "notif1") return tri_state(inverted(inputs[0]), inputs[1], true);
    }
    ir::BinaryOp op = ir::BinaryOp::And;
    if (primitive == "or" || primitive == "nor") op = ir::BinaryOp::Or;
    else if (primitive == "xor" || primitive == "xnor") op = ir::BinaryOp::Xor;
    else if (primitive != "and" && primitive != "nand") return nullptr;
    if (inputs.size() < 2) return nullptr;
    ir::ExprPtr joined = inputs[0];
    for (std::size_t i = 1; i < inputs.size(); ++i) joined = binary(op, joined, inputs[i]);
    return primitive.front() == 'n' || primitive == "xnor" ? inverted(joined) : joined;
}

// A part select of a signal's one-bit elements.
bool is_bit_part_select(const ir::Expr& e) {
    return e.kind == ir::ExprKind::PartSelect && e.element_width == 1 && e.operands[0]->kind == ir::ExprKind::Signal;
}

// The trees of the terminals of `count` gates (targets for outputs), when every one is an
// integral value the tree covers of one bit (shared by every gate) or of `count` bits (one per
// gate; a vector output must be a whole signal or a part select of one); empty otherwise.
std::vector<ir::ExprPtr> terminal_trees(ConversionContext& context, std::span<const sv::Expression* const> terminals, std::size_t outputs,
                                        std::uint32_t count) {
    std::vector<ir::ExprPtr> trees;
    for (std::size_t i = 0; i < terminals.size(); ++i) {
        const sv::Expression& expr = connected(*terminals[i]);
        ir::ExprPtr tree = i < outputs ? build_target_tree(context, expr) : build_expression_tree(context, expr);
        if (!tree || tree->type != ir::ValueType::Integral || (tree->width != 1 && tree->width != count)) return {};
        if (i < outputs && tree->width != 1 && tree->kind != ir::ExprKind::Signal && !is_bit_part_select(*tree))
            return {};
        trees.push_back(std::move(tree));
    }
    return trees;
}

// Bit `bit` (0: least significant) of a terminal's tree; a one-bit terminal is shared. A bit of
// a part select of a signal selects the signal's bit, so that it can be written.
ir::ExprPtr terminal_bit_tree(const ir::ExprPtr& terminal, std::uint32_t bit) {
    if (terminal->width == 1) return terminal;
    auto select = std::make_shared<ir::Expr>();
    select->kind = ir::ExprKind::BitSelect;
    select->width = 1;
    select->two_state = terminal->two_state;
    std::int64_t index = bit;
    if (is_bit_part_select(*terminal)) {
        const bool descending = terminal->range_left >= terminal->range_right;
        index = descending ? std::int64_t{terminal->lsb} + bit : std::int64_t{terminal->lsb} - bit;
        select->range_left = terminal->range_left;
        select->range_right = terminal->range_right;
        select->operands = {terminal->operands[0], ir::make_constant(32, static_cast<std::uint64_t>(index), true)};
        return select;
    }
    select->range_left = static_cast<std::int32_t>(terminal->width) - 1;
    select->range_right = 0;
    select->operands = {terminal, ir::make_constant(32, bit, true)};
    return select;
}

// Number of gates: 1 for a single gate, the width of the widest terminal for an array.
std::uint32_t gate_count(const sv::PrimitiveInstanceSymbol& gate, std::span<const sv::Expression* const> terminals) {
    const sv::SyntaxNode* instance = gate.get_instance_syntax();
    const auto* syntax = instance ? instance->as_if<sv::HierarchicalInstanceSyntax>() : nullptr;
    if (!syntax || !syntax->dimensions() || syntax->dimensions()->element_count() == 0) return 1;
    std::int32_t count = 1;
    for (const sv::Expression* terminal : terminals)
        count = std::max(count, integral_width_or(connected(*terminal).type(), 1));
    return static_cast<std::uint32_t>(count);
}

void warn_unhandled(std::string_view primitive, std::size_t terminals) {
    std::cerr << "WARNING: unhandled gate primitive '" << primitive << "' with " << terminals << " ports" << std::endl;
}

// A pullup or pulldown on a whole plain net (IEEE 1800 28.10): without strengths the pull
// is what a tri1 or tri0 net does, a value for the bits that no driver drives, so the net
// becomes one. Other terminals are refused as unsupported before conversion.
void pull_nets(const MemberWalk& walk, std::string_view primitive, std::span<const sv::Expression* const> terminals) {
    for (const sv::Expression* terminal : terminals) {
        const sv::Expression& expr = connected(*terminal);
        if (expr.kind != sv::ExpressionKind::NamedValue) continue;
        ir::Signal* net = walk.module.find_signal(target_text(walk.context, expr));
        const std::int32_t pulled = primitive == "pullup" ? ir::kNetTri1 : ir::kNetTri0;
        if (net && (net->net_kind == ir::kNetWire || net->net_kind == ir::kNetTri || net->net_kind == pulled))
            net->net_kind = pulled;
    }
}

}  // namespace

void collect_primitive_instance(const MemberWalk& walk, const sv::PrimitiveInstanceSymbol& gate) {
    const std::span<const sv::Expression* const> terminals = gate.get_port_connections();
    for (const sv::Expression* terminal : terminals) {
        if (!terminal) return;
    }
    const std::string_view primitive = gate.primitive_name();
    if (primitive == "pullup" || primitive == "pulldown") return pull_nets(walk, primitive, terminals);
    if (terminals.size() < 2) return;
    const std::size_t outputs = output_count(primitive, terminals.size());
    const std::uint32_t count = gate_count(gate, terminals);
    std::vector<ir::ContinuousAssign> assigns;
    const std::vector<ir::ExprPtr> trees = terminal_trees(walk.context, terminals, outputs, count);
    for (std::uint32_t bit = 0; bit < count; ++bit) {
        std::vector<ir::ExprPtr> bit_trees;
        for (const ir::ExprPtr& tree : trees) bit_trees.push_back(terminal_bit_tree(tree, bit));
        const ir::ExprPtr value_tree =
            bit_trees.empty() ? nullptr
                              : gate_tree(primitive, {bit_trees.begin() + static_cast<std::ptrdiff_t>(outputs), bit_trees.end()});
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < terminals.size(); ++i) {
            const sv::Expression& expr = connected(*terminals[i]);
            const bool output = i < outputs;
            std::optional<std::string> text =
                count == 1 ? render(walk.context, expr, output) : terminal_bit(walk.context, expr, output, bit);
            if (!text) return warn_unhandled(primitive, terminals.size());
            texts.push_back(std::move(*text));
        }
        const std::string value = gate_value(primitive, {texts.begin() + outputs, texts.end()});
        if (value.empty()) return warn_unhandled(primitive, terminals.size());
        for (std::size_t i = 0; i < outputs; ++i) {
            const std::int32_t width = count == 1 ? integral_width_or(connected(*terminals[i]).type(), 1) : 1;
            assigns.push_back(value_tree ? assign_with_trees({texts[i], value, width}, bit_trees[i], value_tree)
                                         : ir::ContinuousAssign{texts[i], value, width});
        }
    }
    for (ir::ContinuousAssign& assign : assigns) walk.module.add_continuous_assign(std::move(assign));
}

}  // namespace korvel::frontend::scope_members
