// The tree emitter's `string` values (IEEE 1800 6.16) over korvel/core/string_ops.hpp: string
// expressions become std::string, comparisons and methods with integral results Value4,
// $sformatf the runtime's formatter.

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "codegen/expressions/expression_emitter.hpp"

namespace korvel::codegen {

namespace {

// A C++ string literal of `text` (any byte written as an escape where needed).
std::string cpp_string_literal(const std::string& text) {
    // The length is passed beside the text, so a zero byte inside it does not end the string. It
    // counts the bytes of the original text, not of the escapes: an A and a newline give
    // std::string("A\012", 2).
    std::string out = "std::string(\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Octal escapes get exactly three digits, the most C++ reads for one, so a digit that
        // follows in the text stays a character of its own.
        if (c == '"' || c == '\\') out += std::string("\\") + c;
        else if (u < 0x20 || u >= 0x7f) out += fmt::format("\\{:03o}", u);
        else out += c;
    }
    return out + fmt::format("\", {})", text.size());
}

// Gives the core::str function name for a comparison, or null, which string_compare turns into
// NotCovered. Case equality shares a function with plain equality because a std::string has no x
// or z bits to tell them apart.
const char* comparison(ir::BinaryOp op) {
    switch (op) {
        case ir::BinaryOp::Eq: case ir::BinaryOp::CaseEq: return "eq";
        case ir::BinaryOp::Ne: case ir::BinaryOp::CaseNe: return "ne";
        case ir::BinaryOp::Lt: return "lt";
        case ir::BinaryOp::Le: return "le";
        case ir::BinaryOp::Gt: return "gt";
        case ir::BinaryOp::Ge: return "ge";
        default: return nullptr;
    }
}

// The radix in which a method reads its text, or 0 for other names. Zero counts as false, so
// string_method can test the result in its else-if chain and go on to the next case.
int conversion_base(std::string_view method) {
    if (method == ".atoi") return 10;
    if (method == ".atohex") return 16;
    if (method == ".atooct") return 8;
    if (method == ".atobin") return 2;
    return 0;
}

// The radix in which a method writes a number, with the same 0 for no match. string_value handles
// .realtoa apart, since its argument is real.
int text_base(std::string_view method) {
    if (method == ".itoa") return 10;
    if (method == ".hextoa") return 16;
    if (method == ".octtoa") return 8;
    if (method == ".bintoa") return 2;
    return 0;
}

}  // namespace

bool ExpressionEmitter::is_string_method(const ir::Expr& e) {
    // Built-in string methods carry a leading dot in their name, as in ".len"; that dot is what
    // keeps them apart from user functions and $ calls.
    return e.kind == ir::ExprKind::Call && !e.name.empty() && e.name[0] == '.';
}

std::string ExpressionEmitter::string_index(const ir::Expr& index) const {
    // The signedness travels with the value because the bits alone do not fix the position: four
    // ones are 15 unsigned but -1 signed.
    return fmt::format("core::ex::index({}, {})", integral(index), index.is_signed ? "true" : "false");
}

std::string ExpressionEmitter::string_value(const ir::Expr& e) const {
    // Works recursively: each operand is emitted by the same rules, and one part without a string
    // form throws NotCovered for the whole expression.
    if (e.type != ir::ValueType::String) throw NotCovered{};
    switch (e.kind) {
        case ir::ExprKind::StringConstant: return cpp_string_literal(e.name);
        case ir::ExprKind::Signal: {
            std::optional<std::string> name = resolver_(e);
            if (!name) throw NotCovered{};
            // The cast gives the text the type std::string whatever the resolved name is declared
            // as, so + and ?: around it work on strings.
            return "static_cast<const std::string&>(" + *name + ")";
        }
        case ir::ExprKind::Concat: {
            std::string out;
            // The first operand opens the parenthesis and later ones add a plus, so a, b, c
            // becomes (a + b + c). An empty concatenation leaves the text empty and becomes an
            // empty string.
            for (const ir::ExprPtr& operand : e.operands) out += (out.empty() ? "(" : " + ") + string_value(*operand);
            return out.empty() ? "std::string()" : out + ")";
        }
        case ir::ExprKind::Replicate:
            return fmt::format("core::str::replicate({}, {})", string_value(*e.operands[0]), e.count);
        case ir::ExprKind::Ternary:
            return fmt::format("(core::ex::holds({}) ? {} : {})", integral(*e.operands[0]), string_value(*e.operands[1]),
                               string_value(*e.operands[2]));
        // A string source needs no conversion and passes through; integral bits go through
        // from_bits; other types, reals included, are not covered.
        case ir::ExprKind::Convert: {
            const ir::Expr& from = *e.operands[0];
            if (from.type == ir::ValueType::String) return string_value(from);
            if (from.type != ir::ValueType::Integral) throw NotCovered{};
            return fmt::format("core::str::from_bits({})", integral(from));
        }
        case ir::ExprKind::Call:
            if (e.name == "$sformatf") return sformatf(e);
            if (e.name == ".toupper" || e.name == ".tolower")
                return fmt::format("core::str::{}({})", e.name.substr(1), string_value(*e.operands[0]));
            // As a value, .putc yields a string through with_char. The form that writes into a
            // variable is in store_string.
            if (e.name == ".putc")
                return fmt::format("core::str::with_char({}, {}, {})", string_value(*e.operands[0]),
                                   string_index(*e.operands[1]), integral(*e.operands[2]));
            if (e.name == ".realtoa") return fmt::format("core::str::realtoa({})", real(*e.operands[1]));
            // Operand 0 is the string the method is called on, so the number to be written is
            // operand 1.
            if (const int base = text_base(e.name))
                return fmt::format("core::str::from_integer({}, {}, {})", integral(*e.operands[1]), base,
                                   e.operands[1]->is_signed ? "true" : "false");
            // Names starting with a dot must be kept out here, or methods this function does not
            // handle, such as .len, would be emitted as user functions instead of reaching the
            // throw below.
            if (!is_system_call(e) && !is_string_method(e)) return call(e);  // a user function returning a string
            if (e.name == ".substr")
                return fmt::format("core::str::substr({}, {}, {})", string_value(*e.operands[0]),
                                   string_index(*e.operands[1]), string_index(*e.operands[2]));
            throw NotCovered{};
        default: throw NotCovered{};
    }
}

