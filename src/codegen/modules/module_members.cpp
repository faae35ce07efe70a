/*
 * Produces the data member declarations of a generated class, the includes they need, and the name
 * and lookup helpers shared with other generators. Signals and children are merged over all bodies
 * of a definition through a cached index, because those bodies share one class. Each signal then
 * takes a path by its shape and type, which settles its C++ type and start value. Member names are
 * the source name plus "_", a rule that code reading these members depends on. Declaration order
 * carries meaning too, as initialisers read members declared before them.
 */
#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "codegen/expressions/text_path_census.hpp"
#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/expressions/expression_text.hpp"
#include "codegen/modules/declaration_initializers.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/statements/process_code_generator.hpp"
#include "codegen/statements/statement_code_generator.hpp"

namespace korvel::codegen {

namespace {

using ir::SignalDirection;

std::string num(int64_t v) { return std::to_string(v); }

// The decimal value whose low `width` bits are set.
std::string low_bits_mask(int32_t width) {
    // Shifting a 64-bit value by 64 is undefined, so widths from 64 up take the all-ones constant.
    // Width 8 gives 256 - 1 = 255.
    if (width >= 64) return "18446744073709551615";
    return std::to_string((uint64_t{1} << width) - 1);
}

// The words go into trailing comments of the generated code only. Internal signals would come out
// as "inout", but port code is the only user and skips them.
std::string direction_word(SignalDirection d) {
    switch (d) {
    case SignalDirection::Input: return "input";
    case SignalDirection::Output: return "output";
    default: return "inout";
    }
}

// The value a bit or an element of `s` starts with: x for four-state variables without an
// initial value, else 0.
std::string start_bit(const ir::Signal& s) {
    return ir::starts_unknown(s) ? "core::Logic4(core::Logic4State::X)" : "core::Logic4(core::Logic4State::ZERO)";
}
std::string start_vector(const ir::Signal& s) {
    return ir::starts_unknown(s) ? "core::Value4(" + num(s.width) + ")" : "core::Value4(" + num(s.width) + ", 0ULL)";
}

// The declaration of a scalar variable or of a net without a start value of its own.
std::string plain_scalar(const ir::Signal& s, const std::string& member) {
    // One bit is a Logic4 and anything wider a Value4; the same split runs through all
    // declarations here. The text ends at the semicolon, so the caller adds its own comment and
    // newline.
    const bool unknown = ir::starts_unknown(s);
    if (s.width == 1)
        return "    core::Logic4 " + member + (unknown ? "{core::Logic4State::X};" : "{core::Logic4State::ZERO};");
    const std::string w = num(s.width);
    return "    core::Value4 " + member + (unknown ? " = core::Value4(" + w + ");" : "{" + w + ", 0ULL};");
}

// A scalar of width W above 1 with every bit set.
std::string supply1_vector(const std::string& member, int32_t w) {
    // A 64-bit literal cannot hold more than 64 ones, so wider values start from zero and are
    // inverted when the member is built. A width of 8 takes the line below and gives {8, 255ULL}.
    if (w > 64) return "    core::Value4 " + member + " = core::Value4::bit_not(core::Value4(" + num(w) + ", 0ULL));";
    return "    core::Value4 " + member + "{" + num(w) + ", " + low_bits_mask(w) + "ULL};";
}

// The declaration of a scalar net that starts undriven: z in every bit, or the pull value of a
// tri0 / tri1 net, until a driver writes it. Variables, supply and trireg nets have none.
std::optional<std::string> undriven_net(const ir::Signal& s, const std::string& member) {
    // An empty result means that the undriven start does not apply and the caller goes on to its
    // other cases, which is why the supply kinds are listed here although they do have fixed
    // values.
    switch (s.net_kind) {
    case ir::kNetVariable:
    case ir::kNetSupply0:
    case ir::kNetSupply1:
    case ir::kNetTrireg:
    case ir::kNetTri0: return std::nullopt;  // tri0 starts at its pull value 0, the default
    default: break;
    }
    // Of the kinds left, tri1 is pulled to ones and the rest start at z.
    const bool one = s.net_kind == ir::kNetTri1;
    if (s.width == 1)
        return "    core::Logic4 " + member + "{core::Logic4State::" + (one ? "ONE" : "Z") + "};";
    if (one) return supply1_vector(member, s.width);
    return "    core::Value4 " + member + " = sv_undriven(" + num(s.width) + ");";
}

// The start value of each element of an array of structs (a constant tree), if it has one.
std::optional<std::string> struct_element_start(const ir::Signal& s) {
    // Only a constant whose width equals that of the element can be used as its text directly.
    // One-bit elements keep the start value from start_bit.
    if (!s.init_tree || s.init_tree->kind != ir::ExprKind::Constant || s.width == 1 ||
        s.init_tree->width != static_cast<uint32_t>(s.width))
        return std::nullopt;
    // The callback that resolves signal reads always refuses, since a constant reads none.
    return ExpressionEmitter([](const ir::Expr&) { return std::optional<std::string>(); }).value(*s.init_tree);
}

// Declarations of the array shapes shared by ports and internal signals; `comment`
// receives the shape's own comment text after the direction (empty for internals).
std::string array_declaration(const ir::Signal& s, const std::string& dir_word) {
    // Builds the declaration for one, two or three unpacked dimensions; the caller must not pass a
    // signal without any. Ports give their direction word and internals an empty one, which
    // affects only the trailing comment.
    const std::string n = s.name + "_";
    const std::string w = num(s.width), wm1 = num(s.width - 1);
    const std::string lead = dir_word.empty() ? "" : dir_word + " ";
    const auto& d = s.unpacked_dims;
    const bool bit = s.width == 1;
    // An array of structs mixing two-state and four-state members: each element starts with
    // the struct's start value.
    const std::optional<std::string> element_start = struct_element_start(s);
    // A struct start value takes precedence over the generic one, which would start all bits of
    // the element alike.
    const std::string element = element_start ? *element_start : bit ? start_bit(s) : start_vector(s);
    if (d.size() == 1) {
        if (bit)
            return "    std::vector<core::Logic4> " + n + " = std::vector<core::Logic4>(" + num(d[0]) + ", " + element +
                   ");  // " + lead + "[0:" + num(int64_t{d[0]} - 1) + "]\n";
        // One-dimensional vectors use SvArray instead of nested std::vector. Two-state elements
        // leave out the start argument. For a two-state array "mem" of 16 elements of 8 bits the
        // result is "SvArray mem_{8, 16UL};  // [7:0] [0:15]".
        return "    SvArray " + n + "{" + w + ", " + num(d[0]) + "UL" +
               (ir::starts_unknown(s) || element_start ? ", " + element : "") +
               "};  // " + lead + "[" + wm1 + ":0] [0:" + num(int64_t{d[0]} - 1) + "]\n";
    }
    // The first dimension is the outer vector: [4][2] becomes four rows of two elements.
    if (d.size() == 2) {
        const std::string a = num(d[0]), b = num(d[1]);
        if (bit)
            return "    std::vector<std::vector<core::Logic4>> " + n + " = std::vector<std::vector<core::Logic4>>(" + a +
                   ", std::vector<core::Logic4>(" + b + ", " + element + "));  // " + lead + "[" + a + "][" + b + "]\n";
        return "    std::vector<std::vector<core::Value4>> " + n + " = std::vector<std::vector<core::Value4>>(" + a +
               ", std::vector<core::Value4>(" + b + ", " + element + "));  // " + lead + "[" + wm1 + ":0][" + a +
               "][" + b + "]\n";
    }
    // Whatever is left has three dimensions; check_module rejects larger arrays before any
    // declaration is generated.
    const std::string a = num(d[0]), b = num(d[1]), c = num(d[2]);
    const std::string type = bit ? "core::Logic4" : "core::Value4";
    const std::string comment = bit ? "" : "[" + wm1 + ":0]";
    return "    std::vector<std::vector<std::vector<" + type + ">>> " + n + " = std::vector<std::vector<std::vector<" +
           type + ">>>(" + a + ", std::vector<std::vector<" + type + ">>(" + b + ", std::vector<" + type + ">(" + c +
           ", " + element + ")));  // " + lead + comment + "[" + a + "][" + b + "][" + c + "]\n";
}

// The order of the tests decides the result. Arrays come first, then the types without a bit
// vector form (real, string, chandle), and only then do net kind and width matter.
std::string port_declaration(const ir::Signal& s) {
    const std::string n = s.name + "_";
    const std::string dir = direction_word(s.direction);
    if (!s.unpacked_dims.empty()) return array_declaration(s, dir);
    if (ir::is_floating(s.data_type)) return "    double " + n + "{0.0};  // " + dir + " real\n";
    if (s.data_type == ir::DataType::String) return "    std::string " + n + ";  // " + dir + " string\n";
    if (s.data_type == ir::DataType::Chandle) return "    void* " + n + " = nullptr;  // " + dir + " chandle\n";
    // Only inout ports start undriven. Supply, trireg, tri0 and variable kinds get nothing from
    // undriven_net and fall through to the cases below.
    if (s.direction == SignalDirection::InOut) {
        if (const auto net = undriven_net(s, n)) return *net + "  // " + dir + " net\n";
    }
    if (s.width == 1) {
        if (s.net_kind == ir::kNetSupply1) return "    core::Logic4 " + n + "{core::Logic4State::ONE};  // " + dir + " supply1\n";
        if (s.net_kind == ir::kNetSupply0) return "    core::Logic4 " + n + "{core::Logic4State::ZERO};  // " + dir + " supply0\n";
        return plain_scalar(s, n) + "  // " + dir + "\n";
    }
    const std::string range = " [" + num(s.width - 1) + ":0]";
    if (s.net_kind == ir::kNetSupply1) return supply1_vector(n, s.width) + "  // " + dir + range + " supply1\n";
    if (s.net_kind == ir::kNetSupply0)
        return "    core::Value4 " + n + "{" + num(s.width) + ", 0ULL};  // " + dir + range + " supply0\n";
    return plain_scalar(s, n) + "  // " + dir + range + "\n";
}

// The values of a one-dimensional array's initial value in storage order: a positional list
// names the left bound first, so the list of a descending array is reversed.
std::optional<StatementCodeGenerator::ArrayPattern> array_init(const ir::Signal& s) {
    // With "logic [7:0] m [3:0] = '{1, 2, 3, 4}" the 1 belongs to index 3, while storage begins at
    // index 0, so the values become 4, 3, 2, 1. A default pattern has no positions to reverse, and
    // an array without direction information keeps the written order.
    auto result = StatementCodeGenerator::parse_array_pattern(s.initial_value);
    if (result && !result->is_default && !s.dim_ascending.empty() && !s.dim_ascending[0])
        std::reverse(result->values.begin(), result->values.end());
    return result;
}

// A one-dimensional array with an initial value text.
std::string initialised_array(const ir::Signal& s) {
    const std::string n = s.name + "_", w = num(s.width), size = num(s.unpacked_dims[0]);
    const auto init = array_init(s);
    // A text that cannot be parsed, or a list whose length differs from the array's, falls back to
    // the ordinary start values.
    if (!init || (!init->is_default && init->values.size() != s.unpacked_dims[0])) return array_declaration(s, "");
    std::vector<std::string> values;
    for (const auto& v : init->values) values.push_back(StatementCodeGenerator::convert_sv_literal_to_cpp(v));
    if (s.width == 1) {
        const std::string type = "std::vector<core::Logic4>";
        const std::string comment = "  // [0:" + num(int64_t{s.unpacked_dims[0]} - 1) + "]\n";
        // A default pattern holds its value in the first entry, which is repeated for the whole
        // array.
        if (init->is_default)
            return "    " + type + " " + n + " = " + type + "(" + size + ", core::Logic4(" + values[0] + "));" + comment;
        std::string list;
        for (const auto& v : values) list += (list.empty() ? "" : ", ") + ("core::Logic4(" + v + ")");
        return "    " + type + " " + n + " = " + type + "{" + list + "};" + comment;
    }
    const std::string comment = "  // [" + num(s.width - 1) + ":0] [0:" + num(int64_t{s.unpacked_dims[0]} - 1) + "]\n";
    if (init->is_default) return "    SvArray " + n + "{" + w + ", " + size + "UL, " + values[0] + "};" + comment;
    std::string list;
    for (const auto& v : values) list += (list.empty() ? "" : ", ") + v;
    // The inner braces pass the list of element values in place of the size and fill value used
    // above.
    return "    SvArray " + n + "{" + w + ", {" + list + "}};" + comment;
}

// The C++ start value of a scalar variable from its initialiser's tree, or nothing when the
// tree is missing or not covered. Members are initialised in declaration order, so the
// initialiser reads the ports and the variables declared before it (IEEE 1800 10.5: every
// declaration initialiser has run before any process starts).
std::optional<std::string> tree_initial_value(const ir::Signal& s, const std::set<std::string>& declared) {
    if (!s.init_tree || !s.unpacked_dims.empty()) return std::nullopt;
    const ir::Expr& tree = *s.init_tree;
    // The emitted text is not converted to the member's type, so the tree must already match: a
    // real tree for a real variable, otherwise an integral tree of exactly the signal's width. A
    // mismatch sends the caller to the literal text.
    if (ir::is_floating(s.data_type) ? tree.type != ir::ValueType::Real
                                     : tree.type != ir::ValueType::Integral || tree.width != static_cast<uint32_t>(s.width))
        return std::nullopt;
    // A read is accepted only for a signal that is already declared, because a later member is not
    // yet initialised at that point. For "int b = a + 1" the name a becomes a_ if a was declared
    // before b, and is refused otherwise.
    ExpressionEmitter emitter([&declared](const ir::Expr& read) -> std::optional<std::string> {
        if (read.kind != ir::ExprKind::Signal || read.type == ir::ValueType::Other || !declared.count(read.name))
            return std::nullopt;
        return read.name + "_";
    });
    return emitter.value(tree);
}

// Tries the sources of a start value from the most to the least specific: the initialiser's tree,
// the fixed starts of real, chandle and string, the undriven net value, supply constants, the
// initialiser's text, and finally the plain default.
std::string internal_scalar(const ir::Signal& s, const std::set<std::string>& declared) {
    const std::string n = s.name + "_";
    const std::string& init = s.initial_value;
    if (const std::optional<std::string> start = tree_initial_value(s, declared)) {
        if (ir::is_floating(s.data_type)) return "    double " + n + " = " + *start + ";  // real type\n";
        if (s.width == 1) return "    core::Logic4 " + n + " = core::ex::Arg{" + *start + "};\n";
        return "    core::Value4 " + n + " = " + *start + ";  // [" + num(s.width - 1) + ":0]\n";
    }
    // Counts initialisers that miss the tree path, together with the reason. It stands before the
    // type tests so that those of real and string variables are recorded as well.
    if (!init.empty()) census::record("module initialiser", s.init_tree ? "tree not covered" : "no tree", init);
    if (ir::is_floating(s.data_type)) return "    double " + n + "{0.0};  // real type\n";
    // A chandle starts null (IEEE 1800 6.14).
    if (s.data_type == ir::DataType::Chandle) return "    void* " + n + " = nullptr;  // chandle\n";
    if (s.data_type == ir::DataType::String) {
        if (!s.string_init.empty()) return "    std::string " + n + "{" + s.string_init + "};  // string type\n";
        return "    std::string " + n + ";  // string type\n";
    }
    // A net that has an initial value must not start at z, so the undriven start is limited to
    // nets without one.
    if (s.initial_value.empty()) {
        if (const auto net = undriven_net(s, n)) return *net + "  // net\n";
    }
    if (s.width == 1) {
        if (s.net_kind == ir::kNetSupply1) return "    core::Logic4 " + n + "{core::Logic4State::ONE};  // supply1\n";
        if (s.net_kind == ir::kNetSupply0) return "    core::Logic4 " + n + "{core::Logic4State::ZERO};  // supply0\n";
        if (!init.empty()) return "    core::Logic4 " + n + "{" + StatementCodeGenerator::convert_sv_literal_to_cpp(init) + "};\n";
        return plain_scalar(s, n) + "\n";
    }
    const std::string range = "  // [" + num(s.width - 1) + ":0]";
    if (s.net_kind == ir::kNetSupply1) return supply1_vector(n, s.width) + range + " supply1\n";
    if (s.net_kind == ir::kNetSupply0) return "    core::Value4 " + n + "{" + num(s.width) + ", 0ULL};" + range + " supply0\n";
    if (!init.empty()) {
        const std::string l = StatementCodeGenerator::convert_sv_literal_to_cpp(init);
        std::string v = l;
        // A bare number needs the signal's width added: "5" for 8 bits becomes "core::Value4(8,
        // 5ULL)". Text that already builds a value is used unchanged. The cast is needed because
        // isdigit is undefined for negative char values.
        if (!l.empty() && l.find("core::") == std::string::npos && l.find("Value4") == std::string::npos &&
            (std::isdigit(static_cast<unsigned char>(l[0])) || l[0] == '-'))
            v = "core::Value4(" + num(s.width) + ", " + l + "ULL)";
        return "    core::Value4 " + n + " = " + v + ";" + range + " init=" + init + "\n";
    }
    return plain_scalar(s, n) + range + "\n";
}

// The associative test must come first, as such a signal may also list unpacked dimensions and
// would then be declared as a fixed array.
std::string internal_declaration(const ir::Signal& s, const std::set<std::string>& declared) {
    if (s.is_associative)
        return "    AssociativeArray " + s.name + "_{" + num(s.width) + "};  // associative array [" +
               num(s.width - 1) + ":0]\n";
    if (s.unpacked_dims.empty()) return internal_scalar(s, declared);
    // Initial value text is applied to one-dimensional arrays; the other shapes take the element
    // start value from array_declaration.
    if (s.unpacked_dims.size() == 1 && !s.initial_value.empty()) {
        census::record("module array initialiser", "no tree", s.initial_value);
        return initialised_array(s);
    }
    return array_declaration(s, "");
}

// Element count of the named entry in a (name, type) list with a parallel count list.
std::optional<uint32_t> element_count(const std::vector<std::pair<std::string, std::string>>& list,
                                      const std::vector<uint32_t>& counts, const std::string& name) {
    // The position of the name in the list selects the count. A count list shorter than the name
    // list gives no result, which the caller treats as a single instance.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].first != name) continue;
        if (i < counts.size()) return counts[i];
        return std::nullopt;
    }
    return std::nullopt;
}

// Shared by interface ports and interface instances. A port's type may name a modport, as in
// "bus.master", which is not part of the class name and is removed when strip is set.
std::string interface_member_declarations(const std::vector<std::pair<std::string, std::string>>& list,
                                          const std::vector<uint32_t>& counts, bool strip, const char* kind) {
    std::string out;
    for (const auto& [name, type] : list) {
        const std::string s = ModuleCodeGenerator::to_pascal_case(strip ? strip_modport(type) : type);
        const auto count = element_count(list, counts, name);
        // A count of zero or none declares one plain member. Any larger count, including one,
        // declares a std::array, so "x" with count 4 becomes an array of four named x_.
        if (count && *count > 0)
            out += "    std::array<" + s + ", " + num(*count) + "> " + name + "_;  // " + kind + " array\n";
        else
            out += "    " + s + " " + name + "_;  // " + kind + "\n";
    }
    return out;
}

}  // namespace

