/*
 * Turns an IR function or task into the text of a C++ declaration or definition. A definition
 * joins the signature, a depth guard for routines that call themselves, and the body, whose
 * statements go through stmt_gen or, without one, through a small fallback. Body generation loads
 * the routine's names and replacements into the state of stmt_gen and clears its tables at the
 * end, so one routine must be finished before the next starts. Routines that are not automatic
 * also carry their output arguments over from call to call.
 */
#include "codegen/modules/function_code_generator.hpp"

#include <algorithm>
#include <cctype>

#include "codegen/statements/statement_code_generator.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {
namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

bool is_by_reference(std::int32_t direction) {
    return direction == ir::kArgOutput || direction == ir::kArgInOut || direction == ir::kArgRef;
}

// True when `name` occurs in `text` as a call: no name character directly
// before it and "(" as the next character that is not a blank.
bool text_holds_call(const std::string& text, const std::string& name) {
    // An empty name would be found at each position, so it is ruled out first.
    if (name.empty()) return false;
    // For "fact" in "my_fact(2) + fact (3)", the hit at 3 is dropped because "_" stands before it;
    // the hit at 13 has a blank and then "(", so it counts. In "factor(1)" the next character is
    // "o", and the search goes on.
    for (size_t pos = text.find(name); pos != std::string::npos; pos = text.find(name, pos + 1)) {
        if (pos > 0 && is_name_char(text[pos - 1])) continue;
        size_t next = pos + name.size();
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
        if (next < text.size() && text[next] == '(') return true;
    }
    return false;
}

// Declared ahead because lists and statements search each other: a nested body is a list whose
// statements may hold further bodies.
bool list_holds_call(const ir::StatementList& body, const std::string& name);

bool args_hold_call(const std::vector<std::string>& args, const std::string& name) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& a) { return text_holds_call(a, name); });
}

bool statement_holds_call(const ir::Statement& s, const std::string& name) {
    using K = ir::StatementKind;
    switch (s.kind()) {
    case K::BlockingAssignment: {
        const auto& a = static_cast<const ir::BlockingAssignment&>(s);
        // The left side is searched too, since an index can hold a call, as in mem[f(i)].
        return text_holds_call(a.rhs, name) || text_holds_call(a.lhs, name);
    }
    case K::If: {
        const auto& i = static_cast<const ir::IfStatement&>(s);
        return text_holds_call(i.condition, name) || list_holds_call(i.then_body, name) ||
               list_holds_call(i.else_body, name);
    }
    case K::Case: {
        const auto& c = static_cast<const ir::CaseStatement&>(s);
        for (const auto& item : c.items)
            if (list_holds_call(item.body, name)) return true;
        return list_holds_call(c.default_body, name);
    }
    case K::ForLoop: return list_holds_call(static_cast<const ir::ForLoopStatement&>(s).body, name);
    case K::WhileLoop: return list_holds_call(static_cast<const ir::WhileLoopStatement&>(s).body, name);
    case K::RepeatLoop: return list_holds_call(static_cast<const ir::RepeatLoopStatement&>(s).body, name);
    case K::ForeverLoop: return list_holds_call(static_cast<const ir::ForeverLoopStatement&>(s).body, name);
    case K::DoWhileLoop: return list_holds_call(static_cast<const ir::DoWhileLoopStatement&>(s).body, name);
    case K::ForeachLoop: return list_holds_call(static_cast<const ir::ForeachLoopStatement&>(s).body, name);
    case K::TaskCall: {
        const auto& c = static_cast<const ir::TaskCallStatement&>(s);
        // A call statement keeps its target as a separate name, compared exactly; the arguments
        // are expression text and need the search.
        return c.name == name || args_hold_call(c.args, name);
    }
    case K::FunctionCall: {
        const auto& c = static_cast<const ir::FunctionCallStatement&>(s);
        return c.name == name || args_hold_call(c.args, name);
    }
    case K::Return: {
        const auto& r = static_cast<const ir::ReturnStatement&>(s);
        return !r.value.empty() && text_holds_call(r.value, name);
    }
    default: return false;
    }
}

bool list_holds_call(const ir::StatementList& body, const std::string& name) {
    return std::any_of(body.begin(), body.end(), [&](const auto& s) { return s && statement_holds_call(*s, name); });
}

bool list_assigns_name(const ir::StatementList& body, const std::string& name);

