// Register detection, next-state buffers, commit_registers() and
// initialize_next_buffers().

#include <gtest/gtest.h>

#include "codegen/modules/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// The shared opening of the expected method text. Each test appends its own body lines and the
// closing brace, and the comparison is exact, so spaces and line breaks count.
const std::string kCommitHead =
    "    /**\n"
    "     * @brief Commit nonblocking assignments at end of time step\n"
    "     *\n"
    "     * IEEE 1800-2023 Section 10.4.2: Copies _next_ buffers to current state.\n"
    "     */\n"
    "    void commit_registers() {\n";
// The counterpart for the method that loads the buffers, used in the same way as kCommitHead.
const std::string kInitHead =
    "    /**\n"
    "     * @brief Initialize next-state buffers with current values\n"
    "     *\n"
    "     * Called at initialization to ensure _next_ buffers have valid values.\n"
    "     */\n"
    "    void initialize_next_buffers() {\n";

// Copies the names out of the returned pointers and keeps their order, so a test can check the
// order as well as the selection.
std::vector<std::string> register_names(const ir::Module& m) {
    std::vector<std::string> names;
    for (const ir::Signal* s : ModuleCodeGenerator::get_register_signals(m)) names.push_back(s->name);
    return names;
}

// Puts one signal in each situation that decides whether it is a register. A nonblocking write
// counts wherever it stands, and the is_reg flag counts without any write; a blocking write does
// not count, even under a clock.
TEST(Registers, OnlyNonblockingTargetsAndRegFlagsAreRegisters) {
    ir::Module m("m");
    m.add_signal(signal("q", 1, SignalDirection::Output));
    m.add_signal(signal("y", 1, SignalDirection::Output));
    m.add_signal(signal("b", 1));
    m.add_signal(signal("flagged", 2));
    // This marks "flagged", the signal added just before, which nothing in the module assigns. Its
    // place in the expected list therefore comes from the flag alone.
    m.signals.back().is_reg = true;
    m.add_signal(signal("hi", 4));
    m.add_signal(signal("lo", 4));
    m.add_signal(signal("f", 4));
    add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("q", "d"));
    // The process is clocked but the write is blocking, so b must stay out of the list.
    add_process(m, "ff2", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(blocking("b", "d"));
    add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(blocking("y", "a"));
    auto& branch = add_process(m, "nested", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    auto cond = std::make_unique<ir::IfStatement>();
    // The write hides in the else branch of an if and its target is a concatenation with a part
    // select, so both hi and lo have to be found inside it.
    cond->else_body.push_back(nba("{hi, lo[3:0]}", "x"));
    branch.body.push_back(std::move(cond));
    auto task = std::make_unique<ir::Function>("t", "void", 0);
    // No statement calls this task, yet its nonblocking write is enough to make f a register.
    task->body.push_back(nba("f", "1"));
    m.functions.push_back(std::move(task));
    // The names come in the order in which the signals were declared.
    EXPECT_EQ(register_names(m), (std::vector<std::string>{"q", "flagged", "hi", "lo", "f"}));

    ModuleCodeGenerator gen;
    // A one-bit register is buffered as Logic4, a wider one as Value4 with its width as the first
    // constructor argument. The signals y and b get no buffer.
    EXPECT_EQ(gen.generate_next_buffer_declarations(m),
              "    core::NextStateValue<core::Logic4> q_next_{core::Logic4State::ZERO};  // next-state buffer, "
              "committed when written\n"
              "    core::NextStateValue<core::Value4> flagged_next_{2, 0ULL};  // next-state buffer [1:0], committed "
              "when written\n"
              "    core::NextStateValue<core::Value4> hi_next_{4, 0ULL};  // next-state buffer [3:0], committed when "
              "written\n"
              "    core::NextStateValue<core::Value4> lo_next_{4, 0ULL};  // next-state buffer [3:0], committed when "
              "written\n"
              "    core::NextStateValue<core::Value4> f_next_{4, 0ULL};  // next-state buffer [3:0], committed when "
              "written\n");
}

TEST(Registers, CommitAndInitializeWalkEveryBuffer) {
    ir::Module m("m");
    m.add_signal(signal("q", 1, SignalDirection::Output));
    m.add_signal(signal("y", 1, SignalDirection::Output));
    add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("q", "d"));
    // The signal y is written in a combinational process with a blocking assignment, so neither
    // method may contain a line for it.
    add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(blocking("y", "a"));
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_commit_registers_method(m), kCommitHead + "        q_next_.commit_to(q_);\n    }\n");
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(m), kInitHead + "        q_next_.load_from(q_);\n    }\n");
}

