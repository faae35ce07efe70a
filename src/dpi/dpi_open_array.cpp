// The open-array descriptor, the element conversions of the generated glue and
// the IEEE 1800 Annex H open-array functions over the descriptor.

#include "korvel/dpi/dpi_open_array.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {

// An element of 8 bits gets the packed range (7, 0); widths 0 and 1 get (0, 0). The stride vector
// is sized from the member `ranges`, since the parameter has been moved from by then.
OpenArrayDescriptor::OpenArrayDescriptor(void* data_in, std::uint32_t width_in, std::vector<OpenArrayRange> ranges_in,
                                         bool four_state_in, ElementLayout layout_in)
    : data(data_in),
      width(width_in),
      packed(width_in < 2 ? 0 : static_cast<std::int32_t>(width_in) - 1, 0),
      ranges(std::move(ranges_in)),
      strides(ranges.size(), 1),
      four_state(four_state_in),
      layout(layout_in) {
    std::int64_t stride = 1;
    // Runs from the innermost dimension outwards, so the last index varies fastest. For ranges
    // [0:3] and [7:0] the inner stride is 1 and the outer one 8. The differences are taken in 64
    // bits because two 32-bit bounds can lie further apart than an int holds.
    for (std::size_t d = ranges.size(); d-- > 0;) {
        strides[d] = static_cast<std::int32_t>(stride);
        stride *= std::llabs(std::int64_t{ranges[d].first} - ranges[d].second) + 1;
    }
}

// A C-typed element takes width / 8 bytes, with one byte as the minimum for a single bit; the
// other layout takes whole words.
std::size_t OpenArrayDescriptor::element_bytes() const {
    if (layout == ElementLayout::CType) return std::max<std::size_t>(1, width / 8);
    return words() * unit_bytes();
}

// The product of the dimension sizes, so [0:3] by [7:0] gives 32. Without unpacked dimensions it
// is 1.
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
            // Word w occupies a pair of slots, aval first. The XOR flips aval just for unknown
            // bits: X (0, 1) becomes (1, 1), Z (1, 1) becomes (0, 1), and known bits have b = 0
            // and stay as they are.
            unit[2 * w] = a ^ b;
            unit[2 * w + 1] = b;
        } else {
            // Masking with ~b turns X and Z into 0; without it Z, whose a is 1, would be stored as
            // 1.
            unit[w] = a & ~b;
        }
    }
}

// Goes through Value4 so that single bits and vectors share one mapping.
void store_open_array_element(core::Logic4 element, std::uint32_t* unit, std::uint32_t words, bool four_state) {
    store_open_array_element(core::Value4(element), unit, words, four_state);
}

