/*
 * Produces the statements and member declarations that a generated class needs to report value
 * changes. The three call variants share call_text, which refers to the member trace_hook_; the
 * conditional form also reads trace_enabled_. The class that receives these statements therefore
 * needs the matching declarations.
 */
#include "optimization/trace_emit_generator.hpp"

namespace korvel::codegen {

namespace {

std::string call_text(const std::string& name, std::uint32_t width, const std::string& values) {
    // The name "q" with width 4 and no values gives trace_hook_->invoke_value_change("q", 4,
    // nullptr, nullptr);
    return "trace_hook_->invoke_value_change(\"" + name + "\", " + std::to_string(width) + ", " + values + ");";
}

const char* const no_values = "nullptr, nullptr";

}  // namespace

std::string TraceEmitGenerator::generate_trace_call(const std::string& name, std::uint32_t width) const {
    if (!enabled_ || name.empty() || width == 0) return {};
    return call_text(name, width, no_values);
}

std::string TraceEmitGenerator::generate_trace_call_with_values(const std::string& name, std::uint32_t width,
                                                                const std::string& old_value,
                                                                const std::string& new_value) const {
    if (!enabled_ || name.empty()) return {};
    // An ampersand is put before both texts, so each must be an expression whose address can be
    // taken.
    return call_text(name, width, "&" + old_value + ", &" + new_value);
}

std::string TraceEmitGenerator::generate_conditional_trace_call(const std::string& name, std::uint32_t width) const {
    if (!enabled_ || name.empty()) return {};
    return "if (trace_enabled_) { " + call_text(name, width, no_values) + " }";
}

std::string TraceEmitGenerator::generate_trace_hook_declaration() const {
    // The emitted pointer starts out null.
    return enabled_ ? "korvel::kernel::TraceHookManager* trace_hook_ = nullptr;" : "";
}

std::string TraceEmitGenerator::generate_trace_enable_flag_declaration() const {
    return enabled_ ? "bool trace_enabled_ = false;" : "";
}

}  // namespace korvel::codegen
