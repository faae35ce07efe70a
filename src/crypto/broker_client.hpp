// Client of the key broker: the HTTPS service that unwraps the session keys of IEEE 1735
// envelopes addressed to this system's key owner. The driver creates one per compile run and
// lends it to the frontend's protected-source preprocessor.
//
// Usage:
//   crypto::BrokerClient client("https://broker.example.com");
//   if (const char* key = std::getenv("KORVEL_API_KEY")) client.set_api_key(key);
//   compiler.set_broker_client(&client);
// The API key is a secret: it is overwritten before its memory is released or replaced.
#pragma once

#include <string>

namespace korvel::crypto {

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

private:
    void wipe_api_key();

    std::string broker_url_;
    std::string api_key_;
};

}  // namespace korvel::crypto
