// ProtectedFile: a file whose contents must stay private, kept as briefly and as privately as
// the platform allows, for handing text to another tool by path.
//
// Usage:
//   auto file = ProtectedFile::create("key.pem");      // std::nullopt: no file could be made
//   if (!file || !file->write(secret)) return false;
//   run_tool(file->path());                            // another process opens it by path
//   // the file disappears with the object
//
// Preferably the file is an anonymous memory file that is never listed in a directory; its
// path is "/proc/<pid>/fd/<n>" of this process, which a child process (or any process of the
// same user) can open while the object lives. The descriptor itself is close-on-exec, so it
// does not leak into children. Where memory files or /proc are not available, the file is made
// with mode 0600 in a fresh directory of mode 0700 (both owner-only from creation) below
// /dev/shm, or /tmp when that fails; directory and file are removed on destruction.
// Movable, not copyable: only one object ever cleans up.
#pragma once

#include <optional>
#include <string>

namespace korvel::codegen {

class ProtectedFile {
public:
    // A private file named `name`; empty when the name is not a plain file name (empty, ".",
    // or holding "/", ".." or a NUL character) or when no file could be made.
    static std::optional<ProtectedFile> create(const std::string& name);
    // The directory form alone: the file `name` in a fresh owner-only directory
    // "<parent>/korvel_XXXXXX". Nothing is left behind when any step fails.
    static std::optional<ProtectedFile> create_in_directory(const std::string& name, const std::string& parent);

    ProtectedFile(const ProtectedFile&) = delete;
    ProtectedFile& operator=(const ProtectedFile&) = delete;
    ProtectedFile(ProtectedFile&& other) noexcept;
    ProtectedFile& operator=(ProtectedFile&& other) noexcept;
    ~ProtectedFile();

    // Writes all of `data` at the current end of what was written; false without a descriptor
    // or on a write error. An empty string succeeds without a system call.
    bool write(const std::string& data);
    // The path under which other processes can open the file while this object lives.
    const std::string& path() const { return file_path_; }
    bool is_valid() const { return fd_ >= 0; }

private:
    ProtectedFile(int fd, std::string file_path, std::string temp_dir)
        : fd_(fd), file_path_(std::move(file_path)), temp_dir_(std::move(temp_dir)) {}
    static std::optional<ProtectedFile> create_memory_file(const std::string& name);
    void release() noexcept;

    int fd_ = -1;
    std::string file_path_;
    std::string temp_dir_;  // the private directory; empty for a memory file
};

}  // namespace korvel::codegen
