/*
 * Finds the signals that combinational units read and write, and orders the units so that a writer
 * comes before its readers. The inputs are expression and target strings, which expression_names()
 * scans for names without parsing them; BodyWalker applies it over statement trees and called
 * module functions and records the result in a CombinationalUnit. Once the units are filled,
 * order_units() links writers to readers, merges units that depend on each other in a cycle into
 * one group, and returns the groups in dependency order. It uses only the read and write sets; the
 * other flags are left for the caller.
 */
#include "codegen/modules/combinational_order.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <queue>

#include "korvel/ir/function.hpp"
#include "korvel/ir/statements.hpp"

namespace korvel::codegen {

namespace {

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool based_digit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == 'x' || c == 'X' ||
           c == 'z' || c == 'Z';
}

// strchr also finds the terminating null of the set, so a null character has to be ruled out
// first.
bool one_of(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

size_t skip_space(const std::string& t, size_t i) {
    while (i < t.size() && std::isspace(static_cast<unsigned char>(t[i]))) ++i;
    return i;
}

// Skips a based literal's base and digits from position i (just after the "'").
size_t skip_based(const std::string& t, size_t i) {
    if (i < t.size() && (t[i] == 's' || t[i] == 'S')) ++i;
    if (i < t.size() && one_of(t[i], "bBoOdDhH")) {
        // Spaces may stand between base and digits, as in 'h FF. The digits must be consumed here,
        // or FF would later be scanned as a name.
        for (i = skip_space(t, i + 1); i < t.size() && based_digit(t[i]);) ++i;
        return i;
    }
    if (i < t.size() && one_of(t[i], "01xXzZ")) return i + 1;
    return i;  // "'{" or "'(": only the quote is skipped
}

// The target text split into what it names as a whole (outside brackets) and
// what its indices read (inside brackets).
void split_target(const std::string& target, std::string& outer, std::string& inner) {
    // Both outputs keep the target's length, with blanks where text went to the other side, so
    // words cannot run together. For mem[idx], outer keeps mem and inner keeps idx; in a[b[i]]
    // both b and i go to inner, as depth stays above 0 until the last bracket.
    int depth = 0;
    for (char c : target) {
        if (c == '[') {
            ++depth;
            outer += ' ';
            inner += ' ';
            continue;
        }
        if (c == ']') {
            depth = std::max(0, depth - 1);
            outer += ' ';
            inner += ' ';
            continue;
        }
        (depth == 0 ? outer : inner) += c;
        (depth == 0 ? inner : outer) += ' ';
    }
}

bool is_read_only_system_task(const std::string& name) {
    static const char* const kPrefixes[] = {"$display", "$write", "$strobe", "$monitor", "$info",
                                            "$warning", "$error",  "$fatal",  "$finish",  "$stop"};
    for (const char* p : kPrefixes)
        if (name.rfind(p, 0) == 0) return true;
    return false;
}

// Walks bodies and the module functions they call.
class BodyWalker {
public:
    BodyWalker(const ir::Module& module, CombinationalUnit& unit) : module_(module), unit_(unit) {
        for (const auto& s : module.signals) known_.insert(s.name);
        for (const auto& c : module.child_instances)
            if (c) scopes_.insert(c->name);
        for (const auto& [port, type] : module.interface_ports) scopes_.insert(port);
        for (const auto& [inst, type] : module.interface_instances) scopes_.insert(inst);
        for (const auto& d : module.dpi_imports) dpi_.insert(d.name);
    }

    void body(const ir::StatementList& list) {
        for (const auto& s : list)
            if (s) statement(*s);
    }

    // A process body: as body(), noting the signals a top-level blocking
    // assignment writes whole while nothing before (nor its own right-hand side)
    // read them.
    void process_body(const ir::StatementList& list) {
        for (const auto& s : list) {
            if (!s) continue;
            std::string name;
            if (s->kind() == ir::StatementKind::BlockingAssignment)
                name = whole_signal(static_cast<const ir::BlockingAssignment&>(*s).lhs);
            // The test is made before the statement and again after it: in x = x + 1 the first
            // passes, but the statement itself adds x to the reads, so x is not noted. Assignments
            // nested in branches or loops do not qualify, since they may not run.
            const bool unread = !name.empty() && unit_.reads.count(name) == 0;
            statement(*s);
            if (unread && unit_.reads.count(name) == 0) unit_.defined_first.insert(name);
        }
    }

    void assignment(const std::string& lhs, const std::string& rhs) {
        target(lhs, true);
        read(rhs);
    }

private:
    void statement(const ir::Statement& s) {
        using K = ir::StatementKind;
        switch (s.kind()) {
        case K::BlockingAssignment: {
            const auto& a = static_cast<const ir::BlockingAssignment&>(s);
            assignment(a.lhs, a.rhs);
            break;
        }
        case K::NonblockingAssignment: {
            // Writes the next-state buffer, which the combinational pass does not read.
            const auto& a = static_cast<const ir::NonblockingAssignment&>(s);
            target(a.lhs, false);
            read(a.rhs);
            break;
        }
        case K::If: {
            const auto& i = static_cast<const ir::IfStatement&>(s);
            read(i.condition);
            body(i.then_body);
            body(i.else_body);
            break;
        }
        case K::Case: {
            const auto& c = static_cast<const ir::CaseStatement&>(s);
            read(c.selector);
            for (const auto& item : c.items) {
                for (const auto& label : item.labels) read(label);
                body(item.body);
            }
            body(c.default_body);
            break;
        }
        case K::ForLoop: {
            const auto& f = static_cast<const ir::ForLoopStatement&>(s);
            read(f.init);
            read(f.condition);
            read(f.step);
            body(f.body);
            break;
        }
        case K::WhileLoop: {
            const auto& w = static_cast<const ir::WhileLoopStatement&>(s);
            read(w.condition);
            body(w.body);
            break;
        }
        case K::RepeatLoop: {
            const auto& r = static_cast<const ir::RepeatLoopStatement&>(s);
            read(r.count);
            body(r.body);
            break;
        }
        case K::DoWhileLoop: {
            const auto& d = static_cast<const ir::DoWhileLoopStatement&>(s);
            read(d.condition);
            body(d.body);
            break;
        }
        case K::ForeachLoop: {
            const auto& f = static_cast<const ir::ForeachLoopStatement&>(s);
            read(f.array);
            body(f.body);
            break;
        }
        case K::Break:
        case K::Continue:
            break;
        case K::VariableDecl:
            read(static_cast<const ir::VariableDeclStatement&>(s).init);
            break;
        case K::Return:
            read(static_cast<const ir::ReturnStatement&>(s).value);
            break;
        case K::TaskCall: {
            const auto& t = static_cast<const ir::TaskCallStatement&>(s);
            call(t.name, t.args);
            break;
        }
        case K::FunctionCall: {
            const auto& f = static_cast<const ir::FunctionCallStatement&>(s);
            call(f.name, f.args);
            break;
        }
        default:
            unit_.opaque = true;  // forever loops, waits and anything newer
            break;
        }
    }

    void call(const std::string& name, const std::vector<std::string>& args) {
        if (!name.empty() && name[0] == '$') {
            if (!is_read_only_system_task(name)) unit_.opaque = true;
            unit_.pure = false;  // output or other effects each time it runs
            for (const auto& a : args) read(a);
            return;
        }
        const ir::Function* f = find_function(name);
        for (size_t i = 0; i < args.size(); ++i) {
            // Direction 0 is taken as input, and another value makes the argument a write target.
            // It is also read below, so such an argument lands in both sets. An argument past the
            // declared list, or of a function not found in the module, counts as a read.
            const bool output = f != nullptr && i < f->arguments.size() && f->arguments[i].direction != 0;
            if (output) target(args[i], true);
            read(args[i]);
        }
        called(name);
    }

    // A routine called from a body: module functions are followed (they may
    // read and write the module's signals), DPI imports are opaque.
    void called(const std::string& name) {
        if (dpi_.count(name)) {
            unit_.opaque = true;
            return;
        }
        const ir::Function* f = find_function(name);
        // A body is followed once per walker, which also ends the walk for recursive functions.
        if (f == nullptr || !followed_.insert(name).second) return;
        body(f->body);
    }

    // The module signal `lhs` names as a whole (no select, no member), or "".
    std::string whole_signal(const std::string& lhs) const {
        // Blanks at the ends are dropped, then a dot, bracket or brace rejects the text: for a
        // signal q, the text q gives q, while q[0] and {q, r} give an empty string.
        const size_t first = lhs.find_first_not_of(' ');
        const size_t last = lhs.find_last_not_of(' ');
        if (first == std::string::npos) return {};
        std::string name = lhs.substr(first, last - first + 1);
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
        return known_.count(name) ? name : std::string();
    }

    const ir::Function* find_function(const std::string& name) const {
        for (const auto& f : module_.functions)
            if (f && f->name == name) return f.get();
        return nullptr;
    }

    void read(const std::string& text) {
        // System functions other than sign casts may give another result or
        // have an effect on every call ($random, $time, $fgetc).
        for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1))
            if (text.compare(at, 7, "$signed") != 0 && text.compare(at, 9, "$unsigned") != 0) unit_.pure = false;
        std::set<std::string> names, calls;
        expression_names(text, names, &calls);
        for (const auto& n : names) keep(n, unit_.reads);
        for (const auto& c : calls) called(c);
    }

