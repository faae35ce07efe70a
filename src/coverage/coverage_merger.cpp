/*
 * Sums the coverage of several inputs per source file and writes the result as one tracefile.
 * Sections come in through merge_source_file, which stores the first one for a normalised path as
 * a copy and folds later ones into it, one record kind at a time. The totals inside held sections
 * are not kept up during merging. get_merged_data recounts them on a copy, and both the statistics
 * and the writer take their data from there.
 */
#include "coverage/coverage_merger.hpp"

#include <filesystem>
#include <sstream>
#include <tuple>

#include "coverage/file_replacement.hpp"
#include "coverage/lcov_writer.hpp"

namespace korvel::coverage {

namespace {

// Adds each incoming record's hits to the held record with the same key (the
// last one when a key occurs several times), appending records with new keys.
template <typename Record, typename KeyOf>
void merge_records(std::vector<Record>& held, const std::vector<Record>& incoming, KeyOf key_of) {
    using Key = decltype(key_of(held.front()));
    // Maps a key to a position in held. A position stays valid while held grows, where a pointer
    // or reference would not survive a reallocation.
    std::map<Key, size_t> index;
    for (size_t i = 0; i < held.size(); ++i) {
        index[key_of(held[i])] = i;
    }
    for (const Record& record : incoming) {
        // emplace leaves an existing entry alone. For a new key it stores held.size(), the very
        // position that push_back fills next: with three held records the new one gets index 3. A
        // second incoming record with that key is then added to the first.
        const auto [it, added] = index.emplace(key_of(record), held.size());
        if (added) {
            held.push_back(record);
        } else {
            held[it->second].hits += record.hits;
        }
    }
}

// Zero hits are written "-" in branch records only.
std::string branch_hits(uint64_t hits) { return hits != 0 ? std::to_string(hits) : "-"; }

template <typename Record, typename WriteFields>
void write_kind(std::ostream& out, const std::vector<Record>& records, const char* key, const char* found_key,
                const char* hit_key, uint32_t found, uint32_t hit, WriteFields write_fields) {
    // A kind without records gets no total lines either, unlike line coverage, whose LF and LH are
    // written even when both are 0.
    if (records.empty()) return;
    for (const Record& r : records) {
        out << key << ':' << r.line << ',';
        write_fields(r);
        out << '\n';
    }
    out << found_key << ':' << found << '\n' << hit_key << ':' << hit << '\n';
}

// The parser ties records to the SF line before them, so SF has to come first and end_of_record
// last. Names go out exactly as held: the parser keeps their backslash escapes, so escaping them
// here would double them.
void write_section(std::ostream& out, const ParsedSourceFile& f) {
    out << "SF:" << f.path << '\n';
    for (const auto& [line, hits] : f.lines) {
        out << "DA:" << line << ',' << hits << '\n';
    }
    out << "LF:" << f.lines_found << '\n' << "LH:" << f.lines_hit << '\n';
    write_kind(out, f.branches, "BRDA", "BRF", "BRH", f.branches_found, f.branches_hit, [&](const ParsedBranch& r) {
        out << r.block << ',' << r.branch << ',' << branch_hits(r.hits);
    });
    write_kind(out, f.toggles, "TGDA", "TGF", "TGH", f.toggles_found, f.toggles_hit, [&](const ParsedToggle& r) {
        out << r.signal << ',' << r.bit << ',' << r.direction << ',' << r.hits;
    });
    write_kind(out, f.fsm_states, "FSMDA", "FSMF", "FSMH", f.fsm_states_found, f.fsm_states_hit,
               [&](const ParsedFsmState& r) { out << r.fsm_name << ',' << r.state << ',' << r.hits; });
    write_kind(out, f.fsm_transitions, "FSMTDA", "FSMTF", "FSMTH", f.fsm_transitions_found, f.fsm_transitions_hit,
               [&](const ParsedFsmTransition& r) {
                   out << r.fsm_name << ',' << r.from_state << ',' << r.to_state << ',' << r.hits;
               });
    write_kind(out, f.functional_points, "FUNCDA", "FUNCF", "FUNCH", f.functional_found, f.functional_hit,
               [&](const ParsedFunctionalPoint& r) { out << r.name << ',' << r.hits; });
    write_kind(out, f.assertions, "ASSERTA", "ASSERTF", "ASSERTH", f.assertions_found, f.assertions_hit,
               [&](const ParsedAssertion& r) { out << r.name << ',' << r.result << ',' << r.hits; });
    if (!f.exclusions.empty()) {
        for (const ParsedExclusion& e : f.exclusions) {
            out << "EXCL:" << e.start_line << ',' << e.end_line << ',' << e.types << '\n';
        }
        out << "EXCLF:" << f.exclusion_count << '\n' << "EXCLL:" << f.excluded_lines << '\n';
    }
    out << "end_of_record\n";
}

}  // namespace

void CoverageMerger::add_coverage(const ParsedCoverageData& data) {
    // Counts calls, not sections, so an input without any section still counts as one.
    ++input_count_;
    for (const ParsedSourceFile& file : data.files) {
        merge_source_file(file);
    }
}

void CoverageMerger::add_file(const std::string& path) { add_coverage(LcovParser().parse_file(path)); }

void CoverageMerger::merge_source_file(const ParsedSourceFile& file) {
    // Different spellings of one path must meet in one section: "src/./a.sv" and "src/x/../a.sv"
    // both give "src/a.sv".
    const std::string key = normalize_path(file.path);
    const auto it = merged_files_.find(key);
    if (it == merged_files_.end()) {
        // The first section is taken whole, so repeated records inside it stay. Its path becomes
        // the key, which makes the written SF line show the normalised form.
        ParsedSourceFile copy = file;
        copy.path = key;
        merged_files_.emplace(key, std::move(copy));
        return;
    }
    ParsedSourceFile& held = it->second;
    // These calls change records only. The found and hit totals of held are out of date
    // afterwards, until get_merged_data recounts them on its copy.
    merge_line_coverage(held, file);
    merge_branch_coverage(held, file);
    merge_toggle_coverage(held, file);
    merge_fsm_state_coverage(held, file);
    merge_fsm_transition_coverage(held, file);
    merge_functional_coverage(held, file);
    merge_assertion_coverage(held, file);
    merge_exclusions(held, file);
}

void CoverageMerger::merge_line_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    for (const auto& [line, hits] : incoming.lines) {
        // A missing line is created with 0 hits first, so a line known only to the incoming
        // section is added even when its own count is 0.
        target.lines[line] += hits;
    }
}

