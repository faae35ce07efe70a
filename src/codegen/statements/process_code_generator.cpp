/*
 * Writes each process of a module as the text of one C++ void method: a heading comment, the
 * signature, a guard for level-sensitive event lists, the translated body and, when a module is
 * given, toggle coverage code. Both public entry points sort processes into clocked and
 * combinational forms, and both forms are assembled by the same routine. The methods are const but
 * still change shared state: the coverage file name, the toggle tracker, and the statement
 * generator's scope and tables. The coverage file therefore has to be set before any body is
 * generated.
 */
#include "codegen/statements/process_code_generator.hpp"

#include "codegen/coverage/coverage_instrumenter.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

// coverage_file is set by the generate overload that takes a module; the overload without one
// leaves it as it was. The default name stands in while it is empty.
std::string ProcessCodeGenerator::coverage_source_file() const {
    static const std::string default_file = "generated.sv";
    return coverage_file.empty() ? default_file : coverage_file;
}

std::string ProcessCodeGenerator::make_indent(int level) {
    static const std::string INDENT_UNIT = "    ";
    std::string out;
    for (int i = 0; i < level; ++i) out += INDENT_UNIT;
    return out;
}

std::string ProcessCodeGenerator::make_method_name(const std::string& name) {
    return name.empty() ? "eval_anonymous" : "eval_" + name;
}

std::string ProcessCodeGenerator::make_ff_method_name(const std::string& name) {
    return name.empty() ? "eval_ff_anonymous" : "eval_ff_" + name;
}

// A plain Always process counts as clocked as soon as one list entry has an edge, so a list of
// "posedge clk" and a level "rst" is clocked as a whole. Kinds other than AlwaysFF and Always are
// never clocked, whatever their list holds.
bool ProcessCodeGenerator::is_clocked(const ir::Process& process) {
    if (process.kind == ir::ProcessKind::AlwaysFF) return true;
    if (process.kind != ir::ProcessKind::Always) return false;
    for (const auto& item : process.sensitivity)
        if (item.edge != ir::EdgeType::Level) return true;
    return false;
}

// An Always process with an empty list gets no guard, so its method runs its body on every call.
bool ProcessCodeGenerator::waits_on_level_events(const ir::Process& process) {
    return process.kind == ir::ProcessKind::Always && !process.sensitivity.empty() && !is_clocked(process);
}

// The index is the entry's position in the sensitivity list: entry 0 of process "p" gives
// "eval_p_event0_". Whatever declares these members must number them the same way, or the guard
// will refer to the wrong one.
std::string ProcessCodeGenerator::event_member_name(const ir::Process& process, size_t index) {
    return make_method_name(process.name) + "_event" + std::to_string(index) + "_";
}

// A whole signal is noted as its member, with no copy or view in between; a select, element
// or member of one as the value its tree emits.
std::string ProcessCodeGenerator::event_value(const ir::SensitivityItem& item) const {
    const ir::Expr* tree = item.tree.get();
    std::optional<std::string> value;
    // Only a bare signal node takes the direct route; when that yields no name, the general tree
    // translation below is tried as well.
    if (tree && tree->kind == ir::ExprKind::Signal) value = stmt_gen.tree_signal_name(tree->name);
    if (!value) value = stmt_gen.tree_value(tree);
    // The dereference that follows relies on this call not returning, since value is still empty
    // here.
    if (!value) stmt_gen.fail_uncovered_value("event list entry", item.line, tree, item.signal);
    return *value;
}

// Needs a non-empty sensitivity list, which waits_on_level_events ensures; an empty one would
// produce a test with no operand. For entries a and b of process "p" the test has the form "if
// (!(eval_p_event0_.note(..) | eval_p_event1_.note(..))) return;", with each further operand on
// its own line.
std::string ProcessCodeGenerator::level_event_guard(const ir::Process& process, int indent_level) const {
    const std::string indent = make_indent(indent_level);
    std::string listed, tests;
    for (size_t i = 0; i < process.sensitivity.size(); ++i) {
        const ir::SensitivityItem& item = process.sensitivity[i];
        const std::string& entry = item.signal;
        const std::string value = event_value(item);
        listed += (listed.empty() ? "" : ", ") + entry;
        // "|" rather than "||": every entry notes its value on every look.
        tests += std::string(tests.empty() ? "" : " |\n" + indent + "    ") + event_member_name(process, i) +
                 ".note(" + value + ")";
    }
    return indent + "// Runs on a change of " + listed + " only\n" + indent + "if (!(" + tests + ")) return;\n";
}

