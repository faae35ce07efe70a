#pragma once
// Member functions of a generated model class that evaluate a scheduling group
// of processes: "eval_region_<name>" for an evaluation region and
// "eval_clk_<domain id>" for a clock domain, each calling "eval_<process>" for
// the group's processes in order.

#include <string>
#include <string_view>

#include "korvel/ir/clock_domain.hpp"
#include "korvel/ir/region.hpp"

namespace korvel::codegen {

class RegionBasedCodeGenerator {
public:
    std::string generate(const ir::Region& region, int indent) const;
    std::string generate_declaration(const ir::Region& region) const;

    // Four blanks per level; empty for a level of 0 or below.
    static std::string make_indent(int level);
    static std::string_view region_type_string(ir::RegionType type);
    static std::string make_method_name(const std::string& region_name);
    // The process name is used as it is.
    static std::string make_process_call(const ir::Process& process);
};

class ClockDomainEvalGenerator {
public:
    std::string generate(const ir::ClockDomain& domain, int indent) const;
    std::string generate_declaration(const ir::ClockDomain& domain) const;

    // Four blanks per level; empty for a level of 0 or below.
    static std::string make_indent(int level);
    static std::string_view edge_type_string(ir::EdgeType edge);
    static std::string make_method_name(const ir::ClockDomain& domain);
    static std::string make_process_call(const ir::Process& process);
    // Letters, digits and "_" stay, every other byte becomes "_"; a leading
    // digit gets "_" in front; the empty name becomes "anonymous".
    static std::string sanitize_identifier(const std::string& text);
};

}  // namespace korvel::codegen
