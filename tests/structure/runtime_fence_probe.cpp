// Built only by the test structure.runtime_fence, with the include path of the
// runtime's VPI area: the runtime headers compile, the compiler header must not
// be found.
#include "korvel/ir/design.hpp"
#include "codegen/modules/module_code_generator.hpp"
