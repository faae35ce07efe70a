// Typed-tree nodes of unpacked structs stored as one vector: a variable of an unpacked struct
// whose members are integral, real, one-dimensional unpacked arrays of integral elements or
// such structs again holds the bit streams of its members, the first member lowest (the
// members' bit offsets, IEEE 1800 11.4.14). Members of any depth become Member nodes of that
// vector; a real member is read and written through its 64 bits. Used by the tree builder.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frontend/expression_tree_calls.hpp"
#include "korvel/ir/expression.hpp"
#include "sv/binding/expression.hpp"

namespace korvel::frontend {

class ConversionContext;

// True for an unpacked struct type the tree stores as one vector.
bool is_vector_struct(const sv::Type& type);

// A whole struct variable: the Signal node of its vector; null for other values.
ir::ExprPtr build_struct_variable(ConversionContext& context, const sv::NamedValueExpression& named);

// `s.m`, `s.inner.m`: a Member node of the variable's vector (type Real for a real member);
// null when the struct is not stored as one vector or the member is a whole array.
ir::ExprPtr build_struct_member(ConversionContext& context, const sv::MemberAccessExpression& access);

// `s.arr[k]` with a constant index `k` inside the array member's range: a Member node.
ir::ExprPtr build_struct_element(ConversionContext& context, const sv::ElementSelectExpression& select,
                                 std::optional<int64_t> k);

// '{...} of an unpacked struct stored as one vector: an integral Pattern node of its members'
// bits, the last member first (most significant); real members give their 64 bits.
ir::ExprPtr build_struct_pattern(const sv::Type& type, std::vector<ir::ExprPtr> members);

}  // namespace korvel::frontend
