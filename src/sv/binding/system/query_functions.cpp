// Data query functions (IEEE 1800 20.6: $bits, $typename) and array query functions (20.7:
// $dimensions, $unpacked_dimensions, $left, $right, $low, $high, $increment, $size). They are
// answered from the type of the argument, which may be a data type; the value of the argument
// is needed only for the sizes of dynamic arrays, queues and strings.

#include <optional>

#include "sv/binding/system/system_family.hpp"
#include "sv/binding/value_helpers.hpp"
#include "sv/types/types.hpp"

namespace korvel::sv::system_detail {

namespace {

// A dimension of a type: its range, none for dynamic dimensions.
using Dimension = std::optional<ConstantRange>;

// Dimensions of a type, outermost first: unpacked ones, then packed ones.
std::vector<Dimension> dimensions_of(const Type& type, bool unpacked_only) {
    std::vector<Dimension> out;
    const Type* t = &type.get_canonical_type();
    while (t) {
        const Type& c = t->get_canonical_type();
        if (auto* u = c.as_if<FixedSizeUnpackedArrayType>()) {
            out.emplace_back(u->range());
            t = &u->element_type();
        } else if (c.is_dynamic_array() || c.is_queue() || c.is_associative_array()) {
            out.emplace_back(std::nullopt);
            t = c.is_queue() ? &c.as<QueueType>().element_type()
                : c.is_associative_array() ? &c.as<AssociativeArrayType>().element_type()
                                           : &c.as<DynamicArrayType>().element_type();
        } else if (unpacked_only) {
            break;
        } else if (auto* p = c.as_if<PackedArrayType>()) {
            out.emplace_back(p->range());
            t = &p->element_type();
        } else if (c.is_integral() && !c.is_scalar()) {
            out.emplace_back(c.get_fixed_range());
            break;
        } else {
            break;
        }
    }
    return out;
}

class QueryFunction : public SystemSubroutine {
public:
    QueryFunction(std::string_view name, SystemResult result, uint8_t max_args, bool folds)
        : SystemSubroutine(name, kFunction, result, 1, max_args, SystemArgs::TypeOrValue, folds, false, true) {}
};

// $bits: the number of bits of the argument's type in a bitstream.
class Bits final : public QueryFunction {
public:
    Bits() : QueryFunction("$bits", SystemResult::Int, 1, true) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        const Expression& arg = *call.arguments()[0];
        const Type& t = arg.type();
        if (t.get_bitstream_width() != 0 && t.is_fixed_size()) return int_result(int64_t(t.get_bitstream_width()), call.type());
        // A dynamically sized value: its current size.
        if (arg.kind == ExpressionKind::DataType || ev.folding()) return ConstantValue();
        ConstantValue v = ev.eval(arg);
        if (v.is_string()) return int_result(int64_t(v.str().size() * 8), call.type());
        return v.bad() ? v : ev.not_constant(call);
    }
};

// $typename: the type's text (not foldable: only evaluated in constant contexts).
class TypeName final : public QueryFunction {
public:
    TypeName() : QueryFunction("$typename", SystemResult::String, 1, false) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator&) const override {
        return ConstantValue(call.arguments()[0]->type().to_string());
    }
};

// $dimensions / $unpacked_dimensions.
class DimensionCount final : public QueryFunction {
public:
    DimensionCount(std::string_view name, bool unpacked_only)
        : QueryFunction(name, SystemResult::Int, 1, true), unpacked_only_(unpacked_only) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator&) const override {
        auto dims = dimensions_of(call.arguments()[0]->type(), unpacked_only_);
        return int_result(int64_t(dims.size()), call.type());
    }

private:
    bool unpacked_only_;
};

// $left, $right, $low, $high, $increment, $size of a dimension (the first by default).
class DimensionQuery final : public QueryFunction {
public:
    enum class Query : uint8_t { Left, Right, Low, High, Increment, Size };
    DimensionQuery(std::string_view name, Query query) : QueryFunction(name, SystemResult::Int, 2, true), query_(query) {}

    ConstantValue evaluate(const CallExpression& call, SystemCallEvaluator& ev) const override {
        auto args = call.arguments();
        const Type& type = call.type();
        int64_t dim = 1;
        if (args.size() > 1) {
            auto d = value_detail::as_index(ev.eval(*args[1]));
            if (!d) return ConstantValue();
            dim = *d;
        }
        auto dims = dimensions_of(args[0]->type(), false);
        if (dim < 1 || size_t(dim) > dims.size()) {
            ev.problem();
            return ConstantValue(SvInt::filled(type.get_bit_width(), Logic::X, type.is_signed()));
        }
        if (const Dimension& d = dims[size_t(dim - 1)]) return int_result(of_range(*d), type);
        // A dynamic dimension: only the outermost one of a value has a size.
        if (ev.folding() || args[0]->kind == ExpressionKind::DataType) return ConstantValue();
        ConstantValue v = ev.eval(*args[0]);
        if (v.bad()) return v;
        if (dim != 1 || !(v.is_unpacked() || v.is_queue() || v.is_map())) return ev.not_constant(call);
        const int64_t n = v.is_map() ? int64_t(v.map().size()) : int64_t(v.elements().size());
        return int_result(of_size(n), type);
    }

private:
    int64_t of_range(const ConstantRange& r) const {
        switch (query_) {
        case Query::Left: return r.left;
        case Query::Right: return r.right;
        case Query::Low: return r.lower();
        case Query::High: return r.upper();
        case Query::Increment: return r.left >= r.right ? 1 : -1;
        case Query::Size: break;
        }
        return int64_t(r.width());
    }
    // A dynamic dimension of `n` elements is [0:n-1].
    int64_t of_size(int64_t n) const {
        switch (query_) {
        case Query::Left:
        case Query::Low: return 0;
        case Query::Right:
        case Query::High: return n - 1;
        case Query::Increment: return -1;
        case Query::Size: break;
        }
        return n;
    }

    Query query_;
};

}  // namespace

void add_query_functions(SystemTable& table) {
    using Q = DimensionQuery::Query;
    table.add<Bits>();
    table.add<TypeName>();
    table.add<DimensionCount>("$dimensions", false);
    table.add<DimensionCount>("$unpacked_dimensions", true);
    table.add<DimensionQuery>("$left", Q::Left);
    table.add<DimensionQuery>("$right", Q::Right);
    table.add<DimensionQuery>("$low", Q::Low);
    table.add<DimensionQuery>("$high", Q::High);
    table.add<DimensionQuery>("$increment", Q::Increment);
    table.add<DimensionQuery>("$size", Q::Size);
}

}  // namespace korvel::sv::system_detail
