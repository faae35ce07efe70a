// Compiles the generated sv_helpers.hpp and sim_globals.hpp as module code does
// and prints one "name=value" line per check. The helpers themselves are runtime
// code with their own tests; this checks what the generated headers provide.
#include <cstdio>
#include <string>

#include "sv_helpers.hpp"
#include "sim_globals.hpp"  // written for a top with timeunit 1ns

bool simulation_running = false;
uint64_t sim_time = 0;
double sim_realtime = 0.0;

// Generated package code, outside korvel::sim, names the helpers plainly.
namespace korvel::pkg::probe {
inline uint64_t array_bits() {
    SvArray arr(8, 4);
    return sv_bits(arr) + sv_clog2(korvel::core::Value4(8, 5));
}
}  // namespace korvel::pkg::probe

int main() {
    sim_time = 2500;
    std::printf("sim_time_1ns=%llu\n", static_cast<unsigned long long>(get_sim_time()));
    std::printf("sim_realtime_1ns=%f\n", get_sim_realtime());
    std::printf("package_helpers=%llu\n", static_cast<unsigned long long>(korvel::pkg::probe::array_bits()));
    // Standard functions generated expressions use through the helper header.
    std::printf("math=%.1f\n", std::sqrt(16.0) + static_cast<double>(std::bit_cast<uint64_t>(0.0)));
    return 0;
}
