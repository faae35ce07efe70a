#include "frontend/struct_member_check.hpp"

#include <optional>
#include <string>

#include "frontend/source_position.hpp"
#include "sv/binding/bind_context.hpp"
#include "sv/binding/expression.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/symbols/member_symbols.hpp"
#include "sv/symbols/subroutine_symbol.hpp"
#include "sv/symbols/value_symbol.hpp"
#include "sv/types/array_types.hpp"
#include "sv/types/struct_types.hpp"
#include "sv/visit/ast_visitor.hpp"

namespace korvel::frontend {

namespace {

// The path of the first member that has no fixed bit stream ("name", "inner.queue") and its
// type, or nothing when every member has one.
struct Unstorable {
    std::string path;
    std::string type;
};

std::optional<Unstorable> unstorable_member(const sv::Type& declared) {
    const sv::Type& type = declared.get_canonical_type();
    if (type.is_fixed_size_unpacked_array()) {
        const sv::Type* element = type.get_array_element_type();
        return element ? unstorable_member(*element) : std::nullopt;
    }
    if (!type.is_unpacked_struct() && !type.is_unpacked_union()) return std::nullopt;
    for (const sv::StructField& field : type.as<sv::StructUnionType>().fields()) {
        if (!field.type) continue;
        const sv::Type& member = field.type->get_canonical_type();
        const sv::Type* leaf = &member;
        while (leaf->is_fixed_size_unpacked_array() && leaf->get_array_element_type())
            leaf = &leaf->get_array_element_type()->get_canonical_type();
        if (leaf->is_unpacked_struct() || leaf->is_unpacked_union()) {
            if (std::optional<Unstorable> inner = unstorable_member(*leaf)) {
                inner->path = std::string(field.name) + "." + inner->path;
                return inner;
            }
            continue;
        }
        // Real and shortreal members take 64 and 32 bits of the struct's vector.
        if (!leaf->is_integral() && !leaf->is_floating()) return Unstorable{std::string(field.name), member.to_string()};
    }
    return std::nullopt;
}

class StructVisitor : public sv::AstVisitor<StructVisitor, true, true> {
public:
    explicit StructVisitor(const sv::SourceManager* sources) : sources_(sources) {}

    std::vector<UnstorableStruct> take() { return std::move(found_); }

    // Module and routine variables, arguments and generate-block variables.
    void handle(const sv::VariableSymbol& variable) {
        const auto* formal = variable.as_if<sv::FormalArgumentSymbol>();
        const RealArrayUse use = formal && formal->direction() == sv::ArgumentDirection::Ref ? RealArrayUse::Reference
                                                                                             : RealArrayUse::Plain;
        check(variable.get_type(), variable.name, variable.location, use);
        visit_default(variable);
    }

    // Arrays of interface instances are kept as C++ arrays indexed by the element's index
    // itself, so their indices must start at 0.
    void handle(const sv::InstanceArraySymbol& array) {
        const sv::Symbol* leaf = array.elements().empty() ? nullptr : array.elements().front();
        while (const auto* nested = leaf ? leaf->as_if<sv::InstanceArraySymbol>() : nullptr)
            leaf = nested->elements().empty() ? nullptr : nested->elements().front();
        const auto* instance = leaf ? leaf->as_if<sv::InstanceSymbol>() : nullptr;
        if (instance && !instance->is_module() && array.range().lower() != 0)
            report(array.location, "unsupported: array of interface instances '" + std::string(array.get_array_name()) +
                                       "' has indices from " + std::to_string(array.range().lower()) +
                                       "; declare it with indices from 0");
        visit_default(array);
    }

    // Pull gates: a pullup or pulldown becomes a pull of a whole wire or tri net (or of a net
    // already pulled the same way); a pull of a select or of a net of another kind has no such form.
    void handle(const sv::PrimitiveInstanceSymbol& gate) {
        const std::string_view primitive = gate.primitive_name();
        if (primitive != "pullup" && primitive != "pulldown") return;
        const sv::NetKind same = primitive == "pullup" ? sv::NetKind::Tri1 : sv::NetKind::Tri0;
        for (const sv::Expression* terminal : gate.get_port_connections()) {
            if (!terminal) continue;
            const sv::Expression* expr = terminal;
            if (const auto* assign = expr->as_if<sv::AssignmentExpression>()) expr = &assign->left();
            const auto* named = expr->as_if<sv::NamedValueExpression>();
            const auto* net = named && named->symbol() ? named->symbol()->as_if<sv::NetSymbol>() : nullptr;
            const sv::NetKind kind = net ? net->net_kind() : sv::NetKind::Unknown;
            if (kind == sv::NetKind::Wire || kind == sv::NetKind::Tri || kind == same) continue;
            report(expr->source_range().start, "unsupported: " + std::string(primitive) +
                                                   " on anything but a whole wire or tri net");
        }
    }

