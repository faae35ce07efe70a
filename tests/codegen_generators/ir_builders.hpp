/*
 * Builds functions, arguments, statements and DPI records in single expressions, so that a test
 * can state its input inline. Finished argument lists are moved into the function and DPI records,
 * and statements come back as owning base-class pointers ready to be pushed onto a body.
 * Assignments and returns can start from plain text, which sets no tree, or from a typed tree,
 * whose text is derived before the tree is moved in.
 */
#pragma once
// Small builders of IR records for the generator tests.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "korvel/ir/dpi_export.hpp"
#include "korvel/ir/dpi_import.hpp"
#include "korvel/ir/function.hpp"
#include "codegen/tree_builders.hpp"
#include "korvel/ir/ir_text.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::testing {

inline ir::FunctionArgument arg(std::string name, std::string type, int width, int direction = ir::kArgInput) {
    ir::FunctionArgument a;
    a.name = std::move(name);
    a.type = std::move(type);
    a.width = width;
    a.direction = direction;
    return a;
}

inline ir::FunctionArgument open_arg(std::string name, std::string element_type, int element_width, int dims,
                                     int direction = ir::kArgInput) {
    // The type text is built before element_type is moved from below. For `int` with element width
    // 32 the argument gets type `int[]`, width 0 and element_width 32.
    ir::FunctionArgument a = arg(std::move(name), element_type + "[]", 0, direction);
    a.is_open_array = true;
    a.element_type = std::move(element_type);
    a.element_width = element_width;
    a.open_dims = dims;
    return a;
}

inline std::unique_ptr<ir::Statement> assign(std::string lhs, std::string rhs) {
    return std::make_unique<ir::BlockingAssignment>(std::move(lhs), std::move(rhs));
}

// `lhs = rhs` from trees, the value resized to an integral target.
inline std::unique_ptr<ir::Statement> assign(ir::ExprPtr lhs, ir::ExprPtr rhs) {
    // Both trees must be non-null. Other target types, such as reals, have no bit width to resize
    // to, so their value stays as it is.
    if (lhs->type == ir::ValueType::Integral) rhs = codegen::testing::tree::resize(rhs, lhs->width);
    // Both texts are made before the trees are moved; afterwards the pointers could no longer be
    // dereferenced.
    auto s = std::make_unique<ir::BlockingAssignment>(ir::to_ir_target_text(*lhs), ir::to_ir_text(*rhs));
    s->lhs_tree = std::move(lhs);
    s->rhs_tree = std::move(rhs);
    return s;
}

inline std::unique_ptr<ir::Statement> ret(ir::ExprPtr value) {
    // The text comes first here too, because the next line gives the tree away.
    auto s = std::make_unique<ir::ReturnStatement>(ir::to_ir_text(*value));
    s->value_tree = std::move(value);
    return s;
}

inline std::unique_ptr<ir::Statement> ret(std::string value) {
    return std::make_unique<ir::ReturnStatement>(std::move(value));
}

inline std::unique_ptr<ir::Statement> call(std::string name, std::vector<std::string> args) {
    return std::make_unique<ir::FunctionCallStatement>(std::move(name), std::move(args));
}

inline std::unique_ptr<ir::Function> function(std::string name, std::string return_type, int width,
                                              std::vector<ir::FunctionArgument> args) {
    auto fn = std::make_unique<ir::Function>(std::move(name), std::move(return_type), width);
    fn->arguments = std::move(args);
    return fn;
}

inline ir::DPIImport dpi_import(std::string name, std::string return_type, int return_width,
                                std::vector<ir::FunctionArgument> args,
                                ir::DPISubroutineKind kind = ir::DPISubroutineKind::Function,
                                ir::DPIPurity purity = ir::DPIPurity::None) {
    ir::DPIImport i(std::move(name), kind, purity);
    i.return_type = std::move(return_type);
    i.return_width = return_width;
    i.arguments = std::move(args);
    return i;
}

inline ir::DPIExport dpi_export(std::string name, std::string return_type, int return_width,
                                std::vector<ir::FunctionArgument> args,
                                ir::DPISubroutineKind kind = ir::DPISubroutineKind::Function) {
    ir::DPIExport e;
    // The name is copied here and moved on the next line; in the opposite order the record's own
    // name would be left without its text.
    e.name = name;
    e.c_name = std::move(name);
    e.kind = kind;
    e.return_type = std::move(return_type);
    e.return_width = return_width;
    e.arguments = std::move(args);
    return e;
}

}  // namespace korvel::testing
