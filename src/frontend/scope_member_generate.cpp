// Generate blocks and generate-loop arrays: their members are collected into the module of the
// enclosing scope under a longer name prefix ("blk__", "gen_2__"), and each named block or loop
// is described by a generate-scope record listing the child instances it holds.
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/scope_member_collection.hpp"
#include "frontend/scope_member_internal.hpp"
#include "sv/symbols/generate_symbols.hpp"

namespace korvel::frontend::scope_members {
namespace {

// "blk[1]" becomes "blk_1"; trailing underscores are dropped.
std::string sanitized_block_name(std::string_view name) {
    std::string text;
    for (char c : name) {
        if (c == '[') {
            text += '_';
        } else if (c != ']') {
            text += c;
        }
    }
    while (!text.empty() && text.back() == '_') text.pop_back();
    return text;
}

// Collects `scope` into the walk's module with `prefix`, returning the names of the child
// instances that the collection appended.
std::vector<std::string> collect_nested(const MemberWalk& walk, const sv::Scope& scope, const std::string& prefix) {
    const GenerateNesting nesting(scope.as_symbol(), walk.source_manager);
    const std::size_t before = walk.module.child_instances.size();
    collect_members_from_scope(walk.context, scope, walk.module, walk.process_counter, prefix);
    std::vector<std::string> names;
    for (std::size_t i = before; i < walk.module.child_instances.size(); ++i) {
        names.push_back(walk.module.child_instances[i]->name);
    }
    return names;
}

// The index of a generate-loop entry: the genvar's value, else its position in the loop.
std::int32_t entry_index(const sv::GenerateBlockSymbol& entry) {
    const sv::SvInt* value = entry.array_index();
    if (!value) return static_cast<std::int32_t>(entry.construct_index());
    const std::optional<std::int32_t> index = value->has_unknown() ? std::nullopt : value->as_int32();
    if (!index) throw std::runtime_error("generate block index does not fit a 32-bit integer");
    return *index;
}

}  // namespace

void collect_generate_block(const MemberWalk& walk, const sv::GenerateBlockSymbol& block) {
    if (block.is_uninstantiated()) return;
    const std::string name = sanitized_block_name(block.name);
    if (name.empty()) {
        collect_members_from_scope(walk.context, block, walk.module, walk.process_counter, walk.prefix);
        return;
    }
    ir::GenerateScopeInfo info;
    info.scope_name = name;
    info.parent_scope = walk.prefix;
    info.children_by_index.emplace_back(0, collect_nested(walk, block, walk.prefix + name + "__"));
    walk.module.add_generate_scope(std::move(info));
}

// An unnamed loop takes its "genblkN" name, so that two unnamed loops of one scope do not
// flatten their entries onto the same names.
void collect_generate_array(const MemberWalk& walk, const sv::GenerateBlockArraySymbol& array) {
    const std::string name(array.external_name());
    ir::GenerateScopeInfo info;
    info.scope_name = name;
    info.is_array = true;
    info.array_start = std::numeric_limits<std::int32_t>::max();
    info.array_end = std::numeric_limits<std::int32_t>::min();
    info.parent_scope = walk.prefix;
    for (const sv::GenerateBlockSymbol* entry : array.entries()) {
        if (!entry || entry->is_uninstantiated()) continue;
        const std::int32_t index = entry_index(*entry);
        info.array_start = std::min(info.array_start, index);
        info.array_end = std::max(info.array_end, index);
        const std::string prefix = walk.prefix + name + "_" + std::to_string(index) + "__";
        info.children_by_index.emplace_back(index, collect_nested(walk, *entry, prefix));
    }
    walk.module.add_generate_scope(std::move(info));
}

}  // namespace korvel::frontend::scope_members
