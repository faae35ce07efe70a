/*
 * Walks the tree of a compilation and collects a warning, with its source position, for each
 * construct it recognises as one the simulator will ignore. The visitor has one handler for each
 * kind of node of interest; a handler records its warning through add and then calls visit_default
 * to carry the walk on into the children. Declarations go through check_declared_type instead,
 * which decides by the type. The warnings gather in the visitor in the order of the walk, and
 * check moves them out once the walk is over.
 */
#include "frontend/unsupported_construct_checker.hpp"

#include "frontend/source_position.hpp"
#include "sv/source/source_manager.hpp"
#include "sv/visit/ast_visitor.hpp"

namespace korvel::frontend {

namespace {

using Type = UnsupportedConstructType;

// "<what> will be ignored (not supported in synthesizable RTL)".
std::string ignored_in_rtl(std::string_view what) {
    std::string message(what);
    message += " will be ignored (not supported in synthesizable RTL)";
    return message;
}

// A handler records before it descends, so the warning for an outer construct comes ahead of those
// for what it contains. A new handler must keep the visit_default call, or constructs nested below
// its node go unreported.
class UnsupportedConstructVisitor : public sv::AstVisitor<UnsupportedConstructVisitor, true, true> {
public:
    // The source manager is borrowed, not owned, and has to outlive the walk because add uses it
    // for every warning.
    explicit UnsupportedConstructVisitor(const sv::SourceManager* sources) : sources_(sources) {}

    // Moves the list out, so call it once, after the walk.
    std::vector<UnsupportedConstructWarning> take_warnings() { return std::move(warnings_); }

    void handle(const sv::ProceduralBlockSymbol& block) {
        // Other procedural blocks give no warning of their own, but their contents are still
        // walked. A delay inside an initial block gives two warnings, one for the block and one
        // for the delay.
        if (block.procedure_kind() == sv::ProceduralBlockKind::Initial)
            add(Type::InitialBlock, block.location, ignored_in_rtl("initial block"));
        visit_default(block);
    }

    void handle(const sv::TimedStatement& stmt) {
        // Timing by event, such as @(posedge clk), passes without a warning.
        if (is_delay(stmt.timing().kind))
            add(Type::DelayStatement, start_of(stmt), "delay statement will be ignored (use VPI for timed stimulus)");
        visit_default(stmt);
    }

    void handle(const sv::BlockStatement& block) {
        // A begin/end block is the sequential kind; join, join_any and join_none all take this
        // branch.
        if (block.block_kind() != sv::StatementBlockKind::Sequential)
            add(Type::ForkJoin, start_of(block), "fork/join will be ignored (not supported)");
        visit_default(block);
    }

    void handle(const sv::GenericClassDefSymbol& def) {
        add(Type::ClassDefinition, def.location, ignored_in_rtl("class definition"));
        visit_default(def);
    }

    void handle(const sv::ClassTypeSymbol& cls) {
        add(Type::ClassDefinition, cls.location, ignored_in_rtl("class definition"));
        visit_default(cls);
    }

    void handle(const sv::ImmediateAssertionStatement& stmt) {
        add(Type::Assertion, start_of(stmt), ignored_in_rtl("immediate assertion"));
        visit_default(stmt);
    }

    void handle(const sv::ConcurrentAssertionStatement& stmt) {
        add(Type::Assertion, start_of(stmt), ignored_in_rtl("concurrent assertion"));
        visit_default(stmt);
    }

    // Variables, arguments, fields, class properties, iterators, clocking variables, ...
    void handle(const sv::VariableSymbol& var) {
        check_declared_type(var.get_type(), var.name, var.location);
        visit_default(var);
    }

    // Variables declared inside procedural blocks.
    void handle(const sv::VariableDeclStatement& stmt) {
        const sv::LocalVariable& var = stmt.variable();
        // A local without a type skips the check, while the walk still goes on.
        if (var.type) check_declared_type(*var.type, var.name, var.location);
        visit_default(stmt);
    }

