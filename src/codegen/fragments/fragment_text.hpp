#pragma once
// Text helpers shared by the code-fragment generators: indentation, the member
// name of a signal, identifier characters and the plain-number test.

#include <cstddef>
#include <functional>
#include <string>

namespace korvel::codegen::fragment_text {

// `level` copies of four blanks; empty for a level of zero or below.
std::string make_indent(int level);

// The generated-model member of signal `name`: the name followed by "_".
std::string member_name(const std::string& name);

// A letter or "_" (C locale).
bool is_identifier_start(char c);
// A letter, a digit or "_" (C locale).
bool is_identifier_char(char c);

// A plain number: decimal digits with an optional sign, or a C++ "0x"/"0b"
// literal with at least one digit.
bool is_plain_number(const std::string& text);

// Length of the identifier starting at text[pos] (0 when none starts there).
std::size_t identifier_length(const std::string& text, std::size_t pos);

// Copies `text` with every identifier turned into its member name. `token` is
// asked first at each position: it may append a token's text to `out` and return
// the position after it, or return `pos` to leave the position to the identifier
// rule (other characters are copied unchanged).
std::string rewrite_identifiers(const std::string& text,
                                const std::function<std::size_t(const std::string& text, std::size_t pos,
                                                                std::string& out)>& token);

}  // namespace korvel::codegen::fragment_text
