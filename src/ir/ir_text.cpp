#include "korvel/ir/ir_text.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "ir/ir_text_constants.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {

namespace {

// Leading blanks, an optional sign, then decimal digits; what follows is ignored. Nothing when
// there are no digits or the number does not fit into `T`.
template <typename T>
std::optional<T> read_integer(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    __int128 value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > __int128{std::numeric_limits<T>::max()} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<T>::max() || value < std::numeric_limits<T>::min()) return std::nullopt;
    return static_cast<T>(value);
}

// A Constant that the text writes as the expression it was folded from, or the node itself.
const Expr& as_written(const Expr& e) { return e.written ? *e.written : e; }

// The expression below every conversion wrapped around it.
const Expr& strip_conversions(const Expr& expr) {
    const Expr* e = &as_written(expr);
    while (e->kind == ExprKind::Convert) e = &as_written(*e->operands[0]);
    return *e;
}

bool is_signed_integral(const Expr& e) { return e.is_signed && e.type == ValueType::Integral; }

// A non-empty text of digits, blanks and "%()*+-/" with at least one digit: a number without a
// width, which the C++ translation could not size.
bool is_numeric_only(const std::string& text) {
    if (text.find_first_of("0123456789") == std::string::npos) return false;
    return text.find_first_not_of("0123456789 %()*+-/") == std::string::npos;
}

std::optional<std::string> folded_binary(BinaryOp op, const std::string& left_text, const std::string& right_text) {
    const std::optional<std::int64_t> left = read_integer<std::int64_t>(left_text);
    const std::optional<std::int64_t> right = read_integer<std::int64_t>(right_text);
    if (!left || !right) return std::nullopt;
    const auto l = static_cast<std::uint64_t>(*left);
    const auto r = static_cast<std::uint64_t>(*right);
    const unsigned shift = static_cast<unsigned>(r & 63);
    std::int64_t result = 0;
    switch (op) {
        case BinaryOp::Add: result = static_cast<std::int64_t>(l + r); break;
        case BinaryOp::Sub: result = static_cast<std::int64_t>(l - r); break;
        case BinaryOp::Mul: result = static_cast<std::int64_t>(l * r); break;
        case BinaryOp::Div:
        case BinaryOp::Mod:
            if (*right == 0 || (*left == INT64_MIN && *right == -1)) return std::nullopt;
            result = op == BinaryOp::Div ? *left / *right : *left % *right;
            break;
        case BinaryOp::Shl:
        case BinaryOp::AShl: result = static_cast<std::int64_t>(l << shift); break;
        case BinaryOp::Shr:
        case BinaryOp::AShr: result = *left >> shift; break;
        case BinaryOp::Power: {
            const double p = std::pow(static_cast<double>(*left), static_cast<double>(*right));
            if (!(std::fabs(p) < 9.2e18)) return std::nullopt;
            result = static_cast<std::int64_t>(p);
            break;
        }
        default: return std::nullopt;
    }
    return std::to_string(result);
}

class Printer {
public:
    explicit Printer(bool target) : target_(target) {}

    std::string print(const Expr& e);
    // The text of a selected or accessed value; a target's conversions are transparent.
    std::string base(const Expr& e);

private:
    // Assignment targets write their selected bases as targets too.
    bool target_ = false;

    std::string index(const Expr& e);
    std::string list(const std::vector<ExprPtr>& items, std::size_t from = 0);
    std::string unary(const Expr& e);
    std::string binary(const Expr& e);
    std::string ternary(const Expr& e);
    std::string inside(const Expr& e);
    std::string convert(const Expr& e);
    std::string concat_operand(const Expr& e);
    std::string replicate(const Expr& e);
    std::string streaming(const Expr& e);
    std::string element(const Expr& e);
    std::string packed_element(const Expr& e);
    std::string part_select(const Expr& e);
    std::string member(const Expr& e);
    std::string assign(const Expr& e);
    std::string call(const Expr& e);
    std::string dpi_argument(const Expr& e);
    std::string routine_argument(const Expr& e);
    std::string storage_part_select(const Expr& e, const std::string& value);
    std::string movable_index(const Expr& e);
};

