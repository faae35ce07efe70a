#pragma once

// Every type class of the type model, and the factory that makes them.

#include "sv/types/array_types.hpp"
#include "sv/types/builtin_types.hpp"
#include "sv/types/constant_range.hpp"
#include "sv/types/enum_type.hpp"
#include "sv/types/handle_types.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/types/type.hpp"
#include "sv/types/type_alias_type.hpp"
#include "sv/types/type_factory.hpp"
#include "sv/types/type_kind.hpp"
