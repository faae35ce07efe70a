// Constant evaluation of calls (system functions, built-in methods, constant functions) and
// execution of constant function bodies (IEEE 1800 13.4.3). A system function computes its
// own value (SystemSubroutine::evaluate) with the evaluator as its SystemCallEvaluator.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "sv/binding/system_subroutines.hpp"
#include "sv/binding/value_helpers.hpp"
#include "sv/eval/constant_evaluator.hpp"

namespace korvel::sv {

using namespace value_detail;

// Methods are split off first: eval_method also has a SystemSubroutine, but goes by the type and
// value of the object instead of calling its evaluate().
ConstantValue ConstantEvaluator::eval_call(const CallExpression& e) {
    if (e.is_method()) return eval_method(e);
    if (e.is_system_call()) return eval_system_call(e);
    return eval_user_call(e);
}

ConstantValue ConstantEvaluator::eval_system_call(const CallExpression& e) {
    const SystemSubroutine& s = *e.system_subroutine();
    // When folding, a function not marked as foldable gives a bad value quietly, without a
    // diagnostic.
    if (mode_ == EvalMode::Fold && !s.folds) return ConstantValue();
    return s.evaluate(e, *this);
}

// Tries the cases in a fixed order: `with` clauses, enum methods, methods that change an array,
// and last the methods that work on evaluated arguments, chosen by the kind of the object's value.
ConstantValue ConstantEvaluator::eval_method(const CallExpression& e) {
    const SystemSubroutine& s = *e.system_subroutine();
    std::string_view name = e.get_subroutine_name();
    auto args = e.arguments();
    if (!s.evaluable || (mode_ == EvalMode::Fold && !s.folds)) return mode_ == EvalMode::Fold ? ConstantValue() : not_constant(e);
    if (e.with_clause()) return eval_with_method(e);
    const Type& object_type = args[0]->type().get_canonical_type();
    const Type& type = e.type();
    if (auto* en = object_type.as_if<EnumType>()) {
        auto values = en->values();
        // num, first and last depend on the enum type alone and are answered without evaluating
        // the object, so it need not be constant.
        if (name == "num") return int_result(int64_t(values.size()), type);
        if (values.empty()) return default_value(type);
        if (name == "first") return ConstantValue(values.front().value);
        if (name == "last") return ConstantValue(values.back().value);
        ConstantValue v = eval(*args[0]);
        if (v.bad() || !v.is_integer()) return ConstantValue();
        // A position equal to the member count means the value is no member: name then gives an
        // empty string, and the stepping methods give the default value of the result type.
        size_t pos = values.size();
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i].value.case_eq(v.integer())) pos = i;
        if (name == "name") return ConstantValue(pos < values.size() ? std::string(values[pos].name) : std::string());
        if (pos == values.size()) return default_value(type);
        int64_t step = 1;
        if (args.size() > 1) {
            auto n = as_index(eval(*args[1]));
            if (!n) return ConstantValue();
            step = *n;
        }
        int64_t n = int64_t(values.size());
        // Steps wrap around. In C++ the remainder of a negative number is negative, hence the
        // added `n` for prev: with 4 members, position 1 and step 3, -2 % 4 is -2, plus 4 is 2.
        int64_t idx = name == "next" ? (int64_t(pos) + step) % n : ((int64_t(pos) - step) % n + n) % n;
        return ConstantValue(values[size_t(idx)].value);
    }
    bool mutation = false;
    // Must come before the arguments are evaluated below: a mutation needs the storage of the
    // object, and evaluating its arguments twice would repeat their side effects.
    ConstantValue mutated = eval_array_mutation(e, mutation);
    if (mutation) return mutated;
    std::vector<ConstantValue> values;
    for (const Expression* a : args) {
        values.push_back(eval(*a));
        if (values.back().bad()) return ConstantValue();
    }
    const ConstantValue& obj = values[0];
    if (obj.is_string()) {
        const std::string& str = obj.str();
        // `values[0]` is the string itself, so the first written argument is number 1.
        auto idx = [&](size_t i) { return as_index(values[i]); };
        if (name == "len") return int_result(int64_t(str.size()), type);
        if (name == "getc") {
            auto i = idx(1);
            // An index outside the string reads as a zero byte and is not an error.
            if (!i || *i < 0 || size_t(*i) >= str.size()) return ConstantValue(SvInt(8, 0, true));
            return ConstantValue(SvInt(8, uint8_t(str[size_t(*i)]), true));
        }
        if (name == "toupper" || name == "tolower") {
            std::string out = str;
            // The cast to unsigned char is required: the C character functions are undefined for
            // negative values, which a plain char may hold.
            for (char& c : out) c = char(name == "toupper" ? std::toupper((unsigned char)c) : std::tolower((unsigned char)c));
            return ConstantValue(out);
        }
        if (name == "compare" || name == "icompare") {
            if (!values[1].is_string()) return ConstantValue();
            std::string a = str, b = values[1].str();
            if (name == "icompare") {
                for (char& c : a) c = char(std::tolower((unsigned char)c));
                for (char& c : b) c = char(std::tolower((unsigned char)c));
            }
            int c = a.compare(b);
            // std::string::compare promises only the sign of its result, so it is reduced to -1, 0
            // or 1.
            return int_result(c < 0 ? -1 : c > 0 ? 1 : 0, type);
        }
        if (name == "substr") {
            auto i = idx(1), j = idx(2);
            // Both ends are inclusive: substr(1, 3) of "hello" is "ell". Bounds that are reversed
            // or outside the string give an empty string.
            if (!i || !j || *i < 0 || *j < *i || size_t(*j) >= str.size()) return ConstantValue(std::string());
            return ConstantValue(str.substr(size_t(*i), size_t(*j - *i + 1)));
        }
        if (name == "atoi" || name == "atohex" || name == "atooct" || name == "atobin") {
            int base = name == "atoi" ? 10 : name == "atohex" ? 16 : name == "atooct" ? 8 : 2;
            std::string digits;
            // Collects the leading digits valid in the base, skipping underscores, and stops at
            // the first other character: atoi of "12_34xyz" gives 1234, and atooct of "128" reads
            // "12", which is 10. A minus sign counts only in front of a decimal number. With no
            // digits the result is 0.
            for (char c : str) {
                if (c == '_') continue;
                int d = std::isdigit((unsigned char)c) ? c - '0'
                        : std::isxdigit((unsigned char)c) ? std::tolower((unsigned char)c) - 'a' + 10 : 99;
                if (d >= base && !(digits.empty() && c == '-' && base == 10)) break;
                digits += c;
            }
            return int_result(std::strtoll(digits.c_str(), nullptr, base), type);
        }
        if (name == "atoreal") return ConstantValue(std::strtod(str.c_str(), nullptr));
        return not_constant(e);
    }
    if (obj.is_unpacked() || obj.is_queue() || obj.is_map()) {
        if (name == "size" || name == "num")
            return int_result(obj.is_map() ? int64_t(obj.map().size()) : int64_t(obj.elements().size()), type);
        // A value that is not an associative array answers 0.
        if (name == "exists") return int_result(obj.is_map() && obj.map().find(values[1]) ? 1 : 0, type);
        if (name == "min" || name == "max" || name == "unique") return array_locator(name, obj);
        if (name == "sum" || name == "product" || name == "and" || name == "or" || name == "xor") {
            if (!type.is_integral()) return not_constant(e);
            return array_reduction(name, obj.is_map() ? obj.map().values() : obj.elements(), type);
        }
    }
    return not_constant(e);
}

