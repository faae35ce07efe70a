/*
 * Finds signals that a parent module writes with non-blocking assignments and sets is_reg on them,
 * working from the text of the assignment targets. One pass over all module trees collects member
 * names under the child's definition name, and a second pass marks the signals. The passes can't
 * be merged: a write found under one parent also applies to instances of that definition visited
 * earlier.
 */
#include "frontend/child_register_targets.hpp"

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "korvel/ir/statements.hpp"

namespace korvel::frontend {

namespace {

bool identifier_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// Names `member` of every `instance.member` in a target text (selects and concatenations
// of such references included).
void members_written(const std::string& target, const std::string& instance, std::set<std::string>& out) {
    const std::string prefix = instance + ".";
    for (std::size_t at = target.find(prefix); at != std::string::npos; at = target.find(prefix, at + 1)) {
        // Accepts the instance name only as a whole, leading name. For instance "c", the target
        // "{c.r, cc.x}" yields just r, and "a.c.r" yields nothing because c is there a member of
        // a.
        if (at > 0 && (identifier_char(target[at - 1]) || target[at - 1] == '.')) continue;
        std::size_t end = at + prefix.size();
        while (end < target.size() && identifier_char(target[end])) ++end;
        // Stops at the first character outside the identifier, so "c.r[3]" records r; an empty
        // name is dropped.
        if (end > at + prefix.size()) out.insert(target.substr(at + prefix.size(), end - at - prefix.size()));
    }
}

std::vector<const ir::NonblockingAssignment*> module_nonblocking(const ir::Module& module) {
    std::vector<const ir::NonblockingAssignment*> out;
    for (const auto& process : module.processes)
        if (process)
            for (const auto* assignment : ir::nonblocking_assignments(process->body)) out.push_back(assignment);
    for (const auto& function : module.functions)
        if (function)
            for (const auto* assignment : ir::nonblocking_assignments(function->body)) out.push_back(assignment);
    return out;
}

// Definition name -> members its parents write non-blocking, from `module` and the child
// instances below it.
void collect(const ir::Module& module, std::map<std::string, std::set<std::string>>& written) {
    const auto assignments = module_nonblocking(module);
    for (const auto& child : module.child_instances) {
        if (!child) continue;
        for (const ir::NonblockingAssignment* assignment : assignments)
            members_written(assignment->lhs, child->name, written[child->definition_name]);
        // The child is then treated as a parent itself, so writes are matched one level at a time.
        collect(*child, written);
    }
}

void mark(ir::Module& module, const std::map<std::string, std::set<std::string>>& written) {
    auto it = written.find(module.definition_name);
    if (it != written.end())
        for (ir::Signal& signal : module.signals)
            if (it->second.count(signal.name) && signal.direction != ir::SignalDirection::Input)
                signal.is_reg = true;
    for (auto& child : module.child_instances)
        if (child) mark(*child, written);
}

}  // namespace

void mark_child_register_targets(std::vector<std::unique_ptr<ir::Module>>& modules) {
    std::map<std::string, std::set<std::string>> written;
    for (const auto& module : modules)
        if (module) collect(*module, written);
    if (written.empty()) return;
    for (auto& module : modules)
        if (module) mark(*module, written);
}

}  // namespace korvel::frontend
