// The commands of korvel-protect. Each writes its normal output to `out`, returns the exit
// status and throws CommandError or UsageError on failure.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace korvel::protect {

struct EncryptOptions {
    std::string input;
    std::string output;
    std::vector<std::string> recipients;
    std::vector<std::string> recipient_keys;
    std::vector<std::string> recipient_owners;
    std::vector<std::string> recipient_names;
    std::string data_method = "aes-256-gcm";
};

struct KeygenOptions {
    std::string key_owner;
    std::string key_name;
    std::string output_dir = ".";
    bool force = false;
};

int run_encrypt(const EncryptOptions& options, std::ostream& out);
int run_keygen(const KeygenOptions& options, std::ostream& out);
int run_validate(const std::string& path, std::ostream& out);
int run_info(const std::string& path, std::ostream& out);
int run_list_recipients(std::ostream& out);

}  // namespace korvel::protect
