/*
 * Models an 8-bit counter with synchronous reset and exposes its signals by name. On a rising
 * clock edge eval_ff fills count_next_ but leaves count_ alone; the new value shows only after
 * commit_registers copies it. The metadata describes the signals and the child u1, while the
 * bridge callbacks read and write the model's members directly. Those callbacks capture this, so
 * the model must stay alive and in place while they can be called.
 */
#include "counter.hpp"
#include "sim_globals.hpp"
#include "sv_helpers.hpp"

namespace korvel {
namespace sim {

bool Counter::eval_ff() {
    const bool rising = clk_.is_one() && clk_prev_.is_zero();
    // Stored before the early return so that falling edges are remembered too; otherwise the next
    // rise would be missed. A second call with clk still 1 returns false.
    clk_prev_ = clk_;
    if (!rising) return false;
    // The mask wraps the count at 8 bits: 255 + 1 = 256 becomes 0.
    count_next_ = rst_.is_one() ? core::Value4(8, 0) : core::Value4(8, (count_.to_uint64() + 1) & 0xffu);
    return true;
}

std::unique_ptr<korvel::ir::Module> Counter::build_ir_metadata() {
    auto module = std::make_unique<korvel::ir::Module>("counter");
    module->add_signal(korvel::ir::Signal("clk", 1, korvel::ir::SignalDirection::Input));
    module->add_signal(korvel::ir::Signal("rst", 1, korvel::ir::SignalDirection::Input));
    module->add_signal(korvel::ir::Signal("count", 8, korvel::ir::SignalDirection::Output));
    module->add_signal(korvel::ir::Signal("osc_en", 1, korvel::ir::SignalDirection::Input));
    module->add_signal(korvel::ir::Signal("osc", 8, korvel::ir::SignalDirection::Output));
    auto child = std::make_unique<korvel::ir::Module>("u1");
    child->set_definition_name("leaf");
    child->add_signal(korvel::ir::Signal("a", 1, korvel::ir::SignalDirection::Internal));
    child->add_signal(korvel::ir::Signal("c", 1, korvel::ir::SignalDirection::Internal));
    module->add_child_instance(std::move(child));
    return module;
}

static uint64_t pack(const core::Logic4& bit) {
    // Bit 0 of the state code goes to bit 0 of the word and bit 1 to bit 32, the layout unpack
    // reads.
    const unsigned code = static_cast<unsigned>(bit.state());
    return uint64_t{code & 1u} | (uint64_t{(code >> 1) & 1u} << 32);
}

static core::Logic4 unpack(uint64_t v) {
    const bool high = (v >> 32) != 0;
    const bool low = (v & 0xffffffffu) != 0;
    // Both halves set means Z and the high half alone X, so 1 << 32 gives X.
    if (high && low) return core::Logic4State::Z;
    if (high) return core::Logic4State::X;
    return low ? core::Logic4State::ONE : core::Logic4State::ZERO;
}

// The two depth arguments are ignored, so the signals of u1 are registered at any depth.
void Counter::register_signal_bridges(korvel::vpi::SignalBridge& bridge, const std::string& vpi_prefix, bool is_top,
                                      int, int) {
    // Registered out of name order: the waveform scopes must still open once each.
    bridge.register_signal(vpi_prefix + ".u1.a", 1, [this]() { return pack(u1_a_); },
                           [this](uint64_t v) { u1_a_ = unpack(v); }, false);
    // Inputs pass is_top as the last argument, while outputs and child signals pass false.
    bridge.register_signal(vpi_prefix + ".clk", 1, [this]() { return pack(clk_); },
                           [this](uint64_t v) { clk_ = unpack(v); }, is_top);
    bridge.register_signal(vpi_prefix + ".rst", 1, [this]() { return pack(rst_); },
                           [this](uint64_t v) { rst_ = unpack(v); }, is_top);
    bridge.register_wide_signal(vpi_prefix + ".count", 8, [this]() -> const core::Value4& { return count_; },
                                [this](const core::Value4& v) { count_ = v; }, false);
    bridge.register_signal(vpi_prefix + ".osc_en", 1, [this]() { return pack(osc_en_); },
                           [this](uint64_t v) { osc_en_ = unpack(v); }, is_top);
    bridge.register_wide_signal(vpi_prefix + ".osc", 8, [this]() -> const core::Value4& { return osc_; },
                                [this](const core::Value4& v) { osc_ = v; }, false);
    bridge.register_signal(vpi_prefix + ".u1.c", 1, [this]() { return pack(u1_c_); },
                           [this](uint64_t v) { u1_c_ = unpack(v); }, false);
}

}  // namespace sim
}  // namespace korvel