std::string ProcessCodeGenerator::generate(const ir::Process& process, int indent_level) const {
    // The test relies on the enumerators' order: a kind declared after AlwaysLatch yields empty
    // text instead of a method.
    if (static_cast<int>(process.kind) > static_cast<int>(ir::ProcessKind::AlwaysLatch)) return {};
    return is_clocked(process) ? generate_always_ff(process, indent_level)
                               : generate_always_comb(process, indent_level);
}

std::string ProcessCodeGenerator::generate(const ir::Process& process, const ir::Module& module,
                                           int indent_level) const {
    // Stored here and in the statement generator's tables before any text is made, because probes
    // written by either side name their source file from it.
    coverage_file = CoverageInstrumenter::source_path_of(module);
    stmt_gen.tables.coverage_file = coverage_file;
    if (static_cast<int>(process.kind) > static_cast<int>(ir::ProcessKind::AlwaysLatch)) return {};
    return is_clocked(process) ? generate_always_ff_with_toggle(process, module, indent_level)
                               : generate_always_comb_with_toggle(process, module, indent_level);
}

std::string ProcessCodeGenerator::generate_always_comb(const ir::Process& process, int indent_level) const {
    return method_text(process, nullptr, indent_level, false);
}

std::string ProcessCodeGenerator::generate_always_ff(const ir::Process& process, int indent_level) const {
    return method_text(process, nullptr, indent_level, true);
}

std::string ProcessCodeGenerator::generate_always_comb_with_toggle(const ir::Process& process,
                                                                   const ir::Module& module,
                                                                   int indent_level) const {
    return method_text(process, &module, indent_level, false);
}

std::string ProcessCodeGenerator::generate_always_ff_with_toggle(const ir::Process& process,
                                                                 const ir::Module& module, int indent_level) const {
    return method_text(process, &module, indent_level, true);
}

// A null module means no toggle code; that is the only difference between the plain and the toggle
// variants.
std::string ProcessCodeGenerator::method_text(const ir::Process& process, const ir::Module* module,
                                              int indent_level, bool clocked) const {
    const std::string indent = make_indent(indent_level);
    // The statement generator is reused from method to method, so loop locals noted as declared in
    // the previous method must be forgotten before this one starts.
    stmt_gen.scope.clear_declared_loop_locals();
    std::string out;
    if (clocked) {
        stmt_gen.tables.in_always_ff = true;
        const std::string sensitivity = generate_sensitivity_comment(process);
        out += indent + "// always_ff: " + process.name + (sensitivity.empty() ? "" : " " + sensitivity) + "\n";
        out += indent + "void " + make_ff_method_name(process.name) + "() {\n";
    } else {
        out += indent + "// always_comb: " + process.name + "\n";
        out += indent + "void " + make_method_name(process.name) + "() {\n";
        // The guard comes first in the method, so when no entry has changed, the early return
        // skips the body and the toggle code alike.
        if (waits_on_level_events(process)) out += level_event_guard(process, indent_level + 1);
    }
    {
        // The clocked flag ends with the body, also when the body's generation throws.
        struct ClockedFlagReset {
            StatementCodeGenerator& generator;
            // This also runs for combinational processes, where the flag was not set here and is
            // simply written as false.
            ~ClockedFlagReset() { generator.tables.in_always_ff = false; }
        } reset{stmt_gen};
        out += body_text(process, indent_level + 1);
    }
    // Placed after the body so that the toggle code sees the values the body has just assigned.
    // The clocked flag is already cleared at this point.
    if (module != nullptr) out += generate_toggle_instrumentation(process, *module, indent_level + 1);
    out += indent + "}\n";
    return out;
}

std::string ProcessCodeGenerator::body_text(const ir::Process& process, int indent_level) const {
    std::string out;
    for (const auto& statement : process.body) {
        // One line point per statement: the statement generator writes the probe
        // itself when it holds the instrumenter, so it is added here only when not.
        if (coverage_instrumenter != nullptr && stmt_gen.tables.coverage_instrumenter == nullptr &&
            statement->line != 0)
            out += coverage_instrumenter->instrument_line(coverage_source_file(), statement->line);
        out += stmt_gen.generate(*statement, indent_level) + "\n";
    }
    return out;
}

