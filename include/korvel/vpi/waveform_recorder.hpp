#pragma once
// Records the signal bridge's bindings into a waveform writer (VCD or FST): at
// time 0 every traced value, then at every recording the values that changed.
// One-bit bindings are written as 0, 1, x or z from their packed four-state bit
// (aval in bit 0, bval in bit 32), other narrow ones as their two-state value,
// wide ones as binary text. Bindings wider than the width limit (when it is not
// 0) are not traced; identifiers and last values are indexed among the traced
// bindings in bridge order.

#include <cstdint>
#include <string>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/vpi/vpi_event_loop.hpp"

namespace korvel::vpi {

template <class Writer>
class WaveformRecorder final : public TraceRecorder {
public:
    using SignalId = typename Writer::SignalId;

    // The writer pointer, identifiers and last values are the generated
    // program's; the writer pointer may be null (nothing is recorded then).
    WaveformRecorder(const SignalBridge& bridge, Writer*& writer, const std::vector<SignalId>& narrow_ids,
                     const std::vector<SignalId>& wide_ids, std::vector<std::uint64_t>& prev_narrow,
                     std::vector<std::string>& prev_wide, std::uint32_t max_width)
        : bridge_(bridge),
          writer_(writer),
          narrow_ids_(narrow_ids),
          wide_ids_(wide_ids),
          prev_narrow_(prev_narrow),
          prev_wide_(prev_wide),
          max_width_(max_width) {}

    void record_initial() override {
        if (writer_ == nullptr) return;
        if constexpr (requires(Writer& w) { w.write_dumpvars_begin(); }) writer_->write_dumpvars_begin();
        write(0, true);
        if constexpr (requires(Writer& w) { w.write_dumpvars_end(); }) writer_->write_dumpvars_end();
    }

    void record(std::uint64_t time) override {
        if (writer_ != nullptr) write(time, false);
    }

private:
    bool traced(std::uint32_t width) const { return max_width_ == 0 || width <= max_width_; }

    static const char* bit_text(std::uint64_t packed) {
        static const char* const kText[4] = {"0", "1", "x", "z"};
        return kText[(packed & 1u) | (((packed >> 32) & 1u) << 1)];
    }

    static bool same_words(const core::Value4& a, const core::Value4& b) {
        if (a.width() != b.width()) return false;
        for (std::uint32_t i = 0; i < a.word_count(); ++i)
            if (a.aval_word(i) != b.aval_word(i) || a.bval_word(i) != b.bval_word(i)) return false;
        return true;
    }

    void write(std::uint64_t time, bool force_all) {
        writer_->set_time(time);
        std::size_t index = 0;
        for (const auto& binding : bridge_.bindings()) {
            if (!traced(binding.width)) continue;
            const std::uint64_t value = binding.getter();
            if (force_all || value != prev_narrow_[index]) {
                if (binding.width == 1)
                    writer_->write_value(narrow_ids_[index], bit_text(value));
                else
                    writer_->write_value(narrow_ids_[index], value, binding.width);
                prev_narrow_[index] = value;
            }
            ++index;
        }
        if (last_wide_.size() != prev_wide_.size()) last_wide_.resize(prev_wide_.size());
        index = 0;
        for (const auto& binding : bridge_.wide_bindings()) {
            if (!traced(binding.width)) continue;
            const core::Value4& value = binding.wide_getter();
            // Text is made only for a value whose words changed.
            if (force_all || !same_words(value, last_wide_[index])) {
                std::string text = value.to_binary_string();
                if (force_all || text != prev_wide_[index]) {
                    writer_->write_value(wide_ids_[index], text);
                    prev_wide_[index] = std::move(text);
                }
                last_wide_[index] = value;
            }
            ++index;
        }
    }

    const SignalBridge& bridge_;
    Writer*& writer_;
    const std::vector<SignalId>& narrow_ids_;
    const std::vector<SignalId>& wide_ids_;
    std::vector<std::uint64_t>& prev_narrow_;
    std::vector<std::string>& prev_wide_;
    std::uint32_t max_width_;
    // The words of each traced wide value at its last recording.
    std::vector<core::Value4> last_wide_;
};

}  // namespace korvel::vpi