    void target(const std::string& text, bool writes) {
        std::string outer, inner;
        split_target(text, outer, inner);
        // Index names are reads even when the target itself is not recorded: mem[i] <= d reads i
        // and d.
        read(inner);
        if (!writes) return;
        std::set<std::string> names;
        expression_names(outer, names);
        for (const auto& n : names) keep(n, unit_.writes);
    }

    // Keeps names of the module's signals and of members of its instances and
    // interfaces; a member of a signal (a struct field) counts as the signal.
    void keep(const std::string& name, std::set<std::string>& into) const {
        // With signal s and instance u, s.f is kept as s, u.out is kept in full, and a local name
        // is dropped. Reads and writes pass through the same rule, so order_units() can match them
        // by text.
        const size_t dot = name.find('.');
        const std::string first = name.substr(0, dot);
        if (known_.count(first)) into.insert(first);
        else if (dot != std::string::npos && scopes_.count(first)) into.insert(name);
    }

    const ir::Module& module_;
    CombinationalUnit& unit_;
    // followed_ lasts as long as the walker. Since collect_body_names() makes a new one per call,
    // a function used by two units adds its names to both.
    std::set<std::string> known_, scopes_, dpi_, followed_;
};

// Strongly connected components of the unit graph (iterative Tarjan), each in
// ascending unit order.
std::vector<std::vector<size_t>> components(const std::vector<std::vector<size_t>>& next) {
    const size_t n = next.size();
    // SIZE_MAX marks a node not yet visited; low tracks the smallest index found reachable among
    // nodes still on the stack.
    std::vector<size_t> index(n, SIZE_MAX), low(n, 0);
    std::vector<bool> on_stack(n, false);
    std::vector<size_t> stack;
    std::vector<std::vector<size_t>> out;
    size_t counter = 0;
    std::vector<std::pair<size_t, size_t>> work;  // (node, next edge position)
    for (size_t root = 0; root < n; ++root) {
        if (index[root] != SIZE_MAX) continue;
        work.push_back({root, 0});
        while (!work.empty()) {
            auto& [v, pos] = work.back();
            if (pos == 0 && index[v] == SIZE_MAX) {
                index[v] = low[v] = counter++;
                stack.push_back(v);
                on_stack[v] = true;
            }
            if (pos < next[v].size()) {
                // The edge position advances before the child is pushed, so the node resumes at
                // its next edge. The push can move the vector's elements and leave v and pos
                // dangling, so the loop restarts without touching them.
                const size_t w = next[v][pos++];
                if (index[w] == SIZE_MAX) {
                    work.push_back({w, 0});
                } else if (on_stack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            // Copied because pop_back() ends the life of the element v refers to.
            const size_t done = v;
            work.pop_back();
            if (!work.empty()) low[work.back().first] = std::min(low[work.back().first], low[done]);
            // A node whose low equals its own index closes a component. With edges 0 to 1, 1 to 0
            // and 1 to 2, node 2 closes first as {2}; node 1 has low 0 and stays on the stack
            // until node 0 closes {0, 1}.
            if (low[done] == index[done]) {
                std::vector<size_t> group;
                size_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    on_stack[w] = false;
                    group.push_back(w);
                } while (w != done);
                // order_units() relies on the first element being the lowest unit.
                std::sort(group.begin(), group.end());
                out.push_back(std::move(group));
            }
        }
    }
    return out;
}

}  // namespace

