#pragma once
// The value side of the VPI: the store of the four-state values that clients and
// the signal bridge exchange, vpi_get_value / vpi_put_value with force and
// release, simulation time, delayed callbacks and value-change detection.
//
// Entries are kept in the model's word encoding (X = (0, 1), Z = (1, 1)); every
// vpiVectorVal a client sees uses the IEEE encoding (Z = (0, 1), X = (1, 1)).
// Values written by clients are remembered as pending until the signal bridge
// has carried them into the model.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/vpi/signal_value.hpp"
#include "korvel/vpi/vpi_handle_context.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {

class VpiValueContext : public VpiHandleContext {
public:
    struct ValueSnapshot {
        std::vector<std::uint32_t> aval;
        std::vector<std::uint32_t> bval;
    };

    VpiValueContext();
    ~VpiValueContext();

    bool initialize(ir::Design* design);

    void get_value(VpiObject* obj, s_vpi_value* value);
    VpiObject* put_value(VpiObject* obj, s_vpi_value* value, void* time, int flags);
    void get_time(VpiObject* obj, s_vpi_time* time);
    VpiObject* register_cb(const s_cb_data* data);

    void set_simulation_time(std::uint64_t time) { current_time = time; }
    std::uint64_t simulation_time() const { return current_time; }
    bool is_forced(const std::string& name) const { return forced_signals.count(name) != 0; }
    void snapshot_signal_values();
    int check_and_invoke_value_changes();
    bool is_finish_requested() const { return finish_requested; }

    SignalValue* get_or_create_value(const std::string& name, std::uint32_t width);
    // The entry of `name`, or null.
    const SignalValue* find_value(const std::string& name) const;
    void set_signal_value(const std::string& name, std::uint32_t value);
    void set_signal_value_4state(const std::string& name, std::uint32_t aval, std::uint32_t bval);
    void set_signal_value_vector(const std::string& name, std::uint64_t value, std::uint32_t width);
    void set_signal_value_from_value4(const std::string& name, const core::Value4& value, std::uint32_t width);

    void format_binary_string(const SignalValue& value);
    void format_hex_string(const SignalValue& value);
    void parse_binary_string(const char* text, SignalValue& value);
    void parse_hex_string(const char* text, SignalValue& value);

    // Value names written, forced or released by clients and not yet carried
    // into the model by the signal bridge.
    bool has_pending_writes() const { return !pending_writes.empty(); }
    const std::unordered_set<std::string>& pending_model_writes() const { return pending_writes; }
    void clear_pending_writes() { pending_writes.clear(); }

    std::unordered_map<std::string, std::unique_ptr<SignalValue>> signal_values;
    std::unordered_set<std::string> forced_signals;
    std::unordered_map<std::string, std::unique_ptr<SignalValue>> forced_values;
    std::string string_buffer;
    std::vector<s_vpi_vecval> vector_buffer;
    std::uint64_t current_time = 0;
    std::unordered_map<std::string, ValueSnapshot> snapshots;
    std::unordered_set<std::string> pending_writes;

private:
    // Where the value of a handle lives: the entry name, its width and, for a bit
    // select, the bit.
    struct Target {
        std::string name;
        std::uint32_t width = 1;
        int bit = -1;
        bool real = false;
    };
    bool resolve_target(VpiObject* obj, Target& target);
    // vpi_get_value of a parameter: its elaborated integer value at its width.
    void read_parameter(const ir::Parameter& parameter, s_vpi_value& value);
    // The value name of a full name: the alias target, also for a name that
    // selects elements below an aliased signal.
    std::string value_name_of(const std::string& full_name) const;
    using WatcherMap = std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::uint64_t>>>;
    void resolve_watch(VpiCallbackObject& callback);
    // (slot, serial) of the active value-change callbacks by watched value name.
    WatcherMap collect_watchers();
    void notify_watchers(const std::vector<std::pair<std::size_t, std::uint64_t>>& watchers,
                         const SignalValue& value, const ValueSnapshot* before);
    void fire_value_change(VpiCallbackObject& callback, const SignalValue& value);
};

}  // namespace korvel::vpi
