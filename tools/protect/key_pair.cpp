/*
 * Generates an RSA key with libcrypto and turns it into two PEM strings held by KeyPair. The key
 * object and the BIOs live only inside generate(), so the strings are what remains of the key
 * afterwards. Failed libcrypto steps go through check_openssl and surface as a CommandError.
 */
#include "key_pair.hpp"

#include <openssl/crypto.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "openssl_support.hpp"

namespace korvel::protect {
namespace {

constexpr int key_bits = 2048;
constexpr unsigned long public_exponent = 65537;

// The BIO keeps ownership of the bytes behind data, so they are copied out while it still exists.
std::string bio_text(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<std::size_t>(length));
}

PkeyPtr generate_rsa_key() {
    const PkeyContextPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    const BignumPtr exponent(BN_new());
    // The && chain stops at the first failure, so the null checks must come before the calls that
    // use the pointers; set1 leaves the exponent owned by the BignumPtr.
    check_openssl(context != nullptr && exponent != nullptr && BN_set_word(exponent.get(), public_exponent) == 1 &&
                      EVP_PKEY_keygen_init(context.get()) == 1 &&
                      EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), key_bits) == 1 &&
                      EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context.get(), exponent.get()) == 1,
                  "cannot set up RSA key generation");
    EVP_PKEY* key = nullptr;
    check_openssl(EVP_PKEY_generate(context.get(), &key) == 1, "cannot generate an RSA key");
    return PkeyPtr(key);
}

}  // namespace

KeyPair KeyPair::generate() {
    const PkeyPtr key = generate_rsa_key();
    // Secure memory is cleansed when the BIO is freed.
    const BioPtr private_bio(BIO_new(BIO_s_secmem()));
    const BioPtr public_bio(BIO_new(BIO_s_mem()));
    check_openssl(private_bio != nullptr && public_bio != nullptr &&
                      PEM_write_bio_PrivateKey(private_bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
                          1 &&
                      PEM_write_bio_PUBKEY(public_bio.get(), key.get()) == 1,
                  "cannot write the key pair as PEM");
    return KeyPair(bio_text(private_bio.get()), bio_text(public_bio.get()));
}

// An ordinary fill just before the memory is released could be optimised away; OPENSSL_cleanse is
// not.
KeyPair::~KeyPair() { OPENSSL_cleanse(private_pem_.data(), private_pem_.size()); }

}  // namespace korvel::protect
