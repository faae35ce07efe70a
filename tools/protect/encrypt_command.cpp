/*
 * Encrypts the marked part of a source file for one or more recipients and writes the result as an
 * envelope between the untouched header and trailer. The recipients are settled first, then the
 * cipher, the source and the public keys. One random session key encrypts the body once and is
 * wrapped separately with each recipient's key, so each of them can open the same data block. The
 * output is written last, so a failure in an earlier step leaves an existing output file as it
 * was.
 */
#include <filesystem>

#include <openssl/crypto.h>
#include <sys/stat.h>

#include "commands.hpp"
#include "data_cipher.hpp"
#include "envelope_writer.hpp"
#include "errors.hpp"
#include "marked_source.hpp"
#include "recipient_key.hpp"
#include "recipient_registry.hpp"
#include "staged_file.hpp"

namespace korvel::protect {
namespace fs = std::filesystem;
namespace {

struct Recipient {
    std::string key_file;
    std::string key_owner;
    std::string key_name;
};

// A session key, overwritten when it goes out of use.
struct SessionKey {
    Bytes bytes;
    // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
    // optimized away. The destructor also runs when an exception leaves run_encrypt.
    ~SessionKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// Lists the full path tried in each search directory, so the user can see where to put the key
// file.
std::string missing_key_message(const VendorRecipient& vendor) {
    std::string message = "Public key for '" + std::string(vendor.id) + "' not found. Searched:";
    for (const fs::path& directory : key_search_directories()) {
        message += "\n  " + (directory / public_key_file_name(vendor.key_owner, vendor.key_name)).string();
    }
    return message + "\nFor non-Korvel recipients, use --recipient-key with the vendor's public key file.";
}

// The custom recipients first, then the built-in ones named by id, paired by position.
std::vector<Recipient> recipients_of(const EncryptOptions& options) {
    // The three lists are copied because the options are const and the built-in recipients are
    // appended below.
    std::vector<std::string> keys = options.recipient_keys;
    std::vector<std::string> owners = options.recipient_owners;
    std::vector<std::string> names = options.recipient_names;
    for (const std::string& id : options.recipients) {
        const VendorRecipient* vendor = find_vendor_recipient(id);
        if (vendor == nullptr) {
            throw CommandError("Unknown recipient '" + id + "'. Known recipients: " + vendor_recipient_ids() +
                               "\nUse --recipient-key/--recipient-owner/--recipient-name for custom keys.");
        }
        const std::optional<fs::path> key = find_public_key(*vendor);
        if (!key) {
            throw CommandError(missing_key_message(*vendor));
        }
        keys.push_back(key->string());
        owners.emplace_back(vendor->key_owner);
        names.emplace_back(vendor->key_name);
    }
    // Only the key list is looked at, so an owner or name given without a key ends here and not in
    // the count check.
    if (keys.empty()) {
        throw UsageError("At least one --recipient or --recipient-key is required");
    }
    // A built-in recipient adds one entry to each list, so a difference can come only from the
    // custom options. Two custom keys with one owner plus one built-in recipient make 3 keys and 2
    // owners. Without this check the built-in owner would be paired with the second custom key.
    if (owners.size() != keys.size() || names.size() != keys.size()) {
        throw UsageError("--recipient-key, --recipient-owner, and --recipient-name must have the same count");
    }
    std::vector<Recipient> recipients;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        check_key_identity("Key owner", owners[i], false);
        check_key_identity("Key name", names[i], false);
        recipients.push_back({keys[i], owners[i], names[i]});
    }
    return recipients;
}

// Replaces the output file as a whole. A symbolic link is followed, and an existing file
// keeps its permissions.
void write_output(const std::string& output, const std::string& text) {
    std::error_code error;
    fs::path target = output;
    if (fs::is_symlink(target, error)) {
        // canonical needs the link's target to exist. For a dangling link it reports an error, and
        // target stays the path as given.
        if (fs::path resolved = fs::canonical(target, error); !error) {
            target = resolved;
        }
    }
    struct stat existing {};
    // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100640
    // becomes 0640. A missing output, or one that is not a regular file, takes the default mode.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                            ? existing.st_mode & 07777
                            : mode_under_umask(0666);
    StagedFile file(target, text, mode);
    file.commit(true);
}

}  // namespace

int run_encrypt(const EncryptOptions& options, std::ostream& out) {
    const std::vector<Recipient> recipients = recipients_of(options);
    const std::optional<DataCipher> cipher = cipher_of_data_method(options.data_method);
    if (!cipher) {
        throw UsageError("Unsupported data method '" + options.data_method + "'");
    }
    const MarkedSource source = MarkedSource::read(options.input);
    // All keys are loaded before the session key is drawn, in recipient order, so that keys[i]
    // belongs to recipients[i] in the loop below.
    std::vector<RecipientKey> keys;
    for (const Recipient& recipient : recipients) {
        keys.push_back(RecipientKey::load(recipient.key_file));
    }
    const SessionKey session_key{random_bytes(session_key_size(*cipher))};
    EncryptedData data = encrypt_data(*cipher, session_key.bytes, source.body);
    EnvelopeContent content;
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        content.key_blocks.push_back(
            {recipients[i].key_owner, recipients[i].key_name, keys[i].wrap(session_key.bytes)});
    }
    // The label is written as the user gave it: "aes256-gcm" is not changed to "aes-256-gcm".
    content.data_method = options.data_method;
    content.iv = std::move(data.iv);
    content.ciphertext = std::move(data.ciphertext);
    content.auth_tag = std::move(data.tag);
    // The compiler reads lines up to line feeds only: a header ending at another line boundary
    // gets a line feed, so that the envelope's region does not take in the header's last line.
    const bool needs_line_feed = !source.header.empty() && !source.header.ends_with('\n');
    // The envelope text already ends with a line feed, so the two added here leave two blank lines
    // before the trailer.
    write_output(options.output,
                 source.header + (needs_line_feed ? "\n" : "") + envelope_text(content) + "\n\n" + source.trailer);
    out << "Encrypted " << options.input << " -> " << options.output << " (" << recipients.size()
        << " recipient(s))\n";
    return 0;
}

}  // namespace korvel::protect