std::string Printer::base(const Expr& e) {
    if (!target_) return print(e);
    const Expr* b = &e;
    while (b->kind == ExprKind::Convert) b = b->operands[0].get();
    return print(*b);
}

std::string Printer::index(const Expr& e) {
    if (std::optional<std::string> constant = constant_integer_text(e)) return *constant;
    return print(e);
}

std::string Printer::list(const std::vector<ExprPtr>& items, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < items.size(); ++i) {
        if (i > from) out += ", ";
        out += print(*items[i]);
    }
    return out;
}

std::string Printer::unary(const Expr& e) { return fmt::format("({}{})", operator_text(e.unary_op), print(*e.operands[0])); }

std::string Printer::binary(const Expr& e) {
    const std::string l = print(*e.operands[0]);
    const std::string r = print(*e.operands[1]);
    if (e.type == ValueType::Real) {
        const char* op = e.binary_op == BinaryOp::Sub    ? " - "
                         : e.binary_op == BinaryOp::Mul  ? " * "
                         : e.binary_op == BinaryOp::Div  ? " / "
                         : e.binary_op == BinaryOp::Power ? " ** "
                                                          : " + ";
        return fmt::format("({}{}{})", l, op, r);
    }
    // Both operands already have the operation's common type, so the left one tells whether
    // the operation is signed: `sa < ub` compares unsigned (IEEE 1800 11.8.1).
    const bool is_signed = is_signed_integral(*e.operands[0]);
    const auto plain = [&](std::string_view op) { return fmt::format("({} {} {})", l, op, r); };
    const auto wrapped = [&](std::string_view op) { return fmt::format("core::Logic4({} {} {})", l, op, r); };
    switch (e.binary_op) {
        case BinaryOp::Mul: return plain(is_signed ? "__smul" : "*");
        case BinaryOp::Div: return plain(is_signed ? "__sdiv" : "/");
        case BinaryOp::Mod: return plain(is_signed ? "__smod" : "%");
        case BinaryOp::Eq:
        case BinaryOp::Ne:
        case BinaryOp::LogicalAnd:
        case BinaryOp::LogicalOr: return wrapped(operator_text(e.binary_op));
        case BinaryOp::Ge: return is_signed ? plain("__sge") : wrapped(">=");
        case BinaryOp::Gt: return is_signed ? plain("__sgt") : wrapped(">");
        case BinaryOp::Le: return is_signed ? plain("__sle") : wrapped("<=");
        case BinaryOp::Lt: return is_signed ? plain("__slt") : wrapped("<");
        case BinaryOp::AShr: return plain(is_signed ? ">>>" : ">>");
        default: return plain(operator_text(e.binary_op));
    }
}

std::string Printer::ternary(const Expr& e) {
    std::string a = print(*e.operands[1]);
    std::string b = print(*e.operands[2]);
    if (e.width >= 2) {
        if (is_numeric_only(a)) a = fmt::format("core::Value4({}, {})", e.width, a);
        if (is_numeric_only(b)) b = fmt::format("core::Value4({}, {})", e.width, b);
    }
    return fmt::format("({} ? {} : {})", print(*e.operands[0]), a, b);
}

std::string Printer::inside(const Expr& e) {
    const std::string x = print(*e.operands[0]);
    std::string out;
    for (std::size_t i = 1; i < e.operands.size(); ++i) {
        const Expr& item = *e.operands[i];
        if (i > 1) out += " || ";
        if (item.kind == ExprKind::Range && item.operands.size() == 2) {
            const std::string lo = print(*item.operands[0]);
            const std::string hi = print(*item.operands[1]);
            out += fmt::format("(core::Logic4({0} >= std::min({1}, {2})) && core::Logic4({0} <= std::max({1}, {2})))", x,
                               lo, hi);
        } else {
            out += fmt::format("core::Logic4({} == {})", x, print(item));
        }
    }
    return out.empty() ? std::string("(false)") : fmt::format("({})", out);
}

