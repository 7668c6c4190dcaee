// The plane a run answers to the host: the plane its path lies in, wherever the run stands and
// however its path is turned in the run's own coordinates.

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
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

namespace run_runplane_test {

namespace {

constexpr double kPi = M_PI;

using namespace hostdrawing;

// How the run's path is turned in the run's own coordinates after it is drawn: not at all, an
// arc's normal or a line's direction set to a vector of the run's own coordinates.
enum class Turn { None, ArcNormal, LineDirection };

struct Seen {
    ZkGePoint3d start, middle, end, location;
    ZkGeVector3d normal; // the run's own normal
    ZkGePlane plane;
    ZkDb::Planarity type = ZkDb::kNonPlanar;
    Zkad::ErrorStatus status = Zkad::eInvalidInput;
};

// The run's path points, its own location and normal, and the plane it answers; the turn (when
// asked) given in the run's own coordinates first.
Seen seenOf(ZkDbDatabase* db, std::unique_ptr<ZkGeCurve3d> path, const ZkGeVector3d& up, Turn turn,
            const ZkGeVector3d& own) {
    const ZkDbObjectId id = addPipe(db, std::move(path), up);
    if (turn != Turn::None) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        EXPECT_TRUE(run);
        if (run) {
            const Zkad::ErrorStatus es =
                turn == Turn::ArcNormal ? run->setPathNormal(own) : run->setPathDirection(own);
            EXPECT_EQ(es, Zkad::eOk);
        }
    }
    Seen seen;
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    EXPECT_TRUE(run);
    if (!run) return seen;
    const TevbImpSegment* imp = run->getImpForRead();
    seen.start = imp->getStartPoint();
    seen.middle = imp->getMidPoint();
    seen.end = imp->getEndPoint();
    seen.location = imp->location();
    seen.normal = imp->normal();
    seen.status = run->getPlane(seen.plane, seen.type);
    return seen;
}

double tolAt(const ZkGePoint3d& p, double size) {
    return 1e-9 * std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
}

std::string text(const ZkGePoint3d& p) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// The farthest of the path's three points from the run's own plane (through its location across
// its normal): what the answer is compared against.
double standOut(const Seen& s) {
    const ZkGePlane own(s.location, s.normal.normal());
    return std::max({own.distanceTo(s.start), own.distanceTo(s.middle), own.distanceTo(s.end)});
}

std::unique_ptr<ZkGeCurve3d> arcAt(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                                   double radius, double turn) {
    return std::make_unique<ZkGeCircArc3d>(centre, normal, normal.perpVector().normal(), radius,
                                           0.0, turn);
}

} // namespace

