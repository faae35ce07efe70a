// Passes a source text through the handling of IEEE 1735 protected envelopes before it is parsed.
// This build cannot decrypt envelopes: a text without envelopes comes back unchanged, and a text
// that holds one is refused with an "error: " line on standard error, so that the compilation
// stops instead of silently losing the protected design units.
//
// Usage:
//   PragmaProtectPreprocessor pre;
//   pre.set_broker_client(&client);                       // not owned
//   auto result = pre.preprocess(text, "rtl/ip.svp");
//   if (!result) return false;                            // message already printed
//   if (result->has_protected) parse_from_memory(result->source); else parse_from_disk();
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel::crypto {
class BrokerClient;
}

namespace korvel::frontend {

struct PreprocessResult {
    // The text with every envelope replaced by its plaintext, or the unchanged text.
    std::string source;
    // True when the text held envelopes and all of them were replaced.
    bool has_protected = false;
    // Further notes of the processing; not read by the compiler object.
    std::vector<std::string> messages;
};

class PragmaProtectPreprocessor {
public:
    PragmaProtectPreprocessor() = default;

    // The key-broker client used to unwrap session keys; not owned, must outlive preprocess().
    void set_broker_client(crypto::BrokerClient* client) { broker_client_ = client; }

    // See the file comment. `filename` names the text in messages.
    std::optional<PreprocessResult> preprocess(const std::string& content, const std::string& filename) const;

    // True when `content` holds a `pragma protect begin_protected directive.
    static bool has_envelope(const std::string& content);

private:
    crypto::BrokerClient* broker_client_ = nullptr;
};

}  // namespace korvel::frontend
