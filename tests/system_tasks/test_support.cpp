/*
 * Runs SystemVerilog through Icarus Verilog in a scratch directory and hands its output back as a
 * string, so that tests can compare it with their own results.
 */
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace korvel::system_tasks::test {

namespace fs = std::filesystem;

bool have_icarus() {
    return std::system("command -v iverilog >/dev/null 2>&1 && command -v vvp >/dev/null 2>&1") == 0;
}

std::optional<std::string> run_icarus(const fs::path& dir, const std::string& source) {
    std::ofstream(dir / "oracle.sv") << source;
    const std::string command = "cd '" + dir.string() +
                                "' && iverilog -g2012 -o oracle.vvp oracle.sv >build.log 2>&1 && vvp -n oracle.vvp "
                                ">out.txt 2>run.log";
    // The && chain makes a failed cd, build or run all end here.
    if (std::system(command.c_str()) != 0) {
        std::ifstream log(dir / "build.log");
        ADD_FAILURE() << "iverilog failed:\n" << log.rdbuf();
        return std::nullopt;
    }
    std::ifstream out(dir / "out.txt");
    std::ostringstream text;
    text << out.rdbuf();
    return text.str();
}

std::string file_contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TempDir::TempDir(const std::string& name)
    : path_(fs::temp_directory_path() / ("korvel_system_tasks_" + name + "_" + std::to_string(::getpid()))) {
    // Process ids recur, so leftovers of an earlier run under the same name are cleared first.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

}  // namespace korvel::system_tasks::test
