// Declaration initialisers that cannot be C++ member initialisers: those of unpacked arrays,
// those calling routines of the design and those reading a variable declared later in the
// source. They run as stores, each after the initialisers of the variables it reads, once
// every member of the model is built and before any process runs (IEEE 1800 10.5).
//
// Usage:
//   DeclarationInitializers late(signals, [&](const std::string& routine) { return known(routine); });
//   if (late.holds(signal.name)) ...   // declare the member without its initial value
//   out += late.member();              // the class's last member, which runs the stores
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "korvel/ir/signal.hpp"

namespace korvel::codegen {

class DeclarationInitializers {
public:
    // `signals`: the module's signals in declaration order, ports first; `callable`: true for
    // the name of a routine the model can call from its members.
    DeclarationInitializers(const std::vector<const ir::Signal*>& signals,
                            const std::function<bool(const std::string&)>& callable);

    bool holds(const std::string& name) const;
    // The member declaration that runs the stores, or nothing when there are none.
    std::string member() const;

private:
    struct Entry {
        std::string name;
        std::string store;
        std::set<std::string> reads;
    };
    std::vector<Entry> entries_;
};

}  // namespace korvel::codegen
