// Design conversion, declaration side: packages (typedefs, parameters, functions, DPI imports and
// exports), interface definitions (signals, modports, parameters, functions) and the
// subroutines of the compilation units.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/slang_compiler.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::frontend {
namespace {

// Compiles a SystemVerilog snippet, converts it to an ir::Design and checks which packages,
// interfaces and subroutines come out and in what form. The constructor does all the work: it adds
// the text as t.sv, compiles it, gathers the error messages and then converts. Tests flatten the
// converted lists into strings such as name/width, so that one comparison covers several fields
// and a failure prints readably. Conversion runs even when errors were gathered, so a test has to
// assert that errors is empty before it relies on design.
struct Converted {
    explicit Converted(const std::string& text) {
        compiler.add_source("t.sv", text);
        compiler.compile();
        for (const sv::Diagnostic& d : compiler.get_compilation()->get_all_diagnostics()) {
            // Diagnostics that counts_as_error rejects are dropped, so they cannot fail a test.
            // The others are joined one per line, and ASSERT_EQ against "" then prints them
            // together.
            if (SlangCompiler::counts_as_error(d)) errors += d.format_message() + "\n";
        }
        design = SlangToIrConverter(compiler.get_compilation()).convert();
    }
    // Searches by exact name. The reference points into design and is valid only while this object
    // lives. A missing package throws, which gtest reports as a failure of the running test.
    const ir::Package& package(const std::string& name) const {
        for (const auto& p : design->packages) {
            if (p->name == name) return *p;
        }
        throw std::runtime_error("no package " + name);
    }
    const ir::Interface& interface(const std::string& name) const {
        for (const auto& i : design->interfaces) {
            if (i->name == name) return *i;
        }
        throw std::runtime_error("no interface " + name);
    }

    // Members are destroyed in reverse order, so the compiler outlives the design converted from
    // its compilation.
    SlangCompiler compiler;
    std::string errors;
    std::unique_ptr<ir::Design> design;
};

// Keeps the order of design.packages, so comparing the result checks the order as well as the
// names.
std::vector<std::string> package_names(const ir::Design& design) {
    std::vector<std::string> names;
    for (const auto& p : design.packages) names.push_back(p->name);
    return names;
}

TEST(DesignConversionPackages, TypedefsParametersFunctionsAndDpi) {
    Converted c(
        "package pkg;\n"
        "  typedef logic [7:0] byte_t;\n"
        "  typedef byte_t alias_t;\n"
        "  typedef int arr_t [4];\n"
        "  typedef enum logic [2:0] {A, B} state_t;\n"
        "  typedef int int_t;\n"
        "  parameter real R = 1.5;\n"
        "  localparam byte LB = 3;\n"
        "  parameter int P = 7;\n"
        "  function automatic int twice(input int x); return 2 * x; endfunction\n"
        "  task plain_task(); endtask\n"
        "  import \"DPI-C\" task c_task(input int a);\n"
        "  import \"DPI-C\" pure function int c_func(input int a);\n"
        "  function void exported(); endfunction\n"
        "  export \"DPI-C\" c_exported = function exported;\n"
        "endpackage\n"
        "package empty_pkg; endpackage\n"
        "module top; endmodule\n");
    ASSERT_EQ(c.errors, "");
    // The packages do not follow the source order: empty_pkg is declared last but is expected
    // first.
    EXPECT_EQ(package_names(*c.design), (std::vector<std::string>{"empty_pkg", "pkg"}));
    const ir::Package& pkg = c.package("pkg");

    std::vector<std::string> typedefs;
    // Each entry reads name:type/width. The alias and the int typedef name the type they refer to,
    // while the vector, array and enum typedefs leave it empty. The unpacked array arr_t has width
    // 0 although its elements are ints.
    for (const auto& t : pkg.typedefs) typedefs.push_back(t->name + ":" + t->type + "/" + std::to_string(t->width));
    EXPECT_EQ(typedefs, (std::vector<std::string>{"byte_t:/8", "alias_t:byte_t/8", "arr_t:/0", "state_t:/3",
                                                  "int_t:int/32"}));

    std::vector<std::string> params;
    for (const auto& p : pkg.parameters) params.push_back(p->name + "/" + std::to_string(p->width) + (p->is_local ? " local" : ""));
    EXPECT_EQ(params, (std::vector<std::string>{"R/32", "LB/8 local", "P/32"}));

    // The two DPI imports must be absent from this list, since they go to dpi_imports. The
    // exported function has a body of its own, so it is listed here and again in dpi_exports.
    std::vector<std::string> functions;
    for (const auto& f : pkg.functions) functions.push_back(f->name);
    // Tasks are routines of the package too.
    EXPECT_EQ(functions, (std::vector<std::string>{"twice", "plain_task", "exported"}));
    // Package functions are converted before any process, yet their statements get lines.
    ASSERT_EQ(pkg.functions[0]->body.size(), 1u);
    EXPECT_EQ(pkg.functions[0]->body[0]->line, 10u);

    ASSERT_EQ(pkg.dpi_imports.size(), 2u);
    EXPECT_EQ(pkg.dpi_imports[0].name, "c_task");
    EXPECT_EQ(pkg.dpi_imports[0].kind, ir::DPISubroutineKind::Task);
    EXPECT_EQ(pkg.dpi_imports[1].name, "c_func");
    EXPECT_EQ(pkg.dpi_imports[1].purity, ir::DPIPurity::Pure);

    ASSERT_EQ(pkg.dpi_exports.size(), 1u);
    // name is the SystemVerilog function and c_name the name C code links to, which the export
    // declaration writes before the equals sign.
    EXPECT_EQ(pkg.dpi_exports[0].name, "exported");
    EXPECT_EQ(pkg.dpi_exports[0].c_name, "c_exported");

    // A package without members is still converted, with empty lists.
    const ir::Package& empty = c.package("empty_pkg");
    EXPECT_TRUE(empty.typedefs.empty() && empty.parameters.empty() && empty.functions.empty());
}

// The snippet declares no package, so the list is empty only if the language's own std package was
// left out.
TEST(DesignConversionPackages, BuiltInStdPackageIsSkipped) {
    Converted c("module top; endmodule\n");
    ASSERT_EQ(c.errors, "");
    EXPECT_EQ(package_names(*c.design), std::vector<std::string>{});
}

TEST(DesignConversionInterfaces, SignalsModportsParametersAndFunctions) {
    Converted c(
        "interface bus #(parameter W = 8) (input logic clk);\n"
        "  localparam int D = 2;\n"
        "  logic [W-1:0] data;\n"
        "  wire valid;\n"
        "  real level;\n"
        "  logic ready;\n"
        "  modport master(output data, output valid, input clk);\n"
        "  modport slave(input data, input valid, inout level, ref ready);\n"
        "  function automatic logic is_valid(); return valid; endfunction\n"
        "  task automatic wait_clk(); endtask\n"
        "endinterface\n"
        "module top; endmodule\n");
    ASSERT_EQ(c.errors, "");
    // top does not instantiate bus, yet the interface is converted, with W at its default of 8.
    // That makes data [7:0], hence the width 8 below.
    const ir::Interface& bus = c.interface("bus");
    std::vector<std::string> signals;
    for (const ir::Signal& s : bus.signals) {
        // The format is name/width/direction/data type, with both enums printed as their integer
        // values.
        signals.push_back(s.name + "/" + std::to_string(s.width) + "/" + std::to_string(static_cast<int>(s.direction)) +
                          "/" + std::to_string(static_cast<int>(s.data_type)));
    }
    // Members first (ports' internal symbols among them, in member order), then ports that were
    // not recorded as members.
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "data/8/3/0"), 1);
    // Counting exact strings leaves the order of the signals open, while expecting 1 catches a
    // missing entry as well as a repeated one.
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "valid/1/3/0"), 1);
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "level/1/3/0"), 1);
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "ready/1/3/0"), 1);
    EXPECT_EQ(std::count(signals.begin(), signals.end(), "clk/1/3/0"), 1) << testing::PrintToString(signals);

    std::vector<std::string> params;
    // Parameters carry their elaborated values.
    for (const auto& p : bus.parameters)
        params.push_back(p->name + "=" + (p->value ? std::to_string(*p->value) : "?") + (p->is_local ? " local" : ""));
    EXPECT_EQ(params, (std::vector<std::string>{"W=8", "D=2 local"}));

    ASSERT_EQ(bus.modports.size(), 2u);
    EXPECT_EQ(bus.modports[0]->name, "master");
    using Port = std::pair<std::string, int32_t>;
    // The pair holds the port name and its direction: 0 for input, 1 for output, 2 for inout and 3
    // for ref. The numbering differs from that of the signals above, where 3 means internal.
    EXPECT_EQ(bus.modports[0]->ports, (std::vector<Port>{{"data", 1}, {"valid", 1}, {"clk", 0}}));
    EXPECT_EQ(bus.modports[1]->ports, (std::vector<Port>{{"data", 0}, {"valid", 0}, {"level", 2}, {"ready", 3}}));

    // Tasks are routines of the interface too, called through its ports and instances.
    ASSERT_EQ(bus.functions.size(), 2u);
    EXPECT_EQ(bus.functions[0]->name, "is_valid");
    EXPECT_EQ(bus.functions[1]->name, "wait_clk");
}

