#pragma once

#include <memory>

#include "korvel/ir/statement.hpp"

namespace korvel::ir::test_support {

// A leaf statement that counts its destructions, to check that a tree releases
// every statement it owns exactly once.
class DestructionProbe : public Statement {
public:
    explicit DestructionProbe(int& counter) : counter_(counter) {}
    ~DestructionProbe() override { ++counter_; }
    StatementKind kind() const override { return StatementKind::Break; }

    static std::unique_ptr<Statement> make(int& counter) { return std::make_unique<DestructionProbe>(counter); }

private:
    int& counter_;
};

}  // namespace korvel::ir::test_support