const DefinitionBodies& ModuleCodeGenerator::bodies() const {
    // The index is built on first use and again when the generator's design is no longer the one
    // it covers. References obtained from it, including those from same_definition_modules, must
    // not be kept across such a rebuild.
    if (!bodies_ || !bodies_->indexes(design)) bodies_ = std::make_shared<const DefinitionBodies>(design);
    return *bodies_;
}

const std::vector<const ir::Module*>& ModuleCodeGenerator::same_definition_modules(const ir::Module& module) const {
    return bodies().of(module.definition_name);
}

// Joins the signals of all bodies with this definition name. The first signal with a given name
// wins, including its width and start value. The pointers refer into the modules themselves and
// last only as long as those do.
std::vector<const ir::Signal*> ModuleCodeGenerator::collect_merged_signals(const ir::Module& module) const {
    std::vector<const ir::Signal*> out;
    std::set<std::string> seen;
    for (const ir::Module* m : same_definition_modules(module))
        for (const auto& s : m->signals)
            if (seen.insert(s.name).second) out.push_back(&s);
    // Without a signal from the index, for instance because the design does not hold this
    // definition, the module's own signals are used.
    if (!out.empty()) return out;
    for (const auto& s : module.signals)
        if (seen.insert(s.name).second) out.push_back(&s);
    return out;
}

