// Classes (IEEE 1800 clause 8): class types, their properties, and parameterized classes with
// one specialization per distinct parameterization used.
//
// Usage:
//   const auto& cls = scope.find("Packet")->as<ClassTypeSymbol>();   // a class without parameters
//   cls.get_type();                       // the class handle type (a ClassType naming this symbol)
//   for (const Symbol* m : cls.members()) ...;   // properties (ClassProperty), methods
//                                        // (Subroutine), typedefs, parameters, nested classes
//   cls.base_class();                     // the class named by `extends` (null when none)
//   const auto& gen = scope.find("Fifo")->as<GenericClassDefSymbol>();   // `class Fifo #(...)`
//   gen.specializations();                // one ClassTypeSymbol per distinct parameter set used,
//                                        // in order of first use (`Fifo#(8) a; Fifo#(16) b;`: 2)
//   spec.generic_class() == &gen;         // a specialization knows its generic class
//   const Type* t = class_type_for(sym, name_syntax, scope, location);   // type lookups (`C`, `C#(8)`)
//   define_out_of_block_method(scope, syntax);   // `function void C::f(); ... endfunction`
// Constraints are parsed and skipped. A class is elaborated when it is declared (a specialization
// when it is first used); method bodies are bound on first use like other subroutines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sv/symbols/scope.hpp"
#include "sv/symbols/value_symbol.hpp"

namespace korvel::sv {

class ClassType;
class Type;
class GenericClassDefSymbol;

enum class ClassVisibility : uint8_t { Public, Local, Protected };

// A data member of a class (`int count;`, `static rand bit [7:0] b;`).
class ClassPropertySymbol final : public VariableSymbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ClassProperty; }
    ClassPropertySymbol(std::string_view name, SourceLocation location, VariableLifetime lifetime)
        : VariableSymbol(SymbolKind::ClassProperty, name, location, lifetime) {}

    bool is_static() const { return lifetime() == VariableLifetime::Static; }
    bool is_rand() const { return rand_; }
    ClassVisibility visibility() const { return visibility_; }

    void set_rand(bool value) { rand_ = value; }
    void set_visibility(ClassVisibility value) { visibility_ = value; }

private:
    bool rand_ = false;
    ClassVisibility visibility_ = ClassVisibility::Public;
};

// A class, or one specialization of a parameterized class.
class ClassTypeSymbol final : public Symbol, public Scope {
public:
    using Symbol::get_parent_scope;
    static bool is_kind(SymbolKind k) { return k == SymbolKind::ClassType; }
    ClassTypeSymbol(CompilationBase& compilation, std::string_view name, SourceLocation location);

    // The handle type of this class (unique per class and specialization).
    const ClassType& get_type() const { return *type_; }
    // The parameterized class this is a specialization of (null for a plain class).
    const GenericClassDefSymbol* generic_class() const { return generic_; }
    bool is_interface_class() const { return interface_; }
    bool is_virtual() const { return virtual_; }
    // The class named by `extends` (resolved on first use; null when none or not a class).
    const ClassTypeSymbol* base_class() const;
    // The class parameters (ParameterSymbol / TypeParameterSymbol) in declaration order.
    std::span<const Symbol* const> parameters() const { return parameters_; }

    // ---- building ----
    void set_generic_class(const GenericClassDefSymbol* generic) { generic_ = generic; }
    void set_flags(bool is_interface, bool is_virtual) {
        interface_ = is_interface;
        virtual_ = is_virtual;
    }
    void add_parameter(const Symbol& parameter) { parameters_.push_back(&parameter); }

private:
    const ClassType* type_;
    const GenericClassDefSymbol* generic_ = nullptr;
    bool interface_ = false;
    bool virtual_ = false;
    std::vector<const Symbol*> parameters_;
    mutable bool base_resolved_ = false;
    mutable const ClassTypeSymbol* base_ = nullptr;
};

// `class C #(parameter int W = 8, type T = logic) ...`: the declaration, from which one
// ClassTypeSymbol is elaborated per distinct set of parameter values.
class GenericClassDefSymbol final : public Symbol {
public:
    static bool is_kind(SymbolKind k) { return k == SymbolKind::GenericClassDef; }
    GenericClassDefSymbol(std::string_view name, SourceLocation location) : Symbol(SymbolKind::GenericClassDef, name, location) {}

    // Specializations in order of first use.
    std::span<const ClassTypeSymbol* const> specializations() const { return specializations_; }
    // The specialization for the parameter value assignment `assignments` (a
    // ParameterValueAssignment syntax, or null for the defaults), whose values are evaluated in
    // `context` from `location`. Equal parameter values give the same specialization.
    const ClassTypeSymbol& get_specialization(const SyntaxNode* assignments, const Scope& context,
                                              LookupLocation location) const;

    // `function void C::f(); ... endfunction` written outside the class: applied to every
    // specialization (those made later included).
    void add_out_of_block_method(std::string_view method, const SyntaxNode& definition) const;
    struct OutOfBlockMethod {
        std::string_view name;
        const SyntaxNode* definition;
    };
    std::span<const OutOfBlockMethod> out_of_block_methods() const { return out_of_block_; }

private:
    struct Entry {
        std::string key;
        const ClassTypeSymbol* symbol;
    };
    mutable std::vector<OutOfBlockMethod> out_of_block_;
    mutable std::vector<const ClassTypeSymbol*> specializations_;
    mutable std::vector<Entry> entries_;
    mutable uint32_t elaborating_ = 0;
};

// Declares the class written by `syntax` (a ClassDeclaration) as a member of `scope`: a
// ClassTypeSymbol with its members, or a GenericClassDefSymbol when it has parameters.
void declare_class(Scope& scope, const SyntaxNode& syntax);

// When `syntax` is a FunctionDeclaration/TaskDeclaration named `C::name` for a class C visible
// from `scope`, gives the body to the method `name` declared by C's prototype and returns true;
// false when it is not the definition of a class method.
bool define_out_of_block_method(const Scope& scope, const SyntaxNode& syntax);

// The type a name that found `symbol` stands for when it names a class: the class type, or
// the specialization selected by the parameters written in `name_syntax` (a ClassName
// `C#(8)`; defaults otherwise). Null when `symbol` is not a class.
const Type* class_type_for(const Symbol& symbol, const SyntaxNode* name_syntax, const Scope& scope,
                           LookupLocation location);

}  // namespace korvel::sv
