// AstVisitor: a walk over an elaborated design (symbols, and optionally the bound statements and
// expressions inside them), with per-class handlers.
//
// Usage:
//   struct BodyCollector : AstVisitor<BodyCollector, false, false> {
//       std::vector<const InstanceBodySymbol*> bodies;
//       void handle(const InstanceBodySymbol& body) {
//           bodies.push_back(&body);
//           visit_default(body);                 // go on into the body's members
//       }
//   };
//   BodyCollector c; c.visit(compilation.get_root());
//
//   struct Finder : AstVisitor<Finder, true, true> {      // statements and expressions too
//       void handle(const TimedStatement& s) { ...; visit_default(s); }
//       void handle(const ValueSymbol& v) { ...; visit_default(v); }   // a base class catches
//   };                                                                   // every derived kind
//
// visit(node) looks at the node's kind, and calls Derived::handle(const C&) for its most derived
// class C when Derived has a handle that accepts a C (exactly, or through a base class);
// otherwise it takes the default walk (visit_default). A handler decides whether the walk goes
// on into the node by calling visit_default itself.
//
// Default walk (in member order everywhere):
//   - an instance leads to its body; a checker instance to its body; a generic class to each of
//     its specializations; a compilation unit to the packages declared in it, then its members;
//     every other scope (root, compilation units, packages, instance bodies,
//     instance arrays, generate blocks and arrays, statement blocks, subroutines, modports,
//     clocking blocks, classes, covergroups) to its members; other symbols lead nowhere;
//   - with VisitStatements: a procedural block leads to its body, a subroutine (after its
//     members) to its body, and statements to the statements and (with VisitExpressions) the
//     expressions and timing controls they hold;
//   - with VisitExpressions: value symbols lead to their initializer (a parameter to the
//     expression its value came from), continuous assignments to their assignment, gate
//     instances to their terminals, and expressions to their operands.
// Block-local variables are not symbols: they are reached as VariableDeclaration statements.
// Walk after Compilation::get_root(): everything walked has been bound by then (a body made by
// create_default_instance is complete too), so the walk adds no diagnostics.
// If two handlers accept a node equally well (say handle(const Symbol&) and handle(const Scope&)
// for a body), the call is ambiguous and neither is used: give such a node its own handler.
#pragma once

#include <algorithm>
#include <type_traits>
#include <vector>

#include "sv/binding/expression.hpp"
#include "sv/binding/statement.hpp"
#include "sv/compilation/compilation.hpp"
#include "sv/symbols/assertion_symbols.hpp"
#include "sv/symbols/checker_symbols.hpp"
#include "sv/symbols/class_symbols.hpp"
#include "sv/symbols/clocking_symbols.hpp"
#include "sv/symbols/covergroup_symbols.hpp"
#include "sv/symbols/generate_symbols.hpp"
#include "sv/symbols/hierarchy_symbols.hpp"
#include "sv/symbols/symbols.hpp"

namespace korvel::sv {

namespace visit_detail {

template <class D, class T>
concept HasHandler = requires(D& d, const T& t) { d.handle(t); };

}  // namespace visit_detail

template <class Derived, bool VisitStatements = false, bool VisitExpressions = false>
class AstVisitor {
public:
    // Visits `node` (a symbol, statement, expression or timing control, of any class).
    template <class T>
    void visit(const T& node) {
        if constexpr (std::is_base_of_v<Symbol, T>) {
            dispatch_symbol(static_cast<const Symbol&>(node));
        } else if constexpr (std::is_base_of_v<Statement, T>) {
            dispatch_statement(static_cast<const Statement&>(node));
        } else if constexpr (std::is_base_of_v<Expression, T>) {
            dispatch_expression(static_cast<const Expression&>(node));
        } else if constexpr (std::is_base_of_v<TimingControl, T>) {
            dispatch_timing(static_cast<const TimingControl&>(node));
        } else {
            static_assert(std::is_base_of_v<Symbol, T>, "AstVisitor visits symbols, statements, expressions and timing controls");
        }
    }

