/*
 * Sends a wrapped session key to the broker as a JSON POST and turns the answer into raw key
 * bytes. A request passes through the URL check, the JSON formatter, the libcurl setup and the
 * transfer, whose callback gathers the body; the HTTP status then decides between parsing the
 * answer and composing an error message. Buffers that carry secrets are tied to scope-bound
 * owners, so early returns wipe them too. The object itself holds only settings, and the bearer
 * key must be set before the call that is to use it.
 */
#include "crypto/broker_client.hpp"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "crypto/secret_wipe.hpp"

namespace korvel::crypto {

namespace {

using Json = nlohmann::json;

// An answer larger than this is not a key-broker answer; the transfer is stopped.
constexpr std::size_t kMaxResponseBytes = 1 << 20;
// Typed long because curl_easy_setopt is variadic and reads numeric options as long.
constexpr long kTimeoutSeconds = 30;

// Each started group of three bytes becomes four characters, and EVP_EncodeBlock adds a
// terminating NUL that the extra byte makes room for. For 32 bytes the buffer has 4 * 11 + 1 = 45
// characters and is then cut to the 44 written.
std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// Gives the 6-bit value of a character of the standard alphabet, or -1 for any other; "=" is
// handled by the decoder before it gets here.
int base64_value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Strict Base64: "=" is skipped, but nothing other than "=" may follow it; any byte outside
// the alphabet makes the text invalid. Leftover bits are dropped.
std::optional<std::vector<std::uint8_t>> base64_decode_strict(const std::string& text) {
    std::vector<std::uint8_t> out;
    // This is the largest possible output, so push_back never reallocates and leaves no stray copy
    // of key bytes behind.
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int pending = 0;
    bool padding = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '=') {
            padding = true;
            continue;
        }
        const int value = base64_value(c);
        if (value < 0 || padding) {
            wipe(out);
            return std::nullopt;
        }
        // Six bits enter per character and a byte leaves once eight are pending. For "TWFu", T
        // (19) and W (22) give 1238 with 12 bits pending; shifting right by 4 yields 77, the
        // letter M, and 4 bits wait for the next character.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> pending) & 0xFF));
        }
    }
    bits = 0;
    return out;
}

// Wipes the session key string held inside the parsed JSON value before it is released.
void wipe_session_key_member(Json& value) {
    if (!value.is_object()) return;
    auto it = value.find("session_key");
    if (it != value.end() && it->is_string()) wipe(it->get_ref<std::string&>());
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

// The header list, whose Authorization line is a copy of the bearer key: overwritten before
// it is released.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() {
        // The text must be overwritten while the nodes still exist, hence before the list is
        // freed.
        for (curl_slist* node = list; node != nullptr; node = node->next) {
            if (node->data != nullptr) OPENSSL_cleanse(node->data, std::strlen(node->data));
        }
        curl_slist_free_all(list);
    }
    bool append(const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list intact, so `list` is
        // replaced only on success and the destructor can still release it.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) return false;
        list = grown;
        return true;
    }
};

// The target of one transfer; the flag lets the caller tell an oversized answer from other
// transfer errors.
struct ResponseBuffer {
    std::string body;
    bool too_large = false;
};

// libcurl calls this for each chunk it receives. Returning a number other than the chunk's size
// makes the transfer fail.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* buffer = static_cast<ResponseBuffer*>(user);
    const size_t bytes = size * count;
    if (buffer->body.size() + bytes > kMaxResponseBytes) {
        buffer->too_large = true;
        return 0;  // stops the transfer
    }
    // Grow by hand so that no reallocation leaves an unwiped copy of earlier bytes behind.
    if (buffer->body.capacity() < buffer->body.size() + bytes) {
        std::string bigger;
        // At least doubling keeps the number of copies low for an answer that arrives in many
        // chunks. The old buffer is wiped once its content has been copied, and the append below
        // then fits without growing.
        bigger.reserve(std::max(buffer->body.capacity() * 2, buffer->body.size() + bytes));
        bigger = buffer->body;
        wipe(buffer->body);
        buffer->body = std::move(bigger);
    }
    buffer->body.append(data, bytes);
    return bytes;
}

void set_error(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

// The static initializer runs once even with concurrent callers, and its result is kept: after a
// failure, later calls report failure without trying again.
bool ensure_curl_initialised() {
    static const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ok;
}

}  // namespace

UnwrapResponse::~UnwrapResponse() { wipe(session_key); }

BrokerClient::BrokerClient(std::string broker_url) : broker_url_(std::move(broker_url)) {}

BrokerClient::~BrokerClient() { wipe(api_key_); }

void BrokerClient::set_api_key(const std::string& key) {
    wipe(api_key_);
    api_key_ = key;
}

std::optional<std::string> BrokerClient::format_unwrap_request(const std::string& key_owner,
                                                               const std::string& key_name,
                                                               const std::vector<std::uint8_t>& encrypted_session_key) {
    // An ordered object keeps the members in the order written here.
    nlohmann::ordered_json body;
    body["encrypted_session_key"] = base64_encode(encrypted_session_key);
    body["key_name"] = key_name;
    body["key_owner"] = key_owner;
    // dump() is where invalid UTF-8 shows up: the library throws type_error for it, which becomes
    // an empty result here.
    try {
        return body.dump();
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;  // a string that is not valid UTF-8
    }
}

