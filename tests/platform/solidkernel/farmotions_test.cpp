// Bodies turned and moved far from the origin, and back: a body of planar faces keeps its volume
// to the rounding its coordinates carry there, however long and thin it is. Its volume is taken
// over its faces, whose outlines in their planes' parameters must then still close.

#include "support.h"

#include "solidkernel/transf.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

namespace farmotions_test {

namespace {

// A tee of blocks `thick` thick and `wide` wide: a bar from -leg to leg along X and a leg from
// the bar's middle out to `leg` along Y, united.
BodyPtr thinTee(double wide, double thick, double leg) {
    BodyPtr tee = makeBlock({-leg, -wide / 2, -thick / 2}, {leg, wide / 2, thick / 2});
    EXPECT_TRUE(
        api_unite(makeBlock({-wide / 2, 0, -thick / 2}, {wide / 2, leg, thick / 2}).release(),
                  tee.get())
            .ok());
    return tee;
}

double teeVolume(double wide, double thick, double leg) {
    return 3 * leg * wide * thick - wide * wide / 2 * thick;
}

} // namespace

// A tee 2 wide, 0.1 thick, legs 10000 long, turned a half turn about (-1,-1,-1) and moved to
// (-1e7,-1e7,-1e7): it keeps its volume of 5999.8 there and moved back (its faces' outlines were
// found again there from edges a rounding off them, did not close, and its volume came 0.010
// short).
TEST(SolidKernelFarMotions, AThinTeeTurnedFarOutAndBackKeepsItsVolume) {
    const double exact = teeVolume(2, 0.1, 10000);
    ASSERT_NEAR(exact, 5999.8, 1e-9);
    BodyPtr tee = thinTee(2, 0.1, 10000);
    ASSERT_NEAR(volumeOf(tee.get()), exact, 1e-6);
    const transf out = rotate_transf(M_PI, ZkGeVector3d(-1, -1, -1).normal()) *
                       translate_transf({-1e7, -1e7, -1e7});
    ASSERT_TRUE(api_apply_transf(tee.get(), out).ok());
    EXPECT_NEAR(volumeOf(tee.get()), exact, 1e-7 * exact);
    ASSERT_TRUE(api_apply_transf(tee.get(), out.inverse()).ok());
    EXPECT_NEAR(volumeOf(tee.get()), exact, 1e-7 * exact);
}

// Any thin tee, turned about any axis and moved out to 1e7, then moved back: its volume is the
// tee's to 1e-7 of it. A coordinate of 1e7 rounds by up to 9.3e-10, a plane's place along its
// normal by up to 1.6e-9: a face 0.1 from the opposite one moves by up to 1.6e-8 of that, each
// of the two, on the way out and again on the way back. The outlines that did not close lost 7e-6
// of it (0.041 of 6000).
RC_GTEST_PROP(SolidKernelFarMotions, AThinTeeTurnedAndMovedAnywhereAndBackKeepsItsVolume, ()) {
    const double thick = *roundOr({0.1}, between(0.1, 1.0));
    const double wide = *roundOr({2.0, 0.1}, between(0.1, 10.0));
    const double leg = *roundOr({10000.0}, between(wide, 10000.0, true));
    const ZkGeVector3d axis = *planeNormal();
    const double angle = *roundOr({M_PI, M_PI / 2, 0.5}, between(-M_PI, M_PI));
    const auto far = [] { return *roundOr({0.0, -1e7, 1e7}, between(-1e7, 1e7)); };
    const ZkGeVector3d move(far(), far(), far());
    RC_LOG() << "tee " << wide << " x " << thick << ", legs " << leg << ", turned " << angle
             << " about (" << axis.x << ", " << axis.y << ", " << axis.z << "), moved (" << move.x
             << ", " << move.y << ", " << move.z << ")\n";
    const double exact = teeVolume(wide, thick, leg);
    BodyPtr tee = thinTee(wide, thick, leg);
    RC_ASSERT(std::fabs(volumeOf(tee.get()) - exact) <= 1e-9 * exact);
    const transf out = rotate_transf(angle, axis) * translate_transf(move);
    RC_ASSERT(api_apply_transf(tee.get(), out).ok());
    const double there = volumeOf(tee.get());
    RC_ASSERT(api_apply_transf(tee.get(), out.inverse()).ok());
    const double back = volumeOf(tee.get());
    RC_LOG() << "volume " << exact << ", there " << there << ", back " << back << "\n";
    RC_ASSERT(std::fabs(there - exact) <= 1e-7 * exact);
    RC_ASSERT(std::fabs(back - exact) <= 1e-7 * exact);
}

} // namespace farmotions_test
