/*
 * Turns bytes into the Base64 and hexadecimal text that an envelope holds, leaving the Base64 work
 * to OpenSSL.
 */
#include "encoding.hpp"

#include <openssl/evp.h>

namespace korvel::protect {

std::string base64_encode(const Bytes& data) {
    // Four characters per started group of three bytes, and the terminating NUL.
    std::string text(4 * ((data.size() + 2) / 3) + 1, '\0');
    // The returned length leaves out the terminating NUL. Four bytes need a 9-character buffer and
    // return 8, so the resize drops the NUL from the string.
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data.data(),
                                       static_cast<int>(data.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string hex_encode(const Bytes& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * data.size());
    for (const std::uint8_t byte : data) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0f];
    }
    return text;
}

}  // namespace korvel::protect
