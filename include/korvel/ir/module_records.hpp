#pragma once

// The small by-value records that a module holds in its lists.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/expression.hpp"

namespace korvel::ir {

// A continuous assignment: target text, value text and the target's bit width
// (1 when the target type is not integral).
struct ContinuousAssign {
    std::string lhs;
    std::string rhs;
    std::int32_t width = 0;
    // The typed trees of the target and the value; null where the tree does not cover them.
    ExprPtr lhs_tree = nullptr;
    ExprPtr rhs_tree = nullptr;
};

// A package import; `item` is "*" for a wildcard import.
struct Import {
    std::string package;
    std::string item;
    bool is_wildcard = false;
};

// A virtual interface variable of a module.
struct VirtualInterface {
    void set_modport(std::string text) { modport = std::move(text); }

    std::string name;
    // Name of the interface body behind the type.
    std::string interface_type;
    // Modport name, empty when none.
    std::string modport;
    // Declared as a fixed-size unpacked array.
    bool is_array = false;
    // Element count of the first dimension.
    std::uint64_t array_size = 0;
    // The initialiser is the null literal.
    bool has_null_init = false;
};

// One generate block of a module. Generated code assigns these fields by name.
struct GenerateScopeInfo {
    std::string scope_name;
    // True for a generate-for block.
    bool is_array = false;
    std::int32_t array_start = 0;
    std::int32_t array_end = 0;
    // Name prefix of the enclosing generate block, empty at module level.
    std::string parent_scope;
    // Per iteration (or one entry for a plain block): the index and the names of
    // the child instances that stand under it in the module's child list.
    std::vector<std::pair<std::int32_t, std::vector<std::string>>> children_by_index;
};

}  // namespace korvel::ir
