/*
 * Writes formatted text to output files addressed by a multichannel descriptor, a mask in which
 * bit 0 is standard output by default and bits 1 to 31 are files opened by mcd_open, so one call
 * can reach several files. A channel's number is its bit position, reserved in used_channels and,
 * once the file is open, the key in channels. mcd_close and mcd_flush report failure as a mask of
 * the channels concerned.
 */
#include "korvel/vpi/vpi_mcd.hpp"

#include <iostream>

#include "format_text.hpp"

namespace korvel::vpi {

VpiMcdContext::VpiMcdContext() : stdout_stream(&std::cout) {}

VpiMcdContext::~VpiMcdContext() {
    for (auto& [channel, info] : channels)
        if (info->stream.is_open()) info->stream.close();
    channels.clear();
    used_channels = 0;
}

std::uint32_t VpiMcdContext::allocate_channel() {
    // Starts at 1 because bit 0 belongs to stdout, which leaves 0 free to mean that all 31
    // channels are taken.
    for (std::uint32_t n = 1; n <= 31; ++n) {
        if (!(used_channels & (1u << n))) {
            used_channels |= 1u << n;
            return n;
        }
    }
    return 0;
}

void VpiMcdContext::free_channel(std::uint32_t channel) {
    if (channel >= 1 && channel <= 31) used_channels &= ~(1u << channel);
}

std::uint32_t VpiMcdContext::mcd_open(const char* name) {
    if (!name || !*name) return 0;
    const std::uint32_t channel = allocate_channel();
    if (channel == 0) return 0;
    auto info = std::make_unique<ChannelInfo>();
    info->filename = name;
    info->stream.open(name, std::ios::out | std::ios::trunc);
    if (!info->stream.is_open()) {
        // The bit was reserved before the file was tried, so a failed open must give it back or
        // the channel would be lost.
        free_channel(channel);
        return 0;
    }
    channels[channel] = std::move(info);
    return 1u << channel;
}

// Returns the bits that had no open file: with only channel 2 open, mask 6 closes it and returns
// 2. Bit 0 is ignored.
std::uint32_t VpiMcdContext::mcd_close(std::uint32_t mcd) {
    std::uint32_t not_closed = 0;
    for (std::uint32_t n = 1; n <= 31; ++n) {
        if (!(mcd & (1u << n))) continue;
        auto it = channels.find(n);
        if (it == channels.end()) {
            not_closed |= 1u << n;
            continue;
        }
        it->second->stream.close();
        channels.erase(it);
        free_channel(n);
    }
    return not_closed;
}

int VpiMcdContext::mcd_printf(std::uint32_t mcd, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = mcd_vprintf(mcd, format, args);
    va_end(args);
    return result;
}

int VpiMcdContext::mcd_vprintf(std::uint32_t mcd, const char* format, va_list args) {
    std::string text;
    const int length = format_text(text, format, args);
    if (length <= 0) return length;
    if ((mcd & 1u) && stdout_stream) stdout_stream->write(text.data(), length);
    for (std::uint32_t n = 1; n <= 31; ++n) {
        if (!(mcd & (1u << n))) continue;
        auto it = channels.find(n);
        if (it != channels.end() && it->second->stream.is_open()) it->second->stream.write(text.data(), length);
    }
    return length;
}

std::uint32_t VpiMcdContext::mcd_flush(std::uint32_t mcd) {
    std::uint32_t failed = 0;
    if ((mcd & 1u) && stdout_stream) stdout_stream->flush();
    for (std::uint32_t n = 1; n <= 31; ++n) {
        if (!(mcd & (1u << n))) continue;
        auto it = channels.find(n);
        if (it == channels.end() || !it->second->stream.is_open()) {
            failed |= 1u << n;
            continue;
        }
        it->second->stream.flush();
        // A stream that is open but in a failed state is reported too.
        if (!it->second->stream) failed |= 1u << n;
    }
    return failed;
}

std::string VpiMcdContext::mcd_name(std::uint32_t mcd) const {
    const char* name = mcd_name_text(mcd);
    return name ? name : std::string();
}

// Matches a mask with a single known bit; a combination such as 6 gives null. The pointer for a
// file lasts until that channel is closed.
const char* VpiMcdContext::mcd_name_text(std::uint32_t mcd) const {
    if (mcd == 1) return "stdout";
    for (const auto& [n, info] : channels)
        if (mcd == (1u << n)) return info->filename.c_str();
    return nullptr;
}

bool VpiMcdContext::is_valid_mcd(std::uint32_t mcd) const {
    for (std::uint32_t n = 1; n <= 31; ++n)
        if ((mcd & (1u << n)) && !channels.count(n)) return false;
    return true;
}

}  // namespace korvel::vpi
