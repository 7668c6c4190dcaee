// A space's box, as the member index and a window take it (getGeomExtents), holds what the space
// draws: its outline at its floor and at its height, and its surfaces' faces, wherever it stands.

#include "samples.h"
#include "support/drawing.h"
#include "support/drawone.h"

#include "tessaly45/space/espace.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/rx/appmsg.h"
#include "tevbase/segment2d.h"
#include "tevdisplay/dispconfig.h"
#include "zk/db/database.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace space_spaceextents_test {

namespace {

constexpr int kPlanKind = kTevViewKindPlan;
constexpr int kModelKind = kTevViewKindModel;

std::vector<ZkGePoint3d> drawnPoints(ZkDbDatabase* db, const ZkDbObjectId& id, int kind,
                                     const ZkGeVector3d& view) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p : drawnPrimitives(db, id, DrawOptions().view(view).viewKind(kind)))
        // The area tag is text laid out by the drawing's text size about the outline's centre:
        // its glyphs are no geometry of the space.
        if (p.kind != ZkGiPrimitiveKind::kText)
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
    return points;
}

bool geomExtents(const ZkDbObjectId& id, ZkDbExtents& e) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    return entity && entity->getGeomExtents(e) == Zkad::eOk;
}

double toleranceFor(const ZkGePoint3d& p, const ZkDbExtents& e) {
    const double size = (e.maxPoint - e.minPoint).length();
    const double magnitude = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
    return 1e-9 * (magnitude + size);
}

// The first point drawn in plan or model (from the south-west) outside the box, or none.
std::string firstOutside(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkDbExtents& e,
                         int* drawnCount = nullptr) {
    int count = 0;
    for (int kind : {kPlanKind, kModelKind})
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()}) {
            if (kind == kPlanKind && view != ZkGeVector3d::kZAxis) continue;
            for (const ZkGePoint3d& p : drawnPoints(db, id, kind, view)) {
                ++count;
                const double tol = toleranceFor(p, e);
                if (p.x >= e.minPoint.x - tol && p.x <= e.maxPoint.x + tol &&
                    p.y >= e.minPoint.y - tol && p.y <= e.maxPoint.y + tol &&
                    p.z >= e.minPoint.z - tol && p.z <= e.maxPoint.z + tol)
                    continue;
                std::ostringstream out;
                out.precision(12);
                out << "kind " << kind << ": (" << p.x << ", " << p.y << ", " << p.z
                    << ") outside (" << e.minPoint.x << ", " << e.minPoint.y << ", " << e.minPoint.z
                    << ")-(" << e.maxPoint.x << ", " << e.maxPoint.y << ", " << e.maxPoint.z << ")";
                return out.str();
            }
        }
    if (drawnCount) *drawnCount = count;
    return "";
}

} // namespace

