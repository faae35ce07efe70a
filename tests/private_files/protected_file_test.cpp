// ProtectedFile: the memory-file form as another process sees it, the owner-only directory
// form, clean-up after destruction, after a failure and after moves, and the names it refuses.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "codegen/program/protected_file.hpp"

namespace korvel::codegen {
namespace {

namespace fs = std::filesystem;

// Standard output of a shell command run as a child process.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t mode_of(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A fresh parent directory for the directory form, removed with the object.
class ParentDir {
public:
    ParentDir() : path_(fs::temp_directory_path() / ("korvel_private_parent_" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ParentDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string path() const { return path_.string(); }
    bool empty() const { return fs::is_empty(path_); }

private:
    fs::path path_;
};

TEST(ProtectedFile, AnotherProcessReadsTheMemoryFileThroughItsPath) {
    auto file = ProtectedFile::create("secret.key");
    ASSERT_TRUE(file.has_value());
    ASSERT_TRUE(file->is_valid());
    if (file->path().rfind("/proc/", 0) != 0) GTEST_SKIP() << "no memory files here: " << file->path();
    EXPECT_EQ(file->path().rfind("/proc/" + std::to_string(::getpid()) + "/fd/", 0), 0u) << file->path();
    EXPECT_TRUE(file->write(""));
    ASSERT_TRUE(file->write("first part\n"));
    ASSERT_TRUE(file->write(std::string(100000, 'x')));
    ASSERT_TRUE(file->write("\nlast part\n"));
    const std::string expected = "first part\n" + std::string(100000, 'x') + "\nlast part\n";
    EXPECT_EQ(run("cat '" + file->path() + "'"), expected);
    EXPECT_EQ(read_file(file->path()), expected);
    // The descriptor is not handed down to children.
    std::string child_fds = run("ls -l /proc/$$/fd/");
    EXPECT_EQ(child_fds.find("secret.key"), std::string::npos) << child_fds;
    std::string path = file->path();
    file.reset();
    // Gone with the object (checked in this process: a child could meet a reused descriptor).
    EXPECT_FALSE(fs::exists(path));
}

TEST(ProtectedFile, DirectoryFormIsOwnerOnlyAndRemoved) {
    ParentDir parent;
    std::string path, dir;
    {
        auto file = ProtectedFile::create_in_directory("design.sv", parent.path());
        ASSERT_TRUE(file.has_value());
        path = file->path();
        dir = fs::path(path).parent_path().string();
        EXPECT_EQ(fs::path(path).filename(), "design.sv");
        EXPECT_EQ(fs::path(dir).parent_path().string(), parent.path());
        EXPECT_EQ(fs::path(dir).filename().string().rfind("korvel_", 0), 0u) << dir;
        EXPECT_EQ(mode_of(dir), 0700u);
        EXPECT_EQ(mode_of(path), 0600u);
        ASSERT_TRUE(file->write("module m; endmodule\n"));
        EXPECT_EQ(run("cat '" + file->path() + "'"), "module m; endmodule\n");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(parent.empty());
}

TEST(ProtectedFile, NothingIsLeftWhenCreationFailsPartWay) {
    ParentDir parent;
    // The directory can be made but no file of this name (longer than a file name may be).
    EXPECT_FALSE(ProtectedFile::create_in_directory(std::string(300, 'n'), parent.path()).has_value());
    EXPECT_TRUE(parent.empty());
    // No directory can be made at all.
    EXPECT_FALSE(ProtectedFile::create_in_directory("f", parent.path() + "/missing").has_value());
    EXPECT_TRUE(parent.empty());
}

TEST(ProtectedFile, NamesThatLeaveTheDirectoryAreRefused) {
    ParentDir parent;
    for (const std::string& name : {std::string(), std::string("."), std::string(".."), std::string("a/b"),
                                    std::string("../escape"), std::string("x..y"), std::string("/etc/passwd"),
                                    std::string("nul\0byte", 8)}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ProtectedFile::create(name).has_value());
        EXPECT_FALSE(ProtectedFile::create_in_directory(name, parent.path()).has_value());
    }
    EXPECT_TRUE(parent.empty());
    EXPECT_FALSE(fs::exists(fs::path(parent.path()).parent_path() / "escape"));
}

TEST(ProtectedFile, MovesHandOverOwnership) {
    ParentDir parent;
    auto first = ProtectedFile::create_in_directory("one", parent.path());
    auto second = ProtectedFile::create_in_directory("two", parent.path());
    ASSERT_TRUE(first && second);
    std::string first_path = first->path();
    std::string second_path = second->path();

    ProtectedFile moved(std::move(*first));
    EXPECT_FALSE(first->is_valid());
    EXPECT_EQ(first->path(), "");
    EXPECT_FALSE(first->write("lost"));
    EXPECT_FALSE(first->write(""));
    first.reset();  // a moved-from object removes nothing
    EXPECT_TRUE(fs::exists(first_path));
    EXPECT_TRUE(moved.write("kept"));
    EXPECT_EQ(read_file(first_path), "kept");

    // Assignment cleans up the target's own file and directory first.
    moved = std::move(*second);
    EXPECT_FALSE(fs::exists(fs::path(first_path).parent_path()));
    EXPECT_EQ(moved.path(), second_path);
    EXPECT_TRUE(moved.write("second"));
    second.reset();
    EXPECT_EQ(read_file(second_path), "second");
}

}  // namespace
}  // namespace korvel::codegen
