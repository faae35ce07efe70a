// The compile pipeline's single entry into the SystemVerilog language library: collects source
// files, include directories, defines and parameter overrides, passes protected sources through
// the protected-source preprocessor when a key broker is configured, parses and elaborates, and
// counts the error diagnostics. It prints nothing: the driver formats and prints diagnostics.
//
// Usage:
//   SlangCompiler compiler;
//   compiler.add_define("WIDTH=8");
//   compiler.add_include_dir("rtl/include");            // false: not a directory
//   compiler.add_file("rtl/top.sv");                    // false: no such path
//   if (!compiler.compile()) { print(compiler.load_error()); return 1; }
//   if (compiler.has_errors()) print_diagnostics(*compiler.get_compilation());
//   SlangToIrConverter(compiler.get_compilation()).convert();
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sv/compilation/compilation.hpp"
#include "sv/diag/diagnostic.hpp"
#include "sv/parse/syntax_tree.hpp"
#include "sv/source/source_manager.hpp"

namespace korvel::crypto {
class BrokerClient;
}

namespace korvel::frontend {

class SlangCompiler {
public:
    SlangCompiler();
    ~SlangCompiler();
    SlangCompiler(SlangCompiler&&) noexcept;
    SlangCompiler& operator=(SlangCompiler&&) noexcept;
    SlangCompiler(const SlangCompiler&) = delete;
    SlangCompiler& operator=(const SlangCompiler&) = delete;

    // Not owned; must stay alive until compile() has returned.
    void set_broker_client(crypto::BrokerClient* client) { broker_client_ = client; }
    // Accept AES-128-CBC protected envelopes (refused by default: they carry no integrity check).
    void set_allow_cbc(bool allow) { allow_cbc_ = allow; }
    // "NAME" or "NAME=VALUE", applied before the first line of every source.
    void add_define(const std::string& define) { defines_.push_back(define); }
    // "NAME=VALUE" overrides of top-level parameters.
    void set_param_overrides(const std::vector<std::string>& overrides) { param_overrides_ = overrides; }
    // Stored only; elaboration picks the top-level instances itself.
    void set_top_modules(const std::vector<std::string>& modules) { top_modules_ = modules; }
    // False (nothing stored) unless the path is an existing directory.
    bool add_include_dir(const std::string& path);
    // False (nothing stored) when the path does not exist; any existing path is accepted here.
    bool add_file(const std::string& path);
    // Parses `text` at once as a tree of its own named `name`, under the defines given so far.
    bool add_source(const std::string& name, const std::string& text);

    // Preprocesses protected sources, parses, elaborates and counts errors. False when a
    // protected source cannot be processed (the preprocessor has printed why) or when a source
    // file cannot be read (load_error() says which). After a successful run further calls only
    // answer whether the run counted no errors.
    bool compile();

    bool has_errors() const { return error_count_ != 0; }
    uint64_t error_count() const { return error_count_; }
    // Why the last compile() could not read the source files ("" when it could): the path and
    // the reason, e.g. "cannot read source file 'rtl': is a directory".
    const std::string& load_error() const { return load_error_; }
    // Names of the module definitions (not interfaces or programs); empty before compile().
    std::vector<std::string> get_module_names() const;
    // Definition names of the elaboration's top-level module instances; empty before compile().
    std::vector<std::string> top_module_definitions() const;
    sv::Compilation* get_compilation() const { return compilation_.get(); }
    const sv::SourceManager& source_manager() const { return *source_manager_; }

    // True when the location (after macro expansion) lies in text decrypted from an IEEE 1735
    // envelope. Such text must not be shown (source snippets) or written anywhere.
    bool is_protected_location(sv::SourceLocation location) const;
    // Names of the definitions (modules, interfaces, programs) declared in decrypted text.
    std::vector<std::string> protected_definition_names() const;

    // True for the error diagnostics that count (and are printed): every error except a
    // hierarchical reference in a system-function call and an elaboration-time $error.
    static bool counts_as_error(const sv::Diagnostic& diagnostic);
    // True when a counted error leaves the design without code that could build (a recursive
    // hierarchy, a real constant without a finite value), even for a run that goes on
    // despite errors elsewhere.
    bool has_fatal_errors() const;

private:
    sv::PreprocessorOptions preprocessor_options() const;
    bool preprocess_protected_sources();
    bool parse_files();

    // Declaration order is destruction order reversed: lists and trees go first, then the
    // compilation, then the source manager they all refer to.
    std::unique_ptr<sv::SourceManager> source_manager_;
    std::unique_ptr<sv::Compilation> compilation_;
    std::vector<std::shared_ptr<sv::SyntaxTree>> syntax_trees_;
    std::vector<std::string> files_;
    std::vector<std::string> include_dirs_;
    std::vector<std::string> defines_;
    std::vector<std::string> top_modules_;
    std::vector<std::string> param_overrides_;
    crypto::BrokerClient* broker_client_ = nullptr;
    bool allow_cbc_ = false;
    // Buffers parsed from decrypted texts, with where the decrypted text sits in each.
    struct ProtectedBuffer {
        sv::BufferId buffer;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
    };
    std::vector<ProtectedBuffer> protected_buffers_;
    bool compiled_ = false;
    uint64_t error_count_ = 0;
    std::string load_error_;
};

}  // namespace korvel::frontend
