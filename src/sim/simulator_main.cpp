/*
 * Drives one simulation from the command line to the exit code: it parses the arguments, creates
 * the model through the factory, sets up the VPI contexts, opens the requested waveform files and
 * runs either a fixed standalone simulation or the VPI event loop. Coverage and waveforms are
 * finished after that run. The time and the running flag are process-wide globals, set anew at the
 * start of a run. A bad command line, a failed library load or a std::exception gives exit code 1,
 * a completed run 0.
 */
#include "korvel/sim/simulator_main.hpp"

#include <exception>
#include <vector>

#include "korvel/sim/simulation_state.hpp"
#include "korvel/sim/waveform_trace.hpp"
#include "korvel/vpi/simulator_command_line.hpp"
#include "korvel/vpi/vpi_init.hpp"
#include "korvel/vpi/vpi_mcd.hpp"
#include "korvel/vpi/vpi_printf.hpp"
#include "korvel/vpi_c/simulator_vpi_functions.hpp"

namespace korvel::sim {
namespace {

// Runs the model, once its objects exist, and finishes the output files.
class SimulatorRun {
public:
    SimulatorRun(const SimulatorSettings& settings, SimulatedModel& model, std::ostream& out, std::ostream& err)
        : settings_(settings), model_(model), out_(out), err_(err) {}

    int run(int argc, const char* const* argv, const vpi::SimulatorCommandLine& command_line) {
        simulation_running = true;
        sim_time = 0;
        // Declared before vpi_ctx, which receives a raw pointer to it: locals are destroyed in
        // reverse order, so the design outlives the context.
        const std::unique_ptr<ir::Design> design = model_.build_design_metadata();
        vpi::VpiValueContext vpi_ctx;
        vpi_ctx.initialize(design.get());
        vpi::VpiPrintfContext printf_ctx;
        vpi::VpiMcdContext mcd_ctx;
        vpi::VpiContext init_ctx;
        init_ctx.initialize();
        init_ctx.set_command_line(argc, argv);
        // Installed before any VPI library is loaded, so that its start-up
        // routines can register callbacks; cleared before the contexts go.
        const vpi_c::ContextInstallation installation({&vpi_ctx, &printf_ctx, &mcd_ctx, &init_ctx});

        // The model must fill the bridge before the traces are made, because their constructors
        // declare the signals from its bindings.
        vpi::SignalBridge bridge;
        model_.register_signal_bridges(bridge);
        std::optional<WaveformTrace<waveforms::VcdWriter>> vcd;
        if (settings_.vcd_file) vcd.emplace(*settings_.vcd_file, bridge, settings_.trace_max_width);
        std::optional<WaveformTrace<waveforms::FstWriter>> fst;
        if (settings_.fst_file) fst.emplace(*settings_.fst_file, bridge, settings_.trace_max_width);

        if (command_line.standalone) {
            model_.run_simulation(100);
            out_ << "Simulation complete. Time: " << sim_time << std::endl;
        } else {
            if (!command_line.load_vpi_libraries(err_)) return 1;
            vpi_ctx.invoke_callbacks(vpi::cbStartOfSimulation);
            model_.run_vpi_event_loop(vpi_ctx, bridge);
        }
        if (settings_.write_coverage) settings_.write_coverage();
        // Closing comes after the last model step, since close() also withdraws the globally
        // published writer pointer.
        if (vcd) vcd->close();
        if (fst) fst->close();
        return 0;
    }

private:
    const SimulatorSettings& settings_;
    SimulatedModel& model_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int run_simulator(int argc, const char* const* argv, const SimulatorSettings& settings,
                  const ModelFactory& create_model, std::ostream& out, std::ostream& err) {
    try {
        out << "Korvel - Simulation of " << settings.top_name << std::endl;
        if (settings.register_coverage) settings.register_coverage();
        const vpi::SimulatorCommandLine command_line = vpi::SimulatorCommandLine::parse(argc, argv);
        if (!command_line.error.empty()) {
            err << "ERROR: " << command_line.error << std::endl;
            return 1;
        }
        // Owned here because SimulatorRun keeps only references; the model has to outlive the
        // whole run.
        const std::unique_ptr<SimulatedModel> model = create_model();
        return SimulatorRun(settings, *model, out, err).run(argc, argv, command_line);
    } catch (const std::exception& e) {
        err << "ERROR: " << e.what() << std::endl;
        return 1;
    }
}

}  // namespace korvel::sim
