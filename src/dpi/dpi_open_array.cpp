// The open-array descriptor, the element conversions of the generated glue and
// the IEEE 1800 Annex H open-array functions over the descriptor.

#include "korvel/dpi/dpi_open_array.hpp"

#include <cstdlib>
#include <cstring>

#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {

OpenArrayDescriptor::OpenArrayDescriptor(void* data_in, std::uint32_t width_in, std::vector<OpenArrayRange> ranges_in,
                                         bool four_state_in)
    : data(data_in), width(width_in), ranges(std::move(ranges_in)), strides(ranges.size(), 1), four_state(four_state_in) {
    std::int64_t stride = 1;
    for (std::size_t d = ranges.size(); d-- > 0;) {
        strides[d] = static_cast<std::int32_t>(stride);
        stride *= std::llabs(std::int64_t{ranges[d].first} - ranges[d].second) + 1;
    }
}

std::size_t OpenArrayDescriptor::element_count() const {
    std::size_t count = 1;
    for (const auto& [left, right] : ranges)
        count *= static_cast<std::size_t>(std::llabs(std::int64_t{left} - right) + 1);
    return count;
}

// The model keeps X as (0, 1) and Z as (1, 1); the C side sees the IEEE pairs,
// X = (1, 1) and Z = (0, 1): aval differs exactly where bval is set.
void store_open_array_element(const core::Value4& element, std::uint32_t* unit, std::uint32_t words,
                              bool four_state) {
    for (std::uint32_t w = 0; w < words; ++w) {
        const std::uint32_t a = element.aval_word(w);
        const std::uint32_t b = element.bval_word(w);
        if (four_state) {
            unit[2 * w] = a ^ b;
            unit[2 * w + 1] = b;
        } else {
            unit[w] = a & ~b;
        }
    }
}

void store_open_array_element(core::Logic4 element, std::uint32_t* unit, std::uint32_t words, bool four_state) {
    store_open_array_element(core::Value4(element), unit, words, four_state);
}

core::Value4 load_open_array_value(const std::uint32_t* unit, std::uint32_t width, bool four_state) {
    core::Value4 value(width, 0u);
    const std::uint32_t words = std::max<std::uint32_t>(1, (width + 31) / 32);
    for (std::uint32_t w = 0; w < words; ++w) {
        if (four_state) {
            value.set_word(w, unit[2 * w] ^ unit[2 * w + 1], unit[2 * w + 1]);
        } else {
            value.set_word(w, unit[w], 0);
        }
    }
    return value;
}

