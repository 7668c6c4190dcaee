// Profiles swept along lines and arcs, skinned between two profiles, and transitions between
// two work planes: their volumes against closed forms, their axes and their filing.
#include "structure_support.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/modpath.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_paths_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A rectangle 4 x 2 about the origin of the XY plane (area 8) and paths on the same plane.
struct Paths : ::testing::Test, ParametricDrawing {
    // The drawing's graph exists before the first object, as in a drawing the host opened.
    TevbDatabaseDataZelcor* ready = data();
    ZkDbObjectId plane = addPlane(drawing);
    ZkDbObjectId small = addRectangle(drawing, plane, {-2, -1}, 4, 2);

    ZkDbObjectId addPath(const ZkDbObjectId& path, const ZkDbObjectId& start,
                         const ZkDbObjectId& end = ZkDbObjectId(), int16_t segments = 1) {
        auto* p = new TevbDbColModPath;
        p->setPathId(path);
        p->setStartProfileId(start);
        p->setEndProfileId(end);
        p->setSegmentCount(segments);
        return drawing.appendToModelSpace(p);
    }
};

} // namespace

TEST_F(Paths, ALineSweepsTheProfileAlongItsLength) {
    const ZkDbObjectId line = addLine(drawing, plane, {0, 0}, {10, 0});
    const Measure one = measure(addPath(line, small));
    ASSERT_TRUE(one.built);
    EXPECT_NEAR(one.volume, 80.0, 1e-6);
    EXPECT_NEAR(one.lo.x, 0.0, 1e-6);
    EXPECT_NEAR(one.hi.x, 10.0, 1e-6);
    // An end profile equal to the start profile sweeps one profile, as a null one does.
    EXPECT_NEAR(measure(addPath(line, small, small)).volume, 80.0, 1e-6);
}

