// Compiles and runs model code written the way the code generator writes it, so
// that a missing operation of the value types fails this build, not a simulator's.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/generated_usage.inc"

namespace korvel::core {
namespace {

TEST(GeneratedUsageTest, CounterWrapsAndMixedOperationsRun) {
    sim::UsageModel m;
    m.en_ = core::Logic4(true);
    for (int cycle = 0; cycle < 300; ++cycle) {
        m.clk_ = core::Logic4(cycle % 2 == 0);
        m.eval_ff_counter();
        m.commit_registers();
        m.eval_comb();
    }
    // The 8-bit register keeps its width through "count + 32-bit 1".
    EXPECT_EQ(m.count_.width(), 8u);
    EXPECT_EQ(m.count_.to_uint64(), 300u % 256);
    EXPECT_EQ(m.hi_.width(), 4u);
    EXPECT_EQ(m.hi_.to_uint64(), (300u % 256) >> 4);
    EXPECT_EQ(m.lo_.to_uint64(), (300u % 256) & 0x7);  // bit 3 replaced by count[0] = 0
    EXPECT_EQ(m.wide_.width(), 100u);
    EXPECT_EQ(m.parity_.state(), Logic4State::ONE);  // 44 = 0b00101100 has three ones
    EXPECT_EQ(m.mem_[1].width(), 8u);
    EXPECT_EQ(m.mixed_.width(), 8u);
    EXPECT_EQ(m.sel_.width(), 8u);

    m.rst_ = core::Logic4(true);
    m.eval_ff_counter();
    m.commit_registers();
    EXPECT_TRUE(m.count_.is_zero());
}

// Generated projects are built with clang++: the same text must compile there.
TEST(GeneratedUsageTest, CompilesWithClang) {
    if (std::system("command -v clang++ >/dev/null 2>&1") != 0) GTEST_SKIP() << "clang++ not installed";
    const std::string dir = KORVEL_BINARY_DIR "/tests";
    const std::string src = dir + "/generated_usage_clang.cpp";
    {
        std::ofstream out(src);
        ASSERT_TRUE(out) << src;
        out << "#include \"data/generated_usage.inc\"\nint main() { korvel::sim::UsageModel m; m.eval_comb(); }\n";
    }
    const std::string cmd = "clang++ -std=c++20 -fsyntax-only -Wall -Werror -I " KORVEL_SOURCE_DIR "/include -I " KORVEL_SOURCE_DIR
                            "/tests/core " + src + " 2>&1";
    std::string output;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) output += buf;
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
}

}  // namespace
}  // namespace korvel::core