    void handle(const sv::EventTriggerStatement& stmt) {
        if (stmt.is_non_blocking())
            add(Type::EventTrigger, start_of(stmt), ignored_in_rtl("nonblocking event trigger (->>)"));
        else
            add(Type::EventTrigger, start_of(stmt), ignored_in_rtl("event trigger (->)"));
        visit_default(stmt);
    }

    void handle(const sv::WaitStatement& stmt) {
        add(Type::WaitStatement, start_of(stmt), ignored_in_rtl("wait statement"));
        visit_default(stmt);
    }

    void handle(const sv::WaitForkStatement& stmt) {
        // The three wait forms share one warning type and differ only in their message.
        add(Type::WaitStatement, start_of(stmt), ignored_in_rtl("wait fork statement"));
        visit_default(stmt);
    }

    void handle(const sv::WaitOrderStatement& stmt) {
        add(Type::WaitStatement, start_of(stmt), ignored_in_rtl("wait_order statement"));
        visit_default(stmt);
    }

private:
    static bool is_delay(sv::TimingControlKind kind) {
        return kind == sv::TimingControlKind::Delay || kind == sv::TimingControlKind::Delay3 ||
               kind == sv::TimingControlKind::OneStepDelay || kind == sv::TimingControlKind::CycleDelay;
    }

    static sv::SourceLocation start_of(const sv::Statement& stmt) { return stmt.source_range().start; }

    // The type as declared: an alias of a queue is not looked through.
    void check_declared_type(const sv::Type& type, std::string_view name, sv::SourceLocation loc) {
        std::string quoted = "'";
        quoted += name;
        quoted += "'";
        // Only the outermost kind counts: "int q[$]" reports queue 'q', while a fixed-size array
        // whose elements are queues falls to the default and reports nothing.
        switch (type.kind()) {
        case sv::TypeKind::DynamicArrayType:
            add(Type::DynamicArray, loc, ignored_in_rtl("dynamic array " + quoted));
            break;
        case sv::TypeKind::AssociativeArrayType:
            add(Type::AssociativeArray, loc, ignored_in_rtl("associative array " + quoted));
            break;
        case sv::TypeKind::QueueType:
            add(Type::Queue, loc, ignored_in_rtl("queue " + quoted));
            break;
        default:
            break;
        }
    }

    // Every warning is made here, with its location resolved to file, line and column at once.
    // Duplicates are not filtered: a construct visited twice is recorded twice.
    void add(Type type, sv::SourceLocation loc, std::string message) {
        UnsupportedConstructWarning warning;
        warning.type = type;
        warning.message = std::move(message);
        const SourcePosition position = source_position(sources_, loc);
        warning.file = position.file;
        warning.line = position.line;
        warning.column = position.column;
        warnings_.push_back(std::move(warning));
    }

    const sv::SourceManager* sources_;
    std::vector<UnsupportedConstructWarning> warnings_;
};

}  // namespace

// The returned pointers are string literals, so callers need not free them. The final return
// covers a value outside the enumerators.
const char* to_string(UnsupportedConstructType type) {
    switch (type) {
    case Type::InitialBlock: return "initial block";
    case Type::DelayStatement: return "delay statement";
    case Type::ForkJoin: return "fork/join";
    case Type::ClassDefinition: return "class definition";
    case Type::Assertion: return "assertion";
    case Type::DynamicArray: return "dynamic array";
    case Type::AssociativeArray: return "associative array";
    case Type::Queue: return "queue";
    case Type::EventTrigger: return "event trigger";
    case Type::WaitStatement: return "wait statement";
    }
    return "unknown";
}

// Each call uses a new visitor, so no warnings carry over from an earlier check.
std::vector<UnsupportedConstructWarning> UnsupportedConstructChecker::check(sv::Compilation& compilation) const {
    UnsupportedConstructVisitor visitor(compilation.get_source_manager());
    visitor.visit(compilation.get_root());
    return visitor.take_warnings();
}

}  // namespace korvel::frontend
