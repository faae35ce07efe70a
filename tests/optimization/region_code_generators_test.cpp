/*
 * Pins down the C++ text generated for region methods, clock domain methods and trace hook calls.
 * Most tests build a small region or domain and compare the whole returned string, so any change
 * of spacing, naming or line order shows up. One test goes further: it places the generated
 * methods in a model struct, compiles that and runs it, and the printed words show the order of
 * the calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "codegen_generators/compile_support.hpp"
#include "optimization/region_code_generators.hpp"
#include "optimization/trace_emit_generator.hpp"

using namespace korvel;
using codegen::ClockDomainEvalGenerator;
using codegen::RegionBasedCodeGenerator;

namespace {

// A template because regions and clock domains each have their own processes list. The group owns
// the new processes and keeps them in the order of the names.
template <typename Group>
void add_processes(Group& group, std::vector<std::string> names) {
    for (auto& name : names) group.processes.push_back(std::make_unique<ir::Process>(name, ir::ProcessKind::Always));
}

}  // namespace

TEST(RegionBasedCodeGenerator, MethodTextAndNames) {
    ir::Region region;
    region.name = "core";
    region.type = ir::RegionType::Sequential;
    add_processes(region, {"a", "b", "u1.p", ""});
    const RegionBasedCodeGenerator generator;
    // Level 1 indents the method by four spaces and its body by eight. A process name is copied as
    // it stands, dot included, and an empty one becomes "anonymous".
    EXPECT_EQ(generator.generate(region, 1),
              "    // Region: core (Type: Sequential)\n"
              "    void eval_region_core() {\n"
              "        eval_a();\n"
              "        eval_b();\n"
              "        eval_u1.p();\n"
              "        eval_anonymous();\n"
              "    }\n");
    EXPECT_EQ(generator.generate_declaration(region), "void eval_region_core();");
    EXPECT_EQ(RegionBasedCodeGenerator::make_method_name(""), "eval_region_anonymous");
    EXPECT_EQ(RegionBasedCodeGenerator::region_type_string(static_cast<ir::RegionType>(9)), "Unknown");
    // A negative level counts as no indent; otherwise each level adds four spaces.
    EXPECT_EQ(RegionBasedCodeGenerator::make_indent(-3), "");
    EXPECT_EQ(RegionBasedCodeGenerator::make_indent(2), "        ");
    ir::Region empty;
    // The comment line prints the empty name as it is, which leaves two spaces after the colon,
    // while the method name falls back to "anonymous". A region whose type was not set is Active.
    EXPECT_EQ(generator.generate(empty, -1),
              "// Region:  (Type: Active)\nvoid eval_region_anonymous() {\n}\n");
}

TEST(ClockDomainEvalGenerator, SanitisedNames) {
    ir::ClockDomain domain;
    domain.clock_signal = "top.clk";
    domain.edge = ir::EdgeType::BothEdges;
    add_processes(domain, {"u1.p", ""});
    const ClockDomainEvalGenerator generator;
    // The heading comment keeps the raw signal name; only identifiers are rewritten, so "top.clk"
    // becomes "top_clk" in the method name.
    EXPECT_EQ(generator.generate(domain, 0),
              "// Clock domain: top.clk (bothedges)\n"
              "void eval_clk_top_clk_bothedges() {\n"
              "    eval_u1_p();\n"
              "    eval_anonymous();\n"
              "}\n");
    domain.clock_signal = "9clk";
    domain.edge = static_cast<ir::EdgeType>(7);
    // A leading digit gets an underscore in front, which gives "_9clk". The edge value outside the
    // enum adds no word to the method name, only the separator, although edge_type_string returns
    // "unknown" for it.
    EXPECT_EQ(generator.generate_declaration(domain), "void eval_clk__9clk_();");
    EXPECT_EQ(ClockDomainEvalGenerator::edge_type_string(domain.edge), "unknown");
    // Replacement works byte by byte: the two-byte UTF-8 letter at the end turns into two
    // underscores.
    EXPECT_EQ(ClockDomainEvalGenerator::sanitize_identifier("a[1] b\xc3\xa9"), "a_1__b__");
    EXPECT_EQ(ClockDomainEvalGenerator::sanitize_identifier(""), "anonymous");
}

// The generated methods are members of a model class: compiled into one and
// run, each calls its group's process methods in order.
TEST(RegionAndClockDomainMethods, CompileAndCallTheProcessesInOrder) {
    ir::Region region;
    region.name = "comb";
    add_processes(region, {"first", "second"});
    ir::ClockDomain domain;
    domain.clock_signal = "clk";
    // The reverse of the region's order, so the output shows that calls follow the list. The edge
    // is left at its default, which names the method eval_clk_clk_posedge.
    add_processes(domain, {"second", "first"});
    const std::string program =
        "#include <cstdio>\n"
        "struct Model {\n"
        "    void eval_first() { std::printf(\"first \"); }\n"
        "    void eval_second() { std::printf(\"second \"); }\n" +
        RegionBasedCodeGenerator().generate(region, 1) + ClockDomainEvalGenerator().generate(domain, 1) +
        "};\n"
        "int main() { Model m; m.eval_region_comb(); m.eval_clk_clk_posedge(); return 0; }\n";
    // The process id keeps test processes running at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("korvel_region_gen_" + std::to_string(::getpid()));
    korvel::testing::write_text(dir / "main.cpp", program);
    const auto result = korvel::testing::build_and_run(dir, {"main.cpp"});
    // Removed before the assertions, since a failed ASSERT leaves the test at once; the log and
    // the output are already held in the result.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(result.built) << result.build_log;
    EXPECT_EQ(result.output, "first second second first ");
}

TEST(TraceEmitGenerator, TextsAndEmptyCases) {
    const codegen::TraceEmitGenerator on(true);
    EXPECT_EQ(on.generate_trace_call("q", 8), "trace_hook_->invoke_value_change(\"q\", 8, nullptr, nullptr);");
    EXPECT_EQ(on.generate_trace_call_with_values("q", 8, "q_prev_", "q_"),
              "trace_hook_->invoke_value_change(\"q\", 8, &q_prev_, &q_);");
    // A width of 0 still gives a call here and in the form with values; only the plain
    // generate_trace_call returns an empty string for it.
    EXPECT_EQ(on.generate_conditional_trace_call("q", 0),
              "if (trace_enabled_) { trace_hook_->invoke_value_change(\"q\", 0, nullptr, nullptr); }");
    EXPECT_EQ(on.generate_trace_call("q", 0), "");
    EXPECT_EQ(on.generate_trace_call_with_values("q", 0, "a", "b"),
              "trace_hook_->invoke_value_change(\"q\", 0, &a, &b);");
    // An empty signal name gives empty text in all three forms, whatever the width.
    for (const auto& text : {on.generate_trace_call("", 8), on.generate_trace_call_with_values("", 8, "a", "b"),
                             on.generate_conditional_trace_call("", 8)})
        EXPECT_EQ(text, "");
    EXPECT_EQ(on.generate_trace_hook_declaration(), "korvel::kernel::TraceHookManager* trace_hook_ = nullptr;");
    EXPECT_EQ(on.generate_trace_enable_flag_declaration(), "bool trace_enabled_ = false;");

    // Switched off, the generator returns empty text for the declarations as well as the calls, so
    // generated code refers to no undeclared member.
    const codegen::TraceEmitGenerator off(false);
    for (const auto& text : {off.generate_trace_call("q", 8), off.generate_trace_call_with_values("q", 8, "a", "b"),
                             off.generate_conditional_trace_call("q", 8), off.generate_trace_hook_declaration(),
                             off.generate_trace_enable_flag_declaration()})
        EXPECT_EQ(text, "");
}
