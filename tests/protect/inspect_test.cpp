// validate and info read an envelope's directives without decrypting.
#include <gtest/gtest.h>

#include "protect_test_support.hpp"

namespace korvel::protect::testing {
namespace {

// An envelope written by hand with spacing the tool does not write itself.
const std::string hand_written =
    "module m;\n"
    "`pragma protect version=3\n"
    "`pragma protect encrypt_agent = \"other tool\"\n"
    "`pragma protect key_keyowner   =   \"Halvoren\"\n"
    "`pragma protect key_keyname = \"K1\"\n"
    "`pragma protect key_method = \"rsa\"\n"
    "`pragma protect key_block\nAAAA\n"
    "`protect key_keyowner = \"Short Prefix\"\n"
    "`protect key_keyname = \"Hidden\"\n"
    "// `pragma protect key_keyowner = \"Second\"\n"
    "`pragma protect key_keyname = \"K2\"\n"
    "`pragma protect key_method = rsa\n"
    "`pragma protect key_block\nAAAA\n"
    "`pragma protect data_method = \"aes-128-cbc\"\n"
    "`pragma protect iv = \"00ff00ff00ff00ff00ff00ff00ff00ff\"\n"
    "`pragma protect begin_protected\n"
    "`pragma protect data_block\nAAAA\n"
    "`pragma protect auth_tag = \"\"\n"
    "`pragma protect end_protected\n"
    "endmodule\n";

std::string without_line(const std::string& text, const std::string& start) {
    const std::size_t at = text.find(start);
    return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

TEST(ProtectInspect, ValidateNamesTheMissingKeywordsInOrder) {
    const Scratch scratch;
    const std::vector<std::tuple<std::string, int, std::string>> cases{
        {hand_written, 0, "VALID: All required envelope fields present.\n"},
        {without_line(hand_written, "`pragma protect encrypt_agent"), 1,
         "INVALID: Missing required fields: encrypt_agent\n"},
        {without_line(without_line(hand_written, "`pragma protect iv"), "`pragma protect auth_tag"), 1,
         "INVALID: Missing required fields: iv, auth_tag\n"},
        {"`protect version = 2\n", 1,
         "INVALID: Missing required fields: version, encrypt_agent, key_keyowner, key_method, key_block, "
         "data_method, iv, begin_protected, data_block, auth_tag, end_protected\n"},
    };
    for (const auto& [text, status, out] : cases) {
        scratch.write("in.svp", text);
        const RunResult result = scratch.run({"validate", "in.svp"});
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(result.out, out);
    }
}

TEST(ProtectInspect, InfoShowsTheLongPrefixDirectives) {
    const Scratch scratch;
    scratch.write("in.svp", hand_written);
    const RunResult full = scratch.run({"info", "in.svp"});
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(full.out,
              "Version: 3\n"
              "Encrypt Agent: other tool\n"
              "Data Method: aes-128-cbc\n"
              "Key Owners (2):\n  - Halvoren\n  - Second\n"
              "Key Names (2):\n  - K1\n  - K2\n"
              "IV: 00ff00ff00ff00ff00ff00ff00ff00ff\n");

    // Only what is found is shown.
    scratch.write("partial.svp", "`pragma protect data_method = \"aes-256-gcm\"\n`pragma protect iv = 0011\n");
    const RunResult partial = scratch.run({"info", "partial.svp"});
    EXPECT_EQ(partial.status, 0);
    EXPECT_EQ(partial.out, "Data Method: aes-256-gcm\n");
}

TEST(ProtectInspect, UnreadableFilesAreErrors) {
    const Scratch scratch;
    for (const std::string command : {"validate", "info"}) {
        const RunResult result = scratch.run({command, "absent.svp"});
        EXPECT_EQ(result.status, 1) << command;
        EXPECT_EQ(result.err, "Error: Cannot read file absent.svp: No such file or directory\n") << command;
        EXPECT_EQ(result.out, "") << command;
    }
}

}  // namespace
}  // namespace korvel::protect::testing