// Pappus: the centred profile's area times the length of the path its centre follows. One
// segment revolves through the arc's angle; four give straight pieces around the outside of the
// arc, from the start through three tangent corners to the end, mitred where they meet.
TEST_F(Paths, AnArcRevolvesOrIsReplacedByMitredStraightPieces) {
    const double r = 20.0;
    const ZkDbObjectId arc = addArc(drawing, plane, {0, 0}, r, 0.0, kPi / 2);
    struct Case {
        int16_t segments;
        double pathLength;
    };
    const Case cases[] = {
        {1, r * kPi / 2},
        {0, r * kPi / 2},
        {4, 6.0 * r * std::tan(kPi / 12)},
        {2, 2.0 * r * std::tan(kPi / 4)},
    };
    for (const Case& c : cases) {
        const Measure m = measure(addPath(arc, small, ZkDbObjectId(), c.segments));
        ASSERT_TRUE(m.built) << c.segments;
        EXPECT_NEAR(m.volume, 8.0 * c.pathLength, 1e-3 * m.volume) << c.segments;
    }
    // The pieces run from the arc's start; their outer corners touch the arc's tangents.
    const ZkDbObjectId four = addPath(arc, small, ZkDbObjectId(), 4);
    ZkDbObjectPointer<TevbDbColModPath> p(four, ZkDb::kForRead);
    std::vector<ZkGeLineSeg3d*> pieces;
    ASSERT_EQ(p->pathSegments(pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_TRUE(pieces.front()->startPoint().isEqualTo({r, 0, 0}));
    EXPECT_TRUE(pieces.back()->endPoint().isEqualTo({0, r, 0}));
    double total = 0.0;
    for (ZkGeLineSeg3d* s : pieces) {
        total += s->length();
        delete s;
    }
    EXPECT_NEAR(total, 6.0 * r * std::tan(kPi / 12), 1e-9);
    // A line path has no pieces.
    ZkDbObjectPointer<TevbDbColModPath> line(
        addPath(addLine(drawing, plane, {0, 0}, {1, 0}), small, ZkDbObjectId(), 4), ZkDb::kForRead);
    std::vector<ZkGeLineSeg3d*> none;
    EXPECT_EQ(line->pathSegments(none), Zkad::eInvalidInput);
    EXPECT_TRUE(none.empty());
}

// A frustum between similar rectangles 4 x 2 and 6 x 3 along 10: L / 3 (A1 + A2 + sqrt(A1 A2)).
TEST_F(Paths, TwoProfilesSkinAlongALineAndAlongAnArc) {
    const ZkDbObjectId large = addRectangle(drawing, plane, {-3, -1.5}, 6, 3);
    const ZkDbObjectId line = addLine(drawing, plane, {0, 0}, {10, 0});
    const Measure frustum = measure(addPath(line, small, large));
    ASSERT_TRUE(frustum.built);
    EXPECT_NEAR(frustum.volume, 10.0 / 3.0 * (8.0 + 18.0 + 12.0), 1e-3);
    // Along an arc the skin passes through sections spaced along it: two equal profiles come
    // close to the revolved solid.
    const ZkDbObjectId other = addRectangle(drawing, plane, {-2, -1}, 4, 2);
    const ZkDbObjectId arc = addArc(drawing, plane, {0, 0}, 20.0, 0.0, kPi / 2);
    const Measure skin = measure(addPath(arc, small, other));
    ASSERT_TRUE(skin.built);
    EXPECT_NEAR(skin.volume, 8.0 * 20.0 * kPi / 2, 0.03 * 8.0 * 20.0 * kPi / 2);
}

TEST_F(Paths, APathOfAnotherKindOrWithoutItsProfilesBuildsNothing) {
    auto* point = new TevbDbColPoint2d;
    point->setWorkPlaneId(plane);
    const ZkDbObjectId p = drawing.appendToModelSpace(point);
    EXPECT_FALSE(measure(addPath(p, small)).built);
    const ZkDbObjectId line = addLine(drawing, plane, {0, 0}, {10, 0});
    EXPECT_FALSE(measure(addPath(line, ZkDbObjectId())).built);
    // An end profile that does not open leaves no end shape: no body.
    EXPECT_FALSE(measure(addPath(line, small, line)).built);
}

// The start profile on the XY plane, the end profile on a plane 10 above: the solid runs
// perpendicular to the end plane, and an end profile moved within its plane moves only the end
// of the solid.
TEST_F(Paths, ATransitionStaysPerpendicularToItsEndPlane) {
    ZkGeMatrix3d up;
    up.setToTranslation({0, 0, 10});
    const ZkDbObjectId top = addPlane(drawing, up);
    struct Case {
        double shift;
        bool oblique;
    };
    for (const Case c : {Case{0.0, false}, Case{3.0, true}}) {
        const ZkDbObjectId end = addRectangle(drawing, top, {-2 + c.shift, -1}, 4, 2);
        auto* t = new TevbDbColModTransition;
        t->setStartProfileId(small);
        t->setEndProfileId(end);
        const ZkDbObjectId id = drawing.appendToModelSpace(t);
        const Measure m = measure(id);
        ASSERT_TRUE(m.built) << c.shift;
        // A sheared prism keeps the volume of the straight one.
        EXPECT_NEAR(m.volume, 80.0, 1e-3) << c.shift;
        EXPECT_NEAR(m.lo.z, 0.0, 1e-6);
        EXPECT_NEAR(m.hi.z, 10.0, 1e-6);
        EXPECT_NEAR((m.hi.x - m.lo.x) - c.shift, 4.0, 1e-3) << c.shift;
        ZkDbObjectPointer<TevbDbColModTransition> open(id, ZkDb::kForRead);
        std::unique_ptr<ZkGeLineSeg3d> axis = open->transitionAxis();
        ASSERT_TRUE(axis);
        EXPECT_TRUE(axis->startPoint().isEqualTo({0, 0, 0}));
        EXPECT_TRUE(axis->endPoint().isEqualTo({c.shift, 0, 10}));
        EXPECT_EQ(open->isOblique(), c.oblique);
    }
}

TEST_F(Paths, SettersStoreOnlyChangesAndCopiesTakeEveryField) {
    const ZkDbObjectId line = addLine(drawing, plane, {0, 0}, {10, 0});
    const ZkDbObjectId id = addPath(line, small, ZkDbObjectId(), 3);
    ZkDbObjectPointer<TevbDbColModPath> p(id, ZkDb::kForRead);
    std::vector<ZkDbObjectId> deps;
    ASSERT_EQ(p->registerDependencies(deps), Zkad::eOk);
    EXPECT_EQ(deps, (std::vector<ZkDbObjectId>{line, small}));
    TevbImpColModPath copy;
    ASSERT_EQ(copy.copyFrom(p->getImpForRead()), Zkad::eOk);
    EXPECT_EQ(copy.pathId(), line);
    EXPECT_EQ(copy.startProfileId(), small);
    EXPECT_EQ(copy.segmentCount(), 3);
    TevbImpColModTransition other;
    EXPECT_EQ(other.copyFrom(p->getImpForRead()), Zkad::eInvalidInput);
}

} // namespace objects_paths_test
