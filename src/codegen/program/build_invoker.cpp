/*
 * Configures and builds a generated CMake project by running cmake as a child process and
 * collecting its output. configure() checks the source directory, settles the generator and must
 * succeed, or a CMake cache must already exist, before build() will start. Both hand an argument
 * list to execute_command(), which finds the program, spawns it without a shell in its own process
 * group, reads a single pipe until end of file and turns the wait status into a BuildResult.
 * Signal state is kept in file-level variables, because a handler can reach nothing else, so they
 * describe one running command at a time.
 */
#include "codegen/program/build_invoker.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvel::codegen {
namespace {

// Joins the arguments with spaces and no quoting, so the text suits messages only; the command
// itself is started from the separate arguments.
std::string join_command(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& arg : argv) {
        if (!text.empty()) text += ' ';
        text += arg;
    }
    return text;
}

// The error_code overload makes a missing or unreadable path count as "no" instead of throwing.
// The regular-file test is needed because directories also pass access() with X_OK.
bool is_executable_file(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

// Closes a pipe end once, on every path out of execute_command.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
    // Resetting fd to -1 keeps the destructor from closing the same number again, which by then
    // could belong to another open file.
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

constexpr int forwarded_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The process group of the running command, and the termination signal this
// process received while it ran.
volatile std::sig_atomic_t command_group = 0;
volatile std::sig_atomic_t received_signal = 0;

// A negative pid makes kill() address a whole process group. The test for a positive group
// matters: with 0 the call would signal this process's own group. The signal is recorded in either
// case, so that the destructor of SignalForwarding can raise it later.
extern "C" void forward_to_command_group(int signal) {
    received_signal = signal;
    if (command_group > 0) ::kill(-static_cast<pid_t>(command_group), signal);
}

// A command runs in a process group of its own. While it runs, SIGINT, SIGTERM
// and SIGHUP sent to this process are passed on to that group: cmake, ninja or
// make, and the compiler jobs (ninja gives each job a group of its own and
// stops them when it is itself interrupted). Once the command has ended, the
// previous handlers come back and the signal is raised again, so that this
// process ends as it would have without a command running.
class SignalForwarding {
public:
    SignalForwarding() {
        received_signal = 0;
        struct sigaction action {};
        action.sa_handler = forward_to_command_group;
        sigemptyset(&action.sa_mask);
        // SA_RESTART lets restartable system calls, such as the read and waitpid of
        // execute_command(), carry on after the handler has run.
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(forwarded_signals); ++i) {
            ::sigaction(forwarded_signals[i], &action, &previous_[i]);
        }
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int signal : forwarded_signals) sigaddset(&blocked, signal);
        // Held back until the group is known, so that none is lost in between.
        ::sigprocmask(SIG_BLOCK, &blocked, &mask_);
    }
    // The order matters. The group is cleared first, so a signal arriving from here on is only
    // recorded and not sent to a group that has ended. Unblocking comes while the forwarding
    // handler is still installed, so a signal held back by a failed spawn is recorded as well.
    // Only after the previous handlers are back is the recorded signal raised, which may end the
    // process right here.
    ~SignalForwarding() {
        command_group = 0;
        ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
        for (std::size_t i = 0; i < std::size(forwarded_signals); ++i) {
            ::sigaction(forwarded_signals[i], &previous_[i], nullptr);
        }
        if (received_signal != 0) ::raise(received_signal);
    }
    // A copy would restore the handlers and raise the signal a second time.
    SignalForwarding(const SignalForwarding&) = delete;
    SignalForwarding& operator=(const SignalForwarding&) = delete;

    // The spawn attributes: a new process group, default actions and no blocked signals.
    static void prepare(posix_spawnattr_t& attributes) {
        // One set serves twice: while empty it is the child's signal mask, then, filled with the
        // forwarded signals, it is the set reset to default. Without the empty mask the child
        // would inherit the signals blocked by the constructor.
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        for (const int signal : forwarded_signals) sigaddset(&signals, signal);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        // Group 0 means a new group whose id is the child's own pid, which is why started() can be
        // given the pid.
        posix_spawnattr_setpgroup(&attributes, 0);
        // Each attribute set above takes effect only if its flag is named here.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    // Called once the command runs: from now on signals reach its group.
    void started(pid_t group) {
        // Must be set before unblocking: a signal held back during the spawn is delivered as soon
        // as the mask is restored, and the handler needs the group by then.
        command_group = group;
        ::sigprocmask(SIG_SETMASK, &mask_, nullptr);
    }

private:
    struct sigaction previous_[std::size(forwarded_signals)] {};
    sigset_t mask_{};
};

struct SpawnAttributes {
    posix_spawnattr_t attributes;
    SpawnAttributes() { posix_spawnattr_init(&attributes); }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
};

}  // namespace

