#pragma once
// Byte-level encodings of the FST format: big-endian fixed fields, unsigned and
// signed LEB128 varints, and zlib compression that falls back to the raw bytes.

#include <cstdint>
#include <string>

namespace korvel::waveforms::fst {

using Bytes = std::string;

void put_u8(Bytes& out, uint8_t v);
void put_u64(Bytes& out, uint64_t v);  // big-endian
void put_varint(Bytes& out, uint64_t v);
void put_svarint(Bytes& out, int64_t v);

// zlib compress2 at the given level; returns false (out untouched) when
// compression fails or would not be shorter than the input.
bool compress_if_smaller(const Bytes& in, int level, Bytes& out);

}  // namespace korvel::waveforms::fst
