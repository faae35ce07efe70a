// Every symbol class of the symbol layer, for users that walk whole designs.
#pragma once

#include "sv/symbols/design_symbols.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/scope.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/symbol.hpp"
#include "sv/symbols/symbol_kind.hpp"
#include "sv/symbols/value_symbol.hpp"
