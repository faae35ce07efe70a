// Shared pieces of the scope-member collection: the walk state handed to every member handler,
// and the handlers themselves, one per member kind (signals, hierarchy, behaviour).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvel/ir/module.hpp"

namespace korvel::sv {
class Scope;
class SourceManager;
class Symbol;
class Type;
class VariableSymbol;
class NetSymbol;
class InstanceSymbol;
class InstanceArraySymbol;
class GenerateBlockSymbol;
class GenerateBlockArraySymbol;
class ProceduralBlockSymbol;
class ContinuousAssignSymbol;
class PrimitiveInstanceSymbol;
class SubroutineSymbol;
}  // namespace korvel::sv

namespace korvel::frontend {
class ConversionContext;
}  // namespace korvel::frontend

namespace korvel::frontend::scope_members {

// What every member handler needs: the scope being walked, the module it fills, the process
// counter shared with the scope's generate blocks, the name prefix, the source manager and the
// conversion's context.
struct MemberWalk {
    const sv::Scope& scope;
    ir::Module& module;
    int& process_counter;
    const std::string& prefix;
    const sv::SourceManager* source_manager;
    ConversionContext& context;

    // The prefix followed by the member's own name.
    std::string prefixed(std::string_view name) const { return prefix + std::string(name); }
};

// Bit width of an integral type, else `fallback`.
std::int32_t integral_width_or(const sv::Type& type, std::int32_t fallback);

// The continuous assignment of `value` to `target` with both trees, when they cover both
// sides and the value has the target's type and width; else with neither tree.
ir::ContinuousAssign assign_with_trees(ir::ContinuousAssign assign, ir::ExprPtr target, ir::ExprPtr value);

// Signals (variables, nets, virtual interfaces).
void collect_variable(const MemberWalk& walk, const sv::VariableSymbol& variable);
void collect_net(const MemberWalk& walk, const sv::NetSymbol& net);

// Hierarchy (module and interface instances, interface arrays, generate blocks and arrays).
void collect_instance(const MemberWalk& walk, const sv::InstanceSymbol& instance);
void collect_instance_array(const MemberWalk& walk, const sv::Symbol& array);
void collect_generate_block(const MemberWalk& walk, const sv::GenerateBlockSymbol& block);
void collect_generate_array(const MemberWalk& walk, const sv::GenerateBlockArraySymbol& array);

// Behaviour (processes, continuous assignments, gate primitives, subroutines, imports).
void collect_procedural_block(const MemberWalk& walk, const sv::ProceduralBlockSymbol& block);
void collect_continuous_assign(const MemberWalk& walk, const sv::ContinuousAssignSymbol& assign);
void collect_primitive_instance(const MemberWalk& walk, const sv::PrimitiveInstanceSymbol& gate);
void collect_subroutine(const MemberWalk& walk, const sv::SubroutineSymbol& subroutine);
void collect_import(const MemberWalk& walk, const sv::Symbol& import);

}  // namespace korvel::frontend::scope_members
