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

}  // namespace korvel::sim::helpers
