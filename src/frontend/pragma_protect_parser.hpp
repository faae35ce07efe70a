// Reader of IEEE 1735 protected envelopes: finds every envelope of a source text (runs of
// "`pragma protect" or "`protect" directive lines with their Base64 payload lines) and turns
// each into a ProtectedEnvelope record with the byte range it occupies. It decrypts nothing.
//
// Usage:
//   PragmaProtectParseResult parsed = parse_pragma_protect(text, "rtl/ip.svp");
//   if (!parsed.errors.empty()) fail(parsed.errors);
//   for (const ProtectedEnvelope& e : parsed.envelopes) splice(e.begin_offset, e.end_offset, ...);
//
// The envelope as written by the protection tool, each line ending in a line feed:
//   `pragma protect version = 2
//   `pragma protect encrypt_agent = "korvel-protect"
//   `pragma protect key_keyowner = "Halvoren"          (these five lines once per recipient)
//   `pragma protect key_keyname = "..."
//   `pragma protect key_method = rsa
//   `pragma protect key_block
//   <Base64 of the RSA-OAEP encrypted session key>
//   `pragma protect data_method = "aes-256-gcm"
//   `pragma protect iv = "<hex>"
//   `pragma protect begin_protected
//   `pragma protect data_block
//   <Base64 of the ciphertext>
//   `pragma protect auth_tag = "<hex>"
//   `pragma protect end_protected
// The reader is lenient: unknown directives are skipped, undecodable characters dropped; only
// an envelope without key block and data, and a region left open at the end, are errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::frontend {

// One recipient's key block.
struct KeyBlock {
    std::string key_owner;
    std::string key_name;
    std::string key_method = "rsa";
    std::vector<std::uint8_t> encrypted_session_key;
};

struct ProtectedEnvelope {
    std::int32_t version = 1;
    std::string data_method;
    std::vector<KeyBlock> key_blocks;  // the key blocks that have an owner, in order
    std::vector<std::uint8_t> data_block;
    std::vector<std::uint8_t> iv;
    std::vector<std::uint8_t> auth_tag;
    // [begin_offset, end_offset): whole lines, from the envelope's first line to just past
    // the end_protected line's line feed.
    std::uint64_t begin_offset = 0;
    std::uint64_t end_offset = 0;
};

struct PragmaProtectParseResult {
    std::vector<ProtectedEnvelope> envelopes;  // closed envelopes, in order of appearance
    std::vector<std::string> errors;           // messages naming the file, in order found
};

// Never throws for bad input. `filename` is used only in the error messages.
PragmaProtectParseResult parse_pragma_protect(const std::string& content, const std::string& filename);

}  // namespace korvel::frontend