BuildInvoker::BuildInvoker(const std::filesystem::path& dir) : source_dir(dir) {}

// Clearing the flag makes build() look for a CMake cache in the directory now in force;
// set_build_dir() does the same.
void BuildInvoker::set_source_dir(const std::filesystem::path& dir) {
    source_dir = dir;
    configured = false;
}

void BuildInvoker::set_build_dir(const std::filesystem::path& dir) {
    build_directory = dir;
    configured = false;
}

// An explicit build directory wins over "build" below the source directory. The result is empty
// when neither directory is set.
std::filesystem::path BuildInvoker::build_dir() const {
    if (!build_directory.empty()) return build_directory;
    if (!source_dir.empty()) return source_dir / "build";
    return {};
}

std::string BuildInvoker::generator() const { return generator_name.empty() ? detect_generator() : generator_name; }

// A job count of 0 stands for automatic detection; any other value is used as it is, without the
// limit of clamp_jobs().
unsigned BuildInvoker::parallel_jobs() const { return jobs != 0 ? jobs : detect_parallel_jobs(); }

std::string BuildInvoker::detect_generator() const { return find_program("ninja") ? "Ninja" : "Unix Makefiles"; }

// hardware_concurrency() may return 0 when the count is unknown, which becomes 1 job. Larger
// counts stop at 8: 4 threads give 4 jobs, 16 give 8.
unsigned BuildInvoker::clamp_jobs(unsigned hardware_threads) {
    if (hardware_threads == 0) return 1;
    return hardware_threads > 8 ? 8 : hardware_threads;
}

unsigned BuildInvoker::detect_parallel_jobs() const { return clamp_jobs(std::thread::hardware_concurrency()); }

std::optional<std::filesystem::path> BuildInvoker::find_program(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // A name with a slash is taken as a path and is not looked up in PATH, as in a shell.
    if (name.find('/') != std::string::npos) {
        if (is_executable_file(name)) return std::filesystem::path(name);
        return std::nullopt;
    }
    const char* path_env = std::getenv("PATH");
    const std::string path = path_env != nullptr ? path_env : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The comparison includes the end so that a trailing colon still yields its empty entry: for
    // "/bin:" the second round starts at 5, the size, and tries the current directory.
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        // An empty PATH entry means the current directory.
        const std::string dir = end > start ? path.substr(start, end - start) : ".";
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (is_executable_file(candidate)) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Standard output and error share one pipe, so their texts arrive interleaved in result.output. A
// command that runs and exits with a nonzero code leaves error_message empty; failures to start,
// to wait or to exit normally fill it. build() relies on that difference.
BuildResult BuildInvoker::execute_command(const std::vector<std::string>& argv) const {
    BuildResult result;
    const std::string command = join_command(argv);
    const auto program = argv.empty() ? std::nullopt : find_program(argv[0]);
    if (!program) {
        result.error_message = "Error: Failed to execute command: " + command;
        return result;
    }

    int fds[2];
    // O_CLOEXEC keeps the original pipe descriptors out of the executed program; the copies that
    // dup2 makes on its output descriptors stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.error_message = "Error: Failed to execute command: " + command + " (" + std::strerror(errno) + ")";
        return result;
    }
    FdGuard read_end{fds[0]};
    FdGuard write_end{fds[1]};

    SpawnActions spawn;
    // With /dev/null as input, a command that asks for input sees end of file instead of waiting
    // for the terminal.
    posix_spawn_file_actions_addopen(&spawn.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&spawn.actions, write_end.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&spawn.actions, write_end.fd, STDERR_FILENO);

    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the spawn; the list must end with a
    // null pointer.
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // Constructed before the spawn so that the signals are already blocked when the child appears.
    // It lives until the function returns, covering the read loop and the wait.
    SignalForwarding forwarding;
    SpawnAttributes attributes;
    SignalForwarding::prepare(attributes.attributes);
    pid_t pid = 0;
    const int spawn_error =
        ::posix_spawn(&pid, program->c_str(), &spawn.actions, &attributes.attributes, args.data(), environ);
    // The parent has to drop its write end, or the read loop would never see end of file.
    write_end.close();
    if (spawn_error == 0) forwarding.started(pid);
    if (spawn_error != 0) {
        result.error_message =
            "Error: Failed to execute command: " + command + " (" + std::strerror(spawn_error) + ")";
        return result;
    }

    char buffer[4096];
    // The pipe is drained before waiting: a child blocked on a full pipe would never exit. The
    // loop ends once every process holding the write end has closed it.
    for (;;) {
        const ssize_t n = ::read(read_end.fd, buffer, sizeof buffer - 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(buffer, static_cast<std::size_t>(n));
        if (echo_output) std::fwrite(buffer, 1, static_cast<std::size_t>(n), stdout);
    }
    if (echo_output) std::fflush(stdout);
    read_end.close();

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error_message = "Error: Failed to wait for command: " + command;
            result.exit_code = 255;
            return result;
        }
    }
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
        result.success = result.exit_code == 0;
    } else if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        // Follows the shell convention: a command ended by SIGTERM, signal 15, reports 143.
        result.exit_code = 128 + signal;
        result.error_message = "Error: Command terminated by signal " + std::to_string(signal) + " (" +
                               strsignal(signal) + "): " + command;
    } else {
        result.exit_code = 255;
        result.error_message = "Error: Command did not exit normally: " + command;
    }
    return result;
}

