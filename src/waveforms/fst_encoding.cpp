/*
 * Appends encoded numbers to the end of a caller's byte string, and compresses whole buffers
 * separately.
 */
#include "waveforms/fst_encoding.hpp"

#include <zlib.h>

namespace korvel::waveforms::fst {

void put_u8(Bytes& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

void put_u64(Bytes& out, uint64_t v) {
    for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void put_varint(Bytes& out, uint64_t v) {
    while (v >= 0x80) {
        // Low seven bits go first, with the top bit marking that more follow: 300 becomes 0xAC
        // 0x02.
        out.push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<char>(v));
}

void put_svarint(Bytes& out, int64_t v) {
    for (;;) {
        const auto byte = static_cast<uint8_t>(v & 0x7F);
        v >>= 7;  // arithmetic shift keeps the sign
        // Stops only once bit 6 of the last byte matches the sign: 64 needs 0xC0 0x00, while -1
        // fits in 0x7F.
        const bool done = (v == 0 && !(byte & 0x40)) || (v == -1 && (byte & 0x40));
        out.push_back(static_cast<char>(done ? byte : (byte | 0x80)));
        if (done) return;
    }
}

bool compress_if_smaller(const Bytes& in, int level, Bytes& out) {
    uLongf dest_len = compressBound(static_cast<uLong>(in.size()));
    Bytes buf(dest_len, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(buf.data()), &dest_len,
                             reinterpret_cast<const Bytef*>(in.data()), static_cast<uLong>(in.size()), level);
    // Equal length counts as no gain, and empty input also ends here because a zlib stream is
    // never empty.
    if (rc != Z_OK || dest_len >= in.size()) return false;
    buf.resize(dest_len);
    out = std::move(buf);
    return true;
}

}  // namespace korvel::waveforms::fst
