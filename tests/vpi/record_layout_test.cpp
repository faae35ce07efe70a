// The VPI records must keep the IEEE layouts: clients compiled against any
// conforming header pass them to this runtime unchanged.

#include <gtest/gtest.h>

#include <cstddef>

#include "korvel/vpi/vpi_user.hpp"

namespace korvel::vpi {
namespace {

// Pins field offsets, record sizes and constant values to literal numbers, so that a reordered
// field, a changed type or a renumbered constant fails here.
TEST(RecordLayout, MatchesTheStandardLayoutOnLp64) {
    EXPECT_EQ(offsetof(s_vpi_time, type), 0u);
    EXPECT_EQ(offsetof(s_vpi_time, high), 4u);
    EXPECT_EQ(offsetof(s_vpi_time, low), 8u);
    // Three four-byte fields end at 12; the double needs eight-byte alignment, so four bytes of
    // padding precede it.
    EXPECT_EQ(offsetof(s_vpi_time, real), 16u);
    EXPECT_EQ(sizeof(s_vpi_vecval), 8u);
    EXPECT_EQ(offsetof(s_vpi_value, value), 8u);
    EXPECT_EQ(sizeof(s_vpi_value), 16u);
    EXPECT_EQ(offsetof(s_cb_data, cb_rtn), 8u);
    EXPECT_EQ(offsetof(s_cb_data, obj), 16u);
    EXPECT_EQ(offsetof(s_cb_data, time), 24u);
    EXPECT_EQ(offsetof(s_cb_data, value), 32u);
    EXPECT_EQ(offsetof(s_cb_data, index), 40u);
    // index takes bytes 40 to 43, and the pointer after it is aligned up to 48.
    EXPECT_EQ(offsetof(s_cb_data, user_data), 48u);
    EXPECT_EQ(offsetof(s_vpi_systf_data, tfname), 8u);
    EXPECT_EQ(offsetof(s_vpi_systf_data, user_data), 40u);
    EXPECT_EQ(offsetof(s_vpi_vlog_info, argv), 8u);
    EXPECT_EQ(offsetof(s_vpi_vlog_info, version), 24u);
}

// Clients have these numbers compiled in, so changing one would alter what an already built client
// asks for.
TEST(RecordLayout, ConstantsKeepTheirNumbers) {
    EXPECT_EQ(vpiModule, 32);
    EXPECT_EQ(vpiNet, 36);
    EXPECT_EQ(vpiReg, 48);
    EXPECT_EQ(vpiGenScope, 134);
    EXPECT_EQ(vpiInstance, 745);
    EXPECT_EQ(vpiVectorVal, 9);
    EXPECT_EQ(vpiSuppressVal, 13);
    EXPECT_EQ(vpiReleaseFlag, 6);
    EXPECT_EQ(vpiFinish, 67);
    EXPECT_EQ(cbAfterDelay, 9);
    EXPECT_EQ(cbAtEndOfSimTime, 31);
}

}  // namespace
}  // namespace korvel::vpi
