// Real math functions (IEEE 1800 20.8.2): constant for constant arguments.

#include <cmath>

#include "sv/binding/system/system_family.hpp"
#include "sv/binding/value_helpers.hpp"

namespace korvel::sv::system_detail {

namespace {

// Folds calls to real math functions through a pointer to a C++ function of one or two doubles.
// The registration function pairs each name with a lambda, and the constructor matching the
// lambda's arity sets one of the two pointers and the argument count. On evaluation the arguments
// become doubles, the pointer that is set is called, and a result that is not finite is turned
// into a failure.
class MathFunction final : public SystemSubroutine {
public:
    using Unary = double (*)(double);
    using Binary = double (*)(double, double);
    MathFunction(std::string_view name, Unary f)
        : SystemSubroutine(name, kFunction, SystemResult::Real, 1, 1, SystemArgs::Values, true, false, true),
          unary_(f) {}
    MathFunction(std::string_view name, Binary f)
        : SystemSubroutine(name, kFunction, SystemResult::Real, 2, 2, SystemArgs::Values, true, false, true),
          binary_(f) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        std::vector<ConstantValue> values;
        if (!argument_values(call, ev, values)) return ConstantValue();
        double reals[2] = {0, 0};
        // The bound of 2 keeps the index inside reals. For a function of one argument the second
        // slot stays 0 and is not read.
        for (size_t i = 0; i < values.size() && i < 2; ++i) {
            auto d = value_detail::as_real(values[i]);
            if (!d) return ConstantValue();
            reals[i] = *d;
        }
        // Each constructor sets just one pointer, so a null unary_ means binary_ can be called:
        // $pow(2, 3) goes that way and gives 8.0.
        const double result = unary_ ? unary_(reals[0]) : binary_(reals[0], reals[1]);
        // A result out of range ($exp(1000)) or outside the domain ($ln(0), $sqrt(-1)) has no
        // value that generated code could hold.
        return std::isfinite(result) ? ConstantValue(result) : ev.fail(call, DiagCode::RealConstantNotFinite);
    }

private:
    Unary unary_ = nullptr;
    Binary binary_ = nullptr;
};

}  // namespace

void add_math_functions(SystemTable& table) {
    // The lambdas settle on the double version of each std function, whose name is also overloaded
    // for float and long double.
    static const std::pair<std::string_view, MathFunction::Unary> unary[] = {
        {"$ln", [](double x) { return std::log(x); }},      {"$log10", [](double x) { return std::log10(x); }},
        {"$exp", [](double x) { return std::exp(x); }},     {"$sqrt", [](double x) { return std::sqrt(x); }},
        {"$floor", [](double x) { return std::floor(x); }}, {"$ceil", [](double x) { return std::ceil(x); }},
        {"$sin", [](double x) { return std::sin(x); }},     {"$cos", [](double x) { return std::cos(x); }},
        {"$tan", [](double x) { return std::tan(x); }},     {"$asin", [](double x) { return std::asin(x); }},
        {"$acos", [](double x) { return std::acos(x); }},   {"$atan", [](double x) { return std::atan(x); }},
        {"$sinh", [](double x) { return std::sinh(x); }},   {"$cosh", [](double x) { return std::cosh(x); }},
        {"$tanh", [](double x) { return std::tanh(x); }},   {"$asinh", [](double x) { return std::asinh(x); }},
        {"$acosh", [](double x) { return std::acosh(x); }}, {"$atanh", [](double x) { return std::atanh(x); }},
    };
    for (const auto& [name, f] : unary) table.add<MathFunction>(name, f);
    table.add<MathFunction>("$pow", MathFunction::Binary([](double x, double y) { return std::pow(x, y); }));
    // y comes first, as in std::atan2: $atan2(1, 0) is about 1.5708, while swapped arguments would
    // give 0.
    table.add<MathFunction>("$atan2", MathFunction::Binary([](double y, double x) { return std::atan2(y, x); }));
    table.add<MathFunction>("$hypot", MathFunction::Binary([](double x, double y) { return std::hypot(x, y); }));
}

}  // namespace korvel::sv::system_detail
