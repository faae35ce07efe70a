// DPI scopes and the VPI handles of module, interface and program instances.

#include "korvel/dpi/vpi_dpi_interop.hpp"

#include <string>

#include "korvel/dpi/dpi_context_manager.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {
namespace {

// Null until initialize_vpi_dpi_interop has run and again after a reset. The conversion functions
// at the end of the namespace test it and return null while it is empty.
std::unique_ptr<VpiDpiInterop> g_vpi_dpi_interop;

}  // namespace

bool VpiDpiInterop::initialize(VpiHandleContext* ctx) {
    if (ctx == nullptr || !ctx->initialized) return false;
    handle_context = ctx;
    initialized = true;
    return true;
}

// Uses handle_context unchecked, so callers test initialized first.
bool VpiDpiInterop::is_instance(VpiObject* handle) const {
    const int type = handle_context->get_property(vpiType, handle);
    return type == vpiModule || type == vpiInterface || type == vpiProgram;
}

VpiObject* VpiDpiInterop::scope_to_handle(void* scope) const {
    if (scope == nullptr || !initialized) return nullptr;
    const char* name = dpi::DPIContextManager::instance().get_name_from_scope(scope);
    VpiObject* handle = handle_context->handle_by_name(name, nullptr);
    // A name can resolve to something other than an instance, such as a variable; that gives null
    // rather than a handle of the wrong kind.
    return handle != nullptr && is_instance(handle) ? handle : nullptr;
}

void* VpiDpiInterop::handle_to_scope(VpiObject* handle) const {
    if (handle == nullptr || !initialized || !is_instance(handle)) return nullptr;
    const char* name = handle_context->get_str_property(vpiFullName, handle);
    // The short name is used only when the full hierarchical name is missing or empty.
    if (name == nullptr || *name == '\0') name = handle_context->get_str_property(vpiName, handle);
    if (name == nullptr || *name == '\0') return nullptr;
    return dpi::DPIContextManager::instance().register_scope(name, nullptr);
}

VpiObject* VpiDpiInterop::handle_by_name_from_scope(const char* name) const {
    return handle_by_name_from_scope(name, dpi::DPIContextManager::instance().get_scope());
}

VpiObject* VpiDpiInterop::handle_by_name_from_scope(const char* name, void* scope) const {
    if (name == nullptr || scope == nullptr || !initialized) return nullptr;
    const char* scope_name = dpi::DPIContextManager::instance().get_name_from_scope(scope);
    if (scope_name == nullptr || *scope_name == '\0') return nullptr;
    // The result is looked up as an absolute path: scope "top.u1" and name "r" give "top.u1.r".
    const std::string full = std::string(scope_name) + "." + name;
    return handle_context->handle_by_name(full.c_str(), nullptr);
}

bool initialize_vpi_dpi_interop(VpiHandleContext* ctx) {
    if (ctx == nullptr) return false;
    // A null context has returned by now and left the current object in place. Any other context
    // replaces it, even if initialize then returns false, and pointers obtained earlier from
    // get_vpi_dpi_interop dangle.
    g_vpi_dpi_interop = std::make_unique<VpiDpiInterop>();
    return g_vpi_dpi_interop->initialize(ctx);
}

VpiDpiInterop* get_vpi_dpi_interop() { return g_vpi_dpi_interop.get(); }

void reset_vpi_dpi_interop() { g_vpi_dpi_interop.reset(); }

VpiObject* svScopeToVpiHandle(void* scope) {
    return g_vpi_dpi_interop ? g_vpi_dpi_interop->scope_to_handle(scope) : nullptr;
}

void* vpiHandleToSvScope(VpiObject* handle) {
    return g_vpi_dpi_interop ? g_vpi_dpi_interop->handle_to_scope(handle) : nullptr;
}

}  // namespace korvel::vpi
