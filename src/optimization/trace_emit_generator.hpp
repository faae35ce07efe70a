#pragma once
// C++ text that connects a generated model class to the run-time trace-hook
// manager: the two member declarations and the statement that reports a value
// change. A disabled generator returns empty text everywhere, so callers can
// emit its output unconditionally.

#include <cstdint>
#include <string>

namespace korvel::codegen {

class TraceEmitGenerator {
public:
    explicit TraceEmitGenerator(bool enabled) : enabled_(enabled) {}

    // Empty for an empty name or a width of 0.
    std::string generate_trace_call(const std::string& name, std::uint32_t width) const;
    // Passes the addresses of the old and the new value; empty for an empty name.
    std::string generate_trace_call_with_values(const std::string& name, std::uint32_t width,
                                                const std::string& old_value, const std::string& new_value) const;
    // The plain call guarded by the member enable flag; empty for an empty name.
    std::string generate_conditional_trace_call(const std::string& name, std::uint32_t width) const;
    std::string generate_trace_hook_declaration() const;
    std::string generate_trace_enable_flag_declaration() const;

    bool enabled() const { return enabled_; }

private:
    bool enabled_;
};

}  // namespace korvel::codegen
