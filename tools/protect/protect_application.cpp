/*
 * Builds the command line and runs at most one subcommand per call. The constructor registers the
 * subcommands and binds their options to members of the object, so parsing writes straight into
 * the values that run_chosen hands to the matching command function. run() goes through parsing,
 * choosing and running in that order, and turns UsageError and CommandError into a message on err
 * and an exit status; other exceptions pass to the caller. Subcommands are told apart by comparing
 * the pointers app_ returned at registration.
 */
#include "protect_application.hpp"

#include "data_cipher.hpp"
#include "errors.hpp"

namespace korvel::protect {
namespace {

constexpr const char* encrypt_description =
    "Encrypt a SystemVerilog file with IEEE 1735 protection.\n\n"
    "The region to encrypt lies between a line `pragma protect begin and a line `pragma protect end;\n"
    "the rest of the file stays in clear text. Recipients are named either by a known id with\n"
    "--recipient (its public key must be installed, see list-recipients) or by a public key file\n"
    "with --recipient-key together with --recipient-owner and --recipient-name, paired by position.";

// A repeatable option that takes one value per occurrence and keeps them in order.
CLI::Option* add_repeatable(CLI::App* command, const std::string& name, std::vector<std::string>& values,
                            const std::string& help) {
    // A vector option would otherwise take several values after one flag. Here "--recipient a
    // --recipient b" gives two values in order, and a further word after the first value is not
    // swallowed.
    return command->add_option(name, values, help)->allow_extra_args(false)->type_size(1);
}

std::vector<std::string> data_method_labels() {
    std::vector<std::string> labels;
    for (const DataMethod& method : data_methods) {
        labels.emplace_back(method.label);
    }
    return labels;
}

}  // namespace

ProtectApplication::ProtectApplication() : app_("korvel-protect - IEEE 1735 source protection for Korvel") {
    app_.name("korvel-protect");
    app_.set_version_flag("--version", std::string("korvel-protect, version ") + KORVEL_PROTECT_VERSION);
    // No subcommand is allowed too: the parse then succeeds and run_chosen falls through to
    // printing the help with status 0.
    app_.require_subcommand(0, 1);
    add_encrypt();
    add_keygen();
    add_inspect_commands();
}

void ProtectApplication::add_encrypt() {
    encrypt_ = app_.add_subcommand("encrypt", "Encrypt a SystemVerilog file with IEEE 1735 protection");
    encrypt_->footer(encrypt_description);
    encrypt_->add_option("--input", encrypt_options_.input, "Input .sv file")->required();
    encrypt_->add_option("--output", encrypt_options_.output, "Output .svp file")->required();
    add_repeatable(encrypt_, "--recipient", encrypt_options_.recipients,
                   "Vendor shorthand (e.g. korvel, vivado, questa)");
    add_repeatable(encrypt_, "--recipient-key", encrypt_options_.recipient_keys,
                   "Public key PEM files (for custom keys)");
    add_repeatable(encrypt_, "--recipient-owner", encrypt_options_.recipient_owners,
                   "Key owner names (paired with --recipient-key)");
    add_repeatable(encrypt_, "--recipient-name", encrypt_options_.recipient_names,
                   "Key names (paired with --recipient-key)");
    // IsMember refuses an unknown label during parsing, so it ends as a usage error.
    // capture_default_str puts the value the member holds at this moment into the help as the
    // default.
    encrypt_->add_option("--data-method", encrypt_options_.data_method, "Encryption method")
        ->check(CLI::IsMember(data_method_labels()))
        ->capture_default_str();
}

void ProtectApplication::add_keygen() {
    keygen_ = app_.add_subcommand("keygen", "Generate an RSA-2048 key pair for a key owner and key name");
    keygen_->add_option("--key-owner", keygen_options_.key_owner, "Key owner identifier")->required();
    keygen_->add_option("--key-name", keygen_options_.key_name, "Key name identifier")->required();
    keygen_->add_option("--output-dir", keygen_options_.output_dir, "Output directory for PEM files")
        ->capture_default_str();
    keygen_->add_flag("--force", keygen_options_.force, "Replace existing key files");
}

void ProtectApplication::add_inspect_commands() {
    validate_ = app_.add_subcommand("validate", "Validate an encrypted file's envelope structure without decrypting");
    validate_->add_option("file", validate_file_, "Encrypted file")->required();
    info_ = app_.add_subcommand("info", "Show the envelope metadata of an encrypted file");
    info_->add_option("file", info_file_, "Encrypted file")->required();
    list_recipients_ = app_.add_subcommand("list-recipients", "Show the known recipient identifiers");
}

// Also used after a failed parse, where it gives the subcommand reached before the error, or null
// if there was none.
CLI::App* ProtectApplication::chosen_command() {
    const std::vector<CLI::App*> chosen = app_.get_subcommands();
    return chosen.empty() ? nullptr : chosen.front();
}

int ProtectApplication::run_chosen(std::ostream& out) {
    const CLI::App* command = chosen_command();
    if (command == encrypt_) {
        return run_encrypt(encrypt_options_, out);
    }
    if (command == keygen_) {
        return run_keygen(keygen_options_, out);
    }
    if (command == validate_) {
        return run_validate(validate_file_, out);
    }
    if (command == info_) {
        return run_info(info_file_, out);
    }
    if (command == list_recipients_) {
        return run_list_recipients(out);
    }
    out << app_.help();
    return 0;
}

int ProtectApplication::run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App* usage_of = &app_;
    // Two levels are needed: a UsageError thrown from a handler of the inner try is caught by the
    // outer one, but would not be caught by a sibling handler.
    try {
        try {
            app_.parse(argc, argv);
        } catch (const CLI::Success& done) {
            // Help and version requests arrive as CLI::Success, which derives from ParseError and
            // so must be caught first; exit prints their text and gives status 0.
            return app_.exit(done, out, err);
        } catch (const CLI::ParseError& error) {
            // The usage shown follows the command being typed: encrypt without --input prints the
            // help of encrypt, an unknown first word that of the whole program.
            if (CLI::App* command = chosen_command()) {
                usage_of = command;
            }
            throw UsageError(error.what());
        }
        // Set before the command runs, so that a UsageError it raises shows its own usage.
        usage_of = chosen_command() != nullptr ? chosen_command() : &app_;
        const int status = run_chosen(out);
        out.flush();
        return status;
    } catch (const UsageError& error) {
        // Output already written goes out before the error text, which keeps the order when both
        // streams share a terminal.
        out.flush();
        // help() puts the prefix before the subcommand's name, giving "korvel-protect encrypt";
        // the top-level app prints its own name without one.
        const std::string prefix = usage_of == &app_ ? "" : app_.get_name();
        err << "Error: " << error.what() << "\n\n" << usage_of->help(prefix) << std::flush;
        return usage_error_status;
    } catch (const CommandError& error) {
        out.flush();
        err << "Error: " << error.what() << std::endl;
        return command_error_status;
    }
}

}  // namespace korvel::protect
