// Text forms of binary values in an envelope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::protect {

using Bytes = std::vector<std::uint8_t>;

// Standard Base64 alphabet with "=" padding, on one line.
std::string base64_encode(const Bytes& data);

// Two lower-case hexadecimal digits per byte.
std::string hex_encode(const Bytes& data);

}  // namespace korvel::protect
