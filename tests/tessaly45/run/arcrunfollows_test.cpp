// An arc run whose ends follow the connectors they are joined to keeps its start at the start's
// connector and its end at the end's, whichever way it turns about its up direction, wherever it
// stands: a run turning right about its up direction runs the other way round its circle, and
// the arc through its three points must not turn it round.
#include "host/host.h"
#include "support/generated.h"
#include "support/hostdrawing.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace run_arcrunfollows_test {

namespace {

constexpr double kPi = M_PI;

using namespace hostdrawing;

struct Ends {
    ZkGePoint3d start, middle, end;
    double length = 0.0;
};

Ends endsOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    EXPECT_TRUE(run);
    if (!run) return {};
    const TevbImpSegment* imp = run->getImpForRead();
    return {imp->getStartPoint(), imp->getMidPoint(), imp->getEndPoint(), imp->getLength()};
}

std::string text(const ZkGePoint3d& p) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// The arc turning by `turn` (negative: the other way round) about `normal` from `start` round the
// centre, and the up direction of the run drawn on it.
struct ArcCase {
    ZkGePoint3d centre;
    ZkGeVector3d normal, reference, up;
    double radius, turn;
    ZkGeVector3d shiftStart, shiftEnd; // how far the two joined ducts move, in the arc's plane
};

// The arc of `radius` turning by `turn` about `up` (right: the other way round) from the up
// direction's perpendicular, its two joined ducts moving a twentieth of the radius along that
// perpendicular and across it, in the arc's plane.
ArcCase inPlane(const ZkGeVector3d& up, bool right, double radius, double turn,
                const ZkGePoint3d& centre) {
    const ZkGeVector3d u = up.perpVector().normal(), v = up.crossProduct(u).normal();
    const double shift = radius / 20;
    return {centre, right ? -up : up, u, up, radius, turn, u * shift, v * shift};
}

// The arc run joined at its start to the end of one line duct and at its end to the start of
// another, the two moved by their shifts and the arc run's ends then following them (twice, as a
// second close would): where its ends and middle are before and after.
struct Followed {
    Ends before, after, again;
    ZkGePoint3d startConnector, endConnector;
};

Followed follow(const ArcCase& c) {
    HostDrawing d;
    ZkDbDatabase* db = d.db.get();
    auto arc = std::make_unique<ZkGeCircArc3d>(c.centre, c.normal, c.reference, c.radius, 0.0,
                                               std::fabs(c.turn));
    if (c.turn < 0) arc->reverseParam();
    ZkGeInterval range;
    arc->getInterval(range);
    const ZkGePoint3d s = arc->evalPoint(range.lowerBound());
    const ZkGePoint3d e = arc->evalPoint(range.upperBound());
    const ZkGeVector3d ts = arc->firstDeriv(range.lowerBound()).normal();
    const ZkGeVector3d te = arc->firstDeriv(range.upperBound()).normal();
    const double leg = c.radius;
    const ZkDbObjectId a = addDuct(db, std::make_unique<ZkGeLineSeg3d>(s - ts * leg, s), c.up);
    const ZkDbObjectId b = addDuct(db, std::make_unique<ZkGeLineSeg3d>(e, e + te * leg), c.up);
    const ZkDbObjectId bend = addDuct(db, std::move(arc), c.up);
    Followed out;
    out.before = endsOf(bend);
    {
        ZkDbObjectPointer<TevbDbSegment> run(bend, ZkDb::kForWrite);
        EXPECT_EQ(run->setStartConnection(a, 2), Zkad::eOk);
        EXPECT_EQ(run->setEndConnection(b, 1), Zkad::eOk);
    }
    for (const auto& [id, shift] :
         {std::make_pair(a, c.shiftStart), std::make_pair(b, c.shiftEnd)}) {
        ZkDbObjectPointer<ZkDbEntity> moved(id, ZkDb::kForWrite);
        EXPECT_EQ(moved->transformBy(ZkGeMatrix3d::translation(shift)), Zkad::eOk);
    }
    out.startConnector = s + c.shiftStart;
    out.endConnector = e + c.shiftEnd;
    for (Ends* seen : {&out.after, &out.again}) {
        {
            ZkDbObjectPointer<TevbDbSegment> run(bend, ZkDb::kForWrite);
            EXPECT_EQ(run->getImpForWrite()->updateFromConnections(), Zkad::eOk);
        }
        *seen = endsOf(bend);
    }
    return out;
}

