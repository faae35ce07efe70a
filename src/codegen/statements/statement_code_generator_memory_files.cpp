// The memory-file system tasks (IEEE 1800 21.4 and 21.5) from their argument trees: the file
// name is a string, the memory a whole unpacked array, the addresses integral values.

#include <optional>
#include <string>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

std::optional<std::string> StatementCodeGenerator::tree_memory_file_task(const ir::TaskCallStatement& call,
                                                                         int indent) const {
    const bool read = call.name == "$readmemb" || call.name == "$readmemh";
    const bool write = call.name == "$writememb" || call.name == "$writememh";
    const std::vector<ir::CallArgument>& args = call.arg_trees;
    if ((!read && !write) || args.size() < 2 || args.size() > 4) return std::nullopt;
    const ir::Expr* file = args[0].value.get();
    const ir::Expr* memory = args[1].value.get();
    if (!file || file->type != ir::ValueType::String || !memory || memory->kind != ir::ExprKind::Signal ||
        memory->type != ir::ValueType::Other)
        return std::nullopt;
    const std::optional<std::string> name = tree_value(file);
    const std::optional<std::string> array = tree_target(*memory, false, false);
    if (!name || !array) return std::nullopt;
    const char* routine = call.name == "$readmemb"   ? "sv_readmemb("
                          : call.name == "$readmemh" ? "sv_readmemh("
                          : call.name == "$writememb" ? "sv_writememb("
                                                      : "sv_writememh(";
    const std::string head = make_indent(indent) + routine + *name + ", " + *array + ", " + *array + "[0].width(), ";
    // Loading a file fills the memory from its first address on.
    if (read) return head + "-1);";
    std::string bounds;
    for (size_t k = 2; k < 4; ++k) {
        if (k >= args.size()) {
            bounds += k == 2 ? "0, " : "SIZE_MAX, ";
            continue;
        }
        const ir::Expr* address = args[k].value.get();
        const std::optional<std::string> value =
            address && address->type == ir::ValueType::Integral ? tree_value(address) : std::nullopt;
        if (!value) return std::nullopt;
        bounds += "(" + *value + ").to_uint64(), ";
    }
    return head + bounds + "-1);";
}

}  // namespace korvel::codegen