std::string Printer::convert(const Expr& e) {
    const Expr& from = *e.operands[0];
    const std::string s = print(from);
    if (e.text_form == TextForm::SignedCall) return fmt::format("$signed({})", s);
    if (e.text_form == TextForm::UnsignedCall) return fmt::format("$unsigned({})", s);
    if (e.type == ValueType::Real) {
        if (from.type == ValueType::Real) return s;
        return fmt::format("{}({})", from.is_signed ? "__to_real_s" : "__to_real", s);
    }
    if (from.type == ValueType::Real) return fmt::format("__to_int({})", s);
    if (e.type != ValueType::Integral || from.type != ValueType::Integral) return s;
    if (e.width > from.width && from.width > 0) {
        // Sign extension only when the operand and its new type are both signed (IEEE 1800
        // 11.8.2): a signed operand in an unsigned context is zero-extended.
        return fmt::format("{}({}, {})", from.is_signed && e.is_signed ? "__sext" : "__zext", s, e.width);
    }
    if (e.width == from.width && e.is_signed && !from.is_signed) return fmt::format("$signed({})", s);
    return s;
}

// Constants in a concatenation always carry their widths, also at 32 bits.
std::string Printer::concat_operand(const Expr& e) {
    const Expr& written = as_written(e);
    if (e.kind == ExprKind::Constant && e.text_form == TextForm::Literal && e.type == ValueType::Integral)
        return std::to_string(e.width) + "'d" + text::decimal_text(e);
    if (written.kind == ExprKind::Convert && written.type == ValueType::Integral)
        if (std::optional<std::string> value = constant_integer_text(written))
            return std::to_string(written.width) + "'d" + *value;
    return print(e);
}

std::string Printer::replicate(const Expr& e) {
    const Expr& operand = *e.operands[0];
    if (e.text_form == TextForm::Braced) return fmt::format("{{{}{{{}}}}}", e.count, print(operand));
    if (as_written(operand).kind == ExprKind::Concat) return fmt::format("{{{}{}}}", e.count, print(operand));
    return fmt::format("{{{}{{{}}}}}", e.count, concat_operand(operand));
}

std::string Printer::streaming(const Expr& e) {
    if (e.count == 0) return fmt::format("{{>>{{{}}}}}", list(e.operands));
    return fmt::format("{{<<{}{{{}}}}}", e.count, list(e.operands));
}

// The declared range of a select's dimension when its positions are not already the storage
// positions (least significant bit 0): a packed range that does not end at 0 ([8:1], [4:2]) or
// that ascends ([0:15]).
std::optional<std::pair<std::int64_t, std::int64_t>> offset_range(const Expr& select) {
    const bool little_endian = select.range_left >= select.range_right;
    if (little_endian && select.range_right == 0) return std::nullopt;
    return std::make_pair(std::int64_t{select.range_left}, std::int64_t{select.range_right});
}

// The index moved to a zero-based position for a range whose lower bound is `lo`.
std::string shifted_index(const std::string& idx, std::int64_t lo) {
    if (std::optional<std::int32_t> i = read_integer<std::int32_t>(idx)) return std::to_string(*i - lo);
    return fmt::format("(({}) - {})", idx, lo);
}

// The storage position of index `idx` of the range: the rightmost bound is position 0, and
// positions grow towards the left bound.
std::string storage_index(const std::string& idx, std::int64_t left, std::int64_t right) {
    if (left >= right) return shifted_index(idx, right);
    if (std::optional<std::int32_t> i = read_integer<std::int32_t>(idx)) return std::to_string(right - *i);
    return fmt::format("({} - ({}))", right, idx);
}

// `index` minus `count` elements, folded when constant.
std::string minus_elements(const std::string& index, std::int64_t count) {
    if (count == 0) return index;
    if (std::optional<std::int32_t> i = read_integer<std::int32_t>(index)) return std::to_string(*i - count);
    return fmt::format("({} - {})", index, count);
}

// The text of an index that is moved to a storage position: an index narrower than 32 bits is
// widened first, so that the arithmetic of the move cannot wrap around at its width.
std::string Printer::movable_index(const Expr& e) {
    std::string text = index(e);
    if (read_integer<std::int32_t>(text) || e.type != ValueType::Integral || e.width >= 32) return text;
    return fmt::format("{}{}, 32)", e.is_signed ? "__sext(" : "__zext(", text);
}