std::vector<std::pair<std::string, std::string>> ModuleCodeGenerator::collect_merged_child_instances(
    const ir::Module& module) const {
    std::vector<std::pair<std::string, std::string>> out;
    std::set<std::string> seen;
    // Null children are skipped, and an instance name that occurs in several bodies keeps the
    // definition seen first.
    auto take = [&](const ir::Module& m) {
        for (const auto& child : m.child_instances)
            if (child && seen.insert(child->name).second) out.emplace_back(child->name, child->definition_name);
    };
    for (const ir::Module* m : same_definition_modules(module)) take(*m);
    if (out.empty()) take(module);
    return out;
}

// Maps each edge-sensitive signal of the clocked processes to true when it is used with a negative
// edge alone. generate_edge_prev_declarations derives the start values from this.
std::map<std::string, bool> ModuleCodeGenerator::collect_edge_signals(const ir::Module& module) const {
    std::map<std::string, bool> edges;
    auto visit = [&edges](const ir::Module& m) {
        for (const auto& p : m.processes) {
            if (!p || !ProcessCodeGenerator::is_clocked(*p)) continue;
            for (const auto& item : p->sensitivity) {
                if (item.edge == ir::EdgeType::Level) continue;
                const bool negedge = item.edge == ir::EdgeType::Negedge;
                auto [it, inserted] = edges.emplace(item.signal, negedge);
                // Any other edge clears the flag for good, so the order of processes does not
                // matter: negedge then posedge goes from true to false, and posedge then negedge
                // stays false.
                if (!inserted && !negedge) it->second = false;
            }
        }
    };
    // The module may be among the bodies visited next. A second visit changes nothing, because
    // repeated entries merge to the same result.
    visit(module);
    for (const ir::Module* m : same_definition_modules(module)) visit(*m);
    return edges;
}

