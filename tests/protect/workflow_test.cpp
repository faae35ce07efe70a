// The tool's commands one after the other on files of the test's own, with the envelope
// decrypted here to prove that the marked region round-trips.
#include <gtest/gtest.h>

#include "protect_test_support.hpp"

namespace korvel::protect::testing {
namespace {

namespace fs = std::filesystem;

const std::string korvel_owner = "Halvoren";
const std::string korvel_key_name = "Korvel-RSA-2026-01";

const std::string design_header = "// counter with a protected body\nmodule counter(input clk, output reg [3:0] q);\n";
const std::string design_body = "    always @(posedge clk)\n        q <= q + 4'd1;\n";
const std::string design_trailer = "endmodule\n";
const std::string design =
    design_header + "`pragma protect begin\n" + design_body + "`pragma protect end\n" + design_trailer;

// Reads the envelope of `file` and decrypts it with the private key of its key block `index`.
void expect_round_trip(const fs::path& file, std::size_t index, const fs::path& private_pem,
                       const std::string& body) {
    std::string error;
    const std::optional<CanonicalFile> envelope = read_canonical(read_file(file), error);
    ASSERT_TRUE(envelope) << error;
    ASSERT_LT(index, envelope->key_blocks.size());
    const std::optional<Bytes> key = unwrap_session_key(private_pem, envelope->key_blocks[index].encrypted_session_key);
    ASSERT_TRUE(key);
    EXPECT_EQ(decrypt_data(*envelope, *key), body);
}

TEST(ProtectWorkflow, KeygenEncryptValidateInfoAndListRecipients) {
    const Scratch scratch;
    const fs::path key_dir = scratch.user_key_dir();
    const RunResult keygen = scratch.run(
        {"keygen", "--key-owner", korvel_owner, "--key-name", korvel_key_name, "--output-dir", key_dir.string()});
    ASSERT_EQ(keygen.status, 0) << keygen.err;
    const fs::path private_pem = key_dir / "Halvoren_Korvel-RSA-2026-01_private.pem";
    EXPECT_EQ(keygen.out, "Generated keypair:\n  Private: " + private_pem.string() + "\n  Public:  " +
                              (key_dir / "Halvoren_Korvel-RSA-2026-01_public.pem").string() + "\n");

    // Only the recipient whose key is installed is listed as usable.
    const RunResult list = scratch.run({"list-recipients"});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(list.out.substr(0, list.out.find("\n\n") + 1),
              "Known Vendor Recipients:\n"
              "Vendor       Key Owner                           Key Name                  Notes\n" +
                  std::string(90, '-') +
                  "\n"
                  "korvel       Halvoren                            Korvel-RSA-2026-01        Korvel's own key\n");
    EXPECT_NE(list.out.find("\nNot configured (no public key installed): vivado, questa, quartus, vcs, xcelium\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("\n  " + key_dir.string() + "\n"), std::string::npos) << list.out;

    scratch.write("counter.sv", design);
    const fs::path output = scratch.write("counter.svp", "older contents\n");
    fs::permissions(output, fs::perms(0640));
    const RunResult encrypt =
        scratch.run({"encrypt", "--input", "counter.sv", "--output", "counter.svp", "--recipient", "korvel"});
    ASSERT_EQ(encrypt.status, 0) << encrypt.err;
    EXPECT_EQ(encrypt.out, "Encrypted counter.sv -> counter.svp (1 recipient(s))\n");
    EXPECT_EQ(permission_bits(output), 0640U) << "a replaced output keeps its permissions";

    std::string error;
    const std::optional<CanonicalFile> envelope = read_canonical(read_file(output), error);
    ASSERT_TRUE(envelope) << error;
    EXPECT_EQ(envelope->header, design_header);
    EXPECT_EQ(envelope->trailer, design_trailer);
    ASSERT_EQ(envelope->key_blocks.size(), 1U);
    EXPECT_EQ(envelope->key_blocks[0].key_owner, korvel_owner);
    EXPECT_EQ(envelope->key_blocks[0].key_name, korvel_key_name);
    EXPECT_EQ(envelope->data_method, "aes-256-gcm");
    EXPECT_EQ(envelope->iv_hex.size(), 24U);
    EXPECT_EQ(envelope->auth_tag_hex.size(), 32U);
    EXPECT_EQ(read_file(output).find("always"), std::string::npos) << "the protected body is not in clear text";
    expect_round_trip(output, 0, private_pem, design_body);

    const RunResult validate = scratch.run({"validate", "counter.svp"});
    EXPECT_EQ(validate.status, 0);
    EXPECT_EQ(validate.out, "VALID: All required envelope fields present.\n");

    const RunResult info = scratch.run({"info", "counter.svp"});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.out,
              "Version: 2\nEncrypt Agent: korvel-protect\nData Method: aes-256-gcm\nKey Owners (1):\n  - Halvoren\n"
              "Key Names (1):\n  - Korvel-RSA-2026-01\nIV: " +
                  envelope->iv_hex + "\n");
}

// Custom keys come first in the order given, then the recipients named by id; every key
// block holds the same session key, wrapped for its own owner.
TEST(ProtectWorkflow, EveryRecipientUnwrapsTheSessionKeyInOrder) {
    const Scratch scratch;
    scratch.keygen("Acme Corp", "acme-1", scratch.path() / "keys");
    scratch.keygen("Beta", "beta-7", scratch.path() / "keys");
    scratch.keygen(korvel_owner, korvel_key_name, scratch.user_key_dir());
    scratch.write("counter.sv", design);
    const fs::path keys = scratch.path() / "keys";
    const RunResult encrypt = scratch.run(
        {"encrypt", "--input", "counter.sv", "--output", "counter.svp", "--recipient", "korvel", "--recipient-key",
         (keys / "Acme Corp_acme-1_public.pem").string(), "--recipient-owner", "Acme Corp", "--recipient-name",
         "acme-1", "--recipient-key", (keys / "Beta_beta-7_public.pem").string(), "--recipient-owner", "Beta",
         "--recipient-name", "beta-7"});
    ASSERT_EQ(encrypt.status, 0) << encrypt.err;
    EXPECT_EQ(encrypt.out, "Encrypted counter.sv -> counter.svp (3 recipient(s))\n");

    std::string error;
    const std::optional<CanonicalFile> envelope = read_canonical(read_file(scratch.path() / "counter.svp"), error);
    ASSERT_TRUE(envelope) << error;
    const std::vector<std::pair<std::string, fs::path>> expected{
        {"Acme Corp", keys / "Acme Corp_acme-1_private.pem"},
        {"Beta", keys / "Beta_beta-7_private.pem"},
        {korvel_owner, scratch.user_key_dir() / "Halvoren_Korvel-RSA-2026-01_private.pem"}};
    ASSERT_EQ(envelope->key_blocks.size(), expected.size());
    std::optional<Bytes> first_key;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(envelope->key_blocks[i].key_owner, expected[i].first);
        const std::optional<Bytes> key = unwrap_session_key(expected[i].second, envelope->key_blocks[i].encrypted_session_key);
        ASSERT_TRUE(key) << expected[i].first;
        EXPECT_EQ(decrypt_data(*envelope, *key), design_body) << expected[i].first;
        if (first_key) {
            EXPECT_EQ(*key, *first_key);
        }
        first_key = key;
    }
    // A block is readable only with its own owner's key.
    EXPECT_FALSE(unwrap_session_key(expected[0].second, envelope->key_blocks[1].encrypted_session_key));

    const RunResult info = scratch.run({"info", "counter.svp"});
    EXPECT_NE(info.out.find("Key Owners (3):\n  - Acme Corp\n  - Beta\n  - Halvoren\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Key Names (3):\n  - acme-1\n  - beta-7\n  - Korvel-RSA-2026-01\n"), std::string::npos)
        << info.out;
}

// Every data method the compiler accepts labels data encrypted with exactly that cipher.
TEST(ProtectWorkflow, DataMethodsEncryptWithTheCipherTheyName) {
    struct Case {
        std::string method;
        std::size_t key_size;
        std::size_t iv_hex_size;
        std::size_t tag_hex_size;
    };
    const std::vector<Case> cases{
        {"aes-256-gcm", 32, 24, 32}, {"aes256-gcm", 32, 24, 32}, {"aes-128-cbc", 16, 32, 0}, {"aes128-cbc", 16, 32, 0}};
    const Scratch scratch;
    scratch.keygen(korvel_owner, korvel_key_name, scratch.user_key_dir());
    const fs::path private_pem = scratch.user_key_dir() / "Halvoren_Korvel-RSA-2026-01_private.pem";
    scratch.write("counter.sv", design);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const RunResult encrypt = scratch.run({"encrypt", "--input", "counter.sv", "--output", "counter.svp",
                                               "--recipient", "korvel", "--data-method", c.method});
        ASSERT_EQ(encrypt.status, 0) << encrypt.err;
        std::string error;
        const std::optional<CanonicalFile> envelope = read_canonical(read_file(scratch.path() / "counter.svp"), error);
        ASSERT_TRUE(envelope) << error;
        EXPECT_EQ(envelope->data_method, c.method);
        EXPECT_EQ(envelope->iv_hex.size(), c.iv_hex_size);
        EXPECT_EQ(envelope->auth_tag_hex.size(), c.tag_hex_size);
        const std::optional<Bytes> key = unwrap_session_key(private_pem, envelope->key_blocks[0].encrypted_session_key);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->size(), c.key_size);
        EXPECT_EQ(decrypt_data(*envelope, *key), design_body);
        EXPECT_EQ(scratch.run({"validate", "counter.svp"}).status, 0);
    }
}

// A label the compiler would not accept, or that names a cipher the tool does not use, is a
// usage error that writes nothing.
TEST(ProtectWorkflow, DataMethodsTheCompilerCannotReadAreRejected) {
    const Scratch scratch;
    scratch.keygen(korvel_owner, korvel_key_name, scratch.user_key_dir());
    scratch.write("counter.sv", design);
    for (const std::string method : {"AES-256-GCM", "aes-192-gcm", "aes-256-cbc", ""}) {
        SCOPED_TRACE(method);
        const RunResult encrypt = scratch.run({"encrypt", "--input", "counter.sv", "--output", "counter.svp",
                                               "--recipient", "korvel", "--data-method", method});
        EXPECT_EQ(encrypt.status, 2);
        EXPECT_NE(encrypt.err.find("--data-method"), std::string::npos) << encrypt.err;
        EXPECT_NE(encrypt.err.find("Usage:"), std::string::npos) << encrypt.err;
        EXPECT_FALSE(fs::exists(scratch.path() / "counter.svp"));
    }
}

}  // namespace
}  // namespace korvel::protect::testing
