// Random numbers (IEEE 1800 18.13, 20.14.1) and probabilistic distributions (20.14.2): a new
// value at every call, so never constant.

#include "sv/binding/system/system_family.hpp"

namespace korvel::sv::system_detail {

void add_random_functions(SystemTable& table) {
    using R = SystemResult;
    static constexpr PlainEntry entries[] = {
        {"$random", kFunction, R::Int, 0, 1},
        {"$urandom", kFunction, R::IntUnsigned, 0, 1},
        {"$urandom_range", kFunction, R::IntUnsigned, 1, 2},
        {"$dist_uniform", kFunction, R::Int, 3, 3},
        {"$dist_normal", kFunction, R::Int, 3, 3},
        {"$dist_exponential", kFunction, R::Int, 2, 2},
        {"$dist_poisson", kFunction, R::Int, 2, 2},
        {"$dist_chi_square", kFunction, R::Int, 2, 2},
        {"$dist_t", kFunction, R::Int, 2, 2},
        {"$dist_erlang", kFunction, R::Int, 3, 3},
    };
    add_plain(table, entries);
}

}  // namespace korvel::sv::system_detail
