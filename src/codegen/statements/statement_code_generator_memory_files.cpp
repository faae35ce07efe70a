// The memory-file system tasks (IEEE 1800 21.4 and 21.5) from their argument trees: the file
// name is a string, the memory a whole unpacked array or a sub-array of one, the addresses
// integral values. Addresses are indices of the memory; without them the task covers the memory
// from its lowest index to its highest, with a start address alone from there to the highest.

#include <algorithm>
#include <optional>
#include <string>

#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

// The declared range of a memory argument: a variable's range, a sub-array's.
std::pair<int64_t, int64_t> memory_bounds(const ir::Expr& memory) {
    const bool sub_array = memory.kind == ir::ExprKind::ElementSelect;
    const int64_t left = sub_array ? memory.msb : memory.range_left;
    const int64_t right = sub_array ? memory.lsb : memory.range_right;
    return {std::min(left, right), std::max(left, right)};
}

}  // namespace

std::optional<std::string> StatementCodeGenerator::tree_memory_file_task(const ir::TaskCallStatement& call,
                                                                         int indent) const {
    const bool read = call.name == "$readmemb" || call.name == "$readmemh";
    const bool write = call.name == "$writememb" || call.name == "$writememh";
    const std::vector<ir::CallArgument>& args = call.arg_trees;
    if ((!read && !write) || args.size() < 2 || args.size() > 4) return std::nullopt;
    const ir::Expr* file = args[0].value.get();
    const ir::Expr* memory = args[1].value.get();
    if (!file || file->type != ir::ValueType::String || !memory || memory->type != ir::ValueType::Other ||
        (memory->kind != ir::ExprKind::Signal && memory->kind != ir::ExprKind::ElementSelect))
        return std::nullopt;
    const std::optional<std::string> name = tree_value(file);
    const ExpressionEmitter::Resolver target = [this](const ir::Expr& signal) {
        return tree_target(signal, false, true);
    };
    const std::optional<std::string> array = tree_emitter().array_pointer(*memory, target);
    if (!name || !array) return std::nullopt;
    const auto [lower, upper] = memory_bounds(*memory);
    std::string bounds[2] = {std::to_string(lower), std::to_string(upper)};
    for (size_t k = 2; k < args.size(); ++k) {
        const ir::Expr* address = args[k].value.get();
        const std::optional<std::string> value =
            address && address->type == ir::ValueType::Integral ? tree_value(address) : std::nullopt;
        if (!value) return std::nullopt;
        bounds[k - 2] = address->is_signed ? "(" + *value + ").to_int64()"
                                           : "static_cast<int64_t>((" + *value + ").to_uint64())";
    }
    const bool hex = call.name.back() == 'h';
    return make_indent(indent) + (read ? "korvel::sim::helpers::sv_load_memory(\"" : "korvel::sim::helpers::sv_store_memory(\"") + call.name + "\", " +
           (hex ? "true" : "false") + ", " + *name + ", " + *array + ", korvel::sim::helpers::MemorySpan{" + std::to_string(lower) + ", " +
           bounds[0] + ", " + bounds[1] + "});";
}

}  // namespace korvel::codegen