// Variables written both by non-blocking writes of some bits and by blocking
// writes (assignments, task arguments) get buffers that remember the bits written;
// every other buffer keeps its usual form.
TEST(Registers, BitWritesMeetingBlockingWritesGetBitBuffers) {
    ir::Module m("m");
    for (const char* name : {"w", "v", "x", "t", "c"}) m.add_signal(signal(name, 8));
    m.add_signal(signal("one", 1));
    for (const char* name : {"mem", "whole", "element"}) m.add_signal(array_signal(name, 8, {4}));
    m.add_signal(array_signal("grid", 8, {2, 2}));
    m.add_signal(array_signal("cube", 8, {2, 3, 4}));
    m.add_signal(array_signal("rows", 8, {2, 2}));
    auto& ff = add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    // These nonblocking targets are paired by name with the blocking ones below. The part select
    // of w calls for a buffer that records bits, while x is written whole and keeps the plain
    // form. The signal one has a single bit, so one[0] already covers it. The array whole is
    // written both by part of an element and as a whole, which brings it back to the plain array
    // buffer.
    for (const char* target : {"w[3:0]", "v[3:0]", "x", "t[7]", "{c[1:0], one}", "one[0]", "mem[i][3:0]",
                               "whole[i][3:0]", "whole", "element[i]", "grid[0][1][2]", "cube[i][1][j]", "rows[i]"})
        ff.body.push_back(nba(target, "d"));
    // The signal v is missing here, so its part select meets no blocking write and its buffer
    // stays plain; t is missing too, but is passed to a task below.
    for (const char* target : {"w", "x", "c", "one", "mem[j]", "whole[j]", "element[j]", "grid[0][0]", "cube[1][2][3]", "rows[j][0]"})
        ff.body.push_back(blocking(target, "d"));
    // The task put is not defined in the module, so naming t as an argument is enough to count as
    // a blocking write of it. Together with the nonblocking write of t[7], this gives t a bit
    // buffer.
    ff.body.push_back(std::make_unique<ir::TaskCallStatement>("put", std::vector<std::string>{"a", "t"}));
    const std::string declarations = ModuleCodeGenerator().generate_next_buffer_declarations(m);
    // Each entry is the beginning of a declaration, and the trailing comments of the generated
    // lines are not compared. The arrays cube and rows show the difference in depth: cube is
    // written below its first dimension and gets nested bit buffers, whereas rows is written one
    // whole row at a time and keeps the plain array form.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"w", "core::NextStateBits<core::Value4> w_next_{8, 0ULL};"},
        {"v", "core::NextStateValue<core::Value4> v_next_{8, 0ULL};"},
        {"x", "core::NextStateValue<core::Value4> x_next_{8, 0ULL};"},
        {"t", "core::NextStateBits<core::Value4> t_next_{8, 0ULL};"},
        {"c", "core::NextStateBits<core::Value4> c_next_{8, 0ULL};"},
        {"one", "core::NextStateValue<core::Logic4> one_next_"},
        {"mem", "core::NextStateBitsArray mem_next_{8, 4UL};"},
        {"whole", "core::NextStateArray<SvArray> whole_next_{8, 4UL};"},
        {"element", "core::NextStateArray<SvArray> element_next_{8, 4UL};"},
        {"grid", "core::NextStateBitsSubarrays<core::NextStateBitsArray> grid_next_{8, 2UL, 2UL};"},
        {"cube", "core::NextStateBitsSubarrays<core::NextStateBitsSubarrays<core::NextStateBitsArray>> cube_next_{8, "
                 "2UL, 3UL, 4UL};"},
        {"rows", "core::NextStateArray<std::vector<std::vector<core::Value4>>> rows_next_"},
    };
    for (const auto& [name, declaration] : expected)
        EXPECT_NE(declarations.find("    " + declaration), std::string::npos) << name << "\n" << declarations;
    // The commit and the initialisation go through the buffers' own methods; a
    // plain buffer of at most 64 bits commits as words.
    const std::string commit = ModuleCodeGenerator().generate_commit_registers_method(m);
    EXPECT_NE(commit.find("w_next_.commit_to(w_);"), std::string::npos);
    // The buffer of v is plain and 8 bits wide, so it takes the narrow commit. The buffer of w has
    // the same width but records bits, and goes through commit_to.
    EXPECT_NE(commit.find("v_next_.commit_narrow_to(v_);"), std::string::npos) << commit;
    EXPECT_NE(commit.find("one_next_.commit_to(one_);"), std::string::npos) << commit;
    EXPECT_NE(commit.find("mem_next_.commit_to(mem_);"), std::string::npos);
}