bool statement_assigns_name(const ir::Statement& s, const std::string& name) {
    using K = ir::StatementKind;
    switch (s.kind()) {
    case K::BlockingAssignment: {
        const std::string& lhs = static_cast<const ir::BlockingAssignment&>(s).lhs;
        // Cuts the target at its first bracket, so f[3:0] counts as an assignment to f. Without a
        // bracket, find gives npos and substr keeps the whole text.
        return lhs.substr(0, lhs.find('[')) == name;
    }
    case K::If: {
        const auto& i = static_cast<const ir::IfStatement&>(s);
        return list_assigns_name(i.then_body, name) || list_assigns_name(i.else_body, name);
    }
    case K::Case: {
        const auto& c = static_cast<const ir::CaseStatement&>(s);
        for (const auto& item : c.items)
            if (list_assigns_name(item.body, name)) return true;
        return list_assigns_name(c.default_body, name);
    }
    case K::ForLoop: return list_assigns_name(static_cast<const ir::ForLoopStatement&>(s).body, name);
    case K::WhileLoop: return list_assigns_name(static_cast<const ir::WhileLoopStatement&>(s).body, name);
    case K::RepeatLoop: return list_assigns_name(static_cast<const ir::RepeatLoopStatement&>(s).body, name);
    case K::ForeverLoop: return list_assigns_name(static_cast<const ir::ForeverLoopStatement&>(s).body, name);
    case K::DoWhileLoop: return list_assigns_name(static_cast<const ir::DoWhileLoopStatement&>(s).body, name);
    case K::ForeachLoop: return list_assigns_name(static_cast<const ir::ForeachLoopStatement&>(s).body, name);
    default: return false;
    }
}

bool list_assigns_name(const ir::StatementList& body, const std::string& name) {
    return std::any_of(body.begin(), body.end(), [&](const auto& s) { return s && statement_assigns_name(*s, name); });
}

// The value returned when the result cannot be computed (X or Z arguments, the
// depth limit): all X for four-state results, 0 and "" for real and string ones.
std::string unknown_result(const std::string& type, unsigned width) {
    // Returns a C++ expression as text. Callers must rule out "void" themselves, because an
    // unmatched type falls through to the empty string.
    if (type == "void*") return "static_cast<void*>(nullptr)";
    if (type == "core::Logic4") return "core::Logic4()";
    if (type == "core::Value4") return "core::Value4(" + std::to_string(width) + ")";
    if (type == "double") return "0.0";
    return "std::string()";
}

// The value the result variable starts with (IEEE 1800 6.8), returned as it is when the body
// ends without returning a value: 0 for a two-state type, x in every bit otherwise.
std::string default_result(const std::string& type, unsigned width, bool two_state) {
    // A pointer has no X state and is null in both cases. An int function that ends without a
    // return gives core::Value4(32, 0ULL), while a logic [7:0] one gives core::Value4(8). These
    // values must agree with those in result_declaration.
    if (!two_state || type == "void*") return unknown_result(type, width);
    if (type == "core::Logic4") return "core::Logic4(false)";
    if (type == "core::Value4") return "core::Value4(" + std::to_string(width) + ", 0ULL)";
    if (type == "double") return "0.0";
    return "std::string()";
}

// Declaration of the result variable of a function that assigns its own name.
std::string result_declaration(const std::string& type, unsigned width, bool two_state, const std::string& r) {
    if (type == "core::Value4")
        return "    " + type + " " + r + "(" + std::to_string(width) + (two_state ? ", 0ULL);\n" : ");\n");
    // The four-state form has no parentheses, since an empty pair after the name would declare a
    // function instead of a variable.
    if (type == "core::Logic4") return "    " + type + " " + r + (two_state ? "(false);\n" : ";\n");
    if (type == "double") return "    double " + r + " = 0.0;\n";
    if (type == "void*") return "    void* " + r + " = nullptr;\n";
    return "    " + type + " " + r + ";\n";
}

// Looks at the C++ type text, not the SystemVerilog type, so an int held in core::Value4 passes as
// well.
bool is_four_state(const std::string& type) { return type.rfind("core::", 0) == 0; }

// The C++ value type of an argument, without the reference of a by-reference direction.
std::string value_type(const std::string& arg_type) {
    // std::optional cannot hold a reference, so the kept outputs need the bare type. The empty
    // check comes first because back() on an empty string is undefined.
    return !arg_type.empty() && arg_type.back() == '&' ? arg_type.substr(0, arg_type.size() - 1) : arg_type;
}

