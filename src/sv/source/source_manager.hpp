// SourceManager: owns every source buffer (files, texts, macro expansions) of a compilation.
//
// Usage:
//   SourceManager sm;
//   sm.add_user_directory("rtl/include");                 // searched by `include after the includer's dir
//   std::string err;
//   auto id = sm.load_file("rtl/top.sv", &err);          // std::nullopt + message on failure
//   BufferId t = sm.assign_text("snippet.sv", "module m; endmodule");
//   sm.get_file_name(loc); sm.get_line_number(loc); sm.get_column_number(loc);
//
// Locations inside macro expansions (is_macro_location) report file/line/column of the outermost
// usage site of the macro; get_spelling_location() gives where the text was written (the macro
// body or the argument), get_expansion_location() the usage one level up. `line directives are
// recorded with add_line_directive and change what get_file_name/get_line_number report for the
// rest of that buffer. Buffer texts never move: string_views into them live as long as the manager.
// Not copyable; movable. Not thread-safe (one compilation per thread).
#pragma once

#include "sv/source/source_location.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvel::sv {

class SourceManager {
public:
    SourceManager();
    ~SourceManager();
    SourceManager(const SourceManager&) = delete;
    SourceManager& operator=(const SourceManager&) = delete;
    SourceManager(SourceManager&&) noexcept;
    SourceManager& operator=(SourceManager&&) noexcept;

    // ---- include directories ----
    // Registers a user include directory; false (nothing stored) unless it is an existing directory.
    bool add_user_directory(const std::filesystem::path& dir);
    const std::vector<std::filesystem::path>& user_directories() const { return user_dirs_; }

    // ---- buffers ----
    // Reads a file into a new buffer named by the path as given. On failure returns nullopt and,
    // when `error` is not null, stores a message ("no such file", "is a directory", ...).
    std::optional<BufferId> load_file(const std::filesystem::path& path, std::string* error = nullptr,
                                      SourceLocation included_from = {});
    // A buffer holding `text`, named `name` (used as its file name in messages).
    BufferId assign_text(std::string_view name, std::string text, SourceLocation included_from = {});
    // Finds the file an `include names: absolute paths as given; otherwise the directory of the
    // including buffer (file buffers only), then each user directory in order, then (text buffers
    // only) the working directory. `system` (<file> form) skips the includer's directory.
    std::optional<std::filesystem::path> find_include(std::string_view name, BufferId includer,
                                                      bool system = false) const;

    size_t buffer_count() const { return buffers_.size(); }
    bool is_file_buffer(BufferId id) const;               // loaded from disk
    std::string_view get_buffer_text(BufferId id) const;  // "" for unknown/expansion ids
    std::string_view get_buffer_name(BufferId id) const;  // as given, ignoring `line
    // Location of the `include directive that pulled this buffer in (invalid for top-level buffers).
    SourceLocation get_included_from(BufferId id) const;
    bool is_included(BufferId id) const { return get_included_from(id).valid(); }
    // The include chain of a buffer: the location of each `include that led to it, innermost first.
    std::vector<SourceLocation> get_include_stack(BufferId id) const;

    // ---- positions (all report the outermost macro usage site for expanded locations) ----
    std::string_view get_file_name(SourceLocation loc) const;  // honours `line; "" for invalid
    uint32_t get_line_number(SourceLocation loc) const;        // 1-based, honours `line; 0 invalid
    uint32_t get_column_number(SourceLocation loc) const;      // 1-based byte column; 0 invalid
    uint32_t get_raw_line_number(SourceLocation loc) const;    // physical line, ignoring `line
    // The text of the physical line holding a file location, without its line terminator.
    std::string_view get_line_text(SourceLocation loc) const;

    // ---- `line ----
    // From the line after `directive_loc` on, that buffer reports `line_number` (for that next
    // line) and `file_name`. `level` is stored but does not affect the include stack.
    void add_line_directive(SourceLocation directive_loc, uint32_t line_number, std::string file_name,
                            int level);

    // ---- macro expansions ----
    // Creates an expansion id: a location {id, off} stands for text spelled at {spelling, off}
    // (spelling may itself be an expansion id or invalid) that was produced by using macro
    // `macro_name` at `usage` (the macro usage range). `is_argument` marks text of a macro argument.
    BufferId add_expansion(BufferId spelling, SourceRange usage, std::string_view macro_name,
                           bool is_argument);
    bool is_macro_location(SourceLocation loc) const;
    bool is_macro_argument(SourceLocation loc) const;
    // The usage site one level up (the macro usage's start) for an expanded location; else loc.
    SourceLocation get_expansion_location(SourceLocation loc) const;
    SourceRange get_expansion_range(SourceLocation loc) const;
    // The outermost usage site: a location in a real buffer (or invalid).
    SourceLocation get_fully_expanded_location(SourceLocation loc) const;
    // Where the text was written (a real buffer): follows spelling links of expansion ids.
    SourceLocation get_spelling_location(SourceLocation loc) const;
    // One step of spelling: {spelling id, off} of an expansion id; loc itself otherwise.
    SourceLocation get_immediate_spelling_location(SourceLocation loc) const;
    std::string_view get_macro_name(SourceLocation loc) const;  // "" unless expanded

private:
    struct LineDirective {
        uint32_t offset;       // first byte the directive applies to
        uint32_t raw_line;     // physical line number of that byte
        uint32_t line_number;  // line number it reports
        std::string file_name;
    };
    struct Buffer {
        std::string name;
        std::shared_ptr<const std::string> text;
        std::vector<uint32_t> line_starts;
        SourceLocation included_from;
        bool is_file = false;
        std::filesystem::path directory;
        std::vector<LineDirective> line_directives;
    };
    struct Expansion {
        BufferId spelling;
        SourceRange usage;
        std::string_view macro_name;  // interned in macro_names_
        bool is_argument = false;
    };

    static constexpr uint32_t expansion_bit = 0x80000000u;
    const Buffer* buffer(BufferId id) const;
    const Expansion* expansion(BufferId id) const;
    BufferId add_buffer(std::string name, std::shared_ptr<const std::string> text, SourceLocation included_from,
                        bool is_file, std::filesystem::path directory);
    const LineDirective* line_directive_for(const Buffer& buf, uint32_t offset) const;

    std::vector<std::filesystem::path> user_dirs_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
    std::vector<Expansion> expansions_;
    std::unordered_map<std::string, std::shared_ptr<const std::string>> file_cache_;
    std::unordered_set<std::string> macro_names_;
};

}  // namespace korvel::sv
