// Edge-check and sensitivity-check fragments: their exact texts, and the methods
// compiled into a model with 1-bit and 8-bit signals and evaluated over a table
// of transitions, unknown values included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codegen/fragments/edge_check_generator.hpp"
#include "codegen/fragments/sensitivity_check_generator.hpp"
#include "codegen_fragments/fragment_program.hpp"

namespace korvel::codegen {
namespace {

using ir::EdgeType;

TEST(EdgeCheckGenerator, TextsAndNames) {
    const EdgeCheckGenerator gen;
    // An edge looks at both values: the new one must be one and the old one must not have been. So
    // x to 1 and z to 1 count as rising, while 0 to x does not, because x is not one.
    EXPECT_EQ(gen.generate_edge_expression("clk", EdgeType::Posedge), "(!clk_prev_.is_one()) && clk_.is_one()");
    // The inline form is the same condition with parentheses around it, so that it can stand
    // inside a larger expression.
    EXPECT_EQ(gen.generate_inline_check("rst", EdgeType::Negedge), "((!rst_prev_.is_zero()) && rst_.is_zero())");
    EXPECT_EQ(gen.generate_edge_expression("clk", EdgeType::BothEdges),
              "(((!clk_prev_.is_one()) && clk_.is_one()) || ((!clk_prev_.is_zero()) && clk_.is_zero()))");
    // Level: four-state identity, so that changes to and from X and Z count.
    EXPECT_EQ(gen.generate_edge_expression("d", EdgeType::Level), "(d_.case_neq(d_prev_))");
    // The flag adds the comment line, and the indentation applies to each line of the result, not
    // just the first.
    EXPECT_EQ(gen.generate_edge_statement("clk", EdgeType::Posedge, true, 1),
              "    // posedge clk\n    bool clk_posedge = (!clk_prev_.is_one()) && clk_.is_one();");
    EXPECT_EQ(gen.generate_edge_statement("d", EdgeType::Level, false, 0), "bool d_changed = (d_.case_neq(d_prev_));");
    EXPECT_EQ(gen.generate_method("rst", EdgeType::Negedge, 0),
              "bool is_rst_negedge() const {\n    return (!rst_prev_.is_zero()) && rst_.is_zero();\n}");
    EXPECT_EQ(gen.generate_method_declaration("clk", EdgeType::BothEdges), "bool is_clk_edge() const;");

    struct Names {
        std::string signal;
        EdgeType edge;
        std::string variable, method, type_text;
    };
    // An empty signal name falls back to signal, and an edge value outside the enumeration is
    // treated as a level, in its names as well as in its type text.
    const std::vector<Names> names = {
        {"d", EdgeType::Level, "d_changed", "is_d_changed", "level"},
        {"clk", EdgeType::BothEdges, "clk_edge", "is_clk_edge", "edge"},
        {"", EdgeType::Posedge, "signal_posedge", "is_signal_posedge", "posedge"},
        {"q", static_cast<EdgeType>(7), "q_changed", "is_q_changed", "level"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(gen.get_edge_variable_name(n.signal, n.edge), n.variable);
        EXPECT_EQ(gen.get_edge_method_name(n.signal, n.edge), n.method);
        EXPECT_EQ(EdgeCheckGenerator::edge_type_string(n.edge), n.type_text);
    }
    EXPECT_EQ(gen.generate_edge_expression("q", static_cast<EdgeType>(7)), gen.generate_edge_expression("q", EdgeType::Level));
    EXPECT_EQ(EdgeCheckGenerator::to_member_name(""), "signal_");
    EXPECT_EQ(EdgeCheckGenerator::to_prev_name(""), "signal_prev_");
    // The fallback name serves the variable and the members only. The comment repeats the name as
    // given, so here it ends after the space.
    EXPECT_EQ(gen.generate_edge_statement("", EdgeType::Posedge, true, 0),
              "// posedge \nbool signal_posedge = (!signal_prev_.is_one()) && signal_.is_one();");
}

TEST(SensitivityCheckGenerator, MethodTexts) {
    const SensitivityCheckGenerator gen;
    // The two kinds of entry are built differently: an edge gets a commented local that the return
    // uses by name, while a level comparison goes straight into the return.
    EXPECT_EQ(gen.generate({{"clk", EdgeType::Posedge}, {"en", EdgeType::Level}}, "proc", 1),
              "    // Sensitivity check for proc\n"
              "    bool should_reevaluate_proc() const {\n"
              "        // posedge clk\n"
              "        bool clk_edge = (!clk_prev_.is_one()) && clk_.is_one();\n"
              "        return clk_edge || (en_.case_neq(en_prev_));\n"
              "    }\n");
    // With nothing to watch the method returns false, so the process is not run again on its
    // account. An empty process name becomes anonymous.
    EXPECT_EQ(gen.generate({}, "", 0),
              "// Sensitivity check for anonymous\nbool should_reevaluate_anonymous() const {\n    return false;\n}\n");
    // With levels alone there are no locals, only the comparisons joined by ||.
    EXPECT_EQ(gen.generate({{"a", EdgeType::Level}, {"b", EdgeType::Level}}, "p", 0),
              "// Sensitivity check for p\nbool should_reevaluate_p() const {\n"
              "    return (a_.case_neq(a_prev_)) || (b_.case_neq(b_prev_));\n}\n");
    EXPECT_EQ(gen.generate({{"rst", EdgeType::Negedge}}, "p", 0),
              "// Sensitivity check for p\nbool should_reevaluate_p() const {\n    // negedge rst\n"
              "    bool rst_edge = (!rst_prev_.is_zero()) && rst_.is_zero();\n    return rst_edge;\n}\n");
    // One local per signal, however often the signal is listed.
    EXPECT_EQ(gen.generate({{"clk", EdgeType::Posedge}, {"clk", EdgeType::Negedge}, {"clk", EdgeType::Posedge}}, "p", 0),
              "// Sensitivity check for p\nbool should_reevaluate_p() const {\n"
              "    // posedge clk, negedge clk\n"
              "    bool clk_edge = ((!clk_prev_.is_one()) && clk_.is_one()) || ((!clk_prev_.is_zero()) && clk_.is_zero());\n"
              "    return clk_edge;\n}\n");
    // An edge value outside the enumeration gets a local as an edge does, but its condition is the
    // level comparison and its comment stays empty.
    EXPECT_EQ(gen.generate({{"", static_cast<EdgeType>(9)}}, "p", 0),
              "// Sensitivity check for p\nbool should_reevaluate_p() const {\n    // \n"
              "    bool _edge = (_.case_neq(_prev_));\n    return _edge;\n}\n");
}

// The methods compiled into one model; each row sets the previous and current
// values of a signal ("0", "1", "x", "z" per bit) and states which tests fire.
TEST(EdgeAndSensitivityFragments, CompileAndDetectTransitions) {
    if (testing::fragment_compiler().empty()) GTEST_SKIP() << "no C++ compiler";
    struct Row {
        std::string signal;  // "clk" (1 bit) or "bus" (8 bits)
        std::string prev, cur;
        // Expected results of the four methods: rising edge, falling edge, either edge, and any
        // change under four-state identity.
        bool pos, neg, any, changed;
    };
    // On the 8-bit bus the edge tests look at the value as a whole: a known nonzero value counts
    // as one. So 00010000 to 00000000 is a falling edge, but 00000010 to 00000001 is none,
    // although bit 0 rises, because both values are nonzero. It still counts as a change. Going
    // from x to the same x is neither, since identity treats equal unknown bits as equal.
    const std::vector<Row> rows = {
        {"clk", "0", "1", true, false, true, true},
        {"clk", "1", "0", false, true, true, true},
        {"clk", "x", "1", true, false, true, true},
        {"clk", "z", "0", false, true, true, true},
        {"clk", "0", "x", false, false, false, true},
        {"clk", "1", "1", false, false, false, false},
        {"clk", "x", "x", false, false, false, false},
        {"bus", "00000000", "00000001", true, false, true, true},
        {"bus", "00010000", "00000000", false, true, true, true},
        {"bus", "00000000", "0000000x", false, false, false, true},
        {"bus", "0000000x", "0000000x", false, false, false, false},
        {"bus", "00000010", "00000001", false, false, false, true},
        {"bus", "10100101", "10100101", false, false, false, false},
    };
    const EdgeCheckGenerator edges;
    const SensitivityCheckGenerator sens;
    std::string model =
        "struct Model {\n    Logic4 clk_{core::Logic4State::ZERO}, clk_prev_{core::Logic4State::ZERO};\n"
        "    Value4 bus_{8, 0}, bus_prev_{8, 0};\n";
    // Both signals get the same set of methods, so the row loop below can build the method name
    // from the signal alone.
    for (const std::string signal : {"clk", "bus"}) {
        for (const EdgeType e : {EdgeType::Posedge, EdgeType::Negedge, EdgeType::BothEdges, EdgeType::Level})
            model += edges.generate_method(signal, e, 1) + "\n";
        // The edge statement declares a local and does not return it, so it is wrapped in a method
        // that returns the variable under the name the generator reports.
        model += "    bool statement_" + signal + "() const {\n" +
                 edges.generate_edge_statement(signal, EdgeType::Posedge, true, 2) + "\n        return " +
                 edges.get_edge_variable_name(signal, EdgeType::Posedge) + ";\n    }\n";
    }
    // Duplicated entries: clk twice as an edge, bus twice as a level.
    model += sens.generate({{"clk", EdgeType::Posedge}, {"bus", EdgeType::Level}, {"clk", EdgeType::Posedge},
                            {"bus", EdgeType::Level}},
                           "pos_clk_or_bus", 1);
    // Both edges of one signal listed as separate entries have to act like a single either-edge
    // check.
    model += sens.generate({{"clk", EdgeType::Negedge}, {"clk", EdgeType::Posedge}}, "both_clk", 1);
    model += sens.generate({{"bus", EdgeType::Posedge}}, "pos_bus", 1);

    // Each row gets a fresh Model and sets one signal. The other keeps equal previous and current
    // zeros, so it cannot fire and any result comes from the signal of the row.
    std::string body;
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& r = rows[k];
        const std::string n = std::to_string(k);
        const bool narrow = r.signal == "clk";
        // A 1-bit signal is a Logic4 made from one character, and the bus is a Value4 made from a
        // string of digits.
        const auto value = [&](const std::string& bits) { return narrow ? "bit('" + bits + "')" : "vec(\"" + bits + "\")"; };
        body += "    {\n        Model m;\n        m." + r.signal + "_prev_ = " + value(r.prev) + ";\n        m." + r.signal +
                "_ = " + value(r.cur) + ";\n";
        // The four digits are rising, falling, either edge and changed, in the order of the fields
        // of Row.
        body += "        print(\"" + n + "\", std::to_string(m.is_" + r.signal + "_posedge()) + std::to_string(m.is_" +
                r.signal + "_negedge()) + std::to_string(m.is_" + r.signal + "_edge()) + std::to_string(m.is_" + r.signal +
                "_changed()));\n";
        // The four digits are the wrapped statement, then the three sensitivity checks. These run
        // for every row, including rows whose signal a check does not list.
        body += "        print(\"s" + n + "\", std::to_string(m.statement_" + r.signal +
                "()) + std::to_string(m.should_reevaluate_pos_clk_or_bus()) + std::to_string(m.should_reevaluate_both_clk()) + "
                "std::to_string(m.should_reevaluate_pos_bus()));\n    }\n";
    }
    const auto result = testing::run_fragment_program(model + "};\n", body, "fragments_edges");
    ASSERT_TRUE(result.compiled) << result.log;
    ASSERT_TRUE(result.ran);
    const auto digit = [](bool b) { return b ? std::string("1") : std::string("0"); };
    for (size_t k = 0; k < rows.size(); ++k) {
        const auto& r = rows[k];
        const bool narrow = r.signal == "clk";
        EXPECT_EQ(result.values.at(std::to_string(k)), digit(r.pos) + digit(r.neg) + digit(r.any) + digit(r.changed))
            << r.signal << " " << r.prev << " -> " << r.cur;
        // The mixed check watches clk for a rising edge but the bus for any change, so its digit
        // depends on the signal. The other two checks watch one signal each and must stay 0 for
        // the other. Clk from 1 to 0 gives 0010, and the bus from 00000000 to 00000001 gives 1101.
        const std::string sensitivity = digit(r.pos) + digit(narrow ? r.pos : r.changed) + digit(narrow && r.any) +
                                        digit(!narrow && r.pos);
        EXPECT_EQ(result.values.at("s" + std::to_string(k)), sensitivity) << r.signal << " " << r.prev << " -> " << r.cur;
    }
}

}  // namespace
}  // namespace korvel::codegen