// The tolerance of a point of a member of that size that far out.
double tolAt(const ZkGePoint3d& p, double size) {
    return 1e-9 * std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

void expectFollowed(const ArcCase& c, const Followed& f) {
    const double tol = tolAt(c.centre, c.radius) * 10;
    // The reference: the run stands on the arc as drawn, its start where the arc starts.
    ASSERT_LE(f.before.start.distanceTo(f.startConnector - c.shiftStart), tol)
        << text(f.before.start);
    ASSERT_LE(f.before.end.distanceTo(f.endConnector - c.shiftEnd), tol) << text(f.before.end);
    for (const Ends* seen : {&f.after, &f.again}) {
        EXPECT_LE(seen->start.distanceTo(f.startConnector), tol)
            << "start " << text(seen->start) << " where " << text(f.startConnector);
        EXPECT_LE(seen->end.distanceTo(f.endConnector), tol)
            << "end " << text(seen->end) << " where " << text(f.endConnector);
    }
    // The new arc runs through the old middle, on the side the old arc bulged to.
    EXPECT_LE(f.after.middle.distanceTo(f.before.middle), c.radius)
        << text(f.after.middle) << " where " << text(f.before.middle);
    EXPECT_NEAR(f.again.length, f.after.length, tol);
}

} // namespace

