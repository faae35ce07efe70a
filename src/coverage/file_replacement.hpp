#pragma once
// Replacing a file's whole content so that readers never see a half-written
// file: the text goes to a temporary file in the same folder, which is then
// renamed over the target.

#include <string>

namespace korvel::coverage {

// Throws std::runtime_error "Cannot open output file: <path>" when the
// temporary file cannot be created, and "Cannot write output file: <path>"
// (with the system's reason) when writing or renaming it fails. On failure the
// target is left as it was and no temporary file remains. A new file gets the
// usual permissions (0666 less the umask); a replaced one keeps its own.
void replace_file_contents(const std::string& path, const std::string& content);

}  // namespace korvel::coverage
