// The process-wide DPI scope table, current scope, caller information and
// disable state, and the IEEE scope functions of user DPI C code.

#include "korvel/dpi/dpi_context_manager.hpp"

namespace korvel::dpi {

// Only the pointers are stored, and storing under an existing key replaces its data. The table has
// a mutex of its own, so user data does not contend with the manager's lock.
int DPIScope::put_user_data(void* key, void* data) {
    if (key == nullptr) return -1;
    const std::lock_guard lock(user_data_mutex);
    user_data[key] = data;
    return 0;
}

// Null means a null key, an unknown key or a stored null; the caller cannot tell these apart.
void* DPIScope::get_user_data(void* key) const {
    if (key == nullptr) return nullptr;
    const std::lock_guard lock(user_data_mutex);
    const auto it = user_data.find(key);
    return it == user_data.end() ? nullptr : it->second;
}

DPIContextManager& DPIContextManager::instance() {
    static DPIContextManager manager;
    return manager;
}

// The first registration of a name wins: a repeated call returns the existing scope and ignores
// its `parent`. The scope lives on the heap, so the returned pointer survives growth of the table
// and stays valid until clear_scopes or reset.
DPIScope* DPIContextManager::register_scope(const std::string& name, DPIScope* parent) {
    const std::lock_guard lock(mutex_);
    auto& slot = scopes_[name];
    if (!slot) slot = std::make_unique<DPIScope>(name, parent);
    return slot.get();
}

DPIScope* DPIContextManager::find_scope(const std::string& name) const {
    const std::lock_guard lock(mutex_);
    const auto it = scopes_.find(name);
    return it == scopes_.end() ? nullptr : it->second.get();
}

// The null test comes first because a std::string cannot be built from a null pointer.
DPIScope* DPIContextManager::get_scope_from_name(const char* name) const {
    return name == nullptr ? nullptr : find_scope(name);
}

// The text belongs to the scope and lives no longer than it does.
const char* DPIContextManager::get_name_from_scope(void* scope) const {
    return scope == nullptr ? nullptr : static_cast<DPIScope*>(scope)->name.c_str();
}

void DPIContextManager::clear_scopes() {
    const std::lock_guard lock(mutex_);
    // The stack and the current scope point into the table, so they are emptied along with it
    // under the same lock.
    scope_stack_.clear();
    current_scope_ = nullptr;
    scopes_.clear();
}

// A scope set explicitly takes precedence over the top of the call stack. The caller must hold
// mutex_.
void* DPIContextManager::effective_scope() const {
    if (current_scope_ != nullptr) return current_scope_;
    return scope_stack_.empty() ? nullptr : scope_stack_.back();
}

void* DPIContextManager::get_scope() const {
    const std::lock_guard lock(mutex_);
    return effective_scope();
}

// Returns the scope that was in effect, which may come from the stack. With A pushed, setting B
// returns A; setting null then returns B and makes A effective again.
void* DPIContextManager::set_scope(void* scope) {
    const std::lock_guard lock(mutex_);
    void* previous = effective_scope();
    current_scope_ = static_cast<DPIScope*>(scope);
    return previous;
}

void DPIContextManager::push_scope(void* scope) {
    const std::lock_guard lock(mutex_);
    scope_stack_.push_back(static_cast<DPIScope*>(scope));
    // A new call level starts without an override, so the pushed scope takes effect at once.
    current_scope_ = nullptr;
}

// Popping an empty stack does no harm. An override set before the matching push is not brought
// back; the new top of the stack applies.
void DPIContextManager::pop_scope() {
    const std::lock_guard lock(mutex_);
    if (!scope_stack_.empty()) scope_stack_.pop_back();
    current_scope_ = nullptr;
}

// The handle is cast without a lookup in the table, so it must point to a live DPIScope.
int DPIContextManager::put_user_data(void* scope, void* key, void* data) {
    if (scope == nullptr) return -1;
    return static_cast<DPIScope*>(scope)->put_user_data(key, data);
}

void* DPIContextManager::get_user_data(void* scope, void* key) const {
    if (scope == nullptr) return nullptr;
    return static_cast<DPIScope*>(scope)->get_user_data(key);
}

// Only the pointer to the file name is kept, so the text must stay alive until the information is
// replaced or cleared.
void DPIContextManager::set_caller_info(const char* file, int line) {
    const std::lock_guard lock(mutex_);
    caller_file_ = file;
    caller_line_ = line;
    caller_info_valid_ = true;
}

// Returns 0 and leaves both outputs untouched when no information is set; either output may be
// null if the caller does not want it.
int DPIContextManager::get_caller_info(const char** file, int* line) const {
    const std::lock_guard lock(mutex_);
    if (!caller_info_valid_) return 0;
    if (file != nullptr) *file = caller_file_;
    if (line != nullptr) *line = caller_line_;
    return 1;
}

void DPIContextManager::clear_caller_info() {
    const std::lock_guard lock(mutex_);
    caller_file_ = nullptr;
    caller_line_ = 0;
    caller_info_valid_ = false;
}

bool DPIContextManager::is_disabled_state() const {
    const std::lock_guard lock(mutex_);
    return disabled_;
}

void DPIContextManager::set_disabled_state(bool disabled) {
    const std::lock_guard lock(mutex_);
    disabled_ = disabled;
    // Leaving the disabled state drops the acknowledgement, so the next disable needs a new one.
    if (!disabled) disabled_acked_ = false;
}

void DPIContextManager::ack_disabled_state() {
    const std::lock_guard lock(mutex_);
    disabled_acked_ = true;
}

bool DPIContextManager::is_disabled_acked() const {
    const std::lock_guard lock(mutex_);
    return disabled_acked_;
}

// Does the work of clear_scopes and clear_caller_info under a single lock, so other threads never
// see a half-reset manager. Scope pointers handed out earlier become invalid.
void DPIContextManager::reset() {
    const std::lock_guard lock(mutex_);
    scope_stack_.clear();
    current_scope_ = nullptr;
    scopes_.clear();
    caller_file_ = nullptr;
    caller_line_ = 0;
    caller_info_valid_ = false;
    disabled_ = false;
    disabled_acked_ = false;
}

}  // namespace korvel::dpi

// ---- the IEEE functions, with C linkage for user DPI C code ----------------------------

using korvel::dpi::DPIContextManager;

extern "C" {

svScope svGetScope(void) { return DPIContextManager::instance().get_scope(); }

// The returned scope is meant to be passed back later to restore the previous one.
svScope svSetScope(const svScope scope) { return DPIContextManager::instance().set_scope(scope); }

const char* svGetNameFromScope(const svScope scope) { return DPIContextManager::instance().get_name_from_scope(scope); }

svScope svGetScopeFromName(const char* scopeName) {
    return DPIContextManager::instance().get_scope_from_name(scopeName);
}

int svPutUserData(const svScope scope, void* userKey, void* userData) {
    return DPIContextManager::instance().put_user_data(scope, userKey, userData);
}

void* svGetUserData(const svScope scope, void* userKey) {
    return DPIContextManager::instance().get_user_data(scope, userKey);
}

int svGetCallerInfo(const char** fileName, int* lineNumber) {
    return DPIContextManager::instance().get_caller_info(fileName, lineNumber);
}

int svIsDisabledState(void) { return DPIContextManager::instance().is_disabled_state() ? 1 : 0; }

void svAckDisabledState(void) { DPIContextManager::instance().ack_disabled_state(); }

}  // extern "C"
