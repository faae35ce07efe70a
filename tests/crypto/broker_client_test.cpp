// The key-broker client: the request it writes, the answers it accepts, the URLs it contacts,
// and every outcome of a real exchange over TLS with the loopback test broker (success, each
// refusal, a dropped connection, a redirect, an untrusted certificate, a long noisy error body).
#include <curl/curl.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/broker_client.hpp"
#include "support/test_broker.hpp"

namespace korvel::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test_support::TestBroker;

TEST(BrokerClientRequest, MembersInOrderWithPaddedBase64) {
    struct Case {
        Bytes key;
        const char* base64;
    };
    // Key lengths 0 to 4 cover each padding form: a multiple of three bytes needs none, one byte
    // over gives "==" and two over give "=". FB EF BE splits into four six-bit groups of 62, so
    // "++++" pins the standard alphabet, as "/w==" does for 63.
    const Case cases[] = {{{}, ""},
                          {{0xFF}, "/w=="},
                          {{0x01, 0x02}, "AQI="},
                          {{0xFB, 0xEF, 0xBE}, "++++"},
                          {{'a', 'b', 'c', 'd'}, "YWJjZA=="}};
    for (const Case& c : cases) {
        // The whole text is compared, so the member order, the absence of whitespace and the
        // escaped quotes in the key name are all fixed. An empty optional differs from the string
        // and fails as well.
        const std::string expected = std::string("{\"encrypted_session_key\":\"") + c.base64 +
                                     "\",\"key_name\":\"k \\\"1\\\"\",\"key_owner\":\"Halvoren\"}";
        EXPECT_EQ(BrokerClient::format_unwrap_request("Halvoren", "k \"1\"", c.key), expected) << c.base64;
    }
}

TEST(BrokerClientRequest, NonUtf8OwnerOrNameIsRefusedWithoutThrowing) {
    // 0xFF cannot occur in UTF-8, and in the next check 0xC3 opens a two-byte sequence that the
    // string ends without completing. C3 A9 is a complete sequence and must pass: being outside
    // ASCII is no reason for refusal.
    EXPECT_FALSE(BrokerClient::format_unwrap_request("Halvoren", "key\xff", {1}).has_value());
    EXPECT_FALSE(BrokerClient::format_unwrap_request("Hal\xc3", "key", {1}).has_value());
    EXPECT_TRUE(BrokerClient::format_unwrap_request("Halvoren", "cl\xc3\xa9", {1}).has_value());
}