    // The default walk into `node` (see the file comment).
    template <class T>
    void visit_default(const T& node) {
        if constexpr (std::is_base_of_v<Symbol, T>) {
            symbol_default(static_cast<const Symbol&>(node));
        } else if constexpr (std::is_base_of_v<Statement, T>) {
            statement_default(static_cast<const Statement&>(node));
        } else if constexpr (std::is_base_of_v<Expression, T>) {
            expression_default(static_cast<const Expression&>(node));
        } else if constexpr (std::is_base_of_v<TimingControl, T>) {
            timing_default(static_cast<const TimingControl&>(node));
        }
    }

private:
    Derived& derived() { return static_cast<Derived&>(*this); }

    template <class C, class B>
    void invoke(const B& node) {
        const C& concrete = static_cast<const C&>(node);
        if constexpr (visit_detail::HasHandler<Derived, C>) derived().handle(concrete);
        else visit_default(concrete);
    }

    template <class E>
    void visit_expr(const E* e) {
        if constexpr (VisitExpressions) {
            if (e) visit(*e);
        }
    }
    void visit_stmt(const Statement* s) {
        if (s) visit(*s);
    }
    void visit_timing(const TimingControl* t) {
        if constexpr (VisitExpressions) {
            if (t) visit(*t);
        }
    }

    // ---- symbols ----
    void dispatch_symbol(const Symbol& s) {
        switch (s.kind) {
        case SymbolKind::Root: return invoke<RootSymbol>(s);
        case SymbolKind::CompilationUnit: return invoke<CompilationUnitSymbol>(s);
        case SymbolKind::Definition: return invoke<DefinitionSymbol>(s);
        case SymbolKind::Package: return invoke<PackageSymbol>(s);
        case SymbolKind::Instance: return invoke<InstanceSymbol>(s);
        case SymbolKind::InstanceBody: return invoke<InstanceBodySymbol>(s);
        case SymbolKind::InstanceArray: return invoke<InstanceArraySymbol>(s);
        case SymbolKind::CheckerInstance: return invoke<CheckerInstanceSymbol>(s);
        case SymbolKind::GenerateBlock: return invoke<GenerateBlockSymbol>(s);
        case SymbolKind::GenerateBlockArray: return invoke<GenerateBlockArraySymbol>(s);
        case SymbolKind::StatementBlock: return invoke<StatementBlockSymbol>(s);
        case SymbolKind::Subroutine: return invoke<SubroutineSymbol>(s);
        case SymbolKind::FormalArgument: return invoke<FormalArgumentSymbol>(s);
        case SymbolKind::Modport: return invoke<ModportSymbol>(s);
        case SymbolKind::ModportPort: return invoke<ModportPortSymbol>(s);
        case SymbolKind::Field: return invoke<FieldSymbol>(s);
        case SymbolKind::ClassProperty: return invoke<ClassPropertySymbol>(s);
        case SymbolKind::ClockVar: return invoke<ClockVarSymbol>(s);
        case SymbolKind::Variable:
        case SymbolKind::Iterator:
        case SymbolKind::PatternVar:
        case SymbolKind::LocalAssertionVar: return invoke<VariableSymbol>(s);
        case SymbolKind::Net: return invoke<NetSymbol>(s);
        case SymbolKind::Parameter: return invoke<ParameterSymbol>(s);
        case SymbolKind::EnumValue: return invoke<EnumValueSymbol>(s);
        case SymbolKind::Specparam: return invoke<ValueSymbol>(s);
        case SymbolKind::TypeParameter: return invoke<TypeParameterSymbol>(s);
        case SymbolKind::Port: return invoke<PortSymbol>(s);
        case SymbolKind::InterfacePort: return invoke<InterfacePortSymbol>(s);
        case SymbolKind::Genvar: return invoke<GenvarSymbol>(s);
        case SymbolKind::ElabSystemTask: return invoke<ElabSystemTaskSymbol>(s);
        case SymbolKind::Sequence: return invoke<SequenceSymbol>(s);
        case SymbolKind::Property: return invoke<PropertySymbol>(s);
        case SymbolKind::Let: return invoke<LetSymbol>(s);
        case SymbolKind::ClockingBlock: return invoke<ClockingBlockSymbol>(s);
        case SymbolKind::ProceduralBlock: return invoke<ProceduralBlockSymbol>(s);
        case SymbolKind::ContinuousAssign: return invoke<ContinuousAssignSymbol>(s);
        case SymbolKind::PrimitiveInstance: return invoke<PrimitiveInstanceSymbol>(s);
        case SymbolKind::ExplicitImport: return invoke<ExplicitImportSymbol>(s);
        case SymbolKind::WildcardImport: return invoke<WildcardImportSymbol>(s);
        case SymbolKind::NetType: return invoke<NetTypeSymbol>(s);
        case SymbolKind::GenericClassDef: return invoke<GenericClassDefSymbol>(s);
        case SymbolKind::ClassType: return invoke<ClassTypeSymbol>(s);
        case SymbolKind::Covergroup: return invoke<CovergroupSymbol>(s);
        case SymbolKind::Checker: return invoke<CheckerSymbol>(s);
        case SymbolKind::TypeAlias: return invoke<TypeAliasSymbol>(s);
        default: return invoke<Symbol>(s);
        }
    }

