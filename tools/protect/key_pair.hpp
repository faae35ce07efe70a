// A fresh RSA key pair in PEM form, as keygen writes it.
#pragma once

#include <string>

namespace korvel::protect {

class KeyPair {
public:
    // Generates an RSA key of 2048 bits with public exponent 65537; throws CommandError when
    // libcrypto fails.
    static KeyPair generate();

    ~KeyPair();
    KeyPair(KeyPair&& other) noexcept = default;
    KeyPair(const KeyPair&) = delete;
    KeyPair& operator=(const KeyPair&) = delete;
    KeyPair& operator=(KeyPair&&) = delete;

    // Unencrypted PKCS#8 PEM; overwritten when the pair is destroyed.
    const std::string& private_pem() const { return private_pem_; }
    // SubjectPublicKeyInfo PEM.
    const std::string& public_pem() const { return public_pem_; }

private:
    KeyPair(std::string private_pem, std::string public_pem)
        : private_pem_(std::move(private_pem)), public_pem_(std::move(public_pem)) {}

    std::string private_pem_;
    std::string public_pem_;
};

}  // namespace korvel::protect
