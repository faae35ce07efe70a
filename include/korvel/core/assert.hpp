#pragma once

// KORVEL_ASSERT(condition, message): states an invariant of the code, a condition
// that no input can make false unless the code itself is wrong. (Bad input is
// reported as an error where it is found, never asserted.)
//
// Builds with internal checks (KORVEL_CHECKS=1: debug builds and builds with the
// tests) evaluate the condition; when it is false they print
//   "<file>:<line>: internal error: assertion '<condition>' failed: <message>"
// on standard error and abort. Release builds (KORVEL_CHECKS undefined or 0)
// evaluate neither the condition nor the message: both are only compiled, so
// they cost nothing and must have no effect the program relies on.
//
// `message` is anything a std::string_view can be made from (a literal or a
// std::string built on the spot).

#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef KORVEL_CHECKS
#define KORVEL_CHECKS 0
#endif

namespace korvel::core {

[[noreturn]] inline void assertion_failed(const char* file, int line, const char* condition,
                                          std::string_view message) {
    std::fprintf(stderr, "%s:%d: internal error: assertion '%s' failed: %.*s\n", file, line, condition,
                 static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::abort();
}

}  // namespace korvel::core

#if KORVEL_CHECKS
#define KORVEL_ASSERT(condition, message) \
    ((condition) ? static_cast<void>(0) : ::korvel::core::assertion_failed(__FILE__, __LINE__, #condition, (message)))
#else
#define KORVEL_ASSERT(condition, message) \
    (static_cast<void>(sizeof(!(condition))), static_cast<void>(sizeof(std::string_view(message))))
#endif
