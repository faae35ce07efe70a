// How encrypt finds the region to protect, and how it fails: a clear message, the right exit
// status and no output written.
#include <gtest/gtest.h>

#include "protect_test_support.hpp"

namespace korvel::protect::testing {
namespace {

namespace fs = std::filesystem;

const std::string no_markers_message =
    "Error: No `pragma protect begin / end markers found in in.sv.\n"
    "  Add markers to define the encryption region:\n"
    "\n"
    "    module my_mod(...);\n"
    "    `pragma protect begin\n"
    "        // implementation to encrypt\n"
    "    `pragma protect end\n"
    "    endmodule\n";

// Each test gets its own scratch directory and a fresh key pair, so encrypted output can be opened
// again with the matching private key.
class ProtectEncryptInput : public ::testing::Test {
protected:
    void SetUp() override { scratch_.keygen("Halvoren", "Korvel-RSA-2026-01", scratch_.path() / "keys"); }

    // Runs encrypt of `input` into "out.svp" with `recipients`, by default the test's own key.
    RunResult encrypt(std::vector<std::string> recipients = {}, const std::string& input = "in.sv") const {
        // An empty list stands for the default key. A case that needs a run without a recipient
        // must therefore pass some other option, as "no recipient" does with --data-method.
        if (recipients.empty()) {
            recipients = {"--recipient-key", public_pem().string(), "--recipient-owner", "Halvoren",
                          "--recipient-name", "Korvel-RSA-2026-01"};
        }
        std::vector<std::string> args{"encrypt", "--input", input, "--output", "out.svp"};
        args.insert(args.end(), recipients.begin(), recipients.end());
        return scratch_.run(args);
    }
    // The file name is built from the owner and key name given to keygen in SetUp, so all of these
    // have to change together.
    fs::path public_pem() const { return scratch_.path() / "keys" / "Halvoren_Korvel-RSA-2026-01_public.pem"; }
    fs::path private_pem() const { return scratch_.path() / "keys" / "Halvoren_Korvel-RSA-2026-01_private.pem"; }

    Scratch scratch_;
};

TEST_F(ProtectEncryptInput, MarkersSplitTheFileIntoHeaderBodyAndTrailer) {
    // The header is the text before the begin marker, the body lies between the markers and the
    // trailer follows the end marker. The marker lines themselves belong to none of the three.
    struct Case {
        std::string name;
        std::string input;
        std::string header;
        std::string body;
        std::string trailer;
    };
    // In the CR LF case, "b1\rb2\r\n" becomes "b1\nb2\n", while the trailer "t" gets no line feed
    // added at its end. In the form feed case the header does gain one: "h\f" becomes "h\f\n".
    const std::vector<Case> cases{
        {"blanks and tabs, indented", "a\n  `pragma \t protect   begin  \nb1\nb2\n\t`pragma protect\tend\nz\n", "a\n",
         "b1\nb2\n", "z\n"},
        {"last markers count; the first pair stays as text",
         "`pragma protect begin\nx\n`pragma protect end\nmid\n`pragma protect begin\ny\n`pragma protect end\n",
         "`pragma protect begin\nx\n`pragma protect end\nmid\n", "y\n", ""},
        {"text after begin makes no marker",
         "`pragma protect begin\n`pragma protect begin now\nb\n`pragma protect end\n", "",
         "`pragma protect begin now\nb\n", ""},
        {"CR LF and CR become LF", "h\r\n`pragma protect begin\r\nb1\rb2\r\n`pragma protect end\r\nt", "h\n",
         "b1\nb2\n", "t"},
        {"form feed ends a line; the envelope still starts after a line feed",
         "h\f`pragma protect begin\nb\n`pragma protect end\n", "h\f\n", "b\n", ""},
        {"bytes outside UTF-8 pass through", "\xe9t\xe9\n`pragma protect begin\n\xff\n`pragma protect end\n",
         "\xe9t\xe9\n", "\xff\n", ""},
    };
    // Each round overwrites in.sv and out.svp from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_.write("in.sv", c.input);
        const RunResult result = encrypt();
        ASSERT_EQ(result.status, 0) << result.err;
        std::string error;
        // Header and trailer can be read straight from the output, but the body is encrypted and
        // needs the two steps below.
        const std::optional<CanonicalFile> file = read_canonical(read_file(scratch_.path() / "out.svp"), error);
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->header, c.header);
        EXPECT_EQ(file->trailer, c.trailer);
        // The private key unwraps the session key, and the session key decrypts the body. Index 0
        // is the right block because encrypt was given a single recipient.
        const std::optional<Bytes> key = unwrap_session_key(private_pem(), file->key_blocks[0].encrypted_session_key);
        ASSERT_TRUE(key);
        EXPECT_EQ(decrypt_data(*file, *key), c.body);
    }
}

