/*
 * Checks how optimisation levels are parsed, named and turned into pass switches, compiler flags
 * and a build type. A level enters as text or through set_level(), which sets the switches, while
 * flags and build type are worked out from the stored level. Values outside the four known levels
 * are part of the contract: they leave the switches alone and fall back to the O2 flags.
 */
#include <gtest/gtest.h>

#include "cli/global_options.hpp"
#include "optimization/optimization_config.hpp"

using namespace korvel::codegen;

// An empty level in the table means that the text must be rejected. Case, spaces, extra dashes and
// trailing digits all count, so parsing is an exact match and not a prefix test.
TEST(OptimizationLevelText, ParsesExactlyTheEightLevelSpellings) {
    const struct {
        const char* text;
        std::optional<int> level;
    } cases[] = {
        {"O0", 0}, {"O1", 1}, {"O2", 2}, {"O3", 3}, {"-O0", 0}, {"-O3", 3},
        {"o2", {}}, {"O4", {}}, {"O", {}}, {"-O", {}}, {" O2", {}}, {"O2 ", {}},
        {"2", {}}, {"--O2", {}}, {"", {}}, {"-", {}}, {"O22", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_optimization_level(c.text);
        // Must stop on a mismatch, since the next line reads the expected level, which is empty
        // for rejected texts.
        ASSERT_EQ(parsed.has_value(), c.level.has_value()) << '"' << c.text << '"';
        if (parsed) EXPECT_EQ(static_cast<int>(*parsed), *c.level) << c.text;
    }
}

TEST(OptimizationLevelText, NamesAndDescriptions) {
    EXPECT_EQ(optimization_level_to_string(OptimizationLevel::O0), "-O0");
    EXPECT_EQ(optimization_level_to_string(OptimizationLevel::O1), "-O1");
    EXPECT_EQ(optimization_level_to_string(OptimizationLevel::O2), "-O2");
    EXPECT_EQ(optimization_level_to_string(OptimizationLevel::O3), "-O3");
    // An unknown level is written as -O2, yet its description says that it is unknown, so the two
    // functions differ in how they treat such a value.
    EXPECT_EQ(optimization_level_to_string(static_cast<OptimizationLevel>(9)), "-O2");
    EXPECT_EQ(optimization_level_description(OptimizationLevel::O2), "Standard optimization (recommended default)");
    EXPECT_EQ(optimization_level_description(static_cast<OptimizationLevel>(-1)), "Unknown optimization level");
}

// The switches build up: each level keeps those of the level below and adds its own, up to the
// aggressive pass at level 3.
TEST(OptimizationConfig, EachLevelGivesItsSwitchesFlagsAndBuildType) {
    const struct {
        int level;
        bool switches[5];
        std::vector<std::string> flags;
        const char* build_type;
    } cases[] = {
        {0, {false, false, false, false, false}, {"-O0", "-g"}, "Debug"},
        {1, {true, true, false, false, false}, {"-O1"}, "RelWithDebInfo"},
        {2, {true, true, true, true, false}, {"-O2", "-march=native"}, "Release"},
        {3, {true, true, true, true, true}, {"-O3", "-march=native", "-flto"}, "Release"},
    };
    for (const auto& c : cases) {
        OptimizationConfig config;
        config.set_level(static_cast<OptimizationLevel>(c.level));
        // The order here must match the order of the switches in the table, because the two arrays
        // are compared by index.
        const bool actual[] = {config.constant_propagation, config.dead_code_elimination, config.standard_pass_a,
                               config.standard_pass_b, config.aggressive_pass};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(actual[i], c.switches[i]) << "level " << c.level << " switch " << i;
        EXPECT_EQ(config.compiler_flags(), c.flags) << c.level;
        EXPECT_EQ(config.cmake_build_type(), c.build_type) << c.level;
        const std::string joined = config.cmake_cxx_flags();
        // Guards the joining of flags against a stray separator at either end. Every level has at
        // least one flag, so the string is not empty and front() and back() are valid.
        EXPECT_FALSE(joined.front() == ' ' || joined.back() == ' ') << joined;
    }
}

// A fresh configuration describes the build the command line makes without -O.
TEST(OptimizationConfig, DefaultIsTheCommandLineDefaultLevel) {
    const OptimizationConfig config;
    korvel::cli::GlobalOptions options;
    // Ties two separately declared defaults together, so changing the level in the command line
    // options or in the configuration alone fails this test.
    EXPECT_EQ(static_cast<int>(config.level), options.opt_level);
    EXPECT_EQ(config.level, OptimizationLevel::O1);
    EXPECT_EQ(config.cmake_cxx_flags(), "-O1");
    EXPECT_EQ(config.cmake_build_type(), "RelWithDebInfo");
    EXPECT_TRUE(config.dead_code_elimination);
    EXPECT_FALSE(config.standard_pass_a);
}

// An unknown level is stored, as the description shows, but the switches keep what the last known
// level set. After O0 and then 7, the passes are still off while the flags already say -O2; after
// O3 and then -4, the aggressive pass is still on.
TEST(OptimizationConfig, UnknownLevelKeepsThePreviousSwitches) {
    OptimizationConfig config;
    config.set_level(OptimizationLevel::O0);
    config.set_level(static_cast<OptimizationLevel>(7));
    EXPECT_FALSE(config.constant_propagation);
    EXPECT_EQ(config.compiler_flags(), std::vector<std::string>{"-O2"});
    EXPECT_EQ(config.cmake_build_type(), "Release");
    EXPECT_EQ(optimization_level_description(config.level), "Unknown optimization level");
    config.set_level(OptimizationLevel::O3);
    config.set_level(static_cast<OptimizationLevel>(-4));
    EXPECT_TRUE(config.aggressive_pass);
}
