/*
 * Selects the variable initialisers that have to run as separate stores and writes the member that
 * runs them. The constructor walks the signals once in declaration order, collects what each
 * initialiser reads and keeps an entry with the store text where one is needed. holds() then tells
 * a caller which variables have such an entry, and member() sorts the entries by their reads and
 * wraps the stores in one lambda. Entries do not change after construction, so both queries can be
 * asked in either order.
 */
#include "codegen/modules/declaration_initializers.hpp"

#include <algorithm>
#include <optional>

#include "codegen/expressions/expression_emitter.hpp"
#include "korvel/ir/expression.hpp"

namespace korvel::codegen {

namespace {

// Signal names an expression tree refers to, and whether it calls a routine whose name does not
// start with "$".
struct Reads {
    std::set<std::string> signals;
    bool calls = false;
};

void collect_reads(const ir::Expr& e, Reads& reads) {
    if (e.kind == ir::ExprKind::Signal) reads.signals.insert(e.name);
    if (e.kind == ir::ExprKind::Call && !e.name.empty() && e.name[0] != '$') reads.calls = true;
    for (const ir::ExprPtr& operand : e.operands)
        if (operand) collect_reads(*operand, reads);
}

// The variable as the target of its initialiser's store.
ir::ExprPtr target_of(const ir::Signal& s) {
    // The array check comes first, so an array of reals is also targeted as a whole with width 0
    // rather than as a 64-bit real.
    if (!s.unpacked_dims.empty()) return ir::make_signal(s.name, 0, false, ir::ValueType::Other);
    if (ir::is_floating(s.data_type)) return ir::make_signal(s.name, 64, true, ir::ValueType::Real);
    // Signedness is taken from the initialiser, so init_tree must not be null here; the
    // constructor checks it before calling.
    return ir::make_signal(s.name, static_cast<uint32_t>(s.width), s.init_tree->is_signed);
}

}  // namespace

DeclarationInitializers::DeclarationInitializers(const std::vector<const ir::Signal*>& signals,
                                                 const std::function<bool(const std::string&)>& callable) {
    std::set<std::string> members;
    std::set<std::string> earlier;
    for (const ir::Signal* s : signals) {
        members.insert(s->name);
        // Ports count as declared from the start, so reading one never makes an initialiser late.
        if (s->direction != ir::SignalDirection::Internal) earlier.insert(s->name);
    }
    // Names that are neither signals of this module nor callable routines resolve to nothing. The
    // lambda refers to locals and to the callable parameter, so it must not outlive the
    // constructor.
    const ExpressionEmitter::Resolver read = [&members, &callable](const ir::Expr& e) -> std::optional<std::string> {
        if (e.kind == ir::ExprKind::Call) return callable(e.name) ? std::optional<std::string>(e.name) : std::nullopt;
        if (e.kind != ir::ExprKind::Signal || !members.count(e.name)) return std::nullopt;
        return e.name + "_";
    };
    const ExpressionEmitter emitter(read);
    for (const ir::Signal* s : signals) {
        if (s->direction != ir::SignalDirection::Internal) continue;
        const bool array = !s->unpacked_dims.empty();
        if (s->init_tree && !s->is_associative) {
            Reads reads;
            collect_reads(*s->init_tree, reads);
            // The variable itself is not in the earlier set yet, so an initialiser that reads its
            // own variable also counts as late.
            const bool later = std::any_of(reads.signals.begin(), reads.signals.end(),
                                           [&earlier](const std::string& name) { return !earlier.count(name); });
            std::optional<std::string> store;
            if (array || reads.calls || later)
                store = emitter.store(*target_of(*s), *s->init_tree,
                                      [&s](const ir::Expr& e) -> std::optional<std::string> {
                                          if (e.name != s->name) return std::nullopt;
                                          return e.name + "_";
                                      },
                                      "        ");
            // When the emitter yields no store, no entry is made and holds() answers false for
            // that variable.
            if (store) entries_.push_back({s->name, *store, std::move(reads.signals)});
        }
        // Added even for variables without an initialiser, since later ones may read them in plain
        // member initialisers.
        earlier.insert(s->name);
    }
}

bool DeclarationInitializers::holds(const std::string& name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&name](const Entry& e) { return e.name == name; });
}

std::string DeclarationInitializers::member() const {
    if (entries_.empty()) return {};
    // Each store runs once the initialisers of the variables it reads have run; a cycle keeps
    // the declaration order for the rest.
    std::set<std::string> pending;
    // Only variables with an entry can hold others back; reads of ports and other signals never
    // block.
    for (const Entry& e : entries_) pending.insert(e.name);
    std::vector<const Entry*> order;
    std::vector<bool> done(entries_.size(), false);
    while (order.size() < entries_.size()) {
        bool progressed = false;
        for (size_t k = 0; k < entries_.size(); ++k) {
            if (done[k]) continue;
            // A variable's own name is ignored, or a self-reading initialiser would wait for
            // itself.
            const bool ready = std::none_of(entries_[k].reads.begin(), entries_[k].reads.end(),
                                            [&](const std::string& name) { return name != entries_[k].name && pending.count(name); });
            if (!ready) continue;
            done[k] = progressed = true;
            // Erasing at once lets later entries of the same pass become ready. If a reads b and b
            // reads c, the first pass places c if it is declared last, the second b, the third a.
            pending.erase(entries_[k].name);
            order.push_back(&entries_[k]);
        }
        if (progressed) continue;
        // No entry is ready, so the first unplaced one is forced out. With a and b reading each
        // other, a goes first and b is ready in the next pass; each round places at least one
        // entry, so the loop ends.
        for (size_t k = 0; k < entries_.size(); ++k)
            if (!done[k]) {
                done[k] = true;
                pending.erase(entries_[k].name);
                order.push_back(&entries_[k]);
                break;
            }
    }
    // C++ initialises members in declaration order, so the lambda sees built members only if this
    // text follows them in the class. The bool exists to give the lambda a point at which to run.
    std::string out =
        "\n    // Initial values of arrays, of initialisers calling routines and of those reading later\n"
        "    // declarations: run once every member above is built, before any process.\n"
        "    bool declarations_initialised_ = [this] {\n";
    for (const Entry* e : order) out += e->store + "\n";
    return out + "        return true;\n    }();\n";
}

}  // namespace korvel::codegen
