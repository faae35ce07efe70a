#pragma once
// Conversions between value-store entries and the VPI value formats. Entries
// use the model's bit encoding; `vpiVectorVal` words use the IEEE encoding
// (Z = (0, 1), X = (1, 1)); one word converts either way by aval ^= bval.

#include <string>
#include <vector>

#include "korvel/vpi/signal_value.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi::value_format {

// Model word <-> IEEE client word.
inline s_vpi_vecval to_client(std::uint32_t aval, std::uint32_t bval) { return {aval ^ bval, bval}; }
inline void from_client(const s_vpi_vecval& w, std::uint32_t& aval, std::uint32_t& bval) {
    aval = w.aval ^ w.bval;
    bval = w.bval;
}

// `width` characters "0", "1", "x", "z", most significant bit first.
std::string binary(const SignalValue& value);
// Octal (3 bits a digit) or hexadecimal (4) text, most significant digit first:
// a digit with an X bit is "x", one with Z bits and no X bit "z".
std::string radix(const SignalValue& value, unsigned bits_per_digit);
// Unsigned decimal; "x"/"z" when every bit is X/Z, "X"/"Z" when some are.
std::string decimal(const SignalValue& value);
// Eight bits a character, most significant first; zero bytes are left out.
std::string text(const SignalValue& value);
PLI_INT32 scalar(const SignalValue& value);
// The vpiScalarVal code of a bit state (SignalValue::kZero .. kZ).
PLI_INT32 scalar_of(std::uint32_t state);
void vector(const SignalValue& value, std::vector<s_vpi_vecval>& words);

// Fills `record` in its format. `real_object` marks an entry that holds the bit
// pattern of a double. Texts and vectors point into the buffers. False for a
// format this runtime does not read; the record is then unchanged.
bool read(const SignalValue& value, bool real_object, s_vpi_value& record, std::string& text_buffer,
          std::vector<s_vpi_vecval>& vector_buffer);

enum class WriteResult { Written, Nothing, Unsupported };
// Stores `record` into `target` by its format.
WriteResult write(SignalValue& target, bool real_object, const s_vpi_value& record);

// Text parsers: every bit not covered by the text becomes 0.
void parse_binary(const char* text, SignalValue& target);
void parse_radix(const char* text, unsigned bits_per_digit, SignalValue& target);
// Decimal digits with an optional sign ("_" ignored), or "x"/"z" alone. False
// (target unchanged) for any other text.
bool parse_decimal(const char* text, SignalValue& target);
void parse_text(const char* text, SignalValue& target);

}  // namespace korvel::vpi::value_format
