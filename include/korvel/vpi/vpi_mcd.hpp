#pragma once
// IEEE 1364 multichannel descriptors: bit 0 is standard output, bits 1 to 31
// are files opened by clients with vpi_mcd_open. One call may name several
// channels at once.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>

namespace korvel::vpi {

class VpiMcdContext {
public:
    struct ChannelInfo {
        std::string filename;
        std::ofstream stream;
    };

    VpiMcdContext();
    VpiMcdContext(const VpiMcdContext&) = delete;
    VpiMcdContext& operator=(const VpiMcdContext&) = delete;
    // Closes every file still open.
    ~VpiMcdContext();

    // Null drops text sent to bit 0.
    void set_stdout_stream(std::ostream* stream) { stdout_stream = stream; }

    // Lowest free channel from 1 to 31, marked used; 0 when all are used.
    std::uint32_t allocate_channel();
    void free_channel(std::uint32_t channel);

    // Descriptor of a new file channel, or 0.
    std::uint32_t mcd_open(const char* name);
    // Closes the file channels of `mcd`; the result holds the bits that named no
    // open channel.
    std::uint32_t mcd_close(std::uint32_t mcd);
    int mcd_printf(std::uint32_t mcd, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int mcd_vprintf(std::uint32_t mcd, const char* format, va_list args);
    // The bits whose flush failed.
    std::uint32_t mcd_flush(std::uint32_t mcd);
    // "stdout" for 1, the file name of a single open channel, else empty.
    std::string mcd_name(std::uint32_t mcd) const;
    // The same name as text that stays valid while the channel is open; null
    // where mcd_name is empty.
    const char* mcd_name_text(std::uint32_t mcd) const;
    bool is_valid_mcd(std::uint32_t mcd) const;
    std::size_t open_file_count() const { return channels.size(); }

    std::unordered_map<std::uint32_t, std::unique_ptr<ChannelInfo>> channels;
    std::uint32_t used_channels = 0;
    std::ostream* stdout_stream;
};

}  // namespace korvel::vpi
