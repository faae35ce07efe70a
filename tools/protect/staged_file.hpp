// A file written whole beside its destination and then renamed into place, so that a reader
// never sees a partial file and a failed command leaves the destination as it was.
#pragma once

#include <filesystem>
#include <string_view>

#include <sys/types.h>

namespace korvel::protect {

class StagedFile {
public:
    // Creates a fresh temporary file in the destination's directory, exclusively and with
    // `mode` from the start, writes `content` and flushes it to disk. Throws CommandError.
    StagedFile(std::filesystem::path destination, std::string_view content, mode_t mode);
    // Removes the temporary file unless it was committed.
    ~StagedFile();

    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Renames the temporary file to the destination. With `replace` false an existing
    // destination is left alone and the commit fails with CommandError.
    void commit(bool replace);

    const std::filesystem::path& destination() const { return destination_; }

private:
    std::filesystem::path destination_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// The mode a newly created file gets from `mode` under the process's umask.
mode_t mode_under_umask(mode_t mode);

}  // namespace korvel::protect
