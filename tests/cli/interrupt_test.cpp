// Interrupting `korvel compile` while it builds stops the whole build: once
// korvel has ended, none of the processes it started (cmake, ninja and the
// compiler jobs of ninja) is left running. The test process adopts orphaned
// descendants (a child subreaper), so any survivor shows up as its child.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "cli_test_support.hpp"

namespace korvel::cli {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct ProcessInfo {
    pid_t parent = 0;
    std::string name;
};

// Every process of the machine with its parent and command name.
std::map<pid_t, ProcessInfo> process_table() {
    std::map<pid_t, ProcessInfo> table;
    for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
        const std::string id = entry.path().filename().string();
        if (id.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (state == 'Z') continue;  // ended, waiting to be reaped
        table[static_cast<pid_t>(std::stol(id))] = {parent, line.substr(open + 1, close - open - 1)};
    }
    return table;
}

bool descends_from(const std::map<pid_t, ProcessInfo>& table, pid_t pid, pid_t ancestor) {
    for (int depth = 0; depth < 64; ++depth) {
        const auto it = table.find(pid);
        if (it == table.end()) return false;
        if (it->second.parent == ancestor) return true;
        pid = it->second.parent;
    }
    return false;
}

bool has_ancestor_named(const std::map<pid_t, ProcessInfo>& table, pid_t pid, const std::string& name) {
    for (int depth = 0; depth < 64; ++depth) {
        const auto it = table.find(pid);
        if (it == table.end()) return false;
        const auto parent = table.find(it->second.parent);
        if (parent != table.end() && parent->second.name == name) return true;
        pid = it->second.parent;
    }
    return false;
}

// Descendants of `root` as "pid name" texts.
std::vector<std::string> descendants(pid_t root) {
    std::vector<std::string> found;
    const auto table = process_table();
    for (const auto& [pid, info] : table) {
        if (descends_from(table, pid, root)) found.push_back(std::to_string(pid) + " " + info.name);
    }
    return found;
}

// True once a compiler job started by ninja (or make) runs below `root`.
bool compiler_job_running(pid_t root) {
    const auto table = process_table();
    for (const auto& [pid, info] : table) {
        if (info.name.find("clang") == std::string::npos && info.name != "c++" && info.name != "cc1plus") continue;
        if (descends_from(table, pid, root) &&
            (has_ancestor_named(table, pid, "ninja") || has_ancestor_named(table, pid, "make"))) {
            return true;
        }
    }
    return false;
}

pid_t start_compile(const fs::path& source, const fs::path& out, const fs::path& log) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A cached compile could finish before the signal: let every job really compile.
    ::setenv("CCACHE_DISABLE", "1", 1);
    ::unsetenv("CMAKE_CXX_COMPILER_LAUNCHER");
    ::unsetenv("CMAKE_C_COMPILER_LAUNCHER");
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::execl(KORVEL_EXE, "korvel", "compile", "-o", out.c_str(), source.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
}

class InterruptedCompile : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    void TearDown() override {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
    }
};

TEST_P(InterruptedCompile, LeavesNoBuildProcessRunning) {
    const int signal = GetParam();
    testing::TempDir dir;
    const std::string source = dir.write("counter.sv",
                                         "module counter(input logic clk, output logic [7:0] q);\n"
                                         "  always_ff @(posedge clk) q <= q + 8'd1;\n"
                                         "endmodule\n");
    const fs::path log = dir.path() / "korvel.log";
    const pid_t korvel = start_compile(source, dir.path() / "obj", log);
    ASSERT_GT(korvel, 0);

    bool seen = false;
    int status = 0;
    for (auto waited = 0ms; waited < 300s && !seen; waited += 50ms) {
        if (::waitpid(korvel, &status, WNOHANG) == korvel) {
            FAIL() << "korvel ended before a compiler job was seen:\n" << testing::read_file(log.string());
        }
        // Past the configure step (whose compiler checks also run under ninja): a job of the build.
        seen = fs::exists(dir.path() / "obj" / "build" / "build.ninja") && compiler_job_running(korvel);
        if (!seen) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(seen) << "no compiler job started:\n" << testing::read_file(log.string());

    ASSERT_EQ(::kill(korvel, signal), 0);
    ASSERT_EQ(::waitpid(korvel, &status, 0), korvel);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;

    // The build's processes end within moments of korvel; a job left behind would
    // compile on for many more seconds.
    std::vector<std::string> left = descendants(::getpid());
    for (auto waited = 0ms; waited < 5s && !left.empty(); waited += 100ms) {
        std::this_thread::sleep_for(100ms);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left = descendants(::getpid());
    }
    EXPECT_TRUE(left.empty()) << "still running: " << ::testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedCompile, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == SIGINT ? std::string("Sigint") : std::string("Sigterm");
                         });

}  // namespace
}  // namespace korvel::cli