    void symbol_default(const Symbol& s) {
        switch (s.kind) {
        case SymbolKind::Instance:
            visit(s.as<InstanceSymbol>().body());
            return;
        case SymbolKind::CompilationUnit: {
            // Packages belong to the unit they are declared in without being members of it.
            const auto& unit = s.as<CompilationUnitSymbol>();
            for (const PackageSymbol* pkg : packages_of(unit)) visit(*pkg);
            for (const Symbol* member : unit.members()) visit(*member);
            return;
        }
        case SymbolKind::GenericClassDef:
            for (const ClassTypeSymbol* spec : s.as<GenericClassDefSymbol>().specializations()) visit(*spec);
            return;
        case SymbolKind::ProceduralBlock:
            if constexpr (VisitStatements) visit_stmt(s.as<ProceduralBlockSymbol>().get_body());
            return;
        case SymbolKind::ContinuousAssign:
            visit_expr(s.as<ContinuousAssignSymbol>().get_assignment());
            return;
        case SymbolKind::PrimitiveInstance:
            if constexpr (VisitExpressions) {
                for (const Expression* e : s.as<PrimitiveInstanceSymbol>().get_port_connections()) visit_expr(e);
            }
            return;
        default:
            break;
        }
        if constexpr (VisitExpressions) {
            // A parameter leads to the expression its value came from (its default or override).
            if (auto* p = s.as_if<ParameterSymbol>()) visit_expr(p->get_value_expression());
            else if (auto* v = s.as_if<ValueSymbol>()) visit_expr(v->get_initializer());
        }
        if (const Scope* scope = s.as_scope()) {
            for (const Symbol* member : scope->members()) visit(*member);
        }
        if constexpr (VisitStatements) {
            if (auto* sub = s.as_if<SubroutineSymbol>()) visit_stmt(sub->get_body());
        }
    }

    // The packages declared in `unit`, in declaration order.
    static std::vector<const PackageSymbol*> packages_of(const CompilationUnitSymbol& unit) {
        std::vector<const PackageSymbol*> out;
        for (const PackageSymbol* pkg : unit.compilation().get_packages())
            if (pkg && pkg->compilation_unit_symbol() == &unit) out.push_back(pkg);
        std::stable_sort(out.begin(), out.end(),
                         [](const PackageSymbol* a, const PackageSymbol* b) { return a->get_index() < b->get_index(); });
        return out;
    }

