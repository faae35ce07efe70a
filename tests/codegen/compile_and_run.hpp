#pragma once

// Compiles a generated C++ test program against the runtime headers, runs it and
// collects the "key=value" lines it prints.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::codegen::testing {

// A C++ compiler on the PATH ($CXX first), or "" when there is none.
inline std::string find_compiler() {
    std::vector<std::string> candidates;
    if (const char* cxx = std::getenv("CXX")) candidates.emplace_back(cxx);
    candidates.insert(candidates.end(), {"c++", "g++", "clang++"});
    for (const auto& candidate : candidates) {
        const std::string probe = "command -v '" + candidate + "' > /dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return candidate;
    }
    return "";
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct RunResult {
    bool compiled = false;
    bool ran = false;
    std::string log;                           // compiler output when it failed
    std::map<std::string, std::string> values;  // the program's "key=value" lines
};

// Writes `program` to <build>/tests/<dir_name>/program.cpp, compiles it with the
// runtime headers of the source tree on the include path, runs it and parses its
// output. The caller checks for a compiler first (find_compiler). `link_flags`
// follow the source on the compiler's command line.
inline RunResult compile_and_run(const std::string& compiler, const std::string& program, const std::string& dir_name,
                                 const std::string& link_flags = "") {
    namespace fs = std::filesystem;
    RunResult result;
    const fs::path dir = fs::path(KORVEL_BINARY_DIR) / "tests" / dir_name;
    fs::create_directories(dir);
    const fs::path source = dir / "program.cpp";
    const fs::path binary = dir / "program";
    const fs::path log = dir / "compile.log";
    const fs::path output = dir / "output.txt";
    std::ofstream(source) << program;
    fs::remove(binary);
    const std::string compile = "'" + compiler + "' -std=c++20 -O0 -I'" + std::string(KORVEL_SOURCE_DIR) +
                                "/include' '" + source.string() + "' -o '" + binary.string() + "' " + link_flags + " > '" +
                                log.string() + "' 2>&1";
    if (std::system(compile.c_str()) != 0) {
        result.log = read_file(log);
        return result;
    }
    result.compiled = true;
    result.ran = std::system(("'" + binary.string() + "' > '" + output.string() + "'").c_str()) == 0;
    std::istringstream lines(read_file(output));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos) result.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return result;
}

}  // namespace korvel::codegen::testing
