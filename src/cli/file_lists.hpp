#pragma once

#include <string>
#include <vector>

namespace korvel::cli {

// The source list of a compile run: the positional sources in order, then the
// paths of each file list in order. A list that cannot be opened is reported
// on standard error and skipped.
std::vector<std::string> expand_file_lists(const std::vector<std::string>& file_lists,
                                           const std::vector<std::string>& sources);

}  // namespace korvel::cli
