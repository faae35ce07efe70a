#pragma once
// Proposes to pack narrow signals of one direction class into word-sized groups.
// It works on records the caller fills in and changes nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::optimization {

struct PackableSignal {
    std::string name;
    std::uint32_t width = 0;
    bool is_input = false;
    bool is_output = false;
};

struct PackedSignalGroup {
    std::vector<std::string> signals;
    std::uint32_t total_width = 0;
    std::string name;
};

class SignalPacker {
public:
    explicit SignalPacker(std::uint32_t word_width) : word_width_(word_width) {}

    void add_signal(const PackableSignal& signal) { signals_.push_back(signal); }
    std::uint32_t word_width() const { return word_width_; }

    // Input-only signals ("packed_in_"), then output-only ("packed_out_"), then
    // internal ones ("packed_int_"); signals that are both input and output are left out.
    std::vector<PackedSignalGroup> analyze() const;
    void pack_signals(const std::vector<const PackableSignal*>& signals, const std::string& prefix,
                      std::vector<PackedSignalGroup>& out) const;
    // Wider than half a word, or both input and output.
    bool should_exclude(const PackableSignal& signal) const;

private:
    std::uint32_t word_width_;
    std::vector<PackableSignal> signals_;
};

}  // namespace korvel::optimization