namespace {

const OpenArrayDescriptor* descriptor(const svOpenArrayHandle h) { return static_cast<const OpenArrayDescriptor*>(h); }

int dimension_count(const OpenArrayDescriptor* d) { return static_cast<int>(d->ranges.size()); }

bool is_unpacked(const OpenArrayDescriptor* d, int dim) { return dim >= 1 && dim <= dimension_count(d); }

int packed_high(const OpenArrayDescriptor* d) { return d->width < 2 ? 0 : static_cast<int>(d->width) - 1; }

// The first word of the element at the indices, or null when the handle is
// null, its dimension count is not `count`, or an index is out of its range.
std::uint32_t* locate(const svOpenArrayHandle h, int count, const int* indices) {
    const OpenArrayDescriptor* d = descriptor(h);
    if (d == nullptr || dimension_count(d) != count || d->data == nullptr) return nullptr;
    std::int64_t element = 0;
    for (int k = 0; k < count; ++k) {
        const auto [left, right] = d->ranges[static_cast<std::size_t>(k)];
        const int low = std::min(left, right);
        const int high = std::max(left, right);
        if (indices[k] < low || indices[k] > high) return nullptr;
        element += (std::int64_t{indices[k]} - low) * d->strides[static_cast<std::size_t>(k)];
    }
    if (element < 0) return nullptr;
    const std::size_t unit_words = d->four_state ? 2 : 1;
    return static_cast<std::uint32_t*>(d->data) + static_cast<std::size_t>(element) * d->words() * unit_words;
}

// The element's words as two-state words (x and z read as 0) into `out`.
void read_bits(const OpenArrayDescriptor* d, const std::uint32_t* e, svBitVecVal* out) {
    for (std::uint32_t w = 0; w < d->words(); ++w) out[w] = d->four_state ? e[2 * w] & ~e[2 * w + 1] : e[w];
}

void write_bits(const OpenArrayDescriptor* d, std::uint32_t* e, const svBitVecVal* in) {
    for (std::uint32_t w = 0; w < d->words(); ++w) {
        if (d->four_state) {
            e[2 * w] = in[w];
            e[2 * w + 1] = 0;
        } else {
            e[w] = in[w];
        }
    }
}

// A two-state element reads with bval 0 and stores known bits only (x and z
// become 0, as when a four-state value is assigned to a two-state variable).
void read_logic(const OpenArrayDescriptor* d, const std::uint32_t* e, svLogicVecVal* out) {
    for (std::uint32_t w = 0; w < d->words(); ++w) {
        out[w].aval = d->four_state ? e[2 * w] : e[w];
        out[w].bval = d->four_state ? e[2 * w + 1] : 0;
    }
}

void write_logic(const OpenArrayDescriptor* d, std::uint32_t* e, const svLogicVecVal* in) {
    for (std::uint32_t w = 0; w < d->words(); ++w) {
        if (d->four_state) {
            e[2 * w] = in[w].aval;
            e[2 * w + 1] = in[w].bval;
        } else {
            e[w] = in[w].aval & ~in[w].bval;
        }
    }
}

svBit get_bit(const svOpenArrayHandle h, int count, const int* indices) {
    const std::uint32_t* e = locate(h, count, indices);
    if (e == nullptr) return 0;
    const bool unknown = descriptor(h)->four_state && (e[1] & 1u) != 0;
    return static_cast<svBit>(unknown ? 0 : e[0] & 1u);
}

svLogic get_logic(const svOpenArrayHandle h, int count, const int* indices) {
    const std::uint32_t* e = locate(h, count, indices);
    if (e == nullptr) return sv_x;
    const std::uint32_t b = descriptor(h)->four_state ? e[1] & 1u : 0u;
    return static_cast<svLogic>((b << 1) | (e[0] & 1u));
}

void put_bit(const svOpenArrayHandle h, svBit value, int count, const int* indices) {
    std::uint32_t* e = locate(h, count, indices);
    if (e == nullptr) return;
    e[0] = (e[0] & ~1u) | (value & 1u);
    if (descriptor(h)->four_state) e[1] &= ~1u;
}

void put_logic(const svOpenArrayHandle h, svLogic value, int count, const int* indices) {
    std::uint32_t* e = locate(h, count, indices);
    if (e == nullptr) return;
    const std::uint32_t a = value & 1u;
    const std::uint32_t b = (value >> 1) & 1u;
    if (descriptor(h)->four_state) {
        e[0] = (e[0] & ~1u) | a;
        e[1] = (e[1] & ~1u) | b;
    } else {
        e[0] = (e[0] & ~1u) | (a & ~b);
    }
}

void get_bit_vec(svBitVecVal* out, const svOpenArrayHandle h, int count, const int* indices) {
    const std::uint32_t* e = locate(h, count, indices);
    if (e != nullptr && out != nullptr) read_bits(descriptor(h), e, out);
}

void get_logic_vec(svLogicVecVal* out, const svOpenArrayHandle h, int count, const int* indices) {
    const std::uint32_t* e = locate(h, count, indices);
    if (e != nullptr && out != nullptr) read_logic(descriptor(h), e, out);
}

void put_bit_vec(const svOpenArrayHandle h, const svBitVecVal* in, int count, const int* indices) {
    std::uint32_t* e = locate(h, count, indices);
    if (e != nullptr && in != nullptr) write_bits(descriptor(h), e, in);
}

void put_logic_vec(const svOpenArrayHandle h, const svLogicVecVal* in, int count, const int* indices) {
    std::uint32_t* e = locate(h, count, indices);
    if (e != nullptr && in != nullptr) write_logic(descriptor(h), e, in);
}

}  // namespace
}  // namespace korvel::dpi

using korvel::dpi::descriptor;
using korvel::dpi::dimension_count;
using korvel::dpi::is_unpacked;
using korvel::dpi::packed_high;

