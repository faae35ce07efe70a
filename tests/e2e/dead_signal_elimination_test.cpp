// The dead-signal eliminator applied between conversion and code generation:
// the transformed design must still generate C++ that builds, and simulate
// exactly like the design compiled without the pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/compile_command.hpp"
#include "cli/compile_pipeline.hpp"
#include "cli/console.hpp"
#include "e2e_support.hpp"
#include "optimization/common_subexpr_eliminator.hpp"
#include "optimization/dead_signal_eliminator.hpp"

namespace e2e {
namespace {

using namespace korvel;

const char* const data_dir = "dead_signals";

void add_words(const std::string& text, std::set<std::string>& words) {
    std::string word;
    for (char c : text + ' ') {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
            word += c;
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
}

// The names a module's code mentions: every word of its expression texts and
// of the places they stand (which carry the assignment targets), and the
// signals of its sensitivity lists.
std::set<std::string> referenced_names(const ir::Module& module) {
    codegen::ExpressionCollector collector;
    collector.collect_from_module(module);
    std::set<std::string> words;
    for (const auto& [text, locations] : collector.expressions()) {
        add_words(text, words);
        for (const auto& location : locations) add_words(location, words);
    }
    for (const auto& process : module.processes)
        for (const auto& item : process->sensitivity) words.insert(item.signal);
    return words;
}

struct TransformedBuild {
    int exit_code = -1;
    std::uint64_t removed = 0;
    fs::path executable;
};

// Runs the compile stages in this process, with the eliminator between the
// conversion to IR and the generation of C++, and the IR check after it: the
// pass must leave a design that code generation can rely on.
TransformedBuild compile_with_elimination(const fs::path& source, const fs::path& output) {
    TransformedBuild result;
    CLI::App app;
    cli::CompileCommand command;
    command.setup(app);
    command.set_callback([&](const cli::CompileCommand& parsed) {
        const cli::Console console(false, true);
        cli::CompileSettings settings;
        settings.verify_ir = true;
        cli::CompileRun run(parsed, console, settings);
        run.sources = parsed.get_source_files();
        run.output_dir = parsed.get_output_dir();
        run.top_name = parsed.get_top_module();
        for (auto stage : {cli::parse_sources, cli::convert_to_ir}) {
            if (const auto stop = stage(run)) return result.exit_code = *stop;
        }
        codegen::DeadSignalEliminator eliminator(true);
        eliminator.set_keep_vpi_visible(false);
        for (auto& module : run.design->modules) {
            module->referenced_names = referenced_names(*module);
            result.removed += eliminator.eliminate(*module);
        }
        for (auto stage : {cli::verify_design, cli::generate_code, cli::build_simulator}) {
            if (const auto stop = stage(run)) return result.exit_code = *stop;
        }
        return result.exit_code = 0;
    });
    std::vector<std::string> args = {"--top", "dead_signals", "-o", output.string(), source.string()};
    std::reverse(args.begin(), args.end());  // CLI11 takes the arguments last first
    args.push_back("compile");
    app.parse(args);
    result.executable = output / "build" / "dead_signals_sim";
    return result;
}

class DeadSignalElimination : public testing::Test {
protected:
    static void SetUpTestSuite() {
        plain_ = std::make_unique<SharedDesign>(DesignSpec{data_dir, "dead_signals", {"dead_signals.sv"}, {}});
    }
    static void TearDownTestSuite() { plain_.reset(); }
    void SetUp() override {
        if (!plain_->skip_reason.empty()) GTEST_SKIP() << plain_->skip_reason;
        ASSERT_EQ(plain_->failure, "");
    }

    static inline std::unique_ptr<SharedDesign> plain_;
};

TEST_F(DeadSignalElimination, TransformedDesignBuildsAndSimulatesTheSame) {
    const fs::path dir = plain_->run_dir("transformed");
    const TransformedBuild build = compile_with_elimination(dir / "dead_signals.sv", dir / "obj_dir");
    ASSERT_EQ(build.exit_code, 0);
    EXPECT_EQ(build.removed, 2U);  // unused_reg and unused_net
    const std::string header = read_file(dir / "obj_dir" / "dead_signals.hpp");
    EXPECT_FALSE(has(header, "unused_reg_"));
    EXPECT_TRUE(has(header, "next_count_"));

    const RunResult expected = plain_->run_client(false, "dead_signals.script", plain_->run_dir("plain"));
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    EXPECT_TRUE(has(expected.out, "t=400 count=")) << expected.out;
    const RunResult actual = run({build.executable.string(), "--vpi-load", plain_->client.string(),
                                  "+script=" + (dir / "dead_signals.script").string()},
                                 dir);
    EXPECT_EQ(actual.exit_code, 0) << actual.err;
    EXPECT_EQ(actual.out, expected.out);
}

}  // namespace
}  // namespace e2e
