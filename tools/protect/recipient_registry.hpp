// The recipients korvel-protect knows by a short id, and where their public keys are found.
// No public key ships with the tool: a recipient can be used once its key file is installed
// in one of the key directories.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::protect {

struct VendorRecipient {
    std::string_view id;
    std::string_view key_owner;
    std::string_view key_name;
    std::string_view notes;
};

// The built-in recipients in listing order. The first is Korvel's own key owner, the one the
// compiler decrypts for.
inline constexpr std::array<VendorRecipient, 6> VENDOR_REGISTRY{{
    {"korvel", "Halvoren", "Korvel-RSA-2026-01", "Korvel's own key"},
    {"vivado", "Xilinx", "xilinxt_2019_11", "AMD/Xilinx Vivado"},
    {"questa", "Mentor Graphics Corporation", "MGC-VERIF-SIM-RSA-2", "Siemens Questa"},
    {"quartus", "Altera Corporation", "Altera-Quartus-RSA-1", "Intel Quartus"},
    {"vcs", "Synopsys", "SNPS-VCS-RSA-2", "Synopsys VCS"},
    {"xcelium", "Cadence Design Systems.", "CDS-RSA-KEY-VER-1", "Cadence Xcelium"},
}};

// The registry row of an id, or null.
const VendorRecipient* find_vendor_recipient(std::string_view id);

// The registry's ids in order, joined by ", ".
std::string vendor_recipient_ids();

// "<owner>_<name>_public.pem" and "<owner>_<name>_private.pem".
std::string public_key_file_name(std::string_view key_owner, std::string_view key_name);
std::string private_key_file_name(std::string_view key_owner, std::string_view key_name);

// The directories searched for built-in recipients' public keys, in order, as normalised
// absolute paths: "ieee1735" beside the program's directory, "ieee1735" two levels above it
// (the repository's, for a program in a build tree), and the user's ".korvel/ieee1735".
std::vector<std::filesystem::path> key_search_directories();

// The first existing regular file named after the recipient's key in the key directories.
std::optional<std::filesystem::path> find_public_key(const VendorRecipient& recipient);

// Throws CommandError when an owner or key name cannot be written into an envelope (empty, or
// holding a double quote or a control character) or, for `file_name_part`, into a file name
// (holding "/").
void check_key_identity(std::string_view what, std::string_view value, bool file_name_part);

}  // namespace korvel::protect