    // ---- statements ----
    void dispatch_statement(const Statement& s) {
        switch (s.kind) {
        case StatementKind::Invalid: return invoke<InvalidStatement>(s);
        case StatementKind::Empty: return invoke<EmptyStatement>(s);
        case StatementKind::List: return invoke<StatementList>(s);
        case StatementKind::Block: return invoke<BlockStatement>(s);
        case StatementKind::ExpressionStatement: return invoke<ExpressionStatement>(s);
        case StatementKind::VariableDeclaration: return invoke<VariableDeclStatement>(s);
        case StatementKind::Return: return invoke<ReturnStatement>(s);
        case StatementKind::Continue: return invoke<ContinueStatement>(s);
        case StatementKind::Break: return invoke<BreakStatement>(s);
        case StatementKind::Disable: return invoke<DisableStatement>(s);
        case StatementKind::Conditional: return invoke<ConditionalStatement>(s);
        case StatementKind::Case: return invoke<CaseStatement>(s);
        case StatementKind::ForLoop: return invoke<ForLoopStatement>(s);
        case StatementKind::RepeatLoop: return invoke<RepeatLoopStatement>(s);
        case StatementKind::ForeachLoop: return invoke<ForeachLoopStatement>(s);
        case StatementKind::WhileLoop: return invoke<WhileLoopStatement>(s);
        case StatementKind::DoWhileLoop: return invoke<DoWhileLoopStatement>(s);
        case StatementKind::ForeverLoop: return invoke<ForeverLoopStatement>(s);
        case StatementKind::Timed: return invoke<TimedStatement>(s);
        case StatementKind::ImmediateAssertion: return invoke<ImmediateAssertionStatement>(s);
        case StatementKind::ConcurrentAssertion: return invoke<ConcurrentAssertionStatement>(s);
        case StatementKind::DisableFork: return invoke<DisableForkStatement>(s);
        case StatementKind::Wait: return invoke<WaitStatement>(s);
        case StatementKind::WaitFork: return invoke<WaitForkStatement>(s);
        case StatementKind::WaitOrder: return invoke<WaitOrderStatement>(s);
        case StatementKind::EventTrigger: return invoke<EventTriggerStatement>(s);
        case StatementKind::ProceduralAssign: return invoke<ProceduralAssignStatement>(s);
        case StatementKind::ProceduralDeassign: return invoke<ProceduralDeassignStatement>(s);
        case StatementKind::RandCase: return invoke<RandCaseStatement>(s);
        case StatementKind::RandSequence: return invoke<RandSequenceStatement>(s);
        default: return invoke<Statement>(s);
        }
    }

    void statement_default(const Statement& s) {
        switch (s.kind) {
        case StatementKind::List:
            for (const Statement* child : s.as<StatementList>().list()) visit_stmt(child);
            return;
        case StatementKind::Block:
            visit_stmt(&s.as<BlockStatement>().body());
            return;
        case StatementKind::ExpressionStatement:
            visit_expr(&s.as<ExpressionStatement>().expr());
            return;
        case StatementKind::VariableDeclaration:
            visit_expr(s.as<VariableDeclStatement>().variable().initializer);
            return;
        case StatementKind::Return:
            visit_expr(s.as<ReturnStatement>().expr());
            return;
        case StatementKind::Conditional: {
            const auto& c = s.as<ConditionalStatement>();
            for (const auto& cond : c.conditions()) visit_expr(cond.expr);
            visit_stmt(&c.if_true());
            visit_stmt(c.if_false());
            return;
        }
        case StatementKind::Case: {
            const auto& c = s.as<CaseStatement>();
            visit_expr(&c.expr());
            for (const auto& item : c.items()) {
                for (const Expression* e : item.expressions) visit_expr(e);
                visit_stmt(item.stmt);
            }
            visit_stmt(c.default_case());
            return;
        }
        case StatementKind::ForLoop: {
            const auto& f = s.as<ForLoopStatement>();
            for (const LocalVariable* var : f.loop_vars()) visit_expr(var->initializer);
            for (const Expression* e : f.initializers()) visit_expr(e);
            visit_expr(f.stop_expr());
            for (const Expression* e : f.steps()) visit_expr(e);
            visit_stmt(&f.body());
            return;
        }
        case StatementKind::RepeatLoop:
            visit_expr(&s.as<RepeatLoopStatement>().count());
            visit_stmt(&s.as<RepeatLoopStatement>().body());
            return;
        case StatementKind::ForeachLoop:
            visit_expr(&s.as<ForeachLoopStatement>().array_ref());
            visit_stmt(&s.as<ForeachLoopStatement>().body());
            return;
        case StatementKind::WhileLoop:
            visit_expr(&s.as<WhileLoopStatement>().cond());
            visit_stmt(&s.as<WhileLoopStatement>().body());
            return;
        case StatementKind::DoWhileLoop:
            visit_stmt(&s.as<DoWhileLoopStatement>().body());
            visit_expr(&s.as<DoWhileLoopStatement>().cond());
            return;
        case StatementKind::ForeverLoop:
            visit_stmt(&s.as<ForeverLoopStatement>().body());
            return;
        case StatementKind::Timed:
            visit_timing(&s.as<TimedStatement>().timing());
            visit_stmt(&s.as<TimedStatement>().stmt());
            return;
        case StatementKind::ImmediateAssertion: {
            const auto& a = s.as<ImmediateAssertionStatement>();
            visit_expr(&a.cond());
            visit_stmt(a.if_true());
            visit_stmt(a.if_false());
            return;
        }
        case StatementKind::ConcurrentAssertion: {
            const auto& a = s.as<ConcurrentAssertionStatement>();
            visit_stmt(a.if_true());
            visit_stmt(a.if_false());
            return;
        }
        case StatementKind::Wait:
            visit_expr(&s.as<WaitStatement>().cond());
            visit_stmt(&s.as<WaitStatement>().stmt());
            return;
        case StatementKind::WaitOrder: {
            const auto& w = s.as<WaitOrderStatement>();
            for (const Expression* e : w.events()) visit_expr(e);
            visit_stmt(w.if_true());
            visit_stmt(w.if_false());
            return;
        }
        case StatementKind::EventTrigger:
            visit_timing(s.as<EventTriggerStatement>().timing());
            visit_expr(&s.as<EventTriggerStatement>().target());
            return;
        case StatementKind::ProceduralAssign:
            visit_expr(&s.as<ProceduralAssignStatement>().assignment());
            return;
        case StatementKind::ProceduralDeassign:
            visit_expr(&s.as<ProceduralDeassignStatement>().target());
            return;
        default:
            return;
        }
    }

