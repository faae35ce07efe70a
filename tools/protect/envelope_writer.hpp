// The canonical text of an IEEE 1735 envelope as korvel-protect writes it and the compiler
// reads it: one directive per line with the long "`pragma protect" prefix, each payload in
// Base64 on one line.
#pragma once

#include <string>
#include <vector>

#include "encoding.hpp"

namespace korvel::protect {

struct EnvelopeKeyBlock {
    std::string key_owner;
    std::string key_name;
    Bytes encrypted_session_key;
};

struct EnvelopeContent {
    std::vector<EnvelopeKeyBlock> key_blocks;
    std::string data_method;
    Bytes iv;
    Bytes ciphertext;
    // Empty for a cipher without a tag; the auth_tag line then holds an empty value.
    Bytes auth_tag;
};

// The envelope's lines, each ended by a line feed.
std::string envelope_text(const EnvelopeContent& content);

}  // namespace korvel::protect
