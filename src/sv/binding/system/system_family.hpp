// What the families of system subroutines share: the one table they are registered in, the
// registration function of each family (one file each) and helpers of their constant
// evaluation. Internal to the binding layer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sv/binding/system_subroutines.hpp"
#include "sv/binding/value_helpers.hpp"

namespace korvel::sv::system_detail {

using value_detail::int_result;

constexpr uint8_t kAny = SystemSubroutine::kUnlimited;
constexpr SubroutineKind kFunction = SubroutineKind::Function;
constexpr SubroutineKind kTask = SubroutineKind::Task;

// Every system subroutine, by name.
class SystemTable {
public:
    template <class T, class... Args>
    void add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        index_.emplace(owned->name, owned.get());
        owned_.push_back(std::move(owned));
    }
    const SystemSubroutine* find(std::string_view name) const {
        auto it = index_.find(name);
        return it == index_.end() ? nullptr : it->second;
    }

private:
    std::vector<std::unique_ptr<SystemSubroutine>> owned_;
    std::unordered_map<std::string_view, const SystemSubroutine*> index_;
};

// The families.
void add_output_tasks(SystemTable& table);        // $display, $write, $strobe, $monitor, $swrite, $sformat(f)
void add_file_io(SystemTable& table);             // $fopen ... $writememh
void add_simulation_control(SystemTable& table);  // $finish, $stop, $exit, time, plusargs
void add_random_functions(SystemTable& table);    // $random, $urandom, $dist_*
void add_conversion_functions(SystemTable& table);  // $signed, $unsigned, $rtoi ..., $cast
void add_bit_vector_functions(SystemTable& table);  // $clog2, $countones, $countbits, $onehot*, $isunknown
void add_query_functions(SystemTable& table);     // $bits, $typename, array queries
void add_math_functions(SystemTable& table);      // $ln ... $hypot
void add_severity_tasks(SystemTable& table);      // $fatal, $error, $warning, $info
void add_dump_tasks(SystemTable& table);          // $dumpfile ... $dumpports
void add_assertion_functions(SystemTable& table);  // assertion control, sampled values

// A subroutine that only runs in simulation: the default check (its result rule), no value.
struct PlainEntry {
    std::string_view name;
    SubroutineKind kind;
    SystemResult result;
    uint8_t min_args;
    uint8_t max_args;
    SystemArgs args = SystemArgs::Values;
};
void add_plain(SystemTable& table, std::span<const PlainEntry> entries);

// A task that writes output: skipped inside a constant function (IEEE 1800 13.4.3), where it
// evaluates to 0; not constant anywhere else.
class OutputTask : public SystemSubroutine {
public:
    OutputTask(std::string_view name, uint8_t min_args, uint8_t max_args, SystemArgs args = SystemArgs::Format)
        : SystemSubroutine(name, kTask, SystemResult::Void, min_args, max_args, args) {}
    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override;
};

// The values of every argument of `call`; false as soon as one is not constant.
bool argument_values(const CallExpression& call, SystemCallEvaluator& ev, std::vector<ConstantValue>& out);

}  // namespace korvel::sv::system_detail
