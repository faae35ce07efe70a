// UnsupportedConstructChecker: walks an elaborated design and returns one warning for each
// construct that RTL compilation drops (initial blocks, delays, fork/join, classes, assertions,
// dynamic and associative arrays, queues, event triggers, wait statements), with its location.
//
// Usage:
//   UnsupportedConstructChecker checker;
//   for (const auto& w : checker.check(*compiler.get_compilation()))
//       print(w.file, w.line, w.column, to_string(w.type), w.message);
// Warnings come in walk order; a construct inside another one (a delay inside a fork inside an
// initial block) is reported after the enclosing one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::sv {
class Compilation;
}

namespace korvel::frontend {

enum class UnsupportedConstructType : uint32_t {
    InitialBlock = 0,
    DelayStatement = 1,
    ForkJoin = 2,
    ClassDefinition = 3,
    Assertion = 4,
    DynamicArray = 5,
    AssociativeArray = 6,
    Queue = 7,
    EventTrigger = 8,
    WaitStatement = 9,
};

// "initial block", "delay statement", ...; "unknown" for a value outside the enumeration.
const char* to_string(UnsupportedConstructType type);

struct UnsupportedConstructWarning {
    UnsupportedConstructType type = UnsupportedConstructType::InitialBlock;
    std::string file;     // "<unknown>" when the construct has no location
    uint32_t line = 0;    // 1-based; 0 without a location
    uint32_t column = 0;  // 1-based; 0 without a location
    std::string message;
};

class UnsupportedConstructChecker {
public:
    // Elaborates the compilation if needed and walks all of it.
    std::vector<UnsupportedConstructWarning> check(sv::Compilation& compilation) const;
};

}  // namespace korvel::frontend
