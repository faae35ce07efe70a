/*
 * Builds the C++ text of one generated simulation class and writes it as a .hpp and .cpp pair.
 * write_to_directory drives the work: it writes the header through write_header and
 * generate_header, then the implementation through generate_implementation. Both generators run
 * check_module first and throw ModuleGenerationError before producing text, which the writers turn
 * into a message and a false result. The other generator methods supply fragments, and those
 * written in class-body form pass through make_out_of_line to become qualified definitions. What
 * the header declares and what the implementation defines must stay in step.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include "codegen/expressions/uncovered_expression.hpp"
#include "codegen/modules/dpi_code_generator.hpp"
#include "codegen/modules/module_code_generator.hpp"
#include "codegen/naming.hpp"

namespace korvel::codegen {

namespace {

// Limit for a file's base name in characters, before the extension is added.
constexpr size_t kMaxFileBaseLength = 150;
// array_declaration has a layout for one, two and three dimensions and treats anything further as
// three. The message in check_module spells the limit out as text, so it has to change together
// with this value.
constexpr size_t kMaxUnpackedDimensions = 3;

std::string join_lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) out += (out.empty() ? "" : "\n") + line;
    return out;
}

// Puts all problems of the module into a single exception, one per line, so a user sees them
// together.
void throw_if_not_generatable(const ModuleCodeGenerator& gen, const ir::Module& module) {
    const auto errors = gen.check_module(module);
    if (!errors.empty()) throw ModuleGenerationError(join_lines(errors));
}

// Writes text to a file; reports failures as "  <operation>: ..." on standard error.
bool write_text_file(const std::filesystem::path& path, const std::string& text, const char* operation) {
    // Binary mode keeps "\n" as written on platforms that would translate line ends, so the output
    // is the same everywhere.
    std::ofstream out(path, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) {
        std::cerr << "  " << operation << ": failed to open " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    out << text;
    // The stream buffers its data, so a full disk may show only when the buffer is written out.
    // Flushing here brings that failure into the test below; the destructor would drop it
    // silently.
    out.flush();
    if (!out) {
        std::cerr << "  " << operation << ": write failed for " << path << ": " << std::strerror(errno) << "\n";
        return false;
    }
    return true;
}

// Chooses the optional includes by searching generated text for the names it uses, so the search
// strings must match the spelling the generators emit. The caller passes in the buffer
// declarations it will also place in the class, which keeps includes and members in agreement.
std::string header_includes(const ModuleCodeGenerator& gen, const ir::Module& module, const std::string& buffers) {
    std::string out = "#pragma once\n\n";
    out += "#include <array>\n#include <cstdint>\n#include <memory>\n#include <string>\n#include <vector>\n";
    out += "#include \"korvel/core/logic4.hpp\"\n#include \"korvel/core/value4.hpp\"\n";
    out += "#include \"korvel/core/value4_expression.hpp\"\n";
    if (buffers.find("core::NextStateArray<") != std::string::npos)
        out += "#include \"korvel/core/next_state_array.hpp\"\n";
    if (buffers.find("core::NextStateValue<") != std::string::npos)
        out += "#include \"korvel/core/next_state_value.hpp\"\n";
    if (buffers.find("core::NextStateBits") != std::string::npos)
        out += "#include \"korvel/core/next_state_bits.hpp\"\n";
    // The eval body is generated here only to be searched. It ends up in the .cpp, which gets
    // these includes through its own header.
    const std::string eval = gen.generate_eval_method(module);
    if (eval.find("core::same_values(") != std::string::npos || eval.find("_watch_.changed(") != std::string::npos ||
        eval.find("_words_.changed(") != std::string::npos)
        out += "#include \"korvel/core/settle.hpp\"\n";
    out += "#include \"korvel/ir/module.hpp\"\n#include \"korvel/ir/signal.hpp\"\n";
    out += "#include \"korvel/vpi/signal_bridge.hpp\"\n#include \"sv_helpers.hpp\"\n";
    if (gen.has_functions) out += "#include \"functions.hpp\"\n";
    if (gen.coverage_instrumenter != nullptr) out += "#include \"korvel/coverage/coverage_collector.hpp\"\n";
    // Children and interfaces are members held by value, so their complete class definitions must
    // be included; forward declarations would not do.
    out += gen.generate_child_includes(module);
    out += gen.generate_interface_includes(module);
    return out;
}

// The order of the groups matters because C++ initialises members in declaration order. Ports come
// before internal signals so that an internal signal's initialiser can read them, and the
// declaration initializer member comes last so that it runs once the members above it are built.
std::string header_members(const ModuleCodeGenerator& gen, const ir::Module& module) {
    std::string out;
    const std::string constants = gen.generate_fsm_state_constants();
    if (!constants.empty())
        out += "    // FSM state constants (auto-generated from detected FSMs)\n" + constants + "\n";
    const std::string ports = gen.generate_port_declarations(module);
    if (!ports.empty()) out += "    // Ports\n" + ports;
    const std::string interface_ports = gen.generate_interface_port_declarations(module);
    if (!interface_ports.empty())
        out += std::string(ports.empty() ? "" : "\n") + "    // Interface ports\n" + interface_ports;
    const std::string interface_instances = gen.generate_interface_instance_declarations(module);
    if (!interface_instances.empty()) out += "\n    // Interface instances\n" + interface_instances;
    const std::string internals = gen.generate_internal_signal_declarations(module);
    if (!internals.empty()) out += "\n    // Internal signals\n" + internals;
    const std::string children = gen.generate_child_instance_declarations(module);
    if (!children.empty()) out += "\n    // Child module instances\n" + children;
    return out + gen.generate_declaration_initializer_member(module);
}

std::string header_methods(const ModuleCodeGenerator& gen, const ir::Module& module) {
    std::string out = "\n    // Method declarations (implementations in .cpp)\n";
    // These two are declared for every module, so generate_implementation has to define them even
    // when they have nothing to do.
    out += "    void commit_registers();\n    void initialize_next_buffers();\n";
    out += gen.generate_function_declarations(module);
    out += gen.mark_inlined_run_methods(
        module, gen.generate_continuous_assign_declarations(module) + gen.generate_process_declarations(module));
    out += gen.generate_coverage_method_declarations();
    out += "    void eval();\n    bool eval_ff();\n    bool settled() const;\n";
    // Declared only when needed. The matching body goes through section(), which emits nothing for
    // an empty text.
    if (gen.needs_initial_method(module)) out += "    void initial();\n";
    out += gen.generate_ir_metadata_declaration();
    out += gen.generate_signal_bridge_declaration();
    return out;
}

std::string header_private_members(const ModuleCodeGenerator& gen, const ir::Module& module,
                                   const std::string& buffers) {
    std::string out;
    // Public: interface members and a child's variables are written non-blocking by other modules.
    if (module.is_interface && !buffers.empty())
        out += "\n    // Register next-state buffers (public for interface access)\n" + buffers;
    else if (!buffers.empty())
        out += "\n    // Register next-state buffers for nonblocking assignment semantics\n" + buffers;
    // The buffers above stay in the public part in both branches; what follows is used by the
    // class itself.
    out += "\nprivate:\n";
    const std::string inputs = gen.generate_eval_input_declarations(module);
    if (!inputs.empty()) out += "\n    // Inputs of combinational processes at their last run\n" + inputs;
    const std::string edges = gen.generate_edge_prev_declarations(module);
    if (!edges.empty()) out += "\n    // Edge detection previous value tracking\n" + edges;
    const std::string prev = gen.generate_toggle_prev_declarations(module);
    if (!prev.empty()) out += "\n    // Toggle coverage previous value tracking\n" + prev;
    if (buffers.empty() && prev.empty()) out += "    // Internal signals (to be generated)\n";
    return out;
}

// An out-of-line section followed by a blank line, or nothing when it is empty.
std::string section(const std::string& text, const std::string& prefix) {
    if (text.empty()) return {};
    // make_out_of_line ends each line with a newline, so one more leaves a blank line between
    // sections.
    return make_out_of_line(text, prefix) + "\n";
}

}  // namespace

// Replaces the stored list: a second call drops what the first one set.
void ModuleCodeGenerator::add_assertions(const std::vector<AssertionInfo>& list) { assertions = list; }

// Gives the base name used for the written files and for the #include lines that refer to them, so
// both sides must go through this function. Names within the limit and not reserved come back
// unchanged.
std::string ModuleCodeGenerator::truncate_def_name(const std::string& name) {
    // The design-wide files keep their names: a module, interface or package named like one of
    // them ("main", "functions", ...) takes a file name no SystemVerilog identifier can have.
    static const std::set<std::string> design_wide = {"design_metadata", "dpi_extern", "dpi_stubs", "functions",
                                                      "main", "sim_globals", "sim_loop", "sv_helpers",
                                                      "svdpi", "vpi_api"};
    if (design_wide.count(name)) return name + "-unit";
    if (name.size() <= kMaxFileBaseLength) return name;
    char suffix[32];
    // The hash of the full name tells apart long names that share their beginning. It is not
    // padded, so the cut below depends on the real length of the tail: a 200-character name with
    // 16 hash digits has a tail of 17, keeps its first 133 characters and ends at exactly 150.
    std::snprintf(suffix, sizeof suffix, "_%zx", std::hash<std::string>{}(name));
    const std::string tail(suffix);
    return name.substr(0, kMaxFileBaseLength - tail.size()) + tail;
}

std::string ModuleCodeGenerator::to_pascal_case(const std::string& name) { return naming::to_pascal_case(name); }

// Static because a parent's metadata method calls it on the child's class without having an
// instance.
std::string ModuleCodeGenerator::generate_ir_metadata_declaration() const {
    return "    static std::unique_ptr<korvel::ir::Module> build_ir_metadata();\n";
}

std::string ModuleCodeGenerator::generate_signal_bridge_declaration() const {
    // 33 columns is the width of "    void register_signal_bridges(", so the later parameters line
    // up under the first.
    const std::string cont(33, ' ');
    return "    void register_signal_bridges(korvel::vpi::SignalBridge& bridge,\n" + cont +
           "const std::string& vpi_prefix,\n" + cont + "bool is_top,\n" + cont + "int max_depth = -1,\n" + cont +
           "int current_depth = 0);\n";
}

// Collects the problems instead of stopping at the first one. An empty result means that the
// module can be generated.
std::vector<std::string> ModuleCodeGenerator::check_module(const ir::Module& module) const {
    std::vector<std::string> errors;
    // The merged list covers all bodies that share this definition name, since they feed one
    // class. An array in a sibling body is therefore reported too.
    for (const ir::Signal* signal : collect_merged_signals(module)) {
        // An associative array is declared as one AssociativeArray whatever its dimensions, so the
        // limit does not concern it. A plain array declared [2][2][2][2] has four dimensions and
        // is reported.
        if (signal->is_associative || signal->unpacked_dims.size() <= kMaxUnpackedDimensions) continue;
        std::string where = signal->source_file.empty() ? "line " + std::to_string(signal->source_line)
                                                        : signal->source_file + ":" +
                                                              std::to_string(signal->source_line);
        errors.push_back("Error: " + where + ": signal '" + signal->name + "' of module '" + module.name +
                         "' has " + std::to_string(signal->unpacked_dims.size()) +
                         " unpacked dimensions; at most 3 are supported");
    }
    for (std::string& error : interface_port_call_errors(bodies(), module)) errors.push_back(std::move(error));
    // Continuous assignments without a C++ form (checked here so that no file of the
    // module is written).
    try {
        // The text is thrown away; the call is made for its exceptions. The first one ends the
        // run, so at most one error of this kind is added.
        generate_continuous_assign_methods(module);
    } catch (const ModuleGenerationError& e) {
        errors.emplace_back(e.what());
    } catch (const UncoveredExpression& e) {
        errors.emplace_back(e.what());
    }
    return errors;
}

std::string ModuleCodeGenerator::generate_header(const ir::Module& module) const {
    throw_if_not_generatable(*this, module);
    const std::string cls = to_pascal_case(module.definition_name);
    // Generated once, up front, because both the include list and the class body depend on it.
    const std::string buffers = generate_next_buffer_declarations(module);
    std::string out = header_includes(*this, module, buffers);
    out += "\nnamespace korvel {\nnamespace sim {\n\n";
    out += "/**\n * @brief Generated simulation class for module: " + module.name + "\n */\n";
    out += "class " + cls + " {\npublic:\n";
    // A module with DPI exports records its latest instance for calls from C.
    out += module.dpi_exports.empty() ? "    " + cls + "() = default;\n\n" : "    " + cls + "();\n    ~" + cls + "();\n\n";
    out += header_members(*this, module);
    out += header_methods(*this, module);
    out += header_private_members(*this, module, buffers);
    out += "};\n\n";
    out += "} // namespace sim\n} // namespace korvel\n";
    return out;
}