    // DPI imports: an open packed dimension ("bit [] p") or an open array of elements that are
    // neither integral nor real has no C layout the generated glue can give (IEEE 1800 H.7.1,
    // H.12).
    void handle(const sv::SubroutineSymbol& subroutine) {
        if (subroutine.is_dpi_import())
            for (const sv::FormalArgumentSymbol* formal : subroutine.arguments())
                if (formal) check_dpi_formal(subroutine, *formal);
        visit_default(subroutine);
    }

    // Variables declared inside procedural blocks.
    void handle(const sv::VariableDeclStatement& statement) {
        const sv::LocalVariable& variable = statement.variable();
        if (variable.type) check(*variable.type, variable.name, variable.location, RealArrayUse::Plain);
        visit_default(statement);
    }

    // Procedural continuous assignments (assign / force and deassign / release inside a
    // process, IEEE 1800 10.6) have no counterpart in the generated model: refused rather than
    // dropped.
    void handle(const sv::ProceduralAssignStatement& statement) {
        report(statement.source_range().start, std::string("unsupported: procedural ") +
                                                   (statement.is_force() ? "force" : "assign") +
                                                   "; force and release values through VPI instead");
        visit_default(statement);
    }
    void handle(const sv::ProceduralDeassignStatement& statement) {
        report(statement.source_range().start, std::string("unsupported: procedural ") +
                                                   (statement.is_release() ? "release" : "deassign") +
                                                   "; force and release values through VPI instead");
        visit_default(statement);
    }

    // A ref formal bound to a member of an unpacked struct (IEEE 1800 13.5.2 allows it): the
    // struct is stored as one vector, so its member cannot be handed to the routine by
    // reference. Nor can an array whose dimensions run the other way than the formal's: the
    // routine would index the actual's storage from the wrong end.
    void handle(const sv::CallExpression& call) {
        if (const sv::SubroutineInfo* info = call.subroutine()) {
            const auto actuals = call.arguments();
            for (size_t i = 0; i < actuals.size() && i < info->arguments.size(); ++i) {
                const sv::SubroutineArgument& formal = info->arguments[i];
                if (formal.direction != sv::FormalDirection::Ref || !actuals[i]) continue;
                if (formal.type && runs_other_way(*formal.type, actuals[i]->type())) {
                    report(actuals[i]->source_range().start,
                           "unsupported: ref argument '" + std::string(formal.name) + "' of '" +
                               std::string(info->name) +
                               "' bound to an array whose dimensions run the other way; declare them alike");
                    continue;
                }
                if (!is_struct_member(*actuals[i])) continue;
                report(actuals[i]->source_range().start,
                       "unsupported: ref argument '" + std::string(formal.name) + "' of '" + std::string(info->name) +
                           "' bound to a member of an unpacked struct; pass a variable or an array element");
            }
        }
        visit_default(call);
    }

    // == and != of whole arrays of reals: the elements are kept as bit patterns, which differ
    // where the reals compare equal (0.0 and -0.0) or agree where they do not (NaN).
    void handle(const sv::BinaryExpression& binary) {
        const sv::BinaryOperator op = binary.op();
        const bool compare = op == sv::BinaryOperator::Equality || op == sv::BinaryOperator::Inequality ||
                             op == sv::BinaryOperator::CaseEquality || op == sv::BinaryOperator::CaseInequality;
        if (compare && is_real_array(binary.left().type()))
            report(binary.source_range().start,
                   "unsupported: comparison of whole arrays of real elements; compare the elements one by one");
        visit_default(binary);
    }

private:
    // An unpacked array (of any dimensions) whose elements are reals or shortreals.
    static bool is_real_array(const sv::Type& declared) {
        const sv::Type* type = &declared.get_canonical_type();
        if (!type->is_unpacked_array()) return false;
        while (type->is_unpacked_array() && type->get_array_element_type())
            type = &type->get_array_element_type()->get_canonical_type();
        return type->is_floating();
    }

