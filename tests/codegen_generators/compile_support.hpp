#pragma once
// Builds small programs from generated text with the host compilers and runs
// them, for the tests that check that generated code compiles and behaves.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvel::testing {

struct ProgramResult {
    bool built = false;
    std::string build_log;
    int exit_code = -1;
    std::string output;
};

inline std::string find_tool(std::initializer_list<const char*> candidates) {
    for (const char* c : candidates) {
        const std::string probe = std::string("command -v ") + c + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return c;
    }
    return "";
}

inline std::string cxx_compiler() { return find_tool({"c++", "g++", "clang++"}); }
inline std::string c_compiler() { return find_tool({"cc", "gcc", "clang"}); }

inline std::string run_capture(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Compiles the C files with the C compiler and the C++ files (C++20, the
// runtime headers and `dir` on the include path) with the C++ compiler into one
// program in `dir`, then runs it.
inline ProgramResult build_and_run(const std::filesystem::path& dir, const std::vector<std::string>& cxx_files,
                                   const std::vector<std::string>& c_files = {}) {
    ProgramResult result;
    const std::string cxx = cxx_compiler(), cc = c_compiler();
    std::string objects;
    int status = 0;
    for (const auto& c : c_files) {
        const std::string obj = (dir / (c + ".o")).string();
        result.build_log += run_capture("'" + cc + "' -c -O0 -o '" + obj + "' '" + (dir / c).string() + "'", status);
        if (status != 0) return result;
        objects += " '" + obj + "'";
    }
    std::string sources;
    for (const auto& f : cxx_files) sources += " '" + (dir / f).string() + "'";
    const std::string exe = (dir / "program").string();
    result.build_log += run_capture("'" + cxx + "' -std=c++20 -O0 -Wall -I'" + std::string(KORVEL_SOURCE_DIR) +
                                        "/include' -I'" + dir.string() + "' -o '" + exe + "'" + sources + objects,
                                    status);
    if (status != 0) return result;
    result.built = true;
    result.output = run_capture("'" + exe + "'", result.exit_code);
    return result;
}

}  // namespace korvel::testing
