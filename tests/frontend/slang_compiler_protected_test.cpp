// Protected sources: the preprocessor decrypts IEEE 1735 envelopes through the loopback test
// broker and splices the plaintext in place, refuses every faulty envelope with its message,
// and the compiler parses decrypted files as trees of their own whose definitions it knows to
// be protected. Plain texts pass unchanged, with or without a broker.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "crypto/broker_client.hpp"
#include "frontend/pragma_protect_preprocessor.hpp"
#include "frontend/slang_compiler.hpp"
#include "support/test_broker.hpp"

namespace korvel::frontend {
namespace {

namespace fs = std::filesystem;
using test_support::TestBroker;

// An envelope whose key block owner does not parse as "Halvoren" (the comma form puts the
// rest of the line into the value).
const char* const kEnvelope =
    "module plain; endmodule\n"
    "`pragma protect begin_protected\n"
    "`pragma protect encrypt_agent=\"korvel-protect\"\n"
    "`pragma protect key_keyowner=\"Halvoren\", key_method=\"rsa\"\n"
    "`pragma protect key_block\n"
    "QUJDREVGR0g=\n"
    "`pragma protect data_method=\"aes256-gcm\"\n"
    "`pragma protect data_block\n"
    "SGVsbG8gV29ybGQ=\n"
    "`pragma protect end_protected\n";

const char* const kSecret = "module secret(input logic a, output logic y);\n  assign y = ~a;  // SECRET-BODY\nendmodule\n";

// The process id keeps parallel runs apart, but the same name twice in one process overwrites the
// file, so the tests use different names and remove the files themselves. Binary mode writes the
// bytes unchanged.
std::string write_file(const std::string& name, const std::string& text) {
    fs::path path = fs::temp_directory_path() / ("korvel_protect_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

struct Outcome {
    std::optional<PreprocessResult> result;
    std::string err;
};

// Preprocesses the text under the fixed name ip.svp, which the expected messages quote. GoogleTest
// allows one stderr capture at a time, so this one is closed before the next run starts.
Outcome run_preprocessor(const PragmaProtectPreprocessor& preprocessor, const std::string& text) {
    testing::internal::CaptureStderr();
    Outcome outcome{preprocessor.preprocess(text, "ip.svp"), ""};
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
}

TEST(PragmaProtectPreprocessor, PlainTextComesBackUnchangedWithoutBroker) {
    PragmaProtectPreprocessor preprocessor;
    const std::string text = "module m; // `pragma protect is mentioned in a comment only\nendmodule\n";
    const Outcome out = run_preprocessor(preprocessor, text);
    EXPECT_EQ(out.err, "");
    ASSERT_TRUE(out.result.has_value());
    EXPECT_EQ(out.result->source, text);
    EXPECT_FALSE(out.result->has_protected);
    EXPECT_TRUE(out.result->protected_ranges.empty());
}

class ProtectedSources : public testing::Test {
protected:
    // One broker serves the whole suite, so it is started once; the client and the preprocessor
    // are made anew for each test, so a setting such as allow_cbc does not carry over.
    static void SetUpTestSuite() { broker_ = std::make_unique<TestBroker>(); }
    static void TearDownTestSuite() { broker_.reset(); }
    void SetUp() override {
        // A fatal failure in SetUp() keeps the test body from running, so a broker that did not
        // start gives its own message and not a series of decryption failures.
        ASSERT_EQ(broker_->failure(), "");
        client_ = std::make_unique<crypto::BrokerClient>(broker_->url("ok"));
        client_->set_ca_file(broker_->ca_file().string());
        // The preprocessor gets a raw pointer and client_ keeps the ownership. client_ is declared
        // before preprocessor_, so it is destroyed after it.
        preprocessor_.set_broker_client(client_.get());
    }
    std::string envelope(const std::string& plain, const std::vector<std::string>& options = {}) {
        std::string text = broker_->envelope(plain, options);
        EXPECT_NE(text, "") << "the envelope builder failed";
        return text;
    }

    static inline std::unique_ptr<TestBroker> broker_;
    std::unique_ptr<crypto::BrokerClient> client_;
    PragmaProtectPreprocessor preprocessor_;
};

TEST_F(ProtectedSources, EnvelopesAreReplacedByTheirPlaintextInPlace) {
    const std::string first = "module one; endmodule\n";
    const std::string second = "module two; endmodule\n";
    // The input has plain text before, between and after the two envelopes, and the tail has no
    // final newline, so a line break added or lost at a seam would show.
    const std::string text = "// head\n" + envelope(first, {"--decoy-owner", "Someone"}) + "module middle; endmodule\n" +
                             envelope(second, {"--method", "aes256-gcm"}) + "// tail";
    const Outcome out = run_preprocessor(preprocessor_, text);
    EXPECT_EQ(out.err, "");
    ASSERT_TRUE(out.result.has_value());
    const std::string expected = "// head\n" + first + "module middle; endmodule\n" + second + "// tail";
    EXPECT_EQ(out.result->source, expected);
    EXPECT_TRUE(out.result->has_protected);
    ASSERT_EQ(out.result->protected_ranges.size(), 2u);
    // Ranges are half-open byte offsets into the output, not the input. The head line is 8 bytes
    // and first is 22, which gives 8 to 30; the middle module's 25 bytes follow, so the second
    // range is 55 to 77.
    EXPECT_EQ(out.result->protected_ranges[0].begin, 8u);
    EXPECT_EQ(out.result->protected_ranges[0].end, 8u + first.size());
    const std::uint64_t second_at = expected.find(second);
    EXPECT_EQ(out.result->protected_ranges[1].begin, second_at);
    EXPECT_EQ(out.result->protected_ranges[1].end, second_at + second.size());
}

TEST_F(ProtectedSources, EachFaultGivesItsMessageAndNoResult) {
    struct Case {
        std::vector<std::string> options;
        std::string message;
    };
    // A changed tag, a shortened tag and a wrong key share one message, so the output does not
    // tell these causes apart.
    const std::string integrity = "fatal: integrity check failed for encrypted IP in ip.svp — file may be tampered\n";
    // Names are matched by case: AES-256-GCM is refused although aes256-gcm is accepted in the
    // test above, and the owner halvoren does not stand for Halvoren. The byte ff in the hex key
    // name cannot occur in UTF-8.
    const Case cases[] = {
        {{"--tamper-tag"}, integrity},
        {{"--tag-bytes", "12"}, integrity},
        {{"--wrong-key"}, integrity},
        {{"--method", "AES-256-GCM"}, "error: unsupported data_method \"AES-256-GCM\" in ip.svp\n"},
        {{"--method", "aes-128-cbc"},
         "error: ip.svp uses AES-128-CBC without integrity protection; refused (--allow-aes-cbc accepts it)\n"},
        {{"--owner", "halvoren", "--decoy-owner", "Other"},
         "error: no IEEE 1735 key block for key_owner=\"Halvoren\" in ip.svp\n"},
        {{"--key-name-hex", "6b6579ff"},
         "error: key_keyname of the IEEE 1735 key block for key_owner=\"Halvoren\" in ip.svp is not valid UTF-8\n"},
        {{"--key-name", "nobody"},
         "fatal: no IEEE 1735 key block found for key_owner=\"Halvoren\", key_name=\"nobody\"\n"},
    };
    for (const Case& c : cases) {
        // The plain module in front would be valid output on its own, yet a fault must give no
        // result at all, not the part before the envelope.
        const Outcome out = run_preprocessor(preprocessor_, "module keep; endmodule\n" + envelope(kSecret, c.options));
        EXPECT_FALSE(out.result.has_value()) << c.options[0];
        EXPECT_EQ(out.err, c.message) << c.options[0];
    }
}

TEST_F(ProtectedSources, AnyParseErrorRefusesTheWholeText) {
    const std::string malformed = "`pragma protect begin_protected\n`pragma protect end_protected\n";
    // The first envelope is good and the second lacks its blocks; the good one must not be output
    // alone. The 16 in the message is a line of the whole text, so it changes if the builder
    // writes more or fewer lines.
    const Outcome out = run_preprocessor(preprocessor_, envelope(kSecret) + malformed);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(out.err, "error: ip.svp:16: malformed IEEE 1735 envelope — missing key_block and data_block\n");
}

TEST_F(ProtectedSources, BrokerFailureAndMissingClientAreFatal) {
    // This client is sent to an address of the test broker that answers 403. It is declared before
    // the preprocessor that points to it, so it outlives it.
    crypto::BrokerClient refusing(broker_->url("forbidden"));
    refusing.set_ca_file(broker_->ca_file().string());
    PragmaProtectPreprocessor preprocessor;
    preprocessor.set_broker_client(&refusing);
    const std::string text = envelope(kSecret);
    Outcome out = run_preprocessor(preprocessor, text);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(out.err, "fatal: broker rejected request (HTTP 403) — check " + broker_->url("forbidden") + " status\n");
    // The same envelope now meets no client. Unlike plain text, which passes without one, it must
    // be refused.
    preprocessor.set_broker_client(nullptr);
    out = run_preprocessor(preprocessor, text);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(out.err, "fatal: cannot decrypt protected IP — no broker client configured\n");
}

TEST_F(ProtectedSources, CbcIsAcceptedOnlyWhenAllowedAndThenWarns) {
    preprocessor_.set_allow_cbc(true);
    for (const char* method : {"aes-128-cbc", "aes128-cbc"}) {
        const Outcome out = run_preprocessor(preprocessor_, envelope(kSecret, {"--method", method}));
        ASSERT_TRUE(out.result.has_value()) << method << out.err;
        // The comparison is exact, so padding left over from the block cipher would fail it.
        EXPECT_EQ(out.result->source, kSecret);
        EXPECT_EQ(out.err, "warning: ip.svp uses AES-128-CBC without integrity protection\n");
    }
}

TEST_F(ProtectedSources, CompilerParsesDecryptedFileAndKnowsItsDefinitions) {
    // The instantiating module stays outside the envelope but in the same file, so secret must
    // resolve across the border between plain and decrypted text.
    const std::string plain_part = "module top(input logic a, output logic y);\n  secret u(.a(a), .y(y));\nendmodule\n";
    const std::string ip = write_file("ip.svp", plain_part + envelope(kSecret));
    const std::string other = write_file("other.sv", "module other; endmodule\n");
    SlangCompiler compiler;
    compiler.set_broker_client(client_.get());
    compiler.add_file(ip);
    compiler.add_file(other);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(compiler.error_count(), 0u);
    // The decrypted file is a tree of its own; the plain file is parsed from disk.
    EXPECT_EQ(compiler.get_compilation()->get_syntax_trees().size(), 2u);
    auto names = compiler.get_module_names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"other", "secret", "top"}));
    // top comes from the same file but is not listed: protection follows the decrypted ranges, not
    // the file.
    EXPECT_EQ(compiler.protected_definition_names(), std::vector<std::string>{"secret"});
    fs::remove(ip);
    fs::remove(other);
}

TEST(SlangCompilerProtected, WithBrokerPlainFilesAreParsedTogether) {
    const std::string defs = write_file("defs.sv", "`define W 3\n");
    const std::string top = write_file("top.sv", "module top; logic [`W:0] x; endmodule\n");
    // The .invalid domain is reserved and does not resolve, so a request to this broker could not
    // succeed; plain files must compile without one.
    crypto::BrokerClient client("https://broker.invalid");
    SlangCompiler compiler;
    compiler.set_broker_client(&client);
    compiler.add_file(defs);
    compiler.add_file(top);
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(compiler.error_count(), 0u);
    // One tree for two files: they share a compilation unit, and W from defs.sv reaches top.sv. A
    // decrypted file would add a tree of its own.
    EXPECT_EQ(compiler.get_compilation()->get_syntax_trees().size(), 1u);
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{"top"});
    EXPECT_TRUE(compiler.protected_definition_names().empty());
    fs::remove(defs);
    fs::remove(top);
}