// Quarter and third turns both ways about the up direction (a run turning right is a reversed
// arc), up along +Z and -Z and across a wall, at the origin, at (5000, 3000, 0) and a million out.
TEST(ArcRunFollows, TheEndsStayOnTheirOwnConnectorsWhicheverWayTheArcTurns) {
    const ZkGeVector3d z = ZkGeVector3d::kZAxis, x = ZkGeVector3d::kXAxis, y = ZkGeVector3d::kYAxis;
    struct Row {
        const char* name;
        ArcCase c;
    } rows[] = {
        {"left about +Z", {{0, 0, 0}, z, x, z, 10, kPi / 2, {0.5, -0.25, 0}, {-0.5, 0.5, 0}}},
        {"right about +Z", {{0, 0, 0}, -z, x, z, 10, kPi / 2, {0.5, -0.25, 0}, {-0.5, 0.5, 0}}},
        {"left about -Z", {{5000, 3000, 0}, -z, x, -z, 10, kPi / 3, {1, 0, 0}, {0, 1, 0}}},
        {"right about -Z", {{5000, 3000, 0}, z, x, -z, 10, kPi / 3, {1, 0, 0}, {0, 1, 0}}},
        {"right about +Z, a million out",
         {{1e6, -2e6, 7}, -z, y, z, 25, kPi / 2, {0, 0.5, 0}, {0.5, 0, 0}}},
        {"right across a wall", {{5000, 3000, 0}, -x, y, x, 10, kPi / 2, {0, 0.5, 0.5}, {0, 0, 1}}},
        {"right, reversed and drawn backwards",
         {{5000, 3000, 0}, z, x, -z, 10, -kPi / 2, {1, 0, 0}, {0, 1, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        expectFollowed(r.c, follow(r.c));
    }
}

// Arcs of about a unit's radius in slanting planes half a million and a million out, where the
// points the arc is laid through carry rounding of some 1e-10 in each coordinate.
TEST(ArcRunFollows, TheEndsStayOnTheirOwnConnectorsFarOutOnASmallArc) {
    struct Row {
        const char* name;
        ArcCase c;
    } rows[] = {
        {"right, radius 1, half a million out",
         inPlane({-0.48336050496315164, 0.77466794597879318, 0.40774035330681263}, true, 1.0,
                 2.2142764562954449,
                 {-478310.95010042191, 659103.31346094608, 190437.71736323833})},
        {"left, radius 0.51, a million out",
         inPlane({-0.59124298730866598, -0.76978322197864357, -0.24055253297045806}, false,
                 0.50760803913926045, kPi / 3, {-1e6, -1e6, -1e6})},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        expectFollowed(r.c, follow(r.c));
    }
}

// A short straight run on a slanting line between two joined ducts, the ducts moved along the
// line and its ends then following them, at the origin and far out: the direction between the
// far ends carries the rounding of their coordinates, and the run keeps its up direction.
TEST(ArcRunFollows, AStraightRunFollowingItsConnectorsFarOutKeepsItsUpDirection) {
    const ZkGeVector3d along(0.36, 0.48, 0.8), up(0.8, -0.6, 0.0);
    for (const ZkGePoint3d at :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(1e6, -7e5, 3e5), ZkGePoint3d(-3e6, 2e6, 10)}) {
        SCOPED_TRACE(text(at));
        HostDrawing d;
        ZkDbDatabase* db = d.db.get();
        const ZkGePoint3d s = at, e = at + along * 0.5;
        const ZkDbObjectId a = addDuct(db, std::make_unique<ZkGeLineSeg3d>(s - along, s), up);
        const ZkDbObjectId b = addDuct(db, std::make_unique<ZkGeLineSeg3d>(e, e + along), up);
        const ZkDbObjectId run = addDuct(db, std::make_unique<ZkGeLineSeg3d>(s, e), up);
        {
            ZkDbObjectPointer<TevbDbSegment> open(run, ZkDb::kForWrite);
            ASSERT_NEAR(open->getImpForRead()->normal().dotProduct(up), 1.0, 1e-12);
            EXPECT_EQ(open->setStartConnection(a, 2), Zkad::eOk);
            EXPECT_EQ(open->setEndConnection(b, 1), Zkad::eOk);
        }
        for (const auto& [id, shift] :
             {std::make_pair(a, along * -0.25), std::make_pair(b, along * 0.5)}) {
            ZkDbObjectPointer<ZkDbEntity> moved(id, ZkDb::kForWrite);
            EXPECT_EQ(moved->transformBy(ZkGeMatrix3d::translation(shift)), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSegment> open(run, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForWrite()->updateFromConnections(), Zkad::eOk);
        const TevbImpSegment* imp = open->getImpForRead();
        EXPECT_NEAR(imp->getLength(), 1.25, tolAt(at, 1.0));
        EXPECT_NEAR(imp->normal().dotProduct(up), 1.0, 1e-9);
    }
}

// Any arc in any plane, turning either way about its run's up direction, out to 1e6: the ends
// follow their own connectors.
RC_GTEST_PROP(ArcRunFollowsProperty, TheEndsStayOnTheirOwnConnectorsWherever, ()) {
    const ZkGeVector3d normal = *planeNormal();
    const bool right = *rc::gen::arbitrary<bool>();
    const double radius = *roundOr({1, 10, 250}, between(0.5, 500, true));
    const double turn = *roundOr({kPi / 2, kPi, kPi / 3}, between(0.2, 1.8 * kPi));
    const ZkGePoint3d centre(*coordinate(), *coordinate(), *coordinate());
    const ArcCase c = inPlane(normal, right, radius, turn, centre);
    const ZkGeVector3d u = c.reference;
    RC_TAG(right ? "right" : "left");
    const Followed f = follow(c);
    const double tol = tolAt(centre, radius) * 10;
    RC_ASSERT(f.before.start.distanceTo(centre + u * radius) <= tol);
    RC_ASSERT(f.after.start.distanceTo(f.startConnector) <= tol);
    RC_ASSERT(f.after.end.distanceTo(f.endConnector) <= tol);
    RC_ASSERT(f.again.start.distanceTo(f.startConnector) <= tol);
    RC_ASSERT(f.again.end.distanceTo(f.endConnector) <= tol);
}

} // namespace run_arcrunfollows_test