std::string ModuleCodeGenerator::generate_child_includes(const ir::Module& module) const {
    std::string out;
    std::set<std::string> seen;
    for (const auto& [instance, definition] : collect_merged_child_instances(module)) {
        const std::string base = truncate_def_name(definition);
        // Duplicates are judged by file name, so many instances of one definition give a single
        // include.
        if (seen.insert(base).second) out += "#include \"" + base + ".hpp\"\n";
    }
    return out;
}

std::string ModuleCodeGenerator::generate_interface_includes(const ir::Module& module) const {
    std::string out;
    std::set<std::string> seen;
    auto add = [&](const std::vector<std::pair<std::string, std::string>>& list) {
        for (const auto& entry : list) {
            // The modport is cut off before the file name is formed, so "bus.master" and
            // "bus.slave" share one include.
            const std::string base = truncate_def_name(strip_modport(entry.second));
            if (seen.insert(base).second) out += "#include \"" + base + ".hpp\"\n";
        }
    };
    add(module.interface_ports);
    add(module.interface_instances);
    return out;
}

std::string ModuleCodeGenerator::generate_port_declarations(const ir::Module& module) const {
    std::string out;
    // Ports come from this module alone, unlike the internal signals, which are merged over all
    // bodies.
    for (const auto& s : module.signals)
        if (s.direction != SignalDirection::Internal) out += port_declaration(s);
    return out;
}

