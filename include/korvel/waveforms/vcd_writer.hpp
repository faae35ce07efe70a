/*
 * Declares the interface through which a simulator records signal changes as VCD text, in a file
 * or a caller's stream. Calls follow the order of the format: scopes and signals are declared
 * first, finalize_header ends the declarations, and set_time and the write calls then carry the
 * values. The SignalId that add_signal returns links the two phases. All state sits behind one
 * pointer to Impl.
 */
#pragma once
// Four-state Value Change Dump writer (IEEE 1364 clause 18) for built simulators.

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace korvel::waveforms {

enum class VcdScopeType : uint8_t { Module = 0, Task = 1, Function = 2, Begin = 3, Fork = 4 };

enum class VcdVarType : uint8_t {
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
};

struct SignalInfo {
    std::string name;
    uint32_t width = 0;
    VcdVarType type = VcdVarType::Wire;
    // Both bounds default to -1, as do the matching parameters of add_signal, so a caller that
    // gives no range passes -1 and -1; a vector [7:0] would pass 7 and 0.
    int32_t msb = -1;
    int32_t lsb = -1;
    std::string identifier_code;
};

class VcdWriter {
public:
    using SignalId = uint32_t;

    // Opens (truncating) the file; throws std::runtime_error when it cannot.
    explicit VcdWriter(const std::string& path);
    // Writes to the caller's stream, which the writer neither owns nor closes.
    explicit VcdWriter(std::ostream& out);
    // Impl is incomplete in this header and unique_ptr needs the complete type to delete it, so
    // neither the destructor nor the move assignment can be defaulted inline here.
    ~VcdWriter();
    VcdWriter(VcdWriter&&) noexcept;
    VcdWriter& operator=(VcdWriter&&) noexcept;
    VcdWriter(const VcdWriter&) = delete;
    VcdWriter& operator=(const VcdWriter&) = delete;

    void set_date(const std::string& date);
    void set_version(const std::string& version);
    // magnitude 1, 10 or 100; unit s, ms, us, ns, ps or fs (std::invalid_argument otherwise).
    void set_timescale(uint32_t magnitude, const std::string& unit);
    void add_comment(const std::string& comment);

    void begin_scope(VcdScopeType type, const std::string& name);
    void end_scope();
    SignalId add_signal(const std::string& name, uint32_t width, VcdVarType type = VcdVarType::Wire,
                        int32_t msb = -1, int32_t lsb = -1);
    void finalize_header();

    void set_time(uint64_t time);
    void write_value(SignalId id, const std::string& value);
    // A 64-bit integer cannot carry x or z bits or more than 64 bits; such values need the string
    // overload.
    void write_value(SignalId id, uint64_t value, uint32_t width);
    void write_real_value(SignalId id, double value);
    void write_dumpvars(const std::map<SignalId, std::string>& values);
    void write_dumpvars_begin();
    void write_dumpvars_end();
    void write_dumpall(const std::map<SignalId, std::string>& values);
    void write_dumpoff();
    void write_dumpon();

    bool is_header_finalized() const;
    uint64_t current_time() const;
    size_t signal_count() const;
    uint32_t get_signal_width(SignalId id) const;

    void flush();
    void close();

    static std::string var_type_to_string(VcdVarType type);
    static std::string scope_type_to_string(VcdScopeType type);
    static std::string generate_identifier_code(uint32_t number);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvel::waveforms
