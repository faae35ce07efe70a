// Local variable declarations and return statements.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "codegen/expressions/expression_text.hpp"
#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

// The C++ value of a local's initialiser tree when its kind matches the local's C++ type.
std::optional<std::string> StatementCodeGenerator::tree_local_value(const ir::VariableDeclStatement& stmt) const {
    const ir::Expr* tree = stmt.init_tree.get();
    if (!tree) return std::nullopt;
    if (stmt.type == "double" || stmt.type == "std::string") {
        if (tree->type != (stmt.type == "double" ? ir::ValueType::Real : ir::ValueType::String)) return std::nullopt;
        return tree_value(tree);
    }
    const bool value4 = stmt.type == "core::Value4";
    if (tree->type != ir::ValueType::Integral || (!value4 && stmt.type != "core::Logic4" && stmt.type != "int"))
        return std::nullopt;
    if (value4 && tree->width != static_cast<uint32_t>(stmt.width)) return std::nullopt;
    return tree_value(tree);
}

// The elements of a local unpacked array's initialiser from its tree (a pattern of one value
// per element), in storage order: lowest index first, whatever the declared direction.
std::optional<std::vector<std::string>> StatementCodeGenerator::tree_array_elements(
    const ir::VariableDeclStatement& stmt, uint32_t count, uint32_t element_width) const {
    const ir::Expr* tree = stmt.init_tree.get();
    if (!tree || tree->kind != ir::ExprKind::Pattern || tree->type != ir::ValueType::Other ||
        tree->operands.size() != count)
        return std::nullopt;
    const int64_t left = tree->range_left;
    const int64_t right = tree->range_right;
    if ((left > right ? left - right : right - left) + 1 != static_cast<int64_t>(count)) return std::nullopt;
    std::vector<std::string> elements(count);
    for (uint32_t k = 0; k < count; ++k) {
        const ir::Expr* element = tree->operands[k].get();
        // An array of reals holds each element's IEEE 754 pattern.
        const bool real = element && element->type == ir::ValueType::Real;
        if (!element || (!real && element->type != ir::ValueType::Integral) || element->width != element_width)
            return std::nullopt;
        std::optional<std::string> value = tree_value(element);
        if (!value) return std::nullopt;
        if (real) value = (element_width == 32 ? "core::ex::shortrealtobits(" : "core::ex::realtobits(") + *value + ")";
        // The k-th element from the left of the declared range.
        elements[left > right ? count - 1 - k : k] = std::move(*value);
    }
    return elements;
}

std::optional<std::string> StatementCodeGenerator::tree_local_store(const ir::VariableDeclStatement& stmt,
                                                                    int indent) const {
    std::optional<std::string> value = tree_local_value(stmt);
    if (!value) return std::nullopt;
    if (stmt.type == "std::string") return make_indent(indent) + stmt.name + " = " + *value + ";";
    return make_indent(indent) + "core::ex::store(" + stmt.name + ", " + *value + ");";
}

std::optional<std::string> StatementCodeGenerator::tree_initializer(const ir::VariableDeclStatement& stmt) const {
    std::optional<std::string> value = tree_local_value(stmt);
    if (!value) return std::nullopt;
    if (stmt.type == "double" || stmt.type == "std::string") return stmt.type + " " + stmt.name + " = " + *value + ";";
    if (stmt.type == "core::Value4") return "core::Value4 " + stmt.name + " = " + *value + ";";
    if (stmt.type == "int") return "int " + stmt.name + " = static_cast<int>((" + *value + ").to_uint64());";
    return "core::Logic4 " + stmt.name + "((" + *value + ").get_bit(0));";
}

