#pragma once
// The HTTPS key broker of the tests (protected/test_broker.py) run as a child process on
// 127.0.0.1 for the lifetime of the object, with its self-signed certificate and recipient key
// pair made for the run, and the envelope builder (protected/make_envelope.py) that seals
// plaintext for that recipient. Header-only, so that any test folder can include it as
// "support/test_broker.hpp".
//
// Usage:
//   TestBroker broker;
//   ASSERT_EQ(broker.failure(), "");
//   std::string envelope = broker.envelope("module m; endmodule\n", {"--tamper-tag"});
//   client = BrokerClient(broker.url("ok")); client.set_ca_file(broker.ca_file());

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef KORVEL_SOURCE_DIR
#error "KORVEL_SOURCE_DIR must name the source tree"
#endif

namespace korvel::test_support {

class TestBroker {
public:
    // With a non-empty `api_key` the "ok" mode requires "Authorization: Bearer <api_key>".
    explicit TestBroker(const std::string& api_key = "") {
        char pattern[] = "/tmp/korvel_broker_XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            failure_ = "cannot create a directory for the broker";
            return;
        }
        dir_ = pattern;
        start(api_key);
    }
    ~TestBroker() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // Empty when the broker listens; else why it does not.
    const std::string& failure() const { return failure_; }
    // The base URL whose answers follow `mode` (see test_broker.py).
    std::string url(const std::string& mode) const {
        return "https://127.0.0.1:" + std::to_string(port_) + "/" + mode + "/api/v1";
    }
    int port() const { return port_; }
    std::filesystem::path ca_file() const { return dir_ / "ca.pem"; }
    std::filesystem::path public_key() const { return dir_ / "recipient_public.pem"; }
    const std::filesystem::path& dir() const { return dir_; }

    // The envelope of `plaintext` for the broker's recipient; empty when the builder failed.
    std::string envelope(const std::string& plaintext, const std::vector<std::string>& options = {}) const {
        static int counter = 0;
        const std::filesystem::path input = dir_ / ("plain_" + std::to_string(++counter) + ".sv");
        std::ofstream(input, std::ios::binary) << plaintext;
        std::string command = "python3 " + quote(script("make_envelope.py")) + " --public-key " +
                              quote(public_key().string()) + " --in " + quote(input.string());
        for (const std::string& option : options) command += " " + quote(option);
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            if (pclose(pipe) != 0) out.clear();
        }
        std::filesystem::remove(input);
        return out;
    }

private:
    static std::string script(const std::string& name) {
        return std::string(KORVEL_SOURCE_DIR) + "/tests/support/protected/" + name;
    }
    static std::string quote(const std::string& text) {
        std::string out = "'";
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

    void start(const std::string& api_key) {
        int fds[2];
        if (pipe(fds) != 0) {
            failure_ = "cannot create a pipe";
            return;
        }
        std::vector<std::string> args = {"python3", script("test_broker.py"), "--dir", dir_.string()};
        if (!api_key.empty()) args.insert(args.end(), {"--api-key", api_key});
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            failure_ = "cannot start the broker";
            return;
        }
        read_port(fds[0]);
        close(fds[0]);
    }

    // Waits (at most a minute) for the "PORT <n>" line.
    void read_port(int fd) {
        std::string line;
        pollfd watch{fd, POLLIN, 0};
        while (line.find('\n') == std::string::npos) {
            if (poll(&watch, 1, 60000) <= 0) break;
            char buffer[64];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        if (line.rfind("PORT ", 0) != 0) {
            failure_ = "the test broker did not start (python3 with the cryptography package is needed): " + line;
            return;
        }
        port_ = std::stoi(line.substr(5));
    }

    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string failure_;
};

}  // namespace korvel::test_support
