#pragma once
// The context side of the DPI (IEEE 1800 clause 35.5.3 and Annex H): scopes
// (an svScope is the address of a DPIScope), user data attached to scopes, the
// caller information and the disable protocol, kept by one process-wide
// manager. The IEEE-named functions (svGetScope, svSetScope, ...) have C
// linkage, declared by "korvel/dpi/svdpi.h", and are reachable here under the
// dpi namespace too.
//
// Threads: one mutex guards the manager's tables and state; each scope has its
// own mutex for its user data, so user-data calls on different scopes do not
// contend. No operation holds both kinds at once.

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "korvel/dpi/svdpi.h"

namespace korvel::dpi {

struct DPIScope {
    DPIScope(std::string scope_name, DPIScope* parent_scope) : name(std::move(scope_name)), parent(parent_scope) {}

    // -1 for a null key, else 0; a later value under the same key replaces the earlier.
    int put_user_data(void* key, void* data);
    // The value stored under `key`, or null.
    void* get_user_data(void* key) const;

    const std::string name;  // never changes, so it is read without a lock
    DPIScope* parent;        // recorded, not consulted
    mutable std::mutex user_data_mutex;
    std::unordered_map<void*, void*> user_data;
};

class DPIContextManager {
public:
    // The single manager, built on first use.
    static DPIContextManager& instance();

    DPIContextManager(const DPIContextManager&) = delete;
    DPIContextManager& operator=(const DPIContextManager&) = delete;

    // The scope of that name, made (with `parent`) when there is none; an
    // existing scope keeps its parent.
    DPIScope* register_scope(const std::string& name, DPIScope* parent);
    DPIScope* find_scope(const std::string& name) const;
    DPIScope* get_scope_from_name(const char* name) const;
    const char* get_name_from_scope(void* scope) const;
    // Destroys every scope; the current scope and the scope stack are cleared
    // too, so no destroyed scope stays reachable.
    void clear_scopes();

    // The effective current scope: the one set by set_scope, else the top of the
    // scope stack, else null.
    void* get_scope() const;
    // Returns the effective current scope, then makes `scope` current.
    void* set_scope(void* scope);
    void push_scope(void* scope);
    void pop_scope();

    int put_user_data(void* scope, void* key, void* data);
    void* get_user_data(void* scope, void* key) const;

    void set_caller_info(const char* file, int line);
    // 1 and the stored file and line (each only through a non-null pointer)
    // when they are valid; else 0 and the outputs untouched.
    int get_caller_info(const char** file, int* line) const;
    void clear_caller_info();

    bool is_disabled_state() const;
    // Setting false also clears the acknowledgement.
    void set_disabled_state(bool disabled);
    void ack_disabled_state();
    bool is_disabled_acked() const;

    // Back to the state after construction: no scopes, empty stack, no current
    // scope, no caller information, not disabled.
    void reset();

private:
    DPIContextManager() = default;
    void* effective_scope() const;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::unique_ptr<DPIScope>> scopes_;
    std::deque<DPIScope*> scope_stack_;
    DPIScope* current_scope_ = nullptr;
    const char* caller_file_ = nullptr;
    int caller_line_ = 0;
    bool caller_info_valid_ = false;
    bool disabled_ = false;
    bool disabled_acked_ = false;
};

// The IEEE functions, under the dpi namespace as well.
using ::svAckDisabledState;
using ::svGetCallerInfo;
using ::svGetNameFromScope;
using ::svGetScope;
using ::svGetScopeFromName;
using ::svGetUserData;
using ::svIsDisabledState;
using ::svPutUserData;
using ::svSetScope;

}  // namespace korvel::dpi
