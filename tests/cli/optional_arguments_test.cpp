// Preparation of the words so that optional option values that fail their
// checks are left for the positional arguments.
#include <gtest/gtest.h>

#include "cli/optional_arguments.hpp"
#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

using Words = std::vector<std::string>;

// The fixture builds a small CLI11 command line with two subcommands and enables the validation
// for build only. Tests pass words to prepare and compare the result: where an option could take
// another value but the next word fails its check, "--" is inserted so that the word goes to the
// files positional. The last test parses prepared words with the same app, which fills the
// variables bound here.
class OptionalArguments : public ::testing::Test {
protected:
    OptionalArguments() {
        app.add_flag("-v", verbose);
        app.add_option("-O", level);
        CLI::App* cmd = app.add_subcommand("build");
        cmd->add_option("files", files);
        cmd->add_option("-I", dirs)->check(CLI::ExistingDirectory);
        // The value may be absent, so a following word outside this set has to be left for files.
        cmd->add_option("--report", report)->expected(0, 1)->check(CLI::IsMember({"a.json", "b.json"}));
        cmd->add_option("-n", count);
        cmd->add_flag("-x", flag);
        CLI::App* other = app.add_subcommand("other");
        other->add_option("-I", dirs)->check(CLI::ExistingDirectory);
        other->add_option("files", files);
        validation.enable(*cmd);
    }

    testing::TempDir dir;
    // Uses dir, so it must be declared after it.
    std::string inc = dir.mkdir("inc");
    CLI::App app;
    OptionalArgumentValidation validation;
    bool verbose = false;
    bool flag = false;
    int level = 0;
    int count = 0;
    std::string report;
    std::vector<std::string> files;
    std::vector<std::string> dirs;
};

TEST_F(OptionalArguments, EndsAListBeforeAFailingWord) {
    EXPECT_EQ(validation.prepare(app, {"build", "-I", inc, "top.sv"}), (Words{"build", "-I", inc, "--", "top.sv"}));
    // A value attached to -I counts as its first value, so the check starts with the next word.
    EXPECT_EQ(validation.prepare(app, {"build", "-I" + inc, "top.sv"}), (Words{"build", "-I" + inc, "--", "top.sv"}));
    EXPECT_EQ(validation.prepare(app, {"build", "-I", inc, inc, "top.sv"}),
              (Words{"build", "-I", inc, inc, "--", "top.sv"}));
    // The first value is always taken (the library then reports it).
    EXPECT_EQ(validation.prepare(app, {"build", "-I", "missing", "top.sv"}),
              (Words{"build", "-I", "missing", "--", "top.sv"}));
}

TEST_F(OptionalArguments, OptionalValue) {
    EXPECT_EQ(validation.prepare(app, {"build", "--report", "top.sv"}), (Words{"build", "--report", "--", "top.sv"}));
    // With a.json taken, the option is full and no mark is needed before top.sv.
    EXPECT_EQ(validation.prepare(app, {"build", "--report", "a.json", "top.sv"}),
              (Words{"build", "--report", "a.json", "top.sv"}));
    // A value joined with "=" stays in place even though it fails the check.
    EXPECT_EQ(validation.prepare(app, {"build", "--report=c.json", "top.sv"}),
              (Words{"build", "--report=c.json", "top.sv"}));
}

TEST_F(OptionalArguments, LeavesOtherWordsAlone) {
    const std::vector<Words> unchanged = {
        {"-O", "4", "build", "top.sv"},
        {"-vO", "2", "build", "-x", "top.sv"},
        {"build", "-I", inc},
        {"build", "-I", inc, "-x", "top.sv"},
        {"build", "-n", "-1", "top.sv"},
        {"build", "--", "-I", inc, "top.sv"},
        {"other", "-I", inc, "top.sv"},        // validation not enabled there
        {"build", "top.sv", "-I", inc, "other"},  // a subcommand name ends the list
    };
    for (const Words& words : unchanged) {
        // The label is the second word, so each row needs at least two.
        EXPECT_EQ(validation.prepare(app, words), words) << words[1];
    }
}

// Through the library: the prepared words parse as intended.
TEST_F(OptionalArguments, LibraryDropsTheMark) {
    const Words words = validation.prepare(app, {"build", "-I", inc, "top.sv", "-x"});
    // The parser skips the first entry as the program name. The pointers borrow from words, which
    // must stay alive and unchanged until parse returns.
    std::vector<const char*> argv{"prog"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    app.parse(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(dirs, Words{inc});
    EXPECT_EQ(files, Words{"top.sv"});
    // -x stands after the mark and still sets the flag, so the mark ends only the -I list and does
    // not turn all later words into positionals.
    EXPECT_TRUE(flag);
}

}  // namespace
}  // namespace korvel::cli
