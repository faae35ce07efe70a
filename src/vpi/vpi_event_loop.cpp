#include "korvel/vpi/vpi_event_loop.hpp"

#include <cstdint>
#include <iostream>

#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

void run_standalone(SimulationModel& model, SimulationClock clock, std::uint64_t run_time) {
    const std::uint64_t end_time = clock.time + run_time;
    if (model.has_initial()) model.initial();
    model.eval();
    while (clock.running && clock.time < end_time) {
        ++clock.time;
        model.eval();
    }
}

VpiEventLoop::VpiEventLoop(SimulationModel& model, VpiValueContext& ctx, SignalBridge& bridge,
                           SimulationClock clock)
    : model_(model), ctx_(ctx), bridge_(bridge), clock_(clock) {}

void VpiEventLoop::start() {
    if (model_.has_sequential()) model_.initialize_next_buffers();
    if (model_.has_initial()) {
        model_.initial();
        if (model_.has_sequential()) model_.initialize_next_buffers();
    }
    model_.eval();
    bridge_.initial_sync_module_to_vpi(ctx_);
    for (TraceRecorder* trace : traces_) trace->record_initial();
}

void VpiEventLoop::run() {
    start();
    ended_ = false;
    while (clock_.running && !ctx_.is_finish_requested() && !ended_) step();
    ctx_.invoke_callbacks(cbEndOfSimulation);
    std::cout << "Simulation finished. Time: " << clock_.time << std::endl;
}

void VpiEventLoop::read_write_rounds() {
    ctx_.snapshot_signal_values();
    int rounds = 0;
    while (ctx_.count_active_callbacks(cbReadWriteSynch) > 0) {
        if (rounds == kLimit) {
            std::cerr << "WARNING: read-write synch callbacks still active after 100 rounds "
                      << "at time " << clock_.time << std::endl;
            break;
        }
        ctx_.invoke_callbacks(cbReadWriteSynch);
        ++rounds;
    }
    ctx_.check_and_invoke_value_changes();
}

int VpiEventLoop::settle_iteration() {
    ctx_.snapshot_signal_values();
    bridge_.sync_vpi_to_module(ctx_);
    const bool at_rest = model_.evaluate();
    // Watched values reach the store, the others are read from the model when
    // reached; a model at rest with nothing forced needs no count of their
    // changes to settle (see step).
    const int unstored = bridge_.sync_watched_to_vpi(ctx_, at_rest && !ctx_.has_forced());
    for (TraceRecorder* trace : traces_) trace->record(clock_.time);
    return ctx_.check_and_invoke_value_changes() + unstored;
}

void VpiEventLoop::step() {
    ctx_.snapshot_signal_values();
    // 1. Delayed callbacks due now.
    ctx_.invoke_timed_callbacks(clock_.time);

    // 2. Settle: an iteration runs while read-write callbacks are active, values
    // changed in the last iteration (unless the model is at rest), or a VPI write
    // (from any callback) has not reached the model yet.
    int prev_changes = 0;
    int iterations = 0;
    bool settled = false;
    while (iterations < kLimit) {
        const bool has_rws = ctx_.count_active_callbacks(cbReadWriteSynch) > 0;
        if (!has_rws && prev_changes == 0 && !ctx_.has_pending_writes()) {
            settled = true;
            break;
        }
        // Value changes made by the delayed callbacks of this step (only their
        // callbacks need them: the iteration counts its own changes).
        if (iterations == 0 && ctx_.count_active_callbacks(cbValueChange) != 0) ctx_.check_and_invoke_value_changes();
        if (has_rws) read_write_rounds();
        prev_changes = settle_iteration();
        ++iterations;
        // Values changed, but a model at rest would not react to them: the next
        // iteration would change nothing (forced values put back into the model
        // after its evaluation are the exception).
        if (prev_changes != 0 && !ctx_.has_forced() && model_.settled()) prev_changes = 0;
    }
    if (!settled && (prev_changes != 0 || ctx_.has_pending_writes() ||
                     ctx_.count_active_callbacks(cbReadWriteSynch) > 0)) {
        std::cerr << "WARNING: design did not settle within 100 iterations at time " << clock_.time << std::endl;
    }

    // 3. Read-only synch: clients read stable values.
    ctx_.invoke_callbacks(cbReadOnlySynch);
    // A finish requested during this step ends the run at this time.
    if (ctx_.is_finish_requested()) {
        ended_ = true;
        return;
    }
    advance_time();
}

void VpiEventLoop::advance_time() {
    // 4. The next time with a delayed callback, else the next step while
    // next-time-step callbacks wait.
    const std::uint64_t next_time = ctx_.get_next_callback_time(clock_.time + 1);
    if (next_time == UINT64_MAX) {
        if (!ctx_.has_pending_callbacks()) {
            ended_ = true;
            return;
        }
        ++clock_.time;
    } else {
        clock_.time = next_time;
    }
    ctx_.set_simulation_time(clock_.time);
    ctx_.invoke_callbacks(cbNextSimTime);
}

}  // namespace korvel::vpi