// Repeats the check because it can be called without generate_header. The fragments are joined in
// a fixed order, with the class name as qualifier for the ones written in class-body form.
std::string ModuleCodeGenerator::generate_implementation(const ir::Module& module) const {
    throw_if_not_generatable(*this, module);
    const std::string prefix = to_pascal_case(module.definition_name) + "::";
    // Must name the file that write_to_directory creates, hence the same truncate_def_name call.
    std::string out = "#include \"" + truncate_def_name(module.definition_name) + ".hpp\"\n";
    out += "#include \"sim_globals.hpp\"\n#include <bit>\n#include <iostream>\n#include \"korvel/ir/signal.hpp\"\n";
    const std::string eval = generate_eval_method(module);
    if (has_dpi || !module.dpi_imports.empty()) out += "#include \"dpi_extern.hpp\"\n";
    if (!module.dpi_exports.empty())
        out += "#include <cstdio>\n#include <cstdlib>\n#include \"korvel/dpi/dpi_packed_argument.hpp\"\n";
    out += "\nnamespace korvel {\nnamespace sim {\n\n";
    const std::string commit = generate_commit_registers_method(module);
    // The header always declares this method, so an empty result still needs an empty definition
    // or calls to it would not link. The same holds for initialize_next_buffers below.
    out += commit.empty() ? "void " + prefix + "commit_registers() {}\n" : make_out_of_line(commit, prefix);
    out += "\n";
    const std::string init = generate_initialize_next_buffers_method(module);
    out += init.empty() ? "void " + prefix + "initialize_next_buffers() {}\n" : make_out_of_line(init, prefix);
    out += "\n";
    out += section(generate_function_definitions(module), prefix);
    out += section(generate_continuous_assign_methods(module), prefix);
    out += section(generate_process_methods(module), prefix);
    out += section(eval, prefix);
    out += section(generate_eval_ff_method(module), prefix);
    out += section(generate_settled_method(module), prefix);
    out += section(generate_initial_method(module), prefix);
    // This text already carries its class qualifier, so it is appended as it stands; section()
    // would add the prefix a second time.
    out += generate_ir_metadata_method(module) + "\n";
    out += generate_signal_bridge_method(module) + "\n";
    out += "} // namespace sim\n} // namespace korvel\n";
    // Appended after the namespaces are closed, so the export definitions stand at file scope and
    // need the class name passed in.
    const std::string exports = DPICodeGenerator().generate_export_definitions(module.dpi_exports, to_pascal_case(module.definition_name));
    if (!exports.empty()) out += "\n" + exports;
    return out;
}

