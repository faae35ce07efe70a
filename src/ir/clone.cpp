/*
 * Deep-copies a module with its processes, functions, child instances and nested statement bodies,
 * so that the copy owns its own tree. `clone_module` sends the lists of owned records through
 * `copy_owned`, whose callback builds each record and, for child instances, is `clone_module`
 * itself. Bodies go through `clone_statements`, which calls `clone_statement` per entry; that
 * picks a helper by kind, and helpers for statements with bodies call `clone_statements` again.
 * The statement helpers end in `copy_of`, which adds the source line and the owning pointer.
 */
#include "korvel/ir/clone.hpp"

#include <type_traits>
#include <utility>

#include "korvel/ir/function.hpp"
#include "korvel/ir/process.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::ir {

// Each copy below names every field of its class. A field added to one of these classes
// changes its size and stops the build here until the copy takes the field too.
static_assert(sizeof(BlockingAssignment) == 112 && sizeof(NonblockingAssignment) == 112);
// These sizes depend on the standard library and the ABI as well as on the fields, so a change of
// toolchain can stop the build here with no field added.
static_assert(sizeof(IfStatement) == 112 && sizeof(CaseStatement) == 120 && sizeof(CaseItem) == 72);
static_assert(sizeof(ForLoopStatement) == 248 && sizeof(WhileLoopStatement) == 88);
static_assert(sizeof(RepeatLoopStatement) == 88 && sizeof(ForeverLoopStatement) == 40);
static_assert(sizeof(DoWhileLoopStatement) == 88 && sizeof(ForeachLoopStatement) == 120);
static_assert(sizeof(VariableDeclStatement) == 168 && sizeof(CallArgument) == 72);
static_assert(sizeof(TaskCallStatement) == 96 && sizeof(FunctionCallStatement) == 96);
static_assert(sizeof(ReturnStatement) == 64 && sizeof(Process) == 96 && sizeof(Function) == 128);
static_assert(sizeof(Module) == 568);

