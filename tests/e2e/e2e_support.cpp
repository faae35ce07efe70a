/*
 * Runs child processes with captured output and builds the rest of the end-to-end support on that:
 * laying out a korvel installation, compiling designs and VPI clients, running them and reading
 * their VCD traces back. The SharedDesign constructor chains these steps and stops at the first
 * that fails, leaving the reason in skip_reason or failure. Its run methods need both to be empty,
 * because only then do the executables and the client exist. Sources and expected traces come from
 * the source tree, while builds and runs happen below a temporary directory.
 */
#include "e2e_support.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {

namespace {

// Waits on both pipes at once, since reading one to its end first could leave the child blocked on
// the other when that one is full. Each descriptor is closed here when its read returns zero or
// fails.
void drain(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    int open_count = 2;
    char buffer[4096];
    while (open_count > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up can be reported without POLLIN once the writer is gone; it must still lead
            // to a read, whose result of 0 ends this stream.
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll ignores entries with a negative descriptor, so the finished stream no
                // longer wakes the loop.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

}  // namespace

// Forks, redirects the child's streams into two pipes, and returns once both are drained and the
// child is reaped. If no child could be started (empty argv, no pipe, failed fork), exit_code
// keeps its initial -1.
RunResult run(const std::vector<std::string>& argv, const fs::path& cwd) {
    RunResult result;
    int out_pipe[2];
    int err_pipe[2];
    if (argv.empty() || ::pipe(out_pipe) != 0) return result;
    if (::pipe(err_pipe) != 0) {
        ::close(out_pipe[0]);
        ::close(out_pipe[1]);
        return result;
    }
    // The pointers borrow the strings of argv and are collected before the fork, so the child has
    // no memory to allocate before execvp. The list must end in a null pointer.
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_pipe[1], 1);
        ::dup2(err_pipe[1], 2);
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        ::close(out_pipe[1]);
        ::close(err_pipe[1]);
        // A child that reads standard input gets end of file instead of waiting on the test's own
        // input.
        const int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        // As in a shell, 126 and 127 tell a failed start from the program's own result: 126 when
        // the directory cannot be entered, 127 when the program cannot be executed. _exit leaves
        // the parent's copied stdio buffers unflushed.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out_pipe[1]);
    ::close(err_pipe[1]);
    if (pid < 0) {
        ::close(out_pipe[0]);
        ::close(err_pipe[0]);
        return result;
    }
    // The parent's write ends are closed by now; with one still open, end of file would never
    // come. Draining precedes waitpid because a child stuck on a full pipe would never exit.
    drain(out_pipe[0], err_pipe[0], result.out, result.err);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by signal 6 gives 128 + 6 = 134.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// A file that cannot be opened reads as an empty string, which VcdTrace::parse then rejects.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool has(const std::string& text, const std::string& needle) { return text.find(needle) != std::string::npos; }

bool have_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty PATH entries are skipped, although a shell would take them as the current
        // directory.
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// mkdtemp overwrites the six X characters in place, so the pattern must be a writable string that
// ends in them.
TempDir::TempDir(const std::string& tag) {
    std::string pattern = (fs::temp_directory_path() / ("korvel_e2e_" + tag + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Needs a root without earlier links: the executable is overwritten, but creating a symlink that
// already exists throws.
fs::path install_korvel(const fs::path& root) {
    fs::create_directories(root / "bin");
    fs::create_directories(root / "lib");
    fs::copy_file(KORVEL_EXE, root / "bin" / "korvel", fs::copy_options::overwrite_existing);
    fs::create_directory_symlink(fs::path(KORVEL_SOURCE_DIR) / "include", root / "include");
    fs::create_symlink(KORVEL_LIB_ARCHIVE, root / "lib" / "libkorvel_lib.a");
    return root / "bin" / "korvel";
}

std::optional<std::string> build_client(const std::string& source_name, const fs::path& output) {
    return build_vpi_client(fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / "client" / source_name, output);
}

// With -Werror a mere warning fails the build. Callers must test the optional and not its text,
// which is empty when cc could not be started.
std::optional<std::string> build_vpi_client(const fs::path& source, const fs::path& output) {
    // The C declarations of VPI are the example client's header.
    const fs::path header_dir = fs::path(KORVEL_SOURCE_DIR) / "examples" / "counter";
    const RunResult built = run({"cc", "-shared", "-fPIC", "-Wall", "-Werror", "-I", header_dir.string(), "-o",
                                 output.string(), source.string()});
    if (built.exit_code == 0) return std::nullopt;
    return built.out + built.err;
}

std::optional<std::string> build_script_client(const fs::path& output) {
    return build_client("script_client.c", output);
}

std::string missing_tools() {
    for (const char* tool : {"cmake", "clang++", "cc"}) {
        if (!have_program(tool)) return std::string(tool) + " is not installed";
    }
    return {};
}

// For the top module counter this gives build/libcounter.so for VPI clients and build/counter_sim
// otherwise.
fs::path CompiledDesign::executable(bool for_vpi_clients) const {
    return output / "build" / (for_vpi_clients ? "lib" + top + ".so" : top + "_sim");
}

// korvel runs with work as its current directory, so the sources may be named relative to the
// copied data folder.
CompiledDesign compile_design(const fs::path& korvel, const fs::path& work, const std::string& data_dir,
                              const std::string& top, const std::vector<std::string>& sources,
                              const std::vector<std::string>& extra_args) {
    CompiledDesign design;
    design.dir = work;
    design.output = work / "obj";
    design.top = top;
    fs::create_directories(work);
    fs::copy(fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / data_dir, work,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::vector<std::string> argv = {korvel.string(), "-q", "-O", "0", "compile", "-o", design.output.string()};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    argv.insert(argv.end(), sources.begin(), sources.end());
    design.compile = run(argv, work);
    // A zero exit status is not enough: both executables must also exist, since the tests run
    // either one.
    design.ok = design.compile.exit_code == 0 && fs::exists(design.executable(false)) &&
                fs::exists(design.executable(true));
    return design;
}

std::string golden(const std::string& data_dir, const std::string& name) {
    return read_file(fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / data_dir / name);
}

// Works in two phases over whitespace-separated words: the header maps identifier codes to full
// names, then each value change is filed under its name with the latest time read. A change with
// an undeclared code gives nullopt.
std::optional<VcdTrace> VcdTrace::parse(const std::string& text) {
    VcdTrace trace;
    std::map<std::string, std::string> names;  // identifier code -> full name
    std::vector<std::string> scopes;
    std::istringstream in(text);
    std::string word;
    std::uint64_t time = 0;
    bool in_header = true;
    while (in >> word) {
        if (in_header) {
            if (word == "$timescale") {
                std::string part;
                while (in >> part && part != "$end") trace.timescale += part;
            } else if (word == "$scope") {
                std::string kind, name, end;
                in >> kind >> name >> end;
                scopes.push_back(name);
            } else if (word == "$upscope") {
                if (!scopes.empty()) scopes.pop_back();
            } else if (word == "$var") {
                std::string kind, width, code, name, part;
                in >> kind >> width >> code >> name;
                // Drops what follows the name, such as a bit range, so that it does not become
                // part of the key.
                while (in >> part && part != "$end") {
                }
                // With scopes top and u_add open, the variable s becomes top.u_add.s.
                std::string full;
                for (const std::string& scope : scopes) full += scope + ".";
                names[code] = full + name;
            } else if (word == "$enddefinitions") {
                in_header = false;
            }
            continue;
        }
        if (word[0] == '#') {
            time = std::stoull(word.substr(1));
        } else if (word[0] == 'b' || word[0] == 'B' || word[0] == 'r' || word[0] == 'R') {
            // Vector and real changes are two words: in "b101 !" the value is 101 and the code is
            // "!".
            std::string code;
            in >> code;
            if (!names.count(code)) return std::nullopt;
            trace.changes[names[code]].emplace_back(time, word.substr(1));
        } else if (word[0] == '$') {
            continue;  // $dumpvars, $end and the like
        } else {
            // Scalar changes are one word: "1!" sets the code "!" to 1.
            const std::string code = word.substr(1);
            if (!names.count(code)) return std::nullopt;
            trace.changes[names[code]].emplace_back(time, word.substr(0, 1));
        }
    }
    // The text ended inside the header, as an empty or cut-off file does.
    if (in_header) return std::nullopt;
    return trace;
}

// Relies on the changes being in time order to stop early; of several at the same time the last
// wins. An unknown signal, or a time before its first change, gives an empty string.
std::string VcdTrace::value_at(const std::string& signal, std::uint64_t time) const {
    const auto found = changes.find(signal);
    if (found == changes.end()) return {};
    std::string value;
    for (const auto& [when, text] : found->second) {
        if (when > time) break;
        value = text;
    }
    return value;
}

// Reads the text from the most significant bit: 101 goes 1, 2, 5. Over 64 digits would overflow
// the result and gives nullopt.
std::optional<std::uint64_t> VcdTrace::number_at(const std::string& signal, std::uint64_t time) const {
    const std::string text = value_at(signal, time);
    if (text.empty() || text.size() > 64) return std::nullopt;
    std::uint64_t value = 0;
    for (char bit : text) {
        if (bit != '0' && bit != '1') return std::nullopt;
        value = value * 2 + static_cast<std::uint64_t>(bit - '0');
    }
    return value;
}

SharedDesign::SharedDesign(const DesignSpec& spec) : spec_(spec), tmp_(spec.data_dir) {
    skip_reason = missing_tools();
    if (!skip_reason.empty()) return;
    const fs::path korvel = install_korvel(tmp_.path() / "inst");
    std::vector<std::string> args = {"--trace-vcd", "--trace-fst"};
    args.insert(args.end(), spec.extra_args.begin(), spec.extra_args.end());
    design = compile_design(korvel, tmp_.path() / "work", spec.data_dir, spec.top, spec.sources, args);
    if (!design.ok) {
        failure = "korvel compile failed (exit " + std::to_string(design.compile.exit_code) + ")\n" +
                  design.compile.out + design.compile.err;
        return;
    }
    client = tmp_.path() / "script_client.so";
    if (const auto messages = build_script_client(client)) failure = "the VPI client did not build:\n" + *messages;
}

// Separate names keep the files of different runs apart; reusing a name refreshes the data files
// but leaves other files in place.
fs::path SharedDesign::run_dir(const std::string& name) const {
    const fs::path dir = tmp_.path() / ("run_" + name);
    fs::create_directories(dir);
    fs::copy(fs::path(KORVEL_SOURCE_DIR) / "tests" / "e2e" / "data" / spec_.data_dir, dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
}

// The executable starts in dir, so files it writes under relative names, such as trace.vcd, land
// there.
RunResult SharedDesign::run_client(bool for_vpi_clients, const std::string& script, const fs::path& dir) const {
    return run({design.executable(for_vpi_clients).string(), "--vpi-load", client.string(),
                "+script=" + (dir / script).string()},
               dir);
}

}  // namespace e2e