// Runs a constant function: the formals are filled in a new frame, the body is executed, and the
// outputs are copied to the caller's variables. The result is bad if any of these steps fails.
ConstantValue ConstantEvaluator::eval_user_call(const CallExpression& e) {
    if (mode_ == EvalMode::Fold) return ConstantValue();
    const SubroutineInfo& info = *e.subroutine();
    if (info.kind != SubroutineKind::Function || info.is_dpi_import) return not_constant(e);
    const BindEnvironment::BodyInfo& body = env_.bind_body(info);
    if (!body.body) return not_constant(e);
    // Bounds recursion. The diagnostic is given only if nothing has failed before, and `failed_`
    // then makes the enclosing calls unwind.
    if (frames_.size() >= env_.limits.max_call_depth) {
        if (!failed_ && diags_) diags_->add(DiagCode::ConstEvalDepthLimit, e.source_range()) << env_.limits.max_call_depth;
        failed_ = true;
        return ConstantValue();
    }
    // The frame is filled before it is pushed, because the actuals must be evaluated with the
    // caller's locals on top.
    Frame frame;
    frame.return_key = body.return_key;
    auto args = e.arguments();
    for (size_t i = 0; i < info.arguments.size() && i < args.size(); ++i) {
        const SubroutineArgument& formal = info.arguments[i];
        const Type& ft = formal.type ? *formal.type : e.type();
        ConstantValue v;
        if (formal.direction == FormalDirection::In) {
            v = eval(*args[i]);
        } else if (formal.direction == FormalDirection::InOut) {
            // An inout actual is an assignment whose left side is the caller's variable. Its
            // current value, converted to the formal's type, is the starting value; any other form
            // makes the call fail.
            auto* assign = args[i]->as_if<AssignmentExpression>();
            v = assign ? convert_value(eval(assign->left()), assign->left().type(), ft) : ConstantValue();
        } else {
            v = default_value(ft);
        }
        if (v.bad()) return ConstantValue();
        frame.locals[body.arg_keys[i]] = std::move(v);
    }
    // The result is an ordinary local under `return_key`. It starts from the default, so a body
    // that ends without setting it still yields a value.
    if (body.return_key) frame.locals[body.return_key] = default_value(*info.return_type);
    frames_.push_back(std::move(frame));
    Flow flow = exec(*body.body);
    // The frame is taken off before the outputs are copied, so the targets resolve in the caller's
    // frame, while `done` keeps the formals alive. This also happens on failure, which keeps the
    // frame stack balanced.
    Frame done = std::move(frames_.back());
    frames_.pop_back();
    if (flow == Flow::Fail || failed_) return ConstantValue();
    // Copy output arguments back into the caller's variables.
    for (size_t i = 0; i < info.arguments.size() && i < args.size(); ++i) {
        if (info.arguments[i].direction != FormalDirection::Out && info.arguments[i].direction != FormalDirection::InOut)
            continue;
        auto* assign = args[i]->as_if<AssignmentExpression>();
        if (!assign) continue;
        const ConstantValue& out = done.locals[body.arg_keys[i]];
        // The right side of the assignment reads the formal's final value through this pointer and
        // converts it for the target. It is cleared at once, since it points into `done`, which
        // ends with this call.
        empty_argument_ = &out;
        ConstantValue converted = eval(assign->right());
        empty_argument_ = nullptr;
        LRef ref;
        if (converted.bad() || !lvalue(assign->left(), ref) || !store(ref, converted)) return ConstantValue();
    }
    // A void function gives a one-bit zero, because a bad value would mean failure to the caller.
    if (!body.return_key) return ConstantValue(SvInt(1, 0, false));
    return done.locals[body.return_key];
}

