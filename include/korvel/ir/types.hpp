#pragma once

// Enumerations shared by every reader of the IR. Their numeric values are part of
// the IR's contract: generated code, coverage and the extension passes compare and
// store them as 32-bit numbers.

#include <cstdint>

namespace korvel::ir {

// Direction of a signal. `Internal` marks a signal that is not a port.
enum class SignalDirection : std::int32_t {
    Input = 0,
    Output = 1,
    InOut = 2,
    Internal = 3,
};

// Data kind of a signal. Every floating-point type is `Real`; `ShortReal` and
// `RealTime` are further floating kinds that readers treat exactly like `Real`.
enum class DataType : std::int32_t {
    Integral = 0,
    Real = 10,
    ShortReal = 11,
    RealTime = 12,
    String = 13,
    // An opaque C pointer (a chandle, IEEE 1800 6.14); `width` is 64.
    Chandle = 14,
};

// True for the three floating kinds (10, 11 and 12).
constexpr bool is_floating(DataType type) noexcept {
    return type == DataType::Real || type == DataType::ShortReal || type == DataType::RealTime;
}

// Edge of a sensitivity entry: `Level` reacts to any change.
enum class EdgeType : std::int32_t {
    Level = 0,
    Posedge = 1,
    Negedge = 2,
    BothEdges = 3,
};

// Kind of a procedural block. Final blocks and unrecognised blocks are `Always`.
enum class ProcessKind : std::int32_t {
    Initial = 0,
    Always = 1,
    AlwaysComb = 2,
    AlwaysFF = 3,
    AlwaysLatch = 4,
};

// Purity of a DPI subroutine.
enum class DPIPurity : std::int32_t {
    None = 0,
    Pure = 1,
    Context = 2,
};

// Whether a DPI subroutine is a function or a task.
enum class DPISubroutineKind : std::int32_t {
    Function = 0,
    Task = 1,
};

// Direction codes of `FunctionArgument::direction` and `Modport` ports.
inline constexpr std::int32_t kArgInput = 0;
inline constexpr std::int32_t kArgOutput = 1;
inline constexpr std::int32_t kArgInOut = 2;
inline constexpr std::int32_t kArgRef = 3;

// Net kind codes of `Signal::net_kind`; 0 stands for a variable.
inline constexpr std::int32_t kNetVariable = 0;
inline constexpr std::int32_t kNetWire = 1;
inline constexpr std::int32_t kNetTri = 2;
inline constexpr std::int32_t kNetWand = 3;
inline constexpr std::int32_t kNetWor = 4;
inline constexpr std::int32_t kNetTriand = 5;
inline constexpr std::int32_t kNetTrior = 6;
inline constexpr std::int32_t kNetTri0 = 7;
inline constexpr std::int32_t kNetTri1 = 8;
inline constexpr std::int32_t kNetSupply0 = 9;
inline constexpr std::int32_t kNetSupply1 = 10;
inline constexpr std::int32_t kNetTrireg = 11;
inline constexpr std::int32_t kNetUwire = 12;

}  // namespace korvel::ir
