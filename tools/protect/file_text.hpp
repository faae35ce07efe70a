// Reading a whole input file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel::protect {

// Largest file the tool reads (1 GiB): sources are far smaller, and a device or endless
// stream given by mistake must not exhaust memory.
inline constexpr std::size_t max_file_size = std::size_t{1} << 30;

// The bytes of the file at `path`. Throws CommandError naming `what` ("input file", ...) and
// the reason when it cannot be read, is a directory or holds more than `max_size` bytes.
std::string read_file(const std::string& path, std::string_view what, std::size_t max_size = max_file_size);

}  // namespace korvel::protect