// Array buffers record the elements that nonblocking assignments write, and the
// commit copies only those; variable buffers are committed only when written.
TEST(Registers, BufferShapesFollowTheSignal) {
    struct Case {
        ir::Signal signal;
        // The complete expected text, with its trailing comment and line break, since the
        // comparison is for equality.
        std::string declaration;
        // The commit statement without its indentation, which the test adds.
        std::string commit;
    };
    const std::vector<Case> cases = {
        {array_signal("mem", 8, {16}),
         "    core::NextStateArray<SvArray> mem_next_{8, 16UL};  // next-state buffer [7:0] [0:15], commits written "
         "elements\n",
         "mem_next_.commit_to(mem_);\n"},
        {array_signal("bits", 1, {4}),
         "    core::NextStateArray<std::vector<core::Logic4>> bits_next_{std::vector<core::Logic4>(4, "
         "core::Logic4(core::Logic4State::ZERO))};  // next-state buffer [0:0] [0:3], commits written elements\n",
         "bits_next_.commit_to(bits_);\n"},
        {array_signal("grid", 8, {2, 3}),
         "    core::NextStateArray<std::vector<std::vector<core::Value4>>> grid_next_{"
         "std::vector<std::vector<core::Value4>>(2, std::vector<core::Value4>(3, core::Value4(8, 0ULL)))};  "
         "// next-state buffer [7:0] [0:1] [0:2], commits written elements\n",
         "grid_next_.commit_to(grid_);\n"},
        {[] {
             // A real is recognised by its data type; despite the width of 64 it is buffered as a
             // double and not as a Value4.
             ir::Signal s = signal("r", 64);
             s.data_type = ir::DataType::Real;
             return s;
         }(),
         "    core::NextStateValue<double> r_next_{0.0};  // next-state buffer real, committed when written\n",
         "r_next_.commit_to(r_);\n"},
    };
    ModuleCodeGenerator gen;
    // A fresh module for each case keeps the expected text down to a single buffer.
    for (const auto& c : cases) {
        const std::string& name = c.signal.name;
        ir::Module m("m");
        m.add_signal(c.signal);
        // The indexed target serves all the shapes, since the point here is that the name before
        // the bracket becomes a register.
        add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba(name + "[i]", "d"));
        EXPECT_EQ(gen.generate_next_buffer_declarations(m), c.declaration) << name;
        EXPECT_EQ(gen.generate_commit_registers_method(m), kCommitHead + "        " + c.commit + "    }\n") << name;
        // Loading has the same form for all these shapes, so it is built from the name and not
        // stored in the case.
        const std::string load = name + "_next_.load_from(" + name + "_);\n";
        EXPECT_EQ(gen.generate_initialize_next_buffers_method(m), kInitHead + "        " + load + "    }\n") << name;
    }
}

