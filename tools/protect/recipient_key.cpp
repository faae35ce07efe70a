#include "recipient_key.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "errors.hpp"

namespace korvel::protect {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

RecipientKey RecipientKey::load(const std::filesystem::path& pem_file) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(pem_file.c_str(), "rb"));
    if (!file) {
        throw CommandError("Cannot read public key file " + pem_file.string() + ": " + std::strerror(errno));
    }
    PkeyPtr key(PEM_read_PUBKEY(file.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_is_a(key.get(), "RSA") != 1) {
        openssl_error_text();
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
    check_openssl(EVP_PKEY_encrypt(context.get(), nullptr, &size, session_key.data(), session_key.size()) == 1, what);
    Bytes wrapped(size);
    check_openssl(
        EVP_PKEY_encrypt(context.get(), wrapped.data(), &size, session_key.data(), session_key.size()) == 1, what);
    wrapped.resize(size);
    return wrapped;
}

}  // namespace korvel::protect
