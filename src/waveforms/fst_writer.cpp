/*
 * Builds a waveform file in the FST format, holding value changes in memory and encoding them at
 * the end. A written value waits in a pending map; set_time, flush and finish move waiting values
 * into the record list under the latest time point. finish then turns the records into one
 * value-change block, adds geometry and hierarchy blocks and rewrites the header that the
 * constructor placed at the start of the file. A signal id is an index into the signal list, and
 * the blocks describe signals in that order. Public methods check impl_ because a moved-from
 * writer holds none.
 */
#include "korvel/waveforms/fst_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <fstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "waveforms/fst_encoding.hpp"
#include "waveforms/timescale.hpp"

namespace korvel::waveforms {

namespace {

constexpr uint8_t kBlockHeader = 0;
constexpr uint8_t kBlockGeometry = 3;
constexpr uint8_t kBlockHierarchy = 4;
constexpr uint8_t kBlockValueChanges = 8;  // value changes with dynamic aliases, second form
constexpr uint8_t kScopeTag = 254;
constexpr uint8_t kUpscopeTag = 255;
// Sum of the fields that header_block writes: 1 type byte, 72 bytes of 8-byte fields, 1 timescale
// byte, 128 + 119 bytes of text, 1 file-type byte and 8 bytes of time zero. It has to change with
// them.
constexpr size_t kHeaderSize = 330;
constexpr size_t kVersionSize = 128;
constexpr size_t kDateSize = 119;

// FST variable-type codes, indexed by FstVarType.
constexpr uint8_t kVarTypeCodes[] = {16, 5, 1, 3, 2, 0, 6, 7, 9, 13, 14, 10, 11, 12, 15, 17, 8, 20, 22, 23, 24, 25, 26, 27, 29};

uint8_t var_type_code(FstVarType t) {
    const auto n = static_cast<size_t>(t);
    return kVarTypeCodes[n < std::size(kVarTypeCodes) ? n : 0];
}

bool is_real(FstVarType t) { return t == FstVarType::Real || t == FstVarType::RealTime || t == FstVarType::SvShortReal; }

// Code of a one-bit value that is neither 0 nor 1.
uint64_t scalar_code(char c) {
    switch (c) {
    case 'x': case 'X': return 1;
    case 'z': case 'Z': return 3;
    case 'h': case 'H': return 5;
    case 'u': case 'U': return 7;
    case 'w': case 'W': return 9;
    case 'l': case 'L': return 11;
    default: return 13;
    }
}

// Pads with zero bytes or cuts so that the result is exactly size bytes long, which keeps the
// fields after it at fixed offsets.
std::string fixed_text(const std::string& text, size_t size) {
    std::string out(size, '\0');
    std::memcpy(out.data(), text.data(), std::min(size, text.size()));
    return out;
}

}  // namespace

class FstWriter::Impl {
public:
    struct HierarchyEntry {
        uint8_t tag = 0;
        uint8_t scope_type = 0;
        uint8_t direction = 0;
        std::string name;
        std::string component;
        uint32_t length = 0;
        uint32_t signal = ~0u;
    };

    std::string path;
    std::fstream file;
    std::string version;
    std::string date;
    int8_t timescale = -9;
    std::vector<HierarchyEntry> hierarchy;
    uint32_t scope_count = 0;
    uint32_t depth = 0;
    std::vector<std::string> comments;
    std::vector<FstSignalInfo> signals;  // indexed by SignalId
    bool finished = false;
    bool header_finalized = false;
    uint32_t next_id = 0;
    uint64_t time = 0;
    bool time_set = false;
    std::unordered_map<SignalId, std::string> pending_text;
    std::unordered_map<SignalId, double> pending_real;
    // Strictly increasing; a record's time_index points into it, so entries are appended and never
    // removed.
    std::vector<uint64_t> times;
    std::vector<ValueChangeRecord> records;
    uint64_t value_change_blocks = 0;

    // The pointer goes into the vector, so it must not be kept across an add_signal, which can
    // move the elements.
    FstSignalInfo* find(SignalId id) { return id < signals.size() ? &signals[id] : nullptr; }

    // Width of a signal's slot in frames and chains: 8 bytes for a real, at least one character otherwise.
    static uint32_t slot_width(const FstSignalInfo& s) { return is_real(s.type) ? 8 : std::max<uint32_t>(s.width, 1); }

