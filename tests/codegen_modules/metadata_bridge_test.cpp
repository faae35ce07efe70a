// Golden text of build_ir_metadata() and register_signal_bridges().

#include <gtest/gtest.h>

#include <string>

#include "codegen/modules/module_code_generator.hpp"
#include "module_fixture.hpp"

namespace korvel::codegen {
namespace {

using namespace testing;

// The tests compare C++ source text that the generator emits for two methods of a module class;
// that text is neither compiled nor run here. One emitted method rebuilds the module's description
// as ir objects, and the other binds the class members to names below a VPI path prefix. Each test
// fills an ir::Module, asks a generator for the text, and then either compares all of it or
// searches for the fragments that carry one rule. The two texts must agree on names, since both
// list signals under their declared names while members keep the model's names.
ir::Signal with_type(ir::Signal s, ir::DataType type) {
    s.data_type = type;
    return s;
}

// The flag shows up in the metadata as a separate set_is_reg() call after the signal has been
// added, not as a constructor argument.
ir::Signal as_reg(ir::Signal s) {
    s.is_reg = true;
    return s;
}

// No definition name is set, so the class name Empty is formed from the module name and no
// set_definition_name() line is expected.
TEST(IrMetadata, EmptyModuleStillBuildsItsModule) {
    ir::Module m("empty");
    ModuleCodeGenerator gen;
    EXPECT_EQ(gen.generate_ir_metadata_method(m),
              "std::unique_ptr<korvel::ir::Module> Empty::build_ir_metadata() {\n"
              "    auto mod = std::make_unique<korvel::ir::Module>(\"empty\");\n"
              "    return mod;\n"
              "}\n");
}

// One module carries many signal shapes, two children and two generate scopes, and the whole text
// is compared. This fixes the order as well: signals first, then children, then scopes, each group
// in the order it was added.
TEST(IrMetadata, SignalsChildrenAndGenerateScopes) {
    // The module name and the definition name differ on purpose. u_core goes into the constructor
    // of the rebuilt module, while my_core names the class, MyCore, whose method is emitted.
    ir::Module m("u_core");
    m.set_definition_name("my_core");
    m.add_signal(signal("clk", 1, SignalDirection::Input));
    m.add_signal(as_reg(signal("q", 8, SignalDirection::Output)));
    m.add_signal(signal("io", 4, SignalDirection::InOut));
    // The metadata has one real type for this: a ShortReal signal is written as DataType::Real,
    // the same as the Real array below.
    m.add_signal(with_type(signal("r", 64), ir::DataType::ShortReal));
    m.add_signal(as_reg(array_signal("mem", 8, {16})));
    m.add_signal(with_type(array_signal("rv", 64, {2, 3}), ir::DataType::Real));
    // Dimension lists are written for arrays of one and two dimensions. This signal has three and
    // is expected as a plain added signal with no dimension list.
    m.add_signal(array_signal("cube", 4, {2, 2, 2}, SignalDirection::Output));
    m.add_signal(with_type(signal("text", 0), ir::DataType::String));
    // Neither this associative signal nor the string before it has a line in the expected text.
    ir::Signal assoc = signal("table", 8);
    assoc.is_associative = true;
    m.add_signal(assoc);
    m.child_instances.push_back(child("u_a", "leaf_cell"));
    m.child_instances.push_back(child("u_b", "leaf_cell"));
    // The index range may start below zero. Each entry pairs an index with its child names, and an
    // index without children, here 0, still gets its own entry with an empty list. u_a is named at
    // two indices and is written at both, so the lists are copied as given.
    ir::GenerateScopeInfo loop;
    loop.scope_name = "g";
    loop.is_array = true;
    loop.array_start = -1;
    loop.array_end = 1;
    loop.children_by_index = {{-1, {"u_a"}}, {0, {}}, {1, {"u_a", "u_b"}}};
    m.add_generate_scope(loop);
    // Only the name and the parent are set. The expected text still writes the other fields with
    // their defaults, false and 0, and leaves out index entries because there are none.
    ir::GenerateScopeInfo plain;
    plain.scope_name = "inner";
    plain.parent_scope = "g";
    m.add_generate_scope(plain);
    ModuleCodeGenerator gen;
    // The calls on find_signal() come after the matching add_signal(), because they look the
    // signal up in the module being built. Array signals are built inside their own braces, so the
    // local arr_sig can be declared again for the next one. A child first gets the description its
    // class builds and is then given its instance name, which is how two instances of LeafCell
    // become u_a and u_b.
    EXPECT_EQ(gen.generate_ir_metadata_method(m),
              "std::unique_ptr<korvel::ir::Module> MyCore::build_ir_metadata() {\n"
              "    auto mod = std::make_unique<korvel::ir::Module>(\"u_core\");\n"
              "    mod->set_definition_name(\"my_core\");\n"
              "    mod->add_signal(korvel::ir::Signal(\"clk\", 1, korvel::ir::SignalDirection::Input));\n"
              "    mod->add_signal(korvel::ir::Signal(\"q\", 8, korvel::ir::SignalDirection::Output));\n"
              "    mod->find_signal(\"q\")->set_is_reg(true);\n"
              "    mod->add_signal(korvel::ir::Signal(\"io\", 4, korvel::ir::SignalDirection::InOut));\n"
              "    mod->add_signal(korvel::ir::Signal(\"r\", 64, korvel::ir::SignalDirection::Internal));\n"
              "    mod->find_signal(\"r\")->set_data_type(korvel::ir::DataType::Real);\n"
              "    {\n"
              "        auto arr_sig = korvel::ir::Signal(\"mem\", 8, korvel::ir::SignalDirection::Internal);\n"
              "        arr_sig.set_array_dimensions({16});\n"
              "        mod->add_signal(std::move(arr_sig));\n"
              "    }\n"
              "    {\n"
              "        auto arr_sig = korvel::ir::Signal(\"rv\", 64, korvel::ir::SignalDirection::Internal);\n"
              "        arr_sig.set_array_dimensions({2, 3});\n"
              "        mod->add_signal(std::move(arr_sig));\n"
              "    }\n"
              "    mod->find_signal(\"rv\")->set_data_type(korvel::ir::DataType::Real);\n"
              "    {\n"
              "        auto arr_sig = korvel::ir::Signal(\"cube\", 4, korvel::ir::SignalDirection::Output);\n"
              "        mod->add_signal(std::move(arr_sig));\n"
              "    }\n"
              "    {\n"
              "        auto child = LeafCell::build_ir_metadata();\n"
              "        child->set_name(\"u_a\");\n"
              "        child->set_definition_name(\"leaf_cell\");\n"
              "        mod->add_child_instance(std::move(child));\n"
              "    }\n"
              "    {\n"
              "        auto child = LeafCell::build_ir_metadata();\n"
              "        child->set_name(\"u_b\");\n"
              "        child->set_definition_name(\"leaf_cell\");\n"
              "        mod->add_child_instance(std::move(child));\n"
              "    }\n"
              "    {\n"
              "        korvel::ir::GenerateScopeInfo gs;\n"
              "        gs.scope_name = \"g\";\n"
              "        gs.is_array = true;\n"
              "        gs.array_start = -1;\n"
              "        gs.array_end = 1;\n"
              "        gs.parent_scope = \"\";\n"
              "        gs.children_by_index.push_back({-1, {\"u_a\"}});\n"
              "        gs.children_by_index.push_back({0, {}});\n"
              "        gs.children_by_index.push_back({1, {\"u_a\", \"u_b\"}});\n"
              "        mod->add_generate_scope(std::move(gs));\n"
              "    }\n"
              "    {\n"
              "        korvel::ir::GenerateScopeInfo gs;\n"
              "        gs.scope_name = \"inner\";\n"
              "        gs.is_array = false;\n"
              "        gs.array_start = 0;\n"
              "        gs.array_end = 0;\n"
              "        gs.parent_scope = \"g\";\n"
              "        mod->add_generate_scope(std::move(gs));\n"
              "    }\n"
              "    return mod;\n"
              "}\n");
}

// Both modules are called cell and set no definition name, yet they count as bodies of one class.
// Text requested for the first must also list what only the second has.
TEST(IrMetadata, SignalsAndChildrenMergeOverModulesOfOneDefinition) {
    ir::Design design;
    auto first = std::make_unique<ir::Module>("cell");
    first->add_signal(signal("a", 2));
    first->child_instances.push_back(child("u0", "leaf"));
    auto second = std::make_unique<ir::Module>("cell");
    second->add_signal(signal("a", 2));
    second->add_signal(signal("b", 3));
    second->child_instances.push_back(child("u1", "leaf"));
    design.add_module(std::move(first));
    design.add_module(std::move(second));
    ModuleCodeGenerator gen;
    // Without the design the generator would see just the module it is given, and b and u1 could
    // not appear.
    gen.design = &design;
    const std::string text = gen.generate_ir_metadata_method(*design.modules[0]);
    EXPECT_NE(text.find("Signal(\"b\", 3,"), std::string::npos) << text;
    // The first and the last hit are at the same position, so the signal found in both modules is
    // not listed twice.
    EXPECT_EQ(text.find("Signal(\"a\""), text.rfind("Signal(\"a\"")) << text;
    EXPECT_LT(text.find("set_name(\"u0\")"), text.find("set_name(\"u1\")")) << text;
}

// Registrations of one of each binding kind, in merged-list order.
TEST(SignalBridge, EveryBindingKind) {
    // Each signal picks a different form of binding. Single bits and reals bind without a width,
    // wider scalars pass their width, and arrays bind element by element in loops, with one index
    // per dimension.
    ir::Module m("unit");
    m.add_signal(signal("clk", 1, SignalDirection::Input));
    // is_top is passed on only for input ports. A supply net is the exception: although this is an
    // input, its binding gets false, like outputs and internal signals.
    m.add_signal(signal("vdd", 1, SignalDirection::Input, ir::kNetSupply1));
    m.add_signal(signal("d", 100, SignalDirection::Output));
    m.add_signal(with_type(signal("r", 64, SignalDirection::Input), ir::DataType::RealTime));
    m.add_signal(array_signal("bits", 1, {3}));
    // Arrays follow the same input rule: mem passes is_top, while the internal array bits passes
    // false.
    m.add_signal(array_signal("mem", 8, {4}, SignalDirection::Input));
    m.add_signal(array_signal("g1", 1, {4, 2}));
    m.add_signal(array_signal("g8", 8, {2, 2}));
    // Three dimensions and strings have no binding, so neither cube nor name appears in the
    // expected text.
    m.add_signal(array_signal("cube", 8, {2, 2, 2}));
    m.add_signal(with_type(signal("name", 0), ir::DataType::String));
    ModuleCodeGenerator gen;
    // The three trailing parameters are marked maybe_unused because the body depends on the
    // module. Without children the depths are not read, as here, and without a suitable input port
    // is_top is not read either.
    EXPECT_EQ(gen.generate_signal_bridge_method(m),
              "void Unit::register_signal_bridges(\n"
              "    korvel::vpi::SignalBridge& bridge,\n"
              "    const std::string& vpi_prefix,\n"
              "    [[maybe_unused]] bool is_top,\n"
              "    [[maybe_unused]] int max_depth,\n"
              "    [[maybe_unused]] int current_depth) {\n"
              "    bridge.bind(vpi_prefix + \".clk\", this->clk_, is_top);\n"
              "    bridge.bind(vpi_prefix + \".vdd\", this->vdd_, false);\n"
              "    bridge.bind(vpi_prefix + \".d\", this->d_, 100, false);\n"
              "    bridge.bind(vpi_prefix + \".r\", this->r_, is_top);\n"
              "    for (uint32_t i = 0; i < 3; ++i)\n"
              "        bridge.bind_element(vpi_prefix + \".bits[\" + std::to_string(i) + \"]\", this->bits_, i, 1, false);\n"
              "    for (uint32_t i = 0; i < 4; ++i)\n"
              "        bridge.bind_element(vpi_prefix + \".mem[\" + std::to_string(i) + \"]\", this->mem_, i, 8, is_top);\n"
              "    for (uint32_t r = 0; r < 4; ++r)\n"
              "        for (uint32_t c = 0; c < 2; ++c)\n"
              "            bridge.bind_element(vpi_prefix + \".g1[\" + std::to_string(r) + \"][\" + std::to_string(c) + \"]\", this->g1_, r, c, 1, false);\n"
              "    for (uint32_t r = 0; r < 2; ++r)\n"
              "        for (uint32_t c = 0; c < 2; ++c)\n"
              "            bridge.bind_element(vpi_prefix + \".g8[\" + std::to_string(r) + \"][\" + std::to_string(c) + \"]\", this->g8_, r, c, 8, false);\n"
              "}\n");
}

// Children are registered when max_depth is negative, which means no limit, or while current_depth
// is below it. With max_depth 1, a call at depth 0 registers u1 and u2 at depth 1, where 1 < 1
// fails and the descent stops. With max_depth 0 even the first level of children is left out.
// Children always receive false for is_top, so their input ports are not bound as top-level
// inputs.
TEST(SignalBridge, ChildrenAreRegisteredBelowTheDepthLimit) {
    ir::Module m("top");
    m.child_instances.push_back(child("u1", "leaf"));
    m.child_instances.push_back(child("u2", "leaf"));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_signal_bridge_method(m);
    // The fragment starts at the end of the signature, which also shows that a module without
    // signals emits nothing before the depth check.
    EXPECT_NE(text.find("    [[maybe_unused]] int current_depth) {\n"
                        "    if (max_depth < 0 || current_depth < max_depth) {\n"
                        "        u1_.register_signal_bridges(bridge, vpi_prefix + \".u1\", false, max_depth, current_depth + 1);\n"
                        "        u2_.register_signal_bridges(bridge, vpi_prefix + \".u2\", false, max_depth, current_depth + 1);\n"
                        "    }\n"
                        "}\n"),
              std::string::npos)
        << text;
    // A module without children leaves out the whole depth check, not just the calls inside it.
    EXPECT_EQ(gen.generate_signal_bridge_method(ir::Module("leaf")).find("if (max_depth"), std::string::npos);
}

// The widths lie on both sides of 64 bits to show that nothing changes there: 8, 64 and 65 bits
// all use the form that passes the width. Only a width of one bit has a form of its own.
TEST(SignalBridge, WideScalarsOfEveryWidthAboveOneUseWideBindings) {
    ir::Module m("w");
    m.add_signal(signal("b8", 8, SignalDirection::Output));
    m.add_signal(signal("b64", 64, SignalDirection::InOut));
    m.add_signal(signal("b65", 65));
    ModuleCodeGenerator gen;
    const std::string text = gen.generate_signal_bridge_method(m);
    for (const char* expected : {"bind(vpi_prefix + \".b8\", this->b8_, 8, false);\n",
                                 "bind(vpi_prefix + \".b64\", this->b64_, 64, false);\n",
                                 "bind(vpi_prefix + \".b65\", this->b65_, 65, false);\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The closing parenthesis and semicolon matter in this search. The signature also contains
    // is_top, followed by a comma, so only its use as the last argument of a binding can match.
    EXPECT_EQ(text.find("is_top);"), std::string::npos) << "no input port here";
}

// Names are written into C string literals; quotes and backslashes of escaped
// identifiers must not end the literal early.
// A signal renamed in the model is found by VPI, and listed in the metadata, under the
// name it was declared with; the member keeps the model's name.
TEST(SignalBridge, RenamedSignalsKeepTheirDeclaredName) {
    ir::Module m("unit");
    // The model name is q_next_v and the declared name q_next. The expected binding shows both:
    // the path ends in .q_next, while the member is this->q_next_v_, the model name plus an
    // underscore.
    ir::Signal scalar = as_reg(signal("q_next_v", 8));
    scalar.declared_name = "q_next";
    m.add_signal(scalar);
    // Arrays write their names in separate text, once in the element loop and once in the arr_sig
    // block, so the rule is checked for them as well.
    ir::Signal array = array_signal("m_prev_v", 4, {2});
    array.declared_name = "m_prev";
    m.add_signal(array);
    ModuleCodeGenerator gen;
    const std::string bridge = gen.generate_signal_bridge_method(m);
    EXPECT_NE(bridge.find("bridge.bind(vpi_prefix + \".q_next\", this->q_next_v_, 8, false);"), std::string::npos)
        << bridge;
    EXPECT_NE(bridge.find("bridge.bind_element(vpi_prefix + \".m_prev[\" + std::to_string(i) + \"]\", this->m_prev_v_, i"),
              std::string::npos)
        << bridge;
    const std::string metadata = gen.generate_ir_metadata_method(m);
    EXPECT_NE(metadata.find("mod->add_signal(korvel::ir::Signal(\"q_next\", 8, "), std::string::npos) << metadata;
    // The lookup must use the same name the signal was added under. With the model name it would
    // ask for a signal that the rebuilt module does not hold.
    EXPECT_NE(metadata.find("mod->find_signal(\"q_next\")->set_is_reg(true);"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("auto arr_sig = korvel::ir::Signal(\"m_prev\", 4, "), std::string::npos) << metadata;
    // A model name written as a literal would end in _v right before the closing quote, so this
    // one search rules out both renamed signals.
    EXPECT_EQ(metadata.find("_v\""), std::string::npos) << metadata;
}

// Names pass through two levels of quoting. The module name here is the three characters m\x; the
// generated source has to contain m\\x between quotes, and this test's own literal doubles each of
// those backslashes again. Compiling the generated text gives back the original name.
TEST(NameLiterals, QuotesAndBackslashesAreEscaped) {
    ir::Module m("m\\x");
    // An unescaped quote in this name would close the generated literal after the letter a and
    // leave the rest as stray source text.
    m.add_signal(signal("a\"b", 4));
    m.child_instances.push_back(child("u\"1", "leaf"));
    ModuleCodeGenerator gen;
    const std::string metadata = gen.generate_ir_metadata_method(m);
    EXPECT_NE(metadata.find("make_unique<korvel::ir::Module>(\"m\\\\x\");"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("korvel::ir::Signal(\"a\\\"b\", 4,"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("child->set_name(\"u\\\"1\");"), std::string::npos) << metadata;
    // Paths are built from the same names, so signals and children need the same escaping here.
    // The searches cover the path literals and stop before the member name of the signal.
    const std::string bridge = gen.generate_signal_bridge_method(m);
    EXPECT_NE(bridge.find("bind(vpi_prefix + \".a\\\"b\", "), std::string::npos) << bridge;
    EXPECT_NE(bridge.find("vpi_prefix + \".u\\\"1\", false,"), std::string::npos) << bridge;
}

}  // namespace
}  // namespace korvel::codegen
