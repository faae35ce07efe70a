/*
 * Appends tab-separated lines to the log, opening and closing the file on each call. The value and
 * store functions work out a reason, then leave the writing to record.
 */
#include "codegen/expressions/text_path_census.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "codegen/expressions/uncovered_expression.hpp"

namespace korvel::codegen::census {

bool enabled() { return std::getenv("KORVEL_TEXT_PATH_LOG") != nullptr; }

void record(std::string_view site, std::string_view reason, std::string_view text) {
    const char* path = std::getenv("KORVEL_TEXT_PATH_LOG");
    if (!path) return;
    // Shared by all threads of the process and held from open to close, so their lines do not mix.
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    FILE* log = std::fopen(path, "a");
    if (!log) return;
    const std::string line = std::string(site) + "\t" + std::string(reason) + "\t" + uncovered::one_line(text) + "\n";
    std::fputs(line.c_str(), log);
    std::fclose(log);
}

void record_value(std::string_view site, const ir::Expr* tree, const ExpressionEmitter& emitter,
                  std::string_view text) {
    // Checked first so that no reason is worked out when logging is off.
    if (!enabled()) return;
    record(site, uncovered::value_reason(tree, emitter), text);
}

void record_store(std::string_view site, const ir::Expr* lhs, const ir::Expr* rhs, const ExpressionEmitter& emitter,
                  std::string_view text) {
    if (!enabled()) return;
    record(site, uncovered::store_reason(lhs, rhs, emitter), text);
}

}  // namespace korvel::codegen::census
