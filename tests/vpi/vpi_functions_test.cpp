// The VPI C function layer shared by the simulators and libkorvel_vpi: the
// error of the last call (vpi_chk_error), the registration checks, handle
// comparison and release, callback and system-task information, channel names,
// and the simulator's command line.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "korvel/vpi/simulator_command_line.hpp"
#include "korvel/vpi/vpi_functions.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "vpi/vpi_test_support.hpp"

namespace korvel::vpi {
namespace {

// Tests the VPI function layer through VpiFunctions, an object assembled from pointers to the
// simulation, printing, channel and system-task contexts. Tests make such objects freely and may
// read an error through a different one than made the call, so the last error has to be shared
// between them. Most tests follow a call with chk_error, where the order matters because each call
// replaces the previous outcome. The last two tests leave this layer and cover the simulator's
// command line and the loading of client libraries.
PLI_INT32 noop(s_cb_data*) { return 0; }
PLI_INT32 noop_task(PLI_BYTE8*) { return 0; }

// The variable-argument C functions, as the glue calls them.
PLI_INT32 vpi_control_via(VpiFunctions& f, PLI_INT32 operation, ...) {
    va_list args;
    va_start(args, operation);
    // Kept in a variable so that va_end runs before the function returns, as every va_start
    // requires.
    const PLI_INT32 result = f.control(operation, args);
    va_end(args);
    return result;
}

// Wraps the real variadic call, since a va_list can only be built inside a function that takes
// variable arguments.
PLI_INT32 vprintf_via(VpiFunctions& f, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const PLI_INT32 result = f.vprintf(format, args);
    va_end(args);
    return result;
}

class Functions : public ::testing::Test, public testing::ContextFixture {
protected:
    // Printing and the stdout channel share one stream, so a test sees the output of both in
    // order. All members, including the stream declared last, are constructed before this body
    // takes its address.
    Functions() {
        systf.initialize();
        printing.set_output_stream(&printed);
        channels.set_stdout_stream(&printed);
    }

    // Returns a new object on each call; the contexts behind it belong to the fixture and must
    // outlive it.
    VpiFunctions api() { return VpiFunctions(&ctx, &printing, &channels, &systf); }
    // Asks through a fresh object, so it also shows that the error is not tied to the object that
    // caused it.
    PLI_INT32 error(s_vpi_error_info* info = nullptr) { return api().chk_error(info); }

