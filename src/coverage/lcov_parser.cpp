/*
 * Reads LCOV tracefiles, extended with toggle, FSM, functional, assertion and exclusion records,
 * into ParsedCoverageData. A Reader lives for one parse: read takes the text line by line,
 * read_line handles section borders, and read_record sends the rest to a member function chosen
 * from a table. Structural problems such as unknown records or missing fields become warnings and
 * the parse goes on, while a malformed number throws LcovFormatError and ends it. When a section
 * closes, totals that the input did not give are counted from its records.
 */
#include "coverage/lcov_parser.hpp"

#include <charconv>
#include <fstream>
#include <optional>
#include <set>
#include <unordered_map>

namespace korvel::coverage {

namespace {

template <typename Number>
Number parse_number(const std::string& text) {
    Number value = 0;
    const char* end = text.data() + text.size();
    // from_chars accepts no sign and no blanks; the whole text must be digits.
    const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
    // The error code also covers overflow: "4294967296" is refused for uint32_t. The stop check
    // refuses "12a", where the conversion itself succeeds after two digits.
    if (text.empty() || error != std::errc() || stop != end) {
        throw std::invalid_argument("\"" + text + "\" is not an unsigned number");
    }
    return value;
}

// lcov's function records: part of the tracefile format, not of coverage here.
bool is_function_record(const std::string& key) {
    static const std::set<std::string> keys{"FN", "FNDA", "FNF", "FNH", "FNL", "FNA", "VER"};
    return keys.count(key) != 0;
}

template <typename Record>
void count_kind(const std::vector<Record>& records, uint32_t& found, uint32_t& hit, bool only_missing) {
    // With only_missing, a found total read from the input is kept along with its hit total, and a
    // kind without records is left as it is.
    if (only_missing && (found != 0 || records.empty())) return;
    found = static_cast<uint32_t>(records.size());
    hit = 0;
    for (const Record& r : records) {
        hit += r.hits != 0 ? 1 : 0;
    }
}

// The state of one parse: the data being built, the open section (an index,
// since sections are appended) and the line being read.
class Reader {
public:
    explicit Reader(const std::string& where) : where_(where) {}

    ParsedCoverageData read(std::istream& in) {
        std::string text;
        while (std::getline(in, text)) {
            // Blank lines are counted too, so that warnings and errors give the line number an
            // editor shows.
            ++line_;
            // Trailing blanks and the "\r" of Windows line ends would otherwise become part of a
            // path or make a number invalid.
            const size_t end = text.find_last_not_of(" \t\r");
            if (end == std::string::npos) continue;
            text.erase(end + 1);
            read_line(text);
        }
        // Input that ends inside a section still gets its totals filled in, with a warning.
        close_section(true);
        // Moves the result out, so a Reader can be used for one read only; LcovParser::parse makes
        // a new one each time.
        return std::move(data_);
    }

private:
    using Fields = std::vector<std::string>;
    using RecordReader = void (Reader::*)(const Fields&, ParsedSourceFile&);
    struct RecordKind {
        // The least number of fields the reader function accesses without checking. read_record
        // tests it before the call, so it must be raised together with any higher index used
        // there.
        size_t min_fields;
        RecordReader read;
    };

    void read_line(const std::string& text) {
        // Only the first colon separates key and value, so a path may contain more of them:
        // "SF:C:/a.sv" gives the path "C:/a.sv".
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            if (text == "end_of_record") {
                close_section(false);
            } else {
                warn("line is not a coverage record");
            }
            return;
        }
        const std::string key = text.substr(0, colon);
        const std::string value = text.substr(colon + 1);
        if (key == "TN") {
            data_.test_name = value;
        } else if (key == "SF") {
            // A new SF line ends a section that is still open, with a warning, so later records
            // cannot land in the wrong file.
            close_section(true);
            ParsedSourceFile file;
            file.path = value;
            data_.files.push_back(std::move(file));
            section_ = data_.files.size() - 1;
        } else if (is_function_record(key)) {
            // Tested before the section check, so function records are skipped silently wherever
            // they stand.
            return;
        } else if (!section_) {
            warn(key + " record outside a source file section");
        } else {
            read_record(key, value, data_.files[*section_]);
        }
    }

