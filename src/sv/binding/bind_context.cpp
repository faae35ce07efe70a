/*
 * Records and finds the names the binder sees, and keeps what binding creates alive as long as its
 * environment. LocalScope answers from its own maps first and then asks its parent, so inner
 * declarations hide outer ones. Name text, parameter values and interned strings sit in deques,
 * whose elements stay in place as more are appended, so views and pointers to them remain valid.
 * BindEnvironment also caches integral types and destroys its arena objects.
 */
#include "sv/binding/bind_context.hpp"

#include "sv/binding/statement.hpp"

namespace korvel::sv {

BindEnvironment::~BindEnvironment() {
    // The arena releases memory without running destructors, so they are run here, newest first:
    // an object may still use those made before it.
    for (auto it = destructors_.rbegin(); it != destructors_.rend(); ++it) it->destroy(it->object);
}

LookupResult NameResolver::lookup_scoped(std::string_view, std::string_view, SourceLocation) const { return {}; }

LookupResult NameResolver::lookup_hierarchical(std::span<const std::string_view>, SourceLocation) const { return {}; }

const void* LocalScope::add_variable(std::string_view name, const Type& type, ValueSymbolKind kind,
                                     const Symbol* symbol) {
    Slot& slot = slots_.emplace_back(Slot{std::string(name)});
    LookupResult r;
    r.what = LookupResult::What::Value;
    r.symbol = symbol;
    r.name = slot.name;
    r.value_kind = kind;
    r.type = &type;
    // Without a symbol the slot's address is the identity, so two variables of the same name get
    // different keys. Declaring a name again replaces the map entry but keeps the old slot, and
    // keys already handed out stay distinct.
    r.key = symbol ? static_cast<const void*>(symbol) : static_cast<const void*>(&slot);
    names_[slot.name] = r;
    return r.key;
}

void LocalScope::add_parameter(std::string_view name, const Type& type, ConstantValue value) {
    Slot& slot = slots_.emplace_back(Slot{std::string(name)});
    LookupResult r;
    r.what = LookupResult::What::Value;
    r.name = slot.name;
    r.value_kind = ValueSymbolKind::Parameter;
    r.type = &type;
    r.value = &values_.emplace_back(std::move(value));
    r.is_const = true;
    r.key = &slot;
    names_[slot.name] = r;
}

void LocalScope::add_subroutine(const SubroutineInfo& info) {
    LookupResult r;
    r.what = LookupResult::What::Subroutine;
    r.name = info.name;
    r.symbol = info.symbol;
    // Only the address of info is kept, and r.name views its text, so info must outlive this
    // scope.
    r.subroutine = &info;
    names_[std::string(info.name)] = r;
}

void LocalScope::add_type(std::string_view name, const Type& type) {
    Slot& slot = slots_.emplace_back(Slot{std::string(name)});
    LookupResult r;
    r.what = LookupResult::What::Type;
    r.name = slot.name;
    r.type = &type;
    names_[slot.name] = r;
}

void LocalScope::add(std::string_view name, LookupResult result) {
    Slot& slot = slots_.emplace_back(Slot{std::string(name)});
    // Points the name at the scope's own copy, since the caller's view may be short-lived. A key
    // set by the caller is kept.
    result.name = slot.name;
    if (!result.key) result.key = result.symbol ? static_cast<const void*>(result.symbol) : &slot;
    names_[slot.name] = result;
}

void LocalScope::add_package(std::string_view name, const LocalScope& package) {
    packages_[std::string(name)] = &package;
}

LookupResult LocalScope::lookup(std::string_view name, SourceLocation location) const {
    auto it = names_.find(name);
    if (it != names_.end()) return it->second;
    return parent_ ? parent_->lookup(name, location) : LookupResult{};
}

LookupResult LocalScope::lookup_scoped(std::string_view package, std::string_view name,
                                       SourceLocation location) const {
    auto it = packages_.find(package);
    // The nearest package of that name decides: if it lacks the name, outer packages of the same
    // name are not tried.
    if (it != packages_.end()) return it->second->lookup(name, location);
    return parent_ ? parent_->lookup_scoped(package, name, location) : LookupResult{};
}

void LocalScope::add_hierarchical(std::string_view dotted_path, LookupResult result) {
    Slot& slot = slots_.emplace_back(Slot{std::string(dotted_path)});
    if (!result.key) result.key = result.symbol ? static_cast<const void*>(result.symbol) : &slot;
    result.hierarchical = true;
    hierarchical_[slot.name] = result;
}

LookupResult LocalScope::lookup_hierarchical(std::span<const std::string_view> path, SourceLocation location) const {
    std::string joined;
    for (std::string_view p : path) {
        if (!joined.empty()) joined += '.';
        joined += p;
    }
    auto it = hierarchical_.find(joined);
    if (it != hierarchical_.end()) {
        LookupResult r = it->second;
        // The entry is stored under the whole path, but the result carries the last element: "sig"
        // for "u_core.sig". It views the caller's text and lives no longer than that.
        r.name = path.empty() ? std::string_view() : path.back();
        return r;
    }
    return parent_ ? parent_->lookup_hierarchical(path, location) : LookupResult{};
}

const Type& BindEnvironment::integral(uint32_t width, bool is_signed, bool four_state) {
    // Done before the key is made, so widths 0 and 1 share one cache entry. A width of 8 gives the
    // range [7:0].
    if (width == 0) width = 1;
    auto key = std::make_tuple(width, is_signed, four_state);
    auto it = integral_cache_.find(key);
    if (it != integral_cache_.end()) return *it->second;
    ScalarKind kind = four_state ? ScalarKind::Logic : ScalarKind::Bit;
    const Type* t;
    if (width == 1)
        t = &types_.scalar(kind, is_signed);
    else
        t = &types_.vector(kind, ConstantRange{int32_t(width - 1), 0}, is_signed);
    integral_cache_.emplace(key, t);
    return *t;
}

// Equal texts are stored again, not shared, so interned views must be compared by content, not by
// address.
std::string_view BindEnvironment::intern(std::string_view text) { return strings_.emplace_back(text); }


// Creates an empty entry on first use. The key is the address of info, so the same description
// object has to be passed each time; references to entries survive later insertions.
BindEnvironment::BodyInfo& BindEnvironment::body_info(const SubroutineInfo& info) { return bodies_[&info]; }

}  // namespace korvel::sv