// The plane holds the path: runs drawn on lines and arcs (one turning right) far out and on a
// slant answer the run's own plane, and a path turned in the run's own coordinates afterwards
// (an arc stood upright under an unturned run, a line made a riser) answers a plane it lies in,
// where the run's own plane would leave its middle or end 5 to 10 off.
TEST(TevbDbSegment, ThePlaneItAnswersHoldsItsPathWhereverItStands) {
    HostDrawing d;
    ZkDbDatabase* db = d.db.get();
    const ZkGePoint3d far(5000, 3000, 0), farther(1e6, 3000, 0);
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> path;
        ZkGeVector3d up;
        Turn turn;
        ZkGeVector3d own;
        bool standsOut;
    };
    Case cases[] = {
        {"line far out",
         std::make_unique<ZkGeLineSeg3d>(far, far + ZkGeVector3d(10, 0, 0)),
         ZkGeVector3d::kZAxis,
         Turn::None,
         {},
         false},
        {"line facing down",
         std::make_unique<ZkGeLineSeg3d>(farther, farther + ZkGeVector3d(6, 8, 0)),
         -ZkGeVector3d::kZAxis,
         Turn::None,
         {},
         false},
        {"arc turning right",
         arcAt(farther, -ZkGeVector3d::kZAxis, 10, kPi / 2),
         ZkGeVector3d::kZAxis,
         Turn::None,
         {},
         false},
        {"arc on a slant",
         arcAt(far, ZkGeVector3d(0, 0.6, 0.8), 10, 2.0),
         ZkGeVector3d(0, 0.6, 0.8),
         Turn::None,
         {},
         false},
        // An arc run's own path starts from its centre along +Y: a normal along +X stands the
        // arc upright across the run's plane.
        {"arc stood upright", arcAt(far, ZkGeVector3d::kZAxis, 10, kPi / 2), ZkGeVector3d::kZAxis,
         Turn::ArcNormal, ZkGeVector3d::kXAxis, true},
        {"arc stood upright far out", arcAt(farther, -ZkGeVector3d::kZAxis, 10, kPi / 2),
         ZkGeVector3d::kZAxis, Turn::ArcNormal, ZkGeVector3d::kXAxis, true},
        {"line made a riser", std::make_unique<ZkGeLineSeg3d>(far, far + ZkGeVector3d(10, 0, 0)),
         ZkGeVector3d::kZAxis, Turn::LineDirection, ZkGeVector3d::kZAxis, true},
        {"line lifted on a slant",
         std::make_unique<ZkGeLineSeg3d>(farther, farther + ZkGeVector3d(10, 0, 0)),
         ZkGeVector3d::kZAxis, Turn::LineDirection, ZkGeVector3d(0.6, 0, 0.8), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen s = seenOf(db, std::move(c.path), c.up, c.turn, c.own);
        const double tol = tolAt(s.location, 10) * 10;
        // The reference: the path stands out of the run's own plane exactly when it was turned.
        if (c.standsOut)
            ASSERT_GT(standOut(s), 5.0) << text(s.middle);
        else
            ASSERT_LE(standOut(s), tol) << text(s.middle);
        ASSERT_EQ(s.status, Zkad::eOk);
        EXPECT_EQ(s.type, ZkDb::kPlanar);
        for (const ZkGePoint3d& p : {s.start, s.middle, s.end})
            EXPECT_LE(s.plane.distanceTo(p), tol) << text(p);
        if (!c.standsOut) {
            // Where the path lies in it, the run's own plane is the answer.
            EXPECT_TRUE(s.plane.normal().isParallelTo(s.normal));
            EXPECT_LE(s.plane.distanceTo(s.location), tol);
        }
    }
}

// Any run drawn on a line or an arc turning either way in any plane out to 1e6, its path then
// perhaps turned in the run's own coordinates: the plane answered holds the path's ends and
// middle, and is the run's own plane for a path as drawn.
RC_GTEST_PROP(RunPlaneProperty, ThePlaneAnsweredHoldsThePath, ()) {
    const ZkGeVector3d normal = *planeNormal();
    const bool isArc = *rc::gen::arbitrary<bool>();
    const bool right = *rc::gen::arbitrary<bool>();
    const bool turned = *rc::gen::arbitrary<bool>();
    const double size = *roundOr({1, 10, 250}, between(0.5, 500, true));
    const double sweep = *roundOr({kPi / 2, kPi, kPi / 3}, between(0.2, 1.8 * kPi));
    const ZkGePoint3d at(*coordinate(), *coordinate(), *coordinate());
    const ZkGeVector3d own = *planeNormal();
    RC_TAG(isArc ? (right ? "arc right" : "arc left") : "line", turned ? "turned" : "as drawn");
    HostDrawing d;
    std::unique_ptr<ZkGeCurve3d> path;
    if (isArc) {
        path = arcAt(at, right ? -normal : normal, size, sweep);
    } else {
        const ZkGeVector3d along = normal.perpVector().normal();
        path = std::make_unique<ZkGeLineSeg3d>(at, at + along * size);
    }
    Turn turn = Turn::None;
    ZkGeVector3d ownTurn = own;
    if (turned) {
        turn = isArc ? Turn::ArcNormal : Turn::LineDirection;
        // An arc's normal must stand across its own start direction (+Y of an arc run).
        if (isArc) {
            ownTurn = ZkGeVector3d(own.x, 0.0, own.z);
            RC_PRE(ownTurn.length() > 0.1);
            ownTurn.normalize();
        }
    }
    const Seen s = seenOf(d.db.get(), std::move(path), normal, turn, ownTurn);
    RC_ASSERT(s.status == Zkad::eOk);
    RC_ASSERT(s.type == ZkDb::kPlanar);
    const double tol = tolAt(at, size) * 10;
    for (const ZkGePoint3d& p : {s.start, s.middle, s.end})
        RC_ASSERT(s.plane.distanceTo(p) <= tol);
    if (!turned) {
        // As drawn, the path lies in the run's own plane.
        RC_ASSERT(standOut(s) <= tol);
        RC_ASSERT(s.plane.normal().isParallelTo(s.normal));
        RC_ASSERT(s.plane.distanceTo(s.location) <= tol);
    }
}

} // namespace run_runplane_test