// A local array of several unpacked dimensions: vectors nested one level per dimension (an
// element select of the array is then a sub-array), every element at its start value; an
// initialiser is then stored from its tree, once for a static array.
std::string StatementCodeGenerator::nested_array_declaration(const ir::VariableDeclStatement& stmt, int indent) {
    scope.array_identifiers.insert(stmt.name);
    const bool bits = stmt.type.find("core::Logic4") != std::string::npos;
    const std::string element_width = std::to_string(static_cast<uint32_t>(stmt.width) & 0xFFFFu);
    std::string value = bits ? (stmt.four_state ? "core::Logic4()" : "core::Logic4(false)")
                             : stmt.four_state ? "core::Value4(" + element_width + ")"
                                               : "core::Value4(" + element_width + ", 0ULL)";
    // Elements of an array of structs start at the struct's start value (a constant).
    const ir::Expr* init = stmt.init_tree.get();
    if (!bits && init && init->kind == ir::ExprKind::Constant && std::to_string(init->width) == element_width)
        if (std::optional<std::string> start = tree_value(init)) value = *start;
    std::string type = bits ? "core::Logic4" : "core::Value4";
    for (size_t k = stmt.dims.size(); k-- > 0;) {
        type = "std::vector<" + type + ">";
        value = type + "(" + std::to_string(stmt.dims[k]) + ", " + value + ")";
    }
    const std::string I = make_indent(indent);
    const std::string P = stmt.is_static ? "[[maybe_unused]] static " : "[[maybe_unused]] ";
    if (!init || init->kind == ir::ExprKind::Constant) return I + P + type + " " + stmt.name + " = " + value + ";";
    auto target = std::make_shared<ir::Expr>();
    target->kind = ir::ExprKind::Signal;
    target->type = ir::ValueType::Other;
    target->name = stmt.name;
    target->range_left = init->range_left;
    target->range_right = init->range_right;
    const std::optional<std::string> store = tree_store(target.get(), init, false, indent + 1);
    if (!store)
        throw std::runtime_error(coverage_source_file() + ":" + std::to_string(stmt.line) +
                                 ": unsupported: initialiser of the local array '" + stmt.name + "'");
    return I + P + type + " " + stmt.name + " = [&]() {\n" + make_indent(indent + 1) + type + " " + stmt.name + " = " +
           value + ";\n" + *store + "\n" + make_indent(indent + 1) + "return " + stmt.name + ";\n" + I + "}();";
}

std::string StatementCodeGenerator::generate(const ir::VariableDeclStatement& stmt, int indent) {
    const std::string& name = stmt.name;
    const std::string& type = stmt.type;
    scope.local_names.insert(name);
    // Four-state locals, one-bit ones included (as one-bit arguments are): not plain integers.
    if (type == "core::Value4" || type == "core::Logic4") scope.value4_locals.insert(name);
    const std::string P = stmt.is_static ? "[[maybe_unused]] static " : "[[maybe_unused]] ";
    if (!stmt.is_static && (type == "core::Value4" || type == "core::Logic4" || type == "int")) {
        if (scope.declared_loop_locals.count(name)) return "/* skipped duplicate var: " + name + " */";
        scope.declared_loop_locals.insert(name);
    }
    const std::string I = make_indent(indent);
    const auto W = static_cast<uint32_t>(stmt.width);
    const std::string& init = stmt.init;
    if (!stmt.dims.empty()) return nested_array_declaration(stmt, indent);
    if (type == "std::vector<core::Logic4>" || type == "std::vector<core::Value4>") {
        scope.array_identifiers.insert(name);
        const bool bits = type == "std::vector<core::Logic4>";
        const uint32_t count = bits ? W : W >> 16;
        const std::string element_width = std::to_string(W & 0xFFFFu);
        if (const auto elements = tree_array_elements(stmt, count, bits ? 1 : W & 0xFFFFu)) {
            const auto stored = [bits](const std::string& value) {
                return bits ? "core::Logic4((" + value + ").get_bit(0))" : value;
            };
            // One value for every element ('{default: v}, '{n{v}}): the fill constructor.
            const std::string& first = elements->front();
            if (std::all_of(elements->begin(), elements->end(), [&first](const std::string& e) { return e == first; }))
                return I + P + type + " " + name + "(" + std::to_string(count) + ", " + stored(first) + ");";
            std::string list;
            for (const std::string& e : *elements) list += (list.empty() ? "" : ", ") + stored(e);
            return I + P + type + " " + name + "{" + list + "};";
        }
        if (!init.empty() && !stmt.init_tree) fail_uncovered_value("local array initialiser", stmt.line, nullptr, init);
        if (stmt.init_tree && stmt.init_tree->kind == ir::ExprKind::Pattern)
            fail_uncovered_value("local array initialiser", stmt.line, stmt.init_tree.get(), init);
        std::string start = bits ? (stmt.four_state ? "core::Logic4()" : "core::Logic4(false)")
                                 : stmt.four_state ? "core::Value4(" + element_width + ")"
                                                   : "core::Value4(" + element_width + ", 0ULL)";
        // Elements of an array of structs start at the struct's start value (a constant).
        const ir::Expr* element_start = stmt.init_tree.get();
        if (!bits && init.empty() && element_start && element_start->kind == ir::ExprKind::Constant &&
            std::to_string(element_start->width) == element_width)
            if (std::optional<std::string> value = tree_value(element_start)) start = *value;
        return I + P + type + " " + name + "(" + std::to_string(count) + ", " + start + ");";
    }
    if (std::optional<std::string> value = tree_initializer(stmt)) return I + P + *value;
    if (!init.empty()) fail_uncovered_value("local initialiser", stmt.line, stmt.init_tree.get(), init);
    if (type == "core::Logic4") return I + P + "core::Logic4 " + name + (stmt.four_state ? ";" : "(false);");
    if (type == "core::Value4")
        return I + P + "core::Value4 " + name + "(" + std::to_string(W) + (stmt.four_state ? ");" : ", 0ULL);");
    if (type == "int") return I + P + "int " + name + " = 0;";
    return I + P + type + " " + name + ";";
}