std::optional<UnwrapResponse> BrokerClient::parse_unwrap_response(const std::string& body) {
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // falls through to the empty result.
    Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/false);
    std::optional<UnwrapResponse> result;
    // The mere presence of "error" rejects the answer, whatever its value and even beside a
    // session key.
    if (value.is_object() && !value.contains("error")) {
        auto key = value.find("session_key");
        auto method = value.find("data_method");
        const bool method_ok = method == value.end() || method->is_string();
        if (key != value.end() && key->is_string() && method_ok) {
            if (auto bytes = base64_decode_strict(key->get_ref<const std::string&>())) {
                result.emplace();
                result->session_key = std::move(*bytes);
                if (method != value.end()) result->data_method = method->get<std::string>();
            }
        }
    }
    // Must follow the last use of `key`, which points into this value; the decoded bytes have
    // their own storage and are unaffected.
    wipe_session_key_member(value);
    return result;
}

bool BrokerClient::is_https_url(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    }
    const char host_start = url[scheme.size()];
    return host_start != '/' && host_start != '?' && host_start != '#';
}

std::string BrokerClient::sanitize_error_body(std::string_view body) {
    std::string out;
    out.reserve(std::min(body.size(), kErrorBodyLimit) + 3);
    for (const char ch : body) {
        // The limit is tested before each byte is looked at, so 256 kept bytes with nothing after
        // them pass unchanged, while one more byte of input, even one that would be dropped, adds
        // the dots.
        if (out.size() >= kErrorBodyLimit) return out + "...";
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n' || c == '\r' || c == '\t') {
            out += ' ';
        } else if (c >= 0x20 && c < 0x7F) {
            out += ch;
        }
    }
    return out;
}

std::optional<UnwrapResponse> BrokerClient::unwrap(const std::string& key_owner, const std::string& key_name,
                                                   const std::vector<std::uint8_t>& encrypted_session_key,
                                                   std::string* error) const {
    // Checked before the request is built, so nothing is sent to an address without TLS.
    if (!is_https_url(broker_url_)) {
        set_error(error, "broker URL must use https:// (got " + sanitize_error_body(broker_url_) + ")");
        return std::nullopt;
    }
    std::optional<std::string> request = format_unwrap_request(key_owner, key_name, encrypted_session_key);
    if (!request) {
        set_error(error, "key owner or key name of the key block is not valid UTF-8");
        return std::nullopt;
    }
    std::unique_ptr<CURL, CurlDeleter> handle(ensure_curl_initialised() ? curl_easy_init() : nullptr);
    if (!handle) {
        set_error(error, "failed to initialize HTTPS client");
        return std::nullopt;
    }
    HeaderList headers;
    bool headers_ok = headers.append("Content-Type: application/json");
    if (!api_key_.empty()) {
        std::string authorization = "Authorization: Bearer " + api_key_;
        // The list holds its own copy of the line, so this one can be wiped as soon as the block
        // ends.
        WipeOnExit wipe_authorization(authorization);
        headers_ok = headers_ok && headers.append(authorization);
    }
    if (!headers_ok) {
        set_error(error, "failed to initialize HTTPS client");
        return std::nullopt;
    }
    const std::string url = broker_url_ + "/unwrap";
    ResponseBuffer response;
    // Declared after `response` so that it is destroyed first, while the string it refers to still
    // exists.
    WipeOnExit wipe_response(response.body);
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl enforces the scheme itself too, independently of the prefix test above.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca_file_.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file_.c_str());
    // Keeps libcurl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    // libcurl keeps only pointers to the header list and the POST body, so `headers` and `request`
    // must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request->size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response);

    const CURLcode code = curl_easy_perform(curl);
    // Tested before the curl code, because stopping an oversized transfer also makes curl report a
    // write error, which would hide the real cause.
    if (response.too_large) {
        set_error(error, "broker response exceeds " + std::to_string(kMaxResponseBytes) + " bytes");
        return std::nullopt;
    }
    if (code != CURLE_OK) {
        set_error(error, "cannot connect to " + broker_url_ + " — network required for encrypted IP (" +
                             curl_easy_strerror(code) + ")");
        return std::nullopt;
    }
    // An HTTP error status does not make curl_easy_perform fail, so it has to be read separately.
    // An unfollowed redirect ends in the general branch below.
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200) {
        std::optional<UnwrapResponse> answer = parse_unwrap_response(response.body);
        if (!answer) set_error(error, "failed to parse broker response");
        return answer;
    }
    if (status == 404) {
        set_error(error, "no IEEE 1735 key block found for key_owner=\"" + key_owner + "\", key_name=\"" + key_name + "\"");
    } else if (status == 403) {
        set_error(error, "broker rejected request (HTTP 403) — check " + broker_url_ + " status");
    } else {
        set_error(error, "broker error (HTTP " + std::to_string(status) + "): " + sanitize_error_body(response.body));
    }
    return std::nullopt;
}

}  // namespace korvel::crypto