    fst::Bytes header_block() const {
        fst::Bytes h;
        fst::put_u8(h, kBlockHeader);
        // The length counts itself but not the type byte before it, hence 330 - 1 = 329; the other
        // blocks follow the same rule.
        fst::put_u64(h, kHeaderSize - 1);
        fst::put_u64(h, times.empty() ? 0 : times.front());
        fst::put_u64(h, time);
        // Stored as the host lays out a double, so a reader can find the byte order of the real
        // values.
        const double endian_test = 2.718281828459045;
        h.append(reinterpret_cast<const char*>(&endian_test), sizeof endian_test);
        fst::put_u64(h, 0);  // memory used
        fst::put_u64(h, scope_count);
        fst::put_u64(h, signals.size());
        fst::put_u64(h, signals.size());
        fst::put_u64(h, value_change_blocks);
        fst::put_u8(h, static_cast<uint8_t>(timescale));
        h += fixed_text(version.empty() ? std::string("Korvel") : version, kVersionSize);
        std::string when = date;
        if (when.empty()) {
            const std::time_t now = std::time(nullptr);
            if (const char* text = std::ctime(&now)) {
                when = text;
                if (!when.empty() && when.back() == '\n') when.pop_back();
            }
        }
        h += fixed_text(when, kDateSize);
        fst::put_u8(h, 0);   // file type: Verilog
        fst::put_u64(h, 0);  // time zero
        return h;
    }

    // Overwrites the first 330 bytes in place, which works because the header's size does not
    // depend on its contents.
    void write_header() {
        const fst::Bytes h = header_block();
        file.seekp(0);
        file.write(h.data(), static_cast<std::streamsize>(h.size()));
        file.seekp(0, std::ios::end);
    }

    // Turns the waiting values into records stamped with the latest time point.
    void move_pending() {
        if (pending_text.empty() && pending_real.empty()) return;
        // Values written before the first set_time need a time point of their own: writing at once
        // and then calling set_time(10) gives times 0 and 10, with the value at index 0.
        if (times.empty()) times.push_back(time);
        const auto index = static_cast<uint32_t>(times.size() - 1);
        // Sorted by signal so that equal runs give equal files.
        std::vector<SignalId> ids;
        for (const auto& entry : pending_text) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end());
        for (SignalId id : ids) records.push_back({index, id, std::move(pending_text[id])});
        ids.clear();
        for (const auto& entry : pending_real) ids.push_back(entry.first);
        std::sort(ids.begin(), ids.end());
        for (SignalId id : ids) {
            std::string bytes(sizeof(double), '\0');
            std::memcpy(bytes.data(), &pending_real[id], sizeof(double));
            records.push_back({index, id, std::move(bytes)});
        }
        pending_text.clear();
        pending_real.clear();
    }

    // Appends one change to a signal's chain. d is the distance in time-table indexes from the
    // signal's previous change, or from index 0 for its first, and shares a varint with flag bits
    // that say how the value follows.
    void encode_change(fst::Bytes& chain, const FstSignalInfo& s, uint64_t d, const std::string& value) const {
        if (is_real(s.type)) {
            // Real values: the non-binary flag, then the 8 bytes of the double.
            fst::put_varint(chain, (d << 1) | 1);
            chain += fixed_text(value, sizeof(double));
            return;
        }
        const uint32_t width = s.width;
        if (width >= 2) {
            // The packed form needs 0 or 1 in every position; a single x or z sends the whole
            // value out as characters, one byte per bit.
            const bool binary = value.size() >= width &&
                                std::all_of(value.begin(), value.begin() + width, [](char c) { return c == '0' || c == '1'; });
            if (binary) {
                fst::put_varint(chain, d << 1);
                uint8_t byte = 0;
                for (uint32_t i = 0; i < width; ++i) {
                    // The leftmost character goes to the top bit of the first byte. 1000000011
                    // with width 10 becomes 0x80, then 0xC0, whose last six bits are padding.
                    if (value[i] == '1') byte |= static_cast<uint8_t>(0x80 >> (i % 8));
                    if (i % 8 == 7) {
                        fst::put_u8(chain, byte);
                        byte = 0;
                    }
                }
                if (width % 8) fst::put_u8(chain, byte);
            } else {
                fst::put_varint(chain, (d << 1) | 1);
                for (uint32_t i = 0; i < width; ++i) chain.push_back(i < value.size() ? value[i] : 'x');
            }
            return;
        }
        // A one-bit value fits in the varint itself. The characters 0 and 1 take two low bits and
        // leave the lowest clear; other states take four, and their odd codes set it. With d = 3,
        // '0' gives 12, '1' gives 14, 'x' gives 49 and 'z' gives 51.
        const char c = value.empty() ? 'x' : value[0];
        if (c == '0') fst::put_varint(chain, d << 2);
        else if (c == '1') fst::put_varint(chain, (d << 2) + 2);
        else fst::put_varint(chain, (d << 4) + scalar_code(c));
    }

