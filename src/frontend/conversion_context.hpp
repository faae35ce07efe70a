// The state of one design conversion, owned by the design conversion and handed to the units
// that convert the bound design into the IR. Nothing of it outlives the conversion, so two
// conversions in one process never see each other's tables.
//
// Usage:
//   ConversionContext context(compilation.get_source_manager());
//   ModuleCollectionVisitor visitor(context);
//   {
//       CurrentModuleScope in_module(context, "top");   // restored when the scope ends
//       GenerateNamesScope own_names(context);           // an empty table for a child body
//       ...
//   }
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "frontend/body_signature.hpp"
#include "korvel/ir/module.hpp"

namespace korvel::sv {
class SourceManager;
class Symbol;
}  // namespace korvel::sv

namespace korvel::frontend {

class ConversionContext {
public:
    // `source_manager` may be null (no source lines are recorded then).
    explicit ConversionContext(const sv::SourceManager* source_manager) : source_manager_(source_manager) {}
    ConversionContext(const ConversionContext&) = delete;
    ConversionContext& operator=(const ConversionContext&) = delete;

    // Source manager of the design being converted, used to give IR statements their source
    // line and messages their place.
    const sv::SourceManager* source_manager() const { return source_manager_; }

    // Replacement names of symbols declared inside generate blocks ("gen_2__x"), entered by the
    // scope-member collection of the module body being converted.
    std::unordered_map<const sv::Symbol*, std::string> gen_symbol_names;

    // The text that stands for the target while the right-hand side of a compound assignment is
    // rendered; empty otherwise. Whoever sets it restores the previous text afterwards.
    std::string current_lvalue_name;

    // Name of the module definition whose body is being converted, for messages; empty outside
    // module bodies (package and compilation-unit subroutines). Set through CurrentModuleScope.
    std::string current_module_name;

    // The system tasks already reported as left out, one entry per module name and task name.
    std::set<std::pair<std::string, std::string>> reported_dropped_tasks;

    // Groups of instance bodies that convert alike.
    BodySignatures& body_signatures() { return body_signatures_; }

    // The child record of an instance whose body is in `group` (ports, members and the child
    // records below it, named after the instance first converted), or null before one is kept.
    const ir::Module* converted_child(std::size_t group) const;
    // Names `record` as the conversion of `group` for the later instances of the group. The
    // record belongs to the module being built and must stay unchanged while the hierarchy is
    // collected (the passes that adjust child records run afterwards).
    void keep_converted_child(std::size_t group, const ir::Module& record);

private:
    const sv::SourceManager* source_manager_;
    BodySignatures body_signatures_;
    std::unordered_map<std::size_t, const ir::Module*> converted_children_;
};

// Makes `name` the context's current module for its lifetime and restores the previous one
// afterwards.
class CurrentModuleScope {
public:
    CurrentModuleScope(ConversionContext& context, std::string name)
        : context_(context), saved_(std::move(context.current_module_name)) {
        context_.current_module_name = std::move(name);
    }
    ~CurrentModuleScope() { context_.current_module_name = std::move(saved_); }
    CurrentModuleScope(const CurrentModuleScope&) = delete;
    CurrentModuleScope& operator=(const CurrentModuleScope&) = delete;

private:
    ConversionContext& context_;
    std::string saved_;
};

// Starts an empty table of generate names in the context for its lifetime and puts the previous
// table back afterwards, also when the conversion inside throws.
class GenerateNamesScope {
public:
    explicit GenerateNamesScope(ConversionContext& context)
        : context_(context), saved_(std::move(context.gen_symbol_names)) {
        context_.gen_symbol_names.clear();
    }
    ~GenerateNamesScope() { context_.gen_symbol_names = std::move(saved_); }
    GenerateNamesScope(const GenerateNamesScope&) = delete;
    GenerateNamesScope& operator=(const GenerateNamesScope&) = delete;

private:
    ConversionContext& context_;
    std::unordered_map<const sv::Symbol*, std::string> saved_;
};

}  // namespace korvel::frontend
