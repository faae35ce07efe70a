// Client of the key broker: the HTTPS service that unwraps the session keys of IEEE 1735
// envelopes addressed to this system's key owner. The driver creates one per compile run and
// lends it to the frontend's protected-source preprocessor.
//
// Usage:
//   crypto::BrokerClient client("https://broker.example.com/api/v1");
//   if (const char* key = std::getenv("KORVEL_API_KEY")) client.set_api_key(key);
//   client.set_ca_file("/etc/korvel/broker-ca.pem");       // optional: a private CA
//   std::string error;
//   auto answer = client.unwrap("Halvoren", "key-2024", encrypted_key, &error);
//   if (!answer) report(error);
//
// Only https:// URLs are contacted (the bearer key and the session keys must never travel in
// clear text), the peer and its host name are verified and redirects are not followed. The
// API key, the Authorization header and every buffer that held a session key are overwritten
// before their memory is released.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::crypto {

// A successful answer of the broker. The session key is wiped when the record is destroyed.
struct UnwrapResponse {
    std::vector<std::uint8_t> session_key;
    std::string data_method;  // the broker's "data_method"; empty when absent

    UnwrapResponse() = default;
    ~UnwrapResponse();
    UnwrapResponse(const UnwrapResponse&) = default;
    UnwrapResponse& operator=(const UnwrapResponse&) = default;
    UnwrapResponse(UnwrapResponse&&) noexcept = default;
    UnwrapResponse& operator=(UnwrapResponse&&) noexcept = default;
};

class BrokerClient {
public:
    explicit BrokerClient(std::string broker_url);
    ~BrokerClient();

    BrokerClient(const BrokerClient&) = delete;
    BrokerClient& operator=(const BrokerClient&) = delete;

    // Overwrites the previous key, then stores a copy of `key` as the bearer key of requests.
    void set_api_key(const std::string& key);
    bool has_api_key() const { return !api_key_.empty(); }
    const std::string& broker_url() const { return broker_url_; }
    // A PEM file of CA certificates that replaces the system's trust store for the broker;
    // empty (the default) keeps the system's store.
    void set_ca_file(std::string path) { ca_file_ = std::move(path); }
    const std::string& ca_file() const { return ca_file_; }

    // The JSON request body: "encrypted_session_key" (Base64), "key_name", "key_owner", written
    // compactly in that order. Empty when the owner or the name is not valid UTF-8 (JSON text
    // cannot carry it).
    static std::optional<std::string> format_unwrap_request(const std::string& key_owner, const std::string& key_name,
                                                            const std::vector<std::uint8_t>& encrypted_session_key);
    // A successful answer: a JSON object without "error" whose "session_key" is a strictly
    // decoded Base64 string and whose optional "data_method" is a string. Empty otherwise.
    static std::optional<UnwrapResponse> parse_unwrap_response(const std::string& body);
    // True for an https:// URL with a host (the scheme compared without regard to case).
    static bool is_https_url(std::string_view url);
    // An error body as it may be shown: at most `kErrorBodyLimit` bytes, line breaks and tabs
    // turned into blanks, other control characters and non-ASCII bytes removed, "..." appended
    // when cut.
    static std::string sanitize_error_body(std::string_view body);
    static constexpr std::size_t kErrorBodyLimit = 256;

    // POSTs the request to <base URL>/unwrap. On failure the result is empty and `*error` (when
    // not null) holds the message.
    std::optional<UnwrapResponse> unwrap(const std::string& key_owner, const std::string& key_name,
                                         const std::vector<std::uint8_t>& encrypted_session_key,
                                         std::string* error) const;

private:
    std::string broker_url_;
    std::string api_key_;
    std::string ca_file_;
};

}  // namespace korvel::crypto
