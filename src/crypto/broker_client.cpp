#include "crypto/broker_client.hpp"

#include <openssl/crypto.h>

#include <utility>

namespace korvel::crypto {

BrokerClient::BrokerClient(std::string broker_url) : broker_url_(std::move(broker_url)) {}

BrokerClient::~BrokerClient() { wipe_api_key(); }

void BrokerClient::set_api_key(const std::string& key) {
    wipe_api_key();
    api_key_ = key;
}

void BrokerClient::wipe_api_key() {
    // Overwrite the whole allocation, not only the characters in use, so that no part of an
    // earlier, longer key survives either.
    if (api_key_.capacity() > 0) OPENSSL_cleanse(api_key_.data(), api_key_.capacity());
    api_key_.clear();
}

}  // namespace korvel::crypto
