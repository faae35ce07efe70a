/*
 * Builds the CLI11 validators that the command line options attach to their values. Each one wraps
 * a function that returns an empty string to accept a value or the error text to refuse it. The
 * lambdas capture what they need by copy, because they run long after the building function has
 * returned.
 */
#include "cli/option_checks.hpp"

#include <array>
#include <string_view>

#include "crypto/broker_client.hpp"

namespace korvel::cli {

namespace {

// The strict size test demands text before the ending and keeps the start position from wrapping:
// "a.sv" is compared from position 1, while ".sv" alone fails.
bool has_ending_after_text(const std::string& value, std::string_view ending) {
    return value.size() > ending.size() && value.compare(value.size() - ending.size(), ending.size(), ending) == 0;
}

// Accepts numbers at or above zero, or above zero when `allow_zero` is false.
CLI::Validator number_check(bool allow_zero, const char* name) {
    const std::string kind = allow_zero ? "a non-negative number" : "a positive number";
    return CLI::Validator(
        [allow_zero, kind](std::string& value) -> std::string {
            double number = 0.0;
            if (!CLI::detail::lexical_cast(value, number)) {
                return "Value " + value + " is not a number";
            }
            // Zero is the only value on which the two kinds differ: "0" passes with `allow_zero`
            // and is refused without it, while "-1" fails both.
            if (number < 0.0 || (!allow_zero && number == 0.0)) {
                return "Value " + value + " is not " + kind;
            }
            return {};
        },
        name, name);
}

}  // namespace

// The comparison is case-sensitive: "top.sv" matches, "TOP.SV" does not.
bool looks_like_source_file(const std::string& value) {
    static constexpr std::array<std::string_view, 4> endings{".sv", ".vh", ".v", ".h"};
    for (std::string_view ending : endings) {
        if (has_ending_after_text(value, ending)) {
            return true;
        }
    }
    return false;
}

// The message must not be empty, because an empty result means that the value is accepted.
CLI::Validator not_source_file_check(const std::string& message) {
    return CLI::Validator(
        [message](std::string& value) { return looks_like_source_file(value) ? message : std::string{}; },
        "", "NOT_SOURCE_FILE");
}

CLI::Validator define_check() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // The whole value is tested, including any text after "=": "WIDTH=8" passes, while
            // "FILE=a.sv" and "rtl/top" are refused.
            if (looks_like_source_file(value) || value.find_first_of("/\\") != std::string::npos) {
                return "Value looks like a file path - did you forget the define name?";
            }
            return {};
        },
        "", "DEFINE");
}

CLI::Validator https_url_check() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            // An empty value is accepted before the URL test is reached.
            if (value.empty() || crypto::BrokerClient::is_https_url(value)) return {};
            return "Broker URL must start with https:// (the API key and session keys must not travel in clear text)";
        },
        "", "HTTPS_URL");
}

// Only a value of length zero is refused; a single blank passes.
CLI::Validator non_empty_check() {
    return CLI::Validator(
        [](std::string& value) { return value.empty() ? std::string("the value must not be empty") : std::string{}; },
        "", "NON_EMPTY");
}

CLI::Validator positive_number_check() { return number_check(false, "POSITIVE"); }

CLI::Validator non_negative_number_check() { return number_check(true, "NONNEGATIVE"); }

}  // namespace korvel::cli
