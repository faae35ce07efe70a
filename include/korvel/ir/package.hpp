/*
 * Plain move-only data holder that owns everything declared in one package.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvel/ir/dpi_export.hpp"
#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"
#include "korvel/ir/parameter.hpp"

namespace korvel::ir {

// A package with its parameters, type aliases, functions and DPI declarations.
class Package {
public:
    Package() = default;
    explicit Package(std::string name);

    // Declaring the moves rules out copies; parameters, typedefs and functions keep their
    // addresses when the package moves.
    Package(Package&&) noexcept = default;
    Package& operator=(Package&&) noexcept = default;

    std::string name;
    std::vector<std::unique_ptr<Parameter>> parameters;
    std::vector<std::unique_ptr<TypeDef>> typedefs;
    std::vector<std::unique_ptr<Function>> functions;
    // Held by value, unlike the lists above, so growth can invalidate pointers to entries.
    std::vector<DPIImport> dpi_imports;
    std::vector<DPIExport> dpi_exports;
};

}  // namespace korvel::ir
