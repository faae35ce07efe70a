/*
 * Splits a source text into lines and runs them through a small state machine that builds one
 * protected envelope at a time. A line is either a directive, which updates the envelope or key
 * block being built, or payload, which is gathered undecoded until a later directive ends the
 * block. A version, key owner or begin_protected directive can open a region; end_protected closes
 * it, stores the envelope or an error, and resets the state for the next one. Offsets refer to the
 * untrimmed text, so a caller can replace whole lines.
 */
#include "frontend/pragma_protect_parser.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvel::frontend {

namespace {

constexpr std::string_view kLongPrefix = "`pragma protect";
constexpr std::string_view kShortPrefix = "`protect";

// Bytes outside the alphabet map to -1, because 0 is already the value of 'A'.
constexpr std::array<int, 256> make_base64_table() {
    std::array<int, 256> table{};
    for (int& value : table) value = -1;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}
constexpr std::array<int, 256> kBase64Table = make_base64_table();

// Lenient Base64: every byte outside the alphabet ("=", blanks, line breaks) is skipped.
std::vector<std::uint8_t> base64_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    // Counts the bits not yet written out. It never exceeds 12, so what the 32-bit word loses on
    // the left has already been written.
    int pending = 0;
    for (const char ch : text) {
        // char may be signed; without the cast a byte above 127 would give a negative index.
        const int value = kBase64Table[static_cast<unsigned char>(ch)];
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            // For "TWFu" the values 19 and 22 make 12 bits (1238); shifted right by 4 they give
            // 77, 'M', and 4 bits wait for the next character.
            out.push_back(static_cast<std::uint8_t>((bits >> pending) & 0xFF));
        }
    }
    // Leftover bits (at most 6) do not fill a byte and are dropped.
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Pairs of hexadecimal digits; any other character counts as 0, an odd last one is dropped.
std::vector<std::uint8_t> hex_decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        // The first digit is the high half: "a3" becomes 10 << 4 | 3 = 163.
        out.push_back(static_cast<std::uint8_t>(hex_value(text[i]) << 4 | hex_value(text[i + 1])));
    }
    return out;
}

// The carriage return is removed only at the end, where a CRLF line leaves it after the split at
// the line feed.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// The text after "=", leading blanks dropped and one pair of enclosing quotes removed; empty
// when the directive has no "=".
std::optional<std::string_view> directive_value(std::string_view text) {
    // Only the first "=" separates, so the value may itself contain more of them.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    std::string_view value = text.substr(equals + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // The size test keeps a lone quote from counting as both ends. The closing quote is found
    // because the caller has already trimmed trailing blanks.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
}

