#include "sv/binding/system_subroutines.hpp"

#include <array>
#include <unordered_map>

namespace korvel::sv {

namespace {

using R = SystemResult;
using A = SystemArgs;
constexpr uint8_t U = SystemSubroutine::kUnlimited;
constexpr auto F = SubroutineKind::Function;
constexpr auto T = SubroutineKind::Task;

// name, kind, result, min, max, args, folds, method, evaluable
const SystemSubroutine kSystem[] = {
    // display, write, strobe, monitor families and their file variants
    {"$display", T, R::Void, 0, U, A::Format}, {"$displayb", T, R::Void, 0, U, A::Format},
    {"$displayo", T, R::Void, 0, U, A::Format}, {"$displayh", T, R::Void, 0, U, A::Format},
    {"$write", T, R::Void, 0, U, A::Format}, {"$writeb", T, R::Void, 0, U, A::Format},
    {"$writeo", T, R::Void, 0, U, A::Format}, {"$writeh", T, R::Void, 0, U, A::Format},
    {"$strobe", T, R::Void, 0, U, A::Format}, {"$strobeb", T, R::Void, 0, U, A::Format},
    {"$strobeo", T, R::Void, 0, U, A::Format}, {"$strobeh", T, R::Void, 0, U, A::Format},
    {"$monitor", T, R::Void, 0, U, A::Format}, {"$monitorb", T, R::Void, 0, U, A::Format},
    {"$monitoro", T, R::Void, 0, U, A::Format}, {"$monitorh", T, R::Void, 0, U, A::Format},
    {"$monitoron", T, R::Void, 0, 0}, {"$monitoroff", T, R::Void, 0, 0},
    {"$fdisplay", T, R::Void, 1, U, A::Format}, {"$fdisplayb", T, R::Void, 1, U, A::Format},
    {"$fdisplayo", T, R::Void, 1, U, A::Format}, {"$fdisplayh", T, R::Void, 1, U, A::Format},
    {"$fwrite", T, R::Void, 1, U, A::Format}, {"$fwriteb", T, R::Void, 1, U, A::Format},
    {"$fwriteo", T, R::Void, 1, U, A::Format}, {"$fwriteh", T, R::Void, 1, U, A::Format},
    {"$fstrobe", T, R::Void, 1, U, A::Format}, {"$fstrobeb", T, R::Void, 1, U, A::Format},
    {"$fstrobeo", T, R::Void, 1, U, A::Format}, {"$fstrobeh", T, R::Void, 1, U, A::Format},
    {"$fmonitor", T, R::Void, 1, U, A::Format}, {"$fmonitorb", T, R::Void, 1, U, A::Format},
    {"$fmonitoro", T, R::Void, 1, U, A::Format}, {"$fmonitorh", T, R::Void, 1, U, A::Format},
    {"$swrite", T, R::Void, 1, U, A::Format}, {"$swriteb", T, R::Void, 1, U, A::Format},
    {"$swriteo", T, R::Void, 1, U, A::Format}, {"$swriteh", T, R::Void, 1, U, A::Format},
    {"$sformat", T, R::Void, 2, U, A::Format},
    {"$sformatf", F, R::String, 1, U, A::Format, false, false, true},
    // files
    {"$fopen", F, R::Int, 1, 2}, {"$fclose", T, R::Void, 1, 1}, {"$fgetc", F, R::Int, 1, 1},
    {"$ungetc", F, R::Int, 2, 2}, {"$fgets", F, R::Int, 2, 2}, {"$fscanf", F, R::Int, 2, U, A::Format},
    {"$sscanf", F, R::Int, 2, U, A::Format}, {"$fread", F, R::Int, 2, 4}, {"$feof", F, R::Int, 1, 1},
    {"$ferror", F, R::Int, 2, 2}, {"$fflush", T, R::Void, 0, 1}, {"$rewind", F, R::Int, 1, 1},
    {"$fseek", F, R::Int, 3, 3}, {"$ftell", F, R::Int, 1, 1},
    {"$readmemb", T, R::Void, 2, 4}, {"$readmemh", T, R::Void, 2, 4},
    {"$writememb", T, R::Void, 2, 4}, {"$writememh", T, R::Void, 2, 4},
    // simulation control and time
    {"$finish", T, R::Void, 0, 1}, {"$stop", T, R::Void, 0, 1}, {"$exit", T, R::Void, 0, 0},
    {"$time", F, R::Time, 0, 0}, {"$stime", F, R::Stime, 0, 0}, {"$realtime", F, R::RealTime, 0, 0},
    {"$timeformat", T, R::Void, 0, 4}, {"$printtimescale", T, R::Void, 0, 1, A::TypeOrValue},
    // random numbers
    {"$random", F, R::Int, 0, 1}, {"$urandom", F, R::IntUnsigned, 0, 1},
    {"$urandom_range", F, R::IntUnsigned, 1, 2}, {"$dist_uniform", F, R::Int, 3, 3},
    {"$dist_normal", F, R::Int, 3, 3}, {"$dist_exponential", F, R::Int, 2, 2},
    {"$dist_poisson", F, R::Int, 2, 2}, {"$dist_chi_square", F, R::Int, 2, 2}, {"$dist_t", F, R::Int, 2, 2},
    {"$dist_erlang", F, R::Int, 3, 3},
    // conversions and bit vector functions (constant system functions)
    {"$signed", F, R::Signed0, 1, 1, A::Values, true, false, true},
    {"$unsigned", F, R::Unsigned0, 1, 1, A::Values, true, false, true},
    {"$clog2", F, R::Int, 1, 1, A::Values, true, false, true},
    {"$bits", F, R::Int, 1, 1, A::TypeOrValue, true, false, true},
    {"$countones", F, R::Int, 1, 1, A::Values, true, false, true},
    {"$countbits", F, R::Int, 2, U, A::Values, true, false, true},
    {"$onehot", F, R::Bit, 1, 1, A::Values, true, false, true},
    {"$onehot0", F, R::Bit, 1, 1, A::Values, true, false, true},
    {"$isunknown", F, R::Bit, 1, 1, A::Values, true, false, true},
    {"$rtoi", F, R::Integer, 1, 1, A::Values, true, false, true},
    {"$itor", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$realtobits", F, R::Bits64, 1, 1, A::Values, true, false, true},
    {"$bitstoreal", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$shortrealtobits", F, R::Bits32, 1, 1, A::Values, true, false, true},
    {"$bitstoshortreal", F, R::ShortReal, 1, 1, A::Values, true, false, true},
    // array queries
    {"$dimensions", F, R::Int, 1, 1, A::TypeOrValue, true, false, true},
    {"$unpacked_dimensions", F, R::Int, 1, 1, A::TypeOrValue, true, false, true},
    {"$left", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    {"$right", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    {"$low", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    {"$high", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    {"$increment", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    {"$size", F, R::Int, 1, 2, A::TypeOrValue, true, false, true},
    // math
    {"$ln", F, R::Real, 1, 1, A::Values, true, false, true}, {"$log10", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$exp", F, R::Real, 1, 1, A::Values, true, false, true}, {"$sqrt", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$pow", F, R::Real, 2, 2, A::Values, true, false, true}, {"$floor", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$ceil", F, R::Real, 1, 1, A::Values, true, false, true}, {"$sin", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$cos", F, R::Real, 1, 1, A::Values, true, false, true}, {"$tan", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$asin", F, R::Real, 1, 1, A::Values, true, false, true}, {"$acos", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$atan", F, R::Real, 1, 1, A::Values, true, false, true}, {"$atan2", F, R::Real, 2, 2, A::Values, true, false, true},
    {"$hypot", F, R::Real, 2, 2, A::Values, true, false, true}, {"$sinh", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$cosh", F, R::Real, 1, 1, A::Values, true, false, true}, {"$tanh", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$asinh", F, R::Real, 1, 1, A::Values, true, false, true}, {"$acosh", F, R::Real, 1, 1, A::Values, true, false, true},
    {"$atanh", F, R::Real, 1, 1, A::Values, true, false, true},
    // types, casts, plusargs
    {"$typename", F, R::String, 1, 1, A::TypeOrValue, false, false, true},
    {"$cast", F, R::Int, 2, 2}, {"$test$plusargs", F, R::Int, 1, 1}, {"$value$plusargs", F, R::Int, 2, 2},
    // severity tasks
    {"$fatal", T, R::Void, 0, U, A::Format}, {"$error", T, R::Void, 0, U, A::Format},
    {"$warning", T, R::Void, 0, U, A::Format}, {"$info", T, R::Void, 0, U, A::Format},
    // waveform dumps
    {"$dumpfile", T, R::Void, 0, 1}, {"$dumpvars", T, R::Void, 0, U, A::Format}, {"$dumpon", T, R::Void, 0, 0},
    {"$dumpoff", T, R::Void, 0, 0}, {"$dumpall", T, R::Void, 0, 0}, {"$dumpflush", T, R::Void, 0, 0},
    {"$dumplimit", T, R::Void, 1, 1}, {"$dumpports", T, R::Void, 0, U, A::Format},
    // assertion control and sampled values
    {"$asserton", T, R::Void, 0, U, A::Format}, {"$assertoff", T, R::Void, 0, U, A::Format},
    {"$assertkill", T, R::Void, 0, U, A::Format}, {"$assertcontrol", T, R::Void, 1, U, A::Format},
    {"$sampled", F, R::Arg0, 1, 1}, {"$rose", F, R::Bit, 1, 2}, {"$fell", F, R::Bit, 1, 2},
    {"$stable", F, R::Bit, 1, 2}, {"$changed", F, R::Bit, 1, 2}, {"$past", F, R::Arg0, 1, 4},
};

// Methods: max_args counts the object.
const SystemSubroutine kEnumMethods[] = {
    {"first", F, R::Object, 1, 1, A::Values, true, true, true},
    {"last", F, R::Object, 1, 1, A::Values, true, true, true},
    {"next", F, R::Object, 1, 2, A::Values, false, true, true},
    {"prev", F, R::Object, 1, 2, A::Values, false, true, true},
    {"num", F, R::Int, 1, 1, A::Values, true, true, true},
    {"name", F, R::String, 1, 1, A::Values, false, true, true},
};

const SystemSubroutine kStringMethods[] = {
    {"len", F, R::Int, 1, 1, A::Values, false, true, true},
    {"putc", F, R::Void, 3, 3, A::Values, false, true, true},
    {"getc", F, R::Byte, 2, 2, A::Values, false, true, true},
    {"toupper", F, R::String, 1, 1, A::Values, false, true, true},
    {"tolower", F, R::String, 1, 1, A::Values, false, true, true},
    {"compare", F, R::Int, 2, 2, A::Values, false, true, true},
    {"icompare", F, R::Int, 2, 2, A::Values, false, true, true},
    {"substr", F, R::String, 3, 3, A::Values, false, true, true},
    {"atoi", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atohex", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atooct", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atobin", F, R::Integer, 1, 1, A::Values, false, true, true},
    {"atoreal", F, R::Real, 1, 1, A::Values, false, true, true},
    {"itoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"hextoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"octtoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"bintoa", F, R::Void, 2, 2, A::Values, false, true, false},
    {"realtoa", F, R::Void, 2, 2, A::Values, false, true, false},
};

const SystemSubroutine kArrayMethods[] = {
    {"size", F, R::Int, 1, 1, A::Values, false, true, true},
    {"delete", F, R::Void, 1, 2, A::Values, false, true, true},
    {"sum", F, R::Element, 1, 1, A::Values, false, true, true},
    {"product", F, R::Element, 1, 1, A::Values, false, true, true},
    {"and", F, R::Element, 1, 1, A::Values, false, true, true},
    {"or", F, R::Element, 1, 1, A::Values, false, true, true},
    {"xor", F, R::Element, 1, 1, A::Values, false, true, true},
    {"min", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"max", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"unique", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"unique_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find_first", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_first_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"find_last", F, R::ObjectQueue, 1, 1, A::Values, false, true, true},
    {"find_last_index", F, R::IndexQueue, 1, 1, A::Values, false, true, true},
    {"reverse", F, R::Void, 1, 1, A::Values, false, true, true},
    {"sort", F, R::Void, 1, 1, A::Values, false, true, true},
    {"rsort", F, R::Void, 1, 1, A::Values, false, true, true},
    {"shuffle", F, R::Void, 1, 1, A::Values, false, true, false},
};

const SystemSubroutine kQueueMethods[] = {
    {"insert", F, R::Void, 3, 3, A::Values, false, true, true},
    {"push_back", F, R::Void, 2, 2, A::Values, false, true, true},
    {"push_front", F, R::Void, 2, 2, A::Values, false, true, true},
    {"pop_back", F, R::Element, 1, 1, A::Values, false, true, true},
    {"pop_front", F, R::Element, 1, 1, A::Values, false, true, true},
};

const SystemSubroutine kAssocMethods[] = {
    {"num", F, R::Int, 1, 1, A::Values, false, true, true},
    {"exists", F, R::Int, 2, 2, A::Values, false, true, true},
    {"first", F, R::Int, 2, 2, A::Values, false, true, false},
    {"last", F, R::Int, 2, 2, A::Values, false, true, false},
    {"next", F, R::Int, 2, 2, A::Values, false, true, false},
    {"prev", F, R::Int, 2, 2, A::Values, false, true, false},
};

const SystemSubroutine kUnknownTask{"", T, R::Void, 0, U, A::Format};
const SystemSubroutine kUnknownFunction{"", F, R::Int, 0, U, A::Format};

template <size_t N>
const SystemSubroutine* find_in(const SystemSubroutine (&table)[N], std::string_view name) {
    for (const SystemSubroutine& s : table)
        if (s.name == name) return &s;
    return nullptr;
}

}  // namespace

const SystemSubroutine* find_system_subroutine(std::string_view name) {
    static const std::unordered_map<std::string_view, const SystemSubroutine*> index = [] {
        std::unordered_map<std::string_view, const SystemSubroutine*> m;
        for (const SystemSubroutine& s : kSystem) m.emplace(s.name, &s);
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

const SystemSubroutine* find_method(const Type& object, std::string_view name) {
    const Type& t = object.get_canonical_type();
    if (t.is_enum()) return find_in(kEnumMethods, name);
    if (t.is_string()) return find_in(kStringMethods, name);
    if (t.is_associative_array()) {
        if (auto* m = find_in(kAssocMethods, name)) return m;
        return find_in(kArrayMethods, name);
    }
    if (t.is_queue()) {
        if (auto* m = find_in(kQueueMethods, name)) return m;
        return find_in(kArrayMethods, name);
    }
    if (t.is_unpacked_array()) return find_in(kArrayMethods, name);
    return nullptr;
}

const SystemSubroutine& unknown_system_task() { return kUnknownTask; }
const SystemSubroutine& unknown_system_function() { return kUnknownFunction; }

}  // namespace korvel::sv