namespace {

// Takes ownership of `to` and gives it the source line of `from`.
std::unique_ptr<Statement> copy_of(const Statement& from, Statement* to) {
    // The line is set here for every kind of statement, so a helper that returned its object
    // without passing through here would leave the copy without its source line.
    to->line = from.line;
    return std::unique_ptr<Statement>(to);
}

// Blocking and non-blocking assignments.
template <class T>
std::unique_ptr<Statement> copy_assignment(const T& from) {
    // The constructor takes the two sides but not their trees, so the trees have to be assigned
    // afterwards or the copy would lack them.
    auto* to = new T(from.lhs, from.rhs);
    to->lhs_tree = from.lhs_tree;
    to->rhs_tree = from.rhs_tree;
    return copy_of(from, to);
}

// Bodies hold owning pointers, which cannot be copied by assignment, so both go through
// `clone_statements`, which recurses into nested statements. An empty `else_body` gives an empty
// list.
std::unique_ptr<Statement> copy_if(const IfStatement& from) {
    auto* to = new IfStatement();
    to->condition = from.condition;
    to->condition_tree = from.condition_tree;
    to->then_body = clone_statements(from.then_body);
    to->else_body = clone_statements(from.else_body);
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_case(const CaseStatement& from) {
    auto* to = new CaseStatement();
    to->selector = from.selector;
    to->selector_tree = from.selector_tree;
    // Reserving first avoids moving finished items as the list grows. `copy` refers to the element
    // just added and is last used before the next `emplace_back`.
    to->items.reserve(from.items.size());
    for (const CaseItem& item : from.items) {
        CaseItem& copy = to->items.emplace_back();
        copy.labels = item.labels;
        copy.label_trees = item.label_trees;
        copy.body = clone_statements(item.body);
    }
    to->default_body = clone_statements(from.default_body);
    to->form = from.form;
    to->inside = from.inside;
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_for(const ForLoopStatement& from) {
    // The object starts out default-constructed, so a field left out below would keep its default
    // and the copied loop would differ from its source with no error.
    auto* to = new ForLoopStatement();
    to->loop_var = from.loop_var;
    to->init = from.init;
    to->init_tree = from.init_tree;
    to->condition = from.condition;
    to->step = from.step;
    to->condition_tree = from.condition_tree;
    to->step_targets = from.step_targets;
    to->step_values = from.step_values;
    to->body = clone_statements(from.body);
    return copy_of(from, to);
}

// While, do-while and repeat loops: a condition (or count), its tree and a body.
template <class T>
std::unique_ptr<Statement> copy_conditional_loop(const T& from) {
    auto* to = new T();
    // The repeat loop has `count` and `count_tree` where the other two have `condition` and
    // `condition_tree`. `if constexpr` discards the branch that does not fit `T`; with a plain
    // `if` both would be compiled and the missing names would break the build.
    if constexpr (std::is_same_v<T, RepeatLoopStatement>) {
        to->count = from.count;
        to->count_tree = from.count_tree;
    } else {
        to->condition = from.condition;
        to->condition_tree = from.condition_tree;
    }
    to->body = clone_statements(from.body);
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_forever(const ForeverLoopStatement& from) {
    auto* to = new ForeverLoopStatement();
    to->body = clone_statements(from.body);
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_foreach(const ForeachLoopStatement& from) {
    auto* to = new ForeachLoopStatement();
    to->array = from.array;
    to->loop_vars = from.loop_vars;
    to->body = clone_statements(from.body);
    to->dim_ranges = from.dim_ranges;
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_declaration(const VariableDeclStatement& from) {
    // The constructor covers name, type, width and initial value; the tree, the two flags and the
    // dimensions are not among its arguments and are lost unless assigned here.
    auto* to = new VariableDeclStatement(from.name, from.type, from.width, from.init);
    to->init_tree = from.init_tree;
    to->is_static = from.is_static;
    to->four_state = from.four_state;
    to->dims = from.dims;
    return copy_of(from, to);
}

template <class T>
std::unique_ptr<Statement> copy_call(const T& from) {
    // Serves task and function calls alike, as both classes have the members used here.
    // `arg_trees` is a separate list from `args` and has to be copied as well.
    auto* to = new T(from.name, from.args);
    to->arg_trees = from.arg_trees;
    return copy_of(from, to);
}

std::unique_ptr<Statement> copy_return(const ReturnStatement& from) {
    auto* to = new ReturnStatement(from.value);
    to->value_tree = from.value_tree;
    return copy_of(from, to);
}

template <class T>
const T& as(const Statement& statement) {
    // Unchecked: the caller must already have tested `kind()`, since a `static_cast` to the wrong
    // class compiles and then reads fields that are not there.
    return static_cast<const T&>(statement);
}

}  // namespace

std::unique_ptr<Statement> clone_statement(const Statement& s) {
    // There is no `default` label, so a compiler that warns about unhandled enumerators points
    // here when a kind is added. Without a case of its own, such a kind would reach the null
    // return below and become a null entry in the copied body.
    switch (s.kind()) {
    // The class given to `as` also selects the template instance, so each label and its class must
    // name the same statement.
    case StatementKind::BlockingAssignment: return copy_assignment(as<BlockingAssignment>(s));
    case StatementKind::NonblockingAssignment: return copy_assignment(as<NonblockingAssignment>(s));
    case StatementKind::If: return copy_if(as<IfStatement>(s));
    case StatementKind::Case: return copy_case(as<CaseStatement>(s));
    case StatementKind::ForLoop: return copy_for(as<ForLoopStatement>(s));
    case StatementKind::WhileLoop: return copy_conditional_loop(as<WhileLoopStatement>(s));
    case StatementKind::RepeatLoop: return copy_conditional_loop(as<RepeatLoopStatement>(s));
    case StatementKind::ForeverLoop: return copy_forever(as<ForeverLoopStatement>(s));
    case StatementKind::DoWhileLoop: return copy_conditional_loop(as<DoWhileLoopStatement>(s));
    case StatementKind::ForeachLoop: return copy_foreach(as<ForeachLoopStatement>(s));
    // Break and continue carry over nothing but the line, so they need no helper of their own.
    case StatementKind::Break: return copy_of(s, new BreakStatement());
    case StatementKind::Continue: return copy_of(s, new ContinueStatement());
    case StatementKind::VariableDecl: return copy_declaration(as<VariableDeclStatement>(s));
    case StatementKind::TaskCall: return copy_call(as<TaskCallStatement>(s));
    case StatementKind::FunctionCall: return copy_call(as<FunctionCallStatement>(s));
    case StatementKind::Return: return copy_return(as<ReturnStatement>(s));
    case StatementKind::Reserved:
    case StatementKind::Wait: break;
    }
    return nullptr;  // no class carries these kinds
}

StatementList clone_statements(const StatementList& statements) {
    StatementList out;
    out.reserve(statements.size());
    // A null entry is copied as null so that positions match: a list of statement, null, statement
    // keeps its length of 3. Passing the null on would dereference it.
    for (const auto& statement : statements) out.push_back(statement ? clone_statement(*statement) : nullptr);
    return out;
}

namespace {

std::unique_ptr<Process> clone_process(const Process& from) {
    auto to = std::make_unique<Process>(from.name, from.kind);
    to->body = clone_statements(from.body);
    to->sensitivity = from.sensitivity;
    to->has_fork = from.has_fork;
    return to;
}

std::unique_ptr<Function> clone_function(const Function& from) {
    auto to = std::make_unique<Function>(from.name, from.return_type, from.return_width);
    to->arguments = from.arguments;
    to->body = clone_statements(from.body);
    to->is_automatic = from.is_automatic;
    to->return_two_state = from.return_two_state;
    return to;
}

// Copies the pointed-to records of a list of owned records; null entries stay null.
template <class T, class Copy>
std::vector<std::unique_ptr<T>> copy_owned(const std::vector<std::unique_ptr<T>>& from, Copy&& copy) {
    // `copy` receives a reference to a record and must return an owning pointer to the new one.
    std::vector<std::unique_ptr<T>> to;
    to.reserve(from.size());
    for (const auto& item : from) to.push_back(item ? copy(*item) : nullptr);
    return to;
}

}  // namespace

std::unique_ptr<Module> clone_module(const Module& from) {
    auto to = std::make_unique<Module>(from.name);
    to->definition_name = from.definition_name;
    to->is_interface = from.is_interface;
    to->source_file = from.source_file;
    to->source_path = from.source_path;
    to->source_line = from.source_line;
    to->signals = from.signals;
    // The copy constructor of `Parameter` makes the new record, so the depth of this copy is
    // whatever that constructor gives.
    to->parameters = copy_owned(from.parameters, [](const Parameter& p) { return std::make_unique<Parameter>(p); });
    to->processes = copy_owned(from.processes, clone_process);
    to->continuous_assigns = from.continuous_assigns;
    to->functions = copy_owned(from.functions, clone_function);
    // Recurses over the instance tree: a module with two children that have three children each
    // gives nine new modules, each child owned by its parent's copy.
    to->child_instances = copy_owned(from.child_instances, clone_module);
    to->imports = from.imports;
    to->dpi_imports = from.dpi_imports;
    to->dpi_exports = from.dpi_exports;
    to->referenced_names = from.referenced_names;
    to->virtual_interfaces = from.virtual_interfaces;
    to->interface_ports = from.interface_ports;
    to->interface_port_counts = from.interface_port_counts;
    to->interface_instances = from.interface_instances;
    to->interface_instance_counts = from.interface_instance_counts;
    to->time_unit_ps = from.time_unit_ps;
    to->is_protected = from.is_protected;
    to->generate_scopes = from.generate_scopes;
    return to;
}

}  // namespace korvel::ir
