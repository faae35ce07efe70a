/*
 * Pins the basic facts of the smaller IR records: the numeric codes of the enumerations, the
 * defaults a new record starts with, what the constructors and setters fill in, and what survives
 * a copy or move. The tests share no state. Several compare a named constant or enumerator with a
 * literal number on purpose, so that a change of value fails even where all users of the name
 * would still compile.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

// Inserting or reordering enumerators would shift these numbers without any compile error, and
// data that holds the codes would then be read differently. DataType is not contiguous: it goes
// from 0 for Integral straight to 10 for Real, so it cannot serve as a dense array index.
TEST(EnumerationTest, ValuesMatchTheStoredCodes) {
    EXPECT_EQ(static_cast<std::int32_t>(SignalDirection::Input), 0);
    EXPECT_EQ(static_cast<std::int32_t>(SignalDirection::Output), 1);
    EXPECT_EQ(static_cast<std::int32_t>(SignalDirection::InOut), 2);
    EXPECT_EQ(static_cast<std::int32_t>(SignalDirection::Internal), 3);
    EXPECT_EQ(static_cast<std::int32_t>(DataType::Integral), 0);
    EXPECT_EQ(static_cast<std::int32_t>(DataType::Real), 10);
    EXPECT_EQ(static_cast<std::int32_t>(DataType::ShortReal), 11);
    EXPECT_EQ(static_cast<std::int32_t>(DataType::RealTime), 12);
    EXPECT_EQ(static_cast<std::int32_t>(DataType::String), 13);
    EXPECT_EQ(static_cast<std::int32_t>(EdgeType::Level), 0);
    EXPECT_EQ(static_cast<std::int32_t>(EdgeType::Posedge), 1);
    EXPECT_EQ(static_cast<std::int32_t>(EdgeType::Negedge), 2);
    EXPECT_EQ(static_cast<std::int32_t>(EdgeType::BothEdges), 3);
    EXPECT_EQ(static_cast<std::int32_t>(ProcessKind::Initial), 0);
    EXPECT_EQ(static_cast<std::int32_t>(ProcessKind::Always), 1);
    EXPECT_EQ(static_cast<std::int32_t>(ProcessKind::AlwaysComb), 2);
    EXPECT_EQ(static_cast<std::int32_t>(ProcessKind::AlwaysFF), 3);
    EXPECT_EQ(static_cast<std::int32_t>(ProcessKind::AlwaysLatch), 4);
    EXPECT_EQ(static_cast<std::int32_t>(DPIPurity::None), 0);
    EXPECT_EQ(static_cast<std::int32_t>(DPIPurity::Pure), 1);
    EXPECT_EQ(static_cast<std::int32_t>(DPIPurity::Context), 2);
    EXPECT_EQ(static_cast<std::int32_t>(DPISubroutineKind::Function), 0);
    EXPECT_EQ(static_cast<std::int32_t>(DPISubroutineKind::Task), 1);
    // Both enumerations must take four bytes; choosing a smaller underlying type would change the
    // layout of records that contain them.
    EXPECT_EQ(sizeof(SignalDirection), 4u);
    EXPECT_EQ(sizeof(StatementKind), 4u);
}

// String is the case to watch: its code, 13, directly follows the three floating kinds 10 to 12,
// so a test such as "at least 10" would wrongly include it.
TEST(EnumerationTest, AllThreeFloatingKindsCountAsFloating) {
    EXPECT_TRUE(is_floating(DataType::Real));
    EXPECT_TRUE(is_floating(DataType::ShortReal));
    EXPECT_TRUE(is_floating(DataType::RealTime));
    EXPECT_FALSE(is_floating(DataType::Integral));
    EXPECT_FALSE(is_floating(DataType::String));
}

// Empty dimension lists describe a signal that is not an array, and the two lists start out
// equally long, as IrVerifier requires.
TEST(SignalTest, ConstructorSetsThreeFieldsAndDefaultsTheRest) {
    Signal signal("bus", 32, SignalDirection::InOut);
    EXPECT_EQ(signal.name, "bus");
    EXPECT_EQ(signal.width, 32);
    EXPECT_EQ(signal.direction, SignalDirection::InOut);
    EXPECT_EQ(signal.data_type, DataType::Integral);
    EXPECT_EQ(signal.net_kind, 0);
    EXPECT_FALSE(signal.is_reg);
    EXPECT_TRUE(signal.source_file.empty());
    EXPECT_EQ(signal.source_line, 0);
    EXPECT_TRUE(signal.unpacked_dims.empty());
    EXPECT_TRUE(signal.dim_ascending.empty());
    EXPECT_TRUE(signal.string_init.empty());
    EXPECT_TRUE(signal.initial_value.empty());
    EXPECT_FALSE(signal.is_associative);
    EXPECT_EQ(signal.assoc_key_width, 0);
}

TEST(SignalTest, SettersReplaceTheirField) {
    Signal signal("mem", 8, SignalDirection::Internal);
    signal.set_array_dimensions({16, 4});
    // The second call replaces the list instead of extending it: the result is {32}, not {16, 4,
    // 32}.
    signal.set_array_dimensions({32});
    signal.set_initial_value("8'hff");
    // The quotation marks are part of the stored text and must come back unchanged.
    signal.set_string_init("\"hello\"");
    signal.set_is_reg(true);
    signal.set_data_type(DataType::String);
    EXPECT_EQ(signal.unpacked_dims, (std::vector<std::uint32_t>{32}));
    EXPECT_EQ(signal.initial_value, "8'hff");
    EXPECT_EQ(signal.string_init, "\"hello\"");
    EXPECT_TRUE(signal.is_reg);
    EXPECT_EQ(signal.data_type, DataType::String);
}

// Each field gets a value different from its default, so a field forgotten in a hand-written copy
// or move operation shows up as a mismatch. A field added to Signal needs a line here and another
// in expect_same.
TEST(SignalTest, CopyAndMoveCarryEveryField) {
    Signal original("arr", 12, SignalDirection::Output);
    original.data_type = DataType::Real;
    // Set by name here but compared with the literal 8 below, which also pins the value of the
    // constant.
    original.net_kind = kNetTri1;
    original.is_reg = true;
    original.source_file = "top.sv";
    original.source_line = 42;
    original.unpacked_dims = {4, 2};
    original.dim_ascending = {true, false};
    original.string_init = "s";
    original.initial_value = "v";
    original.is_associative = true;
    original.assoc_key_width = 32;

    // Compares with literals instead of with the original, so the check still works after the
    // source object has been moved from.
    auto expect_same = [](const Signal& s) {
        EXPECT_EQ(s.name, "arr");
        EXPECT_EQ(s.width, 12);
        EXPECT_EQ(s.direction, SignalDirection::Output);
        EXPECT_EQ(s.data_type, DataType::Real);
        EXPECT_EQ(s.net_kind, 8);
        EXPECT_TRUE(s.is_reg);
        EXPECT_EQ(s.source_file, "top.sv");
        EXPECT_EQ(s.source_line, 42);
        EXPECT_EQ(s.unpacked_dims, (std::vector<std::uint32_t>{4, 2}));
        EXPECT_EQ(s.dim_ascending, (std::vector<bool>{true, false}));
        EXPECT_EQ(s.string_init, "s");
        EXPECT_EQ(s.initial_value, "v");
        EXPECT_TRUE(s.is_associative);
        EXPECT_EQ(s.assoc_key_width, 32);
    };
    Signal copy(original);
    expect_same(copy);
    // The original is checked again because copying must leave its source untouched.
    expect_same(original);
    Signal moved(std::move(copy));
    expect_same(moved);
    // Starts with another name, width and direction, so the move assignment has to overwrite
    // existing values and not merely fill in defaults.
    Signal assigned("x", 1, SignalDirection::Input);
    assigned = std::move(moved);
    expect_same(assigned);
}

// The constructor takes one name and uses it for both sides, so c_name needs setting only when the
// C function is called something else. A task has no result, which fits the default return type
// void with width 0.
TEST(DPIImportTest, NewImportUsesItsNameAsCNameAndReturnsVoid) {
    DPIImport import("c_add", DPISubroutineKind::Task, DPIPurity::Context);
    EXPECT_EQ(import.name, "c_add");
    EXPECT_EQ(import.c_name, "c_add");
    EXPECT_EQ(import.kind, DPISubroutineKind::Task);
    EXPECT_EQ(import.purity, DPIPurity::Context);
    EXPECT_EQ(import.return_type, "void");
    EXPECT_EQ(import.return_width, 0);
    EXPECT_TRUE(import.arguments.empty());

    import.c_name = "c_add_impl";
    FunctionArgument arg;
    arg.name = "a";
    import.arguments.push_back(arg);
    // The copy is made after c_name was changed, so it must carry c_add_impl over and not derive
    // the C name from name again.
    DPIImport copy(import);
    EXPECT_EQ(copy.c_name, "c_add_impl");
    ASSERT_EQ(copy.arguments.size(), 1u);
    EXPECT_EQ(copy.arguments[0].name, "a");
}

// An export has no name to start from, so both code paths that create one must fill it in. The
// remaining defaults agree with those of a new import, apart from the kind and purity that an
// import takes as arguments.
TEST(DPIExportTest, DefaultsMatchAnImport) {
    DPIExport exported;
    EXPECT_TRUE(exported.name.empty());
    EXPECT_EQ(exported.kind, DPISubroutineKind::Function);
    EXPECT_EQ(exported.purity, DPIPurity::None);
    EXPECT_EQ(exported.return_type, "void");
    EXPECT_EQ(exported.return_width, 0);
}

// A new argument starts with open_dims at 1 although is_open_array is false, so the count says
// nothing about openness by itself; test the flag first.
TEST(FunctionArgumentTest, DefaultsOfANewArgument) {
    FunctionArgument arg;
    EXPECT_TRUE(arg.name.empty());
    EXPECT_EQ(arg.width, 0);
    EXPECT_EQ(arg.direction, 0);
    EXPECT_FALSE(arg.is_virtual_interface);
    EXPECT_TRUE(arg.interface_name.empty());
    EXPECT_FALSE(arg.is_open_array);
    EXPECT_FALSE(arg.is_packed_open);
    EXPECT_TRUE(arg.element_type.empty());
    EXPECT_EQ(arg.element_width, 0);
    EXPECT_EQ(arg.open_dims, 1);
}

// The return type is kept as text next to a separate width. The constructor does not derive one
// from the other, so callers must pass a matching pair, such as logic [7:0] with 8.
TEST(FunctionTest, ConstructorSetsSignatureAndAutomaticLifetime) {
    Function function("add", "logic [7:0]", 8);
    EXPECT_EQ(function.name, "add");
    EXPECT_EQ(function.return_type, "logic [7:0]");
    EXPECT_EQ(function.return_width, 8);
    // Functions start out automatic; code that builds a static one has to clear this flag itself.
    EXPECT_TRUE(function.is_automatic);
    EXPECT_TRUE(function.arguments.empty());
    EXPECT_TRUE(function.body.empty());
}

TEST(RecordTest, NamedConstructorsOfTheSmallerRecords) {
    TypeDef alias("word_t", "logic [15:0]", 16);
    EXPECT_EQ(alias.name, "word_t");
    EXPECT_EQ(alias.type, "logic [15:0]");
    EXPECT_EQ(alias.width, 16);

    Parameter param("DEPTH", 32, true);
    EXPECT_EQ(param.name, "DEPTH");
    EXPECT_EQ(param.width, 32);
    EXPECT_TRUE(param.is_local);

    Process process("proc_3", ProcessKind::AlwaysFF);
    EXPECT_EQ(process.name, "proc_3");
    EXPECT_EQ(process.kind, ProcessKind::AlwaysFF);
    EXPECT_TRUE(process.body.empty());
    EXPECT_TRUE(process.sensitivity.empty());
    EXPECT_FALSE(process.has_fork);

    // An empty modport means that none was chosen. The array flag and the size are separate
    // fields, so both need setting for an array.
    VirtualInterface vif;
    EXPECT_TRUE(vif.modport.empty());
    vif.set_modport("mon");
    EXPECT_EQ(vif.modport, "mon");
    EXPECT_FALSE(vif.is_array);
    EXPECT_EQ(vif.array_size, 0u);
    EXPECT_FALSE(vif.has_null_init);
}

TEST(RecordTest, InterfaceAndPackageOwnTheirMembers) {
    Interface bus("bus_if");
    bus.signals.push_back(Signal("valid", 1, SignalDirection::Internal));
    auto modport = std::make_unique<Modport>("master");
    // Ports are pairs of a name and a direction code; the check below reads the code as 1, which
    // fixes the value of kArgOutput.
    modport->ports.emplace_back("valid", kArgOutput);
    bus.modports.push_back(std::move(modport));
    bus.parameters.push_back(std::make_unique<Parameter>("W", 32, false));
    bus.functions.push_back(std::make_unique<Function>("is_idle", "bit", 1));
    EXPECT_EQ(bus.modports[0]->name, "master");
    EXPECT_EQ(bus.modports[0]->ports[0].second, 1);

    Package pkg("util_pkg");
    pkg.typedefs.push_back(std::make_unique<TypeDef>("byte_t", "logic [7:0]", 8));
    // emplace_back builds the import in place from name, kind and purity, so its C name starts out
    // as c_fn.
    pkg.dpi_imports.emplace_back("c_fn", DPISubroutineKind::Function, DPIPurity::Pure);
    DPIExport exported;
    exported.name = "sv_fn";
    // Unlike the import above, the export gets its C name explicitly. The return type is left
    // alone and must still be void after the move.
    exported.c_name = "c_sv_fn";
    pkg.dpi_exports.push_back(exported);
    // The move hands over the owned typedef together with the value records. pkg is not read again
    // after this.
    Package moved = std::move(pkg);
    EXPECT_EQ(moved.name, "util_pkg");
    EXPECT_EQ(moved.typedefs[0]->width, 8);
    EXPECT_EQ(moved.dpi_imports[0].c_name, "c_fn");
    EXPECT_EQ(moved.dpi_exports[0].c_name, "c_sv_fn");
    EXPECT_EQ(moved.dpi_exports[0].return_type, "void");
}

}  // namespace
}  // namespace korvel::ir
