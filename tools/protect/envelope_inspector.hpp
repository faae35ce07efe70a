// Reading an envelope's metadata back from a file's text without decrypting anything.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::protect {

// The keywords that validate requires, in the order it reports missing ones.
inline constexpr std::array<std::string_view, 11> required_envelope_keywords{
    "version", "encrypt_agent", "key_keyowner", "key_method", "key_block", "data_method",
    "iv", "begin_protected", "data_block", "auth_tag", "end_protected"};

// The required keywords for which the text holds no "`pragma protect <keyword>", in order.
std::vector<std::string_view> missing_envelope_keywords(std::string_view text);

// The values of "`pragma protect <keyword>" directives followed by optional whitespace, "="
// and optional whitespace, in order of appearance: a double-quoted value without its quotes
// when `quoted`, else the run of non-whitespace characters.
std::vector<std::string> directive_values(std::string_view text, std::string_view keyword, bool quoted);

// The first of directive_values, if any.
std::optional<std::string> first_directive_value(std::string_view text, std::string_view keyword, bool quoted);

}  // namespace korvel::protect
