/*
 * Replaces each protected region of a text with its decrypted content, all or nothing.
 * preprocess() parses the text, decrypts the envelopes one by one through decrypt(), and only when
 * all have succeeded lets splice() build the new text. Plaintexts wait in a list with their
 * offsets into the original text, and that list is wiped on success as well as on failure. The
 * broker client must be set before a text with envelopes is processed.
 */
#include "frontend/pragma_protect_preprocessor.hpp"

#include <algorithm>
#include <iostream>

#include "crypto/aes_decrypt.hpp"
#include "crypto/broker_client.hpp"
#include "crypto/secret_wipe.hpp"
#include "frontend/pragma_protect_parser.hpp"

namespace korvel::frontend {

namespace {

enum class Cipher { Aes256Gcm, Aes128Cbc, Unsupported };

// The comparison is exact and case-sensitive; an envelope without a data_method has an empty
// string here and is Unsupported.
Cipher classify_data_method(const std::string& method) {
    if (method == "aes-256-gcm" || method == "aes256-gcm") return Cipher::Aes256Gcm;
    if (method == "aes-128-cbc" || method == "aes128-cbc") return Cipher::Aes128Cbc;
    return Cipher::Unsupported;
}

// One decrypted envelope, waiting to be put in place of its region.
struct Plaintext {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::vector<std::uint8_t> bytes;
};

void wipe_all(std::vector<Plaintext>& plaintexts) {
    for (Plaintext& plain : plaintexts) crypto::wipe(plain.bytes);
}

// The text with each region replaced by its plaintext (regions in ascending order), built in
// one buffer of the final size so that no reallocation leaves a copy of plaintext behind.
PreprocessResult splice(const std::string& content, const std::vector<Plaintext>& plaintexts) {
    std::size_t size = content.size();
    // Regions are disjoint and lie inside the text, so the unsigned size cannot wrap. For 100
    // bytes with region [20, 60) and 10 plaintext bytes it is 100 - 40 + 10 = 70.
    for (const Plaintext& plain : plaintexts) size = size - (plain.end - plain.begin) + plain.bytes.size();
    PreprocessResult result;
    result.has_protected = true;
    result.source.reserve(size);
    std::uint64_t copied = 0;
    for (const Plaintext& plain : plaintexts) {
        result.source.append(content, copied, plain.begin - copied);
        const std::uint64_t start = result.source.size();
        result.source.append(reinterpret_cast<const char*>(plain.bytes.data()), plain.bytes.size());
        // Recorded in offsets of the new text: in the same example the range is [20, 30), and
        // copying resumes at 60 of the original.
        result.protected_ranges.push_back({start, result.source.size()});
        copied = plain.end;
    }
    // copied may equal the text's length, which appends nothing; a larger value would make append
    // throw.
    result.source.append(content, copied, std::string::npos);
    return result;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PragmaProtectPreprocessor::decrypt(const ProtectedEnvelope& envelope,
                                                                            const std::string& filename) const {
    // Takes the first key block whose owner matches exactly; later ones of the same owner are not
    // tried.
    const auto key_block = std::find_if(envelope.key_blocks.begin(), envelope.key_blocks.end(),
                                        [](const KeyBlock& block) { return block.key_owner == kSystemKeyOwner; });
    if (key_block == envelope.key_blocks.end()) {
        std::cerr << "error: no IEEE 1735 key block for key_owner=\"" << kSystemKeyOwner << "\" in " << filename << "\n";
        return std::nullopt;
    }
    // The cipher checks come before the broker call, so a refused envelope never causes a key to
    // be unwrapped.
    const Cipher cipher = classify_data_method(envelope.data_method);
    if (cipher == Cipher::Unsupported) {
        std::cerr << "error: unsupported data_method \"" << envelope.data_method << "\" in " << filename << "\n";
        return std::nullopt;
    }
    if (cipher == Cipher::Aes128Cbc && !allow_cbc_) {
        std::cerr << "error: " << filename
                  << " uses AES-128-CBC without integrity protection; refused (--allow-aes-cbc accepts it)\n";
        return std::nullopt;
    }
    // The formatted request is not kept; the call only tests whether one can be built, so that a
    // bad key name gets its own message.
    if (!crypto::BrokerClient::format_unwrap_request(key_block->key_owner, key_block->key_name,
                                                     key_block->encrypted_session_key)) {
        std::cerr << "error: key_keyname of the IEEE 1735 key block for key_owner=\"" << kSystemKeyOwner << "\" in "
                  << filename << " is not valid UTF-8\n";
        return std::nullopt;
    }
    std::string error;
    std::optional<crypto::UnwrapResponse> response =
        broker_client_->unwrap(key_block->key_owner, key_block->key_name, key_block->encrypted_session_key, &error);
    if (!response) {
        std::cerr << "fatal: " << error << "\n";
        return std::nullopt;
    }
    std::optional<std::vector<std::uint8_t>> plain;
    if (cipher == Cipher::Aes256Gcm) {
        // GCM checks the tag over the data, so a wrong key, altered data or a wrong tag gives no
        // plaintext.
        plain = crypto::aes_256_gcm_decrypt(envelope.data_block, response->session_key, envelope.iv, envelope.auth_tag);
        if (!plain) {
            std::cerr << "fatal: integrity check failed for encrypted IP in " << filename << " — file may be tampered\n";
        }
    } else {
        std::cerr << "warning: " << filename << " uses AES-128-CBC without integrity protection\n";
        plain = crypto::aes_128_cbc_decrypt(envelope.data_block, response->session_key, envelope.iv);
    }
    // Reached whether or not decryption succeeded, since neither branch above returns; an early
    // return there would skip the wipe.
    crypto::wipe(response->session_key);
    return plain;
}

std::optional<PreprocessResult> PragmaProtectPreprocessor::preprocess(const std::string& content,
                                                                      const std::string& filename) const {
    PragmaProtectParseResult parsed = parse_pragma_protect(content, filename);
    // One parse error rejects the whole text, even if other envelopes in it are well formed.
    if (!parsed.errors.empty()) {
        for (const std::string& message : parsed.errors) std::cerr << "error: " << message << "\n";
        return std::nullopt;
    }
    // Comes before the broker check, so that texts without envelopes need no client.
    if (parsed.envelopes.empty()) return PreprocessResult{content, false, {}, {}};
    if (broker_client_ == nullptr) {
        std::cerr << "fatal: cannot decrypt protected IP — no broker client configured\n";
        return std::nullopt;
    }
    // The last envelope of the text first; the first failure ends the call.
    std::vector<ProtectedEnvelope>& envelopes = parsed.envelopes;
    // The parser delivers ascending offsets, so this reverses the list; messages and broker calls
    // therefore start with the last envelope.
    std::stable_sort(envelopes.begin(), envelopes.end(),
                     [](const ProtectedEnvelope& a, const ProtectedEnvelope& b) { return a.begin_offset > b.begin_offset; });
    std::vector<Plaintext> plaintexts;
    for (const ProtectedEnvelope& envelope : envelopes) {
        std::optional<std::vector<std::uint8_t>> plain = decrypt(envelope, filename);
        if (!plain) {
            // Envelopes decrypted before the failing one are still in the list and must be wiped
            // before it is freed.
            wipe_all(plaintexts);
            return std::nullopt;
        }
        // Moving hands over the buffer itself, so no second copy of the plaintext is left unwiped.
        Plaintext entry{envelope.begin_offset, envelope.end_offset, std::move(*plain)};
        // A region outside the text (or empty) stays as it is.
        if (entry.begin < entry.end && entry.end <= content.size()) {
            plaintexts.push_back(std::move(entry));
        } else {
            crypto::wipe(entry.bytes);
        }
    }
    // splice() needs ascending regions; in descending order plain.begin - copied would wrap
    // around.
    std::reverse(plaintexts.begin(), plaintexts.end());
    PreprocessResult result = splice(content, plaintexts);
    // Must follow splice(), which reads these bytes. The copy in the result now belongs to the
    // caller.
    wipe_all(plaintexts);
    return result;
}

}  // namespace korvel::frontend