// The C++ type of a ref formal of an unpacked array of `width`-bit elements: nested vectors
// of the element, as a routine's local array is held (a module's SvArray hands out its vector).
std::string array_cpp_type(std::int32_t width, const std::vector<std::uint32_t>& dims) {
    std::string type = width == 1 ? "core::Logic4" : "core::Value4";
    // Only the number of dimensions shapes the type, not their sizes: two dimensions of 8-bit
    // elements give std::vector<std::vector<core::Value4>>.
    for (size_t i = 0; i < dims.size(); ++i) type = "std::vector<" + type + ">";
    return type;
}

// Plain body emission used without a statement generator.
std::string fallback_statement(const ir::Statement& s) {
    if (s.kind() == ir::StatementKind::BlockingAssignment) {
        const auto& a = static_cast<const ir::BlockingAssignment&>(s);
        return "    " + a.lhs + " = " + a.rhs + ";\n";
    }
    if (s.kind() == ir::StatementKind::Return) {
        const auto& r = static_cast<const ir::ReturnStatement&>(s);
        return r.value.empty() ? "    return;\n" : "    return " + r.value + ";\n";
    }
    return "";
}

}  // namespace

std::string FunctionCodeGenerator::get_cpp_type_for_width(unsigned width) {
    if (width == 0) return "void";
    return width == 1 ? "core::Logic4" : "core::Value4";
}

bool FunctionCodeGenerator::is_real_type(const std::string& type_text) {
    const std::string t = lower(type_text);
    return t == "real" || t == "shortreal" || t == "realtime";
}

bool FunctionCodeGenerator::is_string_type(const std::string& type_text) { return lower(type_text) == "string"; }

// A chandle is an opaque C pointer (IEEE 1800 6.14).
bool FunctionCodeGenerator::is_chandle_type(const std::string& type_text) { return lower(type_text) == "chandle"; }

// Reals, strings and chandles are decided by name before the width is read, so a recorded width of
// 0 does not turn them into void.
std::string FunctionCodeGenerator::get_cpp_return_type(const ir::Function& fn) const {
    if (is_real_type(fn.return_type)) return "double";
    if (is_string_type(fn.return_type)) return "std::string";
    if (is_chandle_type(fn.return_type)) return "void*";
    if (fn.return_width <= 0 || fn.return_type == "void") return "void";
    return get_cpp_type_for_width(static_cast<unsigned>(fn.return_width));
}

std::string FunctionCodeGenerator::generate_arg_type(const ir::FunctionArgument& arg) const {
    // An input array is the routine's own copy; other directions name the caller's array (ref)
    // or the caller's vector that is copied out on return (output, inout).
    if (!arg.unpacked_dims.empty())
        return array_cpp_type(arg.width, arg.unpacked_dims) + (arg.direction == ir::kArgInput ? "" : "&");
    std::string base;
    if (is_real_type(arg.type)) base = "double";
    else if (is_string_type(arg.type)) base = "std::string";
    else if (is_chandle_type(arg.type)) base = "void*";
    // Callers pass one-bit arguments as core::Logic4; other widths, and
    // arguments whose type has no width, as core::Value4.
    else if (arg.width == 1) base = "core::Logic4";
    else base = "core::Value4";
    // An output logic becomes core::Logic4& and an input real stays double. The kept-output code
    // strips the reference again through value_type.
    return is_by_reference(arg.direction) ? base + "&" : base;
}

std::string FunctionCodeGenerator::generate_signature_with_prefix(const ir::Function& fn,
                                                                  const std::string& prefix) const {
    std::string params;
    for (const auto& arg : fn.arguments) {
        if (!params.empty()) params += ", ";
        // The attribute silences the warning for arguments that the routine's body does not use.
        params += "[[maybe_unused]] " + generate_arg_type(arg) + " " + arg.name;
        if (arg.width > 1)
            params += " /*" + std::to_string(arg.width) + " bits [" + std::to_string(arg.width - 1) + ":0]*/";
    }
    return get_cpp_return_type(fn) + " " + prefix + fn.name + "(" + params + ")";
}

std::string FunctionCodeGenerator::generate_signature(const ir::Function& fn) const {
    return generate_signature_with_prefix(fn, "");
}

std::string FunctionCodeGenerator::generate_declaration(const ir::Function& fn) const {
    return generate_signature(fn) + ";";
}

