#pragma once
// The simulation loops of a built simulator: the stand-alone run (a fixed number
// of steps, combinational evaluation only) and the callback-driven VPI event
// loop. Per time step the VPI loop fires the delayed callbacks due, then runs
// settle iterations (read-write-synch callbacks with the value changes they
// made, store -> model, evaluation, clocked evaluation and commit, evaluation,
// model -> store, waveform recording, value-change callbacks) while read-write
// callbacks are active, values changed (and the model is not at rest, see
// SimulationModel::settled) or a client write has not reached the model, then the read-only-synch callbacks, the advance to the next callback
// time and the next-time-step callbacks.

#include <cstdint>
#include <vector>

namespace korvel::vpi {

class SignalBridge;
class VpiValueContext;

// What the loops call on the generated top model.
class SimulationModel {
public:
    virtual ~SimulationModel() = default;
    // The design has initial processes (initial() runs them).
    virtual bool has_initial() const = 0;
    // The design has clocked processes (eval_ff(), commit_registers() and
    // initialize_next_buffers() serve them).
    virtual bool has_sequential() const = 0;
    virtual void initial() = 0;
    virtual void initialize_next_buffers() = 0;
    virtual void eval() = 0;
    // True when a clock edge fired and registers must be committed.
    virtual bool eval_ff() = 0;
    virtual void commit_registers() = 0;
    // True while another evaluation (eval(), eval_ff() with its commit, eval())
    // would change nothing; false when the model cannot tell.
    virtual bool settled() const { return false; }
    // One evaluation as a settle iteration runs it: eval(), eval_ff() with its
    // commit when an edge fired (clocked designs), eval(); then settled().
    virtual bool evaluate() {
        eval();
        if (has_sequential() && eval_ff()) commit_registers();
        eval();
        return settled();
    }
};

// Records values into a waveform file.
class TraceRecorder {
public:
    virtual ~TraceRecorder() = default;
    // Every traced value at time 0, before the first time step.
    virtual void record_initial() = 0;
    // The values that changed since the last recording.
    virtual void record(std::uint64_t time) = 0;
};

// The simulation state the generated program keeps: the running flag and the
// simulation time.
struct SimulationClock {
    bool& running;
    std::uint64_t& time;
};

// run_time steps from the current time: initial blocks, one evaluation, then per
// step the time advances by one and the model evaluates.
void run_standalone(SimulationModel& model, SimulationClock clock, std::uint64_t run_time);

class VpiEventLoop {
public:
    VpiEventLoop(SimulationModel& model, VpiValueContext& ctx, SignalBridge& bridge, SimulationClock clock);

    void add_trace(TraceRecorder& recorder) { traces_.push_back(&recorder); }
    // Runs until a client requests the finish, the running flag is cleared or no
    // delayed or next-time-step callback is pending; then the end-of-simulation
    // callbacks fire and "Simulation finished. Time: " is printed.
    void run();

private:
    // At most this many settle iterations per step, and read-write-synch rounds
    // per iteration.
    static constexpr int kLimit = 100;

    void start();
    void step();
    // Read-write-synch callbacks until none is active (bounded), then the value
    // changes they made.
    void read_write_rounds();
    // One store -> model, evaluate, model -> store pass; the number of changed
    // values it reported.
    int settle_iteration();
    void advance_time();

    SimulationModel& model_;
    VpiValueContext& ctx_;
    SignalBridge& bridge_;
    SimulationClock clock_;
    std::vector<TraceRecorder*> traces_;
    bool ended_ = false;
};

}  // namespace korvel::vpi