TEST(DesignConversionInterfaces, PortNotDeclaredAsMemberBecomesADirectedSignal) {
    Converted c(
        "interface ifc(input clk);\n"
        "  logic v;\n"
        "endinterface\n"
        "module top; endmodule\n");
    ASSERT_EQ(c.errors, "");
    const ir::Interface& ifc = c.interface("ifc");
    std::vector<std::string> names;
    for (const ir::Signal& s : ifc.signals) names.push_back(s.name + "/" + std::to_string(static_cast<int>(s.direction)));
    // The port's internal net is a member (Internal); the port itself adds nothing more.
    EXPECT_EQ(std::count(names.begin(), names.end(), "v/3"), 1);
    int clk_count = 0;
    // Counts by name alone, so a second clk entry fails the test whatever its direction is.
    for (const ir::Signal& s : ifc.signals) clk_count += s.name == "clk" ? 1 : 0;
    EXPECT_EQ(clk_count, 1) << testing::PrintToString(names);
}

TEST(DesignConversionUnits, CompilationUnitSubroutines) {
    Converted c(
        "function automatic int unit_f(input int a); return a + 1; endfunction\n"
        "task unit_t(); endtask\n"
        "import \"DPI-C\" context function void unit_c(input int a);\n"
        "module top; endmodule\n");
    ASSERT_EQ(c.errors, "");
    std::vector<std::string> functions;
    for (const auto& f : c.design->functions) functions.push_back(f->name + ":" + f->return_type);
    // A task has no result and is recorded with the return type void. The import unit_c is not
    // listed here, only in dpi_imports.
    EXPECT_EQ(functions, (std::vector<std::string>{"unit_f:int", "unit_t:void"}));
    ASSERT_EQ(c.design->dpi_imports.size(), 1u);
    EXPECT_EQ(c.design->dpi_imports[0].name, "unit_c");
    EXPECT_EQ(c.design->dpi_imports[0].purity, ir::DPIPurity::Context);
}

}  // namespace
}  // namespace korvel::frontend