// Interface members are copied member by member from the modules that use the
// interface, so their array buffers stay plain.
TEST(Registers, InterfaceArrayBuffersArePlain) {
    ir::Module m("bus");
    // The module has no process, so this flag is what makes fifo a register.
    m.is_interface = true;
    m.add_signal(array_signal("fifo", 8, {4}));
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_next_buffer_declarations(m),
              "    SvArray fifo_next_{8, 4UL};  // next-state buffer [7:0] [0:3]\n");
    // The buffer is a bare SvArray that keeps no record of written elements, so the commit is a
    // plain assignment of the whole array.
    EXPECT_EQ(gen.generate_commit_registers_method(m), kCommitHead + "        fifo_ = fifo_next_;\n    }\n");
}

TEST(Registers, InternalNextSignalServesAsTheBuffer) {
    ir::Module m("m");
    m.add_signal(signal("q", 4, SignalDirection::Output));
    // This internal signal already has the name that the buffer of q would get. The generator must
    // not declare a second q_next_, and the commit copies the existing member into q_.
    m.add_signal(signal("q_next", 4));
    add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("q", "q_next"));
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_next_buffer_declarations(m), "");
    EXPECT_EQ(gen.generate_commit_registers_method(m), kCommitHead + "        q_ = q_next_;\n    }\n");
}

TEST(Registers, InterfaceBodyRegistersEverySignal) {
    ir::Module m("bus");
    m.is_interface = true;
    m.add_signal(signal("data", 8));
    m.add_signal(signal("valid", 1));
    // No statement writes data or valid; both count as registers because the module is an
    // interface.
    EXPECT_EQ(register_names(m), (std::vector<std::string>{"data", "valid"}));
    ModuleCodeGenerator gen;
    const std::string header = gen.generate_header(m);
    // A member's buffer commits only when written: the interface's routines write
    // members blocking, and a stale buffer must not undo that at the commit.
    EXPECT_NE(header.find("\n    // Register next-state buffers (public for interface access)\n"
                          "    core::NextStateValue<core::Value4> data_next_{8, 0ULL};  // next-state buffer [7:0], "
                          "committed when written\n"
                          "    core::NextStateValue<core::Logic4> valid_next_{core::Logic4State::ZERO};  // "
                          "next-state buffer, committed when written\n"
                          "\nprivate:\n"),
              std::string::npos)
        << header;
    EXPECT_EQ(gen.generate_commit_registers_method(m),
              kCommitHead + "        data_next_.commit_to(data_);\n        valid_next_.commit_to(valid_);\n    }\n");
}

TEST(Registers, LeafWithoutStateHasNoBufferMethods) {
    ir::Module m("m");
    m.add_signal(signal("y", 1, SignalDirection::Output));
    add_process(m, "comb", ir::ProcessKind::AlwaysComb).body.push_back(blocking("y", "a"));
    ModuleCodeGenerator gen;
    // With no registers and no children the method is left out altogether, which is not the same
    // as a method with an empty body.
    EXPECT_EQ(gen.generate_commit_registers_method(m), "");
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(m), "");
}

