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

#include "frontend/assignment_target_text.hpp"
#include "frontend/conversion_context.hpp"
#include "frontend/expression_text.hpp"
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
    return output ? get_lhs_name(context, expr) : expression_to_string(context, expr);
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

}  // namespace

void collect_primitive_instance(const MemberWalk& walk, const sv::PrimitiveInstanceSymbol& gate) {
    const std::span<const sv::Expression* const> terminals = gate.get_port_connections();
    if (terminals.size() < 2) return;
    for (const sv::Expression* terminal : terminals) {
        if (!terminal) return;
    }
    const std::string_view primitive = gate.primitive_name();
    const std::size_t outputs = output_count(primitive, terminals.size());
    const std::uint32_t count = gate_count(gate, terminals);
    std::vector<ir::ContinuousAssign> assigns;
    for (std::uint32_t bit = 0; bit < count; ++bit) {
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
            assigns.push_back(ir::ContinuousAssign{texts[i], value, width});
        }
    }
    for (ir::ContinuousAssign& assign : assigns) walk.module.add_continuous_assign(std::move(assign));
}

}  // namespace korvel::frontend::scope_members
