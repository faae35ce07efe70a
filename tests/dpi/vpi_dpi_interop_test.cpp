// DPI scopes and the VPI handles of instances, over a handle context built
// from a small design: top (signal clk) with the child instance u (signal q).

#include <gtest/gtest.h>

#include <memory>

#include "korvel/dpi/dpi_context_manager.hpp"
#include "korvel/dpi/vpi_dpi_interop.hpp"
#include "korvel/ir/design.hpp"
#include "korvel/ir/module.hpp"
#include "korvel/ir/signal.hpp"
#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {
namespace {

// Builds the hierarchy whose paths the tests look up: top, top.clk, top.u and top.u.q. Each module
// gets its signals and children before std::move hands it to its owner, because the local pointer
// is null afterwards.
std::unique_ptr<ir::Design> small_design() {
    auto design = std::make_unique<ir::Design>();
    auto top = std::make_unique<ir::Module>("top");
    top->add_signal(ir::Signal("clk", 1, ir::SignalDirection::Input));
    auto u = std::make_unique<ir::Module>("u");
    u->set_definition_name("sub");
    u->add_signal(ir::Signal("q", 4, ir::SignalDirection::Output));
    top->add_child_instance(std::move(u));
    design->add_module(std::move(top));
    design->set_top_module("top");
    return design;
}

// Resets the process-wide scope manager before and after each test, so scopes registered by one
// test do not reach the next. Only the handle context is initialised here; each test binds the
// interop itself, which lets the last one start without an instance.
class VpiDpiInteropTest : public testing::Test {
protected:
    void SetUp() override {
        dpi::DPIContextManager::instance().reset();
        ASSERT_TRUE(ctx.initialize(design.get()));
    }
    void TearDown() override {
        // Runs while ctx is still alive: the interop was given its address, and fixture members
        // are destroyed only after TearDown.
        reset_vpi_dpi_interop();
        dpi::DPIContextManager::instance().reset();
    }

    // Declared before ctx, so it is destroyed after it; ctx is initialised with a raw pointer to
    // this design.
    std::unique_ptr<ir::Design> design = small_design();
    VpiHandleContext ctx;
};

TEST_F(VpiDpiInteropTest, InstancesAndScopesMapBothWays) {
    ASSERT_TRUE(initialize_vpi_dpi_interop(&ctx));
    VpiObject* u = ctx.handle_by_name("top.u", nullptr);
    ASSERT_NE(u, nullptr);
    void* scope = vpiHandleToSvScope(u);
    ASSERT_NE(scope, nullptr);
    EXPECT_STREQ(svGetNameFromScope(scope), "top.u");
    EXPECT_EQ(vpiHandleToSvScope(u), scope) << "the same scope each time";
    EXPECT_EQ(svScopeToVpiHandle(scope), u);
    EXPECT_EQ(svGetScopeFromName("top.u"), scope) << "registered with the manager";

    EXPECT_EQ(vpiHandleToSvScope(ctx.handle_by_name("top.clk", nullptr)), nullptr) << "a signal is no scope";
    EXPECT_EQ(vpiHandleToSvScope(nullptr), nullptr);
    // Registers the scope by name alone, without going through an instance handle, so the mapping
    // back depends on what the name resolves to: a signal here, no object for top.none.
    void* stray = dpi::DPIContextManager::instance().register_scope("top.clk", nullptr);
    EXPECT_EQ(svScopeToVpiHandle(stray), nullptr) << "a scope naming a signal has no instance handle";
    EXPECT_EQ(svScopeToVpiHandle(dpi::DPIContextManager::instance().register_scope("top.none", nullptr)), nullptr);
}

TEST_F(VpiDpiInteropTest, NamesResolveBelowAScope) {
    ASSERT_TRUE(initialize_vpi_dpi_interop(&ctx));
    VpiDpiInterop* interop = get_vpi_dpi_interop();
    ASSERT_NE(interop, nullptr);
    void* top = interop->handle_to_scope(ctx.handle_by_name("top", nullptr));
    EXPECT_EQ(interop->handle_by_name_from_scope("u.q", top), ctx.handle_by_name("top.u.q", nullptr));
    // Has to come before svSetScope, which gives the one-argument form its starting scope.
    EXPECT_EQ(interop->handle_by_name_from_scope("u.q"), nullptr) << "no current scope";
    svSetScope(top);
    EXPECT_EQ(interop->handle_by_name_from_scope("clk"), ctx.handle_by_name("top.clk", nullptr));
    EXPECT_EQ(interop->handle_by_name_from_scope(nullptr, top), nullptr);
    // Passing a null scope differs from omitting it: top is current by now, yet the lookup still
    // yields null.
    EXPECT_EQ(interop->handle_by_name_from_scope("clk", nullptr), nullptr);
}

TEST_F(VpiDpiInteropTest, BindingNeedsAnInitialisedContext) {
    EXPECT_FALSE(initialize_vpi_dpi_interop(nullptr));
    EXPECT_EQ(get_vpi_dpi_interop(), nullptr) << "a null context changes nothing";
    EXPECT_EQ(svScopeToVpiHandle(dpi::DPIContextManager::instance().register_scope("top", nullptr)), nullptr);

    VpiHandleContext fresh;
    EXPECT_FALSE(initialize_vpi_dpi_interop(&fresh));
    ASSERT_NE(get_vpi_dpi_interop(), nullptr) << "an unbound instance is left";
    EXPECT_FALSE(get_vpi_dpi_interop()->initialized);
    // Finds the scope registered above while no interop existed; the same pointer maps to a handle
    // once ctx is bound.
    void* top = svGetScopeFromName("top");
    EXPECT_EQ(svScopeToVpiHandle(top), nullptr);
    EXPECT_EQ(vpiHandleToSvScope(ctx.handle_by_name("top", nullptr)), nullptr);
    EXPECT_FALSE(get_vpi_dpi_interop()->initialize(&fresh));

    EXPECT_TRUE(initialize_vpi_dpi_interop(&ctx)) << "replaced by a bound instance";
    EXPECT_EQ(svScopeToVpiHandle(top), ctx.handle_by_name("top", nullptr));
    // TearDown resets again, so a reset with no instance present must be harmless.
    reset_vpi_dpi_interop();
    EXPECT_EQ(get_vpi_dpi_interop(), nullptr);
}

}  // namespace
}  // namespace korvel::vpi
