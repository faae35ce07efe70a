// Calls in expression text: system functions whose value is known become numbers, $clog2 and
// $countones name helper functions of the generated program, the built-in enumeration methods
// are resolved against the enumeration's value list, and calls of DPI imports carry the
// conversions to and from the C representation of logic values.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "frontend/conversion_context.hpp"
#include "frontend/cpp_names.hpp"
#include "frontend/expression_text.hpp"
#include "frontend/expression_text_rules.hpp"
#include "sv/binding/bind_context.hpp"
#include "sv/syntax/syntax_nodes.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/enum_type.hpp"

namespace korvel::frontend {

using namespace korvel::sv;

namespace {

// Whitespace that a source-text fallback carries in front of an argument ("f(a, \"s\")"
// would otherwise be written with two blanks before the string).
std::string trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string argument_list(const std::vector<std::string>& texts) { return fmt::format("{}", fmt::join(texts, ", ")); }

std::vector<std::string> argument_texts(ConversionContext& context, const CallExpression& call) {
    std::vector<std::string> texts;
    for (const Expression* argument : call.arguments())
        texts.push_back(trimmed(expression_to_string(context, *argument)));
    return texts;
}

// The constant of a system call written as a number; nothing when the call carries no
// integer value.
std::optional<std::string> system_value_text(const CallExpression& call) {
    const ConstantValue* value = call.get_constant();
    if (!value || !value->is_integer()) return std::nullopt;
    if (call.get_subroutine_name() == "$dimensions" && value->integer().is_zero() && !call.arguments().empty()) {
        // A plain vector has one dimension even where the value says none.
        const Type& type = call.arguments().front()->type().get_canonical_type();
        if (type.is_integral() && !type.is_unpacked_array()) return "1";
    }
    return value->integer().to_string(LiteralBase::Decimal);
}

// An enumeration value as a signed 64-bit number: x/z bits and values wider than 64 bits
// count as 0.
int64_t enum_value_number(const SvInt& value) {
    if (value.has_unknown() || value.get_min_represented_bits() > 64) return 0;
    if (std::optional<int64_t> number = value.as_int64()) return *number;
    if (std::optional<uint64_t> number = value.as_uint64()) return static_cast<int64_t>(*number);
    return 0;
}

const EnumType* enum_type_of(const Type& type) { return type.get_canonical_type().as_if<EnumType>(); }

bool is_enum_method_name(std::string_view name) {
    return name == "first" || name == "last" || name == "next" || name == "prev" || name == "num";
}

// first/last/num become constants of the enumeration's width; next/prev call a helper with
// the ascending value list. Further arguments (the step count) are not written.
std::string enum_method_text(ConversionContext& context, const CallExpression& call, std::string_view name,
                             const Expression& object) {
    const std::string o = expression_to_string(context, object);
    const EnumType* type = enum_type_of(call.type());
    if (!type) type = enum_type_of(object.type());
    std::vector<int64_t> values;
    if (type) {
        for (const EnumValue& value : type->values()) values.push_back(enum_value_number(value.value));
    }
    if (values.empty()) return fmt::format("sv_enum_{}({})", name, o);
    std::sort(values.begin(), values.end());
    const uint32_t width = type->get_bit_width();
    if (name == "first") return fmt::format("core::Value4({}, {})", width, values.front());
    if (name == "last") return fmt::format("core::Value4({}, {})", width, values.back());
    if (name == "num") return fmt::format("core::Value4({}, {})", width, values.size());
    return fmt::format("sv_enum_{}({},  std::initializer_list<int64_t>{{{}}})", name, o, fmt::join(values, ", "));
}

// Types passed to a DPI import as svLogic (one bit) or as a 64-bit word: scalars and
// four-state integral types.
bool is_dpi_coded(const Type& type) {
    const Type& canonical = type.get_canonical_type();
    return canonical.as_if<ScalarType>() != nullptr || (canonical.is_integral() && canonical.is_four_state());
}

std::string dpi_argument_text(ConversionContext& context, const Expression& argument) {
    std::string text = trimmed(expression_to_string(context, argument));
    // An output or inout actual is written as the variable it names: the conversion calls
    // below produce temporaries that the C function could not write through.
    if (argument.kind == ExpressionKind::Assignment) return text;
    const Type& own = strip_conversions(argument).type();
    if (!is_dpi_coded(own)) return text;
    const uint32_t width = own.get_canonical_type().get_bit_width();
    if (width == 1) return text + ".to_svLogic()";
    if (width >= 2 && width <= 64) return text + ".to_uint64()";
    return text;
}

// An actual of a function or task written in SystemVerilog. One that the binder narrowed to
// its formal's width (an int given to a four-bit argument) keeps the formal's low bits, as an
// assignment to the formal would.
std::string subroutine_argument_text(ConversionContext& context, const Expression& argument) {
    std::string text = trimmed(expression_to_string(context, argument));
    auto* conversion = argument.as_if<ConversionExpression>();
    if (!conversion) return text;
    const Type& to = argument.type().get_canonical_type();
    const Type& from = conversion->operand().type().get_canonical_type();
    if (!to.is_integral() || !from.is_integral() || to.get_bit_width() >= from.get_bit_width()) return text;
    return fmt::format("__zext({}, {})", text, to.get_bit_width());
}

std::string subroutine_call_text(ConversionContext& context, const CallExpression& call) {
    const SubroutineInfo* info = call.subroutine();
    const bool dpi = info && info->is_dpi_import;
    std::string name = dpi ? std::string(call.get_subroutine_name()) : cpp_safe_name(call.get_subroutine_name());
    // A routine of an interface or child instance (second.sum8()) is called on that instance.
    if (std::string scope = called_instance_text(call); !scope.empty()) name = scope + "." + name;
    // Package functions are generated under package-prefixed names; a DPI import is a C
    // function, whose one global name the package does not change.
    if (info && !dpi && !info->package_name.empty()) name = fmt::format("{}_{}", info->package_name, name);
    std::vector<std::string> texts;
    if (dpi) {
        for (const Expression* argument : call.arguments()) texts.push_back(dpi_argument_text(context, *argument));
    } else {
        for (const Expression* argument : call.arguments())
            texts.push_back(subroutine_argument_text(context, *argument));
    }
    std::string text = fmt::format("{}({})", name, argument_list(texts));
    const Type& result = call.type();
    if (dpi && !result.get_canonical_type().is_void() && is_dpi_coded(result))
        return fmt::format("core::Logic4::from_svLogic({})", text);
    return text;
}

}  // namespace

std::string called_instance_text(const CallExpression& call) {
    if (call.is_system_call() || !call.syntax()) return {};
    const auto* member = call.syntax()->as_if<MemberAccessExpressionSyntax>();
    if (!member || !member->left()) return {};
    std::string text = member->left()->to_string();
    std::erase_if(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
    return text;
}

std::string call_to_string(ConversionContext& context, const CallExpression& call) {
    const std::string_view name = call.get_subroutine_name();
    // Only the built-in methods of an object: a user function that happens to be named `next`
    // or `first` is an ordinary call. The methods come before folded values, because first,
    // last and num fold from the type alone and are written with the enumeration's width.
    if (call.is_method() && is_enum_method_name(name)) {
        const Expression* object = call.this_object();
        if (!object && !call.arguments().empty()) object = call.arguments().front();
        if (object) return enum_method_text(context, call, name, *object);
    }
    if (call.is_system_call()) {
        if (std::optional<std::string> value = system_value_text(call)) return *value;
        if (name == "$clog2") return fmt::format("sv_clog2({})", argument_list(argument_texts(context, call)));
        if (name == "$countones") return fmt::format("sv_countones({})", argument_list(argument_texts(context, call)));
        if (name == "$onehot" || name == "$onehot0" || name == "$isunknown")
            return fmt::format("sv_{}({})", name.substr(1), argument_list(argument_texts(context, call)));
    }
    return subroutine_call_text(context, call);
}

}  // namespace korvel::frontend
