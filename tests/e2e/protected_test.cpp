// A design with one protected module: the module's source is sealed into an IEEE 1735
// envelope for the run and compiled through the loopback HTTPS test broker (verified TLS with
// the run's own CA file, bearer key from KORVEL_API_KEY). Its client trace must equal that of
// the clear-text twin, and the output directory must hold neither the module's generated
// sources nor any text of the protected source. Every faulty envelope or broker answer ends
// the compile with its message and exit code 1, and an http:// broker URL is refused before
// any connection.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "e2e_support.hpp"
#include "support/test_broker.hpp"

namespace e2e {
namespace {

using korvel::test_support::TestBroker;

const char* const kMarker = "QZX7-PROTECTED-MARKER";
const char* const kApiKey = "e2e-bearer-key";

std::string data_file(const std::string& name) {
    return read_file(fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / "protected" / name);
}

// Files below `dir` (recursively) whose bytes contain `needle`.
std::vector<fs::path> files_containing(const fs::path& dir, const std::string& needle) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(needle) != std::string::npos) found.push_back(entry.path());
    }
    return found;
}

class Protected : public testing::Test {
protected:
    static void SetUpTestSuite() {
        broker_ = std::make_unique<TestBroker>(kApiKey);
        if (!broker_->failure().empty()) return;
        ::setenv("KORVEL_API_KEY", kApiKey, 1);
        sealed_ = write_envelope("scrambler.svp", {});
        protected_ = std::make_unique<SharedDesign>(
            DesignSpec{"protected", "top", {"top.sv", sealed_.string()}, broker_args(broker_->url("ok"))});
        twin_ = std::make_unique<SharedDesign>(DesignSpec{"protected", "top", {"top.sv", "scrambler.sv"}, {}});
    }
    static void TearDownTestSuite() {
        protected_.reset();
        twin_.reset();
        broker_.reset();
        ::unsetenv("KORVEL_API_KEY");
    }
    void SetUp() override {
        ASSERT_EQ(broker_->failure(), "");
        if (!protected_->skip_reason.empty()) GTEST_SKIP() << protected_->skip_reason;
        ASSERT_EQ(protected_->failure, "");
        ASSERT_EQ(twin_->failure, "");
    }