void expression_names(const std::string& t, std::set<std::string>& names, std::set<std::string>* calls) {
    static const std::set<std::string> kWords = {"signed", "unsigned", "int", "logic", "bit", "integer",
                                                 "byte", "shortint", "longint", "reg", "real", "null"};
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i];
        if (c == '"') {  // string literal
            // A backslash skips the next character, so an escaped quote does not end the string.
            for (++i; i < t.size() && t[i] != '"'; ++i)
                if (t[i] == '\\') ++i;
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < t.size() && (std::isalnum(static_cast<unsigned char>(t[i])) || t[i] == '_' || t[i] == '.'))
                ++i;
            // In 8'hFF + a the size ends at the quote, skip_based() moves past FF, and only a is
            // recorded. Spaces are allowed on both sides of the quote.
            const size_t q = skip_space(t, i);
            if (q < t.size() && t[q] == '\'') i = skip_based(t, skip_space(t, q + 1));
        } else if (c == '\'') {
            i = skip_based(t, i + 1);
        } else if (c == '$') {
            for (++i; i < t.size() && ident_char(t[i]);) ++i;
        } else if (c == '\\') {  // escaped identifier
            const size_t start = i;
            while (i < t.size() && !std::isspace(static_cast<unsigned char>(t[i]))) ++i;
            names.insert(t.substr(start, i - start));
        } else if (ident_start(c)) {
            const size_t start = i;
            while (i < t.size() && ident_char(t[i])) ++i;
            std::string name = t.substr(start, i - start);
            // Package scope: pkg::item names no signal of the module.
            if (i + 1 < t.size() && t[i] == ':' && t[i + 1] == ':') {
                // Skipping the item keeps it out of both sets, even as a call; the arguments that
                // follow are still scanned.
                i += 2;
                while (i < t.size() && ident_char(t[i])) ++i;
                continue;
            }
            if (i + 1 < t.size() && t[i] == '.' && ident_start(t[i + 1])) {
                // Two levels are kept: bus.req.id is recorded as bus.req, and the rest is consumed
                // so that id is not taken for a signal.
                const size_t second = ++i;
                while (i < t.size() && ident_char(t[i])) ++i;
                name += "." + t.substr(second, i - second);
                while (i + 1 < t.size() && t[i] == '.' && ident_start(t[i + 1]))
                    for (++i; i < t.size() && ident_char(t[i]);) ++i;
            }
            const size_t after = skip_space(t, i);
            // Without a calls set the name is treated like a signal. With one, scanning resumes
            // before the parenthesis, so the arguments are still read.
            if (after < t.size() && t[after] == '(' && calls != nullptr) {
                calls->insert(name);
                continue;
            }
            if (after < t.size() && t[after] == '\'') continue;  // a cast's type name
            if (!kWords.count(name)) names.insert(name);
        } else {
            ++i;
        }
    }
}

