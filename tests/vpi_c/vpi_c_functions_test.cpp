// The VPI C functions themselves: with no context installed each gives its
// failure result, with contexts installed each reaches the context it serves,
// and a ContextInstallation clears them again when it goes.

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
#include "korvel/vpi/vpi_value.hpp"
#include "korvel/vpi_c/simulator_vpi_functions.hpp"

namespace korvel::vpi_c {
namespace {

namespace fs = std::filesystem;
using namespace korvel::vpi;

// The VPI C functions take non-const strings, so literals need this cast.
PLI_BYTE8* text(const char* s) { return const_cast<PLI_BYTE8*>(s); }
// Gives the registrations below a valid function to point at; these tests register it but never
// run it.
PLI_INT32 task(PLI_BYTE8*) { return 0; }

// Prepares all four contexts but installs none. Each test chooses whether to install them through
// contexts(), which is how one fixture serves both the failure results and the working calls.
class VpiCFunctions : public testing::Test {
protected:
    VpiCFunctions() {
        auto top = std::make_unique<ir::Module>("top");
        top->add_signal(ir::Signal("data", 8, ir::SignalDirection::Output));
        design_.add_module(std::move(top));
        design_.set_top_module("top");
        // The design must already have its top module here, because the lookups of "top.data" go
        // through this context.
        values_.initialize(&design_);
        printing_.set_output_stream(&printed_);
        systf_.initialize();
        const char* argv[] = {"top_sim", "+mode=fast"};
        systf_.set_command_line(2, argv);
    }

    // Bare pointers to the fixture's members, in the field order of Contexts. An installation made
    // from them must end before the fixture does.
    Contexts contexts() { return {&values_, &printing_, &channels_, &systf_}; }

    // Declared before values_, which keeps a pointer to it, so the design is destroyed after the
    // context.
    ir::Design design_;
    VpiValueContext values_;
    VpiPrintfContext printing_;
    VpiMcdContext channels_;
    VpiContext systf_;
    std::ostringstream printed_;
};

TEST_F(VpiCFunctions, WithoutContextsEveryFunctionGivesItsFailureResult) {
    // Clears the shared table explicitly, so the result does not depend on what ran earlier in the
    // process.
    installed_contexts() = Contexts{};
    EXPECT_EQ(vpi_handle_by_name(text("top.data"), nullptr), nullptr);
    EXPECT_EQ(vpi_iterate(vpiModule, nullptr), nullptr);
    EXPECT_EQ(vpi_get(vpiSize, nullptr), 0);
    EXPECT_EQ(vpi_get_str(vpiName, nullptr), nullptr);
    s_cb_data cb{};
    cb.reason = cbNextSimTime;
    EXPECT_EQ(vpi_register_cb(&cb), nullptr);
    EXPECT_EQ(vpi_control(vpiFinish, 1), 0);
    EXPECT_EQ(vpi_mcd_open(text("never.log")), 0u);
    // The result is the mask of channels that could not be closed. 6 is binary 110, and with no
    // context both channels come back.
    EXPECT_EQ(vpi_mcd_close(6), 6u);
    EXPECT_EQ(vpi_mcd_printf(1, text("x")), -1);
    s_vpi_systf_data systf{vpiSysTask, 0, text("$t"), task, nullptr, nullptr, nullptr};
    EXPECT_EQ(vpi_register_systf(&systf), nullptr);
    // Printing is the exception: without a context vpi_printf still writes, to the process's
    // standard output. The count of 9 is "plain", a space, "42" and the newline: 5 + 1 + 2 + 1.
    testing::internal::CaptureStdout();
    const PLI_INT32 count = vpi_printf(text("plain %d\n"), 42);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain 42\n");
    EXPECT_EQ(count, 9);
}

TEST_F(VpiCFunctions, InstalledContextsServeTheirFunctions) {
    // Must be a named object: a temporary would end at this line and clear the contexts before the
    // calls below.
    const ContextInstallation installation(contexts());
    // Value context: handles, properties, values, comparison, control.
    vpiHandle data = vpi_handle_by_name(text("top.data"), nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(vpi_get(vpiSize, data), 8);
    EXPECT_STREQ(vpi_get_str(vpiFullName, data), "top.data");
    s_vpi_value value{};
    value.format = vpiIntVal;
    value.value.integer = 0x5a;
    vpi_put_value(data, &value, nullptr, vpiNoDelay);
    s_vpi_value read{};
    read.format = vpiIntVal;
    vpi_get_value(data, &read);
    EXPECT_EQ(read.value.integer, 0x5a);
    // Looks the signal up a second time and compares by object, since two handles to one object
    // need not be equal pointers.
    EXPECT_EQ(vpi_compare_objects(data, vpi_handle_by_name(text("top.data"), nullptr)), 1);
    // The call only records the request and returns 1, so the test carries on and reads the flag
    // back.
    EXPECT_EQ(vpi_control(vpiFinish, 1), 1);
    EXPECT_TRUE(values_.is_finish_requested());
    // Printing context.
    EXPECT_EQ(vpi_printf(text("n=%d"), 7), 3);
    // The text lands in the fixture's stream and not on standard output, which shows that the
    // installed context was used.
    EXPECT_EQ(printed_.str(), "n=7");
    // Multichannel context.
    const fs::path log = fs::temp_directory_path() / "korvel_vpi_c_functions.log";
    const PLI_UINT32 mcd = vpi_mcd_open(text(log.c_str()));
    ASSERT_NE(mcd, 0u);
    // "line one" and its newline make 9 characters.
    EXPECT_EQ(vpi_mcd_printf(mcd, text("line %s\n"), "one"), 9);
    // 0 means no channel was left open. Closing comes before the read below so that buffered text
    // is in the file.
    EXPECT_EQ(vpi_mcd_close(mcd), 0u);
    std::ifstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "line one");
    fs::remove(log);
    // System-task context: registration and the simulator's command line.
    s_vpi_systf_data systf{vpiSysTask, 0, text("$probe"), task, nullptr, nullptr, nullptr};
    EXPECT_NE(vpi_register_systf(&systf), nullptr);
    s_vpi_vlog_info info{};
    ASSERT_EQ(vpi_get_vlog_info(&info), 1);
    // The two words are those the fixture passed to set_command_line.
    ASSERT_EQ(info.argc, 2);
    EXPECT_STREQ(info.argv[1], "+mode=fast");
    EXPECT_STREQ(info.product, "Korvel");
}

TEST_F(VpiCFunctions, InstallationEndsWithItsScope) {
    {
        const ContextInstallation installation(contexts());
        EXPECT_EQ(installed_contexts().values, &values_);
        EXPECT_NE(vpi_handle_by_name(text("top.data"), nullptr), nullptr);
    }
    // The first and last fields are checked, and then a lookup that worked inside the block has to
    // fail again.
    EXPECT_EQ(installed_contexts().values, nullptr);
    EXPECT_EQ(installed_contexts().systf, nullptr);
    EXPECT_EQ(vpi_handle_by_name(text("top.data"), nullptr), nullptr);
    EXPECT_EQ(vlog_startup_routines[0], nullptr);  // the test program's own table
}

}  // namespace
}  // namespace korvel::vpi_c

// This test program's own start-up table, as every program with VPI functions defines one.
extern "C" {
// The null entry ends the table, so a loop over it runs nothing.
void (*vlog_startup_routines[])() = {nullptr};
}
