/*
 * Loads a recipient's RSA public key and encrypts session keys with it. load() accepts nothing but
 * an RSA key, which wrap() relies on when it sets RSA padding. The file path is kept beside the
 * key to name it in error messages.
 */
#include "recipient_key.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "errors.hpp"
#include "file_text.hpp"

namespace korvel::protect {
namespace {

// Far above the size of any RSA public key in PEM form.
constexpr std::size_t max_key_file_size = 1 << 20;

}  // namespace

RecipientKey RecipientKey::load(const std::filesystem::path& pem_file) {
    const std::string text = read_file(pem_file.string(), "public key file", max_key_file_size);
    // The BIO reads text in place without copying, so text must outlive it; the size limit given
    // to read_file keeps the cast to int in range.
    const BioPtr bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
    PkeyPtr key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) {
        // Entries left in the queue could be reported as the reason of the next libcrypto failure.
        ERR_clear_error();
        throw CommandError("Public key file " + pem_file.string() + " does not hold an RSA public key in PEM form");
    }
    return RecipientKey(std::move(key), pem_file);
}

Bytes RecipientKey::wrap(const Bytes& session_key) const {
    const PkeyContextPtr context(EVP_PKEY_CTX_new(key_.get(), nullptr));
    const std::string what = "cannot encrypt the session key with " + file_.string();
    check_openssl(context != nullptr && EVP_PKEY_encrypt_init(context.get()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) == 1 &&
                      EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) == 1,
                  what);
    std::size_t size = 0;
    // With no output buffer this call only asks for the largest size, 256 bytes for a 2048-bit
    // key; the second call encrypts and sets size to the real length.
    check_openssl(EVP_PKEY_encrypt(context.get(), nullptr, &size, session_key.data(), session_key.size()) == 1, what);
    Bytes wrapped(size);
    check_openssl(
        EVP_PKEY_encrypt(context.get(), wrapped.data(), &size, session_key.data(), session_key.size()) == 1, what);
    wrapped.resize(size);
    return wrapped;
}

}  // namespace korvel::protect
