/*
 * Renders the errors of a compilation up to a limit, and counts those that matter to a given set
 * of definitions. Both walk the same diagnostics and use the compiler's own test for what is an
 * error. The count maps each error to the definition whose source text contains it, comparing
 * positions after macro expansion has been traced back to the written text.
 */
#include "frontend/error_diagnostics.hpp"

#include <memory>
#include <vector>

#include "frontend/slang_compiler.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/diag/diagnostic.hpp"
#include "sv/diag/diagnostic_engine.hpp"
#include "sv/diag/text_diagnostic_client.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/symbols/design_symbols.hpp"
#include "sv/syntax/syntax_node.hpp"

namespace korvel::frontend {

namespace {

struct DefinitionText {
    std::string name;
    sv::SourceLocation start;
    sv::SourceLocation end;
};

// A location in the text as written: the outermost macro usage for expanded text.
sv::SourceLocation written_location(const sv::SourceManager& sources, sv::SourceLocation location) {
    return sources.is_macro_location(location) ? sources.get_fully_expanded_location(location) : location;
}

std::vector<DefinitionText> definition_texts(const sv::Compilation& compilation, const sv::SourceManager& sources) {
    std::vector<DefinitionText> texts;
    for (const sv::DefinitionSymbol* definition : compilation.get_definitions()) {
        const sv::SyntaxNode* syntax = definition ? definition->get_syntax() : nullptr;
        // A definition without syntax has no text range, so errors can never be attributed to it.
        if (syntax == nullptr) continue;
        const sv::SourceRange range = syntax->source_range();
        texts.push_back({std::string(definition->name), written_location(sources, range.start),
                         written_location(sources, range.end)});
    }
    return texts;
}

// The name of the definition whose text holds the location, or nothing.
const std::string* holder_of(const std::vector<DefinitionText>& texts, sv::SourceLocation location) {
    // The result points into the vector, so it is valid only while the vector lives unchanged.
    for (const DefinitionText& text : texts) {
        // Offsets are comparable only within one buffer, so both ends must share the buffer of the
        // location. The end is exclusive: a range from 10 to 50 holds 10 and 49 but not 50.
        if (text.start.buffer == location.buffer && text.end.buffer == location.buffer &&
            text.start.offset <= location.offset && location.offset < text.end.offset)
            return &text.name;
    }
    return nullptr;
}

}  // namespace

ErrorDiagnostics format_error_diagnostics(const SlangCompiler& compiler, std::uint32_t limit) {
    ErrorDiagnostics result;
    sv::Compilation* compilation = compiler.get_compilation();
    const sv::SourceManager* sources = compilation != nullptr ? compilation->get_source_manager() : nullptr;
    if (sources == nullptr) return result;
    std::uint64_t formatted = 0;
    for (const sv::Diagnostic& diagnostic : compilation->get_all_diagnostics()) {
        if (!SlangCompiler::counts_as_error(diagnostic)) continue;
        // A limit of 0 means no limit. The loop goes on after the limit to count the rest: with a
        // limit of 2 and five errors, two are rendered and left_out becomes 3.
        if (limit != 0 && formatted == limit) {
            ++result.left_out;
            continue;
        }
        // A new engine and client for each error keep the client's text to that error alone, so
        // appending it repeats nothing.
        sv::DiagnosticEngine engine(*sources);
        auto client = std::make_shared<sv::TextDiagnosticClient>();
        // Hides source snippets at locations the compiler reports as protected. The lambda holds
        // the compiler by reference and is used only within this iteration.
        client->set_snippet_hidden([&compiler](sv::SourceLocation loc) { return compiler.is_protected_location(loc); });
        engine.add_client(client);
        engine.issue(diagnostic);
        result.text += client->get_string();
        ++formatted;
    }
    return result;
}

std::size_t count_errors_in_hierarchy(const SlangCompiler& compiler,
                                      const std::unordered_set<std::string>& simulated) {
    sv::Compilation* compilation = compiler.get_compilation();
    // Without a compilation or its sources no error can be placed, so the compiler's total is
    // returned unfiltered.
    if (compilation == nullptr) return compiler.error_count();
    const sv::SourceManager* sources = compilation->get_source_manager();
    if (sources == nullptr) return compiler.error_count();
    const std::vector<DefinitionText> texts = definition_texts(*compilation, *sources);
    std::size_t count = 0;
    for (const sv::Diagnostic& diagnostic : compilation->get_all_diagnostics()) {
        if (!SlangCompiler::counts_as_error(diagnostic)) continue;
        // The error location gets the same macro translation as the definition bounds; otherwise
        // an error in expanded text would lie in another buffer and match no definition.
        const std::string* holder = holder_of(texts, written_location(*sources, diagnostic.location));
        // An error outside every definition counts regardless of the set. With definitions a and b
        // and only a in the set, one error in each plus one outside both gives 2.
        if (holder == nullptr || simulated.count(*holder) != 0) ++count;
    }
    return count;
}

}  // namespace korvel::frontend
