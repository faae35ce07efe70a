// Reads a SystemVerilog source file into memory, refusing what cannot be a
// source: directories, devices and sockets (a FIFO is read like a file), files
// larger than `max_source_file_size`, and text in UTF-16 or UTF-32. A UTF-8
// byte-order mark at the start is dropped.
//
// Usage:
//   SourceFileText result = read_source_file("rtl/top.sv");
//   if (!result.text) report(result.error);   // e.g. "is a device, not a regular file"
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace korvel::sv {

// Generous for generated netlists, far below what exhausts memory.
inline constexpr std::uint64_t max_source_file_size = std::uint64_t{1} << 30;

struct SourceFileText {
    std::optional<std::string> text;  // the content without a leading byte-order mark
    std::string error;                // why there is no text
};

SourceFileText read_source_file(const std::filesystem::path& path);

}  // namespace korvel::sv
