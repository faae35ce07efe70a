/*
 * Writes the new content to a temporary file and renames it over the target only after setting the
 * mode, writing and closing have all succeeded. A failure after the file's creation removes it and
 * throws with the first error.
 */
#include "coverage/file_replacement.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace korvel::coverage {

namespace {

mode_t new_file_mode(const std::string& path) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) return existing.st_mode & 07777;
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool write_all(int fd, const std::string& content) {
    size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        // An interrupted call is repeated; a short write continues from done.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

void replace_file_contents(const std::string& path, const std::string& content) {
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    // "out/cov.info" gives "out/.cov.info.XXXXXX". The folder must be the target's own, since
    // rename cannot cross file systems.
    const std::string name = (folder / std::string(".").append(target.filename().string()).append(".XXXXXX")).string();
    std::vector<char> temp(name.begin(), name.end());
    temp.push_back('\0');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("Cannot open output file: " + path);
    const std::string temp_path(temp.data());

    // mkstemp creates the file with mode 0600, hence the fchmod.
    bool ok = ::fchmod(fd, new_file_mode(path)) == 0 && write_all(fd, content);
    // Saved now, because close and unlink may change errno.
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp_path.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp_path.c_str());
        throw std::runtime_error("Cannot write output file: " + path + " (" + std::strerror(error) + ")");
    }
}

}  // namespace korvel::coverage