    // Lays out the frame, the chains, the position table and the time table, in that order. times
    // must not be empty, as its first and last entries go into the block; finish checks that
    // before calling.
    fst::Bytes value_change_block() const {
        const size_t n = signals.size();
        std::vector<fst::Bytes> chains(n);
        std::vector<uint32_t> previous(n, 0);
        for (const auto& r : records) {
            if (r.signal >= n) continue;
            // Records are in time order, so the index never falls below the signal's previous one
            // and the unsigned subtraction cannot wrap.
            encode_change(chains[r.signal], signals[r.signal], r.time_index - previous[r.signal], r.value);
            previous[r.signal] = r.time_index;
        }

        // Initial frame: every signal starts as X; a real starts as NaN.
        fst::Bytes frame;
        for (const auto& s : signals) {
            if (is_real(s.type)) {
                const double nan = std::numeric_limits<double>::quiet_NaN();
                frame.append(reinterpret_cast<const char*>(&nan), sizeof nan);
            } else {
                frame.append(slot_width(s), 'x');
            }
        }
        // Starts as a copy of the raw frame, which is what gets stored if compression does not
        // shrink it; both sizes are written below.
        fst::Bytes stored_frame = frame;
        fst::compress_if_smaller(frame, 4, stored_frame);

        fst::Bytes b;
        fst::put_u8(b, kBlockValueChanges);
        fst::put_u64(b, 0);  // section length, filled in below
        fst::put_u64(b, times.front());
        fst::put_u64(b, times.back());
        const size_t memory_field = b.size();
        fst::put_u64(b, 0);  // memory required, filled in below
        fst::put_varint(b, frame.size());
        fst::put_varint(b, stored_frame.size());
        fst::put_varint(b, n);
        b += stored_frame;
        fst::put_varint(b, n);
        fst::put_u8(b, 'Z');

        const size_t chains_start = b.size();
        std::vector<uint64_t> position(n, 0);
        uint64_t memory_required = 0;
        for (size_t i = 0; i < n; ++i) {
            const fst::Bytes& chain = chains[i];
            if (chain.empty()) continue;
            // Offsets are counted from 1 so that 0 can mean a signal without changes.
            position[i] = b.size() - chains_start + 1;
            memory_required += chain.size();
            fst::Bytes packed;
            // A compressed chain is preceded by its raw size, a raw one by 0. Chains that reach
            // this point are not empty, so 0 cannot be a real size.
            if (chain.size() >= 33 && fst::compress_if_smaller(chain, 4, packed)) {
                fst::put_varint(b, chain.size());
                b += packed;
            } else {
                fst::put_u8(b, 0);
                b += chain;
            }
        }

        // One entry per chain, the distance from the previous chain's position with the low bit
        // set; a run of signals without changes becomes one count with the low bit clear.
        // Positions 1, 0, 0, 6 give 3, 4 and 11.
        fst::Bytes table;
        uint64_t run = 0;
        int64_t previous_position = 0;
        for (size_t i = 0; i < n; ++i) {
            if (position[i] == 0) {
                ++run;
                continue;
            }
            if (run) fst::put_varint(table, run << 1);
            run = 0;
            fst::put_svarint(table, ((static_cast<int64_t>(position[i]) - previous_position) << 1) | 1);
            previous_position = static_cast<int64_t>(position[i]);
        }
        if (run) fst::put_varint(table, run << 1);
        b += table;
        fst::put_u64(b, table.size());

        fst::Bytes time_table;
        uint64_t last = 0;
        for (uint64_t t : times) {
            // Stored as differences: times 5, 10 and 25 become 5, 5 and 15.
            fst::put_varint(time_table, t - last);
            last = t;
        }
        fst::Bytes stored_times = time_table;
        fst::compress_if_smaller(time_table, 9, stored_times);
        b += stored_times;
        fst::put_u64(b, time_table.size());
        fst::put_u64(b, stored_times.size());
        fst::put_u64(b, times.size());

        // Both fields are 8 bytes wide, so filling them in now moves nothing. Offset 1 skips the
        // type byte.
        patch_u64(b, 1, b.size() - 1);
        patch_u64(b, memory_field, memory_required);
        return b;
    }