TEST(Registers, ChildrenAreCommittedThroughTheirDefinitions) {
    // Child instance objects carry only their names; the design holds the bodies.
    ir::Design design;
    auto top = std::make_unique<ir::Module>("top");
    top->child_instances.push_back(child("u_cnt", "counter"));
    top->child_instances.push_back(child("u_comb", "comb_only"));
    top->child_instances.push_back(child("u_ff", "ff_no_regs"));
    // The reference is taken before the pointer is moved into the design. The module itself stays
    // where it is on the heap, so the reference remains valid.
    const ir::Module& top_ref = *top;
    design.add_module(std::move(top));
    design.add_module(counter_module());
    auto comb = std::make_unique<ir::Module>("comb_only");
    // This child has no clocked process at all, whereas ff_no_regs below is clocked but writes its
    // signal blocking. Neither may receive a call from the parent.
    add_process(*comb, "c", ir::ProcessKind::AlwaysComb).body.push_back(blocking("y", "a"));
    design.add_module(std::move(comb));
    auto ff = std::make_unique<ir::Module>("ff_no_regs");
    add_process(*ff, "f", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(blocking("y", "a"));
    design.add_module(std::move(ff));

    ModuleCodeGenerator gen;
    gen.design = &design;
    // Of the three children, counter alone has a nonblocking write, so u_cnt_ is the one instance
    // that is called.
    EXPECT_EQ(gen.generate_commit_registers_method(top_ref), kCommitHead + "        u_cnt_.commit_registers();\n    }\n");
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(top_ref),
              kInitHead + "        u_cnt_.initialize_next_buffers();\n    }\n");

    // A parent whose only child is clocked but holds no register still gets the
    // method, without a call into the child.
    ir::Module parent("parent");
    // The parent itself is not added to the design; the design is needed to look up the child's
    // definition.
    parent.child_instances.push_back(child("u_ff", "ff_no_regs"));
    EXPECT_EQ(gen.generate_commit_registers_method(parent), kCommitHead + "    }\n");
}

TEST(Registers, InterfacePortMembersWrittenThroughTheModport) {
    ir::Design design;
    auto iface = std::make_unique<ir::Interface>("bus");
    iface->signals.push_back(signal("data", 8));
    iface->signals.push_back(signal("ready", 1));
    auto master = std::make_unique<ir::Modport>("master");
    // Each pair is a member name and its direction. A member marked 1 can be written through the
    // modport and is committed, one marked 0 is not.
    master->ports = {{"data", 1}, {"ready", 0}};
    auto slave = std::make_unique<ir::Modport>("slave");
    slave->ports = {{"data", 0}, {"ready", 1}};
    iface->modports.push_back(std::move(master));
    iface->modports.push_back(std::move(slave));
    design.interfaces.push_back(std::move(iface));

    // The bare interface type puts no restriction on directions, so it behaves like the master
    // view. The slave view has data as an input, so its commit body stays empty although the
    // process assigns p.data.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bus", "        p_.data_ = p_.data_next_;\n"},
        {"bus.master", "        p_.data_ = p_.data_next_;\n"},
        {"bus.slave", ""},
    };
    ModuleCodeGenerator gen;
    gen.design = &design;
    for (const auto& [type, lines] : cases) {
        ir::Module m("m");
        m.add_interface_port("p", type, 0);
        add_process(m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("p.data", "d"));
        EXPECT_EQ(gen.generate_commit_registers_method(m), kCommitHead + lines + "    }\n") << type;
    }

    ir::Module arrays("m");
    // The design knows no interface of this name, so no member can be listed and the work is
    // handed to the elements. The size 4 makes the port an array and produces the loop; the size 0
    // used above means a single port.
    arrays.add_interface_port("ports", "unknown_if", 4);
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(arrays),
              kInitHead +
                  "        for (uint32_t __i = 0; __i < 4; ++__i) {\n"
                  "            ports_[__i].initialize_next_buffers();\n"
                  "        }\n"
                  "    }\n");
}

