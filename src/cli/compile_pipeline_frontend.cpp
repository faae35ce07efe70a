// Stages 1 and 2 of `korvel compile`: parsing and elaboration through the
// frontend's compiler object, the printing of error diagnostics, the end of a
// --lint-only run, the conversion into the IR, the choice of the top module and
// the dropping of unreachable definitions in a run that goes on despite errors.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <unordered_set>

#include "cli/compile_pipeline.hpp"
#include "cli/reachability.hpp"
#include "crypto/broker_client.hpp"
#include "frontend/error_diagnostics.hpp"
#include "frontend/struct_member_check.hpp"
#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::cli {

namespace {

// Longest top-module name the simulators' file names can carry.
constexpr std::size_t kMaxTopNameLength = 240;

// False when a source path does not exist: compiling the rest would only end
// in confusing errors about the definitions it holds.
bool configure_compiler(CompileRun& run) {
    const CompileCommand& command = run.command;
    const Console& console = run.console;
    frontend::SlangCompiler& compiler = *run.compiler;
    if (!command.get_broker_url().empty()) {
        run.broker = std::make_unique<crypto::BrokerClient>(command.get_broker_url());
        if (const char* key = std::getenv("KORVEL_API_KEY")) run.broker->set_api_key(key);
        run.broker->set_ca_file(command.get_broker_ca_file());
        compiler.set_broker_client(run.broker.get());
        compiler.set_allow_cbc(command.is_aes_cbc_allowed());
        console.detail("  IEEE 1735 broker: ", command.get_broker_url());
    }
    for (const std::string& define : command.get_defines()) {
        console.detail("  Define: ", define);
        compiler.add_define(define);
    }
    if (!command.get_param_overrides().empty()) {
        compiler.set_param_overrides(command.get_param_overrides());
        for (const std::string& override_text : command.get_param_overrides()) {
            console.detail("  Parameter override: ", override_text);
        }
    }
    for (const std::string& dir : command.get_include_dirs()) {
        console.detail("  Include path: ", dir);
        if (!compiler.add_include_dir(dir)) console.warning("Cannot add include directory: ", dir);
    }
    for (const std::string& source : run.sources) {
        console.detail("  Adding: ", source);
        if (!compiler.add_file(source)) {
            console.error("Cannot read source file '", source, "': no such file or directory");
            return false;
        }
    }
    return true;
}

// The counted error diagnostics, each formatted alone, on standard error: the
// first `limit` of them (all when the limit is 0), then how many were left out.
void print_error_diagnostics(const frontend::SlangCompiler& compiler, std::uint32_t limit) {
    const frontend::ErrorDiagnostics diagnostics = frontend::format_error_diagnostics(compiler, limit);
    std::cerr << diagnostics.text;
    if (diagnostics.left_out != 0) {
        std::cerr << "Error: error limit of " << limit << " reached; " << diagnostics.left_out
                  << " more error(s) not shown (raise it with --error-limit, 0 for no limit)\n";
    }
    std::cerr.flush();
}

// Flags the modules whose definitions came from decrypted text, so that their generated
// sources are removed after the build.
void mark_protected_modules(const frontend::SlangCompiler& compiler, ir::Design& design) {
    const std::vector<std::string> names = compiler.protected_definition_names();
    if (names.empty()) return;
    for (const auto& module : design.modules) {
        if (std::find(names.begin(), names.end(), module->name) != names.end()) module->is_protected = true;
    }
}

bool defines_module(const frontend::SlangCompiler& compiler, const std::string& name) {
    const std::vector<std::string> modules = compiler.get_module_names();
    return std::find(modules.begin(), modules.end(), name) != modules.end();
}

// Returns the names of the definitions that stay: the modules' own names (not only
// their parameterised class names) and the interfaces they use.
std::unordered_set<std::string> drop_unreachable_modules(CompileRun& run) {
    ir::Design& design = *run.design;
    std::unordered_set<std::string> reachable;
    collect_reachable_definitions(*design.top, reachable);
    expand_reachable_with_interfaces(design, reachable);
    const std::size_t before = design.modules.size();
    design.filter_modules(reachable);
    if (design.modules.size() < before) {
        run.console.detail("  Filtered ", before - design.modules.size(), " unreachable module(s)");
    }
    for (const auto& module : design.modules) reachable.insert(module->name);
    return reachable;
}

}  // namespace

