/*
 * Supplies the version string, which is fixed at build time.
 */
#include "cli/version.hpp"

namespace korvel::cli {

std::string version_text() { return "Korvel 1.6.0"; }

}  // namespace korvel::cli
