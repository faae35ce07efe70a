// Running korvel-protect in a scratch folder and reading back what it wrote: a strict reader
// of the envelope form the compiler expects, and libcrypto decryption of its key and data
// blocks with the private keys that the tests make.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace korvel::protect::testing {

using Bytes = std::vector<std::uint8_t>;

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// A fresh folder with a "home" folder inside; removed at the end. The program runs in the
// folder with HOME set to the home folder.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path home() const { return path_ / "home"; }
    // Where the tool looks for the user's recipient keys.
    std::filesystem::path user_key_dir() const { return home() / ".korvel" / "ieee1735"; }

    // Runs korvel-protect with `args`; its output is captured.
    RunResult run(const std::vector<std::string>& args) const;

    // Writes a file below the folder (parents created) and returns its path.
    std::filesystem::path write(const std::string& name, const std::string& content) const;

    // Runs keygen for `owner` and `name` into `directory`; fails the test when it fails.
    void keygen(const std::string& owner, const std::string& name, const std::filesystem::path& directory) const;

    // Names of the entries of a folder, sorted.
    static std::vector<std::string> entries(const std::filesystem::path& directory);

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);
mode_t permission_bits(const std::filesystem::path& path);

struct KeyBlock {
    std::string key_owner;
    std::string key_name;
    Bytes encrypted_session_key;
};

// A file holding one envelope in the canonical form: every directive on its own line with the
// "`pragma protect" prefix in the fixed order, each payload in Base64 on one line, and two
// empty lines after "end_protected".
struct CanonicalFile {
    std::string header;
    std::vector<KeyBlock> key_blocks;
    std::string data_method;
    std::string iv_hex;
    Bytes data_block;
    std::string auth_tag_hex;
    std::string trailer;
};

// Reads `text` strictly; on the first deviation returns empty and sets `error`.
std::optional<CanonicalFile> read_canonical(const std::string& text, std::string& error);

// The session key of a key block, unwrapped with a PEM private key by RSA-OAEP (SHA-256,
// MGF1 SHA-256); empty when decryption fails.
std::optional<Bytes> unwrap_session_key(const std::filesystem::path& private_pem, const Bytes& wrapped);

// The plaintext of the envelope's data under `key`, decrypted with the cipher that
// `data_method` names as the compiler would; empty when decryption fails.
std::optional<std::string> decrypt_data(const CanonicalFile& file, const Bytes& key);

Bytes hex_decode(const std::string& hex);

}  // namespace korvel::protect::testing