TEST(SlangCompilerProtected, EnvelopeWithBrokerFailsTheRun) {
    const std::string ip = write_file("ip.sv", kEnvelope);
    crypto::BrokerClient client("https://broker.invalid");
    SlangCompiler compiler;
    compiler.set_broker_client(&client);
    compiler.add_file(ip);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(compiler.compile());
    // The message is about the key block, not the connection, so the envelope is judged before the
    // unreachable broker matters.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: no IEEE 1735 key block for key_owner=\"Halvoren\" in " + ip + "\n");
    // A refused envelope shows in the return value of compile(); it adds nothing to the counted
    // errors, so callers cannot rely on has_errors() alone.
    EXPECT_FALSE(compiler.has_errors());
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{});
    fs::remove(ip);
}

// A path that cannot be opened stays in the file list and its load failure is reported.
TEST(SlangCompilerProtected, WithBrokerUnreadablePathIsReported) {
    const std::string top = write_file("top3.sv", "module top; endmodule\n");
    // In spite of its name the directory exists; it can be added as a file but not read as one.
    const std::string missing_dir = (fs::temp_directory_path() / ("korvel_protect_dir_" + std::to_string(::getpid()))).string();
    fs::create_directories(missing_dir);
    crypto::BrokerClient client("https://broker.invalid");
    SlangCompiler compiler;
    compiler.set_broker_client(&client);
    compiler.add_file(top);
    ASSERT_TRUE(compiler.add_file(missing_dir));
    EXPECT_FALSE(compiler.compile());
    EXPECT_NE(compiler.load_error().find(missing_dir), std::string::npos) << compiler.load_error();
    fs::remove(top);
    fs::remove_all(missing_dir);
}

TEST(SlangCompilerProtected, WithoutBrokerEnvelopeIsLeftToTheParser) {
    const std::string ip = write_file("ip2.sv", kEnvelope);
    SlangCompiler compiler;
    // No client is set, so the same text that fails the run with a broker compiles here.
    compiler.add_file(ip);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The module outside the envelope is still there.
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{"plain"});
    fs::remove(ip);
}

}  // namespace
}  // namespace korvel::frontend
