#include "protect_test_support.hpp"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

extern char** environ;

namespace korvel::protect::testing {
namespace fs = std::filesystem;
namespace {

// The environment of the test with HOME replaced.
std::vector<std::string> environment_with_home(const fs::path& home) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).substr(0, 5) != "HOME=") {
            variables.emplace_back(*variable);
        }
    }
    variables.push_back("HOME=" + home.string());
    return variables;
}

std::vector<char*> pointers_of(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

Bytes base64_decode(const std::string& text) {
    Bytes bytes(text.size() / 4 * 3 + 3);
    const int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    if (length < 0) {
        return {};
    }
    const std::size_t padding = text.size() - std::min(text.size(), text.find_last_not_of('=') + 1);
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Reads the canonical lines one by one.
class LineReader {
public:
    explicit LineReader(const std::string& text) : text_(text) {}

    std::optional<std::string> next() {
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        const std::size_t end = text_.find('\n', at_);
        if (end == std::string::npos) {
            return std::nullopt;
        }
        std::string line = text_.substr(at_, end - at_);
        at_ = end + 1;
        return line;
    }
    std::string rest() const { return text_.substr(std::min(at_, text_.size())); }

private:
    const std::string& text_;
    std::size_t at_ = 0;
};

const std::regex directive_pattern("`pragma protect ([a-z_]+)( = (\"([^\"]*)\"|[^\" ]+))?");
const std::regex base64_pattern("[A-Za-z0-9+/]+={0,2}");

struct Directive {
    std::string keyword;
    std::string value;
    bool quoted = false;
};

std::optional<Directive> directive_of(const std::string& line) {
    std::smatch match;
    if (!std::regex_match(line, match, directive_pattern)) {
        return std::nullopt;
    }
    const bool quoted = match[4].matched;
    return Directive{match[1], quoted ? match[4].str() : match[3].str(), quoted};
}

}  // namespace

Scratch::Scratch() {
    std::string pattern = (fs::temp_directory_path() / "korvel_protect_XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
    fs::create_directories(home());
}

Scratch::~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

RunResult Scratch::run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv_words{KORVEL_PROTECT_EXE};
    argv_words.insert(argv_words.end(), args.begin(), args.end());
    std::vector<std::string> env_words = environment_with_home(home());
    std::vector<char*> argv = pointers_of(argv_words);
    std::vector<char*> envp = pointers_of(env_words);
    const fs::path out_path = path_ / ".run.out";
    const fs::path err_path = path_ / ".run.err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, path_.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return result;
}

fs::path Scratch::write(const std::string& name, const std::string& content) const {
    const fs::path file = path_ / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

void Scratch::keygen(const std::string& owner, const std::string& name, const fs::path& directory) const {
    const RunResult result =
        run({"keygen", "--key-owner", owner, "--key-name", name, "--output-dir", directory.string()});
    ASSERT_EQ(result.status, 0) << result.err;
}

std::vector<std::string> Scratch::entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

mode_t permission_bits(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::optional<CanonicalFile> read_canonical(const std::string& text, std::string& error) {
    const std::size_t start = text.find("`pragma protect version");
    if (start == std::string::npos || (start != 0 && text[start - 1] != '\n')) {
        error = "no version line at the start of a line";
        return std::nullopt;
    }
    CanonicalFile file;
    file.header = text.substr(0, start);
    const std::string envelope = text.substr(start);
    LineReader lines(envelope);
    // Takes the next line as a directive with `keyword`; `value` must match when given.
    const auto expect = [&](const std::string& keyword, bool quoted) -> std::optional<std::string> {
        const std::optional<std::string> line = lines.next();
        const std::optional<Directive> directive = line ? directive_of(*line) : std::nullopt;
        if (!directive || directive->keyword != keyword || directive->quoted != quoted) {
            error = "expected " + keyword + ", found: " + line.value_or("<end>");
            return std::nullopt;
        }
        return directive->value;
    };
    const auto payload = [&]() -> std::optional<Bytes> {
        const std::optional<std::string> line = lines.next();
        if (!line || !std::regex_match(*line, base64_pattern) || line->size() % 4 != 0) {
            error = "expected one Base64 line, found: " + line.value_or("<end>");
            return std::nullopt;
        }
        return base64_decode(*line);
    };
    if (expect("version", false) != "2" || expect("encrypt_agent", true) != "korvel-protect") {
        return std::nullopt;
    }
    // Key blocks until the next line is no longer a key owner.
    while (LineReader(lines).next().value_or("").rfind("`pragma protect key_keyowner", 0) == 0) {
        const std::optional<std::string> owner = expect("key_keyowner", true);
        const std::optional<std::string> name = expect("key_keyname", true);
        std::optional<Bytes> key;
        if (!owner || !name || expect("key_method", false) != "rsa" || !expect("key_block", false) ||
            !(key = payload())) {
            return std::nullopt;
        }
        file.key_blocks.push_back({*owner, *name, *key});
    }
    std::optional<std::string> method = expect("data_method", true);
    std::optional<std::string> iv = method ? expect("iv", true) : std::nullopt;
    std::optional<Bytes> data;
    if (!iv || !expect("begin_protected", false) || !expect("data_block", false) || !(data = payload())) {
        return std::nullopt;
    }
    std::optional<std::string> tag = expect("auth_tag", true);
    if (!tag || !expect("end_protected", false) || lines.next() != "" || lines.next() != "") {
        if (error.empty()) {
            error = "expected auth_tag, end_protected and two empty lines";
        }
        return std::nullopt;
    }
    if (file.key_blocks.empty()) {
        error = "no key block";
        return std::nullopt;
    }
    file.data_method = *method;
    file.iv_hex = *iv;
    file.data_block = *data;
    file.auth_tag_hex = *tag;
    file.trailer = lines.rest();
    return file;
}

std::optional<Bytes> unwrap_session_key(const fs::path& private_pem, const Bytes& wrapped) {
    std::unique_ptr<FILE, int (*)(FILE*)> pem(std::fopen(private_pem.c_str(), "rb"), &std::fclose);
    if (!pem) {
        return std::nullopt;
    }
    const std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_PrivateKey(pem.get(), nullptr, nullptr, nullptr));
    const std::unique_ptr<EVP_PKEY_CTX, PkeyFree> context(key ? EVP_PKEY_CTX_new(key.get(), nullptr) : nullptr);
    std::size_t size = 0;
    if (!context || EVP_PKEY_decrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
        EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) != 1 ||
        EVP_PKEY_decrypt(context.get(), nullptr, &size, wrapped.data(), wrapped.size()) != 1) {
        return std::nullopt;
    }
    Bytes session_key(size);
    if (EVP_PKEY_decrypt(context.get(), session_key.data(), &size, wrapped.data(), wrapped.size()) != 1) {
        return std::nullopt;
    }
    session_key.resize(size);
    return session_key;
}

std::optional<std::string> decrypt_data(const CanonicalFile& file, const Bytes& key) {
    const bool gcm = file.data_method == "aes-256-gcm" || file.data_method == "aes256-gcm";
    const bool cbc = file.data_method == "aes-128-cbc" || file.data_method == "aes128-cbc";
    const Bytes iv = hex_decode(file.iv_hex);
    Bytes tag = hex_decode(file.auth_tag_hex);
    if ((!gcm && !cbc) || key.size() != (gcm ? 32U : 16U) || (cbc && iv.size() != 16) || (gcm && tag.empty())) {
        return std::nullopt;
    }
    const std::unique_ptr<EVP_CIPHER_CTX, PkeyFree> context(EVP_CIPHER_CTX_new());
    std::string plaintext(file.data_block.size() + 16, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plaintext.data());
    int written = 0;
    int finished = 0;
    const bool ok =
        EVP_DecryptInit_ex(context.get(), gcm ? EVP_aes_256_gcm() : EVP_aes_128_cbc(), nullptr, nullptr, nullptr) ==
            1 &&
        (!gcm || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr) ==
                     1) &&
        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), iv.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), out, &written, file.data_block.data(),
                          static_cast<int>(file.data_block.size())) == 1 &&
        (!gcm ||
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()), tag.data()) == 1) &&
        EVP_DecryptFinal_ex(context.get(), out + written, &finished) == 1;
    if (!ok) {
        return std::nullopt;
    }
    plaintext.resize(static_cast<std::size_t>(written + finished));
    return plaintext;
}

Bytes hex_decode(const std::string& hex) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

}  // namespace korvel::protect::testing