    // ---- timing controls ----
    void dispatch_timing(const TimingControl& t) {
        switch (t.kind) {
        case TimingControlKind::Delay: return invoke<DelayControl>(t);
        case TimingControlKind::CycleDelay: return invoke<CycleDelayControl>(t);
        case TimingControlKind::Delay3: return invoke<Delay3Control>(t);
        case TimingControlKind::SignalEvent: return invoke<SignalEventControl>(t);
        case TimingControlKind::EventList: return invoke<EventListControl>(t);
        case TimingControlKind::ImplicitEvent: return invoke<ImplicitEventControl>(t);
        case TimingControlKind::RepeatedEvent: return invoke<RepeatedEventControl>(t);
        case TimingControlKind::Invalid: return invoke<InvalidTimingControl>(t);
        default: return invoke<TimingControl>(t);
        }
    }

    void timing_default(const TimingControl& t) {
        switch (t.kind) {
        case TimingControlKind::Delay: visit_expr(&t.as<DelayControl>().expr()); return;
        case TimingControlKind::CycleDelay: visit_expr(&t.as<CycleDelayControl>().expr()); return;
        case TimingControlKind::Delay3:
            for (const Expression* e : t.as<Delay3Control>().values()) visit_expr(e);
            return;
        case TimingControlKind::SignalEvent:
            visit_expr(&t.as<SignalEventControl>().expr());
            visit_expr(t.as<SignalEventControl>().iff_condition());
            return;
        case TimingControlKind::EventList:
            for (const TimingControl* e : t.as<EventListControl>().events()) visit_timing(e);
            return;
        case TimingControlKind::RepeatedEvent:
            visit_expr(&t.as<RepeatedEventControl>().count());
            visit_timing(&t.as<RepeatedEventControl>().event());
            return;
        default:
            return;
        }
    }

