// The generated sv_helpers.hpp as a built simulator has it: the runtime helpers.
#pragma once

#include "korvel/sim/sv_helpers.hpp"