// An optional sign and the leading digits; 0 without digits.
std::int32_t parse_decimal(std::string_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // The value is at most INT32_MAX before this step, so the 64-bit product cannot overflow;
        // "-99999999999" ends as -2147483647.
        value = value * 10 + (text[i] - '0');
        if (value > INT32_MAX) value = INT32_MAX;  // saturates instead of overflowing
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

enum class Keyword {
    Version, KeyOwner, KeyName, KeyMethod, KeyBlock, DataMethod, Iv, AuthTag, DataBlock, BeginProtected,
    EndProtected, Other
};

// Matches by prefix, case-sensitively. No word in the table is the start of another, so their
// order does not matter.
Keyword classify(std::string_view text) {
    static constexpr std::array<std::pair<std::string_view, Keyword>, 11> kKeywords{{
        {"version", Keyword::Version},
        {"key_keyowner", Keyword::KeyOwner},
        {"key_keyname", Keyword::KeyName},
        {"key_method", Keyword::KeyMethod},
        {"key_block", Keyword::KeyBlock},
        {"data_method", Keyword::DataMethod},
        {"iv", Keyword::Iv},
        {"auth_tag", Keyword::AuthTag},
        {"data_block", Keyword::DataBlock},
        {"begin_protected", Keyword::BeginProtected},
        {"end_protected", Keyword::EndProtected},
    }};
    for (const auto& [word, keyword] : kKeywords) {
        if (!text.starts_with(word)) continue;
        // "iv" must stand alone: "ivory" is not an iv directive.
        if (keyword == Keyword::Iv && text.size() > 2 && text[2] != '=' && text[2] != ' ' && text[2] != '\t') continue;
        return keyword;
    }
    return Keyword::Other;
}

// The block that payload lines currently belong to; under Nothing, lines that are not directives
// are ignored.
enum class Collecting { Nothing, KeyBlock, DataBlock };

// Keeps references to the text and file name, so both must outlive it. run() moves the result out,
// so a reader serves for one pass only.
class EnvelopeReader {
public:
    EnvelopeReader(const std::string& content, const std::string& filename) : content_(content), filename_(filename) {}

    PragmaProtectParseResult run() {
        const std::string_view text = content_;
        std::size_t line_start = 0;
        for (std::uint32_t line_number = 1;; ++line_number) {
            const std::size_t newline = text.find('\n', line_start);
            const std::size_t line_stop = newline == std::string_view::npos ? text.size() : newline;
            // For "ab\ncd" the first line has start 0, stop 2 and end 3, and the second has start
            // 3 and end 5: the line feed belongs to the line it ends.
            const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline + 1;
            read_line(trim(text.substr(line_start, line_stop - line_start)), line_start, line_end, line_number);
            // A text ending in a line feed yields one last empty line, which read_line ignores.
            if (newline == std::string_view::npos) break;
            line_start = line_end;
        }
        if (region_open_) result_.errors.push_back(filename_ + ": unterminated pragma protect region");
        return std::move(result_);
    }

private:
    void read_line(std::string_view line, std::uint64_t start, std::uint64_t end, std::uint32_t number) {
        if (line.empty()) return;
        // The backtick is not a Base64 character, so a proper payload line cannot be taken for a
        // directive.
        const bool candidate = contains(line, "`pragma") || contains(line, kShortPrefix);
        if (!candidate) {
            // Lines are joined without their breaks, so a group of four Base64 characters may span
            // two lines.
            if (collecting_ != Collecting::Nothing) payload_ += line;
            return;
        }
        // The prefix may stand anywhere in the line; text before it is ignored.
        std::size_t at = line.size() >= kLongPrefix.size() ? line.find(kLongPrefix) : std::string_view::npos;
        std::size_t prefix_length = kLongPrefix.size();
        if (at == std::string_view::npos) {
            at = line.find(kShortPrefix);
            prefix_length = kShortPrefix.size();
        }
        if (at == std::string_view::npos) return;  // another pragma: neither directive nor payload
        read_directive(trim(line.substr(at + prefix_length)), start, end, number);
    }

    void read_directive(std::string_view text, std::uint64_t start, std::uint64_t end, std::uint32_t number) {
        // Ending the key payload comes before the directive's own effect, so that a following
        // data_method, for example, finds the recipient already stored.
        if (collecting_ == Collecting::KeyBlock && !contains(text, "key_block")) close_key_block();
        // end_protected is excepted because end_envelope takes the open data payload itself.
        if (collecting_ == Collecting::DataBlock && !contains(text, "data_block") && !contains(text, "end_protected")) {
            take_data_payload();
            collecting_ = Collecting::Nothing;
        }
        const Keyword keyword = classify(text);
        const std::optional<std::string_view> value = directive_value(text);
        switch (keyword) {
        case Keyword::Version:
            if (!value) return;
            envelope_.version = parse_decimal(*value);
            open_region(start);
            return;
        case Keyword::KeyOwner:
            // Stores a previous recipient that had an owner but no key_block line. If its key
            // payload was being collected, the check above has already stored it and this call
            // changes nothing.
            close_key_block();
            if (!value) return;
            key_.key_owner = std::string(*value);
            open_region(start);
            return;
        case Keyword::KeyName:
            if (value) key_.key_name = std::string(*value);
            return;
        case Keyword::KeyMethod:
            if (value) key_.key_method = std::string(*value);
            return;
        case Keyword::KeyBlock:
            payload_.clear();
            collecting_ = Collecting::KeyBlock;
            return;
        case Keyword::DataMethod:
            if (value) envelope_.data_method = std::string(*value);
            return;
        case Keyword::Iv:
            if (value) envelope_.iv = hex_decode(*value);
            return;
        case Keyword::AuthTag:
            if (value) envelope_.auth_tag = hex_decode(*value);
            return;
        case Keyword::DataBlock:
            payload_.clear();
            collecting_ = Collecting::DataBlock;
            return;
        case Keyword::BeginProtected:
            open_region(start);
            // When a version or key owner line opened the region earlier, this is that line's
            // offset, so the header lines are part of the replaced range.
            envelope_.begin_offset = region_start_;
            saw_begin_ = true;
            return;
        case Keyword::EndProtected:
            end_envelope(start, end, number);
            return;
        // Changes no field, but the checks above have already ended an open payload.
        case Keyword::Other:
            return;
        }
    }

    // The first call of an envelope fixes the start; later ones have no effect until end_envelope
    // clears the flag.
    void open_region(std::uint64_t line_start) {
        if (region_open_) return;
        region_open_ = true;
        region_start_ = line_start;
    }

    void take_data_payload() {
        // An empty payload leaves the data block as it was.
        if (payload_.empty()) return;
        envelope_.data_block = base64_decode(payload_);
        payload_.clear();
    }

    // Finishes the current recipient: decodes its payload, if any, and stores it only when it has
    // an owner.
    void close_key_block() {
        if (collecting_ == Collecting::KeyBlock && !payload_.empty()) {
            key_.encrypted_session_key = base64_decode(payload_);
            payload_.clear();
        }
        if (!key_.key_owner.empty()) {
            envelope_.key_blocks.push_back(std::move(key_));
            // A fresh object is needed after the move, and it also restores the default key method
            // "rsa" for the next recipient.
            key_ = KeyBlock{};
        }
        if (collecting_ == Collecting::KeyBlock) collecting_ = Collecting::Nothing;
    }

    void end_envelope(std::uint64_t start, std::uint64_t end, std::uint32_t number) {
        // Pending key and data must be stored before the emptiness test below, or a complete
        // envelope could be reported as malformed.
        close_key_block();
        if (collecting_ == Collecting::DataBlock) take_data_payload();
        envelope_.end_offset = end;
        // Without a begin_protected line the region starts at the envelope's first line
        // (or at the end_protected line itself), never at the start of the text.
        if (!saw_begin_) envelope_.begin_offset = region_open_ ? region_start_ : start;
        // One of the two parts is enough to pass here; a missing recipient or cipher is left to
        // the user of the envelope.
        if (envelope_.key_blocks.empty() && envelope_.data_block.empty()) {
            result_.errors.push_back(filename_ + ":" + std::to_string(number) +
                                     ": malformed IEEE 1735 envelope — missing key_block and data_block");
        } else {
            result_.envelopes.push_back(std::move(envelope_));
        }
        // Nothing may carry over: a key without an owner or an old tag would otherwise show up in
        // the next envelope.
        envelope_ = ProtectedEnvelope{};
        key_ = KeyBlock{};
        collecting_ = Collecting::Nothing;
        payload_.clear();
        region_open_ = false;
        saw_begin_ = false;
    }

    const std::string& content_;
    const std::string& filename_;
    PragmaProtectParseResult result_;
    ProtectedEnvelope envelope_;
    KeyBlock key_;
    std::string payload_;
    Collecting collecting_ = Collecting::Nothing;
    bool region_open_ = false;
    bool saw_begin_ = false;
    std::uint64_t region_start_ = 0;
};

}  // namespace

PragmaProtectParseResult parse_pragma_protect(const std::string& content, const std::string& filename) {
    if (content.empty()) return {};
    return EnvelopeReader(content, filename).run();
}

}  // namespace korvel::frontend
