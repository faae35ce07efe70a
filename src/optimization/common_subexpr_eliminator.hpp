#pragma once
// Finds the expression texts of a module that occur at two or more places and
// counts the occurrences a temporary could replace. Texts are compared exactly:
// nothing is parsed or normalised. The module is never changed.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvel/ir/module.hpp"
#include "korvel/ir/statement.hpp"

namespace korvel::codegen {

using ExpressionLocations = std::unordered_map<std::string, std::vector<std::string>>;

// Records every expression text of a module with the place it was found, e.g.
// "proc:p:then:blocking:x" for the value of `x = ...` in the then-branch of an
// if statement of process p.
class ExpressionCollector {
public:
    void collect_from_module(const ir::Module& module);
    void collect_from_statement(const ir::Statement& statement, const std::string& prefix);
    // An empty text is ignored.
    void add_expression(const std::string& text, const std::string& location);

    const ExpressionLocations& expressions() const { return expressions_; }
    std::uint64_t count() const { return count_; }

private:
    void collect_body(const ir::StatementList& body, const std::string& location);

    ExpressionLocations expressions_;
    std::uint64_t count_ = 0;
};

class CommonSubexprEliminator {
public:
    explicit CommonSubexprEliminator(bool enabled) : enabled_(enabled) {}

    // Updates the statistics and returns the number of redundant occurrences
    // (0 when disabled, leaving the statistics as they were).
    std::uint64_t optimize(ir::Module& module);
    // The texts found at two or more places, with their places.
    ExpressionLocations find_common_subexpressions(const ir::Module& module) const;
    std::string compute_expression_hash(const std::string& first, const std::string& second,
                                        const std::string& third) const;
    // "_cse_<base>_<n>" with a running number that is never reset.
    std::string generate_temporary_name(const std::string& base);

    bool enabled() const { return enabled_; }
    std::uint64_t total_expressions() const { return total_expressions_; }
    std::uint64_t redundant_occurrences() const { return redundant_occurrences_; }
    std::uint64_t common_expressions() const { return common_expressions_; }
    std::uint64_t temp_counter() const { return temp_counter_; }

private:
    bool enabled_;
    std::uint64_t total_expressions_ = 0;
    std::uint64_t redundant_occurrences_ = 0;
    std::uint64_t common_expressions_ = 0;
    std::uint64_t temp_counter_ = 0;
};

}  // namespace korvel::codegen