// Only the part before the first bracket is split at dots: u.clk[0] becomes u_.clk_[0], and plain
// clk becomes clk_.
std::string member_access(const std::string& clock) {
    const size_t bracket = clock.find('[');
    const std::string base = clock.substr(0, bracket);
    const std::string index = bracket == std::string::npos ? std::string() : clock.substr(bracket);
    std::string out;
    size_t start = 0;
    for (size_t dot = base.find('.'); dot != std::string::npos; dot = base.find('.', start)) {
        out += base.substr(start, dot - start) + "_.";
        start = dot + 1;
    }
    return out + base.substr(start) + "_" + index;
}

void collect_body_names(const ir::StatementList& body, const ir::Module& module, CombinationalUnit& unit) {
    // Names are added to the sets already in the unit. Only this entry notes signals in
    // defined_first; collect_assignment_names() leaves it alone.
    BodyWalker(module, unit).process_body(body);
}

void collect_assignment_names(const std::string& lhs, const std::string& rhs, const ir::Module& module,
                              CombinationalUnit& unit) {
    BodyWalker(module, unit).assignment(lhs, rhs);
}

std::vector<std::vector<size_t>> order_units(const std::vector<CombinationalUnit>& units) {
    const size_t n = units.size();
    std::map<std::string, std::vector<size_t>> writers;
    for (size_t u = 0; u < n; ++u)
        for (const auto& w : units[u].writes) writers[w].push_back(u);
    std::vector<std::vector<size_t>> next(n);
    for (size_t v = 0; v < n; ++v) {
        for (const auto& r : units[v].reads) {
            const auto it = writers.find(r);
            if (it == writers.end()) continue;
            // An edge runs from a writer to a reader. A unit reading its own output gets none, and
            // two writers of one signal are not ordered against each other by that.
            for (size_t u : it->second)
                if (u != v) next[u].push_back(v);
        }
    }
    for (auto& list : next) {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    std::vector<std::vector<size_t>> groups = components(next);
    std::vector<size_t> group_of(n);
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t u : groups[g]) group_of[u] = g;
    std::vector<std::set<size_t>> after(groups.size());
    std::vector<size_t> pending(groups.size(), 0);
    // The insert succeeds once per pair of groups, so pending counts distinct predecessors and
    // matches the single decrement per pair below.
    for (size_t u = 0; u < n; ++u)
        for (size_t v : next[u])
            if (group_of[u] != group_of[v] && after[group_of[u]].insert(group_of[v]).second) ++pending[group_of[v]];
    // Ready groups by their first unit, so that independent units keep source order.
    using Entry = std::pair<size_t, size_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> ready;
    for (size_t g = 0; g < groups.size(); ++g)
        if (pending[g] == 0) ready.push({groups[g].front(), g});
    std::vector<std::vector<size_t>> ordered;
    while (!ready.empty()) {
        const size_t g = ready.top().second;
        ready.pop();
        // If unit 1 writes what unit 0 reads and unit 2 stands alone, 1 and 2 start ready; 1 goes
        // first and releases 0, which comes before 2, giving {1}, {0}, {2}.
        ordered.push_back(groups[g]);
        for (size_t h : after[g])
            if (--pending[h] == 0) ready.push({groups[h].front(), h});
    }
    // The groups form a graph without cycles, so the queue reaches all of them. A group of several
    // units is a cycle, listed in ascending unit order because no order satisfies all its reads.
    return ordered;
}

}  // namespace korvel::codegen