// ==, !=, <, <=, >, >= of two strings (IEEE 1800 Table 6-9).
std::string ExpressionEmitter::string_compare(const ir::Expr& e) const {
    const ir::Expr& left = *e.operands[0];
    const ir::Expr& right = *e.operands[1];
    const char* op = comparison(e.binary_op);
    // Both sides must already be strings; a mixed comparison is refused rather than converted
    // here.
    if (!op || left.type != ir::ValueType::String || right.type != ir::ValueType::String) throw NotCovered{};
    return fmt::format("core::str::{}({}, {})", op, string_value(left), string_value(right));
}

// The methods with an integral or real result; s[i] reads like s.getc(i).
std::string ExpressionEmitter::string_method(const ir::Expr& e) const {
    // Each integral case only fills in text, and the shared end checks the type and wraps it to
    // the node's width: a 32-bit s.len() becomes core::ex::v(core::str::len(s), 32). The real
    // result of .atoreal returns early because it must not get that wrapping.
    const std::string& name = e.name;
    std::string text;
    if (e.kind == ir::ExprKind::ElementSelect || name == ".getc") {
        text = fmt::format("core::str::getc({}, {})", string_value(*e.operands[0]), string_index(*e.operands[1]));
    } else if (name == ".len") {
        text = fmt::format("core::str::len({})", string_value(*e.operands[0]));
    } else if (name == ".compare" || name == ".icompare") {
        text = fmt::format("core::str::{}({}, {})", name.substr(1), string_value(*e.operands[0]),
                           string_value(*e.operands[1]));
    } else if (const int base = conversion_base(name)) {
        text = fmt::format("core::str::to_integer({}, {})", string_value(*e.operands[0]), base);
    } else if (name == ".atoreal" && e.type == ir::ValueType::Real) {
        return fmt::format("core::str::atoreal({})", string_value(*e.operands[0]));
    } else {
        throw NotCovered{};
    }
    if (e.type != ir::ValueType::Integral) throw NotCovered{};
    return fmt::format("core::ex::v({}, {})", text, e.width);
}

// $sformatf: the format and each argument as the runtime formatter takes them.
std::string ExpressionEmitter::sformatf(const ir::Expr& e) const {
    std::string arguments;
    // Operand 0 is the format string, so the arguments start at 1.
    for (std::size_t k = 1; k < e.operands.size(); ++k) {
        const ir::Expr& argument = *e.operands[k];
        std::string item;
        switch (argument.type) {
            case ir::ValueType::Integral:
                item = fmt::format("core::str::FormatArg({}, {})", integral(argument), argument.is_signed ? "true" : "false");
                break;
            case ir::ValueType::Real: item = fmt::format("core::str::FormatArg({})", real(argument)); break;
            case ir::ValueType::String: item = fmt::format("core::str::FormatArg({})", string_value(argument)); break;
            default: throw NotCovered{};
        }
        arguments += ", " + item;
    }
    // Each argument was added with a comma and a space in front, so the first two characters are
    // dropped. The tripled braces print one literal pair around the list, which stays as {} when
    // there are no arguments.
    return fmt::format("core::str::format({}, {{{}}})", string_value(*e.operands[0]),
                       arguments.empty() ? "" : arguments.substr(2));
}

// s = value, and s[i] = c (a character written in place, IEEE 1800 6.16).
std::string ExpressionEmitter::store_string(const ir::Expr& lhs, const ir::Expr& rhs, const Resolver& target) const {
    // The destination is named by target, while the right side and any index are read through the
    // emitter's own resolver, so the two may map a signal to different names.
    if (lhs.type == ir::ValueType::String && lhs.kind == ir::ExprKind::Signal) {
        std::optional<std::string> name = target(lhs);
        if (!name) throw NotCovered{};
        return fmt::format("{} = {};", *name, string_value(rhs));
    }
    const ir::Expr& base = *lhs.operands[0];
    // Only a character of a plain string variable can be written in place; nested selects and
    // non-integral characters are not covered.
    if (lhs.kind != ir::ExprKind::ElementSelect || base.kind != ir::ExprKind::Signal || rhs.type != ir::ValueType::Integral)
        throw NotCovered{};
    std::optional<std::string> name = target(base);
    if (!name) throw NotCovered{};
    return fmt::format("core::str::putc({}, {}, {});", *name, string_index(*lhs.operands[1]), integral(rhs));
}

}  // namespace korvel::codegen