    // ---- expressions ----
    void dispatch_expression(const Expression& e) {
        switch (e.kind) {
        case ExpressionKind::Invalid: return invoke<InvalidExpression>(e);
        case ExpressionKind::IntegerLiteral: return invoke<IntegerLiteral>(e);
        case ExpressionKind::RealLiteral: return invoke<RealLiteral>(e);
        case ExpressionKind::TimeLiteral: return invoke<TimeLiteral>(e);
        case ExpressionKind::UnbasedUnsizedIntegerLiteral: return invoke<UnbasedUnsizedIntegerLiteral>(e);
        case ExpressionKind::NullLiteral: return invoke<NullLiteral>(e);
        case ExpressionKind::UnboundedLiteral: return invoke<UnboundedLiteral>(e);
        case ExpressionKind::StringLiteral: return invoke<StringLiteral>(e);
        case ExpressionKind::NamedValue: return invoke<NamedValueExpression>(e);
        case ExpressionKind::HierarchicalValue: return invoke<HierarchicalValueExpression>(e);
        case ExpressionKind::LValueReference: return invoke<LValueReferenceExpression>(e);
        case ExpressionKind::UnaryOp: return invoke<UnaryExpression>(e);
        case ExpressionKind::BinaryOp: return invoke<BinaryExpression>(e);
        case ExpressionKind::ConditionalOp: return invoke<ConditionalExpression>(e);
        case ExpressionKind::ValueRange: return invoke<ValueRangeExpression>(e);
        case ExpressionKind::Inside: return invoke<InsideExpression>(e);
        case ExpressionKind::Assignment: return invoke<AssignmentExpression>(e);
        case ExpressionKind::Concatenation: return invoke<ConcatenationExpression>(e);
        case ExpressionKind::Replication: return invoke<ReplicationExpression>(e);
        case ExpressionKind::Streaming: return invoke<StreamingConcatenationExpression>(e);
        case ExpressionKind::ElementSelect: return invoke<ElementSelectExpression>(e);
        case ExpressionKind::RangeSelect: return invoke<RangeSelectExpression>(e);
        case ExpressionKind::MemberAccess: return invoke<MemberAccessExpression>(e);
        case ExpressionKind::Call: return invoke<CallExpression>(e);
        case ExpressionKind::Conversion: return invoke<ConversionExpression>(e);
        case ExpressionKind::SimpleAssignmentPattern: return invoke<SimpleAssignmentPatternExpression>(e);
        case ExpressionKind::StructuredAssignmentPattern: return invoke<StructuredAssignmentPatternExpression>(e);
        case ExpressionKind::ReplicatedAssignmentPattern: return invoke<ReplicatedAssignmentPatternExpression>(e);
        case ExpressionKind::EmptyArgument: return invoke<EmptyArgumentExpression>(e);
        case ExpressionKind::DataType: return invoke<DataTypeExpression>(e);
        case ExpressionKind::MinTypMax: return invoke<MinTypMaxExpression>(e);
        case ExpressionKind::NewArray: return invoke<NewArrayExpression>(e);
        case ExpressionKind::NewClass: return invoke<NewClassExpression>(e);
        case ExpressionKind::CopyClass: return invoke<CopyClassExpression>(e);
        case ExpressionKind::NewCovergroup: return invoke<NewCovergroupExpression>(e);
        case ExpressionKind::TaggedUnion: return invoke<TaggedUnionExpression>(e);
        case ExpressionKind::Dist: return invoke<DistExpression>(e);
        default: return invoke<Expression>(e);
        }
    }

