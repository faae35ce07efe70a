#pragma once
// Connects the members of a generated model to the VPI value store. Each
// registered signal has its VPI full name, its width and a getter and setter
// over the model's storage; the bridge copies values model -> store after the
// model has evaluated, and store -> model before it evaluates: top-level inputs
// every time, any other signal when a client wrote, forced or released it.
// Forced values are put back into the model after every evaluation so that they
// hold there until released. Each binding finds its store entry once and then
// writes it only when the model's value differs.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/core/value4.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi {

class SignalBridge {
public:
    // A value of up to 64 bits. Width 1 packs aval in bit 0 and bval in bit 32
    // (model encoding: X = bit 32 alone, Z = bits 0 and 32); other widths hold the
    // two-state value in the low bits; real signals the IEEE 754 pattern (width 64).
    struct SignalBinding {
        std::string vpi_name;
        std::uint32_t width = 0;
        std::function<std::uint64_t()> getter;
        std::function<void(std::uint64_t)> setter;
        bool is_input = false;
    };

    struct WideSignalBinding {
        std::string vpi_name;
        std::uint32_t width = 0;
        std::function<const core::Value4&()> wide_getter;
        std::function<void(const core::Value4&)> wide_setter;
        bool is_input = false;
    };

    void register_signal(const std::string& name, std::uint32_t width, std::function<std::uint64_t()> getter,
                         std::function<void(std::uint64_t)> setter, bool is_input);
    void register_signal(const std::string& name, std::uint32_t width, std::uint32_t* storage, bool is_input);
    void register_wide_signal(const std::string& name, std::uint32_t width,
                              std::function<const core::Value4&()> getter,
                              std::function<void(const core::Value4&)> setter, bool is_input);

    const std::vector<SignalBinding>& bindings() const { return bindings_; }
    const std::vector<WideSignalBinding>& wide_bindings() const { return wide_bindings_; }

    // Store -> model: input bindings, and every binding whose value a client
    // wrote, forced or released since the last call.
    void sync_vpi_to_module(VpiValueContext& ctx);
    // Model -> store for bindings that are not inputs; forced bindings instead
    // get their forced value put back into the model.
    void sync_module_to_vpi(VpiValueContext& ctx);
    // As sync_module_to_vpi, inputs included.
    void initial_sync_module_to_vpi(VpiValueContext& ctx);

private:
    void copy_to_store(VpiValueContext& ctx, bool include_inputs);
    void push_narrow(const SignalBinding& binding, const SignalValue& entry);
    void push_wide(const WideSignalBinding& binding, const SignalValue& entry);
    // Index of the bindings by name: narrow ones as i, wide ones as ~i.
    void index_bindings();
    // The cached store entries, emptied when the context or its store changed.
    void check_entry_cache(const VpiValueContext& ctx);
    using StoreEntry = VpiValueContext::StoreEntry;
    // The store entry of a binding (cached once found); null while no handle
    // reaches the name. `width` is the width of a created entry, 0 for the
    // handle's width.
    static StoreEntry* cached_entry(VpiValueContext& ctx, std::vector<StoreEntry*>& cache, std::size_t index,
                                    const std::string& name, std::uint32_t width);

    std::vector<SignalBinding> bindings_;
    std::vector<WideSignalBinding> wide_bindings_;
    std::unordered_multimap<std::string, std::size_t> by_name_;
    std::size_t indexed_count_ = 0;
    std::vector<StoreEntry*> narrow_entries_;
    std::vector<StoreEntry*> wide_entries_;
    const VpiValueContext* cached_ctx_ = nullptr;
    std::uint64_t cached_generation_ = 0;
};

}  // namespace korvel::vpi
