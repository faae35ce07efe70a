#include "codegen/expressions/expression_emitter.hpp"
#include "codegen/modules/module_assign_support.hpp"
#include "codegen/modules/module_code_generator.hpp"

namespace korvel::codegen::assign_support {

namespace {

// The name a resolved value is read by when it is stored into its target's tree.
constexpr const char* kResolved = "__resolved";

// The value of one driver of a resolved net, from its tree.
std::string driver_value(const ContinuousAssignCodeGenerator& gen, const ir::ContinuousAssign& assign) {
    const ir::Expr* tree = assign.rhs_tree.get();
    if (tree && tree->type == ir::ValueType::Integral)
        if (std::optional<std::string> value = gen.tree_generator().tree_value(tree)) return *value;
    gen.fail_uncovered("driver of a resolved net", assign);
}

const char* resolution_function(const ir::Signal* signal) {
    switch (signal == nullptr ? ir::kNetWire : signal->net_kind) {
    case ir::kNetWand:
    case ir::kNetTriand: return "sv_wand_resolve";
    case ir::kNetWor:
    case ir::kNetTrior: return "sv_wor_resolve";
    case ir::kNetTri0: return "sv_tri0_resolve";
    case ir::kNetTri1: return "sv_tri1_resolve";
    default: return "sv_tri_resolve";
    }
}

// The statement that stores the resolved value R into the target `lhs` of the group's first
// driver: a plain assignment to a whole signal, else the tree store of R into its selects or
// the elements of its concatenation.
std::string resolved_target_line(const ContinuousAssignCodeGenerator& gen, const ir::ContinuousAssign& first,
                                 const ir::Expr& lhs, const std::string& r) {
    const StatementCodeGenerator tree_gen = gen.tree_generator();
    if (lhs.kind == ir::ExprKind::Signal)
        if (const std::optional<std::string> member = tree_gen.tree_signal_name(lhs.name))
            return "        " + *member + " = " + r + ";\n";
    const auto read = [&](const ir::Expr& signal) -> std::optional<std::string> {
        if (signal.kind == ir::ExprKind::Signal && signal.name == kResolved) return r;
        return signal.kind == ir::ExprKind::Signal ? tree_gen.tree_signal_name(signal.name) : std::nullopt;
    };
    const auto write = [&](const ir::Expr& signal) { return tree_gen.tree_signal_name(signal.name); };
    const ir::ExprPtr value = ir::make_signal(kResolved, lhs.width, false);
    if (lhs.type == ir::ValueType::Integral)
        if (const std::optional<std::string> store = ExpressionEmitter(read).store(lhs, *value, write, "        "))
            return *store + "\n";
    gen.fail_uncovered("target of a resolved net", first);
}

// True when the drivers of a target can be held as four-state vectors of the target's width:
// an integral signal that is no array, or a concatenation of such signals.
bool converts_drivers(const ir::Module& module, const std::string& target) {
    if (flatten_concat_target(target).size() >= 2) return true;
    const ir::Signal* s = target_signal(module, target);
    return s != nullptr && s->unpacked_dims.empty() && !s->is_associative && s->data_type == ir::DataType::Integral;
}

// The local that holds driver j: its value converted to the width of the group's target; the
// driver of a select of a plain net holds its value in that select and z in every other bit.
std::string driver_local(const ir::Module& module, const ContinuousAssignCodeGenerator& gen, const std::string& key,
                         const ir::ContinuousAssign& assign, size_t j) {
    const std::string local = "__drv" + std::to_string(j);
    const ir::Signal* net = plain_net(module, key);
    if (net != nullptr) {
        // The driver's target (the net, a select of it or a concatenation of selects) written
        // onto the local, which starts undriven.
        const auto onto_local = [&](const ir::Expr& signal) -> std::optional<std::string> {
            if (signal.name == net->name) return local;
            return std::nullopt;
        };
        if (!assign.lhs_tree || !assign.rhs_tree) gen.fail_uncovered("driver of a resolved net", assign);
        if (std::optional<std::string> store =
                gen.tree_generator().tree_emitter().store(*assign.lhs_tree, *assign.rhs_tree, onto_local, "        "))
            return "        auto " + local + " = sv_undriven(" + std::to_string(net->width) + ");\n" + *store + "\n";
        gen.fail_uncovered("driver of a resolved net", assign);
    }
    const std::string value = driver_value(gen, assign);
    if (converts_drivers(module, key))
        return "        auto " + local + " = core::Value4(" + std::to_string(assign.width) + ", " + value + ");\n";
    return "        auto " + local + " = " + value + ";\n";
}

std::string resolution_method(const ir::Module& module, const ContinuousAssignCodeGenerator& gen, const std::string& key,
                              const std::vector<size_t>& indices) {
    const std::string f = resolution_function(target_signal(module, key));
    std::string out = "    // Multi-driver resolution for net '" + key + "' (" + std::to_string(indices.size()) +
                      " drivers)\n";
    out += "    void eval_assign_" + std::to_string(indices.front()) + "() {\n";
    for (size_t j = 0; j < indices.size(); ++j)
        out += driver_local(module, gen, key, module.continuous_assigns[indices[j]], j);
    out += "        // Resolve drivers\n";
    // A lone driver of a select is resolved against an undriven net, which leaves its value
    // and lets tri0 and tri1 pull the bits nobody drives.
    // tri0 and tri1 pull only what the drivers together leave undriven: every step but the
    // last resolves as a plain net.
    const ir::Signal* net = plain_net(module, key);
    const std::string step = f == "sv_tri0_resolve" || f == "sv_tri1_resolve" ? "sv_tri_resolve" : f;
    std::string resolved = (indices.size() > 2 ? step : f) + "(__drv0, " +
                           (indices.size() == 1 ? "sv_undriven(" + std::to_string(net->width) + ")" : "__drv1") + ")";
    if (indices.size() > 2) {
        out += "        auto __resolved = " + resolved + ";\n";
        for (size_t j = 2; j < indices.size(); ++j)
            out += "        __resolved = " + (j + 1 == indices.size() ? f : step) + "(__resolved, __drv" +
                   std::to_string(j) + ");\n";
        resolved = "__resolved";
    }
    // A plain net is written whole; any other target through the first driver's target tree.
    const ir::ContinuousAssign& first = module.continuous_assigns[indices.front()];
    ir::ExprPtr target = first.lhs_tree;
    if (net != nullptr) target = ir::make_signal(net->name, static_cast<uint32_t>(net->width), false);
    if (!target) gen.fail_uncovered("target of a resolved net", first);
    out += resolved_target_line(gen, first, *target, resolved);
    return out + "    }\n\n";
}

}  // namespace

std::string resolution_methods(const ir::Module& module, const ContinuousAssignCodeGenerator& assign_generator,
                               const DriverGroups& groups) {
    std::string out;
    for (const auto& [key, indices] : groups)
        if (is_resolved_group(module, key, indices))
            out += resolution_method(module, assign_generator, key, indices);
    return out;
}

std::string pull_lines(const ir::Signal& signal, const ContinuousAssignCodeGenerator& gen,
                       const ir::ContinuousAssign& assign) {
    const std::string pull = signal.net_kind == ir::kNetTri1 ? "ONE" : "ZERO";
    const ir::Expr* lhs = assign.lhs_tree.get();
    const std::optional<std::string> member =
        lhs && lhs->kind == ir::ExprKind::Signal ? gen.tree_generator().tree_signal_name(lhs->name) : std::nullopt;
    if (!member) gen.fail_uncovered("pulled target of a tri0 or tri1 net", assign);
    const std::string& t = *member;
    if (signal.width == 1)
        return "        if (" + t + ".state() == core::Logic4State::Z) " + t + " = core::Logic4(core::Logic4State::" +
               pull + ");\n";
    return "        for (uint32_t __i = 0; __i < " + t + ".width(); ++__i) {\n            if (" + t +
           ".get_bit(__i) == core::Logic4State::Z) " + t + ".set_bit(__i, core::Logic4State::" + pull +
           ");\n        }\n";
}

}  // namespace korvel::codegen::assign_support