std::string FunctionCodeGenerator::generate_definition(const ir::Function& fn) const {
    return generate_definition_with_prefix(fn, "");
}

// The prefix goes before the name, as in a class qualifier, and the opening checks precede the
// body. For a self-recursive routine they test for unknown arguments, then count the depth, then
// install the guard that counts down again.
std::string FunctionCodeGenerator::generate_definition_with_prefix(const ir::Function& fn,
                                                                   const std::string& prefix) const {
    const std::string& n = fn.name;
    const std::string type = get_cpp_return_type(fn);
    const unsigned w = fn.return_width > 0 ? static_cast<unsigned>(fn.return_width) : 0;
    std::string out = generate_signature_with_prefix(fn, prefix) + " {\n";
    if (is_self_recursive(fn)) {
        std::string condition;
        for (const auto& arg : fn.arguments) {
            if (arg.width == 0 || !arg.unpacked_dims.empty() || is_real_type(arg.type) || is_string_type(arg.type) ||
                is_chandle_type(arg.type))
                continue;
            if (!condition.empty()) condition += " || ";
            condition += arg.name + ".has_unknown()";
        }
        // This return comes before the counter is raised, so it has nothing to undo. A void
        // routine gets no such test and relies on the depth limit alone.
        if (!condition.empty() && type != "void")
            out += "    if (" + condition + ") {\n        return " + unknown_result(type, w) + ";\n    }\n";
        // The counter is a function-local static, so on one thread all instances of a class share
        // it.
        out += "    static thread_local int " + n + "_depth_ = 0;\n";
        // Calls 1 to 64 of a nest run; the 65th raises the counter to 65, fails the test and
        // returns. It lowers the counter by hand because the guard object does not exist yet at
        // that point.
        out += "    if (++" + n + "_depth_ > 64) {\n";
        out += "        --" + n + "_depth_;\n";
        out += type == "void" ? "        return;\n" : "        return " + unknown_result(type, w) + ";\n";
        out += "    }\n";
        // The destructor lowers the counter on each way out of the body, early returns and
        // exceptions included.
        out += "    struct " + n + "_DepthGuard_ { int& d; ~" + n + "_DepthGuard_() { --d; } } " + n + "_guard_{" + n +
               "_depth_};\n";
    }
    out += generate_body(fn);
    return out + "}\n";
}

// The pointers refer into fn.arguments, so fn must outlive the list. Inout arguments are not kept,
// since the caller supplies their value on entry.
std::vector<const ir::FunctionArgument*> FunctionCodeGenerator::kept_outputs(const ir::Function& fn) {
    std::vector<const ir::FunctionArgument*> out;
    if (fn.is_automatic) return out;
    for (const auto& arg : fn.arguments)
        if (arg.direction == ir::kArgOutput && !arg.is_virtual_interface) out.push_back(&arg);
    return out;
}

// Member declarations and prologue both build the name here; if they differed, the generated body
// would refer to an undeclared variable.
std::string FunctionCodeGenerator::kept_output_name(const ir::Function& fn, const ir::FunctionArgument& arg) {
    return "__kept_" + fn.name + "_" + arg.name;
}

// Supplies the class members that the prologue expects when static_formals_are_members is set. In
// the other mode the prologue declares its own statics, and these lines are not needed.
std::string FunctionCodeGenerator::kept_output_members(const ir::Function& fn) const {
    std::string out;
    for (const ir::FunctionArgument* arg : kept_outputs(fn))
        out += "std::optional<" + value_type(generate_arg_type(*arg)) + "> " + kept_output_name(fn, *arg) + ";\n";
    return out;
}

// The output formals of a static routine are variables of the routine (IEEE 1800 13.3.1): an
// output the body leaves unwritten copies out what the previous call left in it. The caller's
// temporary takes the kept value on entry and the kept value takes the formal's on every return.
std::string FunctionCodeGenerator::kept_output_prologue(const ir::Function& fn) const {
    std::string out;
    for (const ir::FunctionArgument* arg : kept_outputs(fn)) {
        const std::string type = value_type(generate_arg_type(*arg));
        const std::string kept = kept_output_name(fn, *arg);
        const std::string& a = arg->name;
        // A function-local static is one variable for all objects of a class, whereas a member
        // gives each object its own kept value.
        if (!static_formals_are_members) out += "    static std::optional<" + type + "> " + kept + ";\n";
        // On the first call the optional is empty and the formal stays as passed. If that call
        // sets q to 5, the kept value is 5 on return, and a second call that never writes q starts
        // and ends with 5.
        out += "    if (" + kept + ") " + a + " = *" + kept + ";\n";
        // The copy sits in a destructor so that it runs at each return in the body, wherever that
        // is, and sees the last value written.
        out += "    struct __Keep_" + a + " { " + type + "& formal; std::optional<" + type + ">& kept; ~__Keep_" + a +
               "() { kept = formal; } } __keep_" + a + "{" + a + ", " + kept + "};\n";
    }
    return out;
}

