// Multichannel descriptors, VPI printing, system-task registration and the
// simulator information handed to clients.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"

namespace korvel::vpi {
namespace {

namespace fs = std::filesystem;

// Drives the channel, printing and registration contexts directly, through objects that each test
// builds for itself. The fixture gives the channel tests a scratch directory for real files and a
// string stream in place of stdout, so both can be compared as text. The remaining tests use local
// contexts and check returned counts, null results and lookups.
class Mcd : public ::testing::Test {
protected:
    // The process id keeps test programs running at the same time out of each other's directory.
    Mcd() {
        dir = fs::temp_directory_path() / ("korvel_vpi_mcd_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        mcd.set_stdout_stream(&out);
    }
    // The body runs before members are destroyed, so mcd may still hold open files here; POSIX
    // allows removing them.
    ~Mcd() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    static std::string read(const std::string& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir;
    // Declared before mcd and so destroyed after it, which keeps the stream pointer given to mcd
    // valid for its whole life.
    std::ostringstream out;
    VpiMcdContext mcd;
};

TEST_F(Mcd, ThirtyOneChannelsThenNone) {
    std::vector<std::uint32_t> got;
    for (int i = 0; i < 31; ++i) got.push_back(mcd.mcd_open(path("f" + std::to_string(i)).c_str()));
    // Bit 0 is stdout, so file i gets bit i + 1: the first is 2, the last 1u << 31.
    for (int i = 0; i < 31; ++i) EXPECT_EQ(got[i], 1u << (i + 1));
    EXPECT_EQ(mcd.mcd_open(path("extra").c_str()), 0u);
    EXPECT_EQ(mcd.open_file_count(), 31u);
    // Descriptor 8 is bit 3, held by "f2"; once closed it is the only free bit, so the next open
    // must return it.
    EXPECT_EQ(mcd.mcd_close(8), 0u);
    EXPECT_EQ(mcd.mcd_open(path("again").c_str()), 8u);
}

TEST_F(Mcd, WritesToEveryNamedChannel) {
    const std::uint32_t file = mcd.mcd_open(path("log.txt").c_str());
    ASSERT_EQ(file, 2u);
    // The mask is 1 | 2 | 512, and bit 9 has no file. The result counts the formatted text once,
    // 12 characters, not once per channel.
    EXPECT_EQ(mcd.mcd_printf(1 | file | (1u << 9), "value=%d %s\n", 42, "ok"), 12);
    // The file is still open, so its buffered text must be flushed before read() opens it
    // separately.
    EXPECT_EQ(mcd.mcd_flush(file), 0u);
    EXPECT_EQ(out.str(), "value=42 ok\n");
    EXPECT_EQ(read(path("log.txt")), "value=42 ok\n");
    EXPECT_EQ(mcd.mcd_printf(file, "%s", ""), 0);
    EXPECT_EQ(mcd.mcd_printf(file, nullptr), -1);
    // The result holds the bits that failed: of 2 | 8 only 8 has no open file.
    EXPECT_EQ(mcd.mcd_flush(file | 8), 8u);
    EXPECT_EQ(mcd.mcd_close(file), 0u);
    EXPECT_EQ(mcd.open_file_count(), 0u);
}

TEST_F(Mcd, CloseNamesAndValidity) {
    const std::uint32_t a = mcd.mcd_open(path("a").c_str());
    EXPECT_EQ(mcd.mcd_close(1), 0u);
    EXPECT_EQ(mcd.mcd_close(8), 8u);
    EXPECT_EQ(mcd.mcd_name(1), "stdout");
    EXPECT_EQ(mcd.mcd_name(a), path("a"));
    // 6 combines bits 2 and 4 and names no single channel; 16 is a single bit but not open.
    EXPECT_EQ(mcd.mcd_name(6), "");
    EXPECT_EQ(mcd.mcd_name(16), "");
    EXPECT_TRUE(mcd.is_valid_mcd(0));
    EXPECT_TRUE(mcd.is_valid_mcd(1 | a));
    EXPECT_FALSE(mcd.is_valid_mcd(a | 4));
    EXPECT_EQ(mcd.mcd_open(""), 0u);
    EXPECT_EQ(mcd.mcd_open(nullptr), 0u);
    // A file that cannot be opened does not use up a channel.
    EXPECT_EQ(mcd.mcd_open(path("no/such/dir/f").c_str()), 0u);
    EXPECT_EQ(mcd.mcd_open(path("b").c_str()), 4u);
    mcd.free_channel(0);
    mcd.free_channel(32);
    // 6 is 2 | 4, the files a and b: stdout's bit is not included, and neither free_channel call
    // changed the mask.
    EXPECT_EQ(mcd.used_channels, 6u);
}

TEST(VpiPrintf, WritesToOutputAndLog) {
    VpiPrintfContext printf_ctx;
    std::ostringstream out;
    std::ostringstream log;
    printf_ctx.set_output_stream(&out);
    printf_ctx.set_log_stream(&log);
    EXPECT_EQ(printf_ctx.vpi_printf("%s-%03d", "t", 7), 5);
    printf_ctx.vpi_flush();
    EXPECT_EQ(out.str(), "t-007");
    EXPECT_EQ(log.str(), "t-007");
    EXPECT_EQ(printf_ctx.vpi_printf("%s", ""), 0);
    EXPECT_EQ(printf_ctx.vpi_printf(nullptr), -1);
    EXPECT_EQ(log.str(), "t-007");
    // With both streams unset the call still returns the formatted length.
    printf_ctx.set_output_stream(nullptr);
    printf_ctx.set_log_stream(nullptr);
    EXPECT_EQ(printf_ctx.vpi_printf("abc"), 3);
}

PLI_INT32 calltf(PLI_BYTE8*) { return 0; }

TEST(SystfRegistration, RecordsByName) {
    VpiContext systf;
    s_vpi_systf_data data{vpiSysTask, 0, const_cast<PLI_BYTE8*>("$hello"), calltf, nullptr, nullptr, nullptr};
    // Registration is refused with null until initialize() has run.
    EXPECT_EQ(systf.register_systf(&data), nullptr);
    ASSERT_TRUE(systf.initialize());
    EXPECT_EQ(systf.register_systf(nullptr), nullptr);
    VpiObject* first = systf.register_systf(&data);
    // A repeated name makes a second object, and lookup then returns the later one.
    VpiObject* second = systf.register_systf(&data);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->type, vpiUserSystf);
    EXPECT_EQ(first->name, "$hello");
    EXPECT_EQ(systf.find_systf("$hello"), second);
    EXPECT_EQ(systf.find_systf("$hello")->data.calltf, calltf);

    s_vpi_systf_data unnamed{vpiSysFunc, vpiIntFunc, nullptr, nullptr, nullptr, nullptr, nullptr};
    VpiObject* anonymous = systf.register_systf(&unnamed);
    ASSERT_NE(anonymous, nullptr);
    EXPECT_EQ(anonymous->name, "");
    // An unnamed task gets an object but cannot be looked up by the empty name.
    EXPECT_EQ(systf.find_systf(""), nullptr);

    // Shutdown forgets the registrations and refuses new ones until the next initialize(); first
    // and second are not used past here.
    systf.shutdown();
    EXPECT_EQ(systf.find_systf("$hello"), nullptr);
    EXPECT_EQ(systf.register_systf(&data), nullptr);
    systf.initialize();
    EXPECT_NE(systf.register_systf(&data), nullptr);
}

TEST(VlogInfo, ReportsTheSimulatorCommandLine) {
    VpiContext info_ctx;
    s_vpi_vlog_info info{};
    EXPECT_EQ(info_ctx.get_vlog_info(nullptr), 0);
    ASSERT_EQ(info_ctx.get_vlog_info(&info), 1);
    EXPECT_EQ(info.argc, 1);
    EXPECT_STREQ(info.argv[0], "Korvel");
    // argv ends with a null pointer at index argc, here and for the four arguments below.
    EXPECT_EQ(info.argv[1], nullptr);

    const char* argv[] = {"./top_sim", "--vpi-load", "lib.so", "+seed=5"};
    info_ctx.set_command_line(4, argv);
    ASSERT_EQ(info_ctx.get_vlog_info(&info), 1);
    EXPECT_EQ(info.argc, 4);
    EXPECT_STREQ(info.argv[3], "+seed=5");
    EXPECT_EQ(info.argv[4], nullptr);
    EXPECT_STREQ(info.product, "Korvel");
    EXPECT_STREQ(info.version, "1.0.0");
}

}  // namespace
}  // namespace korvel::vpi
