/*
 * Turns a list of coverage points and a parallel list of hit counts into a text tracefile with one
 * section per source file. The points are first grouped by kind and file as indices, so that
 * points[i] and counts[i] stay paired to the end. Each section then goes out as data records,
 * their totals, optional exclusion records and a closing line. The per-kind writers keep no state
 * of their own: they add to counters owned by the caller, which must start at zero and are printed
 * only after the records.
 */
#include "coverage/lcov_writer.hpp"

#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <stdexcept>

namespace korvel {

namespace {

// Must exceed the numeric value of each CoverageType looked up in write_coverage_file, because
// that lookup indexes an array of this size without a check. Points whose kind is numbered 7 or
// higher are skipped.
constexpr size_t kKinds = 7;

// "-" stands for a zero count in every data record but DA.
std::string hits(uint64_t count) { return count ? std::to_string(count) : std::string("-"); }

// Records are one line each with comma-separated fields, so a raw line feed or comma in a name
// would break the record apart. The backslash is doubled as well, to tell a literal one from an
// escape. One pass over the input means added backslashes are not escaped again: a,b\c becomes
// a\,b\\c.
std::string escape(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\\': out += "\\\\"; break;
        case ',': out += "\\,"; break;
        default: out += c;
        }
    }
    return out;
}

// A kind without points gets no totals at all, rather than a pair of zeros. With points but no
// hits both lines appear, such as LF:2 and LH:0.
void write_totals(std::ostream& out, const char* found_key, const char* hit_key, uint64_t found, uint64_t hit) {
    if (found == 0) return;
    out << found_key << ':' << found << '\n' << hit_key << ':' << hit << '\n';
}

}  // namespace

// Replaces byte for byte, so the length stays the same: "Korvel Coverage" becomes
// "Korvel_Coverage". The cast matters because std::isalnum is undefined for negative char values.
std::string lcov_test_name_field(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return out;
}

void LcovWriter::write_coverage_file(const std::string& path, const std::vector<CoveragePoint>& points,
                                     const std::vector<uint64_t>& counts) const {
    write_coverage_file(path, points, counts, std::nullopt);
}

void LcovWriter::write_coverage_file(const std::string& path, const std::vector<CoveragePoint>& points,
                                     const std::vector<uint64_t>& counts,
                                     const std::optional<coverage::ExclusionContext>& exclusions) const {
    // Has to come before the stream is opened, since opening truncates and a mismatch would
    // otherwise wipe an existing file.
    if (points.size() != counts.size()) throw std::invalid_argument("Points and counters size mismatch");
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out.is_open()) throw std::runtime_error("Failed to open output file: " + path);
    out << "TN:" << lcov_test_name_field(test_name_) << '\n';

    // Per kind, the point indices of each source file in index order; the files
    // are visited in byte order.
    std::array<std::map<std::string, std::vector<size_t>>, kKinds> by_kind;
    // Only the keys matter: they form the union of the files over the kinds, so a file that has
    // nothing but toggle points still gets its section.
    std::map<std::string, bool> files;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto kind = static_cast<size_t>(points[i].type);
        if (kind >= kKinds) continue;
        by_kind[kind][points[i].source_file].push_back(i);
        files[points[i].source_file] = true;
    }
    // Looks up with find rather than operator[], which would insert empty entries. The shared
    // empty vector is static because a reference is returned and must outlive the call; the other
    // references stay valid because by_kind is no longer changed once grouping is done.
    auto of = [&](CoverageType kind, const std::string& file) -> const std::vector<size_t>& {
        static const std::vector<size_t> kNone;
        const auto& m = by_kind[static_cast<size_t>(kind)];
        const auto it = m.find(file);
        return it == m.end() ? kNone : it->second;
    };

    for (const auto& [file, unused] : files) {
        (void)unused;
        out << "SF:" << file << '\n';
        // Declared inside the loop so that the totals restart at zero for each source file.
        uint64_t lf = 0, lh = 0, brf = 0, brh = 0, tgf = 0, tgh = 0, fsmf = 0, fsmh = 0, fsmtf = 0, fsmth = 0;
        uint64_t funcf = 0, funch = 0, assertf = 0, asserth = 0;
        for (size_t i : of(CoverageType::LINE, file)) {
            out << "DA:" << points[i].line_number << ',' << counts[i] << '\n';
            ++lf;
            if (counts[i]) ++lh;
        }
        for (size_t i : of(CoverageType::BRANCH, file)) {
            const CoveragePoint& p = points[i];
            out << "BRDA:" << p.line_number << ',' << p.block_id << ',' << p.branch_id << ',' << hits(counts[i]) << '\n';
            ++brf;
            if (counts[i]) ++brh;
        }
        write_toggle_coverage(out, of(CoverageType::TOGGLE, file), points, counts, tgf, tgh);
        const auto& states = of(CoverageType::FSM_STATE, file);
        const auto& transitions = of(CoverageType::FSM_TRANSITION, file);
        if (!states.empty() || !transitions.empty())
            write_fsm_coverage(out, states, transitions, points, counts, fsmf, fsmh, fsmtf, fsmth);
        write_functional_coverage(out, of(CoverageType::FUNCTIONAL, file), points, counts, funcf, funch);
        write_assertion_coverage(out, of(CoverageType::ASSERT_COUNT, file), points, counts, assertf, asserth);
        // Totals follow the data because they are counted while the records are written. Line
        // points at 3 and 5 with counts 4 and 0 give DA:3,4 and DA:5,0, then LF:2 and LH:1.
        write_totals(out, "LF", "LH", lf, lh);
        write_totals(out, "BRF", "BRH", brf, brh);
        write_totals(out, "TGF", "TGH", tgf, tgh);
        write_totals(out, "FSMF", "FSMH", fsmf, fsmh);
        write_totals(out, "FSMTF", "FSMTH", fsmtf, fsmth);
        write_totals(out, "FUNCF", "FUNCH", funcf, funch);
        write_totals(out, "ASSERTF", "ASSERTH", assertf, asserth);
        // Reached only for files that own at least one grouped point, so regions of other files do
        // not appear in the output.
        if (exclusions) write_exclusion_records(out, file, *exclusions);
        out << "end_of_record\n";
    }
    // A full disk or a failing device must not pass as a written file.
    out.close();
    // Closing flushes the buffered rest, and a failure there sets the fail state. Testing before
    // the close would miss it, while errors from earlier writes are still seen here.
    if (out.fail()) throw std::runtime_error("Failed to write output file: " + path);
}