    void read_record(const std::string& key, const std::string& value, ParsedSourceFile& file) {
        static const std::unordered_map<std::string, RecordKind> records{
            {"DA", {2, &Reader::read_da}},         {"BRDA", {4, &Reader::read_brda}},
            {"TGDA", {5, &Reader::read_tgda}},     {"FSMDA", {4, &Reader::read_fsmda}},
            {"FSMTDA", {5, &Reader::read_fsmtda}}, {"FUNCDA", {3, &Reader::read_funcda}},
            {"ASSERTA", {4, &Reader::read_asserta}}, {"EXCL", {3, &Reader::read_excl}},
        };
        if (const auto it = records.find(key); it != records.end()) {
            // Toggle signal names are written unescaped: split at every comma.
            const Fields fields = key == "TGDA" ? plain_split(value) : LcovParser::split(value, ',');
            // Too few fields drop only this record. "DA:5," counts as one field, since an empty
            // last field is not kept, and gives a warning.
            if (fields.size() < it->second.min_fields) {
                warn(key + " record has " + std::to_string(fields.size()) + " field(s), needs " +
                     std::to_string(it->second.min_fields));
                return;
            }
            // number() puts this name into its error message, so it must be set before the reader
            // function runs.
            current_record_ = key;
            (this->*(it->second.read))(fields, file);
            return;
        }
        if (!read_total(key, value, file)) {
            warn("unknown record type " + key);
        }
    }

    bool read_total(const std::string& key, const std::string& value, ParsedSourceFile& file) {
        // Maps a total's key to the member it fills, so a further 32-bit total needs only a new
        // row.
        static const std::unordered_map<std::string, uint32_t ParsedSourceFile::*> totals{
            {"LF", &ParsedSourceFile::lines_found},
            {"LH", &ParsedSourceFile::lines_hit},
            {"BRF", &ParsedSourceFile::branches_found},
            {"BRH", &ParsedSourceFile::branches_hit},
            {"TGF", &ParsedSourceFile::toggles_found},
            {"TGH", &ParsedSourceFile::toggles_hit},
            {"FSMF", &ParsedSourceFile::fsm_states_found},
            {"FSMH", &ParsedSourceFile::fsm_states_hit},
            {"FSMTF", &ParsedSourceFile::fsm_transitions_found},
            {"FSMTH", &ParsedSourceFile::fsm_transitions_hit},
            {"FUNCF", &ParsedSourceFile::functional_found},
            {"FUNCH", &ParsedSourceFile::functional_hit},
            {"ASSERTF", &ParsedSourceFile::assertions_found},
            {"ASSERTH", &ParsedSourceFile::assertions_hit},
            {"EXCLF", &ParsedSourceFile::exclusion_count},
        };
        // Set before the lookup because number() needs it for its message, even if the key then
        // proves unknown.
        current_record_ = key;
        // excluded_lines is read as 64 bits and so cannot share the table of uint32_t members.
        if (key == "EXCLL") {
            file.excluded_lines = number(LcovParser::parse_uint64, value, "total");
            return true;
        }
        const auto it = totals.find(key);
        // Tells read_record that the key is no total either, which leads to its warning about an
        // unknown record type.
        if (it == totals.end()) return false;
        file.*(it->second) = number(LcovParser::parse_uint32, value, "total");
        return true;
    }

    void read_da(const Fields& f, ParsedSourceFile& file) {
        // Several line points on one line give several records: their counts add up.
        file.lines[line_number(f[0])] += hits(f[1]);
    }

    void read_brda(const Fields& f, ParsedSourceFile& file) {
        // A branch hit count may be "-", which hits() turns into 0; the block and branch ids must
        // be plain numbers.
        file.branches.push_back({line_number(f[0]), number(LcovParser::parse_uint32, f[1], "block id"),
                                 number(LcovParser::parse_uint32, f[2], "branch id"), hits(f[3])});
    }