std::string select_top_module(const ir::Design& design, const std::vector<std::string>& top_definitions) {
    if (design.modules.empty()) return {};
    const auto is_top = [&](const std::unique_ptr<ir::Module>& module) {
        return std::find(top_definitions.begin(), top_definitions.end(), module->name) != top_definitions.end();
    };
    const auto last_top = std::find_if(design.modules.rbegin(), design.modules.rend(), is_top);
    return last_top != design.modules.rend() ? (*last_top)->name : design.modules.back()->name;
}

StageResult parse_sources(CompileRun& run) {
    const Console& console = run.console;
    console.progress("\n[1/4] Parsing SystemVerilog...");
    run.compiler = std::make_unique<frontend::SlangCompiler>();
    if (!configure_compiler(run)) return 1;
    frontend::SlangCompiler& compiler = *run.compiler;
    if (!compiler.compile()) {
        std::string reason = compiler.load_error().empty() ? std::string("Compilation failed") : compiler.load_error();
        reason[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(reason[0])));
        console.error(reason);
        return 1;
    }
    if (compiler.has_errors()) {
        print_error_diagnostics(compiler, run.command.get_error_limit());
        if (run.top_name.empty() || compiler.has_fatal_errors()) {
            console.error("Compilation produced ", compiler.error_count(), " error(s)");
            return 1;
        }
        if (!console.quiet()) {
            console.warning("Compilation produced ", compiler.error_count(), " error(s) (continuing because --top ",
                            run.top_name, " is specified; errors may be in uninstantiated modules)");
        }
    }
    console.progress("  Parse successful!");
    if (run.command.is_lint_only()) {
        if (!run.top_name.empty() && !defines_module(compiler, run.top_name)) {
            console.error("Top module '", run.top_name, "' not found in design");
            return 1;
        }
        if (!compiler.has_errors()) {
            console.progress("\nLint passed - no errors found");
            return 0;
        }
        std::cerr << "Lint failed with " << compiler.error_count() << " error(s)" << std::endl;
        return 1;
    }
    return std::nullopt;
}

StageResult convert_to_ir(CompileRun& run) {
    const Console& console = run.console;
    console.progress("\n[2/4] Converting to IR...");
    const std::vector<frontend::UnstorableStruct> unstorable =
        frontend::find_unstorable_structs(*run.compiler->get_compilation());
    for (const frontend::UnstorableStruct& found : unstorable)
        console.error(found.file, ":", found.line, ":", found.column, ": ", found.message);
    if (!unstorable.empty()) return 1;
    frontend::SlangToIrConverter converter(run.compiler->get_compilation());
    run.design = converter.convert();
    if (run.design == nullptr) {
        console.error("IR conversion failed");
        return 1;
    }
    ir::Design& design = *run.design;
    mark_protected_modules(*run.compiler, design);
    if (design.modules.empty()) {
        console.error("No modules found in design");
        return 1;
    }
    const bool top_given = !run.top_name.empty();
    if (!top_given) {
        run.top_name = select_top_module(design, run.compiler->top_module_definitions());
        console.detail("  Auto-detected top module: ", run.top_name);
    }
    if (!design.set_top_module(run.top_name)) {
        console.error("Top module '", run.top_name, "' not found in design");
        return 1;
    }
    // The simulators are named after the top module (<top>_sim, lib<top>.so, and the build's
    // <top>_sim.dir folder), and a file name holds at most 255 bytes on common file systems.
    if (run.top_name.size() > kMaxTopNameLength) {
        console.error("Top module name '", run.top_name.substr(0, 40), "...' is ", run.top_name.size(),
                      " characters long; the simulators are named after it and allow at most ", kMaxTopNameLength);
        return 1;
    }
    // Modules outside the hierarchy of a chosen top are not generated: they are never
    // simulated, and their code would only cost build time (or fail to build).
    if (top_given && !run.compiler->has_errors()) drop_unreachable_modules(run);
    if (run.compiler->has_errors()) {
        const std::size_t inside = frontend::count_errors_in_hierarchy(*run.compiler, drop_unreachable_modules(run));
        if (inside != 0) {
            console.error("Compilation produced ", inside, " error(s) in the hierarchy of top module '", run.top_name,
                          "'");
            return 1;
        }
    }
    console.progress("  IR conversion successful! Found ", design.modules.size(), " module(s)");
    return std::nullopt;
}

}  // namespace korvel::cli
