/*
 * Checks three jobs: reading a profile's rings as points, sweeping a profile along a curve into a
 * facet body, and drawing a solid's view as a block of polylines. Helpers build the polygon rings
 * and box solids and count a block's polylines, so the tests can compare results by point count,
 * volume, extents and line count. Several tests pass the same body or block name to a later call,
 * so the order of calls matters: the later checks read what the earlier call left. Refusals are
 * checked for their side effects as well as their status.
 */
#include "tessaly45/geometry/profilesweep.h"

#include "solidkernel/api.h"
#include "support/drawing.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace geometry_profilesweep_test {

namespace {

// A profile of one ring of line segments through the points (closed back to the first).
std::unique_ptr<TevProfile> polygonProfile(const std::vector<ZkGePoint2d>& corners) {
    auto profile = std::make_unique<TevProfile>();
    TevProfileLoop ring;
    // The modulo closes the ring: with four corners the last pass, i = 3, joins corner 3 to corner
    // 0. Callers therefore list each corner once and don't repeat the first.
    for (size_t i = 0; i < corners.size(); ++i)
        ring.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(corners[i], corners[(i + 1) % corners.size()]));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so compiles only in
    // void functions.
    EXPECT_EQ(profile->addLoop(std::move(ring)), Zkad::eOk);
    return profile;
}

// A closed ring of a line there and back.
std::unique_ptr<TevProfile> lineThereAndBack() {
    // The ring is closed but encloses no area: its four edge ends fall on just two distinct
    // points.
    auto profile = std::make_unique<TevProfile>();
    TevProfileLoop ring;
    ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(0, 0), ZkGePoint2d(2, 0)));
    ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(ZkGePoint2d(2, 0), ZkGePoint2d(0, 0)));
    EXPECT_EQ(profile->addLoop(std::move(ring)), Zkad::eOk);
    return profile;
}

