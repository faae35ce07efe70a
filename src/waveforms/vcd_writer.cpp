/*
 * Writes a waveform as VCD text. Scopes and signals are gathered as finished lines in a string,
 * and finalize_header sends them out after the date, version, timescale and comments; from then on
 * times and values go straight to the stream. The caller therefore has to declare the signals,
 * call finalize_header, and then alternate set_time with value writes, since the value methods do
 * not write the header themselves. The stream is either a file owned by the writer or one lent by
 * the caller, and the same pointer serves both. Signal ids are indexes into the signal list.
 */
#include "korvel/waveforms/vcd_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "waveforms/timescale.hpp"

namespace korvel::waveforms {

class VcdWriter::Impl {
public:
    std::ofstream file;
    std::ostream* out = nullptr;
    bool owns_file = false;
    std::string date;
    std::string version;
    std::string timescale;
    std::vector<std::string> comments;
    std::vector<SignalInfo> signals;  // indexed by SignalId
    uint32_t next_id = 0;
    bool header_finalized = false;
    uint64_t time = 0;
    uint64_t last_written_time = 0;
    bool time_written = false;
    uint32_t depth = 0;
    std::string definitions;  // scope and variable lines until the header is written

    const SignalInfo* find(SignalId id) const { return id < signals.size() ? &signals[id] : nullptr; }

    // One value line; a text wider than the signal keeps its low (rightmost) bits.
    void value_line(const SignalInfo& s, const std::string& value) {
        std::string v = value;
        if (s.width > 0 && v.size() > s.width) v.erase(0, v.size() - s.width);
        // One-bit values use the short form with no space before the code; the rest are a b, the
        // bits, a space and the code. A 4-bit signal given 110101 writes b0101.
        if (s.width == 1 && v.size() == 1) {
            *out << v << s.identifier_code << '\n';
        } else {
            *out << 'b' << v << ' ' << s.identifier_code << '\n';
        }
    }

    void dump_section(const char* keyword, const std::map<SignalId, std::string>& values) {
        if (!out) return;
        *out << keyword << '\n';
        // The map is sorted by id, so the lines come out in id order; unknown ids are skipped.
        for (const auto& [id, value] : values)
            if (const SignalInfo* s = find(id)) value_line(*s, value);
        *out << "$end\n";
    }
};

namespace {

const char* const kVarKeywords[] = {"wire",   "reg",   "integer", "real",  "parameter", "event",
                                    "supply0", "supply1", "tri",   "tri0",  "tri1",      "triand",
                                    "trior",  "trireg", "wand",   "wor",   "time",      "realtime"};
const char* const kScopeKeywords[] = {"module", "task", "function", "begin", "fork"};

}  // namespace

VcdWriter::VcdWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->file.open(path, std::ios::out | std::ios::trunc);
    if (!impl_->file.is_open()) throw std::runtime_error("Failed to open VCD file: " + path);
    // impl_ lives on the heap, so this pointer to its file stays right when the writer is moved.
    impl_->out = &impl_->file;
    impl_->owns_file = true;
}

// The stream is borrowed: it has to outlive the writer, and close leaves it alone.
VcdWriter::VcdWriter(std::ostream& out) : impl_(std::make_unique<Impl>()) { impl_->out = &out; }

VcdWriter::~VcdWriter() = default;
VcdWriter::VcdWriter(VcdWriter&&) noexcept = default;
VcdWriter& VcdWriter::operator=(VcdWriter&&) noexcept = default;

void VcdWriter::set_date(const std::string& date) {
    if (impl_) impl_->date = date;
}

void VcdWriter::set_version(const std::string& version) {
    if (impl_) impl_->version = version;
}

void VcdWriter::set_timescale(uint32_t magnitude, const std::string& unit) {
    // Called for its check alone; the header takes the text, such as 10ns, not the exponent.
    validate_timescale(magnitude, unit);
    if (impl_) impl_->timescale = std::to_string(magnitude) + unit;
}

void VcdWriter::add_comment(const std::string& comment) {
    if (impl_) impl_->comments.push_back(comment);
}

void VcdWriter::begin_scope(VcdScopeType type, const std::string& name) {
    if (!impl_) return;
    impl_->definitions += "$scope " + scope_type_to_string(type) + " " + name + " $end\n";
    ++impl_->depth;
}

void VcdWriter::end_scope() {
    if (!impl_ || impl_->depth == 0) return;
    impl_->definitions += "$upscope $end\n";
    --impl_->depth;
}

VcdWriter::SignalId VcdWriter::add_signal(const std::string& name, uint32_t width, VcdVarType type, int32_t msb,
                                          int32_t lsb) {
    if (!impl_) return 0;
    const SignalId id = impl_->next_id++;
    SignalInfo info{name, width, type, msb, lsb, generate_identifier_code(id)};
    std::string line = "$var " + var_type_to_string(type) + " " + std::to_string(width) + " " + info.identifier_code +
                       " " + name;
    // The range is added when both bounds are 0 or more, so 7 and 0 give [7:0] and a negative
    // bound leaves it out. It affects the header line alone; values are written by width.
    if (msb >= 0 && lsb >= 0) line += " [" + std::to_string(msb) + ":" + std::to_string(lsb) + "]";
    impl_->definitions += line + " $end\n";
    impl_->signals.push_back(std::move(info));
    return id;
}

