/*
 * Looks up built-in recipients, derives key file names and finds installed public keys.
 * find_public_key tries the recipient's file name in one search directory after another, and the
 * earliest match wins. The directories are worked out afresh on each call from the program's
 * location and the user's home. The file name functions do not check their input, so names that
 * come from a user must pass check_key_identity first.
 */
#include "recipient_registry.hpp"

#include <algorithm>
#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "errors.hpp"

namespace korvel::protect {
namespace fs = std::filesystem;
namespace {

// An unset or empty HOME falls back to the password database; an empty result makes
// key_search_directories leave the home directory out.
fs::path home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

// Owner "Xilinx" and key name "xilinxt_2019_11" with "_public.pem" give
// "Xilinx_xilinxt_2019_11_public.pem"; spaces in an owner are kept.
std::string key_file_name(std::string_view key_owner, std::string_view key_name, std::string_view suffix) {
    std::string name(key_owner);
    name += '_';
    name += key_name;
    name += suffix;
    return name;
}

}  // namespace

// The match is exact and case-sensitive. The pointer refers to the constant registry, so it stays
// valid and must not be freed.
const VendorRecipient* find_vendor_recipient(std::string_view id) {
    const auto found = std::find_if(VENDOR_REGISTRY.begin(), VENDOR_REGISTRY.end(),
                                    [&](const VendorRecipient& recipient) { return recipient.id == id; });
    return found == VENDOR_REGISTRY.end() ? nullptr : &*found;
}

std::string vendor_recipient_ids() {
    std::string ids;
    for (const VendorRecipient& recipient : VENDOR_REGISTRY) {
        ids += ids.empty() ? "" : ", ";
        ids += recipient.id;
    }
    return ids;
}

std::string public_key_file_name(std::string_view key_owner, std::string_view key_name) {
    return key_file_name(key_owner, key_name, "_public.pem");
}

std::string private_key_file_name(std::string_view key_owner, std::string_view key_name) {
    return key_file_name(key_owner, key_name, "_private.pem");
}

std::vector<fs::path> key_search_directories() {
    std::error_code error;
    const fs::path program_directory = fs::read_symlink("/proc/self/exe", error).parent_path();
    std::vector<fs::path> candidates;
    if (!error) {
        // A program at /opt/korvel/bin/korvel-protect gives /opt/korvel/ieee1735 here and
        // /opt/ieee1735 from the next line.
        candidates.push_back(program_directory / ".." / "ieee1735");
        candidates.push_back(program_directory / ".." / ".." / "ieee1735");
    }
    if (const fs::path home = home_directory(); !home.empty()) {
        candidates.push_back(home / ".korvel" / "ieee1735");
    }
    std::vector<fs::path> directories;
    for (const fs::path& candidate : candidates) {
        const fs::path normal = fs::absolute(candidate, error).lexically_normal();
        // Different candidates can normalise to the same path: for a program in /bin both relative
        // ones become /ieee1735. The first keeps its place in the order.
        if (!error && std::find(directories.begin(), directories.end(), normal) == directories.end()) {
            directories.push_back(normal);
        }
    }
    return directories;
}

std::optional<fs::path> find_public_key(const VendorRecipient& recipient) {
    const std::string name = public_key_file_name(recipient.key_owner, recipient.key_name);
    for (const fs::path& directory : key_search_directories()) {
        std::error_code error;
        // A missing or unreadable directory gives false rather than an exception, so the search
        // moves on to the next one.
        if (fs::is_regular_file(directory / name, error)) {
            return directory / name;
        }
    }
    return std::nullopt;
}

void check_key_identity(std::string_view what, std::string_view value, bool file_name_part) {
    if (value.empty()) {
        throw CommandError(std::string(what) + " must not be empty");
    }
    const bool bad_character = std::any_of(value.begin(), value.end(), [](char c) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would compare as -61, below 0x20, and
        // non-ASCII names would be refused.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || c == '"';
    });
    if (bad_character) {
        throw CommandError(std::string(what) + " must not hold double quotes or control characters");
    }
    if (file_name_part && value.find('/') != std::string_view::npos) {
        throw CommandError(std::string(what) + " '" + std::string(value) + "' must not hold '/'");
    }
}

}  // namespace korvel::protect
