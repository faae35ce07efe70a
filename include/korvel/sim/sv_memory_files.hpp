#pragma once
// The memory file tasks $readmemb, $readmemh, $writememb and $writememh over an
// unpacked array of `width`-bit elements. With `ascending_upper` >= 0 (an array
// declared with ascending bounds, stored reversed) an address maps to the element
// ascending_upper - address, otherwise to the element of that index. A file that
// cannot be opened is reported on standard error and changes nothing; addresses
// outside the array are skipped by the readers and end the writers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/core/value4_expression.hpp"
#include "korvel/sim/sv_arrays.hpp"

namespace korvel::sim::helpers {

void sv_readmemb(const std::string& file, std::vector<core::Value4>& mem, uint32_t width,
                 int64_t ascending_upper = -1);
void sv_readmemh(const std::string& file, std::vector<core::Value4>& mem, uint32_t width,
                 int64_t ascending_upper = -1);
void sv_writememb(const std::string& file, const std::vector<core::Value4>& mem, uint32_t width, size_t start = 0,
                  size_t end = SIZE_MAX, int64_t ascending_upper = -1);
void sv_writememh(const std::string& file, const std::vector<core::Value4>& mem, uint32_t width, size_t start = 0,
                  size_t end = SIZE_MAX, int64_t ascending_upper = -1);

inline void sv_readmemb(const std::string& file, SvArray& mem, uint32_t width, int64_t ascending_upper = -1) {
    sv_readmemb(file, mem.written_data(), width, ascending_upper);
}
inline void sv_readmemh(const std::string& file, SvArray& mem, uint32_t width, int64_t ascending_upper = -1) {
    sv_readmemh(file, mem.written_data(), width, ascending_upper);
}
inline void sv_writememb(const std::string& file, const SvArray& mem, uint32_t width, size_t start = 0,
                         size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_writememb(file, mem.data_, width, start, end, ascending_upper);
}
inline void sv_writememh(const std::string& file, const SvArray& mem, uint32_t width, size_t start = 0,
                         size_t end = SIZE_MAX, int64_t ascending_upper = -1) {
    sv_writememh(file, mem.data_, width, start, end, ascending_upper);
}

// The addresses a memory task covers (IEEE 1800 21.4): array indices from `start` toward `end`
// (down when end < start), in a memory whose lowest index is `lower`.
struct MemorySpan {
    int64_t lower = 0;
    int64_t start = 0;
    int64_t end = 0;
};

// One word of a memory file: the index it goes to and its value.
struct MemoryWord {
    int64_t address = 0;
    core::Value4 value;
};

// The words of a memory file of `width`-bit values, from span.start on (an "@" address in the
// file moves on from that address). A file that cannot be opened, an address outside the span
// and a bad value are reported on standard error; the first two end the load.
std::vector<MemoryWord> read_memory_words(const char* task, bool hex, const std::string& file, uint32_t width,
                                          const MemorySpan& span);
// Writes the given words, one a line, in binary or hexadecimal; false when the file cannot be opened.
bool write_memory_words(const char* task, bool hex, const std::string& file, const std::vector<core::Value4>& words,
                        uint32_t width);

inline uint32_t memory_element_width(const core::Value4& element) { return element.width(); }
inline uint32_t memory_element_width(const core::Logic4&) { return 1; }

// $readmemb / $readmemh into an unpacked array (`mem` null: an element select outside its array,
// which loads nothing). Element i of the array is stored at position i - span.lower.
template <class A>
void sv_load_memory(const char* task, bool hex, const std::string& file, A* mem, const MemorySpan& span) {
    if (!mem || mem->size() == 0) return;
    const uint32_t width = memory_element_width((*mem)[0]);
    for (const MemoryWord& word : read_memory_words(task, hex, file, width, span))
        core::ex::store(core::ex::at(mem, word.address, span.lower), word.value);
}

// $writememb / $writememh of the elements from span.start toward span.end of an unpacked array.
template <class A>
void sv_store_memory(const char* task, bool hex, const std::string& file, const A* mem, const MemorySpan& span) {
    if (!mem || mem->size() == 0) return;
    const uint32_t width = memory_element_width((*mem)[0]);
    const int64_t step = span.end < span.start ? -1 : 1;
    std::vector<core::Value4> words;
    for (int64_t address = span.start;; address += step) {
        const int64_t at = address - span.lower;
        if (at < 0 || at >= static_cast<int64_t>(mem->size())) break;
        words.push_back(core::ex::v((*mem)[static_cast<size_t>(at)], width));
        if (address == span.end) break;
    }
    write_memory_words(task, hex, file, words, width);
}

}  // namespace korvel::sim::helpers