void VcdWriter::finalize_header() {
    // A second call does nothing, so the header cannot appear twice.
    if (!impl_ || impl_->header_finalized || !impl_->out) return;
    std::ostream& out = *impl_->out;
    out << "$date\n";
    if (!impl_->date.empty()) {
        out << "  " << impl_->date << '\n';
    } else {
        const std::time_t now = std::time(nullptr);
        if (const char* text = std::ctime(&now)) {
            out << "  " << text;  // ctime's text ends with its own line end
        } else {
            // No date text could be made, so the stream is marked bad and its owner can see the
            // failure.
            out.setstate(std::ios::badbit);
        }
    }
    out << "$end\n";
    if (!impl_->version.empty()) out << "$version\n  " << impl_->version << "\n$end\n";
    if (!impl_->timescale.empty()) out << "$timescale " << impl_->timescale << " $end\n";
    for (const auto& c : impl_->comments) out << "$comment\n  " << c << "\n$end\n";
    out << impl_->definitions;
    out << "$enddefinitions $end\n";
    impl_->definitions.clear();
    impl_->header_finalized = true;
}

void VcdWriter::set_time(uint64_t time) {
    if (!impl_ || !impl_->out) return;
    impl_->time = time;
    // time_written is needed because last_written_time starts at 0: without it a first set_time(0)
    // would write no #0 line.
    if (impl_->time_written && time == impl_->last_written_time) return;
    *impl_->out << '#' << time << '\n';
    impl_->last_written_time = time;
    impl_->time_written = true;
}

void VcdWriter::write_value(SignalId id, const std::string& value) {
    if (!impl_ || !impl_->out) return;
    if (const SignalInfo* s = impl_->find(id)) impl_->value_line(*s, value);
}

void VcdWriter::write_value(SignalId id, uint64_t value, uint32_t width) {
    if (!impl_ || !impl_->out) return;
    const SignalInfo* s = impl_->find(id);
    if (!s) return;
    // The width comes from the argument, then the signal, then 64. value_line cuts the text if it
    // is wider than the signal.
    uint32_t w = width ? width : s->width;
    if (w == 0) w = 64;
    // Bit w - 1 first; positions above bit 63 are 0.
    std::string text(w, '0');
    for (uint32_t i = 0; i < w && i < 64; ++i) text[w - 1 - i] = ((value >> i) & 1) ? '1' : '0';
    impl_->value_line(*s, text);
}

void VcdWriter::write_real_value(SignalId id, double value) {
    if (!impl_ || !impl_->out) return;
    const SignalInfo* s = impl_->find(id);
    if (!s) return;
    impl_->out->precision(16);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.16g", value);
    *impl_->out << 'r' << buf << ' ' << s->identifier_code << '\n';
}

void VcdWriter::write_dumpvars(const std::map<SignalId, std::string>& values) {
    if (impl_) impl_->dump_section("$dumpvars", values);
}

void VcdWriter::write_dumpvars_begin() {
    if (impl_ && impl_->out) *impl_->out << "$dumpvars\n";
}

void VcdWriter::write_dumpvars_end() {
    if (impl_ && impl_->out) *impl_->out << "$end\n";
}

void VcdWriter::write_dumpall(const std::map<SignalId, std::string>& values) {
    if (impl_) impl_->dump_section("$dumpall", values);
}

void VcdWriter::write_dumpoff() {
    if (!impl_ || !impl_->out) return;
    std::ostream& out = *impl_->out;
    out << "$dumpoff\n";
    // One x is enough for a vector, as VCD readers extend a leading x to the left.
    for (const auto& s : impl_->signals) {
        if (s.width == 1) {
            out << 'x' << s.identifier_code << '\n';
        } else {
            out << "bx " << s.identifier_code << '\n';
        }
    }
    out << "$end\n";
}

void VcdWriter::write_dumpon() {
    if (impl_ && impl_->out) *impl_->out << "$dumpon\n$end\n";
}

bool VcdWriter::is_header_finalized() const { return impl_ && impl_->header_finalized; }

uint64_t VcdWriter::current_time() const { return impl_ ? impl_->time : 0; }

size_t VcdWriter::signal_count() const { return impl_ ? impl_->signals.size() : 0; }

uint32_t VcdWriter::get_signal_width(SignalId id) const {
    if (!impl_) return 0;
    const SignalInfo* s = impl_->find(id);
    return s ? s->width : 0;
}

void VcdWriter::flush() {
    if (impl_ && impl_->out) impl_->out->flush();
}

void VcdWriter::close() {
    // A closed file or a borrowed stream makes this a no-op, so it can be called twice.
    if (!impl_ || !impl_->owns_file || !impl_->file.is_open()) return;
    impl_->file.close();  // a failing close sets the stream's fail state
}

std::string VcdWriter::var_type_to_string(VcdVarType type) {
    // Relies on the enum having the order of kVarKeywords; a value past its end becomes wire.
    const auto n = static_cast<size_t>(type);
    return kVarKeywords[n < std::size(kVarKeywords) ? n : 0];
}

std::string VcdWriter::scope_type_to_string(VcdScopeType type) {
    // A value past the end becomes module.
    const auto n = static_cast<size_t>(type);
    return kScopeKeywords[n < std::size(kScopeKeywords) ? n : 0];
}

// Writes the number in base 94 with the printable characters 33 to 126 as digits, lowest digit
// first, then reverses it. 0 gives one character, code 33; 93 gives code 126; 94 gives two, codes
// 34 and 33. Different numbers give different codes, so signals never share one.
std::string VcdWriter::generate_identifier_code(uint32_t number) {
    std::string code;
    uint32_t n = number;
    for (;;) {
        code.push_back(static_cast<char>(33 + n % 94));
        if (n < 94) break;
        n /= 94;
    }
    std::reverse(code.begin(), code.end());
    return code;
}

}  // namespace korvel::waveforms