// The inverse of the store: bval is unchanged by it, so a second XOR with bval brings back the
// model's aval. Two-state words load with no unknown bits.
core::Value4 load_open_array_value(const std::uint32_t* unit, std::uint32_t width, bool four_state) {
    core::Value4 value(width, 0u);
    // Rounds up to whole words, at least one: width 33 takes 2 words and width 0 takes 1.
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

// The opaque handle is a pointer to the descriptor; null passes through, so callers test for it.
const OpenArrayDescriptor* descriptor(const svOpenArrayHandle h) { return static_cast<const OpenArrayDescriptor*>(h); }

int dimension_count(const OpenArrayDescriptor* d) { return static_cast<int>(d->ranges.size()); }

bool is_unpacked(const OpenArrayDescriptor* d, int dim) { return dim >= 1 && dim <= dimension_count(d); }

// The bounds of dimension d: 0 is the packed dimension of an element, 1 and above the
// unpacked ones, outermost first. Null for a dimension the array does not have.
const OpenArrayRange* range_of(const svOpenArrayHandle h, int d) {
    if (h == nullptr) return nullptr;
    const OpenArrayDescriptor* a = descriptor(h);
    if (d == 0) return &a->packed;
    return is_unpacked(a, d) ? &a->ranges[static_cast<std::size_t>(d - 1)] : nullptr;
}

// `k` counts elements in storage order and is not checked against the array's size.
unsigned char* element_at(const OpenArrayDescriptor& d, std::size_t k) {
    return static_cast<unsigned char*>(d.data) + k * d.element_bytes();
}

// The first byte of the element at the indices, or null when the handle is null,
// its dimension count is not `count`, or an index is out of its range.
unsigned char* locate(const svOpenArrayHandle h, int count, const int* indices) {
    const OpenArrayDescriptor* d = descriptor(h);
    // The index count has to match exactly: a two-dimensional array reached through a one-index
    // function yields null, not a row.
    if (d == nullptr || dimension_count(d) != count || d->data == nullptr) return nullptr;
    std::int64_t element = 0;
    for (int k = 0; k < count; ++k) {
        const auto [left, right] = d->ranges[static_cast<std::size_t>(k)];
        const int low = std::min(left, right);
        const int high = std::max(left, right);
        if (indices[k] < low || indices[k] > high) return nullptr;
        // Offsets count from the lower bound whatever the direction of the range, so [7:0] and
        // [0:7] both store index 0 first. With ranges [0:3] and [7:0], indices (2, 5) give 2 * 8 +
        // 5 * 1 = element 21.
        element += (std::int64_t{indices[k]} - low) * d->strides[static_cast<std::size_t>(k)];
    }
    if (element < 0) return nullptr;
    return element_at(*d, static_cast<std::size_t>(element));
}

// An element as IEEE (aval, bval) word pairs, `words()` of each, whatever its layout.
struct Pairs {
    std::vector<std::uint32_t> aval;
    std::vector<std::uint32_t> bval;
};

// A C integer of `bytes` bytes as the C side reads it.
std::uint64_t read_integer(const unsigned char* e, std::size_t bytes) {
    // Copying into a variable of exactly the right size gives the right value on either byte order
    // and needs no alignment of `e`. The result is zero-extended, and sizes other than 1, 2 and 4
    // read eight bytes.
    std::uint8_t b8 = 0;
    std::uint16_t b16 = 0;
    std::uint32_t b32 = 0;
    std::uint64_t b64 = 0;
    switch (bytes) {
        case 1: std::memcpy(&b8, e, 1); return b8;
        case 2: std::memcpy(&b16, e, 2); return b16;
        case 4: std::memcpy(&b32, e, 4); return b32;
        default: std::memcpy(&b64, e, 8); return b64;
    }
}

// The counterpart of read_integer: bits above the given size are dropped by the narrowing casts.
void write_integer(unsigned char* e, std::size_t bytes, std::uint64_t value) {
    const auto b8 = static_cast<std::uint8_t>(value);
    const auto b16 = static_cast<std::uint16_t>(value);
    const auto b32 = static_cast<std::uint32_t>(value);
    switch (bytes) {
        case 1: std::memcpy(e, &b8, 1); return;
        case 2: std::memcpy(e, &b16, 2); return;
        case 4: std::memcpy(e, &b32, 4); return;
        default: std::memcpy(e, &value, 8); return;
    }
}

Pairs read_pairs(const OpenArrayDescriptor& d, const unsigned char* e) {
    // Both halves start at zero, so the two-state branches below need not touch bval.
    Pairs p{std::vector<std::uint32_t>(d.words(), 0), std::vector<std::uint32_t>(d.words(), 0)};
    if (d.layout == ElementLayout::CType) {
        if (d.width == 1 && d.four_state) {
            // An svLogic code: 0, 1, 2 (z) or 3 (x), aval in bit 0 and bval in bit 1.
            p.aval[0] = e[0] & 1u;
            p.bval[0] = (e[0] >> 1) & 1u;
            return p;
        }
        const std::uint64_t v = read_integer(e, d.element_bytes());
        // A single bit uses bit 0 of its byte and ignores the rest.
        p.aval[0] = static_cast<std::uint32_t>(d.width == 1 ? v & 1u : v);
        // The upper half of a long integer goes to the second word: 0x0000000100000002 splits into
        // aval[0] = 2 and aval[1] = 1.
        if (d.words() > 1) p.aval[1] = static_cast<std::uint32_t>(v >> 32);
        return p;
    }
    std::uint32_t u[2];
    for (std::uint32_t w = 0; w < d.words(); ++w) {
        if (d.four_state) {
            // A four-state word is eight bytes, aval followed by bval; a two-state word is four
            // bytes of aval alone.
            std::memcpy(u, e + 8 * w, 8);
            p.aval[w] = u[0];
            p.bval[w] = u[1];
        } else {
            std::memcpy(u, e + 4 * w, 4);
            p.aval[w] = u[0];
        }
    }
    return p;
}

// Two-state storage keeps the known bits only (x and z become 0, as when a four-state
// value is assigned to a two-state variable).
void write_pairs(const OpenArrayDescriptor& d, unsigned char* e, const Pairs& p) {
    if (d.layout == ElementLayout::CType) {
        if (d.width == 1) {
            // Packs the svLogic code that read_pairs unpacks: z, the pair (0, 1), becomes 2, and
            // x, the pair (1, 1), becomes 3.
            e[0] = d.four_state ? static_cast<unsigned char>((p.aval[0] & 1u) | ((p.bval[0] & 1u) << 1))
                                : static_cast<unsigned char>(p.aval[0] & ~p.bval[0] & 1u);
            return;
        }
        // A C integer has no room for unknown bits, so they are cleared whatever `four_state`
        // says. With aval 1101 and bval 0101 in binary, 1000 is stored.
        std::uint64_t v = p.aval[0] & ~p.bval[0];
        if (d.words() > 1) v |= std::uint64_t{p.aval[1] & ~p.bval[1]} << 32;
        write_integer(e, d.element_bytes(), v);
        return;
    }
    for (std::uint32_t w = 0; w < d.words(); ++w) {
        if (d.four_state) {
            const std::uint32_t u[2] = {p.aval[w], p.bval[w]};
            std::memcpy(e + 8 * w, u, 8);
        } else {
            const std::uint32_t u = p.aval[w] & ~p.bval[w];
            std::memcpy(e + 4 * w, &u, 4);
        }
    }
}

// Gives 0 for an element that cannot be located as well as for x and z, so the result alone does
// not reveal a bad index.
svBit get_bit(const svOpenArrayHandle h, int count, const int* indices) {
    const unsigned char* e = locate(h, count, indices);
    if (e == nullptr) return 0;
    const Pairs p = read_pairs(*descriptor(h), e);
    return static_cast<svBit>(p.aval[0] & ~p.bval[0] & 1u);
}

svLogic get_logic(const svOpenArrayHandle h, int count, const int* indices) {
    const unsigned char* e = locate(h, count, indices);
    // An element that cannot be located reads as x, unlike in get_bit, whose type has no unknown
    // value.
    if (e == nullptr) return sv_x;
    const Pairs p = read_pairs(*descriptor(h), e);
    // Builds the svLogic code from bit 0 of both halves: the pair (0, 1) gives 2, which is z.
    return static_cast<svLogic>(((p.bval[0] & 1u) << 1) | (p.aval[0] & 1u));
}

// Sets bit 0 of the element to (a, b); the other bits stay.
void put_bit0(const svOpenArrayHandle h, std::uint32_t a, std::uint32_t b, int count, const int* indices) {
    unsigned char* e = locate(h, count, indices);
    if (e == nullptr) return;
    // The element is read in full first, because write_pairs replaces all its words and would
    // otherwise lose the neighbouring bits.
    Pairs p = read_pairs(*descriptor(h), e);
    p.aval[0] = (p.aval[0] & ~1u) | (a & 1u);
    p.bval[0] = (p.bval[0] & ~1u) | (b & 1u);
    write_pairs(*descriptor(h), e, p);
}

// bval is passed as 0, so a bit that was x or z becomes known.
void put_bit(const svOpenArrayHandle h, svBit value, int count, const int* indices) {
    put_bit0(h, value, 0, count, indices);
}

void put_logic(const svOpenArrayHandle h, svLogic value, int count, const int* indices) {
    // Bit 0 of the code becomes aval and the next bit bval; put_bit0 masks both. For z (2) that is
    // aval 0 and bval 1. On a two-state element x and z end up as 0.
    put_bit0(h, value, static_cast<std::uint32_t>(value) >> 1, count, indices);
}

// Writes as many words as the element has, so `out` must have room for them. If the element cannot
// be located, `out` keeps its old content.
void get_bit_vec(svBitVecVal* out, const svOpenArrayHandle h, int count, const int* indices) {
    const unsigned char* e = locate(h, count, indices);
    if (e == nullptr || out == nullptr) return;
    const Pairs p = read_pairs(*descriptor(h), e);
    // Unknown bits are reported as 0, since the result has no place for them.
    for (std::size_t w = 0; w < p.aval.size(); ++w) out[w] = p.aval[w] & ~p.bval[w];
}

// A two-state element reads with bval 0.
void get_logic_vec(svLogicVecVal* out, const svOpenArrayHandle h, int count, const int* indices) {
    const unsigned char* e = locate(h, count, indices);
    // On failure the output is left untouched, not filled with x, so a caller that needs a defined
    // value has to preset it.
    if (e == nullptr || out == nullptr) return;
    const Pairs p = read_pairs(*descriptor(h), e);
    for (std::size_t w = 0; w < p.aval.size(); ++w) {
        out[w].aval = p.aval[w];
        out[w].bval = p.bval[w];
    }
}

void put_bit_vec(const svOpenArrayHandle h, const svBitVecVal* in, int count, const int* indices) {
    unsigned char* e = locate(h, count, indices);
    if (e == nullptr || in == nullptr) return;
    const OpenArrayDescriptor& d = *descriptor(h);
    // Takes words() words from `in`, which must hold that many. The zero bval makes the entire
    // element known.
    Pairs p{std::vector<std::uint32_t>(in, in + d.words()), std::vector<std::uint32_t>(d.words(), 0)};
    write_pairs(d, e, p);
}

// Needs words() pairs in `in`. The pairs are already in IEEE form, so no X/Z conversion takes
// place; a two-state element loses its unknown bits in write_pairs.
void put_logic_vec(const svOpenArrayHandle h, const svLogicVecVal* in, int count, const int* indices) {
    unsigned char* e = locate(h, count, indices);
    if (e == nullptr || in == nullptr) return;
    const OpenArrayDescriptor& d = *descriptor(h);
    Pairs p{std::vector<std::uint32_t>(d.words()), std::vector<std::uint32_t>(d.words())};
    for (std::uint32_t w = 0; w < d.words(); ++w) {
        p.aval[w] = in[w].aval;
        p.bval[w] = in[w].bval;
    }
    write_pairs(d, e, p);
}

}  // namespace

