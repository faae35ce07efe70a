// The member walk: dispatches every member of a scope, in declaration order, to the handler of
// its kind; parameters of the body itself are recorded with their values. Kinds without a
// handler (ports, modports, genvars, typedefs, named statement blocks, specify blocks, ...) are
// skipped.
#include "frontend/scope_member_collection.hpp"

#include <stdexcept>
#include <string>

#include "frontend/scope_member_internal.hpp"
#include "frontend/slang_to_ir_converter.hpp"
#include "frontend/conversion_context.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/type.hpp"

namespace korvel::frontend {

namespace scope_members {

std::int32_t integral_width_or(const sv::Type& type, std::int32_t fallback) {
    return type.is_integral() ? static_cast<std::int32_t>(type.get_bit_width()) : fallback;
}

ir::ContinuousAssign assign_with_trees(ir::ContinuousAssign assign, ir::ExprPtr target, ir::ExprPtr value) {
    if (target && value && target->type == value->type && target->width == value->width) {
        assign.lhs_tree = std::move(target);
        assign.rhs_tree = std::move(value);
    }
    return assign;
}

}  // namespace scope_members

namespace {

using scope_members::MemberWalk;

void collect_member(const MemberWalk& walk, const sv::Symbol& member) {
    using sv::SymbolKind;
    namespace sm = scope_members;
    if (sv::VariableSymbol::is_kind(member.kind)) {
        sm::collect_variable(walk, member.as<sv::VariableSymbol>());
        return;
    }
    switch (member.kind) {
        case SymbolKind::Net:
            sm::collect_net(walk, member.as<sv::NetSymbol>());
            break;
        case SymbolKind::Instance:
            sm::collect_instance(walk, member.as<sv::InstanceSymbol>());
            break;
        case SymbolKind::InstanceArray:
            sm::collect_instance_array(walk, member);
            break;
        case SymbolKind::GenerateBlock:
            sm::collect_generate_block(walk, member.as<sv::GenerateBlockSymbol>());
            break;
        case SymbolKind::GenerateBlockArray:
            sm::collect_generate_array(walk, member.as<sv::GenerateBlockArraySymbol>());
            break;
        case SymbolKind::ProceduralBlock:
            sm::collect_procedural_block(walk, member.as<sv::ProceduralBlockSymbol>());
            break;
        case SymbolKind::ContinuousAssign:
            sm::collect_continuous_assign(walk, member.as<sv::ContinuousAssignSymbol>());
            break;
        case SymbolKind::PrimitiveInstance:
            sm::collect_primitive_instance(walk, member.as<sv::PrimitiveInstanceSymbol>());
            break;
        case SymbolKind::Subroutine:
            sm::collect_subroutine(walk, member.as<sv::SubroutineSymbol>());
            break;
        case SymbolKind::Parameter:
            // Parameters of generate blocks are not shown as members of the body.
            if (walk.prefix.empty())
                walk.module.parameters.push_back(convert_parameter(member.as<sv::ParameterSymbol>()));
            break;
        case SymbolKind::ExplicitImport:
        case SymbolKind::WildcardImport:
            sm::collect_import(walk, member);
            break;
        default:
            break;
    }
}

// Scopes being collected, one inside the other: a module body, its generate blocks and the
// bodies of the instances below them. The walk recurses once per level and every level below
// a body is collected again for the body above it, so an unbounded depth exhausts the stack
// or memory; past the limit the conversion stops with a located error.
thread_local int g_scope_depth = 0;

class ScopeDepthGuard {
public:
    ScopeDepthGuard(const sv::Scope& scope, const sv::SourceManager* source_manager) {
        if (++g_scope_depth <= kMaxScopeNestingDepth) return;
        --g_scope_depth;
        throw std::runtime_error(symbol_place(scope.as_symbol(), source_manager) + ": scope nesting depth limit of " +
                                 std::to_string(kMaxScopeNestingDepth) +
                                 " exceeded (instances and generate blocks nested in one another)");
    }
    ~ScopeDepthGuard() { --g_scope_depth; }
    ScopeDepthGuard(const ScopeDepthGuard&) = delete;
    ScopeDepthGuard& operator=(const ScopeDepthGuard&) = delete;
};

// Named generate blocks nested in one another within the module being collected. A module
// body (collected without a name prefix) starts again from zero and hands the count of the
// module above back when it is done.
thread_local int g_generate_depth = 0;

class ModuleGenerateDepth {
public:
    explicit ModuleGenerateDepth(bool module_body) : module_body_(module_body), saved_(g_generate_depth) {
        if (module_body_) g_generate_depth = 0;
    }
    ~ModuleGenerateDepth() {
        if (module_body_) g_generate_depth = saved_;
    }
    ModuleGenerateDepth(const ModuleGenerateDepth&) = delete;
    ModuleGenerateDepth& operator=(const ModuleGenerateDepth&) = delete;

private:
    bool module_body_;
    int saved_;
};

}  // namespace

std::string symbol_place(const sv::Symbol& symbol, const sv::SourceManager* source_manager) {
    const sv::SourceLocation where = symbol.location;
    if (source_manager == nullptr || !where.buffer.valid()) return "<unknown>";
    return std::string(source_manager->get_file_name(where)) + ":" +
           std::to_string(source_manager->get_line_number(where)) + ":" +
           std::to_string(source_manager->get_column_number(where));
}

GenerateNesting::GenerateNesting(const sv::Symbol& block, const sv::SourceManager* source_manager) {
    if (++g_generate_depth <= kMaxGenerateNestingDepth) return;
    --g_generate_depth;
    throw std::runtime_error(symbol_place(block, source_manager) + ": generate block nesting depth limit of " +
                             std::to_string(kMaxGenerateNestingDepth) +
                             " exceeded (named generate blocks nested in one another in one module)");
}

GenerateNesting::~GenerateNesting() { --g_generate_depth; }

void collect_members_from_scope(ConversionContext& context, const sv::Scope& scope, ir::Module& module,
                                int& process_counter, const std::string& name_prefix) {
    const sv::SourceManager* source_manager = context.source_manager();
    const ScopeDepthGuard depth(scope, source_manager);
    const ModuleGenerateDepth generate_depth(name_prefix.empty());
    const MemberWalk walk{scope, module, process_counter, name_prefix, source_manager, context};
    for (const sv::Symbol* member : scope.members()) {
        if (member) collect_member(walk, *member);
    }
}

void record_packed_range(ir::Signal& signal, const sv::Type& type) {
    if (!type.is_integral() || !type.has_fixed_range() || signal.width <= 0) return;
    const sv::ConstantRange range = type.get_fixed_range();
    if (range.width() == static_cast<std::uint64_t>(signal.width)) signal.set_packed_range(range.left, range.right);
}

int32_t slang_net_kind_to_ir(sv::NetKind kind) {
    switch (kind) {
        case sv::NetKind::Wire: return ir::kNetWire;
        case sv::NetKind::Tri: return ir::kNetTri;
        case sv::NetKind::WAnd: return ir::kNetWand;
        case sv::NetKind::WOr: return ir::kNetWor;
        case sv::NetKind::TriAnd: return ir::kNetTriand;
        case sv::NetKind::TriOr: return ir::kNetTrior;
        case sv::NetKind::Tri0: return ir::kNetTri0;
        case sv::NetKind::Tri1: return ir::kNetTri1;
        case sv::NetKind::Supply0: return ir::kNetSupply0;
        case sv::NetKind::Supply1: return ir::kNetSupply1;
        case sv::NetKind::TriReg: return ir::kNetTrireg;
        case sv::NetKind::UWire: return ir::kNetUwire;
        default: return ir::kNetVariable;
    }
}

}  // namespace korvel::frontend
