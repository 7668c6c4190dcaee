/*
 * Drives the recorder through its drawing interfaces and inspects the list it builds. Traits and
 * pushed transforms are running state: a primitive is stored with the values in force when it is
 * drawn, so the order of the calls decides what each entry holds. Points stay as they were drawn,
 * and world positions are worked out from the stored transform on request. Degenerate input is
 * refused with false and leaves no entry.
 */
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gi_recorder_test {

namespace {

const double kPi = 3.141592653589793;

void expectPoint(const ZkGePoint3d& actual, const ZkGePoint3d& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.z, expected.z, 1e-9);
}

} // namespace

TEST(GiRecorder, KeepsEachPrimitiveWithItsTraitsAndComposedTransform) {
    ZkGiRecorder rec;
    ZkGiWorldDraw& draw = rec;
    ZkGiWorldGeometry& geo = draw.geometry();
    ZkGiSubEntityTraits& traits = draw.subEntityTraits();

    const ZkGePoint3d line[] = {{0, 0, 0}, {1, 0, 0}};
    traits.setColor(1);
    traits.setLayer("Walls");
    ASSERT_TRUE(geo.polyline(2, line));

    geo.pushModelTransform(ZkGeMatrix3d::translation({10, 0, 0}));
    geo.pushModelTransform(ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kZAxis));
    traits.setLineType("DASHED");
    traits.setLineTypeScale(2.5);
    traits.setFillType(kZkGiFillAlways);
    const ZkGePoint3d tri[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(geo.polygon(3, tri));
    ASSERT_TRUE(geo.circle({1, 0, 0}, 0.5, ZkGeVector3d::kZAxis));
    EXPECT_TRUE(geo.popModelTransform());
    traits.setFillType(kZkGiFillNever);
    traits.setColor(3);
    ASSERT_TRUE(geo.circularArc({0, 0, 0}, 2, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, kPi / 2));
    EXPECT_TRUE(geo.popModelTransform());
    // The extra pop reports failure and does no harm: the text drawn next is recorded under the
    // identity transform.
    EXPECT_FALSE(geo.popModelTransform()); // nothing left to pop
    ASSERT_TRUE(geo.text({0, 5, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.25, "A<1>"));

    const std::vector<ZkGiPrimitive>& list = rec.primitives();
    // An ASSERT, because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(list.size(), 5u);

    EXPECT_EQ(list[0].kind, ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(list[0].traits.color, 1);
    EXPECT_EQ(list[0].traits.layer, "Walls");
    // The line type was set to DASHED only after this line was drawn, so the entry must hold its
    // own copy of the traits.
    EXPECT_EQ(list[0].traits.linetype, "ByLayer");
    EXPECT_TRUE(list[0].transform.isEqualTo(ZkGeMatrix3d()));

    // Translation then rotation: the rotation acts first on the drawn points.
    EXPECT_EQ(list[1].kind, ZkGiPrimitiveKind::kPolygon);
    EXPECT_TRUE(list[1].isFilled());
    EXPECT_EQ(list[1].traits.linetype, "DASHED");
    EXPECT_EQ(list[1].traits.linetypeScale, 2.5);
    const std::vector<ZkGePoint3d> world = list[1].worldPoints();
    ASSERT_EQ(world.size(), 3u);
    expectPoint(list[1].points[1], {1, 0, 0}); // kept as drawn
    expectPoint(world[0], {10, 0, 0});
    // The drawn point (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). With the
    // transforms composed the other way round it would end at (0, 11, 0).
    expectPoint(world[1], {10, 1, 0});
    expectPoint(world[2], {9, 0, 0});

    EXPECT_EQ(list[2].kind, ZkGiPrimitiveKind::kCircle);
    // The fill type set before the polygon still applies here, since a trait lasts until it is set
    // again.
    EXPECT_TRUE(list[2].isFilled());
    expectPoint(list[2].worldCenter(), {10, 1, 0});

    // After one pop only the translation is left.
    EXPECT_EQ(list[3].kind, ZkGiPrimitiveKind::kCircularArc);
    EXPECT_FALSE(list[3].isFilled());
    EXPECT_EQ(list[3].traits.color, 3);
    EXPECT_TRUE(list[3].transform.isEqualTo(ZkGeMatrix3d::translation({10, 0, 0})));
    const std::vector<ZkGePoint3d> arc = list[3].worldSamples(4);
    // Four steps give five points, both ends included. The arc has radius 2 about the moved centre
    // (10, 0, 0), so it runs from (12, 0, 0) a quarter turn to (10, 2, 0).
    ASSERT_EQ(arc.size(), 5u);
    expectPoint(arc.front(), {12, 0, 0});
    expectPoint(arc.back(), {10, 2, 0});

    EXPECT_EQ(list[4].kind, ZkGiPrimitiveKind::kText);
    EXPECT_EQ(list[4].string, "A<1>");
    // A text entry keeps its height in the radius field.
    EXPECT_EQ(list[4].radius, 0.25);
    EXPECT_TRUE(list[4].transform.isEqualTo(ZkGeMatrix3d()));
    EXPECT_EQ(rec.transformDepth(), 0u);
}

TEST(GiRecorder, RefusesDegeneratePrimitivesAndRecordsNothing) {
    ZkGiRecorder rec;
    ZkGiWorldGeometry& geo = rec.geometry();
    // Only the third point is NaN, so the calls that pass one or two points are refused for their
    // count or the null list and not for a bad coordinate.
    const ZkGePoint3d pts[] = {{0, 0, 0}, {1, 0, 0}, {NAN, 0, 0}};
    struct Case {
        const char* what;
        bool drawn;
    };
    // The drawing calls run while this table is being initialised, one after the other on the same
    // recorder. The loop below only reads their results, and the final check on the empty list
    // covers them all.
    const Case cases[] = {
        {"polyline of one point", geo.polyline(1, pts)},
        {"polyline of no list", geo.polyline(2, nullptr)},
        {"polyline with a NaN", geo.polyline(3, pts)},
        {"polygon of two points", geo.polygon(2, pts)},
        {"circle of zero radius", geo.circle({0, 0, 0}, 0.0, ZkGeVector3d::kZAxis)},
        {"circle of NaN radius", geo.circle({0, 0, 0}, NAN, ZkGeVector3d::kZAxis)},
        {"circle of zero normal", geo.circle({0, 0, 0}, 1.0, ZkGeVector3d())},
        {"arc of zero start", geo.circularArc({0, 0, 0}, 1.0, ZkGeVector3d::kZAxis, {}, 1.0)},
        {"arc of infinite sweep",
         geo.circularArc({0, 0, 0}, 1.0, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, INFINITY)},
        {"text of zero height",
         geo.text({0, 0, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.0, "x")},
        {"text of zero direction", geo.text({0, 0, 0}, ZkGeVector3d::kZAxis, {}, 1.0, "x")},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.drawn) << c.what;
    }
    EXPECT_TRUE(rec.primitives().empty());
}

TEST(GiRecorder, SetTraitsReplacesTheWholeSet) {
    ZkGiRecorder rec;
    // A copy, so the setters below do not change it.
    ZkGiTraits saved = rec.subEntityTraits().traits();
    rec.subEntityTraits().setColor(5);
    rec.subEntityTraits().setLineWeight(35);
    EXPECT_NE(rec.subEntityTraits().traits(), saved);
    rec.subEntityTraits().setTraits(saved);
    EXPECT_EQ(rec.subEntityTraits().traits(), saved);
    // Colour 7 is what a new recorder starts with. Setting the saved traits brings it back
    // together with the line weight, although only one call was made.
    EXPECT_EQ(rec.subEntityTraits().traits().color, 7);
}

} // namespace gi_recorder_test
