/*
 * Turns libcrypto failures into CommandErrors whose text comes from the library's per-thread error
 * queue.
 */
#include "openssl_support.hpp"

#include <openssl/err.h>

#include "errors.hpp"

namespace korvel::protect {

std::string openssl_error_text() {
    const unsigned long code = ERR_get_error();
    // Left-over entries would otherwise be reported as the reason of a later, unrelated failure.
    ERR_clear_error();
    if (code == 0) {
        return "unknown error";
    }
    const char* reason = ERR_reason_error_string(code);
    return reason != nullptr ? reason : "unknown error";
}

void check_openssl(bool ok, const std::string& what) {
    if (!ok) {
        throw CommandError(what + ": " + openssl_error_text());
    }
}

}  // namespace korvel::protect