// ---- statements ----

ConstantEvaluator::Flow ConstantEvaluator::exec(const Statement& stmt) {
    // The returned flow steers the enclosing statement: Normal goes on, Break and Continue travel
    // up to the nearest loop, Return up to the call, and Fail ends the whole evaluation.
    if (failed_) return Flow::Fail;
    // Each executed statement passes here, including a loop body on every pass, so step() can end
    // a loop that would never end by itself.
    if (!step(stmt.source_range())) return Flow::Fail;
    auto check = [&](const ConstantValue& v) { return v.bad() ? Flow::Fail : Flow::Normal; };
    switch (stmt.kind) {
    case StatementKind::Empty:
        return Flow::Normal;
    case StatementKind::List:
        for (const Statement* s : stmt.as<StatementList>().list()) {
            Flow f = exec(*s);
            // Anything but Normal ends the list, which lets a break inside a nested block reach
            // its loop.
            if (f != Flow::Normal) return f;
        }
        return Flow::Normal;
    case StatementKind::Block:
        if (stmt.as<BlockStatement>().block_kind() != StatementBlockKind::Sequential) break;
        return exec(stmt.as<BlockStatement>().body());
    case StatementKind::VariableDeclaration: {
        const LocalVariable& var = stmt.as<VariableDeclStatement>().variable();
        ConstantValue v = var.initializer ? eval(*var.initializer) : default_value(*var.type);
        if (v.bad()) return Flow::Fail;
        // Done each time the declaration is reached, so a variable declared in a loop body starts
        // afresh on every pass.
        frames_.back().locals[var.key] = std::move(v);
        return Flow::Normal;
    }
    case StatementKind::ExpressionStatement:
        return check(eval(stmt.as<ExpressionStatement>().expr()));
    case StatementKind::Return: {
        auto& r = stmt.as<ReturnStatement>();
        if (r.expr()) {
            ConstantValue v = eval(*r.expr());
            if (v.bad()) return Flow::Fail;
            // The value is parked in the frame, where eval_user_call picks it up once the body has
            // ended.
            if (frames_.back().return_key) frames_.back().locals[frames_.back().return_key] = std::move(v);
        }
        return Flow::Return;
    }
    case StatementKind::Break:
        return Flow::Break;
    case StatementKind::Continue:
        return Flow::Continue;
    case StatementKind::Conditional: {
        auto& c = stmt.as<ConditionalStatement>();
        ConstantValue v = eval(*c.conditions()[0].expr);
        if (v.bad()) return Flow::Fail;
        // An x condition counts as not true and takes the else branch.
        if (truth(v) == Logic::One) return exec(c.if_true());
        return c.if_false() ? exec(*c.if_false()) : Flow::Normal;
    }
    case StatementKind::Case: {
        auto& c = stmt.as<CaseStatement>();
        ConstantValue sel = eval(c.expr());
        if (sel.bad()) return Flow::Fail;
        // Nothing means that the item could not be evaluated, which fails the statement; false
        // only moves on to the next item.
        auto matches = [&](const Expression& item) -> std::optional<bool> {
            if (auto* vr = item.as_if<ValueRangeExpression>()) {
                ConstantValue lo = eval(vr->left()), hi = eval(vr->right());
                if (lo.bad() || hi.bad()) return std::nullopt;
                // Integers are compared in four-state logic, so a comparison that comes out as x
                // is no match. If one of the three is not an integer, all are compared as reals.
                if (sel.is_integer() && lo.is_integer() && hi.is_integer())
                    return logic_and(sel.integer().ge(lo.integer()), sel.integer().le(hi.integer())) == Logic::One;
                auto x = as_real(sel), a = as_real(lo), b = as_real(hi);
                return x && a && b && *x >= *a && *x <= *b;
            }
            ConstantValue v = eval(item);
            if (v.bad()) return std::nullopt;
            if (!sel.is_integer() || !v.is_integer()) return sel == v;
            const SvInt& a = sel.integer();
            const SvInt& b = v.integer();
            switch (c.condition()) {
            case CaseStatementCondition::Normal: return a.case_eq(b);
            case CaseStatementCondition::Inside: return a.wildcard_eq(b) == Logic::One;
            default: {
                // Handles both wildcard forms: z on either side matches anything, and x does too
                // in the x-or-z form. Selector 1010 against item 1zz0 compares only bits 3 and 0
                // and matches.
                bool x_too = c.condition() == CaseStatementCondition::WildcardXOrZ;
                uint32_t w = std::max(a.get_bit_width(), b.get_bit_width());
                for (uint32_t i = 0; i < w; ++i) {
                    Logic p = i < a.get_bit_width() ? a.bit(i) : Logic::Zero;
                    Logic q = i < b.get_bit_width() ? b.bit(i) : Logic::Zero;
                    bool wild = p == Logic::Z || q == Logic::Z || (x_too && (p == Logic::X || q == Logic::X));
                    if (!wild && p != q) return false;
                }
                return true;
            }
            }
        };
        // The first matching item in source order wins and later ones are not evaluated. The
        // default is used only after all items have missed, wherever it was written.
        for (auto& group : c.items()) {
            for (const Expression* item : group.expressions) {
                auto m = matches(*item);
                if (!m) return Flow::Fail;
                if (*m) return exec(*group.stmt);
            }
        }
        return c.default_case() ? exec(*c.default_case()) : Flow::Normal;
    }
    case StatementKind::ForLoop: {
        auto& f = stmt.as<ForLoopStatement>();
        // Variables are stored one by one, so a later initializer can read an earlier loop
        // variable.
        for (const LocalVariable* var : f.loop_vars()) {
            ConstantValue v = var->initializer ? eval(*var->initializer) : default_value(*var->type);
            if (v.bad()) return Flow::Fail;
            frames_.back().locals[var->key] = std::move(v);
        }
        for (const Expression* init : f.initializers())
            if (eval(*init).bad()) return Flow::Fail;
        while (true) {
            if (f.stop_expr()) {
                ConstantValue c = eval(*f.stop_expr());
                if (c.bad()) return Flow::Fail;
                if (truth(c) != Logic::One) break;
            }
            Flow fl = exec(f.body());
            if (fl == Flow::Fail || fl == Flow::Return) return fl;
            if (fl == Flow::Break) break;
            // Reached after Continue as well as Normal, so a continue in the body still runs the
            // step expressions.
            for (const Expression* s : f.steps())
                if (eval(*s).bad()) return Flow::Fail;
        }
        return Flow::Normal;
    }
    case StatementKind::RepeatLoop: {
        auto& r = stmt.as<RepeatLoopStatement>();
        ConstantValue n = eval(r.count());
        if (n.bad()) return Flow::Fail;
        // The count is evaluated once, before the first pass. A count that as_index rejects, or a
        // negative one, runs the body zero times.
        auto count = as_index(n);
        for (int64_t i = 0; count && i < *count; ++i) {
            Flow fl = exec(r.body());
            if (fl == Flow::Fail || fl == Flow::Return) return fl;
            if (fl == Flow::Break) break;
        }
        return Flow::Normal;
    }
    case StatementKind::WhileLoop:
    case StatementKind::DoWhileLoop: {
        bool is_do = stmt.kind == StatementKind::DoWhileLoop;
        const Expression& cond = is_do ? stmt.as<DoWhileLoopStatement>().cond() : stmt.as<WhileLoopStatement>().cond();
        const Statement& body = is_do ? stmt.as<DoWhileLoopStatement>().body() : stmt.as<WhileLoopStatement>().body();
        // A do-while loop skips the test on its first pass only. After a continue, both forms go
        // back to the condition.
        bool first = is_do;
        while (true) {
            if (!first) {
                ConstantValue c = eval(cond);
                if (c.bad()) return Flow::Fail;
                if (truth(c) != Logic::One) break;
            }
            first = false;
            Flow fl = exec(body);
            if (fl == Flow::Fail || fl == Flow::Return) return fl;
            if (fl == Flow::Break) break;
        }
        return Flow::Normal;
    }
    case StatementKind::ForeverLoop:
        while (true) {
            Flow fl = exec(stmt.as<ForeverLoopStatement>().body());
            if (fl == Flow::Fail || fl == Flow::Return) return fl;
            if (fl == Flow::Break) return Flow::Normal;
        }
    case StatementKind::ForeachLoop: {
        auto& f = stmt.as<ForeachLoopStatement>();
        std::vector<const ForeachLoopStatement::LoopDim*> dims;
        for (auto& d : f.loop_dims()) dims.push_back(&d);
        // Each level loops over one dimension and calls itself for the next; past the last
        // dimension the body runs. With two dimensions the second index therefore changes fastest.
        std::function<Flow(size_t)> run = [&](size_t level) -> Flow {
            if (level == dims.size()) return exec(f.body());
            const auto& d = *dims[level];
            int64_t lo = 0, hi = -1, stepdir = 1;
            if (d.range) {
                lo = d.range->left;
                hi = d.range->right;
                // Walks from the left bound to the right one: [7:4] visits 7, 6, 5, 4.
                stepdir = lo <= hi ? 1 : -1;
            } else {
                // Only the outermost dimension may lack a declared range. Its bounds come from the
                // array's size at loop entry, so resizing the array in the body does not change
                // the number of passes.
                if (level != 0) return Flow::Fail;
                ConstantValue arr = eval(f.array_ref());
                if (arr.bad() || !(arr.is_unpacked() || arr.is_queue())) return Flow::Fail;
                hi = int64_t(arr.elements().size()) - 1;
                // An empty array must leave here, because the loop below tests for its end only
                // after running the body.
                if (hi < 0) return Flow::Normal;
            }
            for (int64_t i = lo;; i += stepdir) {
                if (d.loop_var) frames_.back().locals[d.loop_var->key] = int_result(i, *d.loop_var->type);
                Flow fl = run(level + 1);
                // Break passes up through all dimensions, so it ends the whole foreach and is
                // turned into Normal at the top. Continue is not passed on and just moves to the
                // next index.
                if (fl == Flow::Fail || fl == Flow::Return || fl == Flow::Break) return fl;
                if (i == hi) break;
            }
            return Flow::Normal;
        };
        Flow fl = run(0);
        return fl == Flow::Break ? Flow::Normal : fl;
    }
    default:
        break;
    }
    // Reached by statement kinds that cannot be executed here and by non-sequential blocks. Only
    // the first failure is reported, and only in Constant mode.
    if (!failed_ && diags_ && mode_ == EvalMode::Constant) diags_->add(DiagCode::ExpressionNotConstant, stmt.source_range());
    failed_ = true;
    return Flow::Fail;
}

}  // namespace korvel::sv
