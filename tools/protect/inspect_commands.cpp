/*
 * Reports on the envelope of an encrypted file without decrypting it. Each command reads the whole
 * file into memory, hands the text to keyword lookups and prints what they return to the given
 * stream; the return value is the exit status. Only run_validate judges the content, with status 1
 * for missing fields, while run_info shows whatever it finds and returns 0. An unreadable file
 * ends either command with the CommandError of read_file.
 */
#include "commands.hpp"
#include "envelope_inspector.hpp"
#include "file_text.hpp"

namespace korvel::protect {
namespace {

void print_list(std::ostream& out, const std::string& title, const std::vector<std::string>& values) {
    if (values.empty()) {
        return;
    }
    out << title << " (" << values.size() << "):\n";
    for (const std::string& value : values) {
        out << "  - " << value << "\n";
    }
}

// Prints nothing when the directive is absent, so a line missing from the info output means the
// field was not found.
void print_first(std::ostream& out, const std::string& title, const std::string& text, std::string_view keyword,
                 bool quoted) {
    if (const std::optional<std::string> value = first_directive_value(text, keyword, quoted)) {
        out << title << ": " << *value << "\n";
    }
}

}  // namespace

int run_validate(const std::string& path, std::ostream& out) {
    const std::vector<std::string_view> missing = missing_envelope_keywords(read_file(path, "file"));
    if (missing.empty()) {
        out << "VALID: All required envelope fields present.\n";
        return 0;
    }
    out << "INVALID: Missing required fields: ";
    for (std::size_t i = 0; i < missing.size(); ++i) {
        out << (i == 0 ? "" : ", ") << missing[i];
    }
    out << "\n";
    return 1;
}

int run_info(const std::string& path, std::ostream& out) {
    const std::string text = read_file(path, "file");
    print_first(out, "Version", text, "version", false);
    print_first(out, "Encrypt Agent", text, "encrypt_agent", true);
    print_first(out, "Data Method", text, "data_method", true);
    print_list(out, "Key Owners", directive_values(text, "key_keyowner", true));
    print_list(out, "Key Names", directive_values(text, "key_keyname", true));
    print_first(out, "IV", text, "iv", true);
    return 0;
}

}  // namespace korvel::protect
