/*
 * Builds a text key for a clock domain from its signal and edge, such as `clk:posedge` for edge
 * number 1.
 */
#include "korvel/ir/clock_domain.hpp"

namespace korvel::ir {

std::string ClockDomain::unique_id() const {
    static const char* const kEdgeWords[] = {"level", "posedge", "negedge", "bothedges"};
    std::string id = clock_signal + ":";
    const auto edge_number = static_cast<std::int32_t>(edge);
    if (edge_number >= 0 && edge_number < 4) id += kEdgeWords[edge_number];
    return id;
}

}  // namespace korvel::ir
