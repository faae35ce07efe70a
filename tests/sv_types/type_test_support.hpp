/*
 * Gives the type tests a factory of their own and short helpers that turn bounds and braced member
 * lists into factory calls. A test builds its types through the helpers or directly through f and
 * then queries them. Helpers do not check for rejection: illegal input yields the factory's error
 * type, with the reason in f.last_error(). The test framework constructs a new fixture for each
 * test, so types and messages do not carry over.
 */
#pragma once

// Shared fixture: a factory and the types the tables use most.

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "sv/types/types.hpp"

namespace korvel::sv::test {

class TypeTest : public ::testing::Test {
protected:
    const Type& logic_vec(int32_t left, int32_t right, bool is_signed = false) {
        return f.vector(ScalarKind::Logic, ConstantRange{left, right}, is_signed);
    }
    const Type& bit_vec(int32_t left, int32_t right, bool is_signed = false) {
        return f.vector(ScalarKind::Bit, ConstantRange{left, right}, is_signed);
    }
    const Type& unpacked(const Type& element, int32_t left, int32_t right) {
        return f.fixed_unpacked_array(element, ConstantRange{left, right});
    }
    const Type& packed_struct(std::initializer_list<FieldSpec> fields, bool is_signed = false) {
        return f.packed_struct(std::vector<FieldSpec>(fields), is_signed);
    }
    const Type& unpacked_struct(std::initializer_list<FieldSpec> fields) {
        return f.unpacked_struct(std::vector<FieldSpec>(fields));
    }
    const Type& packed_union(std::initializer_list<FieldSpec> fields, bool is_signed = false) {
        return f.packed_union(std::vector<FieldSpec>(fields), is_signed);
    }
    const Type& unpacked_union(std::initializer_list<FieldSpec> fields) {
        return f.unpacked_union(std::vector<FieldSpec>(fields));
    }
    // An enum with values 0, 1, 2, ... named as given.
    const Type& enumeration(const Type& base, std::initializer_list<std::string_view> names) {
        std::vector<EnumValueSpec> values;
        // Values are built as signed 32-bit numbers whatever the base is; enum_type() converts
        // them to the width and signedness of the base.
        int64_t next = 0;
        for (std::string_view name : names)
            values.push_back(EnumValueSpec{name, SvInt(32, static_cast<uint64_t>(next++), true)});
        return f.enum_type(base, values);
    }
    const Type& int_unsigned() { return f.predefined_integer(PredefinedIntegerKind::Int, false); }

    TypeFactory f;
};

}  // namespace korvel::sv::test