// An element of an unpacked array (its index moved by a lower bound that is not 0), or a bit
// of a packed value (its index moved to the storage position).
std::string Printer::element(const Expr& e) {
    const Expr& selector = *e.operands[1];
    std::string idx = index(selector);
    if (e.kind == ExprKind::ElementSelect) {
        const std::int64_t lo = std::min(e.range_left, e.range_right);
        if (lo != 0)
            idx = shifted_index(movable_index(selector), lo);
        else if (read_integer<std::int32_t>(idx))
            idx = shifted_index(idx, lo);
    } else if (auto range = offset_range(e)) {
        idx = storage_index(movable_index(selector), range->first, range->second);
    }
    return base(*e.operands[0]) + "[" + idx + "]";
}

// An element of a packed array that is several bits wide: an indexed part select of the
// innermost value, the offsets of nested element selects joined outermost first.
std::string Printer::packed_element(const Expr& e) {
    std::string offset = fmt::format("{} * {}", index(*e.operands[1]), e.width);
    const Expr* value = e.operands[0].get();
    while (value->kind == ExprKind::BitSelect && value->width >= 2 && value->width < value->operands[0]->width) {
        offset = fmt::format("{} * {} + {}", index(*value->operands[1]), value->width, offset);
        value = value->operands[0].get();
    }
    return fmt::format("{}[{} +: {}]", base(*value), offset, e.width);
}

// A part select of a packed value over storage positions: "v[hi:lo]" in bits for a constant
// range, "v[low+:count]" or "v[(low) * w +: bits]" for an indexed one of a range that is not
// [N:0]; empty when neither applies.
std::string Printer::storage_part_select(const Expr& e, const std::string& value) {
    const std::int64_t left = e.range_left;
    const std::int64_t right = e.range_right;
    const std::int64_t elements = (left >= right ? left - right : right - left) + 1;
    const std::int64_t element_width = e.operands[0]->width / elements;
    if (e.kind == ExprKind::PartSelect) {
        const std::int64_t a = std::stoll(storage_index(std::to_string(e.msb), left, right));
        const std::int64_t b = std::stoll(storage_index(std::to_string(e.lsb), left, right));
        return fmt::format("{}[{}:{}]", value, (std::max(a, b) + 1) * element_width - 1, std::min(a, b) * element_width);
    }
    if (!offset_range(e)) return {};
    const std::int64_t count = e.width / std::max<std::uint32_t>(e.element_width, 1);
    if (count <= 0) return {};
    const std::string start = storage_index(movable_index(*e.operands[1]), left, right);
    // The selected elements run from the base towards the left bound (+:) or the right bound
    // (-:); in storage positions the lowest one is the base or lies count - 1 below it.
    const std::string low = e.up == (left >= right) ? start : minus_elements(start, count - 1);
    if (element_width == 1) return fmt::format("{}[{}+:{}]", value, low, count);
    return fmt::format("{}[({}) * {} +: {}]", value, low, element_width, count * element_width);
}

// A constant slice of a constant value, at bit positions counted from its least significant
// bit: width, "'d" and the decimal text of the bits; empty when the slice leaves the value.
std::string constant_slice(const Expr& e) {
    const Expr& value = *e.operands[0];
    const std::int64_t hi = std::max(e.msb, e.lsb);
    const std::int64_t lo = std::min(e.msb, e.lsb);
    if (lo < 0 || hi >= static_cast<std::int64_t>(value.bits.size())) return {};
    const std::size_t width = value.bits.size();
    Expr slice = *make_constant(value.bits.substr(width - 1 - static_cast<std::size_t>(hi), static_cast<std::size_t>(hi - lo + 1)), false);
    return fmt::format("{}'d{}", hi - lo + 1, text::decimal_text(slice));
}