TEST(TevbProfileEdgesToPoints, TakesEdgeEndsOnceAndSixteenPointsPerArc) {
    struct Case {
        const char* name;
        std::unique_ptr<TevProfile> profile;
        size_t points;
        Zkad::ErrorStatus status;
    };
    auto circle = std::make_unique<TevProfile>();
    ASSERT_EQ(circle->makeCircle(1.0), Zkad::eOk);
    // A square has four edges and so eight edge ends, of which four remain once shared corners are
    // merged. Status and count are separate expectations: the two-line ring is refused, yet its
    // two points are still delivered.
    Case cases[] = {
        {"full circle: the end repeats the first point", std::move(circle), 16, Zkad::eOk},
        {"square: shared corners once", polygonProfile({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 4,
         Zkad::eOk},
        {"two lines sharing their ends: two points", lineThereAndBack(), 2, Zkad::eInvalidInput},
        {"triangle", polygonProfile({{0, 0}, {2, 0}, {1, 1}}), 3, Zkad::eOk},
        {"no ring", std::make_unique<TevProfile>(), 0, Zkad::eInvalidInput},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points;
        EXPECT_EQ(tevbProfileEdgesToPoints(*c.profile, points), c.status);
        ASSERT_EQ(points.size(), c.points);
        for (const ZkGePoint3d& p : points)
            EXPECT_EQ(p.z, 0.0);
    }
}

TEST(TevbProfileEdgesToPoints, AppendsAfterPointsAlreadyHeldAndSkipsThoseItRepeats) {
    auto square = polygonProfile({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    // The first held point lies off the square and must simply stay; the second equals one of its
    // corners.
    std::vector<ZkGePoint3d> points{{5, 5, 5}, {1, 1, 0}};
    EXPECT_EQ(tevbProfileEdgesToPoints(*square, points), Zkad::eOk);
    // (1, 1) was held: the square adds its three other corners after the two held points.
    ASSERT_EQ(points.size(), 5u);
    // With (1, 1) skipped, the added corners are (0, 0), (1, 0) and (0, 1) at indices 2 to 4, so
    // the last one shows that the ring's order survives the gap.
    EXPECT_TRUE(points[2].isEqualTo({0, 0, 0}));
    EXPECT_TRUE(points[4].isEqualTo({0, 1, 0}));
}

TEST(TevbSweepProfileAlongPath, SweepsAlongAnArcAndRefusesAClosedPath) {
    TestDrawing drawing;
    auto squareHeld = polygonProfile({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}});
    const TevProfile& square = *squareHeld;
    // A quarter circle of radius 1000 in the XY plane: the swept square tube holds about
    // 1 x 1 x (pi/2 * 1000).
    const ZkGeCircArc3d quarter(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                1000.0, 0.0, M_PI / 2);
    Facetmodeler::Body body;
    ASSERT_EQ(tevbSweepProfileAlongPath(drawing.get(), body, quarter, ZkGeMatrix3d::kIdentity,
                                        square, 0.0, nullptr, 0.0),
              Zkad::eOk);
    ASSERT_FALSE(body.isEmpty());
    // The expected volume is about 1570.8, so the tolerance of 15 is just under one percent.
    EXPECT_NEAR(body.volume(), M_PI / 2 * 1000.0, 15.0);

    // The transform places the result.
    Facetmodeler::Body moved;
    ZkGeMatrix3d lift;
    lift.setToTranslation(ZkGeVector3d(0, 0, 100));
    ASSERT_EQ(
        tevbSweepProfileAlongPath(drawing.get(), moved, quarter, lift, square, 0.0, nullptr, 0.0),
        Zkad::eOk);
    ZkGePoint3d low, high;
    ASSERT_TRUE(moved.extents(low, high));
    // The path lies at z = 0 and the square reaches 0.5 below it, so lifting by 100 puts the
    // lowest point at 99.5.
    EXPECT_NEAR(low.z, 99.5, 1e-6);

    // A closed path: 3 and the body untouched.
    const ZkGeCircArc3d full(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 1000.0);
    // The body still holds the quarter sweep, which gives the refused call something it could
    // spoil.
    const double before = body.volume();
    EXPECT_EQ(tevbSweepProfileAlongPath(drawing.get(), body, full, ZkGeMatrix3d::kIdentity, square,
                                        0.0, nullptr, 0.0),
              Zkad::eInvalidInput);
    EXPECT_DOUBLE_EQ(body.volume(), before);
}

TEST(TevbSweepProfileAlongPath, AnEndRingOfAnotherPointCountEmptiesTheBody) {
    TestDrawing drawing;
    auto squareHeld = polygonProfile({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}});
    const TevProfile& square = *squareHeld;
    auto bigger = polygonProfile({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
    auto triangle = polygonProfile({{0, 0}, {1, 0}, {0, 1}});
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 10});
    Facetmodeler::Body body;
    // A square growing from 1 to 2 wide over 10: a frustum of (1 + 2 + 4) / 3 * 10.
    ASSERT_EQ(tevbSweepProfileAlongPath(drawing.get(), body, path, ZkGeMatrix3d::kIdentity, square,
                                        0.0, bigger.get(), 0.0),
              Zkad::eOk);
    // The end areas are 1 and 4 and the middle term is the root of their product, 2, which makes 7
    // / 3 * 10.
    EXPECT_NEAR(body.volume(), 70.0 / 3.0, 1e-6);
    // The body still holds the frustum here, so finding it empty afterwards proves it was cleared.
    // A closed path, by contrast, is refused with the old body kept.
    EXPECT_EQ(tevbSweepProfileAlongPath(drawing.get(), body, path, ZkGeMatrix3d::kIdentity, square,
                                        0.0, triangle.get(), 0.0),
              Zkad::eInvalidInput);
    EXPECT_TRUE(body.isEmpty());
}

// A host solid holding a box.
ZkDb3dSolid* boxSolid(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    // The solid is handed back as a raw pointer that the caller must own; the tests put it in a
    // unique_ptr at once.
    auto* solid = new ZkDb3dSolid;
    EXPECT_EQ(solid->setBody(body), Zkad::eOk);
    return solid;
}

// Counts the 3D polylines directly in a block. A block that does not open counts as 0, and
// entities of other kinds are passed over.
size_t polylinesIn(const ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForRead);
    if (!record) return 0;
    size_t count = 0;
    for (const ZkDbObjectId& id : record->entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (entity && ZkDb3dPolyline::cast(entity.object())) ++count;
    }
    return count;
}

TEST(TevbBlockFromSolidView, MakesABlockOfTheVisibleLinesOrLeavesAnExistingOne) {
    TestDrawing drawing;
    std::unique_ptr<ZkDb3dSolid> box(boxSolid({0, 0, 0}, {2, 3, 4}));

    // Seen from above a box shows its four top edges.
    ZkDbObjectId made;
    ASSERT_EQ(tevbBlockFromSolidView(made, *box, "BOX_TOP", ZkGeVector3d::kZAxis, drawing.get()),
              Zkad::eOk);
    EXPECT_GE(polylinesIn(made), 4u);
    // Kept for comparison, since the check above sets only a lower bound.
    const size_t held = polylinesIn(made);

    // The same name again: its id, unchanged, and 3.
    ZkDbObjectId again;
    // The view differs from the first call's, so adding its lines to the existing block would
    // raise the count.
    EXPECT_EQ(tevbBlockFromSolidView(again, *box, "BOX_TOP", ZkGeVector3d::kXAxis, drawing.get()),
              Zkad::eInvalidInput);
    EXPECT_EQ(again, made);
    EXPECT_EQ(polylinesIn(made), held);

    // Without a name each call makes a block of its own.
    ZkDbObjectId first, second;
    EXPECT_EQ(tevbBlockFromSolidView(first, *box, "", ZkGeVector3d::kXAxis, drawing.get()),
              Zkad::eOk);
    // The null database is deliberate: the call must succeed without one.
    EXPECT_EQ(tevbBlockFromSolidView(second, *box, "", ZkGeVector3d::kYAxis, nullptr), Zkad::eOk);
    EXPECT_FALSE(first.isNull());
    EXPECT_NE(first, second);
}

// The second export answers as the first: a block of the visible lines under a name, the
// existing block's id and 3 for the same name again, 3 for a zero view.
TEST(TevbBlockFromSolidView, TheAliasAnswersAsTheExportItForwardsTo) {
    TestDrawing drawing;
    std::unique_ptr<ZkDb3dSolid> box(boxSolid({0, 0, 0}, {2, 3, 4}));
    ZkDbObjectId made;
    ASSERT_EQ(tevbSolidViewLinesToBlockAlias(made, *box, "ALIAS_TOP", ZkGeVector3d::kZAxis,
                                             drawing.get()),
              Zkad::eOk);
    EXPECT_GE(polylinesIn(made), 4u);
    ZkDbObjectId again;
    EXPECT_EQ(tevbSolidViewLinesToBlockAlias(again, *box, "ALIAS_TOP", ZkGeVector3d::kXAxis,
                                             drawing.get()),
              Zkad::eInvalidInput);
    EXPECT_EQ(again, made);
    ZkDbObjectId none;
    EXPECT_EQ(tevbSolidViewLinesToBlockAlias(none, *box, "ALIAS_NONE", ZkGeVector3d(0, 0, 0),
                                             drawing.get()),
              Zkad::eInvalidInput);
    // A zero view and a taken name share one status; the id tells them apart, null here but the
    // existing block's above.
    EXPECT_TRUE(none.isNull());
}

TEST(TevbBlockFromSolidView, RefusesAZeroViewOtherEntitiesAndEmptySolids) {
    TestDrawing drawing;
    std::unique_ptr<ZkDb3dSolid> box(boxSolid({0, 0, 0}, {1, 1, 1}));
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    ZkDb3dSolid empty;
    struct Case {
        const char* name;
        const ZkDbEntity* entity;
        ZkGeVector3d view;
    } cases[] = {
        {"zero view", box.get(), ZkGeVector3d(0, 0, 0)},
        {"a line", &line, ZkGeVector3d::kZAxis},
        {"a solid without body", &empty, ZkGeVector3d::kZAxis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectId id;
        EXPECT_EQ(tevbBlockFromSolidView(id, *c.entity, "REFUSED", c.view, drawing.get()),
                  Zkad::eInvalidInput);
        EXPECT_TRUE(id.isNull());
        // All the cases share one name, so each must leave no block behind. A leftover would have
        // the next case refused for its taken name instead of its own fault.
        ZkDbObjectId none;
        EXPECT_EQ(zkdbBlockIdByName(drawing.get(), "REFUSED", none), Zkad::eKeyNotFound);
    }
}

} // namespace

} // namespace geometry_profilesweep_test