std::string ModuleCodeGenerator::generate_interface_port_declarations(const ir::Module& module) const {
    return interface_member_declarations(module.interface_ports, module.interface_port_counts, true,
                                         "interface port");
}

std::string ModuleCodeGenerator::generate_interface_instance_declarations(const ir::Module& module) const {
    return interface_member_declarations(module.interface_instances, module.interface_instance_counts, false,
                                         "interface instance");
}

namespace {

// The initialisers that run after the members are built, over the routines the model calls
// by their plain names: its own and the design's (package routines with their prefix).
DeclarationInitializers late_initializers(const ir::Module& module, const std::vector<const ir::Signal*>& signals,
                                          const ir::Design* design) {
    // Collects the names as the generated code calls them. A routine f of package p is listed as
    // "p_f", the others under their own names.
    std::set<std::string> routines;
    for (const auto& f : module.functions)
        if (f) routines.insert(f->name);
    if (design) {
        for (const auto& f : design->functions)
            if (f) routines.insert(f->name);
        for (const auto& package : design->packages)
            if (package)
                for (const auto& f : package->functions)
                    if (f) routines.insert(package->name + "_" + f->name);
    }
    // The set is captured by value because the returned object keeps the callback after this local
    // set is gone.
    return DeclarationInitializers(signals, [routines](const std::string& name) { return routines.count(name) > 0; });
}

}  // namespace

