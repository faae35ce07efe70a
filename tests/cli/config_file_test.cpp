// The JSON configuration file of `compile --config`.
#include <gtest/gtest.h>

#include "cli/compile_handler.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using testing::CapturedOutput;
using testing::TempDir;

// Feeds small JSON texts to CompileCommand and checks what its getters report afterwards. Most
// tests write a file into the fixture's temporary directory and load it directly, while the last
// two pass it through --config on a command line. A load reports its outcome through
// is_config_valid and get_config_error, so each test loads first and queries after. The fixture is
// built anew for each test, and loops over several files create a fresh command per file so that
// results cannot mix.
class ConfigFile : public ::testing::Test {
protected:
    CompileCommand& load(const std::string& json) {
        // The returned reference is the fixture's own command, so it stays usable until the test
        // ends.
        command.load_config_file(dir.write("korvel.json", json));
        return command;
    }

    TempDir dir;
    CompileCommand command;
};

TEST_F(ConfigFile, StoresEveryKnownKey) {
    // "other" is an unknown key and must not make the file invalid.
    const CompileCommand& c = load(R"({
        "top_module": "chip",
        "defines": {"WIDTH": "8", "FAST": null},
        "includes": ["inc", "rtl/include"],
        "warnings": {"unused": false},
        "other": 1
    })");
    EXPECT_TRUE(c.is_config_valid());
    EXPECT_EQ(c.get_config_error(), "");
    EXPECT_EQ(c.get_config_top_module(), "chip");
    // A null define is stored as an empty string, so FAST is present with no value rather than
    // dropped.
    EXPECT_EQ(c.get_config_defines(), (std::map<std::string, std::string>{{"FAST", ""}, {"WIDTH", "8"}}));
    EXPECT_EQ(c.get_config_includes(), (std::vector<std::string>{"inc", "rtl/include"}));
    EXPECT_EQ(c.get_config_warnings(), nlohmann::json({{"unused", false}}));
}

TEST_F(ConfigFile, TopModuleTakesPrecedenceOverTop) {
    // "top" is written first here, so coming first in the text does not let it win.
    EXPECT_EQ(load(R"({"top": "a", "top_module": "b"})").get_config_top_module(), "b");
}

TEST_F(ConfigFile, TopAlone) {
    const CompileCommand& c = load(R"({"top": "a"})");
    EXPECT_TRUE(c.is_config_valid());
    EXPECT_EQ(c.get_config_top_module(), "a");
}

TEST_F(ConfigFile, ArrayRootIsAcceptedAndStoresNothing) {
    // The object inside the array holds a "top", which must not be picked up from there.
    const CompileCommand& c = load(R"([{"top": "a"}])");
    EXPECT_TRUE(c.is_config_valid());
    EXPECT_EQ(c.get_config_top_module(), "");
    // Without a "warnings" key the stored value stays JSON null, which differs from an empty
    // object.
    EXPECT_TRUE(c.get_config_warnings().is_null());
}

TEST_F(ConfigFile, MalformedJsonIsInvalid) {
    // In turn: a comment, a document cut off after a key, an empty file and single-quoted strings.
    for (const char* text : {"{\"top\": \"a\" // comment\n}", "{\"top\": ", "", "{'top': 'a'}"}) {
        // With a shared command, an error left by one text could satisfy the checks for the next.
        CompileCommand fresh;
        fresh.load_config_file(dir.write("bad.json", text));
        EXPECT_FALSE(fresh.is_config_valid()) << text;
        EXPECT_NE(fresh.get_config_error().find("Invalid JSON in configuration file"), std::string::npos);
        EXPECT_EQ(fresh.get_config_top_module(), "");
    }
}

TEST_F(ConfigFile, UnreadableFileIsInvalid) {
    command.load_config_file((dir.path() / "missing.json").string());
    EXPECT_FALSE(command.is_config_valid());
    EXPECT_NE(command.get_config_error().find("Cannot read configuration file"), std::string::npos);
}

struct WrongType {
    const char* json;
    const char* problem;
};

// Values of the right type are still stored; the member of the wrong type
// makes the file invalid, naming the key.
TEST_F(ConfigFile, WrongKeyTypesAreInvalid) {
    // The first case has a usable "top" beside the bad "top_module"; the fallback value does not
    // excuse the wrong type.
    const std::vector<WrongType> cases = {
        {R"({"top_module": 3, "top": "a"})", "\"top_module\" must be a string"},
        {R"({"top": ["a"]})", "\"top\" must be a string"},
        {R"({"defines": ["A"]})", "\"defines\" must be an object"},
        {R"({"defines": {"A": null, "B": "1", "C": 2}})", "define \"C\" must be a string or null"},
        {R"({"includes": "inc"})", "\"includes\" must be an array of strings"},
        {R"({"includes": ["a", 1, "b"]})", "\"includes\" must be an array of strings"},
    };
    for (const WrongType& c : cases) {
        CompileCommand fresh;
        fresh.load_config_file(dir.write("typed.json", c.json));
        EXPECT_FALSE(fresh.is_config_valid()) << c.json;
        EXPECT_NE(fresh.get_config_error().find(c.problem), std::string::npos) << fresh.get_config_error();
    }
    // One file with three faults shows what survives: "top" stands in for the numeric
    // "top_module", define C is left out, and the includes on both sides of the number are kept in
    // order.
    CompileCommand mixed;
    mixed.load_config_file(dir.write("mixed.json", R"({"top_module": 3, "top": "a",
        "defines": {"A": null, "B": "1", "C": 2}, "includes": ["x", 1, "y"]})"));
    EXPECT_EQ(mixed.get_config_top_module(), "a");
    EXPECT_EQ(mixed.get_config_defines(), (std::map<std::string, std::string>{{"A", ""}, {"B", "1"}}));
    EXPECT_EQ(mixed.get_config_includes(), (std::vector<std::string>{"x", "y"}));
}

// Through the command line: the callback loads the file, and the compile
// handler refuses an invalid one with an error line and exit code 1.
TEST_F(ConfigFile, CompileFailsOnInvalidConfiguration) {
    // The source itself is well formed, so the configuration is what makes the run fail.
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    const std::string config = dir.write("bad.json", "{ not json");
    const std::string out_dir = (dir.path() / "out").string();
    CapturedOutput captured;
    Application app;
    EXPECT_EQ(app.run({"korvel", "compile", "--config", config, "-o", out_dir, source}), 1);
    EXPECT_EQ(app.compile_command().get_config_file(), config);
    EXPECT_FALSE(app.compile_command().is_config_valid());
    // Searching backwards from position 0 can match only at the start, so this demands that the
    // error line comes first.
    EXPECT_EQ(captured.err().rfind("Error: Invalid JSON in configuration file " + config, 0), 0u) << captured.err();
    // The refusal has to come before the output directory is created.
    EXPECT_FALSE(std::filesystem::exists(out_dir));
}

TEST_F(ConfigFile, ValidConfigurationIsLoadedByTheCallback) {
    const std::string source = dir.write("a.sv", "module a; endmodule\n");
    const std::string config = dir.write("good.json", R"({"top": "a"})");
    testing::RecordingRun run({"compile", "--config", config, source});
    ASSERT_TRUE(run.call.has_value());
    EXPECT_TRUE(run.app->compile_command().is_config_valid());
    EXPECT_EQ(run.app->compile_command().get_config_top_module(), "a");
    // The file's top module is kept apart from the command line's: loading sets the former to "a"
    // and leaves the latter empty.
    EXPECT_EQ(run.app->compile_command().get_top_module(), "");
}

}  // namespace
}  // namespace korvel::cli
