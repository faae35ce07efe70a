/*
 * Encrypts the protected part of a source file with one of two AES modes through OpenSSL's EVP
 * interface. A caller turns a label into a cipher, draws a session key of that cipher's size with
 * random_bytes, and passes both to encrypt_data, which makes its own IV and returns it with the
 * ciphertext and tag.
 */
#include "data_cipher.hpp"

#include <climits>

#include <openssl/rand.h>

#include "errors.hpp"
#include "openssl_support.hpp"

namespace korvel::protect {
namespace {

constexpr std::size_t gcm_iv_size = 12;
constexpr std::size_t gcm_tag_size = 16;
constexpr std::size_t cbc_block_size = 16;

// Like iv_size and session_key_size, this treats a value other than aes_256_gcm as AES-128-CBC, so
// a new cipher needs its own case in all three.
const EVP_CIPHER* evp_cipher(DataCipher cipher) {
    return cipher == DataCipher::aes_256_gcm ? EVP_aes_256_gcm() : EVP_aes_128_cbc();
}

std::size_t iv_size(DataCipher cipher) { return cipher == DataCipher::aes_256_gcm ? gcm_iv_size : cbc_block_size; }

}  // namespace

std::optional<DataCipher> cipher_of_data_method(std::string_view label) {
    for (const DataMethod& method : data_methods) {
        if (method.label == label) {
            return method.cipher;
        }
    }
    return std::nullopt;
}

std::size_t session_key_size(DataCipher cipher) { return cipher == DataCipher::aes_256_gcm ? 32 : 16; }

Bytes random_bytes(std::size_t count) {
    Bytes bytes(count);
    check_openssl(RAND_priv_bytes(bytes.data(), static_cast<int>(count)) == 1, "cannot draw random bytes");
    return bytes;
}

EncryptedData encrypt_data(DataCipher cipher, const Bytes& session_key, std::string_view plaintext) {
    // EVP takes and reports lengths as int. Keeping one block of room below INT_MAX lets the
    // padded ciphertext length fit as well.
    if (plaintext.size() > static_cast<std::size_t>(INT_MAX) - cbc_block_size) {
        throw CommandError("the region to encrypt is too large");
    }
    EncryptedData result;
    result.iv = random_bytes(iv_size(cipher));
    const CipherContextPtr context(EVP_CIPHER_CTX_new());
    check_openssl(context != nullptr, "cannot create a cipher context");
    // The cipher is chosen first without key or IV, because the GCM IV length has to be set before
    // the IV is supplied. CBC skips that middle step.
    check_openssl(EVP_EncryptInit_ex(context.get(), evp_cipher(cipher), nullptr, nullptr, nullptr) == 1 &&
                      (cipher != DataCipher::aes_256_gcm ||
                       EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, gcm_iv_size, nullptr) == 1) &&
                      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, session_key.data(), result.iv.data()) == 1,
                  "cannot set up the data cipher");
    // CBC padding adds 1 to 16 bytes and GCM none, so this is an upper bound. For 20 bytes under
    // CBC the buffer holds 36, the update writes 16, the final call 16 more, and the resize below
    // cuts it to 32.
    result.ciphertext.resize(plaintext.size() + cbc_block_size);
    int written = 0;
    int finished = 0;
    check_openssl(EVP_EncryptUpdate(context.get(), result.ciphertext.data(), &written,
                                    reinterpret_cast<const unsigned char*>(plaintext.data()),
                                    static_cast<int>(plaintext.size())) == 1 &&
                      EVP_EncryptFinal_ex(context.get(), result.ciphertext.data() + written, &finished) == 1,
                  "cannot encrypt the data");
    result.ciphertext.resize(static_cast<std::size_t>(written + finished));
    if (cipher == DataCipher::aes_256_gcm) {
        // The tag exists only once EVP_EncryptFinal_ex has succeeded, so it cannot be read
        // earlier.
        result.tag.resize(gcm_tag_size);
        check_openssl(
            EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, gcm_tag_size, result.tag.data()) == 1,
            "cannot read the authentication tag");
    }
    return result;
}

}  // namespace korvel::protect
