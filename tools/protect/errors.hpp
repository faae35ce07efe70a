// The two kinds of failure of a korvel-protect command. Both end the program with a message
// on standard error; a usage error also shows the command's usage.
#pragma once

#include <stdexcept>

namespace korvel::protect {

// The command was run as asked but could not do its work (unreadable file, bad key, ...).
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options of the command do not fit together.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Exit status of a command error and of a usage error.
inline constexpr int command_error_status = 1;
inline constexpr int usage_error_status = 2;

}  // namespace korvel::protect
