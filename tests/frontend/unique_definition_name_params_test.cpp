// Unique definition names: the definition's name followed by an abbreviation and the value of
// every integer-valued, non-local parameter of the body.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frontend/unique_definition_name.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/symbols/design_symbols.hpp"

namespace korvel::frontend {
namespace {

// Holds the compilation for as long as the names are being asked for, because the root, bodies and
// instances that name_of walks are references and pointers reached through it. A test builds one
// object per design text, checks errors() first and then calls name_of.
class Elaborated {
public:
    explicit Elaborated(const std::string& text) {
        compilation_.add_syntax_tree(sv::SyntaxTree::from_text(text, "t.sv"));
        compilation_.get_root();
    }
    // Warnings are skipped, so a design that merely warns still returns an empty string. Tests
    // compare the result with "" so that a failure prints the messages themselves.
    std::string errors() {
        std::string out;
        for (const sv::Diagnostic& d : compilation_.get_all_diagnostics()) {
            if (d.is_error()) out += d.format_message() + "\n";
        }
        return out;
    }
    // The unique name of the body of instance `instance` inside the only top instance.
    std::string name_of(const std::string& instance) {
        const sv::RootSymbol& root = compilation_.get_root();
        // Lookup failures come back as text in angle brackets. Such text equals no expected name,
        // so the comparison fails and shows the reason without a null being dereferenced.
        if (root.top_instances().size() != 1) return "<no single top>";
        const sv::InstanceBodySymbol& top = root.top_instances()[0]->body();
        // An empty instance name selects the top body itself.
        if (instance.empty()) return get_unique_definition_name(top);
        const sv::Symbol* child = top.find(instance);
        // find may return a symbol of another kind, such as a parameter, so the kind is checked
        // before the cast to an instance.
        if (child == nullptr || child->kind != sv::SymbolKind::Instance) return "<no instance " + instance + ">";
        return get_unique_definition_name(child->as<sv::InstanceSymbol>().body());
    }

private:
    sv::Compilation compilation_;
};

struct NameCase {
    // Becomes the suffix of the generated test name, so it must be unique within the list and hold
    // only letters and digits, as GoogleTest requires.
    const char* name;
    const char* child;  // module text of the child definition
    const char* params;  // parameter assignment of the instance, e.g. "#(8)"
    const char* expected;
};

class UniqueDefinitionName : public testing::TestWithParam<NameCase> {};

TEST_P(UniqueDefinitionName, EncodesIntegerParameters) {
    const NameCase& c = GetParam();
    // The definition in the row must be called child. An empty params leaves "child  u();", which
    // takes the defaults, while "#(8)" or a named list overrides them.
    Elaborated design(std::string(c.child) + "\nmodule top; child " + c.params + " u(); endmodule\n");
    ASSERT_EQ(design.errors(), "");
    EXPECT_EQ(design.name_of("u"), c.expected);
}

// The rows fix the abbreviation as the upper-cased first letter of each word between underscores:
// DATA_WIDTH = 8 gives DW8 and addr_w = 4 gives AW4. A leading underscore makes no word, so
// _seed_val gives SV, but a name that is nothing except an underscore stays as it is. A minus sign
// is written neg, so -2 becomes neg2. Equal abbreviations are both kept, in declaration order,
// without being told apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, UniqueDefinitionName,
    testing::Values(
        NameCase{"TwoParameters", "module child #(parameter DATA_WIDTH = 1, parameter DEPTH = 2); endmodule",
                 "#(.DATA_WIDTH(8), .DEPTH(16))", "child_DW8_D16"},
        NameCase{"NoParameters", "module child; endmodule", "", "child"},
        NameCase{"OnlyLocalTypeAndReal",
                 "module child #(parameter type T = logic, parameter real R = 1.5); localparam int L = 3; endmodule", "",
                 "child"},
        NameCase{"NegativeValue", "module child #(parameter int SHIFT = 0); endmodule", "#(-2)", "child_Sneg2"},
        NameCase{"LowerCaseWords", "module child #(parameter addr_w = 4, data_w = 32); endmodule", "", "child_AW4_DW32"},
        NameCase{"EqualAbbreviations", "module child #(parameter ADDR_WIDTH = 4, ADDR_W = 6); endmodule", "",
                 "child_AW4_AW6"},
        NameCase{"SingleWord", "module child #(parameter width = 8); endmodule", "", "child_W8"},
        NameCase{"LeadingUnderscore", "module child #(parameter _seed_val = 3); endmodule", "", "child_SV3"},
        NameCase{"OnlyUnderscore", "module child #(parameter _ = 1); endmodule", "", "child__1"},
        NameCase{"UnsignedAllOnes", "module child #(parameter bit [7:0] P = 0); endmodule", "#(8'hFF)", "child_P255"},
        // A body parameter of a module with a parameter port list is a localparam.
        NameCase{"BodyParameterWithPortList", "module child #(parameter A = 1); parameter B = 2; endmodule", "",
                 "child_A1"},
        // Without a parameter port list, body parameters count.
        NameCase{"BodyParameterWithoutPortList", "module child; parameter B = 2; endmodule", "", "child_B2"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The name depends on the parameter value, not on the instance or on how the value was passed:
// #(4) and #(.W(4)) both give sub_W4. The top has no parameters and keeps its bare name.
TEST(UniqueDefinitionNameInstances, DifferentValuesGiveDifferentNamesEqualValuesEqualNames) {
    Elaborated design(
        "module sub #(parameter W = 1); endmodule\n"
        "module top; sub #(4) a(); sub #(8) b(); sub #(.W(4)) c(); endmodule\n");
    ASSERT_EQ(design.errors(), "");
    EXPECT_EQ(design.name_of("a"), "sub_W4");
    EXPECT_EQ(design.name_of("b"), "sub_W8");
    EXPECT_EQ(design.name_of("c"), "sub_W4");
    EXPECT_EQ(design.name_of(""), "top");
}

}  // namespace
}  // namespace korvel::frontend