    void read_tgda(const Fields& f, ParsedSourceFile& file) {
        // The signal name may contain commas, so the last three fields are taken from the end and
        // whatever lies between them and the line number is joined again. For "12,a,b,3,up,5"
        // there are 6 fields: the loop runs once, giving the signal "a,b", and bit 3, direction
        // "up" and 5 hits follow from the end.
        const size_t n = f.size();
        std::string signal = f[1];
        for (size_t i = 2; i + 3 < n; ++i) {
            signal += "," + f[i];
        }
        file.toggles.push_back(
            {line_number(f[0]), signal, number(LcovParser::parse_uint32, f[n - 3], "bit index"), f[n - 2], hits(f[n - 1])});
    }

    void read_fsmda(const Fields& f, ParsedSourceFile& file) {
        // The names keep any backslash escapes, because LcovParser::split leaves them in place.
        file.fsm_states.push_back({line_number(f[0]), f[1], f[2], hits(f[3])});
    }

    void read_fsmtda(const Fields& f, ParsedSourceFile& file) {
        file.fsm_transitions.push_back({line_number(f[0]), f[1], f[2], f[3], hits(f[4])});
    }

    void read_funcda(const Fields& f, ParsedSourceFile& file) {
        file.functional_points.push_back({line_number(f[0]), f[1], hits(f[2])});
    }

    void read_asserta(const Fields& f, ParsedSourceFile& file) {
        file.assertions.push_back({line_number(f[0]), f[1], f[2], hits(f[3])});
    }

    void read_excl(const Fields& f, ParsedSourceFile& file) {
        file.exclusions.push_back({number(LcovParser::parse_uint32, f[0], "start line"),
                                   number(LcovParser::parse_uint32, f[1], "end line"), f[2]});
    }

    uint32_t line_number(const std::string& text) { return number(LcovParser::parse_uint32, text, "line number"); }
    uint64_t hits(const std::string& text) { return number(LcovParser::parse_hit_count, text, "hit count"); }

    // Runs one of the LcovParser conversions and turns its exception, which knows only the text,
    // into an LcovFormatError that also names the input, the line, the kind of field and the
    // record.
    template <typename Number>
    Number number(Number (*convert)(const std::string&), const std::string& text, const char* what) const {
        try {
            return convert(text);
        } catch (const std::exception&) {
            throw LcovFormatError(where_, line_,
                                  std::string("invalid ") + what + " \"" + text + "\" in " + current_record_ + " record");
        }
    }

    static Fields plain_split(const std::string& value) {
        Fields fields;
        size_t start = 0;
        // After the loop start is just past the last comma. Empty fields between commas are kept,
        // so later fields do not move forward.
        for (size_t comma = value.find(','); comma != std::string::npos; comma = value.find(',', start)) {
            fields.push_back(value.substr(start, comma - start));
            start = comma + 1;
        }
        // An empty rest is dropped, as in LcovParser::split: "a,b," gives two fields.
        if (start < value.size()) fields.push_back(value.substr(start));
        return fields;
    }

    // Ends the open section; `unterminated` when no end_of_record closed it.
    void close_section(bool unterminated) {
        // Makes a stray or repeated end_of_record harmless, and lets the first SF line call this
        // without an open section.
        if (!section_) return;
        ParsedSourceFile& file = data_.files[*section_];
        if (unterminated) {
            warn("section of " + file.path + " not closed by end_of_record");
        }
        LcovParser::finalize_source_file(file);
        // From here on records count as outside a section, until the next SF line.
        section_.reset();
    }

    void warn(std::string message) {
        // Only the first max_kept_warnings texts are stored, which bounds the memory used for a
        // badly broken input; warning_count still gives the full number.
        if (data_.warnings.size() < ParsedCoverageData::max_kept_warnings) {
            data_.warnings.push_back({line_, std::move(message)});
        }
        ++data_.warning_count;
    }

    std::string where_;
    ParsedCoverageData data_;
    std::optional<size_t> section_;
    uint32_t line_ = 0;
    std::string current_record_;
};

}  // namespace

