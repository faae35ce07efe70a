// Elaboration system tasks and display-style formatting of constant arguments.

#include <gtest/gtest.h>

#include "bind_fixture.hpp"
#include "sv/eval/message_format.hpp"

namespace korvel::sv::test {
namespace {

// Parses elaboration system tasks as items, reports them directly and compares the resulting code
// and text; a last test formats through $sformatf in a constant function. The expected messages
// also pin down how an argument's type sets its printed width.
struct TaskCase {
    const char* item;
    DiagCode code;
    const char* message;
};

TEST(ElabSystemTasks, ReportTheirDiagnosticWithTheFormattedMessage) {
    const char* decls = "parameter int W = 8; parameter logic [7:0] P = 8'hA5; parameter string NAME = \"core\";";
    // %d pads to the widest value of the type: for the 32-bit signed W that is 11 columns, the
    // length of -2147483648, so ten spaces precede the 8 beyond the one in the format string. %0d
    // drops the padding. The 1 that opens the $fatal arguments is not printed.
    for (TaskCase c : {TaskCase{"$error(\"W is %0d\", W);", DiagCode::ErrorTask, "$error encountered: W is 8"},
                       TaskCase{"$warning(\"P=%h P=%b\", P, P[3:0]);", DiagCode::WarningTask,
                                "$warning encountered: P=a5 P=0101"},
                       TaskCase{"$info(\"%s has %0d bits\", NAME, $bits(P));", DiagCode::InfoTask,
                                "$info encountered: core has 8 bits"},
                       TaskCase{"$fatal(1, \"stop: %d\", W);", DiagCode::FatalTask,
                                "$fatal encountered: stop:           8"},
                       TaskCase{"$error;", DiagCode::ErrorTask, "$error encountered"},
                       TaskCase{"$error(\"100%% of %0d\", W + 1);", DiagCode::ErrorTask,
                                "$error encountered: 100% of 9"}}) {
        BindFixture f;
        const SyntaxNode& item = f.parse_item(decls, c.item);
        ASSERT_EQ(item.kind(), SyntaxKind::ElabSystemTask) << c.item;
        report_elab_system_task(item.as<ElabSystemTaskSyntax>(), f.context());
        // An exact count also rejects an extra diagnostic raised while binding the arguments, and
        // it guards the indexing below.
        ASSERT_EQ(f.diags().size(), 1u) << c.item << "\n" << f.all_messages();
        EXPECT_EQ(f.diags()[0].code, c.code) << c.item;
        EXPECT_EQ(f.diags()[0].format_message(), c.message) << c.item;
        EXPECT_TRUE(f.diags()[0].location.valid());
    }
}

TEST(ElabSystemTasks, NonConstantArgumentsAreReported) {
    BindFixture f;
    const SyntaxNode& item = f.parse_item("logic [7:0] a;", "$error(\"a=%0d\", a);");
    report_elab_system_task(item.as<ElabSystemTaskSyntax>(), f.context());
    // The failed argument does not suppress the task's own report: both codes appear.
    EXPECT_TRUE(f.has(DiagCode::ExpressionNotConstant));
    EXPECT_TRUE(f.has(DiagCode::ErrorTask));
}

TEST(MessageFormat, SformatfInConstantFunctions) {
    BindFixture f;
    const Expression& e = f.bind(
        "function automatic string label(int n); return $sformatf(\"lane_%0d_%h\", n, 8'hF); endfunction",
        "label(3)", BindFlags::Constant);
    EXPECT_TRUE(f.error_codes().empty()) << f.all_messages();
    // %h prints as many digits as the width needs, so the 8-bit 8'hF gives 0f and not f.
    EXPECT_EQ(constant(e), "\"lane_3_0f\"");
}

}  // namespace
}  // namespace korvel::sv::test
