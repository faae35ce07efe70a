/* DPI C code using the scope, user-data, caller and disable functions through
 * svdpi.h, compiled as C: the test calls these after setting the scene from C++. */
#include "svdpi.h"

/* Stores `data` under `key` in the current scope; 0, or -1 without a scope. */
int c_put_in_current_scope(void* key, void* data) { return svPutUserData(svGetScope(), key, data); }

/* The data under `key` in the scope of that name, or null. */
void* c_get_from_named_scope(const char* name, void* key) { return svGetUserData(svGetScopeFromName(name), key); }

/* Makes the scope of that name current; returns the name of the one before (or null). */
const char* c_switch_scope(const char* name) { return svGetNameFromScope(svSetScope(svGetScopeFromName(name))); }

const char* c_current_scope_name(void) { return svGetNameFromScope(svGetScope()); }

/* The caller's line, or -1 when unknown; the file through `file`. */
int c_caller_line(const char** file) {
    int line = -1;
    return svGetCallerInfo(file, &line) ? line : -1;
}

/* Whether the call is being disabled; acknowledges it when it is. */
int c_check_disabled(void) {
    const int disabled = svIsDisabledState();
    if (disabled) svAckDisabledState();
    return disabled;
}