TEST(BrokerClientResponse, AcceptsOnlyAStrictSuccessfulAnswer) {
    struct Case {
        const char* body;
        std::optional<Bytes> key;
        const char* method;
    };
    // Unknown members, an empty key and a missing data_method (read as "") are accepted. An error
    // member refuses the answer even beside a good key, and so do a member of the wrong type,
    // padding inside the base64, characters outside its alphabet and a comment after the object.
    const Case cases[] = {
        {R"({"session_key":"AQID","data_method":"aes-256-gcm","other":1})", Bytes{1, 2, 3}, "aes-256-gcm"},
        {R"({"session_key":"AQI="})", Bytes{1, 2}, ""},
        {R"({"session_key":""})", Bytes{}, ""},
        {R"({"session_key":"AQID","error":"denied"})", std::nullopt, ""},
        {R"({"data_method":"aes-256-gcm"})", std::nullopt, ""},
        {R"({"session_key":12})", std::nullopt, ""},
        {R"({"session_key":"AQ=A"})", std::nullopt, ""},
        {R"({"session_key":"AQ*D"})", std::nullopt, ""},
        {"{\"session_key\":\"AQ\xc3\xa9\"}", std::nullopt, ""},
        {R"({"session_key":"AQID","data_method":5})", std::nullopt, ""},
        {R"(["session_key"])", std::nullopt, ""},
        {R"({"session_key":"AQID"} // note)", std::nullopt, ""},
        {"{this is not json", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const std::optional<UnwrapResponse> answer = BrokerClient::parse_unwrap_response(c.body);
        // A mismatch must end the test here, because both optionals are dereferenced below and
        // c.key has to hold a value whenever the answer does.
        ASSERT_EQ(answer.has_value(), c.key.has_value()) << c.body;
        if (!answer) continue;
        EXPECT_EQ(answer->session_key, *c.key) << c.body;
        EXPECT_EQ(answer->data_method, c.method) << c.body;
    }
}

TEST(BrokerClientUrl, OnlyHttpsWithAHost) {
    for (const char* good : {"https://keys.example.com/api/v1", "HTTPS://127.0.0.1:8443", "https://h"}) {
        EXPECT_TRUE(BrokerClient::is_https_url(good)) << good;
    }
    for (const char* bad : {"http://keys.example.com/api/v1", "ftp://h/x", "https://", "https:///path", "keys.example.com",
                            "", " https://h", "file:///etc/passwd"}) {
        EXPECT_FALSE(BrokerClient::is_https_url(bad)) << bad;
    }
}

TEST(BrokerClientErrorBody, BoundedAndFreeOfControlCharacters) {
    EXPECT_EQ(BrokerClient::sanitize_error_body("internal failure"), "internal failure");
    // The escape byte and both bytes of the é vanish, leaving "[31m" as plain text. The tab
    // becomes one space, and BEL, CR and LF together leave two.
    EXPECT_EQ(BrokerClient::sanitize_error_body("\x1b[31mred\x07\r\nnext\tcol\xc3\xa9"), "[31mred  next col");
    const std::string cut = BrokerClient::sanitize_error_body(std::string(1000, 'x'));
    // The limit covers the body only: the dots come on top, so the result is three characters
    // longer than kErrorBodyLimit.
    EXPECT_EQ(cut, std::string(BrokerClient::kErrorBodyLimit, 'x') + "...");
}

TEST(BrokerClientKey, SetReplaceAndClear) {
    BrokerClient client("https://broker.example.com");
    EXPECT_EQ(client.broker_url(), "https://broker.example.com");
    EXPECT_FALSE(client.has_api_key());
    client.set_api_key("a-long-bearer-key-that-needs-the-heap");
    EXPECT_TRUE(client.has_api_key());
    // An empty key means no key; the exchange test below relies on it to send a request without
    // one.
    client.set_api_key("");
    EXPECT_FALSE(client.has_api_key());
}

// The wrapped session key of an envelope made by the test builder: the payload line after
// "key_block", decoded.
Bytes wrapped_key_of(const std::string& envelope) {
    // The newline belongs to the marker so that `start` lands on the first payload character. The
    // envelope must contain the marker, with the whole payload on the one line after it.
    const std::string marker = "key_block\n";
    const size_t start = envelope.find(marker) + marker.size();
    const std::string base64 = envelope.substr(start, envelope.find('\n', start) - start);
    Bytes out(base64.size());
    const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                  static_cast<int>(base64.size()));
    // EVP_DecodeBlock turns padding into zero bytes and counts them, so they are cut off here. A
    // 256-byte key is 344 characters ending in "==": the call returns 258 and 2 are removed.
    out.resize(static_cast<size_t>(n) - (base64.ends_with("==") ? 2 : base64.ends_with("=") ? 1 : 0));
    return out;
}

// One broker serves the whole suite. Tests choose its behaviour through the mode in the URL
// instead of changing its state, so they do not depend on their order.
class BrokerExchange : public testing::Test {
protected:
    static void SetUpTestSuite() { broker_ = std::make_unique<TestBroker>("sesame"); }
    static void TearDownTestSuite() { broker_.reset(); }
    // A fatal failure in SetUp keeps the test body from running, so a broker that reports a
    // problem shows it here and not as a misleading connection error.
    void SetUp() override { ASSERT_EQ(broker_->failure(), ""); }

    std::optional<UnwrapResponse> unwrap(BrokerClient& client, const Bytes& wrapped, std::string* error,
                                         const std::string& name = "korvel-test-key") {
        return client.unwrap("Halvoren", name, wrapped, error);
    }
    static inline std::unique_ptr<TestBroker> broker_;
};

TEST_F(BrokerExchange, UnwrapsWithTheBearerKeyAndTheTrustedCertificate) {
    const Bytes wrapped = wrapped_key_of(broker_->envelope("module m; endmodule\n"));
    ASSERT_EQ(wrapped.size(), 256u);
    BrokerClient client(broker_->url("ok"));
    client.set_ca_file(broker_->ca_file().string());
    client.set_api_key("sesame");
    std::string error = "stale";
    const auto answer = unwrap(client, wrapped, &error);
    ASSERT_TRUE(answer.has_value()) << error;
    EXPECT_EQ(answer->session_key.size(), 32u);
    EXPECT_EQ(answer->data_method, "aes-256-gcm");
    // The same request without the bearer key, or with another one, is refused.
    for (const char* key : {"", "wrong"}) {
        // The client is reused on purpose: a changed key has to take effect on the very next call.
        client.set_api_key(key);
        EXPECT_FALSE(unwrap(client, wrapped, &error)) << key;
        EXPECT_EQ(error, "broker rejected request (HTTP 403) — check " + broker_->url("ok") + " status") << key;
    }
}

