// Bit vector functions (IEEE 1800 20.8.1 $clog2, 20.9): constant for constant arguments.

#include <algorithm>

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

namespace {

// A function of one integral value (and, for $countbits, control bits) that folds.
class BitVectorFunction : public SystemSubroutine {
public:
    // The default limits suit functions of a single operand; BitCount passes its own to let
    // $countbits take more.
    BitVectorFunction(std::string_view name, SystemResult result, uint8_t min_args = 1, uint8_t max_args = 1)
        : SystemSubroutine(name, kFunction, result, min_args, max_args, SystemArgs::Values, true, false, true) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        std::vector<ConstantValue> values;
        // The order matters: values[0] is read only once every argument has evaluated. Only the
        // first value's kind is checked here, so a compute that reads further values must check
        // them itself.
        if (!argument_values(call, ev, values) || !values[0].is_integer()) return ConstantValue();
        return compute(values, call.type(), ev);
    }

protected:
    // `values[0]` is an integer.
    virtual ConstantValue compute(std::span<const ConstantValue> values, const Type& type,
                                  SystemCallEvaluator& ev) const = 0;
};

// $clog2: ceil(log2(v)), 0 for 0 and 1.
class Clog2 final : public BitVectorFunction {
public:
    Clog2() : BitVectorFunction("$clog2", SystemResult::Int) {}

private:
    // For v > 1 the result is the bit length of v - 1: 5 gives 4 = 'b100, highest one at position
    // 2, result 3; 8 gives 7 = 'b111, also 3; 9 gives 8 = 'b1000, result 4.
    ConstantValue compute(std::span<const ConstantValue> values, const Type& type,
                          SystemCallEvaluator& ev) const override {
        const SvInt& v = values[0].integer();
        // Handled before any arithmetic, because the scan below looks for one bits and would pass
        // over unknown ones. The evaluator is told of the problem and the result is zero in the
        // call's width and signedness.
        if (v.has_unknown()) {
            ev.problem();
            return ConstantValue(SvInt::filled(type.get_bit_width(), Logic::Zero, type.is_signed()));
        }
        // The position of the highest one bit of v - 1, plus one.
        SvInt x = v.with_signed(false);
        // Zero must leave before the subtraction: 0 - 1 would wrap to all ones, and the scan would
        // then return the operand's width.
        if (x.is_zero()) return int_result(0, type);
        SvInt m = x - SvInt(x.get_bit_width(), 1, false);
        // Testing before decrementing lets the unsigned index run from the top bit down to 0 and
        // still end the loop.
        for (uint32_t i = m.get_bit_width(); i-- > 0;)
            if (m.bit(i) == Logic::One) return int_result(int64_t(i) + 1, type);
        // Reached for v = 1, where m is 0 and has no one bit.
        return int_result(0, type);
    }
};

// $countones, $countbits, $onehot, $onehot0: counts of bits with given values.
class BitCount final : public BitVectorFunction {
public:
    enum class Result : uint8_t { Count, IsOneHot, IsOneHot0 };
    // Without explicit controls the call takes exactly one argument; with them it needs the value
    // and at least one control bit, with no upper limit.
    BitCount(std::string_view name, Result result, bool explicit_controls)
        : BitVectorFunction(name, result == Result::Count ? SystemResult::Int : SystemResult::Bit,
                            explicit_controls ? 2 : 1, explicit_controls ? kAny : 1),
          result_(result), explicit_controls_(explicit_controls) {}

private:
    ConstantValue compute(std::span<const ConstantValue> values, const Type& type,
                          SystemCallEvaluator&) const override {
        std::vector<Logic> controls{Logic::One};
        if (explicit_controls_) {
            controls.clear();
            // Controls start at the second argument. Only the lowest bit of each counts, so a
            // control of 2 ('b10) selects zeros.
            for (const ConstantValue& c : values.subspan(1)) {
                if (!c.is_integer()) return ConstantValue();
                controls.push_back(c.integer().bit(0));
            }
        }
        const SvInt& v = values[0].integer();
        int64_t count = 0;
        // A bit counts once if it equals some control, so repeated controls change nothing. x and
        // z match only a control of the same value: 4'b10x1 with controls 1 and x counts 3.
        for (uint32_t i = 0; i < v.get_bit_width(); ++i)
            if (std::find(controls.begin(), controls.end(), v.bit(i)) != controls.end()) ++count;
        // With no one bits, $onehot is 0 and $onehot0 is 1; with two, both are 0.
        switch (result_) {
        case Result::IsOneHot: return int_result(count == 1 ? 1 : 0, type);
        case Result::IsOneHot0: return int_result(count <= 1 ? 1 : 0, type);
        case Result::Count: break;
        }
        return int_result(count, type);
    }

    Result result_;
    bool explicit_controls_;
};

// Folds to 1 if the argument has an unknown bit and to 0 otherwise, so unlike $clog2 it treats
// such bits as ordinary input.
class IsUnknown final : public BitVectorFunction {
public:
    IsUnknown() : BitVectorFunction("$isunknown", SystemResult::Bit) {}

private:
    ConstantValue compute(std::span<const ConstantValue> values, const Type& type,
                          SystemCallEvaluator&) const override {
        return int_result(values[0].integer().has_unknown() ? 1 : 0, type);
    }
};

}  // namespace

void add_bit_vector_functions(SystemTable& table) {
    table.add<Clog2>();
    table.add<BitCount>("$countones", BitCount::Result::Count, false);
    table.add<BitCount>("$countbits", BitCount::Result::Count, true);
    table.add<BitCount>("$onehot", BitCount::Result::IsOneHot, false);
    table.add<BitCount>("$onehot0", BitCount::Result::IsOneHot0, false);
    table.add<IsUnknown>();
}

}  // namespace korvel::sv::system_detail
