/*
 * Creates a key pair and writes it as two PEM files in the output directory. Names and existing
 * files are checked before the directory is created or a key generated. Both files are staged
 * before either is committed, so the private key is not put in place until the public file has
 * been staged as well.
 */
#include <filesystem>

#include <unistd.h>

#include "commands.hpp"
#include "errors.hpp"
#include "key_pair.hpp"
#include "recipient_registry.hpp"
#include "staged_file.hpp"

namespace korvel::protect {
namespace fs = std::filesystem;

int run_keygen(const KeygenOptions& options, std::ostream& out) {
    check_key_identity("Key owner", options.key_owner, true);
    check_key_identity("Key name", options.key_name, true);
    const fs::path directory = options.output_dir;
    const fs::path private_path = directory / private_key_file_name(options.key_owner, options.key_name);
    const fs::path public_path = directory / public_key_file_name(options.key_owner, options.key_name);
    for (const fs::path& path : {private_path, public_path}) {
        std::error_code error;
        // symlink_status does not follow links, so a dangling link counts as existing too, as does
        // a path whose status cannot be read.
        if (!options.force && fs::symlink_status(path, error).type() != fs::file_type::not_found) {
            throw CommandError("Key file " + path.string() + " already exists; use --force to replace it");
        }
    }
    std::error_code error;
    fs::create_directories(directory, error);
    // create_directories also returns false for a directory that already exists, so only the error
    // code tells a failure.
    if (error) {
        throw CommandError("Cannot create directory " + directory.string() + ": " + error.message());
    }
    const KeyPair pair = KeyPair::generate();
    StagedFile private_file(private_path, pair.private_pem(), 0600);
    StagedFile public_file(public_path, pair.public_pem(), mode_under_umask(0644));
    private_file.commit(options.force);
    try {
        public_file.commit(options.force);
    } catch (const CommandError&) {
        // Leave no half pair behind.
        ::unlink(private_path.c_str());
        throw;
    }
    out << "Generated keypair:\n"
        << "  Private: " << private_path.string() << "\n"
        << "  Public:  " << public_path.string() << "\n";
    return 0;
}

}  // namespace korvel::protect
