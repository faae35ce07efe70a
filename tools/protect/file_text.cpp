/*
 * Reads a whole file into a string through POSIX calls, with an upper size limit, and turns each
 * failure into a CommandError that names the file and the reason.
 */
#include "file_text.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "errors.hpp"

namespace korvel::protect {

std::string read_file(const std::string& path, std::string_view what, std::size_t max_size) {
    const auto failure = [&](const std::string& reason) {
        return CommandError("Cannot read " + std::string(what) + " " + path + ": " + reason);
    };
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        throw failure(std::strerror(errno));
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // A signal that interrupts the read is no failure; the read is simply repeated.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // The limit is tested before the append, so content never grows past max_size. A file of
        // exactly that size is accepted.
        if (count <= 0 || content.size() + static_cast<std::size_t>(count) > max_size) {
            // errno is saved first because close may overwrite it.
            const int error_number = errno;
            ::close(descriptor);
            if (count < 0) {
                throw failure(std::strerror(error_number));
            }
            if (count == 0) {
                return content;
            }
            throw failure("larger than " + std::to_string(max_size) + " bytes");
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace korvel::protect
