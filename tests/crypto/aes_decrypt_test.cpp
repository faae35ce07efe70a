// AES decryption of envelope data blocks: the GCM known answer, round trips against
// libcrypto's encryption, and every way a block must be refused (tampering, short or missing
// tags, wrong key and IV sizes, bad CBC lengths and padding).
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/aes_decrypt.hpp"

namespace korvel::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hex(const std::string& text) {
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes text_bytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// GCM test case 15 of the GCM specification (AES-256, 96-bit IV, no additional data).
struct GcmVector {
    Bytes key = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
    Bytes iv = hex("cafebabefacedbaddecaf888");
    Bytes plain = hex(
        "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
        "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255");
    Bytes cipher = hex(
        "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
        "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad");
    Bytes tag = hex("b094dac5d93471bdec1a502270e3cc6c");
};

Bytes cbc_encrypt(const Bytes& plain, const Bytes& key, const Bytes& iv) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    Bytes out(plain.size() + 16);
    int n = 0;
    int m = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv.data());
    EVP_EncryptUpdate(context, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(context, out.data() + n, &m);
    EVP_CIPHER_CTX_free(context);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

TEST(AesGcmDecrypt, KnownAnswerAndEmptyPlaintext) {
    const GcmVector v;
    EXPECT_EQ(aes_256_gcm_decrypt(v.cipher, v.key, v.iv, v.tag), v.plain);
    // GCM test case 13: empty plaintext under the zero key and IV.
    EXPECT_EQ(aes_256_gcm_decrypt({}, Bytes(32, 0), Bytes(12, 0), hex("530f8afbc74536b9a963b4f1c4cb738b")), Bytes{});
}

TEST(AesGcmDecrypt, EveryAlterationFailsTheCheck) {
    struct Case {
        const char* what;
        void (*alter)(GcmVector&);
    };
    const Case cases[] = {
        {"flipped ciphertext bit", [](GcmVector& v) { v.cipher[5] ^= 0x10; }},
        {"flipped IV bit", [](GcmVector& v) { v.iv[0] ^= 0x01; }},
        {"flipped tag bit", [](GcmVector& v) { v.tag[15] ^= 0x80; }},
        {"truncated ciphertext", [](GcmVector& v) { v.cipher.pop_back(); }},
        {"wrong key", [](GcmVector& v) { v.key[31] ^= 0x01; }},
        // A correct but shortened tag would verify in libcrypto; it is refused.
        {"12-byte tag", [](GcmVector& v) { v.tag.resize(12); }},
        {"4-byte tag", [](GcmVector& v) { v.tag.resize(4); }},
        {"empty tag", [](GcmVector& v) { v.tag.clear(); }},
        {"17-byte tag", [](GcmVector& v) { v.tag.push_back(0); }},
        {"16-byte key", [](GcmVector& v) { v.key.resize(16); }},
        {"empty IV", [](GcmVector& v) { v.iv.clear(); }},
    };
    for (const Case& c : cases) {
        GcmVector v;
        c.alter(v);
        EXPECT_FALSE(aes_256_gcm_decrypt(v.cipher, v.key, v.iv, v.tag).has_value()) << c.what;
    }
}

TEST(AesCbcDecrypt, RoundTripsAtEveryPaddingLength) {
    const Bytes key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
    for (const std::string& plain : std::vector<std::string>{"", "a", "module m; endmodule\n", std::string(16, 'x'), std::string(33, 'y')}) {
        EXPECT_EQ(aes_128_cbc_decrypt(cbc_encrypt(text_bytes(plain), key, iv), key, iv), text_bytes(plain)) << plain;
    }
    // The first block of the SP 800-38A CBC example; PKCS#7 adds a whole padding block.
    const Bytes cipher = cbc_encrypt(hex("6bc1bee22e409f96e93d7e117393172a"), key, iv);
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 16), hex("7649abac8119b246cee98e9b12e9197d"));
}

TEST(AesCbcDecrypt, RefusesBadSizesAndPadding) {
    const Bytes key = hex("2b7e151628aed2a6abf7158809cf4f3c");
    const Bytes iv = hex("000102030405060708090a0b0c0d0e0f");
    const Bytes cipher = cbc_encrypt(text_bytes("module m; endmodule\n"), key, iv);
    EXPECT_FALSE(aes_128_cbc_decrypt(Bytes(cipher.begin(), cipher.begin() + 15), key, iv)) << "15-byte ciphertext";
    EXPECT_FALSE(aes_128_cbc_decrypt(Bytes(cipher.begin(), cipher.end() - 1), key, iv)) << "partial last block";
    EXPECT_FALSE(aes_128_cbc_decrypt(cipher, Bytes(32, 1), iv)) << "32-byte key";
    EXPECT_FALSE(aes_128_cbc_decrypt(cipher, key, Bytes(12, 0))) << "12-byte IV";
    // Flipping the last byte of the first block flips the padding length of the second: 0x10
    // becomes 0xEF, which no valid padding holds.
    Bytes bad = cbc_encrypt(Bytes(16, 0x11), key, iv);
    bad[15] ^= 0xFF;
    EXPECT_FALSE(aes_128_cbc_decrypt(bad, key, iv)) << "padding byte altered";
}

}  // namespace
}  // namespace korvel::crypto