// Works in a fixed order: kept outputs, registration of names with stmt_gen, the result variable,
// the statements, a closing return and the cleanup. Registration has to come before the statements
// are generated, since generate works with the scope and tables filled here.
std::string FunctionCodeGenerator::generate_body(const ir::Function& fn) const {
    const std::string& n = fn.name;
    const std::string r = n + "_result";
    const std::string type = get_cpp_return_type(fn);
    const unsigned w = fn.return_width > 0 ? static_cast<unsigned>(fn.return_width) : 0;
    const bool implicit = uses_implicit_return_variable(fn);
    std::string out = kept_output_prologue(fn);
    if (stmt_gen) {
        // Argument names of the previous routine must not pass for locals of this one.
        stmt_gen->scope.local_names.clear();
        stmt_gen->scope.clear_declared_loop_locals();
        for (const auto& arg : fn.arguments) {
            stmt_gen->scope.local_names.insert(arg.name);
            // An array argument is registered as an array and skips the value4_locals step, which
            // is for single values.
            if (!arg.unpacked_dims.empty()) {
                stmt_gen->scope.array_identifiers.insert(arg.name);
                continue;
            }
            // Real, string and chandle arguments are plain C++ values, not four-state ones.
            if (!is_real_type(arg.type) && !is_string_type(arg.type) && !is_chandle_type(arg.type))
                stmt_gen->scope.value4_locals.insert(arg.name);
        }
        if (implicit) {
            stmt_gen->scope.local_names.insert(n);
            if (is_four_state(type)) stmt_gen->scope.value4_locals.insert(n);
        }
        stmt_gen->tables.return_width = static_cast<int32_t>(w);
    }
    if (implicit && type != "void") {
        out += result_declaration(type, w, fn.return_two_state, r);
        if (stmt_gen) {
            stmt_gen->scope.local_names.insert(r);
            if (is_four_state(type)) stmt_gen->scope.value4_locals.insert(r);
            // In C++ the routine's own name means the function, so assignments to it and reads of
            // it are redirected: for a function f the variable is f_result. Both tables are
            // needed, one for targets and one for values.
            stmt_gen->tables.lhs_replacements[n] = r;
            stmt_gen->tables.value_replacements[n] = r;
        }
    }
    for (const auto& statement : fn.body) {
        if (!statement) continue;
        out += stmt_gen ? stmt_gen->generate(*statement, 1) + "\n" : fallback_statement(*statement);
    }
    // A closing return is added even if the body already returns, so that no path runs off the end
    // of a function with a result.
    if (implicit && type != "void") out += "    return " + r + ";\n";
    else if (type != "void") out += "    return " + default_result(type, w, fn.return_two_state) + ";\n";
    // Replacements left in place would rename the same identifier in the next routine that
    // stmt_gen handles.
    if (stmt_gen) {
        stmt_gen->tables.return_width = 0;
        stmt_gen->tables.lhs_replacements.clear();
        stmt_gen->tables.value_replacements.clear();
    }
    return out;
}

std::string FunctionCodeGenerator::generate_call(const ir::FunctionCallStatement& call) const {
    std::string args;
    for (const auto& a : call.args) args += (args.empty() ? "" : ", ") + a;
    return call.name + "(" + args + ");";
}

// Finds direct recursion alone: two routines that call each other are not detected and get no
// depth guard.
bool FunctionCodeGenerator::is_self_recursive(const ir::Function& fn) { return list_holds_call(fn.body, fn.name); }

// True for f = x as well as for f[3:0] = x at any nesting the search covers; the function then
// returns its result variable instead of a default value.
bool FunctionCodeGenerator::uses_implicit_return_variable(const ir::Function& fn) const {
    return list_assigns_name(fn.body, fn.name);
}

}  // namespace korvel::codegen
