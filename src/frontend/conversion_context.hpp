// The state of one design conversion, owned by the design conversion and handed to the units
// that convert the bound design into the IR. Nothing of it outlives the conversion, so two
// conversions in one process never see each other's tables.
//
// Usage:
//   ConversionContext context(compilation.get_source_manager());
//   ModuleCollectionVisitor visitor(context);
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "frontend/body_signature.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::sv {
class SourceManager;
}  // namespace korvel::sv

namespace korvel::frontend {

class ConversionContext {
public:
    explicit ConversionContext(const sv::SourceManager* source_manager) : source_manager_(source_manager) {}
    ConversionContext(const ConversionContext&) = delete;
    ConversionContext& operator=(const ConversionContext&) = delete;

    // Source manager of the design being converted, for source lines and places; may be null.
    const sv::SourceManager* source_manager() const { return source_manager_; }

    // Groups of instance bodies that convert alike.
    BodySignatures& body_signatures() { return body_signatures_; }

    // The child record of an instance whose body is in `group` (ports, members and the child
    // records below it, named after the instance first converted), or null before one is kept.
    const ir::Module* converted_child(std::size_t group) const;
    // Keeps a copy of `record` for the later instances of `group`.
    void keep_converted_child(std::size_t group, const ir::Module& record);

private:
    const sv::SourceManager* source_manager_;
    BodySignatures body_signatures_;
    std::unordered_map<std::size_t, std::unique_ptr<ir::Module>> converted_children_;
};

}  // namespace korvel::frontend
