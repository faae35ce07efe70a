// The ciphers of an envelope's data block. The `data_method` label written into an envelope
// always names the cipher that really encrypted the data, so the compiler decrypts it with
// the right one.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "encoding.hpp"

namespace korvel::protect {

enum class DataCipher { aes_256_gcm, aes_128_cbc };

struct DataMethod {
    std::string_view label;
    DataCipher cipher;
};

// The labels the compiler accepts, each with its cipher.
inline constexpr std::array<DataMethod, 4> data_methods{{
    {"aes-256-gcm", DataCipher::aes_256_gcm},
    {"aes256-gcm", DataCipher::aes_256_gcm},
    {"aes-128-cbc", DataCipher::aes_128_cbc},
    {"aes128-cbc", DataCipher::aes_128_cbc},
}};

// The cipher of a label, compared exactly; empty for a label the compiler does not accept.
std::optional<DataCipher> cipher_of_data_method(std::string_view label);

// Size in bytes of the session key of a cipher.
std::size_t session_key_size(DataCipher cipher);

// The data block of an envelope: a fresh IV, the ciphertext and, for GCM, the 16-byte tag
// (empty for CBC, which has none).
struct EncryptedData {
    Bytes iv;
    Bytes ciphertext;
    Bytes tag;
};

// Encrypts `plaintext` with `cipher` under `session_key` (of `session_key_size` bytes) and a
// fresh IV from the secure random source: GCM with a 12-byte IV and no additional data, CBC
// with a 16-byte IV and PKCS#7 padding. Throws CommandError when libcrypto fails.
EncryptedData encrypt_data(DataCipher cipher, const Bytes& session_key, std::string_view plaintext);

// `count` bytes from the secure random source; throws CommandError when it fails.
Bytes random_bytes(std::size_t count);

}  // namespace korvel::protect
