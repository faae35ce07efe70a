/*
 * Builds small designs, manages temporary files and runs child processes for the program
 * generation tests. The design helpers wrap a module as both the only module and the top. A child
 * run sends its two output streams to files in its own TempDir, waits for the exit and reads the
 * files back before that directory is removed. Failures to create a directory throw, while a
 * program that cannot be started is reported through the result.
 */
#include "program_test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace program_test {

std::unique_ptr<korvel::ir::Process> make_process(korvel::ir::ProcessKind kind, korvel::ir::EdgeType edge,
                                                  bool with_item) {
    auto process = std::make_unique<korvel::ir::Process>("p", kind);
    // The edge has no effect unless with_item is set.
    if (with_item) process->sensitivity.push_back({"clk", edge});
    return process;
}

korvel::ir::Design design_with_top(std::unique_ptr<korvel::ir::Module> top) {
    korvel::ir::Design design;
    // The name is copied first because top is null after the move.
    const std::string name = top->name;
    design.add_module(std::move(top));
    design.set_top_module(name);
    return design;
}

korvel::ir::Design design_with_top(const std::string& name) {
    return design_with_top(std::make_unique<korvel::ir::Module>(name));
}

TempDir::TempDir(const std::string& tag) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("korvel_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        // False means that the name is already taken, so another random one is tried; other errors
        // throw at once.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary directory");
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec and are ignored, since an exception must not leave a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty text, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Matches do not overlap: "aa" occurs once in "aaa". The needle must not be empty, or the search
// would not advance.
std::size_t count_of(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

std::size_t position(const std::string& text, const std::string& needle) { return text.find(needle); }

RunResult run(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
    RunResult result;
    TempDir capture("capture");
    const auto out_path = capture.path() / "out";
    const auto err_path = capture.path() / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With files instead of pipes, the child cannot block on a full stream while the parent waits.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end with a null pointer.
    args.push_back(nullptr);
    const auto previous = std::filesystem::current_path();
    // The child inherits the working directory, so the parent switches its own for the spawn and
    // switches back before checking the outcome.
    if (!cwd.empty()) std::filesystem::current_path(cwd);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    if (!cwd.empty()) std::filesystem::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    // The exit code is still -1 here, which tells a failed start from a normal exit.
    if (rc != 0) return result;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives 128 plus its number, so SIGABRT (6) becomes 134.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = read_file(out_path);
    result.err = read_file(err_path);
    return result;
}

}  // namespace program_test
