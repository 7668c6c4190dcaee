/*
 * Draws the connection marker through a draw context that feeds a recorder, then reads back the
 * recorded primitives, their world geometry and their colour. The second test runs refused inputs
 * through a single recorder, which must stay empty.
 */
#include "tessaly45/geometry/connectionmarker.h"

#include "tevdisplay/drawcontext.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geometry_connectionmarker_test {

namespace {

TEST(TevbDrawConnectionMarker, ACircleOfTheSizeAndASlashThroughItInRed) {
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, nullptr);
    const ZkGePoint3d p(1, 1, 5);
    const double size = 2.0;
    tevbDrawConnectionMarker(&ctx, p, &size);
    // The slash ends where the circle is met at 45 degrees: 2 cos 45 is about 1.414, so it runs
    // from (2.414, -0.414, 5) to (-0.414, 2.414, 5).
    const double w = 2.0 * std::cos(M_PI / 4);
    // Two half circles about the point, then the slash.
    ASSERT_EQ(recorder.primitives().size(), 3u);
    // Sizes of the sweeps are summed, so the halves may turn either way as long as they make 2 pi.
    double sweep = 0.0;
    for (int i = 0; i < 2; ++i) {
        const ZkGiPrimitive& arc = recorder.primitives()[i];
        ASSERT_EQ(arc.kind, ZkGiPrimitiveKind::kCircularArc);
        EXPECT_NEAR(arc.worldCenter().distanceTo(p), 0.0, 1e-9);
        EXPECT_NEAR(arc.radius, size, 1e-9);
        EXPECT_EQ(arc.traits.color, 1);
        sweep += std::fabs(arc.sweepAngle);
    }
    EXPECT_NEAR(sweep, 2 * M_PI, 1e-9);
    const ZkGiPrimitive& slash = recorder.primitives()[2];
    ASSERT_EQ(slash.kind, ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(slash.traits.color, 1);
    const std::vector<ZkGePoint3d> ends = slash.worldPoints();
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0].distanceTo({1 + w, 1 - w, 5}), 0.0, 1e-9);
    EXPECT_NEAR(ends[1].distanceTo({1 - w, 1 + w, 5}), 0.0, 1e-9);
}

TEST(TevbDrawConnectionMarker, NothingWithoutAContextOrASize) {
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, nullptr);
    // NaN compares false with any number, so a guard written as size <= 0 would let it through.
    const double zero = 0.0, negative = -1.0, nan = std::nan(""), two = 2.0;
    tevbDrawConnectionMarker(&ctx, ZkGePoint3d(), &zero);
    tevbDrawConnectionMarker(&ctx, ZkGePoint3d(), &negative);
    tevbDrawConnectionMarker(&ctx, ZkGePoint3d(), &nan);
    tevbDrawConnectionMarker(&ctx, ZkGePoint3d(), nullptr);
    tevbDrawConnectionMarker(nullptr, ZkGePoint3d(), &two);
    EXPECT_TRUE(recorder.primitives().empty());
}

} // namespace

} // namespace geometry_connectionmarker_test
