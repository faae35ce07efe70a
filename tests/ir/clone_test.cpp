// Deep copies of modules: every statement kind with every field, nested bodies, processes,
// functions and child instances come out equal to the original and independent of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "korvel/ir/clone.hpp"
#include "korvel/ir/design.hpp"

namespace korvel::ir {
namespace {

// Two trees count as equal when to_text prints them alike. A null tree gives {} and is not
// dereferenced, so a tree lost in copying changes the text.
std::string text_of(const ExprPtr& tree) { return tree ? "{" + to_text(*tree) + "}" : "{}"; }

// Declared ahead because the two overloads call each other: a statement describes its nested
// lists, and a list describes its statements.
std::string describe(const StatementList& list);

// The four trees are written in a fixed order and a null one still leaves {}, so a tree that ends
// up in the wrong field of the copy shows as a difference.
std::string describe_calls(const std::vector<CallArgument>& arguments) {
    std::string out;
    for (const CallArgument& a : arguments)
        out += std::to_string(a.direction) + text_of(a.formal) + text_of(a.value) + text_of(a.target) +
               text_of(a.copy_out);
    return out;
}

// Every field of a statement, its nested bodies included, as one line of text.
std::string describe(const Statement& s) {
    std::string out = std::to_string(static_cast<int>(s.kind())) + "@" + std::to_string(s.line) + " ";
    switch (s.kind()) {
    case StatementKind::BlockingAssignment: {
        const auto& a = static_cast<const BlockingAssignment&>(s);
        return out + a.lhs + "=" + a.rhs + text_of(a.lhs_tree) + text_of(a.rhs_tree);
    }
    case StatementKind::NonblockingAssignment: {
        const auto& n = static_cast<const NonblockingAssignment&>(s);
        return out + n.lhs + "<=" + n.rhs + text_of(n.lhs_tree) + text_of(n.rhs_tree);
    }
    case StatementKind::If: {
        const auto& i = static_cast<const IfStatement&>(s);
        return out + i.condition + text_of(i.condition_tree) + "[" + describe(i.then_body) + "][" +
               describe(i.else_body) + "]";
    }
    case StatementKind::Case: {
        const auto& c = static_cast<const CaseStatement&>(s);
        out += c.selector + text_of(c.selector_tree) + std::to_string(static_cast<int>(c.form)) + (c.inside ? "i" : "");
        for (const CaseItem& item : c.items) {
            // The index runs over labels but is used on label_trees too, so a case item needs at
            // least as many trees as labels. A null tree is fine, a missing entry is not.
            for (size_t k = 0; k < item.labels.size(); ++k) out += item.labels[k] + text_of(item.label_trees[k]);
            out += "[" + describe(item.body) + "]";
        }
        return out + "default[" + describe(c.default_body) + "]";
    }
    case StatementKind::ForLoop: {
        const auto& f = static_cast<const ForLoopStatement&>(s);
        out += f.loop_var + ";" + f.init + ";" + f.condition + ";" + f.step + text_of(f.init_tree) + text_of(f.condition_tree);
        // Targets and values are walked separately, so the two lists may differ in length without
        // an index running past the end of either.
        for (const ExprPtr& t : f.step_targets) out += text_of(t);
        for (const ExprPtr& v : f.step_values) out += text_of(v);
        return out + "[" + describe(f.body) + "]";
    }
    case StatementKind::WhileLoop: {
        const auto& w = static_cast<const WhileLoopStatement&>(s);
        return out + w.condition + text_of(w.condition_tree) + "[" + describe(w.body) + "]";
    }
    case StatementKind::RepeatLoop: {
        const auto& r = static_cast<const RepeatLoopStatement&>(s);
        return out + r.count + text_of(r.count_tree) + "[" + describe(r.body) + "]";
    }
    case StatementKind::ForeverLoop:
        return out + "[" + describe(static_cast<const ForeverLoopStatement&>(s).body) + "]";
    case StatementKind::DoWhileLoop: {
        const auto& d = static_cast<const DoWhileLoopStatement&>(s);
        return out + d.condition + text_of(d.condition_tree) + "[" + describe(d.body) + "]";
    }
    case StatementKind::ForeachLoop: {
        const auto& f = static_cast<const ForeachLoopStatement&>(s);
        out += f.array;
        for (const std::string& v : f.loop_vars) out += "," + v;
        // Bounds are written in stored order, so {3, 0} and {0, 7} become (3:0)(0:7) and a swapped
        // pair is noticed.
        for (const auto& [l, r] : f.dim_ranges) out += "(" + std::to_string(l) + ":" + std::to_string(r) + ")";
        return out + "[" + describe(f.body) + "]";
    }
    case StatementKind::VariableDecl: {
        const auto& v = static_cast<const VariableDeclStatement&>(s);
        // Flags add a letter only when set. The declaration built below ends in s4, being both
        // static and four-state.
        return out + v.name + ":" + v.type + ":" + std::to_string(v.width) + "=" + v.init + text_of(v.init_tree) +
               (v.is_static ? "s" : "") + (v.four_state ? "4" : "");
    }
    case StatementKind::TaskCall: {
        const auto& t = static_cast<const TaskCallStatement&>(s);
        // Arguments go in ahead of the name, each followed by a comma, so args {"a"} of task t
        // read as "a,t".
        for (const std::string& a : t.args) out += a + ",";
        return out + t.name + describe_calls(t.arg_trees);
    }
    case StatementKind::FunctionCall: {
        const auto& f = static_cast<const FunctionCallStatement&>(s);
        for (const std::string& a : f.args) out += a + ",";
        return out + f.name + describe_calls(f.arg_trees);
    }
    case StatementKind::Return: {
        const auto& r = static_cast<const ReturnStatement&>(s);
        return out + r.value + text_of(r.value_tree);
    }
    // Reached by break and continue, which are described by kind and line alone. A new kind with
    // fields needs its own case above, or differences in those fields stay invisible to the test.
    default:
        return out;
    }
}

std::string describe(const StatementList& list) {
    std::string out;
    // A null entry is written as "null" and not followed, and the semicolon after each entry keeps
    // the number of statements visible.
    for (const auto& s : list) out += (s ? describe(*s) : "null") + ";";
    return out;
}

// Flattens a module into one string, so that comparing two modules is a string comparison. The
// sample module starts "u0/sub_W4 sub.sv:3 aw8 PW=4". Only what is written here is compared, so a
// new field of Module takes part in the test once it is added to this text.
std::string describe(const Module& m) {
    std::string out = m.name + "/" + m.definition_name + " " + m.source_file + ":" + std::to_string(m.source_line);
    for (const Signal& s : m.signals) out += " " + s.name + "w" + std::to_string(s.width);
    // A parameter without a value is written as -1.
    for (const auto& p : m.parameters) out += " P" + p->name + "=" + std::to_string(p->value.value_or(-1));
    for (const auto& p : m.processes) {
        // The kind is written as its number directly after the name, followed by f for a process
        // with a fork.
        out += " proc " + p->name + std::to_string(static_cast<int>(p->kind)) + (p->has_fork ? "f" : "");
        for (const SensitivityItem& item : p->sensitivity)
            out += "@" + item.signal + std::to_string(static_cast<int>(item.edge));
        out += "{" + describe(p->body) + "}";
    }
    for (const auto& f : m.functions) {
        out += " func " + f->name + ":" + f->return_type + std::to_string(f->return_width) + (f->is_automatic ? "a" : "") + (f->return_two_state ? "2" : "");
        for (const FunctionArgument& a : f->arguments) out += "," + a.name;
        out += "{" + describe(f->body) + "}";
    }
    for (const ContinuousAssign& a : m.continuous_assigns) out += " assign " + a.lhs + "=" + a.rhs + text_of(a.rhs_tree);
    // Recurses into the whole instance tree. The parentheses keep a child's parts separate from
    // those of its parent.
    for (const auto& c : m.child_instances) out += " child(" + describe(*c) + ")";
    for (const auto& [port, type] : m.interface_ports) out += " ifport " + port + ":" + type;
    for (const std::string& name : m.referenced_names) out += " ref " + name;
    for (const GenerateScopeInfo& g : m.generate_scopes) out += " gen " + g.scope_name;
    return out + " unit" + std::to_string(m.time_unit_ps) + (m.is_interface ? " interface" : "") +
           (m.is_protected ? " protected" : "");
}

// Appends a new statement and hands back a pointer for filling in its fields. The list owns the
// statement, and the pointer stays valid while the list grows, because growth moves the owning
// pointers and not the statements themselves.
template <class T>
T* add(StatementList& list, std::uint32_t line) {
    auto statement = std::make_unique<T>();
    // Taken before the move below, which leaves the unique_ptr empty.
    T* raw = statement.get();
    raw->line = line;
    list.push_back(std::move(statement));
    return raw;
}

// One statement of every kind, each with its own line and every field set.
StatementList every_statement() {
    StatementList body;
    // These two trees are reused by many statements. They need not match the text fields next to
    // them, because the copy is only compared with the original and nothing is evaluated.
    const ExprPtr a = make_signal("a", 8, false);
    const ExprPtr one = make_constant(8, 1, false);
    // The assignment and the if statement after it must stay first and second in the list: the
    // test below casts body[0] and body[1] to these types.
    auto* blocking = add<BlockingAssignment>(body, 1);
    blocking->lhs = "a", blocking->rhs = "1", blocking->lhs_tree = a, blocking->rhs_tree = one;
    auto* branch = add<IfStatement>(body, 2);
    branch->condition = "c", branch->condition_tree = make_signal("c", 1, false);
    // lhs_tree stays null here, so copying a statement with a missing tree is covered as well.
    auto* nonblocking = add<NonblockingAssignment>(branch->then_body, 3);
    nonblocking->lhs = "q", nonblocking->rhs = "a", nonblocking->rhs_tree = a;
    add<BreakStatement>(branch->else_body, 4);
    auto* choice = add<CaseStatement>(body, 5);
    choice->selector = "a", choice->selector_tree = a, choice->form = CaseForm::Casez, choice->inside = true;
    choice->items.emplace_back();
    // One label and one tree, which keeps both lists the same length as the description requires.
    choice->items[0].labels = {"1"}, choice->items[0].label_trees = {one};
    add<ContinueStatement>(choice->items[0].body, 6);
    add<ReturnStatement>(choice->default_body, 7)->value = "a";
    auto* loop = add<ForLoopStatement>(body, 8);
    loop->loop_var = "i", loop->init = "0", loop->condition = "i < 4", loop->step = "i = i + 1";
    loop->condition_tree = make_binary(BinaryOp::Lt, a, one, 1, false);
    loop->init_tree = one;
    loop->step_targets = {a}, loop->step_values = {one};
    add<WhileLoopStatement>(loop->body, 9)->condition = "w";
    auto* repeat = add<RepeatLoopStatement>(body, 10);
    repeat->count = "3", repeat->count_tree = one;
    add<ForeverLoopStatement>(repeat->body, 11);
    add<DoWhileLoopStatement>(body, 12)->condition_tree = one;
    auto* each = add<ForeachLoopStatement>(body, 13);
    // One descending and one ascending range, so that a copy which reorders bounds would be
    // caught.
    each->array = "m", each->loop_vars = {"i", "j"}, each->dim_ranges = {{3, 0}, {0, 7}};
    auto* declaration = add<VariableDeclStatement>(each->body, 14);
    declaration->name = "t", declaration->type = "logic", declaration->width = 4, declaration->init = "0";
    declaration->init_tree = one, declaration->is_static = true, declaration->four_state = true;
    auto* task = add<TaskCallStatement>(body, 15);
    task->name = "t", task->args = {"a"};
    // All four trees are set here, while the function call below leaves three of them null;
    // together they cover both forms of an argument.
    task->arg_trees.push_back(CallArgument{kArgOutput, a, one, a, one});
    auto* call = add<FunctionCallStatement>(body, 16);
    call->name = "f", call->args = {"1", "a"};
    call->arg_trees.push_back(CallArgument{kArgInput, nullptr, one, nullptr, nullptr});
    return body;
}

// Builds a module in which each kind of part described above occurs at least once. Instance and
// definition name differ on purpose of the comparison, so a copy that mixes them up gives another
// text.
std::unique_ptr<Module> sample_module() {
    auto m = std::make_unique<Module>("u0");
    m->definition_name = "sub_W4";
    m->source_file = "sub.sv", m->source_line = 3, m->time_unit_ps = 1000, m->is_protected = true;
    m->add_signal(Signal("a", 8, SignalDirection::Input));
    m->parameters.push_back(std::make_unique<Parameter>("W", 32, false));
    m->parameters.back()->value = 4;
    auto process = std::make_unique<Process>("always_0", ProcessKind::AlwaysFF);
    process->sensitivity = {{"clk", EdgeType::Posedge}};
    process->has_fork = true;
    process->body = every_statement();
    m->processes.push_back(std::move(process));
    auto function = std::make_unique<Function>("f", "logic", 8);
    function->arguments.push_back(FunctionArgument{"x", "logic", 8});
    function->is_automatic = false;
    function->return_two_state = true;
    function->body = every_statement();
    m->functions.push_back(std::move(function));
    m->add_continuous_assign(ContinuousAssign{"b", "a", 8, nullptr, make_signal("a", 8, false)});
    auto child = std::make_unique<Module>("leaf_u");
    child->processes.push_back(std::make_unique<Process>("initial_0", ProcessKind::Initial));
    // The child carries the full set of statements too, so copying is checked one instance level
    // down and not only in the top module.
    child->processes.back()->body = every_statement();
    m->add_child_instance(std::move(child));
    m->add_interface_port("bus", "bus_if.slave", 0);
    m->referenced_names = {"a", "b"};
    m->add_generate_scope(GenerateScopeInfo{"g", true, 0, 3, "", {}});
    return m;
}

TEST(Clone, ModulesComeOutEqualAndIndependent) {
    const std::unique_ptr<Module> original = sample_module();
    // Taken before the copy is made, so the comparisons below also show that cloning itself does
    // not alter the original.
    const std::string before = describe(*original);
    std::unique_ptr<Module> copy = clone_module(*original);
    EXPECT_EQ(describe(*copy), before);

    // Changing the copy at any depth leaves the original as it was.
    copy->set_name("u1");
    // The edits reach a field, a nested body, a child instance's statement list and a signal. If
    // the copy shared any of these with the original, the original's text would change as well.
    static_cast<BlockingAssignment&>(*copy->processes[0]->body[0]).lhs = "z";
    static_cast<IfStatement&>(*copy->functions[0]->body[1]).then_body.clear();
    copy->child_instances[0]->processes[0]->body.pop_back();
    copy->signals[0].width = 1;
    EXPECT_EQ(describe(*original), before);
    // Shows that the edits are visible in the description. Without this, the equality above could
    // hold merely because the text misses them.
    EXPECT_NE(describe(*copy), before);
}

}  // namespace
}  // namespace korvel::ir