// A rising clk and a falling rst_n give "@(posedge clk or negedge rst_n)". Level entries carry no
// prefix, and an empty list gives empty text, which the caller uses to leave out the separating
// blank.
std::string ProcessCodeGenerator::generate_sensitivity_comment(const ir::Process& process) const {
    if (process.sensitivity.empty()) return {};
    std::string out = "@(";
    for (size_t i = 0; i < process.sensitivity.size(); ++i) {
        const auto& item = process.sensitivity[i];
        if (i > 0) out += " or ";
        switch (item.edge) {
        case ir::EdgeType::Posedge: out += "posedge "; break;
        case ir::EdgeType::Negedge: out += "negedge "; break;
        case ir::EdgeType::BothEdges: out += "edge "; break;
        default: break;
        }
        out += item.signal;
    }
    return out + ")";
}

std::string ProcessCodeGenerator::generate_toggle_instrumentation(const ir::Process& process,
                                                                  const ir::Module& module,
                                                                  int indent_level) const {
    if (coverage_instrumenter == nullptr || !coverage_instrumenter->toggle_enabled) return {};
    // The set gives each signal one block however often it is assigned, and its sorted order keeps
    // the generated text the same from run to run.
    std::set<std::string> names;
    collect_assigned_signals(process.body, names);
    const std::string indent = make_indent(indent_level);
    std::string out;
    for (const auto& name : names) {
        const ir::Signal* signal = module.find_signal(name);
        // Only output and inout ports are tracked; names the module cannot resolve to a signal are
        // passed over.
        if (signal == nullptr || (signal->direction != ir::SignalDirection::Output &&
                                  signal->direction != ir::SignalDirection::InOut))
            continue;
        // Clock and reset patterns are matched against the signal's own name.
        const auto width = static_cast<uint32_t>(signal->width);
        // The exclusion check comes before registration, so an excluded signal never enters the
        // tracker through this path.
        if (toggle_tracker.is_signal_excluded(name)) continue;
        toggle_tracker.register_signal(name, width);
        const std::string member = name + "_";
        const std::string file = signal->source_file.empty() ? coverage_source_file() : signal->source_file;
        // The instrumenter receives the member name with its underscore, while the tracker above
        // was given the plain signal name. Only the second part of its result, the text, is used.
        const std::string code =
            coverage_instrumenter->instrument_toggle(file, static_cast<uint32_t>(signal->source_line), member, width)
                .second;
        // Without toggle text the previous-value update is dropped too, though the signal stays
        // registered.
        if (code.empty()) continue;
        out += "\n" + indent + "// Toggle coverage for " + name + "\n" + code;
        // For signal "q" this writes "q__prev = q_;". It has to follow the toggle code, which
        // would otherwise find the old value already overwritten.
        out += indent + member + "_prev = " + member + ";\n";
    }
    return out;
}

// Adds to names without clearing it, so the recursive calls for nested bodies gather into one set.
// Targets are cut at the first bracket: "mem[3]" and "mem" both give "mem". Of a loop only the
// body is searched, not its variable or step, and statement kinds not listed here add nothing.
void ProcessCodeGenerator::collect_assigned_signals(const ir::StatementList& body,
                                                    std::set<std::string>& names) const {
    for (const auto& statement : body) {
        switch (statement->kind()) {
        case ir::StatementKind::BlockingAssignment: {
            const auto& lhs = static_cast<const ir::BlockingAssignment&>(*statement).lhs;
            names.insert(lhs.substr(0, lhs.find('[')));
            break;
        }
        case ir::StatementKind::NonblockingAssignment: {
            const auto& lhs = static_cast<const ir::NonblockingAssignment&>(*statement).lhs;
            names.insert(lhs.substr(0, lhs.find('[')));
            break;
        }
        case ir::StatementKind::If: {
            const auto& s = static_cast<const ir::IfStatement&>(*statement);
            collect_assigned_signals(s.then_body, names);
            collect_assigned_signals(s.else_body, names);
            break;
        }
        case ir::StatementKind::Case: {
            const auto& s = static_cast<const ir::CaseStatement&>(*statement);
            for (const auto& item : s.items) collect_assigned_signals(item.body, names);
            collect_assigned_signals(s.default_body, names);
            break;
        }
        case ir::StatementKind::ForLoop:
            collect_assigned_signals(static_cast<const ir::ForLoopStatement&>(*statement).body, names);
            break;
        default:
            break;
        }
    }
}

}  // namespace korvel::codegen
