// The C++ names that tree reads and writes give design names.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {
namespace {

struct NameCase {
    std::string name;
    std::optional<std::string> expected;
};

TEST(TreeSignalName, MembersLocalsReplacementsAndQualifiedNames) {
    StatementCodeGenerator gen;
    gen.scope.local_names = {"k", "f_result"};
    gen.tables.value_replacements = {{"f", "f_result"}, {"g", "g(1)"}};
    const std::vector<NameCase> cases = {
        {"count", "count_"},
        {"_x1", "_x1_"},
        {"k", "k"},                        // a local keeps its name
        {"f", "f_result"},                 // a function's name read as its result
        {"g", std::nullopt},               // a replacement that is no name
        {"bus.data", "bus_.data_"},        // a member of an interface port or instance
        {"u.k", "u_.k_"},                  // a member named like a local is still a member
        {"u.f", "u_.f_"},                  // ... and is read as itself
        {"top.u.bus.q", "top_.u_.bus_.q_"},
        {"pkg::depth", "pkg::depth_"},     // a package member
        {"pkg::f", "pkg::f_"},             // no replacement after "::"
        {"true", "true_"},                 // a design name that is a C++ word is still a member
        {"", std::nullopt},
        {"1a", std::nullopt},
        {"a..b", std::nullopt},
        {"a.", std::nullopt},
        {"a[0]", std::nullopt},
        {"b[1].x", "b_[1].x_"},
        {"h[0][1].y", "h_[0][1].y_"},
        {"b[i].x", std::nullopt},
        {"b[].x", std::nullopt},
        {"a + b", std::nullopt},
        {"$root.x", std::nullopt},
    };
    for (const NameCase& c : cases) EXPECT_EQ(gen.tree_signal_name(c.name), c.expected) << c.name;
}

}  // namespace
}  // namespace korvel::codegen
