/*
 * Writes content to a hidden temporary file beside the destination, then renames it into place on
 * commit. The constructor does all the writing, so a constructed object holds a complete file that
 * only needs its new name. Failures surface as CommandError carrying the system's error text, and
 * destroying an uncommitted object deletes the temporary file.
 */
#include "staged_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "errors.hpp"

namespace korvel::protect {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& path, int error_number) {
    throw CommandError("Cannot " + what + " " + path.string() + ": " + std::strerror(error_number));
}

bool write_all(int descriptor, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(descriptor, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (written <= 0) {
            return false;
        }
        // A short write is resumed: if 4 of 10 bytes went out, the next pass sends the remaining
        // 6.
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// rename(2) that never replaces an existing destination.
int rename_no_replace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    // Other errors, such as EEXIST, are final and stay in errno for commit to report.
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // File systems without the flag: a hard link also fails on an existing destination.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return -1;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

StagedFile::StagedFile(fs::path destination, std::string_view content, mode_t mode)
    : destination_(std::move(destination)) {
    // A bare "out.bin" has no parent and is staged in "."; sharing the directory matters because
    // rename cannot cross file systems.
    const fs::path directory = destination_.has_parent_path() ? destination_.parent_path() : fs::path(".");
    std::string name = ".";
    name += destination_.filename().string();
    name += ".XXXXXX";
    std::string pattern = (directory / name).string();
    // mkstemp creates the file exclusively, readable and writable by its owner only.
    const int descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) {
        fail("create a file in", directory, errno);
    }
    temporary_ = pattern;
    // The mode is set before any content goes in, and fsync precedes the later rename.
    const bool written = ::fchmod(descriptor, mode) == 0 && write_all(descriptor, content) && ::fsync(descriptor) == 0;
    // Saved now because close may overwrite errno.
    const int error_number = errno;
    // A throwing constructor never runs its destructor, so cleanup happens here.
    if (::close(descriptor) != 0 || !written) {
        ::unlink(temporary_.c_str());
        fail("write", destination_, written ? errno : error_number);
    }
}

StagedFile::~StagedFile() {
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
}

void StagedFile::commit(bool replace) {
    const int result = replace ? std::rename(temporary_.c_str(), destination_.c_str())
                               : rename_no_replace(temporary_, destination_);
    if (result != 0) {
        fail("write", destination_, errno);
    }
    committed_ = true;
}

// umask can only be read by setting it, hence the immediate restore; 0666 under mask 022 gives
// 0644.
mode_t mode_under_umask(mode_t mode) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode & ~mask;
}

}  // namespace korvel::protect
