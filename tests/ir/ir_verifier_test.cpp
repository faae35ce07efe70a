/*
 * Checks IrVerifier against one small design built in memory. valid_design returns a fresh, fully
 * owned design for each test, and verify must find nothing wrong in it. The parameterized test
 * then applies one breakage from a table and expects exactly one violation, compared as text, so
 * both the wording and the reported location are fixed. Because the breakages reach into the
 * design by position (first module, first process, first statement), the order in which
 * valid_design adds things is part of its contract. Two further tests cover names that resolve in
 * less direct ways and the cap on the number of violations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ir/ir_verifier.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {
namespace {

// A small design that holds every invariant: top instantiates u_sub of sub,
// connects its ports, has a clocked process with a non-blocking assignment and a
// function call, an interface instance and a generate scope naming the child.
std::unique_ptr<Design> valid_design() {
    auto design = std::make_unique<Design>();

    // This is the body that the child's definition name resolves to. It is added to the design
    // first, and a later test depends on finding it at modules.front().
    auto sub = std::make_unique<Module>("sub");
    sub->add_signal(Signal("a", 8, SignalDirection::Input));
    sub->add_signal(Signal("y", 8, SignalDirection::Output));
    sub->add_continuous_assign({"y", "a", 8});

    auto top = std::make_unique<Module>("top");
    top->add_signal(Signal("clk", 1, SignalDirection::Input));
    top->add_signal(Signal("d", 8, SignalDirection::Input));
    top->add_signal(Signal("q", 8, SignalDirection::Output));
    // One dimension of size 4 is paired with one direction flag. Two rows break this separately:
    // ZeroSizedDimension swaps the size for 0 but keeps one entry, while DirectionsNotParallel
    // supplies two flags for the one dimension.
    Signal mem("mem", 8, SignalDirection::Internal);
    mem.set_array_dimensions({4});
    mem.dim_ascending = {true};
    top->add_signal(mem);
    // The child record carries its instance name, its definition name and its own copies of the
    // ports. ChildRecordChecked can therefore damage y here while the module sub stays intact, and
    // the expected location becomes top.u_sub.
    auto child = std::make_unique<Module>("u_sub");
    child->set_definition_name("sub");
    child->add_signal(Signal("a", 8, SignalDirection::Input));
    child->add_signal(Signal("y", 8, SignalDirection::Output));
    top->add_child_instance(std::move(child));
    // Port connections are ordinary assignments written as instance.port. Index 0 drives the
    // child's input and index 1 reads its output; the connection rows edit them by these indexes,
    // so keep the order.
    top->add_continuous_assign({"u_sub.a", "d", 8});
    top->add_continuous_assign({"q", "u_sub.y", 8});
    top->add_interface_instance("bus0", "bus_if", 0);
    GenerateScopeInfo scope;
    scope.scope_name = "blk";
    // Each entry pairs an index with the names of child instances, and those names must match
    // instances added to the same module.
    scope.children_by_index = {{0, {"u_sub"}}};
    top->add_generate_scope(scope);

    auto function = std::make_unique<Function>("twice", "int", 32);
    function->body.push_back(std::make_unique<ReturnStatement>("x * 2"));
    top->functions.push_back(std::move(function));

    auto process = std::make_unique<Process>("proc_0", ProcessKind::AlwaysFF);
    process->sensitivity.push_back({"clk", EdgeType::Posedge});
    // The if statement has to stay the first statement of the first process: two rows cast
    // body.front() to IfStatement without checking its kind.
    auto branch = std::make_unique<IfStatement>();
    branch->condition = "d != 0";
    branch->then_body.push_back(std::make_unique<NonblockingAssignment>("mem[0]", "d"));
    // A concatenation is checked element by element, with selects ignored for the lookup: here q
    // and mem must both be signals of top.
    branch->else_body.push_back(std::make_unique<NonblockingAssignment>("{q, mem[1]}", "16'h0"));
    process->body.push_back(std::move(branch));
    process->body.push_back(std::make_unique<FunctionCallStatement>("twice", std::vector<std::string>{"d"}));
    // No function, task or import of this name exists in the design, yet the design counts as
    // valid, so a $ system task needs no definition.
    process->body.push_back(std::make_unique<TaskCallStatement>("$readmemh", std::vector<std::string>{"\"f\"", "mem"}));
    top->processes.push_back(std::move(process));

    design->add_module(std::move(sub));
    design->add_module(std::move(top));
    design->interfaces.push_back(std::make_unique<Interface>("bus_if"));
    // top_of and process_of dereference design.top without a check, so this name has to match the
    // module added above.
    design->set_top_module("top");
    return design;
}

Module& top_of(Design& design) { return *design.top; }
Process& process_of(Design& design) { return *design.top->processes.front(); }

// One violation per line, and an empty string for none. Comparing this text instead of a count
// makes a failing test print every message.
std::string joined(const std::vector<IrViolation>& violations) {
    std::string out;
    for (const IrViolation& violation : violations) out += to_string(violation) + "\n";
    return out;
}

// The table below relies on this result: a row can expect exactly one violation because the
// unbroken design yields zero.
TEST(IrVerifier, ValidDesignHasNoViolations) {
    const auto design = valid_design();
    EXPECT_EQ(joined(IrVerifier().verify(*design)), "");
}

// One row of the table. The name becomes part of a GoogleTest test name, so it must be unique and
// use letters, digits or underscores.
struct BrokenCase {
    const char* name;
    std::function<void(Design&)> breakage;
    // The one violation expected, as "<where>: <what>".
    const char* expected;
};

class IrVerifierBroken : public ::testing::TestWithParam<BrokenCase> {};

// A breakage that triggers a second, follow-on violation fails here too, so each row must damage
// one invariant and leave the others intact. The ASSERT also stops the test before front() is
// called on an empty vector.
TEST_P(IrVerifierBroken, ReportsWhatAndWhere) {
    const auto design = valid_design();
    GetParam().breakage(*design);
    const std::vector<IrViolation> violations = IrVerifier().verify(*design);
    ASSERT_EQ(violations.size(), 1u) << joined(violations);
    EXPECT_EQ(to_string(violations.front()), GetParam().expected);
}

const BrokenCase kBrokenCases[] = {
    {"NoTop", [](Design& d) { d.top = nullptr; }, "design: no top module is selected"},
    {"DuplicateSignal", [](Design& d) { top_of(d).add_signal(Signal("d", 8, SignalDirection::Internal)); },
     "module top, signal d: the name is declared twice"},
    {"ZeroWidth", [](Design& d) { top_of(d).find_signal("q")->width = 0; },
     "module top, signal q: width 0 is not positive"},
    {"ZeroSizedDimension", [](Design& d) { top_of(d).find_signal("mem")->unpacked_dims = {0}; },
     "module top, signal mem: an unpacked dimension has size 0"},
    {"DirectionsNotParallel", [](Design& d) { top_of(d).find_signal("mem")->dim_ascending = {true, false}; },
     "module top, signal mem: dimension directions and unpacked dimensions differ in number"},
    {"UnknownChildDefinition", [](Design& d) { top_of(d).child_instances.front()->definition_name = "gone"; },
     "module top, instance u_sub: definition 'gone' is not a module of the design"},
    {"DuplicateInstance",
     [](Design& d) {
         // The twin has a valid definition, so that the repeated instance name is the one thing
         // left to report.
         auto twin = std::make_unique<Module>("u_sub");
         twin->set_definition_name("sub");
         top_of(d).add_child_instance(std::move(twin));
     },
     "module top, instance u_sub: the instance name is used twice"},
    {"ConnectionToMissingPort", [](Design& d) { top_of(d).continuous_assigns[0].lhs = "u_sub.b"; },
     "module top, assignment to u_sub.b: instance 'u_sub' (sub) has no port 'b'"},
    {"ConnectionFromMissingPort", [](Design& d) { top_of(d).continuous_assigns[1].rhs = "u_sub.z"; },
     "module top, assignment to q: instance 'u_sub' (sub) has no port 'z'"},
    {"AssignWithoutWidth", [](Design& d) { top_of(d).continuous_assigns[1].width = 0; },
     "module top, assignment to q: width 0 is not positive"},
    {"UnknownInterface", [](Design& d) { top_of(d).interface_instances[0].second = "axi_if"; },
     "module top, interface instance bus0: interface 'axi_if' is not in the design"},
    {"CountsNotParallel", [](Design& d) { top_of(d).interface_instance_counts.push_back(2); },
     "module top: interface instances and their element counts differ in number"},
    {"GenerateScopeNamesMissingChild",
     [](Design& d) { top_of(d).generate_scopes[0].children_by_index[0].second = {"u_other"}; },
     "module top, generate scope blk: child 'u_other' is not an instance of the module"},
    {"DuplicateProcess",
     [](Design& d) { top_of(d).processes.push_back(std::make_unique<Process>("proc_0", ProcessKind::Initial)); },
     "module top, process proc_0: the process name is used twice"},
    {"EdgeOnUnknownSignal", [](Design& d) { process_of(d).sensitivity[0].signal = "clock"; },
     "module top, process proc_0: edge on 'clock', which is not a signal of the module"},
    {"CallOfUnknownFunction",
     [](Design& d) {
         auto call = std::make_unique<FunctionCallStatement>("thrice", std::vector<std::string>{});
         call->line = 12;
         process_of(d).body.push_back(std::move(call));
     },
     "module top, process proc_0, line 12: call of 'thrice', which is not defined"},
    {"NonblockingToUnknownSignal",
     [](Design& d) {
         // Placing the assignment inside the branch shows that nested bodies are visited too. The
         // message quotes the full target r[2], although the lookup is for r.
         auto& branch = static_cast<IfStatement&>(*process_of(d).body.front());
         branch.then_body.push_back(std::make_unique<NonblockingAssignment>("r[2]", "1"));
     },
     "module top, process proc_0: non-blocking assignment to 'r[2]', which is not a signal of the module"},
    {"NonblockingToUnknownConcatElement",
     [](Design& d) {
         auto& branch = static_cast<IfStatement&>(*process_of(d).body.front());
         // q still resolves, so the message names the element w and not the whole concatenation.
         static_cast<NonblockingAssignment&>(*branch.else_body.front()).lhs = "{q, w}";
     },
     "module top, process proc_0: non-blocking assignment to 'w', which is not a signal of the module"},
    {"NullStatement", [](Design& d) { process_of(d).body.push_back(nullptr); },
     "module top, process proc_0: a body holds a null statement"},
    {"AssignmentWithoutTarget",
     [](Design& d) { top_of(d).functions[0]->body.push_back(std::make_unique<BlockingAssignment>("", "1")); },
     "module top, function twice: an assignment has no target"},
    {"DuplicateFunction",
     [](Design& d) { top_of(d).functions.push_back(std::make_unique<Function>("twice", "int", 32)); },
     "module top, function twice: the function name is used twice"},
    {"ChildRecordChecked",
     [](Design& d) { top_of(d).child_instances.front()->find_signal("y")->width = -1; },
     "module top.u_sub, signal y: width -1 is not positive"},
    {"DuplicateInterface", [](Design& d) { d.interfaces.push_back(std::make_unique<Interface>("bus_if")); },
     "design, interface bus_if: the interface name is used twice"},
};

// The generator turns each row's name into the test suffix, giving for example
// EachInvariant/IrVerifierBroken.ReportsWhatAndWhere/NoTop, which can be used as a filter.
INSTANTIATE_TEST_SUITE_P(EachInvariant, IrVerifierBroken, ::testing::ValuesIn(kBrokenCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST(IrVerifier, ResolvesNamesCodeGenerationAccepts) {
    auto design = valid_design();
    Module& top = top_of(*design);
    // Calls of package subroutines carry the package prefix; compilation-unit
    // functions and DPI imports are called by name; an edge may be on an
    // interface member; a member of another body of the same definition counts.
    auto package = std::make_unique<Package>("pkg");
    package->functions.push_back(std::make_unique<Function>("helper", "int", 32));
    // The function helper in package pkg is called below as pkg_helper: package name, underscore,
    // function name.
    design->packages.push_back(std::move(package));
    design->functions.push_back(std::make_unique<Function>("unit_task", "void", 0));
    top.dpi_imports.emplace_back("c_model", DPISubroutineKind::Task, DPIPurity::None);
    Process& process = process_of(*design);
    process.body.push_back(std::make_unique<FunctionCallStatement>("pkg_helper", std::vector<std::string>{}));
    process.body.push_back(std::make_unique<TaskCallStatement>("unit_task", std::vector<std::string>{}));
    process.body.push_back(std::make_unique<TaskCallStatement>("c_model", std::vector<std::string>{}));
    // bus_if declares no signals in this design, so the edge is accepted because bus0 names an
    // interface instance of top.
    process.sensitivity.push_back({"bus0.rst", EdgeType::Negedge});
    auto other_body = std::make_unique<Module>("top");
    other_body->add_signal(Signal("extra", 1, SignalDirection::Internal));
    // The references top and process still refer to the first body, which has no signal extra; the
    // assignment below resolves through this second body.
    design->add_module(std::move(other_body));
    process.body.push_back(std::make_unique<NonblockingAssignment>("extra", "1'b1"));
    // A child record has no interface ports of its own: the design's body of its
    // definition has them.
    Module& sub = *design->modules.front();
    sub.add_interface_port("b", "bus_if", 0);
    // The name repeats that of top's process without a violation, since process names need to be
    // unique within one module record, not across the design.
    auto child_process = std::make_unique<Process>("proc_0", ProcessKind::AlwaysFF);
    child_process->sensitivity.push_back({"b.clk", EdgeType::Posedge});
    // The target resolves through port b of the definition, while a is a signal of the child
    // record.
    child_process->body.push_back(std::make_unique<NonblockingAssignment>("b.data", "a"));
    top.child_instances.front()->processes.push_back(std::move(child_process));
    EXPECT_EQ(joined(IrVerifier().verify(*design)), "");
}

TEST(IrVerifier, StopsAtTheLimit) {
    auto design = valid_design();
    // valid_design already declares d once, so five more declarations give five duplicates, not
    // six.
    for (int i = 0; i < 5; ++i) top_of(*design).add_signal(Signal("d", 8, SignalDirection::Internal));
    // A limit of 3 cuts the five violations to three, while 0 means no limit and returns all five.
    EXPECT_EQ(IrVerifier(3).verify(*design).size(), 3u);
    EXPECT_EQ(IrVerifier(0).verify(*design).size(), 5u);
}

}  // namespace
}  // namespace korvel::ir
