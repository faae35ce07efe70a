#pragma once
// The compile-time half of coverage: every generator that wants something
// counted asks the instrumenter for a coverage point, which gets the next id and
// comes back with the probe text to splice into the generated code. At the end
// the instrumenter renders the function that registers all points with the
// run-time collector in id order, and the statements that write the coverage
// file when the simulation ends.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "codegen/assertion_info.hpp"
#include "codegen/coverage/fsm_detector.hpp"
#include "codegen/coverage/pragma_parser.hpp"
#include "korvel/coverage/coverage_types.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::codegen {

class CoverageInstrumenter {
public:
    using IdAndText = std::pair<uint32_t, std::string>;
    using IdsAndText = std::pair<std::vector<uint32_t>, std::string>;

    // Each operation returns empty text (and id 0 or no ids) when its kind is
    // switched off or the line lies in an exclusion region for the kind.
    std::string instrument_line(const std::string& file, uint32_t line);
    IdAndText instrument_branch(const std::string& file, uint32_t line, uint32_t block_id, uint32_t branch_id,
                                const std::string& label);
    // `signal` is the member name in generated code; its shadow is signal + "_prev".
    IdsAndText instrument_toggle(const std::string& file, uint32_t line, const std::string& signal, uint32_t width);
    IdAndText instrument_functional(const CoveragePointPragma& point);
    IdsAndText instrument_assertion(const AssertionInfo& assertion);
    IdsAndText instrument_fsm(const FsmInfo& fsm);

    const std::vector<CoveragePoint>& get_coverage_points() const { return points; }
    std::size_t get_point_count() const { return points.size(); }

    // The registration function: "register_coverage_points" for an empty suffix,
    // else "register_coverage_points_<suffix>"; empty when there are no points.
    std::string generate_registration_code(const std::string& suffix) const;
    // The statements that install the exclusion regions (when there are any) and
    // write the coverage file named `output_file`.
    std::string generate_coverage_write_call(const std::string& output_file) const;

    bool is_excluded(const std::string& file, uint32_t line, const std::string& kind) const;
    // Forgets every point and the excluded counts; switches and context stay.
    void reset();

    // The operand a state-machine probe compares the state member with: the
    // state's member (name + "_") for an identifier, else the name of the
    // class constant that holds a literal state's value.
    static std::string fsm_state_operand(const std::string& state);
    // How coverage points name a source file: the path made absolute (against
    // the working directory) and lexically normal, so that points and exclusion
    // regions of one file agree and the sources are found from any directory.
    // An empty path stays empty.
    static std::string source_path(const std::string& path);
    // The file of a module's points: source_path of its source path, or of its
    // file name when the path is unknown.
    static std::string source_path_of(const ir::Module& module);
    // The member that keeps a state signal's value of the previous evaluation.
    static std::string fsm_previous_member(const std::string& fsm_name);

    std::vector<CoveragePoint> points;
    std::uint32_t next_id = 0;
    bool branch_enabled = false;
    bool toggle_enabled = false;
    bool fsm_enabled = false;
    bool functional_enabled = false;
    bool assertion_enabled = false;
    const coverage::ExclusionContext* exclusion_context = nullptr;  // not owned
    std::uint32_t excluded_lines = 0;
    std::uint32_t excluded_branches = 0;
    std::uint32_t excluded_toggles = 0;
    std::uint32_t excluded_fsms = 0;
    std::uint32_t excluded_functional = 0;
    std::uint32_t excluded_assertions = 0;

private:
    // False (and the counter raised) when the request is refused by an exclusion region.
    bool admit(const std::string& file, uint32_t line, const char* kind, std::uint32_t& excluded_counter);
    uint32_t add_point(CoveragePoint point);
};

}  // namespace korvel::codegen
