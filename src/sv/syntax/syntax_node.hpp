// The syntax tree's node type.
//
// Usage:
//   Every node has a kind (SyntaxKind), a parent (null for the root) and a fixed
//   number of children, each a node, a token or empty (an optional part that was
//   not written). The node classes of syntax_nodes.hpp (generated from
//   syntax_nodes.txt) add named accessors for the children of each kind:
//       if (auto* m = node.as_if<ModuleDeclarationSyntax>()) walk(m->members());
//   List children (SyntaxListSyntax) hold the elements of a repeated part; in a
//   SeparatedList elements and separators alternate (elements at even indexes).
//   to_string() gives the source text as compiled (macro expansions printed,
//   directives left out); to_original_text() gives the text as written, so that
//   the root of a tree prints back to its files byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sv/source/source_location.hpp"
#include "sv/syntax/syntax_kind.hpp"

namespace korvel::sv {

class Token;
class SourceManager;
class SyntaxNode;
class SyntaxListSyntax;

// One child slot: a node, a token, or nothing.
class SyntaxElement {
public:
    SyntaxElement() = default;
    SyntaxElement(const SyntaxNode* node) : bits_(reinterpret_cast<std::uintptr_t>(node)) {}
    SyntaxElement(const Token* token)
        : bits_(token ? reinterpret_cast<std::uintptr_t>(token) | token_bit : 0) {}

    bool empty() const { return bits_ == 0; }
    bool is_token() const { return (bits_ & token_bit) != 0; }
    bool is_node() const { return bits_ != 0 && !is_token(); }
    const SyntaxNode* node() const { return is_node() ? reinterpret_cast<const SyntaxNode*>(bits_) : nullptr; }
    const Token* token() const { return is_token() ? reinterpret_cast<const Token*>(bits_ & ~token_bit) : nullptr; }

private:
    static constexpr std::uintptr_t token_bit = 1;
    std::uintptr_t bits_ = 0;
};

class SyntaxNode {
public:
    SyntaxNode(const SyntaxNode&) = delete;
    SyntaxNode& operator=(const SyntaxNode&) = delete;

    SyntaxKind kind() const { return kind_; }
    const SyntaxNode* parent() const { return parent_; }
    std::size_t child_count() const { return count_; }
    SyntaxElement child(std::size_t index) const { return index < count_ ? children_[index] : SyntaxElement(); }
    const SyntaxNode* child_node(std::size_t index) const { return child(index).node(); }
    const Token* child_token(std::size_t index) const { return child(index).token(); }
    const SyntaxListSyntax* child_list(std::size_t index) const;

    // First and last token that is not missing (null when there is none).
    const Token* first_token() const;
    const Token* last_token() const;
    // From the first character of the first token to the end of the last one
    // (invalid for a node without tokens). Leading trivia is not included.
    SourceRange source_range() const;

    // Source text as compiled: every token's leading trivia and raw text,
    // the first token's trivia included; directives and disabled text left out.
    std::string to_string() const;
    // Source text as written: directives, macro usages and disabled text in place of
    // expansions; tokens of included files left out. The source manager tells which
    // tokens and trivia were written in the top-level files.
    std::string to_original_text(const SourceManager& sources) const;

    // Calls f(const Token&) for every token below this node, in source order
    // (missing tokens included; they have no text).
    template <class F>
    void for_each_token(F&& f) const {
        // An explicit stack rather than recursion: the walk is safe on trees of any depth.
        std::vector<std::pair<const SyntaxNode*, std::size_t>> pending{{this, 0}};
        while (!pending.empty()) {
            auto& [node, index] = pending.back();
            if (index == node->count_) {
                pending.pop_back();
                continue;
            }
            SyntaxElement c = node->children_[index++];
            if (const SyntaxNode* n = c.node()) pending.emplace_back(n, 0);
            else if (const Token* t = c.token()) f(*t);
        }
    }

    template <class T>
    bool is() const { return T::is_kind(kind_); }
    template <class T>
    const T& as() const { return static_cast<const T&>(*this); }
    template <class T>
    const T* as_if() const { return T::is_kind(kind_) ? static_cast<const T*>(this) : nullptr; }

protected:
    SyntaxNode(SyntaxKind kind, SyntaxElement* children, std::size_t count);

private:
    SyntaxKind kind_;
    std::uint32_t count_;
    const SyntaxNode* parent_ = nullptr;
    SyntaxElement* children_;
};

// A repeated part: SyntaxList, SeparatedList (elements and separators alternate),
// TokenList (tokens only) or SkippedTokens (tokens dropped by error recovery).
class SyntaxListSyntax : public SyntaxNode {
public:
    static bool is_kind(SyntaxKind kind) {
        return kind == SyntaxKind::SyntaxList || kind == SyntaxKind::SeparatedList ||
               kind == SyntaxKind::TokenList || kind == SyntaxKind::SkippedTokens;
    }
    std::size_t size() const { return child_count(); }
    bool is_separated() const { return kind() == SyntaxKind::SeparatedList; }
    // Number of elements, separators not counted.
    std::size_t element_count() const { return is_separated() ? (size() + 1) / 2 : size(); }
    // Element `i` (separators skipped in a SeparatedList).
    SyntaxElement element(std::size_t i) const { return child(is_separated() ? 2 * i : i); }
    const SyntaxNode* element_node(std::size_t i) const { return element(i).node(); }

private:
    friend class SyntaxFactory;
    SyntaxListSyntax(SyntaxKind kind, SyntaxElement* children, std::size_t count)
        : SyntaxNode(kind, children, count) {}
};

// The element nodes of a list that may be absent (optional parts are null when nothing
// was written), separators skipped:   for (const SyntaxNode* port : nodes_of(header.ports()))
class ListNodes {
public:
    class iterator {
    public:
        iterator(const SyntaxListSyntax* list, std::size_t index) : list_(list), index_(index) {}
        const SyntaxNode* operator*() const { return list_->element_node(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator!=(const iterator& other) const { return index_ != other.index_; }

    private:
        const SyntaxListSyntax* list_;
        std::size_t index_;
    };
    explicit ListNodes(const SyntaxListSyntax* list) : list_(list) {}
    iterator begin() const { return {list_, 0}; }
    iterator end() const { return {list_, list_ ? list_->element_count() : 0}; }
    std::size_t size() const { return list_ ? list_->element_count() : 0; }
    bool empty() const { return size() == 0; }

private:
    const SyntaxListSyntax* list_;
};

inline ListNodes nodes_of(const SyntaxListSyntax* list) { return ListNodes(list); }

// The raw text of a token that may be absent ("" for null and missing tokens).
std::string_view token_text(const Token* token);

// Appends the part of `token` (trivia and text) that was written in a top-level file.
void append_original_text(const SourceManager& sources, const Token& token, std::string& out);

inline const SyntaxListSyntax* SyntaxNode::child_list(std::size_t index) const {
    const SyntaxNode* n = child_node(index);
    return n && SyntaxListSyntax::is_kind(n->kind()) ? static_cast<const SyntaxListSyntax*>(n) : nullptr;
}

// Location of the node's first token (invalid for a node without tokens): where diagnostics
// about the node point.
SourceLocation location_of(const SyntaxNode& node);

}  // namespace korvel::sv