// The spaces sample's two rooms (4 x 4 and 6 x 4 beside it, 3 high, placed at the origin with
// their outlines drawn from (0, 0) and (4, 0)): each is boxed round its location (its grip),
// outline and height, not at its location alone.
TEST(SpaceExtents, TheSampleSpacesAreBoxedRoundTheirOutlinesAndHeights) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleSpaces sample = sampleBuildSpaces(db);
    tevbFinishPendingUpdates();
    struct Case {
        const char* name;
        ZkDbObjectId id;
        ZkGePoint3d min, max;
    } cases[] = {{"a", sample.a, {0, 0, 0}, {4, 4, 3}}, {"b", sample.b, {0, 0, 0}, {10, 4, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbExtents e;
        ASSERT_TRUE(geomExtents(c.id, e));
        EXPECT_TRUE(e.minPoint.isEqualTo(c.min))
            << e.minPoint.x << ", " << e.minPoint.y << ", " << e.minPoint.z;
        EXPECT_TRUE(e.maxPoint.isEqualTo(c.max))
            << e.maxPoint.x << ", " << e.maxPoint.y << ", " << e.maxPoint.z;
        int drawn = 0;
        EXPECT_EQ(firstOutside(db, c.id, e, &drawn), "");
        EXPECT_GT(drawn, 8);
    }
}

// Properties over generated spaces: a rectangle w x d (0.1 to 1e4) drawn from an offset corner,
// one side bulged either way or none, a height 0 to 100, placed anywhere out to 1e6, turned about
// its normal, on the floor, seen from below or on a wall; round values as often as random ones.
namespace {

struct GeneratedSpace {
    ZkGePoint3d at;
    double rotation = 0.0;
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    double x0 = 0.0, y0 = 0.0, w = 1.0, d = 1.0, height = 3.0, bulge = 0.0;

    std::string describe() const {
        std::ostringstream out;
        out.precision(17);
        out << "at (" << at.x << ", " << at.y << ", " << at.z << ") turned " << rotation
            << " normal (" << normal.x << ", " << normal.y << ", " << normal.z
            << "); outline from (" << x0 << ", " << y0 << ") " << w << " x " << d
            << ", back side bulge " << bulge << "; height " << height;
        return out.str();
    }
};

rc::Gen<GeneratedSpace> generatedSpaces() {
    const double q = M_PI / 2;
    const std::vector<ZkGeVector3d> normals{ZkGeVector3d::kZAxis, ZkGeVector3d::kZAxis,
                                            -ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                            ZkGeVector3d(1, 2, 3).normal()};
    return rc::gen::apply(
        [](double x, double y, double z, double rotation, const ZkGeVector3d& normal, double x0,
           double y0, double w, double d, double height, double bulge) {
            GeneratedSpace g;
            g.at = ZkGePoint3d(x, y, z);
            g.rotation = rotation;
            g.normal = normal;
            g.x0 = x0;
            g.y0 = y0;
            g.w = w;
            g.d = d;
            g.height = height;
            g.bulge = bulge;
            return g;
        },
        coordinate(), coordinate(), coordinate(),
        roundOr({0.0, q, 2 * q, 3 * q, 0.5}, between(0, 4 * q)), rc::gen::elementOf(normals),
        roundOr({0.0, -10, 20, 300}, between(-1e3, 1e3)),
        roundOr({0.0, -5, 6.5}, between(-1e3, 1e3)),
        roundOr({0.1, 1, 4, 10, 100, 1e4}, between(0.1, 1e4, true)),
        roundOr({0.1, 1, 4, 10, 100, 1e4}, between(0.1, 1e4, true)),
        roundOr({0.0, 3.0, 2.5, 10, 100}, between(0, 100)),
        roundOr({0.0, 0.0, 1.0, -1.0, 0.5}, between(-1, 1)));
}

} // namespace

RC_GTEST_PROP(SpaceExtents, ASpacesBoxHoldsEverythingItDraws, ()) {
    const GeneratedSpace g = *generatedSpaces();
    RC_LOG() << g.describe();
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    sampleBuildSpaces(db); // the drawing's space representations
    auto* space = new TevbDbESpace;
    TevSegmentRing ring;
    const ZkGePoint2d a(g.x0, g.y0), b(g.x0 + g.w, g.y0), c(g.x0 + g.w, g.y0 + g.d),
        e(g.x0, g.y0 + g.d);
    ring.append(std::make_unique<TevGeSegment2d>(a, b));
    ring.append(std::make_unique<TevGeSegment2d>(b, c));
    ring.append(std::make_unique<TevGeSegment2d>(c, e, g.bulge));
    ring.append(std::make_unique<TevGeSegment2d>(e, a));
    TevSegmentProfile profile;
    RC_ASSERT(profile.addRing(std::move(ring)) == Zkad::eOk);
    TevbImpESpace* imp = space->getImpForWrite();
    RC_ASSERT(imp->setProfile(profile, g.height) == Zkad::eOk);
    RC_ASSERT(imp->setNormal(g.normal) == Zkad::eOk);
    RC_ASSERT(imp->setRotation(g.rotation) == Zkad::eOk);
    RC_ASSERT(imp->setLocation(g.at) == Zkad::eOk);
    const ZkDbObjectId id = drawing.appendToModelSpace(space);
    tevbFinishPendingUpdates();
    ZkDbExtents extents;
    RC_ASSERT(geomExtents(id, extents));
    int drawn = 0;
    const std::string outside = firstOutside(db, id, extents, &drawn);
    if (!outside.empty()) RC_FAIL(outside);
    RC_ASSERT(drawn > 0);
}

} // namespace space_spaceextents_test
