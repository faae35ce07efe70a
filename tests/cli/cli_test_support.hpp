/*
 * Lets tests drive the command line inside their own process and look at what came of it. A run
 * builds an Application, feeds it arguments while the standard streams point into strings, and
 * copies the text out before the streams are restored. Separate helpers supply files on disk and a
 * PATH without programs. The stream buffers and PATH belong to the whole process, so each helper
 * undoes its change in its destructor and overlapping objects of one kind must end in reverse
 * order.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cli/application.hpp"

namespace korvel::cli::testing {

// Redirects std::cout and std::cerr into strings for the lifetime of the object.
class CapturedOutput {
public:
    // The string streams are declared before the saved pointers, so their buffers already exist
    // when they are installed here.
    CapturedOutput() : old_out_(std::cout.rdbuf(out_.rdbuf())), old_err_(std::cerr.rdbuf(err_.rdbuf())) {}
    ~CapturedOutput() {
        // The old buffers go back before the member streams are destroyed; otherwise std::cout and
        // std::cerr would point at freed buffers.
        std::cout.rdbuf(old_out_);
        std::cerr.rdbuf(old_err_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* old_out_;
    std::streambuf* old_err_;
};

// A fresh directory below the system's temporary directory, removed at the end.
class TempDir {
public:
    // Needs a running test, whose names form the path: test Defaults of suite CompileOptions in
    // process 42 gets korvel_cli_CompileOptions_Defaults_42. A second object in the same test has
    // the same path and wipes the first one's files.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("korvel_cli_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        // Names of parameterized tests contain slashes, which would otherwise turn into nested
        // folders.
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        // A test may have taken permissions away from the folder; without restoring them the
        // removal could fail. The error_code overloads report failure without throwing from the
        // destructor.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Writes a file below the directory and returns its path as text.
    std::string write(const std::string& name, const std::string& content) const {
        const std::filesystem::path file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of the statement, so the content is written out
        // before the caller gets the path.
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

    std::string mkdir(const std::string& name) const {
        const std::filesystem::path dir = path_ / name;
        std::filesystem::create_directories(dir);
        return dir.string();
    }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// PATH replaced by one empty folder for the lifetime of the object.
class PathWithoutPrograms {
public:
    explicit PathWithoutPrograms(const std::string& empty_folder) {
        // Copied before setenv, which may invalidate the pointer from getenv.
        if (const char* path = std::getenv("PATH")) saved_ = path;
        ::setenv("PATH", empty_folder.c_str(), 1);
    }
    ~PathWithoutPrograms() { ::setenv("PATH", saved_.c_str(), 1); }

private:
    std::string saved_;
};

// What a handler was called with.
struct HandlerCall {
    std::string command;
    bool verbose = false;
    bool quiet = false;
    // This and the next two fields are filled by the compile handler alone; the other commands
    // leave them at their defaults.
    bool gpu = false;
    bool stats = false;
    std::int32_t opt_level = 0;
};

// Runs a command line through an application whose handlers only record their
// calls and return `result`. Output is captured.
class RecordingRun {
public:
    explicit RecordingRun(std::vector<std::string> args, int result = 0) {
        CommandHandlers handlers;
        handlers.compile = [this, result](const CompileCommand&, bool v, bool q, bool gpu, bool stats,
                                          std::int32_t level) {
            call = HandlerCall{"compile", v, q, gpu, stats, level};
            return result;
        };
        handlers.coverage_merge = [this, result](const CoverageCommand&, bool v, bool q) {
            call = HandlerCall{"merge", v, q};
            return result;
        };
        handlers.coverage_html = [this, result](const CoverageCommand&, bool v, bool q) {
            call = HandlerCall{"html", v, q};
            return result;
        };
        handlers.profile = [this, result](const ProfileCommand&, bool v, bool q) {
            call = HandlerCall{"profile", v, q};
            return result;
        };
        app = std::make_unique<Application>(handlers);
        args.insert(args.begin(), "korvel");
        CapturedOutput captured;
        exit_code = app->run(args);
        out = captured.out();
        err = captured.err();
    }
    // The handlers hold `this`, so the object must stay at its address.
    RecordingRun(const RecordingRun&) = delete;
    RecordingRun& operator=(const RecordingRun&) = delete;

    // Outlives the run so that tests can read the parsed options from it.
    std::unique_ptr<Application> app;
    // Empty when the command line was rejected before any handler ran.
    std::optional<HandlerCall> call;
    int exit_code = -1;
    std::string out;
    std::string err;
};

}  // namespace korvel::cli::testing
