#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace curvesplit_test {

namespace {
const ZkGeTol kTight(1e-9, 1e-9);
constexpr double kPi = 3.141592653589793;

ZkGePoint3d startOf(const ZkDbCurve& c) {
    ZkGePoint3d p;
    c.getStartPoint(p);
    return p;
}
ZkGePoint3d endOf(const ZkDbCurve& c) {
    ZkGePoint3d p;
    c.getEndPoint(p);
    return p;
}
} // namespace

TEST(CurveSplit, LineSplitsAtSortedInnerParamsOnly) {
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    // Unsorted, with an end and a repeat that cut nothing.
    ASSERT_EQ(line.getSplitCurves(std::vector<double>{7.0, 0.0, 3.0, 7.0}, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_TRUE(endOf(*pieces[0]).isEqualTo(ZkGePoint3d(3, 0, 0), kTight));
    EXPECT_TRUE(startOf(*pieces[2]).isEqualTo(ZkGePoint3d(7, 0, 0), kTight));
    EXPECT_TRUE(endOf(*pieces[2]).isEqualTo(ZkGePoint3d(10, 0, 0), kTight));
    pieces.clear();
    EXPECT_EQ(line.getSplitCurves(std::vector<double>{11.0}, pieces), Zkad::eInvalidInput);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(line.getSplitCurves(std::vector<ZkGePoint3d>{ZkGePoint3d(5, 1, 0)}, pieces),
              Zkad::eInvalidInput);
    ASSERT_EQ(line.getSplitCurves(std::vector<ZkGePoint3d>{ZkGePoint3d(5, 0, 0)}, pieces),
              Zkad::eOk);
    EXPECT_EQ(pieces.size(), 2u);
}

TEST(CurveSplit, ArcSplitsIntoArcsOfItsCircle) {
    ZkDbArc arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 2.0, 0.0, kPi);
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    ASSERT_EQ(arc.getSplitCurves(std::vector<double>{kPi / 2}, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(endOf(*pieces[0]).isEqualTo(ZkGePoint3d(0, 2, 0), kTight));
    EXPECT_TRUE(endOf(*pieces[1]).isEqualTo(ZkGePoint3d(-2, 0, 0), kTight));
}

TEST(CurveSplit, ThreeDPolylineSplitsIntoRunsThroughItsVertices) {
    ZkDb3dPolyline open({ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 5)});
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    // A cut inside each segment and one exactly at the middle vertex.
    ASSERT_EQ(open.getSplitCurves(std::vector<double>{1.5, 0.5, 1.0}, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 4u);
    auto vertices = [&](size_t i) {
        return static_cast<const ZkDb3dPolyline&>(*pieces[i]).vertices();
    };
    EXPECT_EQ(vertices(0).size(), 2u);
    EXPECT_TRUE(endOf(*pieces[0]).isEqualTo(ZkGePoint3d(5, 0, 0), kTight));
    ASSERT_EQ(vertices(1).size(), 2u); // (5,0,0) to the vertex, no repeat of it
    EXPECT_TRUE(endOf(*pieces[1]).isEqualTo(ZkGePoint3d(10, 0, 0), kTight));
    EXPECT_TRUE(endOf(*pieces[2]).isEqualTo(ZkGePoint3d(10, 5, 2.5), kTight));
    EXPECT_TRUE(endOf(*pieces[3]).isEqualTo(ZkGePoint3d(10, 10, 5), kTight));

    // A cut across a vertex keeps the vertex in its piece; a closed one walks back to its start.
    ZkDb3dPolyline square(
        {ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0), ZkGePoint3d(4, 4, 0), ZkGePoint3d(0, 4, 0)},
        true);
    pieces.clear();
    ASSERT_EQ(square.getSplitCurves(std::vector<ZkGePoint3d>{ZkGePoint3d(4, 2, 0)}, pieces),
              Zkad::eOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(vertices(0).size(), 3u);
    EXPECT_EQ(vertices(1).size(), 4u);
    EXPECT_TRUE(endOf(*pieces[1]).isEqualTo(ZkGePoint3d(0, 0, 0), kTight));
    EXPECT_FALSE(pieces[1]->isClosed());

    // Off the range: nothing appended; no vertices: nothing to split.
    pieces.clear();
    EXPECT_EQ(open.getSplitCurves(std::vector<double>{2.5}, pieces), Zkad::eInvalidInput);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(ZkDb3dPolyline().getSplitCurves(std::vector<double>{0.5}, pieces),
              Zkad::eNotApplicable);
}

TEST(CurveExtend, LinesAndArcsGrowAtTheEndNearerTheParam) {
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    EXPECT_EQ(line.extend(5.0), Zkad::eInvalidInput);
    ASSERT_EQ(line.extend(-2.0), Zkad::eOk);
    EXPECT_TRUE(line.startPoint().isEqualTo(ZkGePoint3d(-2, 0, 0), kTight));
    ASSERT_EQ(line.extend(14.0), Zkad::eOk); // the parameter of the line as it now is
    EXPECT_TRUE(line.endPoint().isEqualTo(ZkGePoint3d(12, 0, 0), kTight));

    ZkDbArc arc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 2.0, 0.0, kPi / 2);
    ASSERT_EQ(arc.extend(kPi), Zkad::eOk);
    EXPECT_TRUE(endOf(arc).isEqualTo(ZkGePoint3d(-2, 0, 0), kTight));
    // Not onto a full turn.
    EXPECT_EQ(arc.extend(2.5 * kPi), Zkad::eInvalidInput);
    std::unique_ptr<ZkGeCurve3d> geometry = arc.getGeCurve();
    ASSERT_TRUE(geometry);
    EXPECT_TRUE(geometry->evalPoint(geometry->interval().upperBound())
                    .isEqualTo(ZkGePoint3d(-2, 0, 0), kTight));
}

// A NaN, an infinity or a huge finite number never reaches a line: the setter, the transform
// and the extension refuse it and the line keeps its ends.
TEST(CurveExtend, ALineRefusesNumbersOutOfTheUsableRange) {
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300};
    for (double v : bad) {
        EXPECT_EQ(line.extend(v), Zkad::eInvalidInput) << v;
        EXPECT_EQ(line.setEndPoint(ZkGePoint3d(v, 0, 0)), Zkad::eInvalidInput) << v;
        EXPECT_EQ(line.transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(v, 0, 0))),
                  Zkad::eInvalidInput)
            << v;
        EXPECT_TRUE(line.startPoint().isEqualTo(ZkGePoint3d(0, 0, 0), kTight)) << v;
        EXPECT_TRUE(line.endPoint().isEqualTo(ZkGePoint3d(10, 0, 0), kTight)) << v;
    }
    // Finite numbers each, whose product leaves the range: the transformed end would.
    ZkGeMatrix3d scale = ZkGeMatrix3d::scaling(1e90);
    ASSERT_EQ(line.setEndPoint(ZkGePoint3d(1e20, 0, 0)), Zkad::eOk);
    EXPECT_EQ(line.transformBy(scale), Zkad::eInvalidInput);
    EXPECT_EQ(line.transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(5, 0, 0))), Zkad::eOk);
    EXPECT_TRUE(line.startPoint().isEqualTo(ZkGePoint3d(5, 0, 0), kTight));
}

TEST(BodyEntity, IsASolidOfItsOwnClassThroughACopy) {
    ZkDbBody body;
    EXPECT_TRUE(ZkDb3dSolid::cast(&body) != nullptr);
    std::unique_ptr<ZkDbObject> copy(body.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->isA(), ZkDbBody::desc());
}

} // namespace curvesplit_test
