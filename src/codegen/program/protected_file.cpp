#include "codegen/program/protected_file.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::codegen {

namespace {

// A name that stays inside the private directory: one path component, not "." or "..".
bool is_plain_file_name(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

void remove_tree(const std::string& dir) noexcept {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

std::optional<ProtectedFile> ProtectedFile::create(const std::string& name) {
    if (!is_plain_file_name(name)) return std::nullopt;
    if (auto memory = create_memory_file(name)) return memory;
    if (auto shm = create_in_directory(name, "/dev/shm")) return shm;
    return create_in_directory(name, "/tmp");
}

// "/proc/self/fd/N" would name the opener's own table, useless to another process; the owner's
// pid makes the path valid for every process of the user while this one keeps the descriptor.
std::optional<ProtectedFile> ProtectedFile::create_memory_file(const std::string& name) {
    int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string path = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
    // Without a usable /proc the path would lead nowhere: fall back to a private directory.
    int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        ::close(fd);
        return std::nullopt;
    }
    ::close(probe);
    return ProtectedFile(fd, std::move(path), "");
}

std::optional<ProtectedFile> ProtectedFile::create_in_directory(const std::string& name, const std::string& parent) {
    if (!is_plain_file_name(name)) return std::nullopt;
    // mkdtemp makes the directory with mode 0700, so it is never open to others.
    std::string dir = parent + "/korvel_XXXXXX";
    if (::mkdtemp(dir.data()) == nullptr) return std::nullopt;
    std::string path = dir + "/" + name;
    // A fresh file only (O_EXCL, no symbolic link followed), created with mode 0600.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 || ::chmod(dir.c_str(), S_IRWXU) != 0) {
        if (fd >= 0) ::close(fd);
        remove_tree(dir);
        return std::nullopt;
    }
    return ProtectedFile(fd, std::move(path), std::move(dir));
}

ProtectedFile::ProtectedFile(ProtectedFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      file_path_(std::exchange(other.file_path_, {})),
      temp_dir_(std::exchange(other.temp_dir_, {})) {}

ProtectedFile& ProtectedFile::operator=(ProtectedFile&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        file_path_ = std::exchange(other.file_path_, {});
        temp_dir_ = std::exchange(other.temp_dir_, {});
    }
    return *this;
}

ProtectedFile::~ProtectedFile() { release(); }

void ProtectedFile::release() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_dir_.empty()) {
        ::unlink(file_path_.c_str());
        remove_tree(temp_dir_);
    }
    file_path_.clear();
    temp_dir_.clear();
}

bool ProtectedFile::write(const std::string& data) {
    if (fd_ < 0) return false;
    const char* next = data.data();
    size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, next, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        next += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace korvel::codegen
