#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// True when the value has at least one character before one of the endings
// ".sv" or ".vh", or before ".v" or ".h": such a value is most likely a
// source file that ended up where an option value was expected.
bool looks_like_source_file(const std::string& value);

// Checks for option values that must not be source files; each rejects with
// the message that names the likely mistake. An empty value always passes.
CLI::Validator not_source_file_check(const std::string& message);
// For `-D`: also rejects values that contain a slash or a backslash.
CLI::Validator define_check();

// For `--broker-url`: an empty value (no broker) or an https:// URL with a host. Any other
// scheme would send the bearer key and receive session keys in clear text.
CLI::Validator https_url_check();

// Rejects an empty value.
CLI::Validator non_empty_check();

// Number checks with plain messages ("Value 0 is not a positive number").
CLI::Validator positive_number_check();
CLI::Validator non_negative_number_check();

}  // namespace korvel::cli