    VpiPrintfContext printing;
    VpiMcdContext channels;
    VpiContext systf;
    std::ostringstream printed;
};

// Each call leaves its own outcome for vpi_chk_error: a refusal gives vpiError
// and a message naming the routine and the reason, a success clears it.
TEST_F(Functions, ChkErrorReportsTheLastCallOnly) {
    // Declared ahead of the table because one case captures it by reference.
    s_vpi_time delay{vpiSimTime, 0, 5, 0.0};
    // The message is matched as a part of the reported text, so a case may give just the stable
    // portion, such as the routine name.
    struct Case {
        const char* what;
        std::function<void(VpiFunctions&)> call;
        const char* message;  // null: the call succeeds
    };
    // Accepted calls are mixed in between refused ones, so an error left over from the case before
    // would be noticed. A case with several calls is judged by its last one: looking up top.data
    // succeeds, and the removal that follows sets the error.
    const std::vector<Case> cases = {
        {"unknown name", [](VpiFunctions& f) { f.handle_by_name("top.nosuch", nullptr); },
         "vpi_handle_by_name: no object named \"top.nosuch\""},
        {"known name", [](VpiFunctions& f) { f.handle_by_name("top.data", nullptr); }, nullptr},
        {"delay without time",
         [](VpiFunctions& f) {
             s_cb_data cb{cbAfterDelay, noop, nullptr, nullptr, nullptr, 0, nullptr};
             EXPECT_EQ(f.register_cb(&cb), nullptr);
         },
         "vpi_register_cb: cbAfterDelay needs a time"},
        {"delay with time",
         [&delay](VpiFunctions& f) {
             // Identical to the record above except for the time pointer, which pins the refusal
             // to the missing time.
             s_cb_data cb{cbAfterDelay, noop, nullptr, &delay, nullptr, 0, nullptr};
             EXPECT_NE(f.register_cb(&cb), nullptr);
         },
         nullptr},
        {"reason out of range",
         [](VpiFunctions& f) {
             s_cb_data cb{32, noop, nullptr, nullptr, nullptr, 0, nullptr};
             f.register_cb(&cb);
         },
         "vpi_register_cb: reason 32 is not a callback reason"},
        {"value change without object",
         [](VpiFunctions& f) {
             // The object pointer is null, and a value change has to be tied to an object.
             s_cb_data cb{cbValueChange, noop, nullptr, nullptr, nullptr, 0, nullptr};
             f.register_cb(&cb);
         },
         "cbValueChange needs an object"},
        {"remove a non-callback", [](VpiFunctions& f) { f.remove_cb(f.handle_by_name("top.data", nullptr)); },
         "vpi_remove_cb: the handle is not an active callback"},
        {"unknown control", [](VpiFunctions& f) { EXPECT_EQ(vpi_control_via(f, 70), 0); },
         "vpi_control: operation 70 is not supported"},
        {"release null", [](VpiFunctions& f) { EXPECT_EQ(f.release_handle(nullptr), 0); },
         "vpi_release_handle: null handle"},
        {"release a handle", [](VpiFunctions& f) { EXPECT_EQ(f.release_handle(f.handle_by_name("top.clk", nullptr)), 1); },
         nullptr},
        {"open in a missing directory", [](VpiFunctions& f) { EXPECT_EQ(f.mcd_open("/nonexistent/dir/x.log"), 0u); },
         "vpi_mcd_open: cannot open \"/nonexistent/dir/x.log\""},
        {"name of two channels", [](VpiFunctions& f) { EXPECT_EQ(f.mcd_name(6), nullptr); }, "vpi_mcd_name"},
        {"printing", [](VpiFunctions& f) { EXPECT_EQ(vprintf_via(f, "x=%d\n", 7), 4); }, nullptr},
    };
    for (const Case& c : cases) {
        VpiFunctions f = api();
        c.call(f);
        // Zeroed, so a null message after a successful call shows that the record was not written.
        s_vpi_error_info info{};
        if (c.message == nullptr) {
            EXPECT_EQ(error(&info), 0) << c.what;
            EXPECT_EQ(info.message, nullptr) << c.what << ": the record is left alone without an error";
            continue;
        }
        // Asserts instead of expecting, since the fields below are meaningful only when an error
        // was reported.
        ASSERT_EQ(error(&info), vpiError) << c.what;
        EXPECT_EQ(info.level, vpiError) << c.what;
        EXPECT_EQ(info.state, vpiRun) << c.what;
        EXPECT_STREQ(info.product, "Korvel") << c.what;
        ASSERT_NE(info.message, nullptr) << c.what;
        EXPECT_NE(std::string(info.message).find(c.message), std::string::npos) << c.what << ": " << info.message;
        // vpi_chk_error itself is no call that clears the error.
        EXPECT_EQ(error(), vpiError) << c.what;
    }
    // The text comes from the printing case alone, so the refused calls reported their errors
    // without printing anything.
    EXPECT_EQ(printed.str(), "x=7\n");
}

// Without the contexts every function refuses and says why.
TEST_F(Functions, MissingContextsAreReported) {
    VpiFunctions none(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(none.handle_by_name("top.data", nullptr), nullptr);
    s_vpi_error_info info{};
    // Stops here if no error was recorded, because the message pointer would then still be null.
    ASSERT_EQ(none.chk_error(&info), vpiError);
    EXPECT_STREQ(info.message, "vpi_handle_by_name: no simulation is running");
    // The record has a name and a routine, so the refusal comes from the missing context. The cast
    // is needed because tfname is not const.
    s_vpi_systf_data task{vpiSysTask, 0, const_cast<PLI_BYTE8*>("$t"), noop_task, nullptr, nullptr, nullptr};
    EXPECT_EQ(none.register_systf(&task), nullptr);
    EXPECT_EQ(none.chk_error(nullptr), vpiError);
    // The result holds the channels that could not be closed: without a channel context both bits
    // of 6 come back, while a successful close gives 0.
    EXPECT_EQ(none.mcd_close(6), 6u);
    EXPECT_EQ(none.chk_error(nullptr), vpiError);
    EXPECT_EQ(none.mcd_name(1), nullptr);
}

// Two handles of one object compare equal whether or not they are the same
// handle; handles of different objects, or a null handle, do not.
TEST_F(Functions, CompareObjectsByIdentity) {
    VpiFunctions f = api();
    vpiHandle data = f.handle_by_name("top.data", nullptr);
    vpiHandle clk = f.handle_by_name("top.clk", nullptr);
    vpiHandle top = f.handle_by_name("top", nullptr);
    vpiHandle data_again = nullptr;
    // Iterating is a second route to top.data that does not go through the name lookup, and so may
    // give another handle for the same object.
    vpiHandle it = f.iterate(vpiReg, top);
    // Runs until scan returns null, which also ends the iterator's life, so it must not be used
    // again.
    while (vpiHandle h = f.scan(it)) {
        if (std::string(f.get_str(vpiFullName, h)) == "top.data") data_again = h;
    }
    ASSERT_NE(data_again, nullptr);
    // The same bit is reached through each parent handle, so equality must rest on the object and
    // index, not on the pointer.
    vpiHandle bit_a = f.handle_by_index(data, 3);
    vpiHandle bit_b = f.handle_by_index(data_again, 3);
    vpiHandle bit_other = f.handle_by_index(data, 4);
    ASSERT_NE(bit_a, nullptr);
    s_vpi_time t{vpiSimTime, 0, 1, 0.0};
    s_cb_data a{cbAfterDelay, noop, nullptr, &t, nullptr, 0, nullptr};
    // The two records are identical, yet each registration is an object of its own, so cb_a and
    // cb_b must compare unequal.
    s_cb_data b = a;
    vpiHandle cb_a = f.register_cb(&a);
    vpiHandle cb_b = f.register_cb(&b);
    // The null pair has to stay last, because the chk_error after the loop reports on the final
    // comparison.
    const struct {
        vpiHandle first, second;
        PLI_INT32 same;
    } cases[] = {
        {data, data, 1}, {data, data_again, 1}, {data, clk, 0},      {data, top, 0},      {bit_a, bit_b, 1},
        {bit_a, bit_other, 0}, {cb_a, cb_a, 1}, {cb_a, cb_b, 0},     {data, nullptr, 0},
    };
    for (const auto& c : cases) {
        // A null handle has no name, so the failure message substitutes a word for it.
        EXPECT_EQ(f.compare_objects(c.first, c.second), c.same)
            << (c.first ? c.first->name : "null") << " / " << (c.second ? c.second->name : "null");
    }
    EXPECT_EQ(f.chk_error(nullptr), vpiError);  // the null handle of the last case
}

TEST_F(Functions, CallbackAndSystemTaskInformation) {
    VpiFunctions f = api();
    vpiHandle data = f.handle_by_name("top.data", nullptr);
    s_vpi_value format{vpiIntVal, {}};
    char tag[] = "tag";
    // Index and user data get distinctive values so that a field lost or swapped on the way back
    // shows up.
    s_cb_data registration{cbValueChange, noop, data, nullptr, &format, 4, tag};
    vpiHandle callback = f.register_cb(&registration);
    ASSERT_NE(callback, nullptr);
    s_cb_data info{};
    f.get_cb_info(callback, &info);
    EXPECT_EQ(f.chk_error(nullptr), 0);
    EXPECT_EQ(info.reason, cbValueChange);
    EXPECT_EQ(info.cb_rtn, &noop);
    EXPECT_EQ(info.obj, data);
    EXPECT_EQ(info.index, 4);
    // Compares addresses: the client must get back its own pointer, not a copy of the text.
    EXPECT_EQ(info.user_data, tag);
    ASSERT_NE(info.value, nullptr);
    EXPECT_EQ(info.value->format, vpiIntVal);
    // The registration gave no time, yet the returned record carries one.
    ASSERT_NE(info.time, nullptr);

    s_cb_data untouched{};
    // A signal handle is not a callback, so the call is refused and the zeroed record stays as it
    // was.
    f.get_cb_info(data, &untouched);
    EXPECT_EQ(f.chk_error(nullptr), vpiError);
    EXPECT_EQ(untouched.reason, 0);

    // The compile routine is left null, while the call and size routines are both set and checked
    // below.
    s_vpi_systf_data task{vpiSysFunc, vpiSizedFunc, const_cast<PLI_BYTE8*>("$my_fn"), noop_task, nullptr, noop_task,
                          tag};
    vpiHandle systf = f.register_systf(&task);
    ASSERT_NE(systf, nullptr);
    s_vpi_systf_data back{};
    f.get_systf_info(systf, &back);
    EXPECT_EQ(f.chk_error(nullptr), 0);
    EXPECT_EQ(back.type, vpiSysFunc);
    EXPECT_EQ(back.sysfunctype, vpiSizedFunc);
    // Compared as text, so the name may be held in other storage than the literal passed in.
    EXPECT_STREQ(back.tfname, "$my_fn");
    EXPECT_EQ(back.calltf, &noop_task);
    EXPECT_EQ(back.sizetf, &noop_task);
    EXPECT_EQ(back.user_data, tag);
    s_vpi_systf_data none{};
    // A callback handle is valid but of the wrong kind, and the record must be left untouched.
    f.get_systf_info(callback, &none);
    EXPECT_EQ(f.chk_error(nullptr), vpiError);
    EXPECT_EQ(none.tfname, nullptr);
}

TEST_F(Functions, ChannelNames) {
    const std::string path = ::testing::TempDir() + "korvel_functions_channel.log";
    VpiFunctions f = api();
    const PLI_UINT32 mcd = f.mcd_open(path.c_str());
    // Each channel is one bit. Bit 0, value 1, is stdout, so the first file opened gets bit 1,
    // value 2.
    ASSERT_EQ(mcd, 2u);
    // Each answer stays valid after the next call (a client may print two at once).
    const char* out = f.mcd_name(1);
    const char* file = f.mcd_name(mcd);
    EXPECT_STREQ(out, "stdout");
    EXPECT_STREQ(file, path.c_str());
    // 2 | 1 is 3, which selects two channels, and a name exists for a single channel only.
    EXPECT_EQ(f.mcd_name(mcd | 1), nullptr);
    EXPECT_EQ(f.mcd_close(mcd), 0u);
    // A closed channel no longer has a name.
    EXPECT_EQ(f.mcd_name(mcd), nullptr);
    // Deleted after the close, so no open channel still refers to the file.
    std::remove(path.c_str());
}

TEST(SimulatorCommandLine, ParsesLibrariesAndRefusesMissingPaths) {
    // A run counts as standalone until --vpi or a library path is given. Unrelated arguments such
    // as +seed=1 pass without an error, and libraries keep their command-line order.
    const struct {
        std::vector<const char*> args;
        std::vector<std::string> libraries;
        bool standalone;
        const char* error;
    } cases[] = {
        {{}, {}, true, ""},
        {{"--vpi"}, {}, false, ""},
        {{"+seed=1", "--vpi-load", "a.so", "--vpi-load", "b.so"}, {"a.so", "b.so"}, false, ""},
        {{"--vpi-load"}, {}, true, "--vpi-load needs a library path"},
        {{"--vpi-load", "a.so", "--vpi-load"}, {"a.so"}, false, "--vpi-load needs a library path"},
        {{"--vpi-load", ""}, {}, true, "--vpi-load was given an empty library path"},
    };
    for (const auto& c : cases) {
        // The first entry stands for the program name, which parse must skip.
        std::vector<const char*> argv = {"top_sim"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const SimulatorCommandLine line = SimulatorCommandLine::parse(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.error, c.error) << argv.size();
        // Once an error is expected, the libraries and the standalone flag are not compared, so
        // those columns assert nothing in the error rows.
        if (*c.error != '\0') continue;
        EXPECT_EQ(line.vpi_libraries, c.libraries);
        EXPECT_EQ(line.standalone, c.standalone);
    }
}

TEST(SimulatorCommandLine, UnloadableLibraryStopsTheLoading) {
    const char* argv[] = {"top_sim", "--vpi-load", "/nonexistent/client.so"};
    // The path is well formed, so parsing succeeds and the failure appears only when loading is
    // tried.
    const SimulatorCommandLine line = SimulatorCommandLine::parse(3, argv);
    std::ostringstream messages;
    EXPECT_FALSE(line.load_vpi_libraries(messages));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the prefix.
    EXPECT_EQ(messages.str().rfind("ERROR: Could not load VPI library: ", 0), 0u) << messages.str();
    EXPECT_NE(messages.str().find("/nonexistent/client.so"), std::string::npos);
}

}  // namespace
}  // namespace korvel::vpi