// `k` is the flat element number in storage order, and the caller must keep it below
// element_count().
void store_open_array_value(const OpenArrayDescriptor& d, std::size_t k, const core::Value4& element) {
    std::vector<std::uint32_t> units(2 * static_cast<std::size_t>(d.words()), 0);
    // Always converts as four-state, even for a two-state array: this step only swaps the X and Z
    // encoding, and write_pairs drops unknown bits where the storage cannot hold them.
    store_open_array_element(element, units.data(), d.words(), true);
    Pairs p{std::vector<std::uint32_t>(d.words()), std::vector<std::uint32_t>(d.words())};
    for (std::uint32_t w = 0; w < d.words(); ++w) {
        p.aval[w] = units[2 * w];
        p.bval[w] = units[2 * w + 1];
    }
    write_pairs(d, element_at(d, k), p);
}

// Mirrors store_open_array_value, with the same precondition on `k`.
core::Value4 load_open_array_value(const OpenArrayDescriptor& d, std::size_t k) {
    const Pairs p = read_pairs(d, element_at(d, k));
    std::vector<std::uint32_t> units(2 * static_cast<std::size_t>(d.words()), 0);
    for (std::uint32_t w = 0; w < d.words(); ++w) {
        units[2 * w] = p.aval[w];
        units[2 * w + 1] = p.bval[w];
    }
    // Four-state loading also suits two-state arrays, because read_pairs has left their bval at 0
    // and the XOR then changes nothing.
    return load_open_array_value(units.data(), d.width, true);
}

}  // namespace korvel::dpi