std::vector<std::string> BuildInvoker::configure_arguments(const std::string& gen) const {
    std::vector<std::string> args = {"cmake",
                                     "-B",
                                     build_dir().string(),
                                     "-S",
                                     source_dir.string(),
                                     "-G",
                                     gen,
                                     "-DCMAKE_BUILD_TYPE=" + build_type,
                                     "-DCMAKE_CXX_COMPILER=clang++"};
    // A negative level leaves CMake's own flags in place. Level 2 gives "-O2 -DNDEBUG" for Release
    // and the same with "-g" for RelWithDebInfo; other build types are not affected.
    if (opt_level >= 0) {
        const std::string flags = "-O" + std::to_string(opt_level) + " -DNDEBUG";
        args.push_back("-DCMAKE_CXX_FLAGS_RELEASE=" + flags);
        args.push_back("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=" + flags + " -g");
    }
    return args;
}

std::vector<std::string> BuildInvoker::build_arguments(unsigned job_count) const {
    std::vector<std::string> args = {"cmake", "--build", build_dir().string(), "-j", std::to_string(job_count)};
    if (verbose) args.push_back("--verbose");
    return args;
}

BuildResult BuildInvoker::configure() {
    BuildResult result;
    std::error_code ec;
    if (source_dir.empty()) {
        result.error_message = "Error: No source directory specified";
        return result;
    }
    if (!std::filesystem::exists(source_dir, ec)) {
        result.error_message = "Error: Source directory does not exist: " + source_dir.string();
        return result;
    }
    if (!std::filesystem::exists(source_dir / "CMakeLists.txt", ec)) {
        result.error_message = "Error: No CMakeLists.txt found in " + source_dir.string();
        return result;
    }
    const std::filesystem::path dir = build_dir();
    if (clean_first && std::filesystem::exists(dir, ec)) {
        std::filesystem::remove_all(dir, ec);
        if (ec) {
            result.error_message = "Error: Failed to remove build directory: " + ec.message();
            return result;
        }
    }
    // A detected generator is stored only after a successful run, so a failed attempt detects it
    // afresh, while later runs keep to the one the build directory was created with.
    const std::string gen = generator_name.empty() ? detect_generator() : generator_name;
    result = execute_command(configure_arguments(gen));
    if (result.success) {
        configured = true;
        if (generator_name.empty()) generator_name = gen;
    }
    return result;
}

BuildResult BuildInvoker::build() {
    const std::filesystem::path dir = build_dir();
    std::error_code ec;
    if (!configured && !std::filesystem::exists(dir / "CMakeCache.txt", ec)) {
        BuildResult result;
        result.error_message = "Error: Project not configured. Call configure() first.";
        return result;
    }
    unsigned n = parallel_jobs();
    BuildResult result = execute_command(build_arguments(n));
    // A dependency file of an object that could not be opened comes from too
    // many parallel compiler jobs: retry with fewer.
    for (int retry = 1; retry <= 3 && !result.success && result.error_message.empty() &&
                        result.output.find("error opening") != std::string::npos &&
                        result.output.find(".o.d") != std::string::npos;
         ++retry) {
        // Halves the jobs but keeps at least one: starting from 8, the three retries use 4, 2 and
        // 1. Each retry replaces the previous result, so only the last output is returned.
        n = n / 2 > 0 ? n / 2 : 1;
        std::cerr << "[korvel] Build failed with .d file error, retrying with -j " << n << " (" << retry << "/3)..."
                  << std::endl;
        result = execute_command(build_arguments(n));
    }
    return result;
}

// A failed configuration is returned at once and nothing is built. The configuration output is put
// before the build output only when the build fails; a successful build returns its own output
// alone.
BuildResult BuildInvoker::configure_and_build() {
    BuildResult configure_result = configure();
    if (!configure_result.success) return configure_result;
    BuildResult build_result = build();
    if (build_result.success) return build_result;
    build_result.output = "=== Configuration Output ===\n" + configure_result.output + "\n=== Build Output ===\n" +
                          build_result.output;
    return build_result;
}

}  // namespace korvel::codegen