std::string Printer::part_select(const Expr& e) {
    // A parameter's slice that the binder did not fold (its range is not the declared one).
    if (!target_ && e.kind == ExprKind::PartSelect && e.operands[0]->kind == ExprKind::Constant &&
        e.operands[0]->text_form == TextForm::Parameter && e.operands[0]->type == ValueType::Integral)
        if (std::string folded = constant_slice(e); !folded.empty()) return folded;
    const std::string value = base(*e.operands[0]);
    if (e.type == ValueType::Integral && e.operands[0]->type == ValueType::Integral)
        if (std::string text = storage_part_select(e, value); !text.empty()) return text;
    if (e.kind == ExprKind::IndexedSelect) {
        const std::uint32_t count = e.width / std::max<std::uint32_t>(e.element_width, 1);
        return fmt::format("{}[{}{}:{}]", value, index(*e.operands[1]), e.up ? '+' : '-', count);
    }
    return fmt::format("{}[{}:{}]", value, e.msb, e.lsb);
}

// A "[h:l]" group of decimal numbers at the end of `text`: the position of its "[" and l.
std::optional<std::pair<std::size_t, std::uint64_t>> trailing_constant_range(const std::string& text) {
    if (text.empty() || text.back() != ']') return std::nullopt;
    int depth = 0;
    std::size_t open = std::string::npos;
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == ']') ++depth;
        if (text[i] == '[' && --depth == 0) {
            open = i;
            break;
        }
    }
    if (open == std::string::npos) return std::nullopt;
    const std::string inside = text.substr(open + 1, text.size() - open - 2);
    const std::size_t colon = inside.find(':');
    if (colon == std::string::npos || inside.find_first_of("[+-") != std::string::npos) return std::nullopt;
    const auto trimmed = [](std::string s) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    };
    const std::string high = trimmed(inside.substr(0, colon));
    const std::string low = trimmed(inside.substr(colon + 1));
    const auto digits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    if (!digits(high) || !digits(low) || low.size() > 19) return std::nullopt;
    return std::make_pair(open, static_cast<std::uint64_t>(std::stoull(low)));
}

std::string Printer::member(const Expr& e) {
    const Expr& value = *e.operands[0];
    const std::string b = base(value);
    const auto off = static_cast<std::uint64_t>(e.lsb);
    const std::uint64_t w = e.width;
    if (w == 0) return b + "." + e.name;
    if (off == 0 && w == value.width) return b;
    if (auto range = trailing_constant_range(b))
        return fmt::format("{}[{}:{}]", b.substr(0, range->first), range->second + off + w - 1, range->second + off);
    return fmt::format("{}[{}:{}]", b, off + w - 1, off);
}

// System functions the generated program defines as helpers.
std::string call_name(const std::string& name) {
    if (name == "$clog2" || name == "$countones" || name == "$onehot" || name == "$onehot0" || name == "$isunknown")
        return fmt::format("sv_{}", name.substr(1));
    return name;
}

// Values a DPI import exchanges as svLogic (one bit) or as a 64-bit word: scalars and
// four-state vectors.
bool is_dpi_coded(const Expr& e) {
    return e.type == ValueType::Integral && (e.width == 1 || !e.two_state);
}

std::string Printer::dpi_argument(const Expr& e) {
    std::string text = print(e);
    // An output or inout actual is written as the variable it names.
    if (e.kind == ExprKind::Assign) return text;
    const Expr& own = strip_conversions(e);
    if (!is_dpi_coded(own)) return text;
    if (own.width == 1) return text + ".to_svLogic()";
    if (own.width <= 64) return text + ".to_uint64()";
    return text;
}

// An actual that the call narrowed to its formal's width keeps the formal's low bits, as an
// assignment to the formal would.
std::string Printer::routine_argument(const Expr& e) {
    const std::string text = print(e);
    const Expr& written = as_written(e);
    if (written.kind != ExprKind::Convert || written.type != ValueType::Integral) return text;
    const Expr& from = *written.operands[0];
    if (from.type != ValueType::Integral || written.width >= from.width) return text;
    return fmt::format("__zext({}, {})", text, written.width);
}