    fst::Bytes geometry_block() const {
        fst::Bytes geometry;
        // 0 marks a real, so a signal declared with width 0 is written as 1 to keep the two apart.
        for (const auto& s : signals) fst::put_varint(geometry, is_real(s.type) ? 0 : std::max<uint32_t>(s.width, 1));
        fst::Bytes stored = geometry;
        fst::compress_if_smaller(geometry, 9, stored);
        fst::Bytes b;
        fst::put_u8(b, kBlockGeometry);
        fst::put_u64(b, stored.size() + 24);
        fst::put_u64(b, geometry.size());
        fst::put_u64(b, signals.size());
        b += stored;
        return b;
    }

    fst::Bytes hierarchy_block() const {
        fst::Bytes data;
        for (const auto& e : hierarchy) {
            fst::put_u8(data, e.tag);
            if (e.tag == kUpscopeTag) continue;
            if (e.tag == kScopeTag) {
                fst::put_u8(data, e.scope_type);
                data += e.name;
                data.push_back('\0');
                data += e.component;
                data.push_back('\0');
            } else {
                fst::put_u8(data, e.direction);
                data += e.name;
                data.push_back('\0');
                fst::put_varint(data, e.length);
                fst::put_varint(data, 0);  // no alias
            }
        }
        fst::Bytes b;
        fst::put_u8(b, kBlockHierarchy);
        fst::put_u64(b, data.size() + 16);
        fst::put_u64(b, data.size());
        b += data;
        return b;
    }

    static void patch_u64(fst::Bytes& b, size_t at, uint64_t v) {
        fst::Bytes field;
        fst::put_u64(field, v);
        b.replace(at, 8, field);
    }

    void append(const fst::Bytes& bytes) {
        file.seekp(0, std::ios::end);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Finishing from the destructor or a move assignment must not throw: a
    // failure is reported on standard error, and the file stays as far as it got.
    void finish_or_report() noexcept {
        try {
            finish();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "Warning: FST file '%s' left incomplete: %s\n", path.c_str(), error.what());
        }
    }

    void finish() {
        if (finished || !file.is_open()) return;
        // Set before the work starts, so a later close or destructor does not write the blocks a
        // second time if this run throws midway.
        finished = true;
        header_finalized = true;
        move_pending();
        // With signals but no time point or change, a time 0 is made up and the signals' starting
        // values are recorded there, so that the file still gets a value-change block.
        if (times.empty() && !signals.empty() && records.empty()) {
            times.push_back(0);
            for (uint32_t id = 0; id < signals.size(); ++id) records.push_back({0, id, signals[id].last_value});
        }
        if (!times.empty() && !signals.empty()) {
            append(value_change_block());
            ++value_change_blocks;
        }
        // The header goes last because it holds the end time and the block count, which are
        // settled by now.
        append(geometry_block());
        append(hierarchy_block());
        write_header();
        file.flush();
    }
};

FstWriter::FstWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->file.open(path, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
    if (!impl_->file.is_open()) throw std::runtime_error("Failed to open FST file: " + path);
    impl_->write_header();
    impl_->file.flush();
}

FstWriter::~FstWriter() {
    if (impl_) impl_->finish_or_report();
}

FstWriter::FstWriter(FstWriter&&) noexcept = default;