TEST_F(ProtectEncryptInput, MissingOrEmptyRegionsAreErrors) {
    // The last begin marker must have an end marker after it. That is why the fourth input fails
    // although it opens with a complete pair: its final begin is never closed. A pair with nothing
    // between its markers has a message of its own.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"module m;\nendmodule\n", no_markers_message},
        {"`pragma protect begin\nx\n", no_markers_message},
        {"`pragma protect end\nx\n`pragma protect begin\n", no_markers_message},
        {"`pragma protect begin\nx\n`pragma protect end\n`pragma protect begin\n", no_markers_message},
        {"`pragma protect begin\n`pragma protect end\n",
         "Error: Empty encryption region in in.sv. Ensure there is content between `pragma protect begin and end.\n"},
    };
    for (const auto& [input, message] : cases) {
        SCOPED_TRACE(input);
        scratch_.write("in.sv", input);
        const RunResult result = encrypt();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, message);
        EXPECT_EQ(result.out, "");
        // No round may create the file, so one written by an earlier case would make the later
        // ones fail as well.
        EXPECT_FALSE(fs::exists(scratch_.path() / "out.svp"));
    }
}

// Each failure exits with its status and message and leaves an existing output file as it
// was, with no temporary file left beside it.
TEST_F(ProtectEncryptInput, FailuresLeaveTheOutputUntouched) {
    // A valid input, so that cases using it can fail only because of their options.
    scratch_.write("in.sv", "`pragma protect begin\nx\n`pragma protect end\n");
    // It has the right PEM begin and end lines but no key between them, so reading it succeeds and
    // the failure comes from decoding it.
    scratch_.write("garbage.pem", "-----BEGIN PUBLIC KEY-----\nnot a key\n-----END PUBLIC KEY-----\n");
    const std::string key = public_pem().string();
    const std::string private_key = private_pem().string();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        // Status 1 stands for a failure with the files, keys or recipients, status 2 for a wrong
        // command line.
        int status;
        std::string message;
        // Cases that leave this out use the valid in.sv. The first two name another input and pass
        // no options, so the default key applies and the input alone is at fault.
        std::string input = "in.sv";
    };
    // A message may be just a part of standard error; the one for vivado stops before the list of
    // searched places. /dev/zero never reaches an end, so that case finishes only because reading
    // stops past the limit of 1048576 bytes.
    const std::vector<Case> cases{
        {"missing input", {}, 1, "Error: Cannot read input file absent.sv: No such file or directory", "absent.sv"},
        {"input is a folder", {}, 1, "Error: Cannot read input file keys: Is a directory", "keys"},
        {"unknown recipient", {"--recipient", "modelsim"}, 1,
         "Error: Unknown recipient 'modelsim'. Known recipients: korvel, vivado, questa, quartus, vcs, xcelium\n"
         "Use --recipient-key/--recipient-owner/--recipient-name for custom keys."},
        {"recipient without installed key", {"--recipient", "vivado"}, 1,
         "Error: Public key for 'vivado' not found. Searched:"},
        {"missing key file", {"--recipient-key", "absent.pem", "--recipient-owner", "o", "--recipient-name", "n"}, 1,
         "Error: Cannot read public key file absent.pem: No such file or directory"},
        {"endless key file", {"--recipient-key", "/dev/zero", "--recipient-owner", "o", "--recipient-name", "n"}, 1,
         "Error: Cannot read public key file /dev/zero: larger than 1048576 bytes"},
        {"key file without a key", {"--recipient-key", "garbage.pem", "--recipient-owner", "o", "--recipient-name", "n"},
         1, "Error: Public key file garbage.pem does not hold an RSA public key in PEM form"},
        {"private key given as public key",
         {"--recipient-key", private_key, "--recipient-owner", "o", "--recipient-name", "n"}, 1,
         "does not hold an RSA public key in PEM form"},
        {"owner with a quote", {"--recipient-key", key, "--recipient-owner", "a\"b", "--recipient-name", "n"}, 1,
         "Error: Key owner must not hold double quotes or control characters"},
        {"name with a line feed", {"--recipient-key", key, "--recipient-owner", "o", "--recipient-name", "n\n`x"}, 1,
         "Error: Key name must not hold double quotes or control characters"},
        {"empty owner", {"--recipient-key", key, "--recipient-owner", "", "--recipient-name", "n"}, 1,
         "Error: Key owner must not be empty"},
        {"no recipient", {"--data-method", "aes-256-gcm"}, 2,
         "Error: At least one --recipient or --recipient-key is required\n\n"},
        {"counts differ", {"--recipient-key", key, "--recipient-key", key, "--recipient-owner", "o", "--recipient-name", "n"},
         2, "Error: --recipient-key, --recipient-owner, and --recipient-name must have the same count\n\n"},
        {"two values for one option", {"--recipient", "korvel", "vivado"}, 2, "vivado"},
    };
    const fs::path output = scratch_.write("out.svp", "keep me\n");
    // Taken once the inputs and the old output are in place, so a later difference can only come
    // from an encrypt run.
    const std::vector<std::string> entries_before = Scratch::entries(scratch_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult result = encrypt(c.args, c.input);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The usage text must appear with status 2 and must not appear with status 1; comparing
        // the two conditions checks both directions.
        EXPECT_EQ(result.err.find("Usage:") != std::string::npos, c.status == 2) << result.err;
        EXPECT_EQ(read_file(output), "keep me\n");
        // The same list of entries means that no temporary file stayed behind; the line above
        // checks the content of the output.
        EXPECT_EQ(Scratch::entries(scratch_.path()), entries_before);
    }
}

}  // namespace
}  // namespace korvel::protect::testing
