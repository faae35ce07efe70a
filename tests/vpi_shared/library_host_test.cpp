// libkorvel_vpi in a host program: this test program carries the runtime's VPI
// classes with exported symbols (the library binds to them at load time),
// installs its contexts through the four setters and runs a C client library's
// start-up routines; without contexts every function gives its failure result.

#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/signal.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_value.hpp"
#include "vpi_shared/vpi_library.hpp"

using namespace korvel::vpi;

extern "C" {
// Declared by hand with C linkage so the calls in these tests bind to the library's unmangled
// symbols. The parameter types have to match the exported functions, because the linker does not
// check them.
vpiHandle vpi_handle_by_name(PLI_BYTE8* name, vpiHandle scope);
vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle ref);
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object);
PLI_BYTE8* vpi_get_str(PLI_INT32 property, vpiHandle object);
void vpi_get_value(vpiHandle object, p_vpi_value value);
vpiHandle vpi_register_cb(p_cb_data data);
PLI_INT32 vpi_control(PLI_INT32 operation, ...);
PLI_INT32 vpi_printf(PLI_BYTE8* format, ...);
PLI_INT32 vpi_flush(void);
PLI_UINT32 vpi_mcd_open(PLI_BYTE8* name);
PLI_UINT32 vpi_mcd_close(PLI_UINT32 mcd);
PLI_UINT32 vpi_mcd_flush(PLI_UINT32 mcd);
PLI_INT32 vpi_mcd_printf(PLI_UINT32 mcd, PLI_BYTE8* format, ...);
PLI_BYTE8* vpi_mcd_name(PLI_UINT32 mcd);
vpiHandle vpi_register_systf(p_vpi_systf_data data);
PLI_INT32 vpi_get_vlog_info(p_vpi_vlog_info info);
PLI_INT32 vpi_chk_error(p_vpi_error_info info);
// Only declared here. The first test expects its first entry to be null, meaning no start-up
// routines.
extern void (*vlog_startup_routines[])(void);
}