FstWriter& FstWriter::operator=(FstWriter&& other) noexcept {
    if (this != &other) {
        // Replacing impl_ would drop the records still in memory, so the file being written is
        // finished first.
        if (impl_) impl_->finish_or_report();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

void FstWriter::set_date(const std::string& date) {
    if (impl_) impl_->date = date;
}

void FstWriter::set_version(const std::string& version) {
    if (impl_) impl_->version = version;
}

void FstWriter::set_timescale(uint32_t magnitude, const std::string& unit) {
    const int exponent = validate_timescale(magnitude, unit);
    if (impl_) impl_->timescale = static_cast<int8_t>(exponent);
}

void FstWriter::add_comment(const std::string& comment) {
    if (impl_) impl_->comments.push_back(comment);
}

void FstWriter::begin_scope(FstScopeType type, const std::string& name) {
    if (!impl_) return;
    const auto n = static_cast<uint8_t>(type);
    impl_->hierarchy.push_back({kScopeTag, static_cast<uint8_t>(n <= 11 ? n : 0), 0, name, "", 0, ~0u});
    ++impl_->scope_count;
    ++impl_->depth;
}

void FstWriter::end_scope() {
    // An end_scope without an open scope is ignored, so upscope entries cannot outnumber scopes.
    if (!impl_ || impl_->depth == 0) return;
    impl_->hierarchy.push_back({kUpscopeTag, 0, 0, "", "", 0, ~0u});
    --impl_->depth;
}

FstWriter::SignalId FstWriter::add_signal(const std::string& name, uint32_t width, FstVarType type, FstVarDir direction) {
    if (!impl_) return 0;
    const SignalId id = impl_->next_id++;
    const auto dir = static_cast<uint8_t>(direction);
    impl_->signals.push_back({name, width, type, direction, std::string(width, 'x')});
    // A real variable is declared with the 8 bytes of its double.
    impl_->hierarchy.push_back({var_type_code(type), 0, static_cast<uint8_t>(dir <= 5 ? dir : 0), name, "",
                                is_real(type) ? 8u : width, id});
    return id;
}

void FstWriter::finalize_header() {
    if (impl_) impl_->header_finalized = true;
}

void FstWriter::set_time(uint64_t time) {
    if (!impl_) return;
    Impl& m = *impl_;
    m.header_finalized = true;
    if (m.time_set) {
        if (time < m.time) throw std::invalid_argument("FST timestamps must be non-decreasing");
        if (time == m.time) return;
    }
    // The waiting values belong to the old time and must be moved before time and times change.
    m.move_pending();
    m.time = time;
    m.time_set = true;
    if (m.times.empty() || m.times.back() != time) m.times.push_back(time);
}

// Fits the text to the signal's width, aligned at the right. Surplus characters on the left are
// dropped, so 101 in 2 bits becomes 01; a short text is filled with 0, or with x or z if it starts
// with one, so z1 in 8 bits becomes zzzzzzz1. An empty text becomes zeros.
void FstWriter::write_value(SignalId id, const std::string& value) {
    if (!impl_) return;
    impl_->header_finalized = true;
    FstSignalInfo* s = impl_->find(id);
    if (!s) return;
    const size_t width = s->width;
    std::string text(width, 'x');
    const size_t n = std::min(value.size(), width);
    for (size_t k = 0; k < n; ++k) {
        char c = value[value.size() - n + k];
        if (c == 'X') c = 'x';
        if (c == 'Z') c = 'z';
        text[width - n + k] = c;
    }
    if (value.size() < width) {
        char fill = '0';
        if (!value.empty() && (value[0] == 'x' || value[0] == 'X')) fill = 'x';
        if (!value.empty() && (value[0] == 'z' || value[0] == 'Z')) fill = 'z';
        std::fill(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(width - value.size()), fill);
    }
    // last_value starts as x throughout, as does the frame, so writing x to a fresh signal adds
    // nothing.
    if (text == s->last_value) return;
    s->last_value = text;
    impl_->pending_text[id] = std::move(text);
}

// Width 0 means the signal's own width. Positions above bit 63 stay 0, and the string overload
// then fits the text to the signal: 5 with width 4 gives 0101, which an 8-bit signal stores as
// 00000101.
void FstWriter::write_value(SignalId id, uint64_t value, uint32_t width) {
    if (!impl_) return;
    const FstSignalInfo* s = impl_->find(id);
    if (!s) {
        impl_->header_finalized = true;
        return;
    }
    const uint32_t w = width ? width : s->width;
    std::string text(w, '0');
    for (uint32_t i = 0; i < w && i < 64; ++i) text[w - 1 - i] = ((value >> i) & 1) ? '1' : '0';
    write_value(id, text);
}

void FstWriter::write_real_value(SignalId id, double value) {
    if (impl_ && impl_->find(id)) impl_->pending_real[id] = value;
}

bool FstWriter::is_header_finalized() const { return impl_ && impl_->header_finalized; }

uint64_t FstWriter::current_time() const { return impl_ ? impl_->time : 0; }

size_t FstWriter::signal_count() const { return impl_ ? impl_->signals.size() : 0; }

uint32_t FstWriter::get_signal_width(SignalId id) const {
    if (!impl_) return 0;
    const FstSignalInfo* s = impl_->find(id);
    return s ? s->width : 0;
}

void FstWriter::flush() {
    if (!impl_ || !impl_->file.is_open()) return;
    impl_->move_pending();
    impl_->file.flush();
}

// An error thrown by finish reaches the caller here, while the destructor reports it.
void FstWriter::close() {
    if (!impl_ || !impl_->file.is_open()) return;
    impl_->finish();
    impl_->file.close();
}

}  // namespace korvel::waveforms