TEST_F(BrokerExchange, EachRefusalGivesItsMessage) {
    struct Case {
        const char* mode;
        std::string message;
    };
    const std::string ok = broker_->url("ok");
    // The mode in the URL decides the answer, so the dummy wrapped key sent below does not matter.
    // The "notfound" text repeats the owner and name passed by the fixture's helper, and the
    // redirect's message ends after the colon because its body is empty.
    const Case cases[] = {
        {"forbidden", "broker rejected request (HTTP 403) — check " + broker_->url("forbidden") + " status"},
        {"notfound", "no IEEE 1735 key block found for key_owner=\"Halvoren\", key_name=\"korvel-test-key\""},
        {"error", "broker error (HTTP 500): internal failure"},
        {"malformed", "failed to parse broker response"},
        // Redirects are not followed, whatever their target.
        {"redirect", "broker error (HTTP 302): "},
    };
    for (const Case& c : cases) {
        BrokerClient client(broker_->url(c.mode));
        client.set_ca_file(broker_->ca_file().string());
        client.set_api_key("sesame");
        std::string error;
        EXPECT_FALSE(unwrap(client, {1, 2, 3}, &error)) << c.mode;
        EXPECT_EQ(error, c.message) << c.mode;
    }
}

TEST_F(BrokerExchange, ConnectionFailuresNameTheBrokerAndTheReason) {
    struct Case {
        std::string url;
        bool trust;
        CURLcode reason;
    };
    // No case sets a bearer key, since each one fails before an HTTP answer arrives. The last one
    // needs a port on which nothing listens.
    const Case cases[] = {
        {broker_->url("close"), true, CURLE_GOT_NOTHING},
        // The system's trust store does not know the run's self-signed certificate.
        {broker_->url("ok"), false, CURLE_PEER_FAILED_VERIFICATION},
        {"https://127.0.0.1:1/api/v1", true, CURLE_COULDNT_CONNECT},
    };
    for (const Case& c : cases) {
        BrokerClient client(c.url);
        if (c.trust) client.set_ca_file(broker_->ca_file().string());
        std::string error;
        EXPECT_FALSE(unwrap(client, {1}, &error)) << c.url;
        // The reason's text is taken from libcurl at run time, so the test does not depend on the
        // wording of the installed version.
        EXPECT_EQ(error, "cannot connect to " + c.url + " — network required for encrypted IP (" +
                             curl_easy_strerror(c.reason) + ")");
    }
}

TEST_F(BrokerExchange, LongNoisyErrorBodyIsCutAndCleaned) {
    BrokerClient client(broker_->url("noisy"));
    client.set_ca_file(broker_->ca_file().string());
    std::string error;
    EXPECT_FALSE(unwrap(client, {1}, &error));
    // The cleaned prefix "[31mboom  " is 10 characters long and the x's fill the rest, which shows
    // that the limit counts cleaned text and not raw bytes.
    EXPECT_EQ(error, "broker error (HTTP 500): [31mboom  " + std::string(BrokerClient::kErrorBodyLimit - 10, 'x') + "...");
}

TEST_F(BrokerExchange, PlainHttpAndBadNamesAreRefusedBeforeAnyConnection) {
    // The port is the running broker's own, so the refusal cannot be put down to a missing
    // listener.
    const std::string http = "http://127.0.0.1:" + std::to_string(broker_->port()) + "/ok/api/v1";
    BrokerClient client(http);
    client.set_api_key("sesame");
    std::string error;
    EXPECT_FALSE(unwrap(client, {1}, &error));
    EXPECT_EQ(error, "broker URL must use https:// (got " + http + ")");
    BrokerClient secure(broker_->url("ok"));
    secure.set_ca_file(broker_->ca_file().string());
    // The URL and certificate are good here, which leaves the name as the cause. `error` still
    // holds the previous refusal and has to be overwritten.
    EXPECT_FALSE(unwrap(secure, {1}, &error, "name\xff"));
    EXPECT_EQ(error, "key owner or key name of the key block is not valid UTF-8");
    // A null error pointer is allowed.
    EXPECT_FALSE(unwrap(secure, {1}, nullptr, "name\xff"));
}

}  // namespace
}  // namespace korvel::crypto
