#include "frontend/pragma_protect_preprocessor.hpp"

#include <iostream>
#include <string_view>

namespace korvel::frontend {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_left(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    return s;
}

// Removes `word` from the front of `s` when it is there as a whole word.
bool take_word(std::string_view& s, std::string_view word) {
    if (s.substr(0, word.size()) != word) return false;
    std::string_view rest = s.substr(word.size());
    if (!rest.empty() && !is_blank(rest.front())) return false;
    s = trim_left(rest);
    return true;
}

// True for a line "`pragma protect ... begin_protected ...": the begin directive of an envelope.
bool is_begin_line(std::string_view line) {
    line = trim_left(line);
    if (!take_word(line, "`pragma") || !take_word(line, "protect")) return false;
    while (!line.empty()) {
        size_t end = 0;
        while (end < line.size() && !is_blank(line[end]) && line[end] != ',') ++end;
        if (line.substr(0, end) == "begin_protected") return true;
        line.remove_prefix(end);
        while (!line.empty() && (is_blank(line.front()) || line.front() == ',')) line.remove_prefix(1);
    }
    return false;
}

}  // namespace

bool PragmaProtectPreprocessor::has_envelope(const std::string& content) {
    std::string_view text = content;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (line.find("`pragma") != std::string_view::npos && is_begin_line(line)) return true;
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return false;
}

std::optional<PreprocessResult> PragmaProtectPreprocessor::preprocess(const std::string& content,
                                                                      const std::string& filename) const {
    if (!has_envelope(content)) return PreprocessResult{content, false, {}};
    // Decrypting envelopes needs the IEEE 1735 envelope reader and the AES layer, which this
    // build does not contain. Refusing the text is the safe answer: parsing it without its
    // protected design units would yield a different design.
    std::cerr << "error: " << filename
              << ": protected sources (IEEE 1735 envelopes) cannot be decrypted by this build\n";
    return std::nullopt;
}

}  // namespace korvel::frontend
