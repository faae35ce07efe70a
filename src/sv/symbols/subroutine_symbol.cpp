/*
 * Holds the parts of a subroutine symbol that need the compilation: the return type and the bound
 * body, both worked out on first request and cached in mutable fields, and the hooks through which
 * a builder attaches arguments and the return variable.
 */
#include "sv/symbols/subroutine_symbol.hpp"

#include "sv/symbols/compilation_base.hpp"

namespace korvel::sv {

SubroutineSymbol::SubroutineSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location,
                                   SubroutineKind kind, VariableLifetime default_lifetime)
    : Symbol(SymbolKind::Subroutine, name, location),
      Scope(compilation, *this),
      kind_(kind),
      lifetime_(default_lifetime) {}

const Type& SubroutineSymbol::get_return_type() const {
    if (return_type_) return *return_type_;
    CompilationBase& comp = compilation();
    if (kind_ == SubroutineKind::Task) {
        return_type_ = &comp.types().void_type();
    } else if (return_var_) {
        return_type_ = &return_var_->get_type();
    } else if (return_type_syntax_) {
        // The lookup starts just before the subroutine in its parent scope, so the parent pointer
        // is dereferenced here and the symbol has to be a scope member already.
        return_type_ = &comp.get_type(return_type_syntax_, nullptr, *get_parent_scope(), LookupLocation::before(*this));
    } else {
        return_type_ = &comp.types().logic_type();
    }
    return *return_type_;
}

void SubroutineSymbol::add_argument(FormalArgumentSymbol& argument) {
    add_member(argument);
    arguments_.push_back(&argument);
}

void SubroutineSymbol::set_return_value_var(VariableSymbol& var) {
    // Found by name inside the body; not a redeclaration of anything.
    add_unnamed_member(var);
    rebind_name(var.name, var);
    return_var_ = &var;
}

const Statement* SubroutineSymbol::get_body() const {
    if (!body_bound_) {
        // Set before binding, so a request that comes back here while the body is being bound
        // returns the still null body_ instead of binding again.
        body_bound_ = true;
        if (!is_dpi_import()) body_ = compilation().bind_subroutine_body(*this);
    }
    return body_;
}

const PackageSymbol* SubroutineSymbol::declared_in_package() const {
    const Scope* parent = get_parent_scope();
    if (parent && parent->as_symbol().kind == SymbolKind::Package) return &parent->as_symbol().as<PackageSymbol>();
    return nullptr;
}

}  // namespace korvel::sv
