#pragma once
// Builds test programs around generated fragments: a prelude with the runtime
// headers and helpers that make four-state values from "01xz" text, compiled with
// clang++ (or the compiler the other generated-code tests use when it is missing).
// The coverage headers are included too; a program calling their functions links
// the runtime library.

#include <cstdlib>
#include <string>

#include "codegen/compile_and_run.hpp"

namespace korvel::codegen::testing {

inline std::string fragment_compiler() {
    if (std::system("command -v clang++ > /dev/null 2>&1") == 0) return "clang++";
    return find_compiler();
}

// Opens namespace korvel::sim, where generated code lives; the program closes it.
inline const char* const kFragmentPrelude = R"(#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include "korvel/core/logic4.hpp"
#include "korvel/coverage/coverage_collector.hpp"
#include "korvel/coverage/coverage_probes.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/core/value4_operators.hpp"

namespace korvel::sim {
using core::Logic4;
using core::Value4;

inline core::Logic4State state_of(char c) {
    switch (c) {
    case '1': return core::Logic4State::ONE;
    case 'x': return core::Logic4State::X;
    case 'z': return core::Logic4State::Z;
    default: return core::Logic4State::ZERO;
    }
}
// A value from its bits, most significant first.
inline core::Value4 vec(const std::string& bits) {
    core::Value4 v(static_cast<uint32_t>(bits.size()), 0);
    for (size_t i = 0; i < bits.size(); ++i) v.set_bit(bits.size() - 1 - i, state_of(bits[i]));
    return v;
}
inline core::Logic4 bit(char c) { return core::Logic4(state_of(c)); }
inline std::string show(const core::Value4& v) { return v.to_binary_string(); }
inline void print(const std::string& key, const std::string& value) { std::cout << key << "=" << value << "\n"; }
)";

// Compiles and runs the prelude, `declarations` (complete, inside korvel::sim)
// and a main() holding `main_body`; `link_flags` as for compile_and_run.
inline RunResult run_fragment_program(const std::string& declarations, const std::string& main_body,
                                      const std::string& dir_name, const std::string& link_flags = "") {
    const std::string program = std::string(kFragmentPrelude) + declarations + "}  // namespace korvel::sim\n" +
                                "int main() {\n    using namespace korvel::sim;\n" + main_body + "}\n";
    return compile_and_run(fragment_compiler(), program, dir_name, link_flags);
}

// The bits of `value` at `width`, most significant first.
inline std::string binary(unsigned long long value, unsigned width) {
    std::string bits(width, '0');
    for (unsigned i = 0; i < width && i < 64; ++i)
        if ((value >> i) & 1ULL) bits[width - 1 - i] = '1';
    return bits;
}

// Bits hi..lo of a value given most significant first.
inline std::string slice_bits(const std::string& bits, unsigned hi, unsigned lo) {
    return bits.substr(bits.size() - 1 - hi, hi - lo + 1);
}

// `bits` with bits hi..lo replaced by `field` (most significant first, hi - lo + 1 long).
inline std::string store_bits(std::string bits, unsigned hi, const std::string& field) {
    bits.replace(bits.size() - 1 - hi, field.size(), field);
    return bits;
}

}  // namespace korvel::codegen::testing
