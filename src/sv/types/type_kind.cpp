#include "sv/types/type_kind.hpp"

namespace korvel::sv {

std::string_view to_string(TypeKind kind) {
    switch (kind) {
#define KORVEL_SV_TYPE_KIND_CASE(name) \
    case TypeKind::name:               \
        return #name;
        KORVEL_SV_TYPE_KINDS(KORVEL_SV_TYPE_KIND_CASE)
#undef KORVEL_SV_TYPE_KIND_CASE
    }
    return "";
}

}  // namespace korvel::sv
