/*
 * Turns compact source locations into text, file names, lines and columns, both for plain buffers
 * and for text produced by macros. The id in a location selects one of two tables: with
 * expansion_bit set it indexes expansions_, otherwise it indexes buffers_ shifted by one. Position
 * queries first climb from an expansion to its outermost usage site, then binary-search the line
 * starts computed when the buffer was added. `line directives sit in a per-buffer list sorted by
 * offset and are applied on top of the physical line. Files and in-memory texts enter through the
 * same path, but file texts are also cached and shared.
 */
#include "sv/source/source_manager.hpp"

#include "sv/source/source_file_reader.hpp"

#include <algorithm>
#include <system_error>

namespace korvel::sv {

namespace fs = std::filesystem;

namespace {

// Returns the offset of the first byte of each line, in ascending order. Entry 0 is pushed even
// for empty text, so a buffer has at least one line and the searches below find a line for offset
// 0.
std::vector<uint32_t> compute_line_starts(std::string_view text) {
    std::vector<uint32_t> starts;
    starts.reserve(text.size() / 32 + 1);
    starts.push_back(0);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\n') {
            starts.push_back(uint32_t(i + 1));
        } else if (c == '\r') {
            // A CR LF pair is one terminator: skipping the LF here avoids a second entry. For
            // "a\r\nb" the CR is at 1, i moves to 2 and 3 is pushed, giving {0, 3}.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            starts.push_back(uint32_t(i + 1));
        }
    }
    return starts;
}

}  // namespace

SourceManager::SourceManager() = default;
SourceManager::~SourceManager() = default;
SourceManager::SourceManager(SourceManager&&) noexcept = default;
SourceManager& SourceManager::operator=(SourceManager&&) noexcept = default;

bool SourceManager::add_user_directory(const fs::path& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return false;
    user_dirs_.push_back(dir);
    return true;
}

// Ids are handed out as the table size after the push, so the first buffer gets 1 and buffer()
// subtracts one again. Value 0 therefore belongs to no buffer.
BufferId SourceManager::add_buffer(std::string name, std::shared_ptr<const std::string> text,
                                   SourceLocation included_from, bool is_file, fs::path directory) {
    auto buf = std::make_unique<Buffer>();
    buf->name = std::move(name);
    // Must run before text is moved from on the next line.
    buf->line_starts = compute_line_starts(*text);
    buf->text = std::move(text);
    buf->included_from = included_from;
    buf->is_file = is_file;
    buf->directory = std::move(directory);
    buffers_.push_back(std::move(buf));
    return BufferId{uint32_t(buffers_.size())};
}

// Each successful call makes a new buffer with its own id and include location, even for a file
// loaded before; only the text is shared through file_cache_.
std::optional<BufferId> SourceManager::load_file(const fs::path& path, std::string* error,
                                                 SourceLocation included_from) {
    auto fail = [&](std::string msg) -> std::optional<BufferId> {
        if (error) *error = std::move(msg);
        return std::nullopt;
    };
    // The cache key is the path as spelled, so two spellings of one file are read and stored
    // separately.
    std::string key = path.string();
    std::shared_ptr<const std::string> text;
    if (auto it = file_cache_.find(key); it != file_cache_.end()) {
        text = it->second;
    } else {
        SourceFileText read = read_source_file(path);
        // A failed read returns before the cache is touched, so a later call tries the disk again.
        if (!read.text) return fail(std::move(read.error));
        text = std::make_shared<const std::string>(std::move(*read.text));
        file_cache_.emplace(key, text);
    }
    return add_buffer(key, std::move(text), included_from, true, path.parent_path());
}

BufferId SourceManager::assign_text(std::string_view name, std::string text, SourceLocation included_from) {
    return add_buffer(std::string(name), std::make_shared<const std::string>(std::move(text)), included_from,
                      false, {});
}

std::optional<fs::path> SourceManager::find_include(std::string_view name, BufferId includer, bool system) const {
    // Passing an error code keeps the filesystem queries from throwing; the probes report through
    // their return value instead.
    std::error_code ec;
    fs::path p{std::string(name)};
    auto usable = [&](const fs::path& candidate) {
        return fs::exists(candidate, ec) && !fs::is_directory(candidate, ec);
    };
    // An absolute path is tried once and does not fall through to the directory search.
    if (p.is_absolute()) {
        if (usable(p)) return p;
        return std::nullopt;
    }
    // The includer of an expanded location is the buffer holding the usage site.
    BufferId real = get_fully_expanded_location(SourceLocation(includer, 0)).buffer;
    const Buffer* buf = buffer(real);
    if (!system && buf && buf->is_file) {
        // The directory is empty when the file was loaded by a bare name such as "top.sv"; the
        // candidate is then the name itself, relative to the working directory.
        fs::path candidate = buf->directory.empty() ? p : buf->directory / p;
        if (usable(candidate)) return candidate;
    }
    for (const auto& dir : user_dirs_) {
        fs::path candidate = dir / p;
        if (usable(candidate)) return candidate;
    }
    // Reached for text buffers and unknown includers, which have no directory of their own. It
    // applies to the system form too.
    if (!buf || !buf->is_file) {
        if (usable(p)) return p;
    }
    return std::nullopt;
}