    // An unpacked array (of any kind) whose elements are chandles.
    static bool is_chandle_array(const sv::Type& declared) {
        const sv::Type* type = &declared.get_canonical_type();
        if (!type->is_unpacked_array()) return false;
        while (type->is_unpacked_array() && type->get_array_element_type())
            type = &type->get_array_element_type()->get_canonical_type();
        return type->is_chandle();
    }

    // True when some unpacked dimension of one array ascends where the other's descends: a ref
    // formal then pairs the actual's elements from the other end (IEEE 1800 7.6).
    static bool runs_other_way(const sv::Type& formal, const sv::Type& actual) {
        const sv::Type* f = &formal.get_canonical_type();
        const sv::Type* a = &actual.get_canonical_type();
        while (f->is_fixed_size_unpacked_array() && a->is_fixed_size_unpacked_array()) {
            const sv::ConstantRange x = f->get_fixed_range();
            const sv::ConstantRange y = a->get_fixed_range();
            if (x.width() > 1 && (x.left < x.right) != (y.left < y.right)) return true;
            if (!f->get_array_element_type() || !a->get_array_element_type()) return false;
            f = &f->get_array_element_type()->get_canonical_type();
            a = &a->get_array_element_type()->get_canonical_type();
        }
        return false;
    }

    static bool is_struct_member(const sv::Expression& actual) {
        const auto* member = actual.as_if<sv::MemberAccessExpression>();
        if (!member || !member->field()) return false;
        const sv::Type& holder = member->value().type().get_canonical_type();
        return holder.is_unpacked_struct() || holder.is_unpacked_union();
    }

    void report(sv::SourceLocation location, std::string message) {
        const SourcePosition position = source_position(sources_, location);
        found_.push_back(UnstorableStruct{position.file, position.line, position.column, std::move(message)});
    }

    void check_dpi_formal(const sv::SubroutineSymbol& subroutine, const sv::FormalArgumentSymbol& formal) {
        const sv::Type* type = &formal.get_type().get_canonical_type();
        const auto* open = type->as_if<sv::DpiOpenArrayType>();
        if (!open) return;
        bool packed = false;
        for (; open; open = type->as_if<sv::DpiOpenArrayType>()) {
            packed = packed || open->is_packed();
            type = &open->element_type().get_canonical_type();
        }
        const std::string where = "DPI argument '" + std::string(formal.name) + "' of '" + std::string(subroutine.name) + "'";
        if (packed)
            report(formal.location, "unsupported: " + where + " has an open packed dimension; declare its packed width");
        else if (!type->is_integral() && !type->is_floating())
            report(formal.location, "unsupported: " + where + " is an open array of " + type->to_string() +
                                        " elements; open arrays must have integral or real elements");
    }

    // How a variable that is an array of reals comes by its values: elements written one by one,
    // initialisers, whole-array assignments and arguments passed by value are kept (as the
    // elements' bit patterns); a ref formal bound to the caller's array is not.
    enum class RealArrayUse { Plain, Reference };

    void check(const sv::Type& type, std::string_view name, sv::SourceLocation location, RealArrayUse use) {
        if (is_chandle_array(type)) {
            report(location, "unsupported: variable '" + std::string(name) + "' is an array of chandles (" +
                                 type.to_string() + "); chandles are kept in variables of their own");
            return;
        }
        const sv::Type& canonical = type.get_canonical_type();
        if (canonical.is_fixed_size_unpacked_array()) {
            const sv::Type* leaf = &canonical;
            while (leaf->is_fixed_size_unpacked_array() && leaf->get_array_element_type())
                leaf = &leaf->get_array_element_type()->get_canonical_type();
            if (leaf->is_floating() && use == RealArrayUse::Reference) {
                report(location, "unsupported: ref argument '" + std::string(name) + "' of " + leaf->to_string() +
                                     " elements; pass the array as an input, output or inout");
                return;
            }
        }
        const std::optional<Unstorable> member = unstorable_member(type);
        if (!member) return;
        report(location, "unsupported: struct variable '" + std::string(name) + "' has member '" + member->path +
                             "' of type " + member->type +
                             "; struct members must be integral, real, fixed-size arrays of them or such structs");
    }

    const sv::SourceManager* sources_;
    std::vector<UnstorableStruct> found_;
};

}  // namespace

std::vector<UnstorableStruct> find_unstorable_structs(sv::Compilation& compilation) {
    StructVisitor visitor(compilation.get_source_manager());
    visitor.visit(compilation.get_root());
    return visitor.take();
}

}  // namespace korvel::frontend
