// A recipient's RSA public key, read from a SubjectPublicKeyInfo PEM file, which wraps the
// session key of an envelope for that recipient.
#pragma once

#include <filesystem>

#include "encoding.hpp"
#include "openssl_support.hpp"

namespace korvel::protect {

class RecipientKey {
public:
    // Reads the key; throws CommandError when the file cannot be read or does not hold an RSA
    // public key in PEM form.
    static RecipientKey load(const std::filesystem::path& pem_file);

    // The session key encrypted by RSA-OAEP with SHA-256 and MGF1 with SHA-256, no label.
    Bytes wrap(const Bytes& session_key) const;

private:
    RecipientKey(PkeyPtr key, std::filesystem::path file) : key_(std::move(key)), file_(std::move(file)) {}

    PkeyPtr key_;
    std::filesystem::path file_;
};

}  // namespace korvel::protect
