// Typed-tree nodes of unpacked structs stored as one vector: a variable of an unpacked struct
// whose members are integral, real, one-dimensional unpacked arrays of integral elements or
// such structs again holds the bit streams of its members, the first member lowest (the
// members' bit offsets, IEEE 1800 11.4.14). Members of any depth become Member nodes of that
// vector; a real member is read and written through its 64 bits. A whole struct value (a
// variable, an argument, an element of an array of structs, a function's result) is an
// integral node of the struct's bitstream width. Used by the tree builder.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/expression_tree_aggregates.hpp"
#include "frontend/expression_tree_calls.hpp"
#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

// True for an unpacked struct type the tree stores as one vector.
bool is_vector_struct(const sv::Type& type);

// The value a struct variable without an initialiser starts with (IEEE 1800 6.8): each
// member at its own type's start value, x for four-state bits and 0 for two-state and real
// ones; null when the struct is not stored as one vector.
ir::ExprPtr build_struct_start_value(const sv::Type& type);

// `s.m`, `s.inner.m`: a Member node of the variable's vector (type Real for a real member);
// null when the struct is not stored as one vector or the member is a whole array.
ir::ExprPtr build_struct_member(const sv::MemberAccessExpression& access, const SubtreeBuilder& build);

// True for a value inside a struct's vector: a member of an unpacked struct, or an element of
// such a member that is an array (at any depth).
bool lies_in_struct(const sv::Expression& value);

// `s.arr[i]`, `s.e[i][j]`: an element of an array member. A constant index inside the range
// gives a Member node of the vector; any other index a BitSelect of the member's bits (x
// outside the range, never the neighbouring members). Null for a sub-array.
ir::ExprPtr build_struct_element(const sv::ElementSelectExpression& select, const SubtreeBuilder& build);

// '{...} of an unpacked struct stored as one vector: an integral Pattern node of its members'
// bits, the last member first (most significant); real members give their 64 bits.
ir::ExprPtr build_struct_pattern(const sv::Type& type, std::vector<ir::ExprPtr> members);

}  // namespace korvel::frontend