// The text is complete before the file is opened, so a module that is rejected leaves an existing
// header untouched. Exceptions other than ModuleGenerationError pass to the caller.
bool ModuleCodeGenerator::write_header(const ir::Module& module, const std::filesystem::path& path) const {
    std::string text;
    try {
        text = generate_header(module);
    } catch (const ModuleGenerationError& e) {
        std::cerr << e.what() << "\n";
        return false;
    }
    return write_text_file(path, text, "write_header");
}

// Stops at the first failure and returns false. A module that fails the check is stopped while its
// header is generated, before either file is opened.
bool ModuleCodeGenerator::write_to_directory(const ir::Module& module, const std::filesystem::path& directory) const {
    std::error_code ec;
    // The error_code form reports failure without throwing, and a directory that already exists
    // leaves the code clear.
    std::filesystem::create_directories(directory, ec);
    if (ec) {
        std::cerr << "  write_to_directory: create_directories failed for " << directory << ": " << ec.message()
                  << "\n";
        return false;
    }
    const std::string base = truncate_def_name(module.definition_name);
    if (!write_header(module, directory / (base + ".hpp"))) return false;
    std::string text;
    try {
        text = generate_implementation(module);
    } catch (const ModuleGenerationError& e) {
        std::cerr << e.what() << "\n";
        return false;
    }
    return write_text_file(directory / (base + ".cpp"), text, "write_to_directory");
}

