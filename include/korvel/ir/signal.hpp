#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/expression.hpp"
#include "korvel/ir/types.hpp"

namespace korvel::ir {

// One signal (port, net or variable) of a module or interface body.
class Signal {
public:
    Signal(std::string name, std::int32_t width, SignalDirection direction);

    Signal(const Signal&) = default;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(const Signal&) = default;
    Signal& operator=(Signal&&) noexcept = default;
    ~Signal() = default;

    void set_initial_value(std::string text) { initial_value = std::move(text); }
    void set_string_init(std::string text) { string_init = std::move(text); }
    void set_array_dimensions(std::vector<std::uint32_t> sizes) { unpacked_dims = std::move(sizes); }
    void set_is_reg(bool value) { is_reg = value; }
    void set_data_type(DataType type) { data_type = type; }
    void set_packed_range(std::int32_t left, std::int32_t right) { packed_range = {left, right}; }

    // Flattened name; members of generate scopes carry their scope prefix.
    std::string name;
    // The flattened name as declared, when `name` had to differ from it (VPI shows this one).
    std::string declared_name;
    // Packed width in bits: the element width for arrays, 0 for strings, 64 for
    // floating data.
    std::int32_t width = 0;
    SignalDirection direction = SignalDirection::Internal;
    DataType data_type = DataType::Integral;
    // Net kind code (see types.hpp), 0 for variables.
    std::int32_t net_kind = 0;
    bool is_reg = false;
    // Declared as a variable (not a net): VPI shows it as vpiReg.
    bool is_variable = false;
    // A variable of a four-state type: without an initial value it starts with every bit x
    // (two-state variables start at 0, nets undriven at z).
    bool four_state = false;
    std::string source_file;
    std::int32_t source_line = 0;
    // Declared bounds (left, right) of the packed range when they are known and
    // span `width` bits; without them the range is [width-1:0].
    std::optional<std::pair<std::int32_t, std::int32_t>> packed_range;
    // Sizes of the unpacked dimensions, outermost first.
    std::vector<std::uint32_t> unpacked_dims;
    // Parallel to `unpacked_dims`: true when the left bound is below the right.
    std::vector<bool> dim_ascending;
    std::string string_init;
    std::string initial_value;
    // The typed tree of a variable's initialiser (an array's: its assignment pattern), converted
    // to the declared type; null where the tree does not cover it (the text in `initial_value`
    // then serves).
    ExprPtr init_tree;
    // An associative array: `width` is the element width, `unpacked_dims` empty.
    bool is_associative = false;
    // Key width in bits, 0 for a non-integral key.
    std::int32_t assoc_key_width = 0;
};

// True for a variable that starts with every bit x: four-state and without an initial value.
inline bool starts_unknown(const Signal& signal) {
    return signal.four_state && signal.net_kind == kNetVariable && signal.initial_value.empty();
}

// True for the signals that a built simulator registers with its signal bridge
// and so shows to VPI clients: every signal but strings, chandles and associative arrays.
inline bool is_vpi_visible(const Signal& signal) {
    return signal.data_type != DataType::String && signal.data_type != DataType::Chandle && !signal.is_associative;
}

}  // namespace korvel::ir
