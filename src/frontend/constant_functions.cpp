/*
 * Answers each bound query by reducing the type to one range and reading one end of it. The
 * expression overloads forward to the type overloads, so both give the same answer. The bit count
 * skips that range and asks the type for its stream width, and the log helper is plain integer
 * arithmetic.
 */
#include "frontend/constant_functions.hpp"

#include <bit>

#include "sv/binding/expression.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace {

// The declared range of the type's outermost dimension, as the four query functions see it.
sv::ConstantRange query_range(const sv::Type& type) {
    const sv::Type& canonical = type.get_canonical_type();
    if (canonical.is_unpacked_array() || canonical.is_packed_array() || canonical.is_integral())
        return canonical.get_fixed_range();
    if (canonical.is_struct()) {
        uint32_t width = canonical.get_bit_width();
        // A zero width is caught first because width - 1 would wrap around and turn into an msb of
        // -1.
        int32_t msb = width == 0 ? 0 : static_cast<int32_t>(width - 1);
        return {msb, 0};
    }
    return {0, 0};
}

}  // namespace

int32_t slang_eval_high(const sv::Type& type) { return query_range(type).upper(); }
int32_t slang_eval_left(const sv::Type& type) { return query_range(type).left; }
int32_t slang_eval_low(const sv::Type& type) { return query_range(type).lower(); }
int32_t slang_eval_right(const sv::Type& type) { return query_range(type).right; }
uint64_t slang_eval_bits(const sv::Type& type) { return type.get_bitstream_width(); }

int32_t slang_eval_high(const sv::Expression& expr) { return slang_eval_high(expr.type()); }
int32_t slang_eval_left(const sv::Expression& expr) { return slang_eval_left(expr.type()); }
int32_t slang_eval_low(const sv::Expression& expr) { return slang_eval_low(expr.type()); }
int32_t slang_eval_right(const sv::Expression& expr) { return slang_eval_right(expr.type()); }
uint64_t slang_eval_bits(const sv::Expression& expr) { return slang_eval_bits(expr.type()); }

uint32_t slang_eval_clog2(uint64_t n) {
    if (n < 2) return 0;
    // Taking n - 1 keeps exact powers of two from rounding up: 1024 gives the width of 1023, which
    // is 10, while 1025 gives 11. The early return also keeps n = 0 from wrapping to 64.
    return static_cast<uint32_t>(std::bit_width(n - 1));
}

}  // namespace korvel::frontend
