// The plane a fitting answers to the host: the plane its definition's segments lie in, placed,
// wherever the fitting stands and however its definition rises out of its own plane.

#include "tessaly45/fitting/fitting.h"

#include "support/drawing.h"
#include "support/fittingdefs.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace fitting_fittingplane_test {

namespace {

using fittingdefs::addDefinition;

using Legs = std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>;

struct Seen {
    std::vector<ZkGePoint3d> points; // each placed segment's ends and middle
    ZkGePlane plane;
    ZkDb::Planarity type = ZkDb::kNonPlanar;
    Zkad::ErrorStatus status = Zkad::eInvalidInput;
    ZkGePoint3d location;
    ZkGeVector3d normal;
};

// A fitting of a definition of the legs, placed at location with normal and rotation: its
// placed segments' points and the plane it answers.
Seen seenOf(TestDrawing& d, const std::string& name, const Legs& legs, const ZkGePoint3d& location,
            const ZkGeVector3d& normal, double rotation) {
    const ZkDbObjectId def = addDefinition(d, name, legs);
    auto* made = new TevbDbFitting;
    TevbImpFitting* imp = made->getImpForWrite();
    EXPECT_EQ(imp->setFittingDefId(def), Zkad::eOk);
    EXPECT_EQ(imp->setNormal(normal), Zkad::eOk);
    imp->setRotation(rotation);
    imp->setLocation(location);
    const ZkDbObjectId id = d.appendToModelSpace(made);
    Seen seen;
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    EXPECT_TRUE(fitting);
    if (!fitting) return seen;
    const TevbImpFitting* placed = fitting->getImpForRead();
    seen.location = placed->location();
    seen.normal = placed->normal();
    const int32_t count = placed->getBoundCurveCount();
    EXPECT_EQ(count, static_cast<int32_t>(legs.size()));
    for (int32_t i = 0; i < count; ++i) {
        const std::unique_ptr<ZkDbCurve> c = fitting->getSegmentCurve(i);
        EXPECT_NE(c, nullptr);
        if (!c) continue;
        ZkGePoint3d a, b;
        c->getStartPoint(a);
        c->getEndPoint(b);
        seen.points.insert(seen.points.end(), {a, a + (b - a) * 0.5, b});
    }
    seen.status = fitting->getPlane(seen.plane, seen.type);
    return seen;
}

double farthestFrom(const ZkGePlane& plane, const std::vector<ZkGePoint3d>& points) {
    double worst = 0.0;
    for (const ZkGePoint3d& p : points)
        worst = std::max(worst, plane.distanceTo(p));
    return worst;
}

double tolAt(const ZkGePoint3d& p, double size) {
    return 1e-9 * std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

} // namespace

// The plane holds the segments: an elbow drawn in its definition's XY plane answers the
// fitting's own plane, far out and turned; an elbow that rises (-X, then up +Z), a straight
// riser along the fitting's normal and an elbow rising on a slant answer the plane they lie in,
// where the fitting's own plane leaves them 10 off; legs along X, Y and Z lie in no plane.
TEST(TevbDbFitting, ThePlaneItAnswersHoldsItsSegmentsWhereverTheyStand) {
    TestDrawing d;
    const ZkGePoint3d o = ZkGePoint3d::kOrigin;
    struct Case {
        const char* name;
        Legs legs;
        ZkGePoint3d location;
        ZkGeVector3d normal;
        double rotation;
        bool standsOut, planar;
    } cases[] = {
        {"elbow far out",
         {{{-10, 0, 0}, o}, {o, {0, 10, 0}}},
         {1e6, 3000, 0},
         {0, 0, 1},
         0.7,
         false,
         true},
        {"elbow facing down",
         {{{-10, 0, 0}, o}, {o, {0, 10, 0}}},
         {5000, 3000, 0},
         {0, 0, -1},
         2.0,
         false,
         true},
        {"elbow rising",
         {{{-10, 0, 0}, o}, {o, {0, 0, 10}}},
         {5000, 3000, 0},
         {0, 0, 1},
         0.7,
         true,
         true},
        {"elbow rising on a slant",
         {{{-10, 0, 0}, o}, {o, {0, 6, 8}}},
         {1e6, -5e5, 3000},
         {0, 0.6, 0.8},
         0.3,
         true,
         true},
        {"straight riser", {{o, {0, 0, 10}}}, {5000, 3000, 0}, {0, 0, 1}, 0.0, true, true},
        {"legs along three axes",
         {{{-10, 0, 0}, o}, {o, {0, 10, 0}}, {o, {0, 0, 10}}},
         {5000, 3000, 0},
         {0, 0, 1},
         0.0,
         true,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen s =
            seenOf(d, "Def" + std::to_string(n++), c.legs, c.location, c.normal, c.rotation);
        const double tol = tolAt(c.location, 10) * 10;
        // The reference: the segments stand out of the fitting's own plane where the case says.
        const double out = farthestFrom(ZkGePlane(s.location, s.normal.normal()), s.points);
        if (c.standsOut)
            ASSERT_GE(out, 5.0);
        else
            ASSERT_LE(out, tol);
        ASSERT_EQ(s.status, Zkad::eOk);
        if (!c.planar) {
            EXPECT_EQ(s.type, ZkDb::kNonPlanar);
            continue;
        }
        EXPECT_EQ(s.type, ZkDb::kPlanar);
        EXPECT_LE(farthestFrom(s.plane, s.points), tol);
        if (!c.standsOut) {
            EXPECT_TRUE(s.plane.normal().isParallelTo(s.normal));
            EXPECT_LE(s.plane.distanceTo(s.location), tol);
        }
    }
}

// Any two-leg fitting (its second leg in any direction of its own coordinates, folded back
// included) placed on any plane out to 1e6: two legs from one point always lie in a plane, and
// the plane answered holds them; a second leg in the definition's XY plane answers the fitting's
// own plane.
RC_GTEST_PROP(FittingPlaneProperty, ThePlaneAnsweredHoldsTwoLegs, ()) {
    const ZkGeVector3d normal = *planeNormal();
    const ZkGeVector3d second = *planeNormal();
    const bool flat = *rc::gen::arbitrary<bool>();
    const double size = *roundOr({1, 10, 250}, between(0.5, 500, true));
    const double rotation = *roundOr({0.0, M_PI / 2, M_PI}, between(-M_PI, M_PI));
    const ZkGePoint3d at(*coordinate(), *coordinate(), *coordinate());
    ZkGeVector3d leg = flat ? ZkGeVector3d(second.x, second.y, 0.0) : second;
    RC_PRE(leg.length() > 0.1);
    leg = leg.normal() * size;
    RC_TAG(flat ? "flat" : "any");
    TestDrawing d;
    const ZkGePoint3d o = ZkGePoint3d::kOrigin;
    const Seen s =
        seenOf(d, "Def", {{o - ZkGeVector3d(size, 0, 0), o}, {o, o + leg}}, at, normal, rotation);
    RC_ASSERT(s.status == Zkad::eOk);
    RC_ASSERT(s.type == ZkDb::kPlanar);
    const double tol = tolAt(at, size) * 10;
    RC_ASSERT(farthestFrom(s.plane, s.points) <= tol);
    if (flat) {
        RC_ASSERT(s.plane.normal().isParallelTo(s.normal));
        RC_ASSERT(s.plane.distanceTo(s.location) <= tol);
    }
}

} // namespace fitting_fittingplane_test
