#include "crypto/secret_wipe.hpp"

#include <openssl/crypto.h>

namespace korvel::crypto {

void wipe(std::string& secret) {
    // A short string lives inside the object itself; capacity() covers that buffer too.
    if (secret.capacity() > 0) OPENSSL_cleanse(secret.data(), secret.capacity());
    secret.clear();
}

void wipe(std::vector<std::uint8_t>& secret) {
    if (secret.capacity() > 0) OPENSSL_cleanse(secret.data(), secret.capacity());
    secret.clear();
}

}  // namespace korvel::crypto