using korvel::dpi::descriptor;
using korvel::dpi::dimension_count;
using korvel::dpi::is_unpacked;
using korvel::dpi::range_of;

extern "C" {

// ---- queries ------------------------------------------------------------------------

int svDimensions(const svOpenArrayHandle h) { return h == nullptr ? 0 : dimension_count(descriptor(h)); }

// Returns the bound as declared, so 7 for [7:0]. A null handle or a missing dimension gives 0,
// which is also a legal bound; svDimensions tells the cases apart.
int svLeft(const svOpenArrayHandle h, int d) {
    const auto* range = range_of(h, d);
    return range == nullptr ? 0 : range->first;
}

int svRight(const svOpenArrayHandle h, int d) {
    const auto* range = range_of(h, d);
    return range == nullptr ? 0 : range->second;
}

// The smaller bound whichever way the range was declared: 0 for both [7:0] and [0:7].
int svLow(const svOpenArrayHandle h, int d) {
    const auto* range = range_of(h, d);
    return range == nullptr ? 0 : std::min(range->first, range->second);
}

int svHigh(const svOpenArrayHandle h, int d) {
    const auto* range = range_of(h, d);
    return range == nullptr ? 0 : std::max(range->first, range->second);
}

int svIncrement(const svOpenArrayHandle h, int d) {
    const auto* range = range_of(h, d);
    if (range == nullptr) return 0;
    // Gives 1 for a descending range such as [7:0] and -1 for [0:7]; a range of one element counts
    // as descending. The 0 above is therefore unique to a missing dimension.
    return range->first >= range->second ? 1 : -1;
}

int svSize(const svOpenArrayHandle h, int d) {
    // Dimension 0 reports the element's width directly, because the packed range is (0, 0) for
    // width 0 as well as for width 1.
    if (h != nullptr && d == 0) return static_cast<int>(descriptor(h)->width);
    const auto* range = range_of(h, d);
    return range == nullptr ? 0 : static_cast<int>(std::llabs(std::int64_t{range->first} - range->second) + 1);
}

// The start of the storage; consecutive elements lie element_bytes() apart, with the last index
// varying fastest.
void* svGetArrayPtr(const svOpenArrayHandle h) { return h == nullptr ? nullptr : descriptor(h)->data; }

int svSizeOfArray(const svOpenArrayHandle h) {
    // Without this test an array that has no unpacked dimension would report one element, as the
    // empty product is 1.
    if (h == nullptr || descriptor(h)->ranges.empty()) return 0;
    const auto* d = descriptor(h);
    // The size is in bytes, not elements: [0:3] of C-typed 16-bit elements gives 4 * 2 = 8.
    return static_cast<int>(d->element_count() * d->element_bytes());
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

// Bundles several parameters into one macro argument: the commas inside its parentheses do not
// separate arguments of the family macro, and they reappear when the list is expanded in the
// function's signature and call.
#define KORVEL_LIST(...) __VA_ARGS__

// The element's address comes straight from locate, so it is null for a bad index, and what it
// points to has the array's own layout, not IEEE pairs in general.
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