namespace {

// The names matter: the client library looks up "top.data" and writes 42 to it, which fits in 8
// bits.
std::unique_ptr<korvel::ir::Design> design_with_data() {
    auto design = std::make_unique<korvel::ir::Design>();
    auto top = std::make_unique<korvel::ir::Module>("top");
    top->add_signal(korvel::ir::Signal("data", 8, korvel::ir::SignalDirection::Output));
    design->add_module(std::move(top));
    design->set_top_module("top");
    return design;
}

PLI_BYTE8* text(const char* s) { return const_cast<PLI_BYTE8*>(s); }

// The first line of `korvel --version`.
std::string program_version() {
    // pclose is the deleter, so the pipe is closed on each return path; a null pipe from popen is
    // never passed to it. If the program cannot be run or prints nothing, the result is an empty
    // string.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(KORVEL_EXE " --version", "r"), pclose);
    char line[128] = {};
    if (!pipe || std::fgets(line, sizeof line, pipe.get()) == nullptr) return {};
    std::string out = line;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(VpiLibrary, WithoutContextsEveryFunctionGivesItsFailureResult) {
    // The setters change state held for the whole process, so it is cleared here and not assumed
    // to be empty.
    korvel_vpi_set_context(nullptr);
    korvel_vpi_set_printf_context(nullptr);
    korvel_vpi_set_mcd_context(nullptr);
    korvel_vpi_set_systf_context(nullptr);
    EXPECT_EQ(vpi_handle_by_name(text("top.data"), nullptr), nullptr);
    EXPECT_EQ(vpi_iterate(vpiModule, nullptr), nullptr);
    EXPECT_EQ(vpi_get(vpiSize, nullptr), 0);
    EXPECT_EQ(vpi_get_str(vpiName, nullptr), nullptr);
    s_cb_data cb{};
    EXPECT_EQ(vpi_register_cb(&cb), nullptr);
    EXPECT_EQ(vpi_control(vpiFinish, 1), 0);
    EXPECT_EQ(vpi_mcd_open(text("never.txt")), 0u);
    // Close and flush return the channels they could not serve, here both bits of the mask 6.
    EXPECT_EQ(vpi_mcd_close(6), 6u);
    EXPECT_EQ(vpi_mcd_flush(6), 6u);
    EXPECT_EQ(vpi_mcd_printf(1, text("%d"), 1), -1);
    EXPECT_EQ(vpi_mcd_name(1), nullptr);
    s_vpi_systf_data task{};
    EXPECT_EQ(vpi_register_systf(&task), nullptr);
    // The refused registration is the last call's error; a successful call clears it.
    s_vpi_error_info error{};
    EXPECT_EQ(vpi_chk_error(&error), vpiError);
    EXPECT_STREQ(error.message, "vpi_register_systf: no simulation is running");
    s_vpi_vlog_info info{};
    // Unlike the calls above, this one succeeds without a context. Its success also clears the
    // pending error, so the next check gets 0, and it shows that a null info pointer is accepted.
    EXPECT_EQ(vpi_get_vlog_info(&info), 1);
    EXPECT_EQ(vpi_chk_error(nullptr), 0);
    EXPECT_EQ(vlog_startup_routines[0], nullptr);

    testing::internal::CaptureStdout();
    const PLI_INT32 printed = vpi_printf(text("plain %s %d\n"), "stdout", 5);
    // Pushes the text out before the capture ends; otherwise it could still sit in a buffer. The
    // count of 15 is 5 + 1 + 6 + 1 + 1 and the newline.
    vpi_flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain stdout 5\n");
    EXPECT_EQ(printed, 15);
}

// Relies on no system-task context being set, which the other tests here ensure by clearing
// theirs. The command line then falls back to the product name alone, with the null after it that
// C programs expect from argv.
TEST(VpiLibrary, VersionInformationIsTheProgramsVersion) {
    s_vpi_vlog_info info{};
    EXPECT_EQ(vpi_get_vlog_info(nullptr), 0);
    ASSERT_EQ(vpi_get_vlog_info(&info), 1);
    EXPECT_STREQ(info.product, "Korvel");
    EXPECT_EQ(info.argc, 1);
    EXPECT_STREQ(info.argv[0], "Korvel");
    EXPECT_EQ(info.argv[1], nullptr);
    // Ties the library's version to the one the executable prints, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ("Korvel " + std::string(info.version), program_version());
}

// Contexts installed by this host, a client library loaded and started.
class LoadedClient : public testing::Test {
protected:
    // The contexts are made ready first and handed to the library last, so it never sees one that
    // is half set up.
    void SetUp() override {
        ASSERT_TRUE(values.initialize(design.get()));
        ASSERT_TRUE(systf.initialize());
        printf_ctx.set_output_stream(&printed);
        mcd.set_stdout_stream(&mcd_stdout);
        // The process id keeps runs that happen at the same time in separate directories.
        work = std::filesystem::temp_directory_path() / ("korvel_vpi_host_" + std::to_string(::getpid()));
        std::filesystem::create_directories(work);
        previous = std::filesystem::current_path();
        // The client opens "client_log.txt" by a relative name, so the working directory decides
        // where the log lands. The old directory is saved just before, for TearDown.
        std::filesystem::current_path(work);
        korvel_vpi_set_context(&values);
        korvel_vpi_set_printf_context(&printf_ctx);
        korvel_vpi_set_mcd_context(&mcd);
        korvel_vpi_set_systf_context(&systf);
    }
    void TearDown() override {
        // Cleared before the contexts go away.
        korvel_vpi_set_context(nullptr);
        korvel_vpi_set_printf_context(nullptr);
        korvel_vpi_set_mcd_context(nullptr);
        korvel_vpi_set_systf_context(nullptr);
        // Leaves the work directory before deleting it.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(work);
    }

    // Declared before values, which points into it, so the design is destroyed last of the two.
    std::unique_ptr<korvel::ir::Design> design = design_with_data();
    VpiValueContext values;
    VpiPrintfContext printf_ctx;
    VpiMcdContext mcd;
    VpiContext systf;
    std::ostringstream printed;
    std::ostringstream mcd_stdout;
    std::filesystem::path work;
    std::filesystem::path previous;
};

TEST_F(LoadedClient, ClientCallsReachTheHostsContexts) {
    // RTLD_NOW resolves the client's function references during loading, so a VPI function the
    // library lacks fails here and not in the middle of a start-up routine.
    void* client = dlopen(KORVEL_TEST_CLIENT, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(client, nullptr) << dlerror();
    // Looking the name up through the client's handle finds the client's own table, not the table
    // of the same name declared at the top.
    auto* routines = static_cast<void (**)(void)>(dlsym(client, "vlog_startup_routines"));
    const auto* report = static_cast<const char*>(dlsym(client, "client_report"));
    ASSERT_NE(routines, nullptr);
    ASSERT_NE(report, nullptr);
    for (int i = 0; routines[i] != nullptr; ++i) routines[i]();

    const std::string version = program_version().substr(std::string("Korvel ").size());
    // The numbers follow from the client's calls. The first opened file gets channel bit 1, so mcd
    // is 2, because bit 0 is standard output. A mask of two channels, 2 | 1 = 3, has no single
    // name and gives null. "value 7", "hi!" and "from client 123", each with a newline, are 8, 4
    // and 16 characters.
    EXPECT_EQ(std::string(report),
              "product=Korvel\nversion=" + version + "\nargc=1\n"
              "data=top.data\nread=42\nsystf=registered\n"
              "mcd=2\nmcd_name=client_log.txt\nstdout_name=stdout\nboth_name=(null)\n"
              "mcd_printf=8\nboth_printf=4\nprintf=16\nclose=0\n"
              "stop=1\nreset=1\nfinish=1\n");
    EXPECT_EQ(printed.str(), "hi!\nfrom client 123\n");
    EXPECT_EQ(mcd_stdout.str(), "hi!\n");
    std::ifstream log(work / "client_log.txt");
    std::stringstream logged;
    logged << log.rdbuf();
    EXPECT_EQ(logged.str(), "value 7\nhi!\n");
    EXPECT_NE(systf.find_systf("$hello"), nullptr);
    EXPECT_TRUE(values.stop_requested);
    EXPECT_TRUE(values.reset_requested);
    EXPECT_TRUE(values.finish_requested);
    // 1 is the argument of the final vpiFinish call; the earlier vpiStop passed 2.
    EXPECT_EQ(values.diagnostic_level, 1);
    // Has to come last: report points into the client's memory, and so does the function
    // registered for "$hello".
    dlclose(client);
}

}  // namespace
