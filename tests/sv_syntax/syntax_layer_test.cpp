// The generated syntax layer: regeneration is stable, factories link parents, lists index
// elements and separators, and kinds print by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sv/lex/token.hpp"
#include "sv/syntax/syntax_arena.hpp"
#include "sv/syntax/syntax_factory.hpp"
#include "sv/syntax/syntax_visitor.hpp"

namespace korvel::sv {
namespace {

// Reads in binary mode so that sources are compared byte for byte. A path that cannot be opened
// gives an empty string instead of an error, so a generated file with no committed counterpart
// shows up as a text mismatch.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SyntaxGenerator, RegenerationMatchesCommittedSources) {
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    std::filesystem::path syntax_dir = std::filesystem::path(KORVEL_SOURCE_DIR) / "src/sv/syntax";
    // The process id keeps test processes that run at the same time out of each other's output
    // directory.
    std::filesystem::path out = std::filesystem::temp_directory_path() / ("korvel_syntax_gen_" + std::to_string(::getpid()));
    std::filesystem::create_directories(out);
    std::string command = "python3 \"" + (syntax_dir / "generate_syntax.py").string() + "\" \"" + out.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        SCOPED_TRACE(entry.path().filename().string());
        // The loop is driven by what the generator wrote, so each output is looked up by file name
        // beside the script. A committed file that the generator does not produce is not visited
        // here.
        EXPECT_EQ(read_file(entry.path()), read_file(syntax_dir / entry.path().filename()));
        ++compared;
    }
    std::filesystem::remove_all(out);
    // Without this count a generator that exits with 0 but writes nothing would pass, because the
    // loop body would not run. The number has to change along with the set of generated files.
    EXPECT_EQ(compared, 6u);
}

TEST(SyntaxLayer, FactoryBuildsNodesWithParentsAndNamedChildren) {
    SyntaxArena arena;
    SyntaxFactory f(arena);
    Token a(TokenKind::Identifier, "a", "a", {});
    Token plus(TokenKind::Plus, "+", "+", {});
    Token b(TokenKind::Identifier, "b", "b", {});
    auto* left = f.identifier_name(&a);
    auto* right = f.identifier_name(&b);
    // The arguments follow the field order: left, op, attributes, right. The null attributes still
    // keep their slot, which is why child_count() equals field_count and child(2) exists but is
    // empty.
    auto* binary = f.binary_expression(left, &plus, nullptr, right);
    EXPECT_EQ(binary->kind(), SyntaxKind::BinaryExpression);
    EXPECT_EQ(binary->left(), left);
    EXPECT_EQ(binary->op(), &plus);
    EXPECT_EQ(binary->attributes(), nullptr);
    EXPECT_EQ(left->parent(), binary);
    EXPECT_EQ(right->parent(), binary);
    EXPECT_EQ(binary->child_count(), BinaryExpressionSyntax::field_count);
    EXPECT_TRUE(binary->child(2).empty());
    EXPECT_EQ(binary->first_token(), &a);
    EXPECT_EQ(binary->last_token(), &b);
    EXPECT_EQ(binary->to_string(), "a+b");
    EXPECT_EQ(syntax_field_name(SyntaxKind::BinaryExpression, 1), "op");
    EXPECT_EQ(to_string(SyntaxKind::DPIExport), "DPIExport");
    EXPECT_EQ(binary->as_if<IdentifierNameSyntax>(), nullptr);
    EXPECT_NE(left->as_if<IdentifierNameSyntax>(), nullptr);
}

TEST(SyntaxLayer, SeparatedListsIndexElementsAndSkipSeparators) {
    SyntaxArena arena;
    SyntaxFactory f(arena);
    Token x(TokenKind::Identifier, "x", "x", {});
    Token comma(TokenKind::Comma, ",", ",", {});
    Token y(TokenKind::Identifier, "y", "y", {});
    std::vector<SyntaxElement> items{f.identifier_name(&x), &comma, f.identifier_name(&y)};
    auto* list = f.list(SyntaxKind::SeparatedList, items);
    EXPECT_EQ(list->size(), 3u);
    // Elements and separators alternate, so element i is child 2*i: with x , y the three children
    // hold two elements, and element_node(1) is child(2), the node of y.
    EXPECT_EQ(list->element_count(), 2u);
    EXPECT_EQ(list->element_node(1)->first_token(), &y);
    EXPECT_TRUE(list->child(1).is_token());
    EXPECT_EQ(list->element_node(0)->parent(), list);

    std::vector<std::string_view> names;
    for (const SyntaxNode* n : nodes_of(list)) names.push_back(token_text(n->first_token()));
    EXPECT_EQ(names, (std::vector<std::string_view>{"x", "y"}));
    // A null list acts as an empty one, so callers can loop over an absent optional list without a
    // check.
    EXPECT_TRUE(nodes_of(nullptr).empty());
    EXPECT_EQ(token_text(nullptr), "");
}

// The visitor base takes the derived class as its template argument, so it can call these members
// without virtual functions. Each overload of handle() claims one node class; the binary
// expression has none here and is simply walked through to its children.
struct NameCollector : SyntaxVisitor<NameCollector> {
    std::vector<std::string> names;
    std::size_t tokens = 0;
    void handle(const IdentifierNameSyntax& n) {
        names.emplace_back(n.identifier()->raw_text());
        // handle() replaces the default walk for its node, so it has to descend itself. Without
        // this call the two identifier tokens would be missed and the count would be 1, the
        // operator alone, instead of 3.
        visit_default(n);
    }
    void visit_token(const Token&) { ++tokens; }
};

TEST(SyntaxLayer, VisitorDispatchesByClassAndWalksTokens) {
    SyntaxArena arena;
    SyntaxFactory f(arena);
    Token a(TokenKind::Identifier, "a", "a", {});
    Token op(TokenKind::Star, "*", "*", {});
    Token b(TokenKind::Identifier, "b", "b", {});
    auto* expr = f.binary_expression(f.identifier_name(&a), &op, nullptr, f.identifier_name(&b));
    NameCollector collector;
    collector.visit(*expr);
    EXPECT_EQ(collector.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(collector.tokens, 3u);
}

}  // namespace
}  // namespace korvel::sv
