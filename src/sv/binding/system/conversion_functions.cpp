// Conversion functions (IEEE 1800 20.5): signedness casts, real/integer and real/bit-pattern
// conversions, all constant for constant arguments; and $cast (6.24.2), which is not.

#include <cmath>
#include <cstring>

#include "sv/binding/binder_internal.hpp"
#include "sv/binding/system/system_family.hpp"
#include "sv/binding/value_helpers.hpp"

namespace korvel::sv::system_detail {

namespace {

using value_detail::as_real;
using value_detail::fit;

// A conversion of one argument that folds.
class ConversionFunction : public SystemSubroutine {
public:
    ConversionFunction(std::string_view name, SystemResult result)
        : SystemSubroutine(name, kFunction, result, 1, 1, SystemArgs::Values, true, false, true) {}

    // A value of any kind is passed on, so each convert must reject the kinds it can't handle by
    // returning a bad value.
    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        ConstantValue value = ev.eval(*call.arguments()[0]);
        if (value.bad()) return ConstantValue();
        return convert(value, call.type());
    }

protected:
    // The result for a constant argument; bad when the argument has the wrong kind.
    virtual ConstantValue convert(const ConstantValue& value, const Type& type) const = 0;
};

// $signed / $unsigned: the integral argument's bits with the other signedness.
class SignCast final : public ConversionFunction {
public:
    // Void is no real result type here: check below works out the type from the argument.
    SignCast(std::string_view name, bool to_signed)
        : ConversionFunction(name, SystemResult::Void), to_signed_(to_signed) {}

    // The result keeps the argument's width and four-state property and changes only the
    // signedness, so an unsigned 8-bit logic vector becomes a signed one under $signed. A
    // non-integral argument is reported and yields null instead of a type.
    const Type* check(std::span<const Expression* const> args, const BindContext& ctx,
                      const SyntaxNode& syntax) const override {
        const Type& arg = args[0]->type();
        if (!arg.is_integral()) {
            detail::report(ctx, DiagCode::InvalidOperandType, &syntax) << arg.to_string() << name;
            return nullptr;
        }
        return &ctx.env().integral(arg.get_bit_width(), to_signed_, arg.is_four_state());
    }

private:
    ConstantValue convert(const ConstantValue& value, const Type& type) const override {
        if (!value.is_integer()) return ConstantValue();
        // The call's type has the argument's width, so the bits stay and only their reading
        // changes: 4'b1111 is 15 as unsigned and -1 as signed.
        return ConstantValue(fit(value.integer(), type, false));
    }

    bool to_signed_;
};

class RealToInteger final : public ConversionFunction {
public:
    RealToInteger() : ConversionFunction("$rtoi", SystemResult::Integer) {}

private:
    ConstantValue convert(const ConstantValue& value, const Type& type) const override {
        auto d = as_real(value);
        if (!d) return ConstantValue();
        // The truncated value passes through a signed 64-bit integer before it is fitted to the
        // call's type.
        return ConstantValue(fit(SvInt::from_double(std::trunc(*d), 64, true), type, true));
    }
};

// The counterpart of $rtoi: the argument's value as a double, or a bad value when as_real finds
// none.
class IntegerToReal final : public ConversionFunction {
public:
    IntegerToReal() : ConversionFunction("$itor", SystemResult::Real) {}

private:
    ConstantValue convert(const ConstantValue& value, const Type&) const override {
        auto d = as_real(value);
        return d ? ConstantValue(*d) : ConstantValue();
    }
};

// $realtobits / $shortrealtobits: the IEEE 754 bit pattern.
class RealToBits final : public ConversionFunction {
public:
    // The flag fixes both the declared result width and the branch convert takes, so the two must
    // stay in step.
    RealToBits(std::string_view name, bool shortreal)
        : ConversionFunction(name, shortreal ? SystemResult::Bits32 : SystemResult::Bits64), shortreal_(shortreal) {}

private:
    ConstantValue convert(const ConstantValue& value, const Type&) const override {
        auto d = as_real(value);
        if (!d) return ConstantValue();
        if (shortreal_) {
            // Narrowing to float comes first and may round, since the 32-bit pattern is that of
            // the single precision value. 1.0 gives 32'h3F800000 here and 64'h3FF0000000000000 in
            // the other branch.
            float f = float(*d);
            uint32_t bits;
            // memcpy copies the representation as it is; reading the float through an integer
            // pointer would break C++ aliasing rules.
            std::memcpy(&bits, &f, 4);
            return ConstantValue(SvInt(32, bits, false));
        }
        uint64_t bits;
        std::memcpy(&bits, &*d, 8);
        return ConstantValue(SvInt(64, bits, false));
    }

    bool shortreal_;
};

// $bitstoreal / $bitstoshortreal: the real whose IEEE 754 bit pattern is the argument.
class BitsToReal final : public ConversionFunction {
public:
    BitsToReal(std::string_view name, bool shortreal)
        : ConversionFunction(name, shortreal ? SystemResult::ShortReal : SystemResult::Real), shortreal_(shortreal) {}

private:
    ConstantValue convert(const ConstantValue& value, const Type&) const override {
        // A pattern with x or z bits stands for no particular real, so the call has no constant
        // value.
        if (!value.is_integer() || value.integer().has_unknown()) return ConstantValue();
        const SvInt& v = value.integer();
        if (shortreal_) {
            // Only 32 bits are used for a shortreal; 32'h3F800000 gives back 1.0.
            uint32_t bits = uint32_t(v.trunc(32).as_uint64().value_or(0));
            float f;
            std::memcpy(&f, &bits, 4);
            // The ShortReal wrapper marks the result as single precision, where the other branch
            // returns a plain double.
            return ConstantValue(ShortReal{f});
        }
        uint64_t bits = v.resize(64).as_uint64().value_or(0);
        double d;
        std::memcpy(&d, &bits, 8);
        return ConstantValue(d);
    }

    bool shortreal_;
};

}  // namespace

// Each bit-pattern class is added twice, and its flag must match the name: true for the shortreal
// forms.
void add_conversion_functions(SystemTable& table) {
    table.add<SignCast>("$signed", true);
    table.add<SignCast>("$unsigned", false);
    table.add<RealToInteger>();
    table.add<IntegerToReal>();
    table.add<RealToBits>("$realtobits", false);
    table.add<BitsToReal>("$bitstoreal", false);
    table.add<RealToBits>("$shortrealtobits", true);
    table.add<BitsToReal>("$bitstoshortreal", true);
    // $cast uses the base class directly, with no evaluate of its own, takes exactly two arguments
    // and returns Int.
    table.add<SystemSubroutine>("$cast", kFunction, SystemResult::Int, 2, 2);
}

}  // namespace korvel::sv::system_detail
