#pragma once
// A hand-written model in the shape of a generated module class: an 8-bit
// counter with synchronous reset, clocked on the rising edge of clk, and a
// child instance u1 whose two signals stay unknown and floating.

#include <memory>
#include <string>

#include "korvel/core/logic4.hpp"
#include "korvel/core/value4.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/vpi/signal_bridge.hpp"

namespace korvel {
namespace sim {

class Counter {
public:
    Counter() = default;

    core::Logic4 clk_{core::Logic4State::ZERO};
    core::Logic4 rst_{core::Logic4State::ZERO};
    core::Value4 count_{8, 0};
    core::Value4 count_next_{8, 0};
    // While osc_en is 1 every evaluation changes osc: the design never settles.
    core::Logic4 osc_en_{core::Logic4State::ZERO};
    core::Value4 osc_{8, 0};
    // Signals of a child instance u1, never driven: one unknown, one floating.
    core::Logic4 u1_a_{core::Logic4State::X};
    core::Logic4 u1_c_{core::Logic4State::Z};

    void eval() {
        if (osc_en_.is_one()) osc_ = core::Value4(8, (osc_.to_uint64() + 1) & 0xffu);
    }
    bool eval_ff();
    void commit_registers() { count_ = count_next_; }
    void initialize_next_buffers() { count_next_ = count_; }

    static std::unique_ptr<korvel::ir::Module> build_ir_metadata();
    void register_signal_bridges(korvel::vpi::SignalBridge& bridge, const std::string& vpi_prefix, bool is_top,
                                 int max_depth = -1, int current_depth = 0);

private:
    core::Logic4 clk_prev_{core::Logic4State::ZERO};
};

}  // namespace sim
}  // namespace korvel
