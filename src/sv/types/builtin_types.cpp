/*
 * Supplies the keywords and fixed properties of the predefined types. The constructors turn a kind
 * into the keyword passed to the base as its name, while width, default signedness and state count
 * are computed from the kind on demand instead of being stored.
 */
#include "sv/types/builtin_types.hpp"

namespace korvel::sv {

namespace {

std::string_view scalar_keyword(ScalarKind kind) {
    switch (kind) {
        case ScalarKind::Bit:
            return "bit";
        case ScalarKind::Logic:
            return "logic";
        case ScalarKind::Reg:
            return "reg";
    }
    // Reached only for a value outside the enumerators, since the switch covers each of them.
    return "";
}

std::string_view integer_keyword(PredefinedIntegerKind kind) {
    switch (kind) {
        case PredefinedIntegerKind::ShortInt:
            return "shortint";
        case PredefinedIntegerKind::Int:
            return "int";
        case PredefinedIntegerKind::LongInt:
            return "longint";
        case PredefinedIntegerKind::Byte:
            return "byte";
        case PredefinedIntegerKind::Integer:
            return "integer";
        case PredefinedIntegerKind::Time:
            return "time";
    }
    return "";
}

std::string_view floating_keyword(FloatingKind kind) {
    switch (kind) {
        case FloatingKind::Real:
            return "real";
        case FloatingKind::ShortReal:
            return "shortreal";
        case FloatingKind::RealTime:
            return "realtime";
    }
    return "";
}

}  // namespace

uint32_t predefined_integer_width(PredefinedIntegerKind kind) {
    switch (kind) {
        case PredefinedIntegerKind::ShortInt:
            return 16;
        // int and integer share a width and differ only in state count, as do longint and time at
        // 64 bits, where time is also unsigned by default.
        case PredefinedIntegerKind::Int:
        case PredefinedIntegerKind::Integer:
            return 32;
        case PredefinedIntegerKind::LongInt:
        case PredefinedIntegerKind::Time:
            return 64;
        case PredefinedIntegerKind::Byte:
            return 8;
    }
    return 0;
}

bool predefined_integer_default_signed(PredefinedIntegerKind kind) {
    return kind != PredefinedIntegerKind::Time;
}

bool predefined_integer_four_state(PredefinedIntegerKind kind) {
    return kind == PredefinedIntegerKind::Integer || kind == PredefinedIntegerKind::Time;
}

// The base is initialised before the members, so the keyword must come from the parameter and not
// from scalar_kind_.
ScalarType::ScalarType(ScalarKind kind, bool is_signed)
    : Type(TypeKind::ScalarType, scalar_keyword(kind)), scalar_kind_(kind), signed_(is_signed) {}

// Signedness stays out of the name: `int` and `int unsigned` both pass "int" and differ only in
// signed_.
PredefinedIntegerType::PredefinedIntegerType(PredefinedIntegerKind kind, bool is_signed)
    : Type(TypeKind::PredefinedIntegerType, integer_keyword(kind)), integer_kind_(kind), signed_(is_signed) {}

FloatingType::FloatingType(FloatingKind kind)
    : Type(TypeKind::FloatingType, floating_keyword(kind)), floating_kind_(kind) {}

}  // namespace korvel::sv