std::string ModuleCodeGenerator::generate_internal_signal_declarations(const ir::Module& module) const {
    std::string out;
    const std::vector<const ir::Signal*> signals = collect_merged_signals(module);
    const DeclarationInitializers late = late_initializers(module, signals, design);
    // Ports are declared before the internal signals.
    std::set<std::string> declared;
    // The ports count as declared from the start, since header_members places them above this
    // text. Internal signals are added one at a time as they are emitted.
    for (const ir::Signal* s : signals)
        if (s->direction != SignalDirection::Internal) declared.insert(s->name);
    for (const ir::Signal* s : signals) {
        if (s->direction != SignalDirection::Internal) continue;
        // These signals get their value from the member that
        // generate_declaration_initializer_member adds at the end. Here they are declared through
        // a copy without an initialiser, which leaves the design's own signal unchanged.
        if (late.holds(s->name)) {
            ir::Signal plain = *s;
            plain.initial_value.clear();
            plain.init_tree = nullptr;
            out += internal_declaration(plain, declared);
        } else {
            out += internal_declaration(*s, declared);
        }
        // Added only after its own declaration, so an initialiser cannot read the variable it is
        // initialising.
        declared.insert(s->name);
    }
    return out;
}

std::string ModuleCodeGenerator::generate_declaration_initializer_member(const ir::Module& module) const {
    // Uses the same inputs as generate_internal_signal_declarations, so both agree on which
    // initialisers are postponed. If they differed, a value could be set twice or not at all.
    return late_initializers(module, collect_merged_signals(module), design).member();
}

