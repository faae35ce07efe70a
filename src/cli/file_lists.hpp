#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace korvel::cli {

// A file list that cannot be used as one (it holds a NUL byte).
class FileListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The source list of a compile run: the positional sources in order, then the
// paths of each file list in order, each file once. A list that cannot be
// opened is reported on standard error and skipped; a list holding a NUL byte
// raises FileListError naming the list and the line.
std::vector<std::string> expand_file_lists(const std::vector<std::string>& file_lists,
                                           const std::vector<std::string>& sources);

}  // namespace korvel::cli
