// The coverage steps of `korvel compile`: the instrumenter and its kinds, the
// exclusion pragmas of the sources, the state machines and coverage point
// comments handed to the module generator, and the zero-count baseline.
//
// Coverage points name their source files by absolute path, so the exclusion
// regions and the coverage point comments are read under the same names.

#include <algorithm>
#include <fstream>
#include <iterator>

#include "cli/compile_pipeline.hpp"
#include "codegen/coverage/coverage_instrumenter.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "coverage/lcov_writer.hpp"
#include "coverage/line_excluder.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::cli {

namespace fs = std::filesystem;

namespace {

// Lower-case phrases of the comments that the line excluder is given.
constexpr const char* kPragmaPhrases[] = {
    "coverage off",       "coverage on",          "coverage exclude",    "coverage_off",
    "coverage_on",        "coverage_line_",       "coverage line ",      "coverage_branch_",
    "coverage branch ",   "coverage_toggle_",     "coverage toggle ",    "coverage_block_off",
};

// Each table row ties a command option to a field of the instrumenter by reference, so setting the
// row's flag sets the field itself. A kind that was not requested keeps the value the instrumenter
// started with.
void enable_kinds(const CompileRun& run, codegen::CoverageInstrumenter& instrumenter) {
    const CompileCommand& command = run.command;
    const struct {
        bool requested;
        bool& flag;
        const char* message;
    } kinds[] = {
        {command.is_coverage_branch_enabled(), instrumenter.branch_enabled, "  Branch coverage enabled"},
        {command.is_coverage_toggle_enabled(), instrumenter.toggle_enabled, "  Toggle coverage enabled"},
        {command.is_coverage_fsm_enabled(), instrumenter.fsm_enabled, "  FSM coverage enabled"},
        {command.is_coverage_functional_enabled(), instrumenter.functional_enabled, "  Functional coverage enabled"},
        {command.is_coverage_assert_enabled(), instrumenter.assertion_enabled, "  Assertion coverage enabled"},
    };
    for (const auto& kind : kinds) {
        if (!kind.requested) continue;
        kind.flag = true;
        run.console.progress(kind.message);
    }
}

// Warnings are told apart by their wording, so these phrases must match the text the line excluder
// produces. A warning of another kind is always shown.
bool wanted_warning(const CompileCommand& command, const std::string& warning) {
    if (warning.find("Nested coverage off") != std::string::npos) return command.is_coverage_warn_nested_enabled();
    if (warning.find("Unclosed coverage off") != std::string::npos) return command.is_coverage_warn_unclosed_enabled();
    return true;
}

// Each source is opened by the path the user gave but recorded under the name that coverage points
// use; regions under another name would not match the points. Files without a matching comment are
// not passed on.
void read_exclusion_pragmas(const CompileRun& run, coverage::LineExcluder& excluder) {
    for (const std::string& source : run.sources) {
        const std::string file = codegen::CoverageInstrumenter::source_path(source);
        const auto comments = scan_exclusion_comments(source, file);
        if (!comments.empty()) excluder.process_file_comments(file, comments);
    }
    // The excluder collects the warnings of all files, so they are printed once, after the loop.
    for (const std::string& warning : excluder.warnings)
        if (wanted_warning(run.command, warning)) std::cerr << warning << '\n';
    std::cerr.flush();
}

// Binary mode keeps the bytes as they are in the file. A file that cannot be opened gives an empty
// text, not an error.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

std::vector<coverage::SourceComment> scan_exclusion_comments(const std::string& path, const std::string& file) {
    std::vector<coverage::SourceComment> comments;
    std::ifstream in(path);
    std::string line;
    // Counting from 1 in the loop header keeps the number right for lines that are skipped with
    // continue.
    for (uint32_t number = 1; std::getline(in, line); ++number) {
        const std::size_t start = line.size() < 2 ? std::string::npos : line.find("//");
        if (start == std::string::npos) continue;
        const std::string text = line.substr(start);
        // The lowered copy serves the search only; the excluder receives the comment in its
        // original case.
        const std::string lowered = coverage::LineExcluder::to_lower(text);
        const bool pragma = std::any_of(std::begin(kPragmaPhrases), std::end(kPragmaPhrases),
                                        [&](const char* phrase) { return lowered.find(phrase) != std::string::npos; });
        if (pragma) comments.push_back({text, number, static_cast<uint32_t>(start + 1), file});
    }
    return comments;
}

// With coverage off both pointers stay null, and the later steps take a null run.coverage as the
// sign to do nothing.
void set_up_coverage(CompileRun& run) {
    if (!run.command.is_coverage_enabled()) return;
    run.console.progress("  Coverage collection enabled");
    run.exclusions = std::make_unique<coverage::LineExcluder>();
    run.coverage = std::make_unique<codegen::CoverageInstrumenter>();
    enable_kinds(run, *run.coverage);
    if (!run.command.is_coverage_exclude_pragmas_enabled()) return;
    read_exclusion_pragmas(run, *run.exclusions);
    const auto& regions = run.exclusions->context.regions;
    // Without regions the instrumenter's context is not set here, and write_coverage_baseline then
    // has nothing to write.
    if (regions.empty()) return;
    // Points into the excluder owned by the run, so run.exclusions must not be replaced while the
    // instrumenter is in use.
    run.coverage->exclusion_context = &run.exclusions->context;
    run.console.detail("  Found ", regions.size(), " coverage exclusion region(s)");
}

void load_module_coverage(const CompileRun& run, codegen::ModuleCodeGenerator& generator, const ir::Module& module) {
    generator.fsm_infos.clear();
    generator.coverage_pragmas.clear();
    if (!run.coverage) return;
    if (run.coverage->fsm_enabled) {
        generator.detect_fsms(module);
        if (!generator.fsm_infos.empty())
            run.console.detail("  Detected ", generator.fsm_infos.size(), " FSM(s) in module ", module.name);
    }
    // A module without a source path has no file to read. The text has to be set before
    // select_module_pragmas narrows the result to this module.
    if (run.coverage->functional_enabled && !module.source_path.empty()) {
        // Each module reads the comments of its own source file, under that
        // file's name and line numbers, and keeps those within its own lines.
        generator.set_source_for_pragma_parsing(read_text(module.source_path),
                                                codegen::CoverageInstrumenter::source_path_of(module));
        generator.select_module_pragmas(module);
        if (!generator.coverage_pragmas.empty()) {
            run.console.detail("  Detected ", generator.coverage_pragmas.size(), " coverage pragma(s) in module ",
                               module.name);
        }
    }
}

// Only the last extension moves: "out/a.b.info" gives "out/a.b.baseline.info", and "cov" without
// an extension gives "cov.baseline".
fs::path coverage_baseline_path(const std::string& coverage_file) {
    const fs::path file(coverage_file);
    return file.parent_path() / (file.stem().string() + ".baseline" + file.extension().string());
}

StageResult write_coverage_baseline(const CompileRun& run) {
    // The null test of run.coverage has to stay first, as the other tests read through it. A
    // baseline that does not apply is no failure, so the run goes on.
    if (!run.coverage || run.coverage->get_point_count() == 0 || run.coverage->exclusion_context == nullptr ||
        run.coverage->exclusion_context->regions.empty() || run.command.get_coverage_output_file().empty()) {
        return std::nullopt;
    }
    const fs::path path = coverage_baseline_path(run.command.get_coverage_output_file());
    const auto& points = run.coverage->get_coverage_points();
    try {
        // The counts are matched to the points by position, so the vector holds one zero for each
        // point: three points give {0, 0, 0}.
        LcovWriter("Korvel Coverage")
            .write_coverage_file(path.string(), points, std::vector<uint64_t>(points.size(), 0),
                                 *run.coverage->exclusion_context);
    } catch (const std::exception& error) {
        // The writer reports failure by throwing; it becomes an exit code here, as the stages
        // report their failures that way.
        run.console.error("Cannot write the coverage baseline: ", error.what());
        return 1;
    }
    run.console.progress("Coverage baseline: ", path.string());
    return std::nullopt;
}

}  // namespace korvel::cli