    static std::vector<std::string> broker_args(const std::string& url) {
        return {"--broker-url", url, "--broker-ca-file", broker_->ca_file().string()};
    }
    // The scrambler sealed with the builder's options, in a file of the broker's directory.
    static fs::path write_envelope(const std::string& name, const std::vector<std::string>& options) {
        const fs::path path = broker_->dir() / name;
        write_file(path, "// protected scrambler\n" + broker_->envelope(data_file("scrambler.sv"), options));
        return path;
    }
    // A compile that must fail before anything is built.
    static RunResult compile_failing(const fs::path& work, const std::vector<std::string>& extra) {
        fs::create_directories(work);
        std::vector<std::string> argv = {KORVEL_EXE, "compile", "-o", (work / "obj").string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back((fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / "protected" / "top.sv").string());
        return run(argv, work);
    }

    static inline std::unique_ptr<TestBroker> broker_;
    static inline fs::path sealed_;
    static inline std::unique_ptr<SharedDesign> protected_;
    static inline std::unique_ptr<SharedDesign> twin_;
};

TEST_F(Protected, TraceEqualsTheClearTextTwinInBothExecutables) {
    for (bool lib : {false, true}) {
        const RunResult sealed = protected_->run_client(lib, "top.script", protected_->run_dir(lib ? "lib" : "sim"));
        const RunResult clear = twin_->run_client(lib, "top.script", twin_->run_dir(lib ? "lib" : "sim"));
        EXPECT_EQ(sealed.exit_code, 0) << sealed.err;
        EXPECT_EQ(clear.exit_code, 0) << clear.err;
        EXPECT_EQ(sealed.out, clear.out) << (lib ? "lib" : "sim") << " executable";
        // The accumulator has moved: the protected logic really ran.
        EXPECT_TRUE(has(sealed.out, "t=115 rst=0 a=128 b=0 mix=33 acc=132")) << sealed.out;
    }
}

TEST_F(Protected, OutputHoldsNoDecryptedTextNorTheModulesSources) {
    const fs::path& out = protected_->design.output;
    EXPECT_EQ(files_containing(out, kMarker), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(out / "scrambler.cpp"));
    EXPECT_FALSE(fs::exists(out / "scrambler.hpp"));
    EXPECT_TRUE(fs::exists(out / "top.cpp"));
    // The project lists the module's source (removed after the build), never an object
    // file that nothing would produce.
    const std::string cmake = read_file(out / "CMakeLists.txt");
    EXPECT_TRUE(has(cmake, "    scrambler.cpp\n")) << cmake;
    EXPECT_FALSE(has(cmake, ".o\n")) << cmake;
    // The clear twin keeps its sources: the names checked above are the right ones.
    EXPECT_TRUE(fs::exists(twin_->design.output / "scrambler.cpp"));
    EXPECT_TRUE(fs::exists(twin_->design.output / "scrambler.hpp"));
}

TEST_F(Protected, EveryFailureEndsTheCompileWithItsMessageAndExitOne) {
    struct Case {
        const char* what;
        std::vector<std::string> envelope_options;  // empty: the suite's good envelope
        std::string mode;
        bool trust = true;
        std::string message;
    };
    const std::string integrity = "fatal: integrity check failed for encrypted IP in ";
    const std::vector<Case> cases = {
        {"403", {}, "forbidden", true, "fatal: broker rejected request (HTTP 403) — check " + broker_->url("forbidden")},
        {"404", {}, "notfound", true, "fatal: no IEEE 1735 key block found for key_owner=\"Halvoren\", key_name=\"korvel-test-key\""},
        {"500", {}, "error", true, "fatal: broker error (HTTP 500): internal failure"},
        {"malformed", {}, "malformed", true, "fatal: failed to parse broker response"},
        {"closed", {}, "close", true, "fatal: cannot connect to " + broker_->url("close") + " — network required"},
        {"untrusted certificate", {}, "ok", false, "fatal: cannot connect to " + broker_->url("ok")},
        {"tampered tag", {"--tamper-tag"}, "ok", true, integrity},
        {"short tag", {"--tag-bytes", "8"}, "ok", true, integrity},
        {"wrong key", {"--wrong-key"}, "ok", true, integrity},
        {"cbc", {"--method", "aes-128-cbc"}, "ok", true, "uses AES-128-CBC without integrity protection; refused"},
        {"non-UTF-8 key name", {"--key-name-hex", "6b6579c0"}, "ok", true, "is not valid UTF-8"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const fs::path work = protected_->run_dir("fail_" + std::to_string(index++));
        const fs::path source = c.envelope_options.empty() ? sealed_ : write_envelope("fault.svp", c.envelope_options);
        std::vector<std::string> args = {"--broker-url", broker_->url(c.mode)};
        if (c.trust) args.insert(args.end(), {"--broker-ca-file", broker_->ca_file().string()});
        args.push_back(source.string());
        const RunResult r = compile_failing(work, args);
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
        EXPECT_TRUE(has(r.err, c.message)) << c.what << "\n" << r.err;
        EXPECT_TRUE(has(r.err, "Error: Compilation failed")) << c.what << "\n" << r.err;
        EXPECT_FALSE(has(r.err + r.out, kMarker)) << c.what;
        EXPECT_FALSE(has(r.err + r.out, kApiKey)) << c.what;
    }
}

TEST_F(Protected, PlainHttpBrokerIsRefusedBeforeAnyConnection) {
    const std::string http = "http://127.0.0.1:" + std::to_string(broker_->port()) + "/ok/api/v1";
    const RunResult r = compile_failing(protected_->run_dir("http"), {"--broker-url", http, sealed_.string()});
    EXPECT_NE(r.exit_code, 0);
    EXPECT_TRUE(has(r.err, "Broker URL must start with https://")) << r.err;
    EXPECT_FALSE(has(r.err, "fatal:")) << r.err;
}

// The vendor's road: korvel-protect seals the marked module for the broker's recipient,
// and the compiler unwraps and simulates it like the clear-text twin.
TEST_F(Protected, KorvelProtectEnvelopeSimulatesLikeTheTwin) {
    const fs::path work = protected_->run_dir("korvel_protect");
    write_file(work / "marked.sv",
               "`pragma protect begin\n" + data_file("scrambler.sv") + "`pragma protect end\n");
    const RunResult sealed = run({KORVEL_PROTECT_EXE, "encrypt", "--input", (work / "marked.sv").string(), "--output",
                                  (work / "scrambler.svp").string(), "--recipient-key",
                                  broker_->public_key().string(), "--recipient-owner", "Halvoren",
                                  "--recipient-name", "korvel-test-key"},
                                 work);
    ASSERT_EQ(sealed.exit_code, 0) << sealed.out << sealed.err;
    ASSERT_FALSE(has(read_file(work / "scrambler.svp"), kMarker));

    const SharedDesign design(DesignSpec{"protected", "top", {"top.sv", (work / "scrambler.svp").string()},
                                         broker_args(broker_->url("ok"))});
    ASSERT_EQ(design.failure, "");
    const RunResult actual = design.run_client(false, "top.script", design.run_dir("run"));
    const RunResult expected = twin_->run_client(false, "top.script", twin_->run_dir("twin_kp"));
    EXPECT_EQ(actual.exit_code, 0) << actual.err;
    EXPECT_EQ(actual.out, expected.out);
    EXPECT_EQ(files_containing(design.design.output, kMarker), std::vector<fs::path>{});
}

// A compile error inside decrypted text names its place but never shows the source line.
TEST_F(Protected, DiagnosticsInDecryptedTextShowNoSourceLine) {
    std::string bad = data_file("scrambler.sv");
    const std::string line = "            acc <= acc + mix;  // QZX7-PROTECTED-MARKER";
    bad.replace(bad.find(line), line.size(), "            acc <= acc + undeclared_q;  // QZX7-PROTECTED-MARKER");
    const fs::path source = broker_->dir() / "bad.svp";
    write_file(source, broker_->envelope(bad));
    const RunResult r = compile_failing(protected_->run_dir("diag"), {"--broker-url", broker_->url("ok"),
                                                                      "--broker-ca-file", broker_->ca_file().string(),
                                                                      source.string()});
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(has(r.err, source.string() + ":18:")) << r.err;
    EXPECT_TRUE(has(r.err, "undeclared_q")) << r.err;
    EXPECT_FALSE(has(r.err, kMarker)) << r.err;
    EXPECT_FALSE(has(r.err, "acc <=")) << r.err;
}

}  // namespace
}  // namespace e2e
