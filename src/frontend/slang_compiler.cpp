#include "frontend/slang_compiler.hpp"

#include <filesystem>
#include <utility>

#include "crypto/secret_wipe.hpp"
#include "frontend/pragma_protect_preprocessor.hpp"
#include "sv/source/source_file_reader.hpp"
#include "sv/symbols/design_symbols.hpp"

namespace korvel::frontend {

namespace fs = std::filesystem;

SlangCompiler::SlangCompiler() : source_manager_(std::make_unique<sv::SourceManager>()) {}

SlangCompiler::~SlangCompiler() {
    // The trees and the compilation refer to the source manager: release them first.
    syntax_trees_.clear();
    compilation_.reset();
}

SlangCompiler::SlangCompiler(SlangCompiler&&) noexcept = default;
SlangCompiler& SlangCompiler::operator=(SlangCompiler&& other) noexcept {
    if (this == &other) return *this;
    // Release what refers to the current source manager before the source manager itself.
    syntax_trees_.clear();
    compilation_.reset();
    source_manager_ = std::move(other.source_manager_);
    compilation_ = std::move(other.compilation_);
    syntax_trees_ = std::move(other.syntax_trees_);
    files_ = std::move(other.files_);
    include_dirs_ = std::move(other.include_dirs_);
    defines_ = std::move(other.defines_);
    top_modules_ = std::move(other.top_modules_);
    param_overrides_ = std::move(other.param_overrides_);
    broker_client_ = std::exchange(other.broker_client_, nullptr);
    allow_cbc_ = std::exchange(other.allow_cbc_, false);
    protected_buffers_ = std::move(other.protected_buffers_);
    compiled_ = std::exchange(other.compiled_, false);
    error_count_ = std::exchange(other.error_count_, 0);
    load_error_ = std::move(other.load_error_);
    return *this;
}

bool SlangCompiler::add_include_dir(const std::string& path) {
    if (!fs::is_directory(path)) return false;
    if (!source_manager_->add_user_directory(path)) return false;
    include_dirs_.push_back(path);
    return true;
}

bool SlangCompiler::add_file(const std::string& path) {
    if (!fs::exists(path)) return false;
    files_.push_back(path);
    return true;
}

sv::PreprocessorOptions SlangCompiler::preprocessor_options() const {
    sv::PreprocessorOptions options;
    if (!defines_.empty()) options.predefines = defines_;
    return options;
}

bool SlangCompiler::add_source(const std::string& name, const std::string& text) {
    syntax_trees_.push_back(sv::SyntaxTree::from_text(text, name, preprocessor_options(), source_manager_.get()));
    return true;
}

bool SlangCompiler::counts_as_error(const sv::Diagnostic& diagnostic) {
    return diagnostic.is_error() && diagnostic.code != sv::DiagCode::SysFuncHierarchicalNotAllowed &&
           diagnostic.code != sv::DiagCode::ErrorTask;
}

bool SlangCompiler::has_fatal_errors() const {
    if (!compilation_) return false;
    for (const sv::Diagnostic& diagnostic : compilation_->get_all_diagnostics()) {
        switch (diagnostic.code) {
            case sv::DiagCode::RecursiveHierarchyWithoutTop:
            case sv::DiagCode::RecursiveInstantiation:
            case sv::DiagCode::RealConstantNotFinite:
            case sv::DiagCode::RealLiteralOverflow: return true;
            default: break;
        }
    }
    return false;
}

namespace {

// The content of a regular file; nullopt when it cannot be read or is no file the
// parser would accept (the parser then reports why). FIFOs are left to the
// parser too, as they can be read only once.
std::optional<std::string> read_source(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return sv::read_source_file(path).text;
}

}  // namespace

// Decrypted sources become trees of their own, named by their path; plain files stay in the
// file list and are parsed from disk with the others.
bool SlangCompiler::preprocess_protected_sources() {
    PragmaProtectPreprocessor preprocessor;
    preprocessor.set_broker_client(broker_client_);
    preprocessor.set_allow_cbc(allow_cbc_);
    std::vector<std::string> remaining;
    for (const std::string& path : files_) {
        std::optional<std::string> content = read_source(path);
        if (!content) {
            remaining.push_back(path);  // left to the parser, which reports the failure
            continue;
        }
        std::optional<PreprocessResult> result = preprocessor.preprocess(*content, path);
        if (!result) return false;
        if (result->has_protected) {
            add_source(path, result->source);
            // The source manager holds the text the parser needs; the working copy goes now.
            crypto::wipe(result->source);
            ProtectedBuffer entry;
            if (!syntax_trees_.back()->buffers().empty()) entry.buffer = syntax_trees_.back()->buffers().front();
            for (const TextRange& range : result->protected_ranges) entry.ranges.emplace_back(range.begin, range.end);
            protected_buffers_.push_back(std::move(entry));
        } else {
            remaining.push_back(path);
        }
    }
    files_ = std::move(remaining);
    return true;
}

// All plain files form one compilation unit, parsed in list order. A file that cannot be read
// fails the run with its path: parsing the rest without it would silently lose design units.
bool SlangCompiler::parse_files() {
    if (files_.empty()) return true;
    sv::SyntaxTree::LoadResult result = sv::SyntaxTree::from_files(files_, *source_manager_, preprocessor_options());
    if (!result.tree) {
        load_error_ = "cannot read source file '" + result.failed_path + "'";
        if (!result.error.empty()) load_error_ += ": " + result.error;
        return false;
    }
    syntax_trees_.push_back(std::move(result.tree));
    files_.clear();
    return true;
}

bool SlangCompiler::compile() {
    if (compiled_) return error_count_ == 0;
    load_error_.clear();

    sv::CompilationOptions options;
    options.flags = options.flags | sv::CompilationFlags::AllowHierarchicalConst;
    options.param_overrides = param_overrides_;
    compilation_ = std::make_unique<sv::Compilation>(std::move(options));

    if (broker_client_ != nullptr && !files_.empty() && !preprocess_protected_sources()) return false;
    if (!parse_files()) return false;

    for (const auto& tree : syntax_trees_) compilation_->add_syntax_tree(tree);
    compilation_->get_root();

    error_count_ = 0;
    for (const sv::Diagnostic& diagnostic : compilation_->get_all_diagnostics()) {
        if (counts_as_error(diagnostic)) ++error_count_;
    }
    compiled_ = true;
    return true;
}

bool SlangCompiler::is_protected_location(sv::SourceLocation location) const {
    if (protected_buffers_.empty() || !location.valid()) return false;
    const sv::SourceLocation in_file = source_manager_->get_fully_expanded_location(location);
    for (const ProtectedBuffer& entry : protected_buffers_) {
        if (!entry.buffer.valid() || entry.buffer != in_file.buffer) continue;
        for (const auto& [begin, end] : entry.ranges) {
            if (in_file.offset >= begin && in_file.offset < end) return true;
        }
    }
    return false;
}

std::vector<std::string> SlangCompiler::protected_definition_names() const {
    std::vector<std::string> names;
    if (!compiled_ || !compilation_ || protected_buffers_.empty()) return names;
    for (const sv::DefinitionSymbol* definition : compilation_->get_definitions()) {
        if (definition != nullptr && is_protected_location(definition->location)) names.emplace_back(definition->name);
    }
    return names;
}

std::vector<std::string> SlangCompiler::get_module_names() const {
    std::vector<std::string> names;
    if (!compiled_ || !compilation_) return names;
    for (const sv::DefinitionSymbol* definition : compilation_->get_definitions()) {
        if (definition != nullptr && definition->definition_kind() == sv::DefinitionKind::Module) {
            names.emplace_back(definition->name);
        }
    }
    return names;
}

std::vector<std::string> SlangCompiler::top_module_definitions() const {
    std::vector<std::string> names;
    if (!compilation_) return names;
    for (const sv::InstanceSymbol* top : compilation_->get_root().top_instances()) {
        if (top != nullptr && top->is_module()) names.emplace_back(top->get_definition().name);
    }
    return names;
}

}  // namespace korvel::frontend