    void expression_default(const Expression& e) {
        switch (e.kind) {
        case ExpressionKind::Invalid: visit_expr(e.as<InvalidExpression>().child()); return;
        case ExpressionKind::UnaryOp: visit_expr(&e.as<UnaryExpression>().operand()); return;
        case ExpressionKind::BinaryOp:
            visit_expr(&e.as<BinaryExpression>().left());
            visit_expr(&e.as<BinaryExpression>().right());
            return;
        case ExpressionKind::ConditionalOp: {
            const auto& c = e.as<ConditionalExpression>();
            for (const auto& cond : c.conditions()) visit_expr(cond.expr);
            visit_expr(&c.left());
            visit_expr(&c.right());
            return;
        }
        case ExpressionKind::ValueRange:
            visit_expr(&e.as<ValueRangeExpression>().left());
            visit_expr(&e.as<ValueRangeExpression>().right());
            return;
        case ExpressionKind::Inside:
            visit_expr(&e.as<InsideExpression>().left());
            for (const Expression* x : e.as<InsideExpression>().range_list()) visit_expr(x);
            return;
        case ExpressionKind::Assignment: {
            const auto& a = e.as<AssignmentExpression>();
            visit_expr(&a.left());
            visit_timing(a.timing());
            visit_expr(&a.right());
            return;
        }
        case ExpressionKind::Concatenation:
            for (const Expression* x : e.as<ConcatenationExpression>().operands()) visit_expr(x);
            return;
        case ExpressionKind::Replication:
            visit_expr(&e.as<ReplicationExpression>().count());
            visit_expr(&e.as<ReplicationExpression>().concat());
            return;
        case ExpressionKind::Streaming:
            for (const auto& stream : e.as<StreamingConcatenationExpression>().streams()) {
                visit_expr(stream.operand);
                visit_expr(stream.with_expr);
            }
            return;
        case ExpressionKind::ElementSelect:
            visit_expr(&e.as<ElementSelectExpression>().value());
            visit_expr(&e.as<ElementSelectExpression>().selector());
            return;
        case ExpressionKind::RangeSelect:
            visit_expr(&e.as<RangeSelectExpression>().value());
            visit_expr(&e.as<RangeSelectExpression>().left());
            visit_expr(&e.as<RangeSelectExpression>().right());
            return;
        case ExpressionKind::MemberAccess: visit_expr(&e.as<MemberAccessExpression>().value()); return;
        case ExpressionKind::Call:
            visit_expr(e.as<CallExpression>().this_object());
            for (const Expression* x : e.as<CallExpression>().arguments()) visit_expr(x);
            visit_expr(e.as<CallExpression>().with_clause());
            return;
        case ExpressionKind::Conversion: visit_expr(&e.as<ConversionExpression>().operand()); return;
        case ExpressionKind::SimpleAssignmentPattern:
            for (const Expression* x : e.as<SimpleAssignmentPatternExpression>().elements()) visit_expr(x);
            return;
        case ExpressionKind::StructuredAssignmentPattern: {
            const auto& p = e.as<StructuredAssignmentPatternExpression>();
            if (!p.elements().empty()) {
                for (const Expression* x : p.elements()) visit_expr(x);
                return;
            }
            // Not resolved per element (dynamically sized targets): the setters as written.
            for (const auto& m : p.member_setters()) visit_expr(m.value);
            for (const auto& i : p.index_setters()) {
                visit_expr(i.index);
                visit_expr(i.value);
            }
            for (const auto& t : p.type_setters()) visit_expr(t.value);
            visit_expr(p.default_setter());
            return;
        }
        case ExpressionKind::ReplicatedAssignmentPattern:
            visit_expr(&e.as<ReplicatedAssignmentPatternExpression>().count());
            for (const Expression* x : e.as<ReplicatedAssignmentPatternExpression>().elements()) visit_expr(x);
            return;
        case ExpressionKind::MinTypMax:
            visit_expr(&e.as<MinTypMaxExpression>().min());
            visit_expr(&e.as<MinTypMaxExpression>().typ());
            visit_expr(&e.as<MinTypMaxExpression>().max());
            return;
        case ExpressionKind::NewArray:
            visit_expr(&e.as<NewArrayExpression>().size());
            visit_expr(e.as<NewArrayExpression>().initializer());
            return;
        case ExpressionKind::NewClass: visit_expr(e.as<NewClassExpression>().constructor()); return;
        case ExpressionKind::CopyClass: visit_expr(&e.as<CopyClassExpression>().source()); return;
        case ExpressionKind::NewCovergroup:
            for (const Expression* x : e.as<NewCovergroupExpression>().arguments()) visit_expr(x);
            return;
        case ExpressionKind::TaggedUnion: visit_expr(e.as<TaggedUnionExpression>().value()); return;
        case ExpressionKind::Dist:
            visit_expr(&e.as<DistExpression>().left());
            for (const auto& item : e.as<DistExpression>().items()) {
                visit_expr(item.range);
                visit_expr(item.weight);
            }
            return;
        default:
            return;
        }
    }
};

}  // namespace korvel::sv