std::string ModuleCodeGenerator::generate_child_instance_declarations(const ir::Module& module) const {
    std::string out;
    for (const auto& [instance, definition] : collect_merged_child_instances(module))
        out += "    " + to_pascal_case(definition) + " " + instance + "_;\n";
    return out;
}

std::string ModuleCodeGenerator::generate_edge_prev_declarations(const ir::Module& module) const {
    std::string out;
    // The start value is the level opposite to the one the edge leads to: true for signals with
    // negative edges alone, false otherwise. A posedge "bus.clk" becomes "bool bus_clk_edge_prev_
    // = false;".
    for (const auto& [signal, negedge_only] : collect_edge_signals(module))
        out += "    bool " + flatten_signal_name(signal) + "_edge_prev_ = " + (negedge_only ? "true" : "false") + ";\n";
    return out;
}

bool has_initial_recursive(const std::string& definition_name, const ir::Design* design,
                           std::set<std::string>& visited) {
    // A name already in visited returns false at once, so callers that share the set ask about
    // each definition one time. The descent through the hierarchy happens in DefinitionBodies, on
    // an index built for this call.
    if (design == nullptr || !visited.insert(definition_name).second) return false;
    return DefinitionBodies(design).has_initial_below(definition_name);
}

// Turns a hierarchical or indexed name into part of a C++ identifier: "a.b[3]" becomes "a_b_3".
// The closing bracket is dropped so that no underscore trails.
std::string flatten_signal_name(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '.' || c == '[') out += '_';
        else if (c != ']') out += c;
    }
    return out;
}

std::string strip_modport(const std::string& interface_type) {
    // Without a dot, find returns npos and substr yields the whole name.
    return interface_type.substr(0, interface_type.find('.'));
}

std::string extract_modport(const std::string& interface_type) {
    const size_t dot = interface_type.find('.');
    // Splits at the first dot, as strip_modport does, so the two results together cover the name.
    // Without a dot the result is empty.
    return dot == std::string::npos ? std::string() : interface_type.substr(dot + 1);
}

const ir::Interface* find_interface_fuzzy(const ir::Design* design, const std::string& name) {
    if (design == nullptr || design->interfaces.empty()) return nullptr;
    // Exact names are tried over the whole list first, so that an earlier entry which is merely a
    // prefix cannot hide them.
    for (const auto& i : design->interfaces)
        if (i && i->name == name) return i.get();
    // Accepts an interface whose name is followed by an underscore: "bus_4" finds "bus", but
    // "busy" does not. The first match in design order is taken, and the pointer stays owned by
    // the design.
    for (const auto& i : design->interfaces)
        if (i && i->name.size() < name.size() && name.compare(0, i->name.size(), i->name) == 0 &&
            name[i->name.size()] == '_')
            return i.get();
    return nullptr;
}

std::vector<std::pair<std::string, std::string>> single_interface_instances(const ir::Module& module) {
    std::vector<std::pair<std::string, std::string>> out;
    // Keeps instances with a count of zero or no count, the same rule by which
    // interface_member_declarations makes a plain member. Instance arrays are left out, so the
    // metadata builds a child scope only for single instances.
    for (std::size_t i = 0; i < module.interface_instances.size(); ++i)
        if (i >= module.interface_instance_counts.size() || module.interface_instance_counts[i] == 0)
            out.push_back(module.interface_instances[i]);
    return out;
}

}  // namespace korvel::codegen
