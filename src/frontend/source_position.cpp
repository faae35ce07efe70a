/*
 * Turns a source location into a file name, line and column by asking the source manager for each
 * part.
 */
#include "frontend/source_position.hpp"

#include "sv/source/source_manager.hpp"

namespace korvel::frontend {

SourcePosition source_position(const sv::SourceManager* sources, sv::SourceLocation location) {
    SourcePosition position;
    // Returning early keeps the struct's default values.
    if (!sources || !location.valid()) return position;
    position.file = std::string(sources->get_file_name(location));
    position.line = sources->get_line_number(location);
    position.column = sources->get_column_number(location);
    return position;
}

}  // namespace korvel::frontend
