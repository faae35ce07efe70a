// keygen: the key pair it writes, the modes of the files and what it refuses to replace.
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>

#include "protect_test_support.hpp"

namespace korvel::protect::testing {
namespace {

namespace fs = std::filesystem;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(BIO* bio) const { BIO_free(bio); }
    void operator()(BIGNUM* number) const { BN_free(number); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

PkeyPtr read_key(const std::string& pem, bool is_private) {
    const std::unique_ptr<BIO, PkeyFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return PkeyPtr(is_private ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
}

// Runs the test with umask 022, as a user usually has it.
class ProtectKeygen : public ::testing::Test {
protected:
    void SetUp() override { old_mask_ = ::umask(022); }
    void TearDown() override { ::umask(old_mask_); }

    RunResult keygen(const std::string& owner, const std::string& name, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{"keygen", "--key-owner", owner, "--key-name", name, "--output-dir", "out/keys"};
        args.insert(args.end(), extra.begin(), extra.end());
        return scratch_.run(args);
    }
    fs::path dir() const { return scratch_.path() / "out" / "keys"; }

    Scratch scratch_;
    mode_t old_mask_ = 0;
};

TEST_F(ProtectKeygen, WritesAMatchingRsa2048PairWithOwnerOnlyPrivateKey) {
    const RunResult result = keygen("Cadence Design Systems.", "CDS-RSA-KEY-VER-1");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "Generated keypair:\n  Private: out/keys/Cadence Design Systems._CDS-RSA-KEY-VER-1_private.pem\n"
              "  Public:  out/keys/Cadence Design Systems._CDS-RSA-KEY-VER-1_public.pem\n");
    const fs::path private_path = dir() / "Cadence Design Systems._CDS-RSA-KEY-VER-1_private.pem";
    const fs::path public_path = dir() / "Cadence Design Systems._CDS-RSA-KEY-VER-1_public.pem";
    EXPECT_EQ(permission_bits(private_path), 0600U);
    EXPECT_EQ(permission_bits(public_path), 0644U);
    EXPECT_EQ(Scratch::entries(dir()).size(), 2U) << "no temporary file is left";

    const std::string private_text = read_file(private_path);
    const std::string public_text = read_file(public_path);
    EXPECT_EQ(private_text.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0U) << "unencrypted PKCS#8";
    EXPECT_EQ(public_text.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0U) << "SubjectPublicKeyInfo";
    const PkeyPtr private_key = read_key(private_text, true);
    const PkeyPtr public_key = read_key(public_text, false);
    ASSERT_TRUE(private_key && public_key);
    EXPECT_TRUE(EVP_PKEY_is_a(private_key.get(), "RSA"));
    EXPECT_EQ(EVP_PKEY_get_bits(private_key.get()), 2048);
    BIGNUM* exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(private_key.get(), OSSL_PKEY_PARAM_RSA_E, &exponent), 1);
    const std::unique_ptr<BIGNUM, PkeyFree> owned_exponent(exponent);
    EXPECT_EQ(BN_get_word(exponent), 65537UL);
    EXPECT_EQ(EVP_PKEY_eq(private_key.get(), public_key.get()), 1) << "the public key belongs to the private key";
}

// Existing key files are kept unless --force is given; --force puts a new owner-only file in
// place (never rewriting the old one, whose mode or link would otherwise leak into it).
TEST_F(ProtectKeygen, ReplacesExistingKeysOnlyWhenForced) {
    ASSERT_EQ(keygen("Acme", "k1").status, 0);
    const fs::path private_path = dir() / "Acme_k1_private.pem";
    const fs::path public_path = dir() / "Acme_k1_public.pem";
    const std::string first_private = read_file(private_path);
    const std::string first_public = read_file(public_path);

    const RunResult refused = keygen("Acme", "k1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "Error: Key file out/keys/Acme_k1_private.pem already exists; use --force to replace it\n");
    EXPECT_EQ(read_file(private_path), first_private);
    EXPECT_EQ(read_file(public_path), first_public);

    // Only the public key exists: still refused, and no private key appears.
    fs::remove(private_path);
    EXPECT_EQ(keygen("Acme", "k1").status, 1);
    EXPECT_FALSE(fs::exists(private_path));

    // A world-readable file and a link at the private key's place are replaced, not written into.
    scratch_.write("out/keys/Acme_k1_private.pem", "old\n");
    fs::permissions(private_path, fs::perms(0644));
    const fs::path elsewhere = scratch_.write("elsewhere.txt", "not a key\n");
    fs::remove(public_path);
    fs::create_symlink(elsewhere, public_path);
    const RunResult forced = keygen("Acme", "k1", {"--force"});
    ASSERT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(permission_bits(private_path), 0600U);
    EXPECT_NE(read_file(private_path), first_private);
    EXPECT_EQ(read_file(private_path).rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0U);
    EXPECT_FALSE(fs::is_symlink(public_path));
    EXPECT_EQ(read_file(elsewhere), "not a key\n");
    EXPECT_EQ(Scratch::entries(dir()).size(), 2U);
}

TEST_F(ProtectKeygen, BadOwnersNamesAndFoldersAreErrors) {
    scratch_.write("out/plain-file", "x");
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases{
        {"../escape", "k", "out/keys", "Error: Key owner '../escape' must not hold '/'\n"},
        {"Acme", "a/b", "out/keys", "Error: Key name 'a/b' must not hold '/'\n"},
        {"", "k", "out/keys", "Error: Key owner must not be empty\n"},
        {"Ac\"me", "k", "out/keys", "Error: Key owner must not hold double quotes or control characters\n"},
        {"Acme", "k", "out/plain-file/keys", "Error: Cannot create directory out/plain-file/keys: Not a directory\n"},
    };
    for (const auto& [owner, name, folder, message] : cases) {
        SCOPED_TRACE(owner + " " + name + " " + folder);
        const RunResult result =
            scratch_.run({"keygen", "--key-owner", owner, "--key-name", name, "--output-dir", folder});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, message);
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(Scratch::entries(scratch_.path()), (std::vector<std::string>{"home", "out"}));
    EXPECT_EQ(Scratch::entries(scratch_.path() / "out"), (std::vector<std::string>{"plain-file"}));
}

}  // namespace
}  // namespace korvel::protect::testing