// A local of a body that an enclosing loop copies is declared in the first copy, as an
// automatic local even when it is static: every later copy stores its initialiser again
// (repeated_local) instead of declaring it twice in one C++ scope.
std::unique_ptr<ir::VariableDeclStatement> StatementCodeGenerator::unrolled_declaration(
    const ir::VariableDeclStatement& stmt) {
    auto copy = std::make_unique<ir::VariableDeclStatement>(stmt.name, stmt.type, stmt.width, stmt.init);
    copy->four_state = stmt.four_state;
    copy->init_tree = stmt.init_tree;
    copy->line = stmt.line;
    return copy;
}

std::string StatementCodeGenerator::repeated_local(const ir::VariableDeclStatement& stmt, int indent) const {
    if (stmt.init.empty()) return make_indent(indent) + "/* skipped orphaned loop var: " + stmt.name + " */";
    if (std::optional<std::string> store = tree_local_store(stmt, indent)) return *store;
    fail_uncovered_value("local initialiser", stmt.line, stmt.init_tree.get(), stmt.init);
}

std::string StatementCodeGenerator::generate(const ir::ReturnStatement& stmt, int indent) {
    const std::string I = make_indent(indent);
    if (stmt.value.empty()) return I + "return;";
    const int32_t W = tables.return_width;
    const ir::Expr* tree = stmt.value_tree.get();
    // A string function returns std::string, a chandle function void*, a real one double (the
    // value comes converted to the function's type).
    if (tree && (tree->type == ir::ValueType::String || tree->type == ir::ValueType::Chandle ||
                 tree->type == ir::ValueType::Real))
        if (const std::optional<std::string> value = tree_value(tree)) return I + "return " + *value + ";";
    if (W > 0 && tree && tree->type == ir::ValueType::Integral) {
        if (const std::optional<std::string> value = tree_value(tree)) {
            if (W == 1) return I + "return core::Logic4((" + *value + ").get_bit(0));";
            return I + "return core::Value4(" + std::to_string(W) + ", " + *value + ");";
        }
    }
    fail_uncovered_value("return value", stmt.line, tree, stmt.value);
}

}  // namespace korvel::codegen