ParsedCoverageData LcovParser::parse_file(const std::string& path) const {
    // Binary mode delivers the bytes unchanged on every platform; read removes a "\r" at the line
    // end itself.
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) throw std::runtime_error("Cannot open LCOV file: " + path);
    return parse(in, path);
}

// The empty name stands where parse_file passes its path, so an LcovFormatError from a stream has
// no file name to show.
ParsedCoverageData LcovParser::parse_stream(std::istream& in) const { return parse(in, ""); }

ParsedCoverageData LcovParser::parse(std::istream& in, const std::string& where) const {
    return Reader(where).read(in);
}

void LcovParser::finalize_source_file(ParsedSourceFile& file) { count_totals(file, true); }

// Works in two modes. With only_missing, used when a section closes, a total is counted only if it
// is 0 although records exist: lines with 0, 4 and 1 hits and no LF give 3 found and 2 hit.
// Without it, as CoverageMerger needs after summing, the totals are recounted from the records and
// the old values are lost.
void count_totals(ParsedSourceFile& file, bool only_missing) {
    if (!only_missing || (file.lines_found == 0 && !file.lines.empty())) {
        file.lines_found = static_cast<uint32_t>(file.lines.size());
        file.lines_hit = 0;
        for (const auto& [line, hits] : file.lines) {
            file.lines_hit += hits != 0 ? 1 : 0;
        }
    }
    count_kind(file.branches, file.branches_found, file.branches_hit, only_missing);
    count_kind(file.toggles, file.toggles_found, file.toggles_hit, only_missing);
    count_kind(file.fsm_states, file.fsm_states_found, file.fsm_states_hit, only_missing);
    count_kind(file.fsm_transitions, file.fsm_transitions_found, file.fsm_transitions_hit, only_missing);
    count_kind(file.functional_points, file.functional_found, file.functional_hit, only_missing);
    count_kind(file.assertions, file.assertions_found, file.assertions_hit, only_missing);
    if (!only_missing || (file.exclusion_count == 0 && !file.exclusions.empty())) {
        file.exclusion_count = static_cast<uint32_t>(file.exclusions.size());
    }
    // When only filling gaps, excluded_lines stays as read from EXCLL or at its initial value. It
    // is computed from the ranges in the full recount only.
    if (!only_missing) {
        file.excluded_lines = 0;
        for (const ParsedExclusion& e : file.exclusions) {
            file.excluded_lines += excluded_line_count(e);
        }
    }
}

uint64_t excluded_line_count(const ParsedExclusion& exclusion) {
    // Both ends belong to the range, so 10 to 12 counts 3 lines and 10 to 10 counts 1. A reversed
    // range counts 0; without this test the unsigned subtraction would wrap round.
    if (exclusion.end_line < exclusion.start_line) return 0;
    return static_cast<uint32_t>(exclusion.end_line - exclusion.start_line + 1u);
}

std::vector<std::string> LcovParser::split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash protects the next character from being taken as a separator, and both are
        // kept: "a\,b,3" gives "a\,b" and "3". CoverageMerger can therefore write the name back
        // unchanged. A backslash at the very end of the text is an ordinary character.
        if (text[i] == '\\' && i + 1 < text.size()) {
            field += text[i];
            field += text[++i];
        } else if (text[i] == separator) {
            fields.push_back(std::move(field));
            // A moved-from string has an unspecified value, so it is emptied before the next field
            // is gathered.
            field.clear();
        } else {
            field += text[i];
        }
    }
    if (!field.empty()) fields.push_back(std::move(field));
    return fields;
}

uint32_t LcovParser::parse_uint32(const std::string& text) { return parse_number<uint32_t>(text); }

uint64_t LcovParser::parse_uint64(const std::string& text) { return parse_number<uint64_t>(text); }

// The "-" in branch records marks no hits. The test applies to hit counts of all kinds, since the
// readers share it through hits().
uint64_t LcovParser::parse_hit_count(const std::string& text) { return text == "-" ? 0 : parse_uint64(text); }

}  // namespace korvel::coverage
