/*
 * Holds coverage points and their hit counts in two parallel vectors, where a point's id is its
 * index in both. Points are registered first and then counted by id; the writer receives both
 * vectors together with the exclusion context.
 */
#include "korvel/coverage/coverage_collector.hpp"

#include <stdexcept>

#include "coverage/lcov_writer.hpp"

namespace korvel {

CoverageCollector& CoverageCollector::instance() {
    static CoverageCollector collector;
    return collector;
}

uint32_t CoverageCollector::register_point(const CoveragePoint& point) {
    const size_t n = points_.size();
    // The last id given out is 0xFFFFFFFE, so the cast below loses nothing.
    if (n > 0xFFFFFFFEu) throw std::overflow_error("Coverage point limit exceeded");
    // Room for the counter first, so that the two vectors never differ in length.
    counters_.reserve(n + 1);
    points_.push_back(point);
    counters_.push_back(0);
    return static_cast<uint32_t>(n);
}

uint64_t CoverageCollector::get_count(uint32_t id) const {
    if (id >= counters_.size()) throw_invalid_id();
    return counters_[id];
}

void CoverageCollector::reset() {
    // Numbering starts again at 0 afterwards, so earlier ids no longer name their points.
    points_.clear();
    counters_.clear();
}

void CoverageCollector::write_coverage(const std::string& path) const {
    LcovWriter writer("Korvel Coverage");
    writer.write_coverage_file(path, points_, counters_, exclusion_context_);
}

void CoverageCollector::throw_invalid_id() { throw std::out_of_range("Invalid coverage point ID"); }

}  // namespace korvel