// A module writing members of an interface it instantiates itself commits them; an
// instance it does not write is left alone, and a parent commits such a module.
TEST(Registers, OwnInterfaceInstanceMembersWrittenByTheModule) {
    ir::Design design;
    auto iface = std::make_unique<ir::Interface>("bus");
    iface->signals.push_back(signal("data", 8));
    iface->signals.push_back(signal("kept", 4));
    design.interfaces.push_back(std::move(iface));
    auto m = std::make_unique<ir::Module>("m");
    // Two instances of the same interface: b is written below and idle is not, so idle must not
    // appear in either method.
    m->add_interface_instance("b", "bus", 0);
    m->add_interface_instance("idle", "bus", 0);
    add_process(*m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("b.kept", "d"));
    const ir::Module& writer = *m;
    design.add_module(std::move(m));
    auto top = std::make_unique<ir::Module>("top");
    top->child_instances.push_back(child("u", "m"));
    const ir::Module& top_ref = *top;
    design.add_module(std::move(top));
    ModuleCodeGenerator gen;
    gen.design = &design;
    // The design has the interface's signal list but no module with its body, and the member is
    // copied by plain assignment. The signal data gets no line because the process writes kept
    // alone.
    EXPECT_EQ(gen.generate_commit_registers_method(writer), kCommitHead + "        b_.kept_ = b_.kept_next_;\n    }\n");
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(writer),
              kInitHead + "        b_.kept_next_ = b_.kept_;\n    }\n");
    // The module m has no registers among its own signals; the write into its interface instance
    // is what makes the parent call it.
    EXPECT_EQ(gen.generate_commit_registers_method(top_ref), kCommitHead + "        u_.commit_registers();\n    }\n");
}

