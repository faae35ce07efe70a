#pragma once
// Between DPI scopes and VPI handles: a DPI scope named like a module,
// interface or program instance maps to that instance's VPI handle, and a
// handle of such an instance to the scope of its full name. A host that wants
// this binds one VpiHandleContext; nothing in a built simulator does so.

#include <memory>

#include "korvel/vpi/vpi_handle_context.hpp"

namespace korvel::vpi {

class VpiDpiInterop {
public:
    // Binds `ctx` when it is non-null and initialised; otherwise false and no change.
    bool initialize(VpiHandleContext* ctx);

    // The handle of the scope's instance, or null (no binding, null scope, or a
    // name that reaches no module, interface or program).
    VpiObject* scope_to_handle(void* scope) const;
    // The scope of the instance's full name (registered when new), or null for a
    // handle that is no module, interface or program.
    void* handle_to_scope(VpiObject* handle) const;
    // The handle of `name` below the effective current DPI scope, or null.
    VpiObject* handle_by_name_from_scope(const char* name) const;
    VpiObject* handle_by_name_from_scope(const char* name, void* scope) const;

    bool initialized = false;
    VpiHandleContext* handle_context = nullptr;

private:
    bool is_instance(VpiObject* handle) const;
};

// Replaces the global instance with a new one and binds `ctx` when it is
// initialised (true); a null `ctx` changes nothing (false).
bool initialize_vpi_dpi_interop(VpiHandleContext* ctx);
VpiDpiInterop* get_vpi_dpi_interop();
void reset_vpi_dpi_interop();

VpiObject* svScopeToVpiHandle(void* scope);
void* vpiHandleToSvScope(VpiObject* handle);

}  // namespace korvel::vpi