// Returns null for invalid ids, expansion ids and ids past the end, which lets the public getters
// answer with an empty value. Buffers are held by pointer, so the result stays valid when buffers_
// grows.
const SourceManager::Buffer* SourceManager::buffer(BufferId id) const {
    if (!id.valid() || (id.value & expansion_bit)) return nullptr;
    size_t index = id.value - 1;
    return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

// The result points into a vector of values, so it must not be kept across add_expansion, which
// may reallocate.
const SourceManager::Expansion* SourceManager::expansion(BufferId id) const {
    if (!(id.value & expansion_bit)) return nullptr;
    size_t index = id.value & ~expansion_bit;
    return index < expansions_.size() ? &expansions_[index] : nullptr;
}

bool SourceManager::is_file_buffer(BufferId id) const {
    const Buffer* b = buffer(id);
    return b && b->is_file;
}

std::string_view SourceManager::get_buffer_text(BufferId id) const {
    const Buffer* b = buffer(id);
    return b ? std::string_view(*b->text) : std::string_view();
}

std::string_view SourceManager::get_buffer_name(BufferId id) const {
    const Buffer* b = buffer(id);
    return b ? std::string_view(b->name) : std::string_view();
}

SourceLocation SourceManager::get_included_from(BufferId id) const {
    const Buffer* b = buffer(id);
    return b ? b->included_from : SourceLocation();
}

std::vector<SourceLocation> SourceManager::get_include_stack(BufferId id) const {
    std::vector<SourceLocation> stack;
    // An expansion id is first replaced by the buffer where the macro was used, since include
    // links exist on buffers only.
    BufferId current = get_fully_expanded_location(SourceLocation(id, 0)).buffer;
    // Bounded by the number of buffers so that a malformed chain cannot loop.
    for (size_t guard = 0; guard <= buffers_.size(); ++guard) {
        const Buffer* b = buffer(current);
        if (!b || !b->included_from.valid()) break;
        SourceLocation from = get_fully_expanded_location(b->included_from);
        stack.push_back(from);
        current = from.buffer;
    }
    return stack;
}

// Finds the last directive whose offset is not greater than the given one, or null when the offset
// lies before the first. upper_bound lands one past that entry.
const SourceManager::LineDirective* SourceManager::line_directive_for(const Buffer& buf, uint32_t offset) const {
    const auto& dirs = buf.line_directives;
    auto it = std::upper_bound(dirs.begin(), dirs.end(), offset,
                               [](uint32_t off, const LineDirective& d) { return off < d.offset; });
    if (it == dirs.begin()) return nullptr;
    return &*(it - 1);
}

// The count of line starts not greater than the offset is the 1-based line. With starts {0, 3},
// offset 2 gives 1 and offset 3 gives 2. An unknown buffer gives 0.
uint32_t SourceManager::get_raw_line_number(SourceLocation loc) const {
    loc = get_fully_expanded_location(loc);
    const Buffer* b = buffer(loc.buffer);
    if (!b) return 0;
    auto it = std::upper_bound(b->line_starts.begin(), b->line_starts.end(), loc.offset);
    return uint32_t(it - b->line_starts.begin());
}

std::string_view SourceManager::get_file_name(SourceLocation loc) const {
    loc = get_fully_expanded_location(loc);
    const Buffer* b = buffer(loc.buffer);
    if (!b) return {};
    if (const LineDirective* d = line_directive_for(*b, loc.offset)) return d->file_name;
    return b->name;
}

uint32_t SourceManager::get_line_number(SourceLocation loc) const {
    loc = get_fully_expanded_location(loc);
    const Buffer* b = buffer(loc.buffer);
    if (!b) return 0;
    uint32_t raw = get_raw_line_number(loc);
    if (const LineDirective* d = line_directive_for(*b, loc.offset)) return d->line_number + (raw - d->raw_line);
    return raw;
}

uint32_t SourceManager::get_column_number(SourceLocation loc) const {
    loc = get_fully_expanded_location(loc);
    const Buffer* b = buffer(loc.buffer);
    if (!b) return 0;
    uint32_t line = get_raw_line_number(loc);
    return loc.offset - b->line_starts[line - 1] + 1;
}

std::string_view SourceManager::get_line_text(SourceLocation loc) const {
    // The location is not expanded first, so one inside a macro expansion yields empty text.
    const Buffer* b = buffer(loc.buffer);
    if (!b) return {};
    uint32_t line = get_raw_line_number(loc);
    if (line == 0) return {};
    std::string_view text = *b->text;
    size_t start = b->line_starts[line - 1];
    size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    return text.substr(start, end - start);
}

void SourceManager::add_line_directive(SourceLocation directive_loc, uint32_t line_number, std::string file_name,
                                       int level) {
    (void)level;
    directive_loc = get_fully_expanded_location(directive_loc);
    if (!directive_loc.valid() || directive_loc.buffer.value & expansion_bit) return;
    Buffer& b = *buffers_[directive_loc.buffer.value - 1];
    auto it = std::upper_bound(b.line_starts.begin(), b.line_starts.end(), directive_loc.offset);
    uint32_t raw_line = uint32_t(it - b.line_starts.begin());
    // The directive applies from the start of the next physical line.
    uint32_t offset = raw_line < b.line_starts.size() ? b.line_starts[raw_line] : uint32_t(b.text->size());
    LineDirective d{offset, raw_line + 1, line_number, std::move(file_name)};
    // upper_bound keeps the list sorted, as line_directive_for requires, and puts a directive
    // after others with the same offset, so the latest one added wins.
    auto pos = std::upper_bound(b.line_directives.begin(), b.line_directives.end(), offset,
                                [](uint32_t off, const LineDirective& x) { return off < x.offset; });
    b.line_directives.insert(pos, std::move(d));
}

BufferId SourceManager::add_expansion(BufferId spelling, SourceRange usage, std::string_view macro_name,
                                      bool is_argument) {
    std::string_view name;
    // Consecutive expansions of the same macro reuse the interned name without building a string
    // for the set lookup.
    if (!expansions_.empty() && expansions_.back().macro_name == macro_name) {
        name = expansions_.back().macro_name;
    } else {
        auto it = macro_names_.find(std::string(macro_name));
        if (it == macro_names_.end()) it = macro_names_.emplace(macro_name).first;
        // The view points into a node of macro_names_; unordered_set nodes keep their address on
        // rehash, so stored views survive later insertions.
        name = *it;
    }
    expansions_.push_back(Expansion{spelling, usage, name, is_argument});
    // Index 0 is usable here because the bit alone makes the value nonzero: the first expansion is
    // 0x80000000.
    return BufferId{uint32_t(expansions_.size() - 1) | expansion_bit};
}

bool SourceManager::is_macro_location(SourceLocation loc) const { return expansion(loc.buffer) != nullptr; }

bool SourceManager::is_macro_argument(SourceLocation loc) const {
    const Expansion* e = expansion(loc.buffer);
    return e && e->is_argument;
}

SourceLocation SourceManager::get_expansion_location(SourceLocation loc) const {
    const Expansion* e = expansion(loc.buffer);
    return e ? e->usage.start : loc;
}

SourceRange SourceManager::get_expansion_range(SourceLocation loc) const {
    const Expansion* e = expansion(loc.buffer);
    return e ? e->usage : SourceRange(loc, loc);
}

// Each step goes to the start of the usage and drops the offset, so all characters of one
// expansion map to the same place. n expansions need at most n steps plus one to see a plain
// buffer, hence the inclusive bound.
SourceLocation SourceManager::get_fully_expanded_location(SourceLocation loc) const {
    // Expansion ids only refer to earlier ids, so the chain ends; the guard bounds it anyway.
    for (size_t guard = 0; guard <= expansions_.size(); ++guard) {
        const Expansion* e = expansion(loc.buffer);
        if (!e) return loc;
        loc = e->usage.start;
    }
    return {};
}

SourceLocation SourceManager::get_immediate_spelling_location(SourceLocation loc) const {
    const Expansion* e = expansion(loc.buffer);
    if (!e) return loc;
    return {e->spelling, loc.offset};
}

// Unlike the climb to the usage site, this walk carries the offset along unchanged, so offset 7 in
// an expansion is offset 7 in the text it was spelled in.
SourceLocation SourceManager::get_spelling_location(SourceLocation loc) const {
    for (size_t guard = 0; guard <= expansions_.size(); ++guard) {
        const Expansion* e = expansion(loc.buffer);
        if (!e) return loc;
        // Without a spelling there is no written text to point to, so the usage site of this level
        // stands in.
        if (!e->spelling.valid()) return get_fully_expanded_location(loc);
        loc = {e->spelling, loc.offset};
    }
    return {};
}

std::string_view SourceManager::get_macro_name(SourceLocation loc) const {
    const Expansion* e = expansion(loc.buffer);
    return e ? std::string_view(e->macro_name) : std::string_view();
}

}  // namespace korvel::sv