std::string Printer::call(const Expr& e) {
    // A built-in method (".len") takes its object as the first argument.
    if (!e.name.empty() && e.name[0] == '.') return e.name.substr(1) + "(" + list(e.operands) + ")";
    if (!e.name.empty() && e.name[0] == '$') return call_name(e.name) + "(" + list(e.operands) + ")";
    if (e.text_form != TextForm::DpiCall) {
        std::string out = e.name + "(";
        for (std::size_t i = 0; i < e.operands.size(); ++i) out += (i ? ", " : "") + routine_argument(*e.operands[i]);
        return out + ")";
    }
    std::string out = e.name + "(";
    for (std::size_t i = 0; i < e.operands.size(); ++i) out += (i ? ", " : "") + dpi_argument(*e.operands[i]);
    out += ")";
    return is_dpi_coded(e) ? fmt::format("core::Logic4::from_svLogic({})", out) : out;
}

std::string Printer::assign(const Expr& e) {
    if (e.text_form == TextForm::Increment) return fmt::format("(?{})", print(*e.operands[0]));
    // An output, inout or ref actual of a call (a copy-out carries a third operand, a reference
    // the formal as its value) is the variable itself.
    if (e.operands.size() > 2 || is_reference_argument(e)) return print(*e.operands[0]);
    return print(*e.operands[1]);
}

std::string Printer::print(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Constant:
        case ExprKind::RealConstant:
        case ExprKind::StringConstant:
            if (e.written) return print(*e.written);
            return text::constant_text(e);
        case ExprKind::Signal:
            // An open-array formal of a DPI import carries the actual array.
            if (e.name == kFormalArgument && !e.operands.empty()) return print(*e.operands[0]);
            return e.name;
        case ExprKind::Unary: return unary(e);
        case ExprKind::Binary: return binary(e);
        case ExprKind::Ternary: return ternary(e);
        case ExprKind::Inside: return inside(e);
        case ExprKind::Convert: return convert(e);
        case ExprKind::BitSelect:
            if (e.width >= 2 && e.width < e.operands[0]->width) return packed_element(e);
            return element(e);
        case ExprKind::ElementSelect: return element(e);
        case ExprKind::PartSelect:
        case ExprKind::IndexedSelect: return part_select(e);
        case ExprKind::Member: return member(e);
        case ExprKind::Concat: {
            std::string out = "{";
            for (std::size_t i = 0; i < e.operands.size(); ++i) out += (i ? ", " : "") + concat_operand(*e.operands[i]);
            return out + "}";
        }
        case ExprKind::Replicate: return replicate(e);
        case ExprKind::Streaming: return streaming(e);
        case ExprKind::Call: return call(e);
        case ExprKind::Pattern: return fmt::format("'{{{}}}", list(e.operands));
        case ExprKind::Range:
            if (e.operands.size() < 2) return fmt::format("[{}:{}]", e.range_left, e.range_right);
            return fmt::format("[{}:{}]", print(*e.operands[0]), print(*e.operands[1]));
        case ExprKind::Assign: return assign(e);
    }
    return {};
}

}  // namespace

std::optional<std::string> constant_integer_text(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Constant:
            if (e.type != ValueType::Integral) return std::nullopt;
            return text::decimal_text(e);
        case ExprKind::Convert: return constant_integer_text(*e.operands[0]);
        case ExprKind::Binary: {
            const std::optional<std::string> left = constant_integer_text(*e.operands[0]);
            const std::optional<std::string> right = left ? constant_integer_text(*e.operands[1]) : std::nullopt;
            if (!left || !right) return std::nullopt;
            return folded_binary(e.binary_op, *left, *right);
        }
        default: return std::nullopt;
    }
}

bool has_ir_text(const Expr& e) {
    if (e.text_form == TextForm::Lowered) return false;
    if (e.written && !has_ir_text(*e.written)) return false;
    for (const ExprPtr& operand : e.operands)
        if (operand && !has_ir_text(*operand)) return false;
    return true;
}

std::string to_ir_text(const Expr& expr) { return Printer(false).print(expr); }

std::string to_ir_target_text(const Expr& expr) { return Printer(true).base(expr); }

}  // namespace korvel::ir
