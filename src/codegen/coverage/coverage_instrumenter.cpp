/*
 * Renders the collected coverage points as C++ source text. One part writes a function that
 * registers the points in the order they are stored, each as a designated initializer whose tail
 * depends on the point's type. The other writes the statements that install exclusion regions and
 * then save the coverage file. Source paths are also brought to one common form here.
 */
#include "codegen/coverage/coverage_instrumenter.hpp"

#include <filesystem>
#include <system_error>

#include "codegen/generated_text.hpp"

namespace korvel::codegen {
namespace {

using generated_text::escape_c_string;

// The default case covers LINE and any type not listed, matching the default of `kind_members`,
// which adds nothing.
const char* type_line(CoverageType type) {
    switch (type) {
    case CoverageType::BRANCH: return "        .type = CoverageType::BRANCH,\n";
    case CoverageType::TOGGLE: return "        .type = CoverageType::TOGGLE,\n";
    case CoverageType::FSM_STATE: return "        .type = CoverageType::FSM_STATE,\n";
    case CoverageType::FSM_TRANSITION: return "        .type = CoverageType::FSM_TRANSITION,\n";
    case CoverageType::FUNCTIONAL: return "        .type = CoverageType::FUNCTIONAL,\n";
    case CoverageType::ASSERT_COUNT: return "        .type = CoverageType::ASSERT_COUNT,\n";
    default: return "        .type = CoverageType::LINE,\n";
    }
}

// `last` drops the comma after the final member: "state_name" with "IDLE" gives `.state_name =
// "IDLE"` and a line break. The value is escaped because it lands inside a quoted literal.
std::string text_member(const char* name, const std::string& value, bool last) {
    return std::string("        .") + name + " = \"" + escape_c_string(value) + (last ? "\"\n" : "\",\n");
}

// Ends with a comma in every case, so a number can't be the closing member of an initializer.
std::string number_member(const char* name, std::uint32_t value) {
    return std::string("        .") + name + " = " + std::to_string(value) + ",\n";
}

// The members that follow `description` for the point's kind.
std::string kind_members(const CoveragePoint& p) {
    // C++ requires designated initializers to follow declaration order, so the members written
    // here must keep the order of the struct that `register_point` takes. The last one in each
    // case carries no comma.
    switch (p.type) {
    case CoverageType::BRANCH:
        return number_member("block_id", p.block_id) + number_member("branch_id", p.branch_id) +
               text_member("branch_label", p.branch_label, true);
    case CoverageType::TOGGLE:
        return text_member("signal_name", p.signal_name, false) + number_member("bit_index", p.bit_index) +
               "        .toggle_direction = ToggleDirection::" +
               (p.toggle_direction == ToggleDirection::ONE_TO_ZERO ? "ONE_TO_ZERO" : "ZERO_TO_ONE") + "\n";
    case CoverageType::FSM_STATE:
        return text_member("fsm_name", p.fsm_name, false) + text_member("state_name", p.state_name, true);
    case CoverageType::FSM_TRANSITION:
        return text_member("fsm_name", p.fsm_name, false) + text_member("from_state", p.from_state, false) +
               text_member("to_state", p.to_state, true);
    case CoverageType::FUNCTIONAL:
        return text_member("coverage_point_name", p.coverage_point_name, false) +
               text_member("coverage_point_desc", p.coverage_point_desc, true);
    case CoverageType::ASSERT_COUNT:
        return text_member("assertion_name", p.assertion_name, false) +
               "        .assertion_result = AssertionResult::" +
               (p.assertion_result == AssertionResult::FAIL ? "FAIL" : "PASS") + "\n";
    default: return {};
    }
}

// Must list the same types that get text from `kind_members`. If one were missing, `description`
// would lose its comma and the generated initializer would not compile.
bool has_kind_members(CoverageType type) {
    return type == CoverageType::BRANCH || type == CoverageType::TOGGLE || type == CoverageType::FSM_STATE ||
           type == CoverageType::FSM_TRANSITION || type == CoverageType::FUNCTIONAL ||
           type == CoverageType::ASSERT_COUNT;
}

}  // namespace

std::string CoverageInstrumenter::source_path(const std::string& path) {
    if (path.empty()) return {};
    std::error_code error;
    // The error-code overload does not throw on a filesystem error; the path is then returned as
    // given. Otherwise, with /work as working directory, "rtl/../top.sv" becomes "/work/top.sv".
    // The normalization is purely textual and doesn't look at the disk.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string CoverageInstrumenter::source_path_of(const ir::Module& module) {
    return source_path(module.source_path.empty() ? module.source_file : module.source_path);
}

std::string CoverageInstrumenter::generate_registration_code(const std::string& suffix) const {
    if (points.empty()) return {};
    std::string out = "// Coverage point registration\n";
    out += suffix.empty() ? "static inline void register_coverage_points() {\n"
                          : "static inline void register_coverage_points_" + suffix + "() {\n";
    out += "    auto& collector = CoverageCollector::instance();\n\n";
    for (const CoveragePoint& p : points) {
        // The result is discarded because the probes already contain their ids as literal numbers.
        // Registration order therefore has to match the order in which `add_point` gave out the
        // ids.
        out += "    (void)collector.register_point({\n";
        out += text_member("source_file", p.source_file, false);
        out += number_member("line_number", p.line_number);
        out += type_line(p.type);
        out += text_member("description", p.description, !has_kind_members(p.type));
        out += kind_members(p);
        out += "    });\n";
    }
    out += "}\n";
    return out;
}

std::string CoverageInstrumenter::generate_coverage_write_call(const std::string& output_file) const {
    std::string out;
    if (exclusion_context != nullptr && !exclusion_context->regions.empty()) {
        // The braces keep `excl_ctx` local to the generated block, so the name can't clash with
        // others in the surrounding function.
        out += "    {\n";
        out += "        coverage::ExclusionContext excl_ctx;\n";
        for (const auto& r : exclusion_context->regions) {
            out += "        excl_ctx.add_region({" + std::to_string(r.start_line) + ", " + std::to_string(r.end_line) +
                   ", \"" + escape_c_string(r.file) + "\", \"" + escape_c_string(r.types) + "\"});\n";
        }
        out += "        CoverageCollector::instance().set_exclusion_context(excl_ctx);\n";
        out += "    }\n";
    }
    // Comes after the exclusion block, so the collector has its regions before it writes.
    out += "    CoverageCollector::instance().write_coverage(\"" + escape_c_string(output_file) + "\");\n";
    return out;
}

}  // namespace korvel::codegen