// Members of an interface instance or port commit in the form the interface's
// class gives their buffers: variables only when written, arrays whole.
TEST(Registers, InterfaceMembersCommitInTheFormOfTheirBuffers) {
    ir::Design design;
    auto iface = std::make_unique<ir::Interface>("bus");
    iface->signals.push_back(signal("data", 8));
    iface->signals.push_back(array_signal("fifo", 8, {4}));
    design.interfaces.push_back(std::move(iface));
    // With this body in the design, the form of the members' buffers is known. That is why data
    // below is committed through commit_to, while the array fifo is copied whole.
    auto body = std::make_unique<ir::Module>("bus");
    body->is_interface = true;
    body->add_signal(signal("data", 8));
    body->add_signal(array_signal("fifo", 8, {4}));
    design.add_module(std::move(body));
    auto m = std::make_unique<ir::Module>("m");
    m->add_interface_instance("b", "bus", 0);
    m->add_interface_port("p", "bus", 0);
    auto& ff = add_process(*m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")});
    for (const char* target : {"b.data", "b.fifo[i]", "p.data", "p.fifo[i]"}) ff.body.push_back(nba(target, "d"));
    const ir::Module& writer = *m;
    design.add_module(std::move(m));
    ModuleCodeGenerator gen;
    gen.design = &design;
    // The lines for the port p come before those for the instance b, although b was added to the
    // module first.
    EXPECT_EQ(gen.generate_commit_registers_method(writer),
              kCommitHead +
                  "        p_.data_next_.commit_to(p_.data_);\n        p_.fifo_ = p_.fifo_next_;\n"
                  "        b_.data_next_.commit_to(b_.data_);\n        b_.fifo_ = b_.fifo_next_;\n    }\n");
    EXPECT_EQ(gen.generate_initialize_next_buffers_method(writer),
              kInitHead +
                  "        p_.data_next_.load_from(p_.data_);\n        p_.fifo_next_ = p_.fifo_;\n"
                  "        b_.data_next_.load_from(b_.data_);\n        b_.fifo_next_ = b_.fifo_;\n    }\n");
}

// A routine called through an interface port runs on the port's copy: the
// members it writes non-blocking are committed there, whatever the modport
// says of them (imported routines may write members it lists as inputs or not
// at all), and the module is committed by its parent.
TEST(Registers, InterfacePortMembersWrittenByRoutinesCalledThroughIt) {
    ir::Design design;
    auto iface = std::make_unique<ir::Interface>("bus");
    iface->signals.push_back(signal("data", 8));
    iface->signals.push_back(signal("late", 8));
    auto user = std::make_unique<ir::Modport>("user");
    // The modport lists data as an input and does not mention late, so neither would be committed
    // on the strength of its direction.
    user->ports = {{"data", 0}};
    iface->modports.push_back(std::move(user));
    design.interfaces.push_back(std::move(iface));
    auto body = std::make_unique<ir::Module>("bus");
    body->is_interface = true;
    body->add_signal(signal("data", 8));
    body->add_signal(signal("late", 8));
    auto post = std::make_unique<ir::Function>("post", "void", 0);
    // The routine writes late nonblocking and data blocking, so late is the one member with
    // something to commit.
    post->body.push_back(nba("late", "d"));
    post->body.push_back(blocking("data", "d"));
    body->functions.push_back(std::move(post));
    design.add_module(std::move(body));
    for (const char* type : {"bus.user", "bus"}) {
        // For the plain type "bus", index 3 is the terminating null character, so the test is
        // still within the string. The two types must give different module names because both
        // callers end up in the same design.
        auto m = std::make_unique<ir::Module>(std::string("m_") + (type[3] == '.' ? "user" : "plain"));
        m->add_interface_port("p", type, 0);
        add_process(*m, "ff", ir::ProcessKind::AlwaysFF, {posedge("clk")})
            .body.push_back(std::make_unique<ir::TaskCallStatement>("p.post", std::vector<std::string>{"d"}));
        const ir::Module& caller = *m;
        design.add_module(std::move(m));
        auto top = std::make_unique<ir::Module>(std::string("top_") + caller.name);
        top->child_instances.push_back(child("u", caller.name));
        const ir::Module& top_ref = *top;
        design.add_module(std::move(top));
        ModuleCodeGenerator gen;
        gen.design = &design;
        EXPECT_EQ(gen.generate_commit_registers_method(caller),
                  kCommitHead + "        p_.late_next_.commit_to(p_.late_);\n    }\n")
            << type;
        // The caller has neither signals nor nonblocking assignments of its own, so the call from
        // its parent depends on the routine that it runs through the port.
        EXPECT_EQ(gen.generate_commit_registers_method(top_ref),
                  kCommitHead + "        u_.commit_registers();\n    }\n")
            << type;
    }
}

// Two bodies share the definition name worker, and asking for the method of the first must cover
// the registers of both.
TEST(Registers, BodiesOfOneDefinitionAreMerged) {
    ir::Design design;
    auto a = std::make_unique<ir::Module>("u0");
    a->set_definition_name("worker");
    a->add_signal(signal("x", 1));
    a->add_signal(signal("w", 8));
    add_process(*a, "f", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("x", "d"));
    add_process(*a, "h", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("w", "d"));
    auto b = std::make_unique<ir::Module>("u1");
    b->set_definition_name("worker");
    b->add_signal(signal("y", 2));
    b->add_signal(signal("x", 1));
    b->add_signal(signal("w", 70));  // wider in this body: its commit keeps the width test
    add_process(*b, "f", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("y", "d"));
    add_process(*b, "g", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("x", "d"));
    add_process(*b, "h", ir::ProcessKind::AlwaysFF, {posedge("clk")}).body.push_back(nba("w", "d"));
    const ir::Module& first = *a;
    design.add_module(std::move(a));
    design.add_module(std::move(b));
    ModuleCodeGenerator gen;
    gen.design = &design;
    // The registers of the first body come first, then those that the second one adds, without
    // repeating x or w. The signal w is 8 bits wide in one body and 70 in the other, so it cannot
    // take the narrow commit; y is 2 bits wide in the one body that has it, and does.
    EXPECT_EQ(gen.generate_commit_registers_method(first),
              kCommitHead + "        x_next_.commit_to(x_);\n        w_next_.commit_to(w_);\n" +
                  "        y_next_.commit_narrow_to(y_);\n    }\n");
}

}  // namespace
}  // namespace korvel::codegen
