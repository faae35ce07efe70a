#pragma once
// A small run-time design and a VPI client view of a value context: the C
// functions a client calls, forwarding to the context the way the simulator's
// glue does.

#include <cstdarg>
#include <memory>
#include <string>

#include "korvel/ir/design.hpp"
#include "korvel/vpi/vpi_user.hpp"
#include "korvel/vpi/vpi_value.hpp"

namespace korvel::vpi::testing {

// top (top.sv:3)
//   clk    1-bit input net           data   8-bit output reg (line 5)
//   mem    8-bit reg array [4][3]    r      real variable
//   bus    40-bit internal net       wide   100-bit internal reg
//   g_0__s 1-bit reg (member of generate block g, flattened)
//   u      sub: q 4-bit reg, child w (leaf: r2 2-bit net)
//   g_0__u, g_1__u  sub instances created by generate-for g (indices 0 and 1)
//   b__v   leaf instance created by plain generate block b
std::unique_ptr<ir::Design> make_design();

// The context the client functions below reach.
extern VpiValueContext* g_ctx;

vpiHandle vpi_handle_by_name(const char* name, vpiHandle scope);
vpiHandle vpi_handle_by_index(vpiHandle object, PLI_INT32 index);
vpiHandle vpi_handle(PLI_INT32 type, vpiHandle ref);
vpiHandle vpi_iterate(PLI_INT32 type, vpiHandle ref);
vpiHandle vpi_scan(vpiHandle iterator);
PLI_INT32 vpi_get(PLI_INT32 property, vpiHandle object);
const char* vpi_get_str(PLI_INT32 property, vpiHandle object);
void vpi_get_value(vpiHandle object, p_vpi_value value);
vpiHandle vpi_put_value(vpiHandle object, p_vpi_value value, p_vpi_time time, PLI_INT32 flags);
void vpi_get_time(vpiHandle object, p_vpi_time time);
vpiHandle vpi_register_cb(p_cb_data data);
PLI_INT32 vpi_remove_cb(vpiHandle callback);
PLI_INT32 vpi_free_object(vpiHandle object);
PLI_INT32 vpi_control(PLI_INT32 operation, ...);

// Shorthands for tests.
std::string get_str(vpiHandle h, PLI_INT32 format);
PLI_INT32 get_int(vpiHandle h);
vpiHandle put_str(vpiHandle h, PLI_INT32 format, const char* text, PLI_INT32 flags = vpiNoDelay);
vpiHandle put_int(vpiHandle h, PLI_INT32 value, PLI_INT32 flags = vpiNoDelay);

// A fixture owning the design and an initialised context installed as g_ctx.
struct ContextFixture {
    ContextFixture();
    ~ContextFixture();
    std::unique_ptr<ir::Design> design;
    VpiValueContext ctx;
};

}  // namespace korvel::vpi::testing
