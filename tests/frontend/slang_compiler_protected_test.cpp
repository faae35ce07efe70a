// Protected sources: the preprocessor passes plain texts through and refuses IEEE 1735
// envelopes (this build cannot decrypt them); the compiler consults it only with a key-broker
// client, and a refused file fails the run.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "crypto/broker_client.hpp"
#include "frontend/pragma_protect_preprocessor.hpp"
#include "frontend/slang_compiler.hpp"

namespace korvel::frontend {
namespace {

namespace fs = std::filesystem;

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

std::string write_file(const std::string& name, const std::string& text) {
    fs::path path = fs::temp_directory_path() / ("korvel_protect_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

TEST(PragmaProtectPreprocessor, PlainTextComesBackUnchanged) {
    PragmaProtectPreprocessor preprocessor;
    const std::string text = "module m; // `pragma protect is mentioned in a comment only\nendmodule\n";
    testing::internal::CaptureStderr();
    auto result = preprocessor.preprocess(text, "m.sv");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->source, text);
    EXPECT_FALSE(result->has_protected);
}

TEST(PragmaProtectPreprocessor, EnvelopeIsRefusedWithAnErrorLine) {
    crypto::BrokerClient client("https://broker.invalid");
    client.set_api_key("secret-key");
    for (crypto::BrokerClient* broker : {static_cast<crypto::BrokerClient*>(nullptr), &client}) {
        PragmaProtectPreprocessor preprocessor;
        preprocessor.set_broker_client(broker);
        testing::internal::CaptureStderr();
        auto result = preprocessor.preprocess(kEnvelope, "ip.svp");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(err.rfind("error: ", 0), 0u) << err;
        EXPECT_NE(err.find("ip.svp"), std::string::npos) << err;
        EXPECT_EQ(err.find("secret-key"), std::string::npos) << err;
    }
}

TEST(PragmaProtectPreprocessor, RecognisesIndentedBeginDirectiveOnly) {
    EXPECT_TRUE(PragmaProtectPreprocessor::has_envelope("  `pragma  protect\tbegin_protected\n"));
    EXPECT_TRUE(PragmaProtectPreprocessor::has_envelope("x\n`pragma protect begin_protected"));
    EXPECT_FALSE(PragmaProtectPreprocessor::has_envelope("`pragma protect author=\"me\"\n"));
    EXPECT_FALSE(PragmaProtectPreprocessor::has_envelope("`pragma protect end_protected\n"));
    EXPECT_FALSE(PragmaProtectPreprocessor::has_envelope("`pragma protection begin_protected\n"));
}

TEST(BrokerClient, KeepsUrlAndKey) {
    crypto::BrokerClient client("https://broker.example.com");
    EXPECT_EQ(client.broker_url(), "https://broker.example.com");
    EXPECT_FALSE(client.has_api_key());
    client.set_api_key("a-long-bearer-key-that-needs-the-heap");
    EXPECT_TRUE(client.has_api_key());
    client.set_api_key("");
    EXPECT_FALSE(client.has_api_key());
}

TEST(SlangCompilerProtected, WithBrokerPlainFilesAreParsedTogether) {
    const std::string defs = write_file("defs.sv", "`define W 3\n");
    const std::string top = write_file("top.sv", "module top; logic [`W:0] x; endmodule\n");
    crypto::BrokerClient client("https://broker.invalid");
    SlangCompiler compiler;
    compiler.set_broker_client(&client);
    compiler.add_file(defs);
    compiler.add_file(top);
    ASSERT_TRUE(compiler.compile());
    EXPECT_EQ(compiler.error_count(), 0u);
    EXPECT_EQ(compiler.get_compilation()->get_syntax_trees().size(), 1u);
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{"top"});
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
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error: "), std::string::npos);
    EXPECT_FALSE(compiler.has_errors());
    EXPECT_EQ(compiler.get_module_names(), std::vector<std::string>{});
    fs::remove(ip);
}

// A path that cannot be opened stays in the file list and its load failure is reported.
TEST(SlangCompilerProtected, WithBrokerUnreadablePathIsReported) {
    const std::string top = write_file("top3.sv", "module top; endmodule\n");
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