extern "C" {

// ---- queries ------------------------------------------------------------------------

int svDimensions(const svOpenArrayHandle h) { return h == nullptr ? 0 : dimension_count(descriptor(h)); }

int svLeft(const svOpenArrayHandle h, int d) {
    if (h == nullptr) return 0;
    if (d == 0) return packed_high(descriptor(h));
    return is_unpacked(descriptor(h), d) ? descriptor(h)->ranges[static_cast<std::size_t>(d - 1)].first : 0;
}

int svRight(const svOpenArrayHandle h, int d) {
    if (h == nullptr || !is_unpacked(descriptor(h), d)) return 0;
    return descriptor(h)->ranges[static_cast<std::size_t>(d - 1)].second;
}

int svLow(const svOpenArrayHandle h, int d) {
    if (h == nullptr || !is_unpacked(descriptor(h), d)) return 0;
    const auto [left, right] = descriptor(h)->ranges[static_cast<std::size_t>(d - 1)];
    return std::min(left, right);
}

int svHigh(const svOpenArrayHandle h, int d) {
    if (h == nullptr) return 0;
    if (d == 0) return packed_high(descriptor(h));
    if (!is_unpacked(descriptor(h), d)) return 0;
    const auto [left, right] = descriptor(h)->ranges[static_cast<std::size_t>(d - 1)];
    return std::max(left, right);
}

int svIncrement(const svOpenArrayHandle h, int d) {
    if (h == nullptr) return 0;
    if (d == 0) return 1;
    if (!is_unpacked(descriptor(h), d)) return 0;
    const auto [left, right] = descriptor(h)->ranges[static_cast<std::size_t>(d - 1)];
    return left >= right ? 1 : -1;
}

int svSize(const svOpenArrayHandle h, int d) {
    if (h == nullptr) return 0;
    if (d == 0) return static_cast<int>(descriptor(h)->width);
    if (!is_unpacked(descriptor(h), d)) return 0;
    const auto [left, right] = descriptor(h)->ranges[static_cast<std::size_t>(d - 1)];
    return static_cast<int>(std::llabs(std::int64_t{left} - right) + 1);
}

void* svGetArrayPtr(const svOpenArrayHandle h) { return h == nullptr ? nullptr : descriptor(h)->data; }

int svSizeOfArray(const svOpenArrayHandle h) {
    if (h == nullptr || descriptor(h)->ranges.empty()) return 0;
    const auto* d = descriptor(h);
    return static_cast<int>(d->element_count() * d->words() * d->unit_bytes());
}

// ---- elements -----------------------------------------------------------------------
// Each family forwards to one locating helper with the index count of the
// variant; the plain variant is variadic and reads its first index only.

#define KORVEL_ELEMENT_FAMILY(ret, plain, one, two, three, helper, params, args)  \
    ret plain(params, int indx1, ...) {                                          \
        const int indices[] = {indx1};                                           \
        return korvel::dpi::helper(args, 1, indices);                            \
    }                                                                            \
    ret one(params, int indx1) {                                                 \
        const int indices[] = {indx1};                                           \
        return korvel::dpi::helper(args, 1, indices);                            \
    }                                                                            \
    ret two(params, int indx1, int indx2) {                                      \
        const int indices[] = {indx1, indx2};                                    \
        return korvel::dpi::helper(args, 2, indices);                            \
    }                                                                            \
    ret three(params, int indx1, int indx2, int indx3) {                         \
        const int indices[] = {indx1, indx2, indx3};                             \
        return korvel::dpi::helper(args, 3, indices);                            \
    }

#define KORVEL_LIST(...) __VA_ARGS__

KORVEL_ELEMENT_FAMILY(void*, svGetArrElemPtr, svGetArrElemPtr1, svGetArrElemPtr2, svGetArrElemPtr3, locate,
                      const svOpenArrayHandle h, h)
KORVEL_ELEMENT_FAMILY(svBit, svGetBitArrElem, svGetBitArrElem1, svGetBitArrElem2, svGetBitArrElem3, get_bit,
                      const svOpenArrayHandle s, s)
KORVEL_ELEMENT_FAMILY(svLogic, svGetLogicArrElem, svGetLogicArrElem1, svGetLogicArrElem2, svGetLogicArrElem3,
                      get_logic, const svOpenArrayHandle s, s)
KORVEL_ELEMENT_FAMILY(void, svPutBitArrElem, svPutBitArrElem1, svPutBitArrElem2, svPutBitArrElem3, put_bit,
                      KORVEL_LIST(const svOpenArrayHandle d, svBit value), KORVEL_LIST(d, value))
KORVEL_ELEMENT_FAMILY(void, svPutLogicArrElem, svPutLogicArrElem1, svPutLogicArrElem2, svPutLogicArrElem3,
                      put_logic, KORVEL_LIST(const svOpenArrayHandle d, svLogic value), KORVEL_LIST(d, value))
KORVEL_ELEMENT_FAMILY(void, svGetBitArrElemVecVal, svGetBitArrElem1VecVal, svGetBitArrElem2VecVal,
                      svGetBitArrElem3VecVal, get_bit_vec, KORVEL_LIST(svBitVecVal* d, const svOpenArrayHandle s),
                      KORVEL_LIST(d, s))
KORVEL_ELEMENT_FAMILY(void, svGetLogicArrElemVecVal, svGetLogicArrElem1VecVal, svGetLogicArrElem2VecVal,
                      svGetLogicArrElem3VecVal, get_logic_vec,
                      KORVEL_LIST(svLogicVecVal* d, const svOpenArrayHandle s), KORVEL_LIST(d, s))
KORVEL_ELEMENT_FAMILY(void, svPutBitArrElemVecVal, svPutBitArrElem1VecVal, svPutBitArrElem2VecVal,
                      svPutBitArrElem3VecVal, put_bit_vec, KORVEL_LIST(const svOpenArrayHandle d, const svBitVecVal* s),
                      KORVEL_LIST(d, s))
KORVEL_ELEMENT_FAMILY(void, svPutLogicArrElemVecVal, svPutLogicArrElem1VecVal, svPutLogicArrElem2VecVal,
                      svPutLogicArrElem3VecVal, put_logic_vec,
                      KORVEL_LIST(const svOpenArrayHandle d, const svLogicVecVal* s), KORVEL_LIST(d, s))

}  // extern "C"
