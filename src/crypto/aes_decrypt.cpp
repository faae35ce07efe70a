/*
 * Decrypts a whole buffer in one call through OpenSSL's EVP interface, with AES-256-GCM or
 * AES-128-CBC. Each entry point checks the sizes, prepares a cipher context that its owner frees
 * on every return path, and hands it to one shared routine for the update and final steps. The
 * final step decides the outcome: it checks the tag for GCM and the padding for CBC, so no
 * plaintext is returned before it has succeeded.
 */
#include "crypto/aes_decrypt.hpp"

#include <openssl/evp.h>

#include <climits>
#include <memory>

#include "crypto/secret_wipe.hpp"

namespace korvel::crypto {

namespace {

struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

// Runs the update and final steps over the whole ciphertext into a buffer of `capacity`
// bytes. The partial plaintext of a failed run is wiped before it is released.
std::optional<std::vector<std::uint8_t>> finish_decryption(EVP_CIPHER_CTX* context,
                                                           const std::vector<std::uint8_t>& ciphertext,
                                                           std::size_t capacity) {
    // An empty ciphertext still gets one byte, because data() of an empty vector may be null and
    // GCM takes a null output pointer as a request to feed additional data.
    std::vector<std::uint8_t> plain(capacity == 0 ? 1 : capacity);
    int written = 0;
    int final_written = 0;
    const bool ok =
        EVP_DecryptUpdate(context, plain.data(), &written, ciphertext.data(), static_cast<int>(ciphertext.size())) == 1 &&
        EVP_DecryptFinal_ex(context, plain.data() + written, &final_written) == 1;
    if (!ok) {
        wipe(plain);
        return std::nullopt;
    }
    // The buffer was sized for the worst case, so it is cut to the bytes that both steps report.
    plain.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(final_written));
    return plain;
}

// The margin of 64 keeps the casts to int in range and leaves room for the 16 bytes that the CBC
// path adds to its capacity.
bool fits_int(std::size_t size) { return size < static_cast<std::size_t>(INT_MAX) - 64; }

}  // namespace

std::optional<std::vector<std::uint8_t>> aes_256_gcm_decrypt(const std::vector<std::uint8_t>& ciphertext,
                                                             const std::vector<std::uint8_t>& key,
                                                             const std::vector<std::uint8_t>& iv,
                                                             const std::vector<std::uint8_t>& tag) {
    if (key.size() != 32 || iv.empty() || tag.size() != kGcmTagLength || !fits_int(ciphertext.size()) ||
        !fits_int(iv.size())) {
        return std::nullopt;
    }
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return std::nullopt;
    // The tag is set before the final step, which compares it with the computed one.
    std::vector<std::uint8_t> expected_tag = tag;
    // The order matters: the cipher is chosen first, then the IV length, and only then are key and
    // IV given, since the length tells OpenSSL how many IV bytes to read.
    const bool ready =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(expected_tag.size()),
                            expected_tag.data()) == 1;
    if (!ready) return std::nullopt;
    return finish_decryption(context.get(), ciphertext, ciphertext.size());
}

std::optional<std::vector<std::uint8_t>> aes_128_cbc_decrypt(const std::vector<std::uint8_t>& ciphertext,
                                                             const std::vector<std::uint8_t>& key,
                                                             const std::vector<std::uint8_t>& iv) {
    if (key.size() != 16 || iv.size() != 16 || !fits_int(ciphertext.size())) return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new());
    if (!context) return std::nullopt;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1) {
        return std::nullopt;
    }
    // The update step may need up to one block more than its input. With 32 bytes of ciphertext
    // the buffer has 48, and removing valid padding leaves 16 to 31 bytes of plaintext.
    return finish_decryption(context.get(), ciphertext, ciphertext.size() + 16);
}

}  // namespace korvel::crypto
