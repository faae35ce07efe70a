#pragma once
// The main program of a built simulator. The generated main.cpp describes the
// design (its top model class and the functions generated for it) and the
// settings chosen at compile time, and calls run_generated_simulator; the run
// itself is this runtime code:
//   prints "Korvel - Simulation of <top>", registers the coverage points, reads
//   the command line ("--vpi-load <library>", repeatable, and "--vpi"; others are
//   left to VPI clients), creates the top model, sets the running flag and time
//   0, builds the design's IR for the VPI value context, creates the printf,
//   multichannel and system-task contexts and installs all four for the VPI C
//   functions, registers the model's signals with the signal bridge, opens the
//   waveform files, runs the stand-alone loop (100 steps) or loads the VPI
//   libraries and runs the callback-driven loop, writes the coverage file and
//   closes the waveform files.
// Exit status 0; 1 when the command line cannot be used, a VPI library cannot
// be loaded or the run throws (reported as "ERROR: " and the message).

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "korvel/ir/design.hpp"
#include "korvel/vpi/signal_bridge.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::sim {

struct SimulatorSettings {
    std::string top_name = "simulation";  // printed in the banner
    std::optional<std::string> vcd_file;   // VCD tracing into this file
    std::optional<std::string> fst_file;   // FST tracing into this file
    uint32_t trace_max_width = 0;          // widest traced signal; 0: no limit
    void (*register_coverage)() = nullptr;  // registers the coverage points before the run
    void (*write_coverage)() = nullptr;     // writes the coverage file after the run
};

// The generated design as the main program uses it: the top model object and
// the functions of design_metadata.cpp and sim_loop.cpp over it.
class SimulatedModel {
public:
    virtual ~SimulatedModel() = default;
    virtual std::unique_ptr<ir::Design> build_design_metadata() = 0;
    virtual void register_signal_bridges(vpi::SignalBridge& bridge) = 0;
    // Stand-alone run of `run_time` steps.
    virtual void run_simulation(uint64_t run_time) = 0;
    virtual void run_vpi_event_loop(vpi::VpiValueContext& vpi_ctx, vpi::SignalBridge& bridge) = 0;
};

// Creates the model once the command line has been read.
using ModelFactory = std::function<std::unique_ptr<SimulatedModel>()>;

int run_simulator(int argc, const char* const* argv, const SimulatorSettings& settings,
                  const ModelFactory& create_model, std::ostream& out = std::cout, std::ostream& err = std::cerr);

// The functions generated for the top model class Top.
template <typename Top>
struct GeneratedEntryPoints {
    std::unique_ptr<ir::Design> (*build_design_metadata)();
    void (*register_signal_bridges)(vpi::SignalBridge& bridge, Top& top);
    void (*run_simulation)(Top& top, uint64_t run_time);
    void (*run_vpi_event_loop)(Top& top, vpi::VpiValueContext& vpi_ctx, vpi::SignalBridge& bridge);
};

template <typename Top>
class GeneratedModel final : public SimulatedModel {
public:
    explicit GeneratedModel(const GeneratedEntryPoints<Top>& entry) : entry_(entry) {}

    std::unique_ptr<ir::Design> build_design_metadata() override { return entry_.build_design_metadata(); }
    void register_signal_bridges(vpi::SignalBridge& bridge) override { entry_.register_signal_bridges(bridge, top_); }
    void run_simulation(uint64_t run_time) override { entry_.run_simulation(top_, run_time); }
    void run_vpi_event_loop(vpi::VpiValueContext& vpi_ctx, vpi::SignalBridge& bridge) override {
        entry_.run_vpi_event_loop(top_, vpi_ctx, bridge);
    }

private:
    GeneratedEntryPoints<Top> entry_;
    Top top_;
};

template <typename Top>
int run_generated_simulator(int argc, char** argv, const SimulatorSettings& settings,
                            const GeneratedEntryPoints<Top>& entry) {
    return run_simulator(argc, argv, settings, [&entry] { return std::make_unique<GeneratedModel<Top>>(entry); });
}

}  // namespace korvel::sim
