/*
 * A plain owning record of one interface, its lists public and unchecked.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/function.hpp"
#include "korvel/ir/modport.hpp"
#include "korvel/ir/parameter.hpp"
#include "korvel/ir/signal.hpp"

namespace korvel::ir {

// An interface definition with its signals, modports, parameters and functions.
class Interface {
public:
    Interface() = default;
    explicit Interface(std::string name);

    // Declaring the moves makes the type move-only; the unique_ptr lists could not be copied
    // anyway.
    Interface(Interface&&) noexcept = default;
    Interface& operator=(Interface&&) noexcept = default;

    std::string name;
    // Held by value: growing this list can invalidate pointers to its elements, unlike the
    // unique_ptr lists below.
    std::vector<Signal> signals;
    std::vector<std::unique_ptr<Modport>> modports;
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<Function>> functions;
};

}  // namespace korvel::ir
