// Turns a source text that holds IEEE 1735 envelopes into plain SystemVerilog before it is
// parsed: for every envelope it picks the key block of this system's key owner, has the key
// broker unwrap the session key, decrypts the data block and puts the plaintext in place of
// the envelope's lines. A text without envelopes comes back unchanged. Every failure is
// printed on standard error ("error: ..." or "fatal: ...") and gives an empty result.
//
// Usage:
//   PragmaProtectPreprocessor pre;
//   pre.set_broker_client(&client);                       // not owned
//   auto result = pre.preprocess(text, "rtl/ip.svp");
//   if (!result) return false;                            // message already printed
//   if (result->has_protected) parse_from_memory(result->source); else parse_from_disk();
//
// Only AES-256-GCM envelopes are accepted by default. AES-128-CBC has no integrity protection
// (a tampered file decrypts to altered source without notice), so it is refused unless the
// caller opts in with set_allow_cbc(true). Session keys and decrypted bytes are wiped as soon
// as they are in the result; on failure nothing decrypted survives the call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvel::crypto {
class BrokerClient;
}

namespace korvel::frontend {

struct ProtectedEnvelope;

// The key owner whose key blocks this system decrypts.
inline constexpr const char* kSystemKeyOwner = "Halvoren";

// A byte range [begin, end) of a preprocessed text.
struct TextRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

struct PreprocessResult {
    // The text with every envelope replaced by its plaintext, or the unchanged text.
    std::string source;
    // True when the text held envelopes and all of them were replaced.
    bool has_protected = false;
    // Further notes of the processing; not read by the compiler object.
    std::vector<std::string> messages;
    // Where decrypted text sits in `source`, in ascending order.
    std::vector<TextRange> protected_ranges;
};

class PragmaProtectPreprocessor {
public:
    PragmaProtectPreprocessor() = default;

    // The key-broker client used to unwrap session keys; not owned, must outlive preprocess().
    void set_broker_client(crypto::BrokerClient* client) { broker_client_ = client; }
    // Accept AES-128-CBC envelopes (with a warning) instead of refusing them.
    void set_allow_cbc(bool allow) { allow_cbc_ = allow; }

    // See the file comment. `filename` names the text in messages. Contacts the broker once
    // per envelope.
    std::optional<PreprocessResult> preprocess(const std::string& content, const std::string& filename) const;

private:
    std::optional<std::vector<std::uint8_t>> decrypt(const ProtectedEnvelope& envelope,
                                                     const std::string& filename) const;

    crypto::BrokerClient* broker_client_ = nullptr;
    bool allow_cbc_ = false;
};

}  // namespace korvel::frontend