void CoverageMerger::merge_branch_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    // Line, block and branch number identify a branch together, so equal branch numbers on another
    // line or in another block stay separate.
    merge_records(target.branches, incoming.branches,
                  [](const ParsedBranch& r) { return std::make_tuple(r.line, r.block, r.branch); });
}

void CoverageMerger::merge_toggle_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    // The direction is part of the key, which keeps the two directions of one bit from being
    // summed into one count.
    merge_records(target.toggles, incoming.toggles,
                  [](const ParsedToggle& r) { return std::make_tuple(r.line, r.signal, r.bit, r.direction); });
}

void CoverageMerger::merge_fsm_state_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    merge_records(target.fsm_states, incoming.fsm_states,
                  [](const ParsedFsmState& r) { return std::make_tuple(r.line, r.fsm_name, r.state); });
}

void CoverageMerger::merge_fsm_transition_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    // The order of the states matters: A to B and B to A are two records.
    merge_records(target.fsm_transitions, incoming.fsm_transitions, [](const ParsedFsmTransition& r) {
        return std::make_tuple(r.line, r.fsm_name, r.from_state, r.to_state);
    });
}

void CoverageMerger::merge_functional_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    merge_records(target.functional_points, incoming.functional_points,
                  [](const ParsedFunctionalPoint& r) { return std::make_tuple(r.line, r.name); });
}

void CoverageMerger::merge_assertion_coverage(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    // With the result in the key, one assertion keeps a separate count for each outcome.
    merge_records(target.assertions, incoming.assertions,
                  [](const ParsedAssertion& r) { return std::make_tuple(r.line, r.name, r.result); });
}

void CoverageMerger::merge_exclusions(ParsedSourceFile& target, const ParsedSourceFile& incoming) {
    // Exclusions have no hits to add, so only exact repeats are dropped. The inner loop also sees
    // entries appended by this call, which removes repeats within incoming as well. Ranges that
    // merely overlap, such as 3 to 8 and 5 to 9, both stay.
    for (const ParsedExclusion& e : incoming.exclusions) {
        bool known = false;
        for (const ParsedExclusion& h : target.exclusions) {
            known = known || (h.start_line == e.start_line && h.end_line == e.end_line && h.types == e.types);
        }
        if (!known) target.exclusions.push_back(e);
    }
}

std::string CoverageMerger::normalize_path(const std::string& path) {
    if (path.empty()) return path;
    // Works on the text alone without looking at the disk, so symbolic links are not resolved and
    // the file need not exist.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    // "a/b/.." normalises to "a/": drop the slash left by a final "..".
    const std::string last = std::filesystem::path(path).filename().string();
    // The size check protects the root: "/a/.." normalises to "/", which must not become empty.
    if (last == ".." && normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

ParsedCoverageData CoverageMerger::get_merged_data() const {
    ParsedCoverageData data;
    for (const auto& [key, file] : merged_files_) {
        data.files.push_back(file);
        // Passing false replaces the totals that came with the inputs. Two inputs that both report
        // LF 10 for the same ten lines give 10, not 20.
        count_totals(data.files.back(), false);
    }
    return data;
}

MergeStats CoverageMerger::get_stats() const {
    MergeStats stats;
    stats.input_files = input_count_;
    // Reading the recounted copy, not merged_files_, is what makes these sums right after a merge.
    // It copies all sections on each call.
    for (const ParsedSourceFile& file : get_merged_data().files) {
        ++stats.source_files;
        stats.total_lines += file.lines_found;
        stats.hit_lines += file.lines_hit;
        stats.total_branches += file.branches_found;
        stats.hit_branches += file.branches_hit;
    }
    return stats;
}

void CoverageMerger::write_merged_file(const std::string& path) const {
    std::ostringstream out;
    out << "TN:" << lcov_test_name_field("Korvel Merged Coverage") << '\n';
    for (const ParsedSourceFile& file : get_merged_data().files) {
        write_section(out, file);
    }
    replace_file_contents(path, out.str());
}

void CoverageMerger::clear() {
    merged_files_.clear();
    input_count_ = 0;
}

}  // namespace korvel::coverage
