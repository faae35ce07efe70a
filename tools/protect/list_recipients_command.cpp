#include <iomanip>

#include "commands.hpp"
#include "recipient_registry.hpp"

namespace korvel::protect {
namespace {

void print_row(std::ostream& out, std::string_view id, std::string_view owner, std::string_view name,
               std::string_view notes) {
    out << std::left << std::setw(12) << id << ' ' << std::setw(35) << owner << ' ' << std::setw(25) << name << ' '
        << notes << "\n";
}

}  // namespace

// Lists the built-in recipients whose public key is installed, then names those that cannot
// be used yet and where their keys would be looked for.
int run_list_recipients(std::ostream& out) {
    out << "Known Vendor Recipients:\n";
    print_row(out, "Vendor", "Key Owner", "Key Name", "Notes");
    out << std::string(90, '-') << "\n";
    std::string missing;
    for (const VendorRecipient& recipient : VENDOR_REGISTRY) {
        if (find_public_key(recipient)) {
            print_row(out, recipient.id, recipient.key_owner, recipient.key_name, recipient.notes);
        } else {
            missing += missing.empty() ? "" : ", ";
            missing += recipient.id;
        }
    }
    if (missing.empty()) {
        return 0;
    }
    out << "\nNot configured (no public key installed): " << missing << "\n"
        << "A recipient's public key is looked for as <key owner>_<key name>_public.pem in:\n";
    for (const std::filesystem::path& directory : key_search_directories()) {
        out << "  " << directory.string() << "\n";
    }
    return 0;
}

}  // namespace korvel::protect
