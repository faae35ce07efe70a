#pragma once
// Writer of FST waveform files (the block-structured, compressed format read by
// common waveform viewers). Every value change stays in memory until the file is
// finished by close() or destruction, which writes one value-change block, one
// geometry block and one hierarchy block after the header block.

#include <cstdint>
#include <memory>
#include <string>

namespace korvel::waveforms {

enum class FstScopeType : uint8_t {
    Module = 0,
    Task = 1,
    Function = 2,
    Begin = 3,
    Fork = 4,
    Generate = 5,
    Struct = 6,
    Union = 7,
    Class = 8,
    Interface = 9,
    Package = 10,
    Program = 11,
};

enum class FstVarDir : uint8_t { Implicit = 0, Input = 1, Output = 2, InOut = 3, Buffer = 4, Linkage = 5 };

enum class FstVarType : uint8_t {
    Wire = 0,
    Reg = 1,
    Integer = 2,
    Real = 3,
    Parameter = 4,
    Event = 5,
    Supply0 = 6,
    Supply1 = 7,
    Tri = 8,
    Tri0 = 9,
    Tri1 = 10,
    TriAnd = 11,
    TriOr = 12,
    TriReg = 13,
    WAnd = 14,
    WOr = 15,
    Time = 16,
    RealTime = 17,
    SvBit = 18,
    SvLogic = 19,
    SvInt = 20,
    SvShortInt = 21,
    SvLongInt = 22,
    SvByte = 23,
    SvShortReal = 24,
};

struct FstSignalInfo {
    std::string name;
    uint32_t width = 0;
    FstVarType type = FstVarType::Wire;
    FstVarDir direction = FstVarDir::Implicit;
    std::string last_value;  // starts as width "x" characters
};

// One value change: position in the time table, signal number, and the value as
// one character per bit (most significant first) or the 8 bytes of a double.
struct ValueChangeRecord {
    uint32_t time_index = 0;
    uint32_t signal = 0;
    std::string value;
};

class FstWriter {
public:
    using SignalId = uint32_t;

    // Opens (truncating) the file and writes the header block; throws
    // std::runtime_error when the file cannot be opened.
    explicit FstWriter(const std::string& path);
    ~FstWriter();
    FstWriter(FstWriter&&) noexcept;
    FstWriter& operator=(FstWriter&&) noexcept;
    FstWriter(const FstWriter&) = delete;
    FstWriter& operator=(const FstWriter&) = delete;

    void set_date(const std::string& date);
    void set_version(const std::string& version);
    // magnitude 1, 10 or 100; unit s, ms, us, ns, ps or fs (std::invalid_argument otherwise).
    void set_timescale(uint32_t magnitude, const std::string& unit);
    void add_comment(const std::string& comment);

    void begin_scope(FstScopeType type, const std::string& name);
    void end_scope();
    SignalId add_signal(const std::string& name, uint32_t width, FstVarType type = FstVarType::Wire,
                        FstVarDir direction = FstVarDir::Implicit);
    void finalize_header();

    // Times must not decrease (std::invalid_argument otherwise).
    void set_time(uint64_t time);
    void write_value(SignalId id, const std::string& value);
    void write_value(SignalId id, uint64_t value, uint32_t width);
    void write_real_value(SignalId id, double value);

    bool is_header_finalized() const;
    uint64_t current_time() const;
    size_t signal_count() const;
    uint32_t get_signal_width(SignalId id) const;

    void flush();
    void close();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::waveforms
