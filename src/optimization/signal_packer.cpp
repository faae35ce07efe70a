/*
 * Splits the recorded signals by direction and fills word-sized groups greedily, in the order the
 * signals were added. analyze() collects pointers into signals_ and calls pack_signals once per
 * class, each call appending to the same result.
 */
#include "optimization/signal_packer.hpp"

namespace korvel::optimization {

bool SignalPacker::should_exclude(const PackableSignal& signal) const {
    // With 32-bit words, a width of 16 is still packed and 17 is not. The division rounds down.
    return signal.width > word_width_ / 2 || (signal.is_input && signal.is_output);
}

void SignalPacker::pack_signals(const std::vector<const PackableSignal*>& signals, const std::string& prefix,
                                std::vector<PackedSignalGroup>& out) const {
    // Numbering restarts at 0 in each call, so the prefix must tell the classes apart.
    std::uint32_t group_number = 0;
    PackedSignalGroup current;
    auto close_current = [&] {
        current.name = prefix + std::to_string(group_number++);
        out.push_back(std::move(current));
        // The moved-from group has unspecified contents, so it is replaced before reuse.
        current = PackedSignalGroup{};
    };
    for (const PackableSignal* signal : signals) {
        if (should_exclude(*signal)) {
            // An excluded signal forms its own group under its own name. The open group stays
            // open, so it may appear later in the output.
            out.push_back(PackedSignalGroup{{signal->name}, signal->width, signal->name});
            continue;
        }
        // With 32-bit words, widths 10, 12 and 14 give groups of 22 and 14, since 36 would not
        // fit.
        if (current.total_width + signal->width > word_width_ && !current.signals.empty()) close_current();
        current.signals.push_back(signal->name);
        current.total_width += signal->width;
    }
    if (!current.signals.empty()) close_current();
}

std::vector<PackedSignalGroup> SignalPacker::analyze() const {
    std::vector<const PackableSignal*> inputs;
    std::vector<const PackableSignal*> outputs;
    std::vector<const PackableSignal*> internals;
    for (const auto& signal : signals_) {
        if (signal.is_input && !signal.is_output) inputs.push_back(&signal);
        else if (signal.is_output && !signal.is_input) outputs.push_back(&signal);
        else if (!signal.is_input && !signal.is_output) internals.push_back(&signal);
    }
    std::vector<PackedSignalGroup> groups;
    pack_signals(inputs, "packed_in_", groups);
    pack_signals(outputs, "packed_out_", groups);
    pack_signals(internals, "packed_int_", groups);
    return groups;
}

}  // namespace korvel::optimization
