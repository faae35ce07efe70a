#pragma once
// The run-time helpers that generated module code calls besides the four-state
// value types: arrays and array queries, scalar helpers, case matching, net
// resolution and the memory file tasks. Generated code refers to them by their
// plain names from any namespace (module classes in korvel::sim, package code in
// korvel::pkg), so they are also declared at global scope.

// Standard headers that generated code relies on through this header.
#include <bit>      // std::bit_cast for $realtobits / $bitstoreal
#include <cinttypes>
#include <cmath>    // math functions ($ln, $sqrt, $pow, ...)
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>  // std::declval

#include "korvel/core/string_ops.hpp"
#include "korvel/sim/sv_arrays.hpp"
#include "korvel/sim/sv_case_match.hpp"
#include "korvel/sim/sv_memory_files.hpp"
#include "korvel/sim/sv_net_resolution.hpp"
#include "korvel/sim/sv_scalars.hpp"

using korvel::sim::helpers::__sext;
using korvel::sim::helpers::__zext;
using korvel::sim::helpers::AssociativeArray;
using korvel::sim::helpers::sv_bits;
using korvel::sim::helpers::sv_case_eq;
using korvel::sim::helpers::sv_case_match;
using korvel::sim::helpers::sv_casex_match;
using korvel::sim::helpers::sv_casez_match;
using korvel::sim::helpers::sv_clog2;
using korvel::sim::helpers::sv_clog2_uint64;
using korvel::sim::helpers::sv_countones;
using korvel::sim::helpers::sv_onehot;
using korvel::sim::helpers::sv_onehot0;
using korvel::sim::helpers::sv_isunknown;
using korvel::sim::helpers::sv_dimensions;
using korvel::sim::helpers::sv_enum_first;
using korvel::sim::helpers::sv_enum_last;
using korvel::sim::helpers::sv_enum_mask;
using korvel::sim::helpers::sv_enum_next;
using korvel::sim::helpers::sv_enum_num;
using korvel::sim::helpers::sv_enum_prev;
using korvel::sim::helpers::sv_high;
using korvel::sim::helpers::sv_left;
using korvel::sim::helpers::sv_readmemb;
using korvel::sim::helpers::sv_readmemh;
using korvel::sim::helpers::sv_size;
using korvel::sim::helpers::sv_stream_reverse;
using korvel::sim::helpers::sv_to_real;
using korvel::sim::helpers::sv_tri0_resolve;
using korvel::sim::helpers::sv_tri1_resolve;
using korvel::sim::helpers::sv_tri_resolve;
using korvel::sim::helpers::sv_undriven;
using korvel::sim::helpers::sv_unpacked_dimensions;
using korvel::sim::helpers::sv_wand_resolve;
using korvel::sim::helpers::sv_wor_resolve;
using korvel::sim::helpers::sv_writememb;
using korvel::sim::helpers::sv_writememh;
using korvel::sim::helpers::SvArray;
using korvel::sim::helpers::SvDimensionCount;
using korvel::sim::helpers::SvPacked;