// Turns methods written as in a class body into out-of-line definitions. It scans line by line,
// removes one indent level and puts the prefix after the first blank of each definition head: "
// void eval() {" with "Foo::" becomes "void Foo::eval() {". The return type must therefore be a
// single word, and the name and the opening brace must share a line.
std::string make_out_of_line(const std::string& text, const std::string& prefix) {
    if (text.empty()) return {};
    std::string out;
    int depth = 0;
    bool in_body = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() >= 4 && line.compare(0, 4, "    ") == 0) line = line.substr(4);
        // Counts every brace character, including those in string literals and comments, so a
        // generated body has to keep these balanced for its end to be found.
        auto count_braces = [&depth](const std::string& l) {
            for (char c : l) {
                if (c == '{') ++depth;
                if (c == '}') --depth;
            }
        };
        if (in_body) {
            out += line + "\n";
            count_braces(line);
            // The body ends where the depth returns to zero. "void eval() {" gives 1, an inner "if
            // (a) {" gives 2, and the two closing braces bring it to 1 and then 0.
            if (depth < 1) {
                in_body = false;
                depth = 0;
            }
            continue;
        }
        // Outside a body only an unindented line with an opening brace counts as a definition
        // head. Comments, preprocessor lines, blank lines and deeper indented text are copied
        // without a prefix.
        const bool passive = line.empty() || line[0] == ' ' || line[0] == '#' || line[0] == '*' || line[0] == '/' ||
                             line.find('{') == std::string::npos;
        if (passive) {
            out += line + "\n";
            continue;
        }
        const size_t blank = line.find(' ');
        out += (blank == std::string::npos ? line : line.substr(0, blank) + " " + prefix + line.substr(blank + 1)) +
               "\n";
        count_braces(line);
        // A one-line definition such as "void f() {}" opens and closes on its head, so the scan
        // stays outside a body and the next head is recognised.
        if (depth > 0) {
            in_body = true;
        } else {
            depth = 0;
        }
    }
    return out;
}

}  // namespace korvel::codegen