void LcovWriter::write_toggle_coverage(std::ostream& out, const std::vector<size_t>& indices,
                                       const std::vector<CoveragePoint>& points, const std::vector<uint64_t>& counts,
                                       uint64_t& found, uint64_t& hit) const {
    for (size_t i : indices) {
        const CoveragePoint& p = points[i];
        out << "TGDA:" << p.line_number << ',' << p.signal_name << ',' << p.bit_index << ','
            << (p.toggle_direction == ToggleDirection::ZERO_TO_ONE ? "0to1" : "1to0") << ',' << hits(counts[i]) << '\n';
        ++found;
        if (counts[i]) ++hit;
    }
}

// States and transitions are counted apart, since each has its own pair of totals. Either list may
// be empty; its loop then writes nothing and leaves its counters alone.
void LcovWriter::write_fsm_coverage(std::ostream& out, const std::vector<size_t>& state_indices,
                                    const std::vector<size_t>& transition_indices,
                                    const std::vector<CoveragePoint>& points, const std::vector<uint64_t>& counts,
                                    uint64_t& state_found, uint64_t& state_hit, uint64_t& transition_found,
                                    uint64_t& transition_hit) const {
    for (size_t i : state_indices) {
        const CoveragePoint& p = points[i];
        out << "FSMDA:" << p.line_number << ',' << escape_fsm_name(p.fsm_name) << ',' << escape_fsm_name(p.state_name)
            << ',' << hits(counts[i]) << '\n';
        ++state_found;
        if (counts[i]) ++state_hit;
    }
    for (size_t i : transition_indices) {
        const CoveragePoint& p = points[i];
        out << "FSMTDA:" << p.line_number << ',' << escape_fsm_name(p.fsm_name) << ','
            << escape_fsm_name(p.from_state) << ',' << escape_fsm_name(p.to_state) << ',' << hits(counts[i]) << '\n';
        ++transition_found;
        if (counts[i]) ++transition_hit;
    }
}

void LcovWriter::write_functional_coverage(std::ostream& out, const std::vector<size_t>& indices,
                                           const std::vector<CoveragePoint>& points,
                                           const std::vector<uint64_t>& counts, uint64_t& found, uint64_t& hit) const {
    for (size_t i : indices) {
        out << "FUNCDA:" << points[i].line_number << ',' << escape_functional_name(points[i].coverage_point_name) << ','
            << hits(counts[i]) << '\n';
        ++found;
        if (counts[i]) ++hit;
    }
}

// The result is part of the record, so PASS and FAIL outcomes of one assertion are separate points
// with their own counts. Any result other than PASS is written as FAIL.
void LcovWriter::write_assertion_coverage(std::ostream& out, const std::vector<size_t>& indices,
                                          const std::vector<CoveragePoint>& points,
                                          const std::vector<uint64_t>& counts, uint64_t& found, uint64_t& hit) const {
    for (size_t i : indices) {
        const CoveragePoint& p = points[i];
        out << "ASSERTA:" << p.line_number << ',' << escape_assertion_name(p.assertion_name) << ','
            << (p.assertion_result == AssertionResult::PASS ? "PASS" : "FAIL") << ',' << hits(counts[i]) << '\n';
        ++found;
        if (counts[i]) ++hit;
    }
}

// Matches paths by exact string comparison, so regions must spell the file just as the points do.
// EXCLL is a sum over regions, not a set of lines: 10 to 12 and 12 to 14 give 6. A reversed region
// still counts in EXCLF but adds no lines.
void LcovWriter::write_exclusion_records(std::ostream& out, const std::string& source_path,
                                         const coverage::ExclusionContext& exclusions) const {
    uint64_t regions = 0, lines = 0;
    for (const auto& r : exclusions.regions) {
        if (r.file != source_path) continue;
        out << "EXCL:" << r.start_line << ',' << r.end_line << ',' << format_exclusion_types(r.types) << '\n';
        ++regions;
        // Line count in 32-bit arithmetic, 0 for a reversed region.
        if (r.end_line >= r.start_line) lines += static_cast<uint32_t>(r.end_line - r.start_line + 1u);
    }
    if (regions == 0) return;
    out << "EXCLF:" << regions << '\n' << "EXCLL:" << lines << '\n';
}

std::string LcovWriter::escape_fsm_name(const std::string& name) { return escape(name); }
std::string LcovWriter::escape_functional_name(const std::string& name) { return escape(name); }
std::string LcovWriter::escape_assertion_name(const std::string& name) { return escape(name); }
std::string LcovWriter::format_exclusion_types(const std::string& types) { return types; }

}  // namespace korvel
