// Decryption of the data block of an IEEE 1735 envelope with its unwrapped session key.
// Failure is an empty result, never an exception or a message: the caller chooses the words.
//
// Usage:
//   auto plain = crypto::aes_256_gcm_decrypt(ciphertext, key, iv, tag);
//   if (!plain) report("integrity check failed");
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvel::crypto {

// The length of a GCM authentication tag that is accepted: a shorter (truncated) tag would
// weaken the integrity check, so it counts as a failed check.
inline constexpr std::size_t kGcmTagLength = 16;

// AES-256-GCM without additional data. Empty unless the key has 32 bytes, the IV is not
// empty, the tag has exactly 16 bytes and the tag verifies.
std::optional<std::vector<std::uint8_t>> aes_256_gcm_decrypt(const std::vector<std::uint8_t>& ciphertext,
                                                             const std::vector<std::uint8_t>& key,
                                                             const std::vector<std::uint8_t>& iv,
                                                             const std::vector<std::uint8_t>& tag);

// AES-128-CBC with PKCS#7 padding. Empty unless key and IV have 16 bytes each and the padding
// is valid. This cipher has no integrity protection.
std::optional<std::vector<std::uint8_t>> aes_128_cbc_decrypt(const std::vector<std::uint8_t>& ciphertext,
                                                             const std::vector<std::uint8_t>& key,
                                                             const std::vector<std::uint8_t>& iv);

}  // namespace korvel::crypto
