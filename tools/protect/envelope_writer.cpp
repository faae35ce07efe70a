/*
 * Builds the envelope text in a fixed order: version and agent, one group of lines per recipient,
 * then the data method, the IV and the protected block. EnvelopeLines collects the lines in one
 * string, and envelope_text decides their order.
 */
#include "envelope_writer.hpp"

namespace korvel::protect {
namespace {

class EnvelopeLines {
public:
    void directive(const std::string& keyword) { text_ += "`pragma protect " + keyword + "\n"; }
    void value(const std::string& keyword, const std::string& value) {
        text_ += "`pragma protect " + keyword + " = " + value + "\n";
    }
    // The parameter hides the method of the same name, so the call needs "this->". The value goes
    // between the quotes unescaped.
    void quoted(const std::string& keyword, const std::string& value) { this->value(keyword, '"' + value + '"'); }
    void payload(const Bytes& data) { text_ += base64_encode(data) + "\n"; }

    // Moves the text out, so it must be the last call on the object.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

}  // namespace

std::string envelope_text(const EnvelopeContent& content) {
    EnvelopeLines lines;
    lines.value("version", "2");
    lines.quoted("encrypt_agent", "korvel-protect");
    // Each group repeats the owner, key name and method before its payload, so a key block can be
    // matched to its recipient by position.
    for (const EnvelopeKeyBlock& block : content.key_blocks) {
        lines.quoted("key_keyowner", block.key_owner);
        lines.quoted("key_keyname", block.key_name);
        lines.value("key_method", "rsa");
        lines.directive("key_block");
        lines.payload(block.encrypted_session_key);
    }
    lines.quoted("data_method", content.data_method);
    lines.quoted("iv", hex_encode(content.iv));
    lines.directive("begin_protected");
    lines.directive("data_block");
    lines.payload(content.ciphertext);
    lines.quoted("auth_tag", hex_encode(content.auth_tag));
    lines.directive("end_protected");
    return lines.take();
}

}  // namespace korvel::protect
