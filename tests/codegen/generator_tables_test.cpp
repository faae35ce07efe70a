// Tables, lookups and indentation of the statement generator.

#include <gtest/gtest.h>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

TEST(GeneratorTables, DpiRegistration) {
    StatementCodeGenerator gen;
    // Empty lists are a valid registration: the name must still count as known although its four
    // lookups return nothing.
    gen.tables.add_dpi_function("c_noargs", {}, {}, {}, {});
    EXPECT_TRUE(gen.is_dpi_function("c_noargs"));
    EXPECT_TRUE(gen.get_dpi_arg_types("c_noargs").empty());
    EXPECT_TRUE(gen.get_dpi_arg_dirs("c_noargs").empty());
    EXPECT_TRUE(gen.get_dpi_arg_widths("c_noargs").empty());
    EXPECT_TRUE(gen.get_dpi_arg_open_arrays("c_noargs").empty());

    gen.tables.add_dpi_function("c_fn", {"int"}, {0}, {32}, {false});
    // Registering c_fn again replaces its lists instead of appending to them, so the lookups go
    // from one argument to two. dpi_functions holds two names, c_noargs and c_fn, not three.
    gen.tables.add_dpi_function("c_fn", {"logic", "int"}, {1, 0}, {1, 32}, {false, true});
    EXPECT_EQ(gen.tables.dpi_functions.size(), 2u);
    EXPECT_EQ(gen.get_dpi_arg_types("c_fn"), (std::vector<std::string>{"logic", "int"}));
    EXPECT_EQ(gen.get_dpi_arg_dirs("c_fn"), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(gen.get_dpi_arg_widths("c_fn"), (std::vector<uint32_t>{1, 32}));
    EXPECT_EQ(gen.get_dpi_arg_open_arrays("c_fn"), (std::vector<bool>{false, true}));
    // An empty vector leaves the earlier entry in place.
    gen.tables.add_dpi_function("c_fn", {"byte"}, {}, {}, {});
    // The types shrink to one entry while the directions keep two, because each vector is replaced
    // on its own. The lists of one function can therefore differ in length after a partial update.
    EXPECT_EQ(gen.get_dpi_arg_types("c_fn"), (std::vector<std::string>{"byte"}));
    EXPECT_EQ(gen.get_dpi_arg_dirs("c_fn"), (std::vector<int32_t>{1, 0}));
    EXPECT_FALSE(gen.is_dpi_function("c_fn_"));
}

TEST(GeneratorTables, ArrayLookupsNormaliseMemberNames) {
    StatementCodeGenerator gen;
    gen.tables.array_signals = {"mem", "m", "_next"};
    gen.tables.array_dims["mem"] = {16, 4};
    gen.tables.array_dims["bus.m"] = {2};
    EXPECT_TRUE(gen.is_array_signal("mem"));
    EXPECT_TRUE(gen.is_array_signal("mem_"));
    EXPECT_TRUE(gen.is_array_signal("mem_next"));
    EXPECT_TRUE(gen.is_array_signal("mem_next_"));
    // Besides a trailing underscore and a _next suffix, the lookup drops the part up to the dot:
    // p.m_next_ is found through the entry m.
    EXPECT_TRUE(gen.is_array_signal("p.m"));
    EXPECT_TRUE(gen.is_array_signal("p.m_"));
    EXPECT_TRUE(gen.is_array_signal("p.m_next_"));
    EXPECT_FALSE(gen.is_array_signal("p."));
    EXPECT_FALSE(gen.is_array_signal("data"));
    EXPECT_TRUE(gen.is_array_signal("_next"));
    // With the exact entry gone, taking the suffix off _next would leave no name at all, and that
    // must not match.
    gen.tables.array_signals.erase("_next");
    EXPECT_FALSE(gen.is_array_signal("_next"));

    EXPECT_EQ(gen.get_array_dims("mem_next_"), (std::vector<uint32_t>{16, 4}));
    EXPECT_EQ(gen.get_array_dims("mem_"), (std::vector<uint32_t>{16, 4}));
    // Dimensions are found under the full dotted key. p.mem stays unknown although mem has
    // dimensions, whereas is_array_signal accepts p.m through m.
    EXPECT_EQ(gen.get_array_dims("bus.m"), (std::vector<uint32_t>{2}));
    EXPECT_TRUE(gen.get_array_dims("p.mem").empty());
}

TEST(GeneratorTables, ExactLookups) {
    StatementCodeGenerator gen;
    gen.tables.signal_widths["data"] = 8;
    // f is registered without arguments and h below is not registered; both lookups give an empty
    // list, so the list alone does not show that a function is known.
    gen.tables.module_function_arg_widths["f"] = {};
    gen.tables.module_function_arg_widths["g"] = {8, 0};
    gen.tables.module_function_arg_dirs["g"] = {0, 1};
    gen.scope.value4_locals = {"v"};
    gen.scope.array_identifiers = {"arr"};
    EXPECT_EQ(gen.get_signal_width("data"), 8u);
    // Width 0 stands for an unknown name. This lookup does not strip the trailing underscore as
    // the array lookups do.
    EXPECT_EQ(gen.get_signal_width("data_"), 0u);
    EXPECT_TRUE(gen.get_module_function_arg_widths("f").empty());
    EXPECT_EQ(gen.get_module_function_arg_widths("g"), (std::vector<uint32_t>{8, 0}));
    EXPECT_EQ(gen.get_module_function_arg_dirs("g"), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(gen.get_module_function_arg_dirs("h").empty());
    EXPECT_TRUE(gen.is_value4_parameter("v"));
    EXPECT_FALSE(gen.is_value4_parameter("v_"));
    EXPECT_TRUE(gen.is_array_identifier("arr"));
    EXPECT_FALSE(gen.is_array_identifier("arr_"));
}

TEST(GeneratorTables, ResetAndDefaults) {
    StatementCodeGenerator gen;
    EXPECT_EQ(gen.tables.coverage_instrumenter, nullptr);
    EXPECT_EQ(gen.coverage_source_file(), "generated.sv");
    gen.tables.coverage_file = "top.sv";
    EXPECT_EQ(gen.coverage_source_file(), "top.sv");

    gen.scope.local_names = {"a"};
    gen.scope.value4_locals = {"a"};
    gen.scope.array_identifiers = {"arr"};
    gen.scope.declared_loop_locals = {"i"};
    // Clearing the loop locals also drops the array identifiers, but the local names and the
    // four-state locals must survive it.
    gen.scope.clear_declared_loop_locals();
    EXPECT_TRUE(gen.scope.declared_loop_locals.empty());
    EXPECT_TRUE(gen.scope.array_identifiers.empty());
    EXPECT_EQ(gen.scope.local_names.size(), 1u);
    EXPECT_EQ(gen.scope.value4_locals.size(), 1u);

    EXPECT_EQ(StatementCodeGenerator::make_indent(0), "");
    // A negative level counts as zero; otherwise a level is four spaces, so level 2 gives eight.
    EXPECT_EQ(StatementCodeGenerator::make_indent(-3), "");
    EXPECT_EQ(StatementCodeGenerator::make_indent(2), "        ");
}

}  // namespace
}  // namespace korvel::codegen
