// An anchored entity on an arc does not drift: evaluated again, touched in place, moved along
// the arc and moved back, it stands where its anchor puts it, on arcs turning either way.

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/anchor/reanchor.h"

#include "support/anchoring.h"
#include "support/drawing.h"
#include "support/linefittings.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>
#include <sstream>
#include <string>

namespace anchor_anchordrift_test {

namespace {

using namespace anchoring;

struct Position {
    int32_t measureFrom = 0;
    double distance = 0.0;
};

Position positionOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToCurve> a(entity->getAnchorId(), ZkDb::kForRead);
    const TevAnchorCurvePosition& p = a->getImpForRead()->position();
    return {p.getMeasureFrom(), p.getDistance()};
}

std::string describe(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(10);
    const ZkGePoint3d o = m.getCsOrigin();
    const ZkGeVector3d x = m.getCsXAxis().normal();
    out << "origin (" << o.x << ", " << o.y << ", " << o.z << ") x (" << x.x << ", " << x.y << ", "
        << x.z << ")";
    return out.str();
}

// Has the host evaluate the anchors on the arc again: the arc is touched (its radius set as it
// is).
void touchArc(const ZkDbObjectId& arc) {
    ZkDbObjectPointer<ZkDbArc> open(arc, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->setRadius(open->radius()), Zkad::eOk);
}

// How far round an arc an entity reaches, in radians from the arc's start, the least and the
// most of the corners of its box (an end before the start is negative).
std::pair<double, double> reachAround(const ZkDbObjectId& arc, const ZkDbObjectId& entity) {
    ZkDbObjectPointer<ZkDbArc> open(arc, ZkDb::kForRead);
    ZkGePoint3d start;
    EXPECT_EQ(open->getStartPoint(start), Zkad::eOk);
    const ZkGePoint3d centre = open->center();
    const ZkGeVector3d normal = open->normal().normal();
    ZkDbExtents box;
    {
        ZkDbObjectPointer<TevDbEntity> e(entity, ZkDb::kForRead);
        EXPECT_EQ(e->getGeomExtents(box), Zkad::eOk);
    }
    double least = 10.0, most = -10.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d lo = box.minPoint, hi = box.maxPoint;
        const ZkGePoint3d p(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y,
                            corner & 4 ? hi.z : lo.z);
        ZkGeVector3d v = p - centre;
        v -= normal * v.dotProduct(normal);
        double angle = (start - centre).angleTo(v, normal);
        if (angle > 1.5 * M_PI) angle -= 2 * M_PI;
        least = std::min(least, angle);
        most = std::max(most, angle);
    }
    return {least, most};
}

} // namespace

// A 2-wide entity anchored by its end edge on an arc of radius 5 stands where its anchor put it
// at every further evaluation, and slid along the arc (turned about its centre) it lands turned
// with it; a 6-wide one touched in place keeps its distance.
TEST(TevbAnchorOnAnArc, AnEntityAnchoredByItsEndEdgeStaysAtEveryEvaluationAndSlidesExactly) {
    for (const double width : {2.0, 6.0}) {
        SCOPED_TRACE(width);
        TestDrawing d;
        const ZkDbObjectId arc = d.appendToModelSpace(
            new ZkDbArc(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, 5.0, 0.0, M_PI));
        const ZkDbObjectId bar = addBar(d, {0, 20, 0}, width);
        ASSERT_EQ(anchor(bar, arc, {0, 2, 9.0}), Zkad::eOk);
        const ZkGeMatrix3d placed = ecsOf(bar);
        // The reference: placed on the arc (its origin 5 from the centre), not where it stood.
        ASSERT_NEAR(placed.getCsOrigin().distanceTo(ZkGePoint3d(0, 0, 0)), 5.0, 1e-9);
        for (int again = 1; again <= 2; ++again) {
            SCOPED_TRACE(again);
            touchArc(arc);
            EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-9)
                << describe(ecsOf(bar)) << " where " << describe(placed);
            EXPECT_NEAR(positionOf(bar).distance, 9.0, 1e-9);
        }
        // Touched in place.
        transformEntity(bar, ZkGeMatrix3d());
        EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-9)
            << describe(ecsOf(bar)) << " where " << describe(placed);
        EXPECT_NEAR(positionOf(bar).distance, 9.0, 1e-9);
        // Slid along the arc: turned 0.3 about its centre, it lands as turned.
        const ZkGeMatrix3d slide = ZkGeMatrix3d::rotation(0.3, ZkGeVector3d::kZAxis);
        transformEntity(bar, slide);
        EXPECT_LT(frameDifference(ecsOf(bar), slide * placed, 10.0), 1e-9)
            << describe(ecsOf(bar)) << " where " << describe(slide * placed);
    }
}

namespace {

struct AnchorHooks {
    AnchorHooks() { tevbInstallRunAnchorHooks(); }
    ~AnchorHooks() { tevbUninstallRunAnchorHooks(); }
};

ZkDbObjectId referenceOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorEntToCurve> a(entity->getAnchorId(), ZkDb::kForRead);
    return a ? a->getReferenceId() : ZkDbObjectId();
}

} // namespace

// A run along a quarter arc of radius 10 turning left or right, broken a sixth of the way
// along: an entity anchored to it (to the curve or to the member), turned or flipped, hangs on
// the piece that carries it, standing as it stood. It came back upside down (its angles derived
// again from the chord and from the run's X axis), turned 0.4 it swung from 135.8 to 89.6
// degrees, and flipped it stood 0.040 off the arc, on no piece, and lost its anchor.
TEST(TevbReanchorOnAnArc, AnAnchoredEntityKeepsItsPlaceAndTurnsWhenTheRunIsBroken) {
    const struct Case {
        const char* name;
        bool member;
        double zRotation;
        bool flipX, flipY;
        double normal; // the arc's normal along Z: +1 turning left, -1 right
    } cases[] = {
        {"on the curve", false, 0.0, false, false, 1},
        {"on the curve turned 0.4", false, 0.4, false, false, 1},
        {"on the curve flipped in X", false, 0.0, true, false, 1},
        {"on the curve flipped in Y", false, 0.0, false, true, 1},
        {"on the curve turned right", false, 0.4, false, false, -1},
        {"on the curve flipped, turning right", false, 0.0, true, false, -1},
        {"on the member", true, 0.0, false, false, 1},
        {"on the member flipped in X", true, 0.0, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnchorHooks hooks;
        TestDrawing d;
        const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
        const ZkGeVector3d normal(0, 0, c.normal);
        {
            ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
            ASSERT_EQ(run->rebuildOnCurve(std::make_unique<ZkGeCircArc3d>(
                                              ZkGePoint3d::kOrigin, normal, ZkGeVector3d::kXAxis,
                                              10.0, 0.0, M_PI / 2),
                                          ZkGeVector3d::kZAxis),
                      Zkad::eOk);
        }
        const ZkDbObjectId bar = addBar(d, {20, 20, 0}, 2.0);
        const Anchoring a{0, 0, 10.0 * M_PI / 3, c.zRotation, c.flipX, c.flipY};
        ASSERT_EQ(c.member ? anchor<TevbDbAnchorEntToBSMember>(bar, duct, a) : anchor(bar, duct, a),
                  Zkad::eOk);
        const ZkGeMatrix3d before = ecsOf(bar);
        ZkDbObjectId piece;
        {
            ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
            ZkGePoint3d at(10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6) * c.normal, 0);
            ASSERT_EQ(run->breakAtPoint(at, piece), Zkad::eOk);
        }
        ASSERT_FALSE(piece.isNull());
        EXPECT_EQ(referenceOf(bar), piece);
        EXPECT_LT(frameDifference(ecsOf(bar), before, 10.0), 1e-9)
            << describe(ecsOf(bar)) << " where " << describe(before);
        EXPECT_TRUE(ecsOf(bar).getCsZAxis().normal().isEqualTo(before.getCsZAxis().normal()));
        // And it follows the piece it hangs on.
        {
            ZkDbObjectPointer<TevDbEntity> run(piece, ZkDb::kForWrite);
            ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 2))),
                      Zkad::eOk);
        }
        EXPECT_NEAR(ecsOf(bar).getCsOrigin().z, before.getCsOrigin().z + 2.0, 1e-9);
    }
}

// Nothing changes what should not: an entity anchored to an arc (turning either way, anywhere
// out to a million units, of round and random radii), by its origin or either edge, from
// either end, turned or flipped, stands where its anchor placed it when the arc is evaluated
// again and when it is touched in place, and slid along the arc and back it returns there.
RC_GTEST_PROP(TevbAnchorOnAnArc, AnAnchoredEntityDoesNotDrift, ()) {
    const double radius =
        *rc::gen::oneOf(rc::gen::element(2.0, 5.0, 10.0),
                        rc::gen::map(rc::gen::inRange(100, 2000), [](int v) { return v / 100.0; }));
    const double turn = *rc::gen::element(1.0, -1.0);
    auto coordinate = [] {
        return *rc::gen::oneOf(
            rc::gen::element(0.0, 300.0, 1e6, -7e5),
            rc::gen::map(rc::gen::inRange(-1000000, 1000000), [](int v) { return v * 1.0; }));
    };
    const ZkGePoint3d centre(coordinate(), coordinate(), coordinate());
    const double width =
        *rc::gen::oneOf(rc::gen::element(1.0, 2.0, 6.0),
                        rc::gen::map(rc::gen::inRange(20, 800), [](int v) { return v / 100.0; }));
    RC_PRE(width < 1.5 * radius);
    const double sweep = M_PI;
    const double length = radius * sweep;
    RC_PRE(length > 4.0 * width);
    Anchoring a;
    a.referencePoint = *rc::gen::inRange(0, 3);
    a.measureFrom = *rc::gen::inRange(0, 2);
    const double along =
        *rc::gen::oneOf(rc::gen::element(0.5, 0.4),
                        rc::gen::map(rc::gen::inRange(30, 70), [](int v) { return v / 100.0; }));
    a.distance = a.measureFrom == 0 ? along * length : (along - 1.0) * length;
    a.zRotation = *rc::gen::element(0.0, 0.4, M_PI / 2);
    a.flipX = *rc::gen::arbitrary<bool>();
    a.flipY = *rc::gen::arbitrary<bool>();
    RC_TAG(a.referencePoint, a.flipX);

    TestDrawing d;
    const ZkGeVector3d normal(0, 0, turn);
    const ZkDbObjectId arc = d.appendToModelSpace(new ZkDbArc(centre, normal, radius, 0.0, sweep));
    const ZkDbObjectId bar = addBar(d, centre + ZkGeVector3d(0, 0, 3 * radius), width);
    RC_ASSERT(anchor(bar, arc, a) == Zkad::eOk);
    const ZkGeMatrix3d placed = ecsOf(bar);
    const double size = std::max(radius, width);
    const double tolerance = 1e-9 * size + 1e-15 * centre.asVector().length() * 64;
    auto stays = [&](const ZkGeMatrix3d& expected, const char* what) {
        const ZkGeMatrix3d now = ecsOf(bar);
        if (frameDifference(now, expected, size) > tolerance)
            RC_FAIL(std::string(what) + ": " + describe(now) + " where " + describe(expected) +
                    " (reference point " + std::to_string(a.referencePoint) + ", from " +
                    std::to_string(a.measureFrom) + ", distance " + std::to_string(a.distance) +
                    ", z turn " + std::to_string(a.zRotation) + ", flips " +
                    std::to_string(a.flipX) + std::to_string(a.flipY) + ", width " +
                    std::to_string(width) + ")");
    };
    touchArc(arc);
    stays(placed, "evaluated again");
    touchArc(arc);
    stays(placed, "evaluated a third time");
    transformEntity(bar, ZkGeMatrix3d());
    stays(placed, "touched in place");
    const double slide = *rc::gen::element(0.3, -0.3, 0.1);
    // Slid, the bar still lies on the arc as the anchor measures it (unflipped: a flip in X
    // carries the bar a width across its start edge): an edge slid past an end of the arc is
    // placed by the rules for an entity beyond the curve, not turned with the slide.
    Anchoring unflipped = a;
    unflipped.flipX = false;
    const ZkDbObjectId twin = addBar(d, centre + ZkGeVector3d(0, 0, 3 * radius), width);
    RC_ASSERT(anchor(twin, arc, unflipped) == Zkad::eOk);
    const std::pair<double, double> reach = reachAround(arc, twin);
    RC_PRE(reach.first + slide > 1e-6 && reach.second + slide < sweep - 1e-6);
    const ZkGeVector3d c = centre.asVector();
    auto about = [&](double angle) {
        return ZkGeMatrix3d::translation(c) * ZkGeMatrix3d::rotation(angle, normal) *
               ZkGeMatrix3d::translation(-c);
    };
    transformEntity(bar, about(slide));
    transformEntity(bar, about(-slide));
    stays(placed, "slid along the arc and back");
}

// An entity flipped in X, slid along the arc toward its start and back, lands turned with the
// slide and then where it stood: its flipped origin lies past the arc's start while the entity
// lies on the arc, and measured from there it landed 0.47 (end edge), 1.29 (end edge, turned
// 0.4) and 6.3 (origin, on a tight arc) beside its place.
TEST(TevbAnchorOnAnArc, AnEntityFlippedInXSlidesTowardTheStartAndBack) {
    const struct Case {
        ZkGePoint3d centre;
        double radius, width;
        int32_t referencePoint;
        double distance, zRotation;
    } cases[] = {
        {{0, 0, 0}, 10, 6, 2, 4 * M_PI, 0.0},
        {{300, 0, -1e6}, 10, 6, 2, 9.600707, 0.4},
        {{-1e6, 300, -1e6}, 10, 6, 2, 4 * M_PI, 0.0},
        {{0, 0, 0}, 1.44, 1.1, 0, 1.357168, 0.0},
    };
    for (const Case& c : cases)
        for (const double turn : {1.0, -1.0}) {
            SCOPED_TRACE(std::to_string(c.radius) + " " + std::to_string(c.referencePoint) +
                         " turning " + std::to_string(turn));
            TestDrawing d;
            const ZkGeVector3d normal(0, 0, turn);
            const ZkDbObjectId arc =
                d.appendToModelSpace(new ZkDbArc(c.centre, normal, c.radius, 0.0, M_PI));
            const ZkDbObjectId bar =
                addBar(d, c.centre + ZkGeVector3d(0, 0, 3 * c.radius), c.width);
            Anchoring a;
            a.referencePoint = c.referencePoint;
            a.distance = c.distance;
            a.zRotation = c.zRotation;
            a.flipX = true;
            ASSERT_EQ(anchor(bar, arc, a), Zkad::eOk);
            const ZkGeMatrix3d placed = ecsOf(bar);
            const ZkGeVector3d centre = c.centre.asVector();
            auto about = [&](double angle) {
                return ZkGeMatrix3d::translation(centre) * ZkGeMatrix3d::rotation(angle, normal) *
                       ZkGeMatrix3d::translation(-centre);
            };
            transformEntity(bar, about(-0.3));
            EXPECT_LT(frameDifference(ecsOf(bar), about(-0.3) * placed, 10.0), 1e-8)
                << describe(ecsOf(bar)) << " where " << describe(about(-0.3) * placed);
            transformEntity(bar, about(0.3));
            EXPECT_LT(frameDifference(ecsOf(bar), placed, 10.0), 1e-8)
                << describe(ecsOf(bar)) << " where " << describe(placed);
            EXPECT_NEAR(positionOf(bar).distance, c.distance, 1e-8);
        }
}

// A bar 3.16 wide flipped in X, anchored by its end edge 0.3 of the way along a half arc of
// radius 5, about the origin and about (300, -7e5, 300): slid 0.29 toward the start (its start
// end 0.0003 short of the arc's start) and back it returns where it stood; slid 0.3 its start
// end would pass the arc's start, and it stands along the arc's start tangent at its end edge's
// place, there at every evaluation (it came back 2.2e-7 beside its place from there, about the
// origin as far out).
TEST(TevbAnchorOnAnArc, AFlippedBarSlidToTheArcsStartAndPastIt) {
    for (const ZkGePoint3d& centre : {ZkGePoint3d(0, 0, 0), ZkGePoint3d(300, -7e5, 300)}) {
        SCOPED_TRACE(centre.y);
        const double radius = 5.0, width = 3.16;
        TestDrawing d;
        const ZkDbObjectId arc =
            d.appendToModelSpace(new ZkDbArc(centre, ZkGeVector3d::kZAxis, radius, 0.0, M_PI));
        const ZkDbObjectId bar = addBar(d, centre + ZkGeVector3d(0, 0, 3 * radius), width);
        Anchoring a;
        a.referencePoint = 2;
        a.distance = 0.3 * M_PI * radius;
        a.flipX = true;
        ASSERT_EQ(anchor(bar, arc, a), Zkad::eOk);
        const ZkGeMatrix3d placed = ecsOf(bar);
        const double tolerance = 1e-9 * radius + 64e-15 * centre.asVector().length();
        const ZkGeVector3d c = centre.asVector();
        auto about = [&](double angle) {
            return ZkGeMatrix3d::translation(c) *
                   ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis) *
                   ZkGeMatrix3d::translation(-c);
        };
        // The reference: slid 0.29 the bar unflipped would lie on the arc, 0.3 it would not.
        Anchoring unflipped = a;
        unflipped.flipX = false;
        const ZkDbObjectId twin = addBar(d, centre + ZkGeVector3d(0, 0, 3 * radius), width);
        ASSERT_EQ(anchor(twin, arc, unflipped), Zkad::eOk);
        const std::pair<double, double> reach = reachAround(arc, twin);
        ASSERT_GT(reach.first - 0.29, 0.0);
        ASSERT_LT(reach.first - 0.3, 0.0);
        transformEntity(bar, about(-0.29));
        EXPECT_LT(frameDifference(ecsOf(bar), about(-0.29) * placed, radius), tolerance)
            << describe(ecsOf(bar)) << " where " << describe(about(-0.29) * placed);
        transformEntity(bar, about(0.29));
        EXPECT_LT(frameDifference(ecsOf(bar), placed, radius), tolerance)
            << describe(ecsOf(bar)) << " where " << describe(placed);
        transformEntity(bar, about(-0.3));
        const ZkGeMatrix3d slid = ecsOf(bar);
        // Flipped, the bar's X runs against the arc's start tangent (0, 1, 0).
        EXPECT_LT((slid.getCsXAxis().normal() - ZkGeVector3d(0, -1, 0)).length(), 1e-12)
            << describe(slid);
        touchArc(arc);
        EXPECT_LT(frameDifference(ecsOf(bar), slid, radius), tolerance)
            << describe(ecsOf(bar)) << " where " << describe(slid);
        transformEntity(bar, ZkGeMatrix3d());
        EXPECT_LT(frameDifference(ecsOf(bar), slid, radius), tolerance)
            << describe(ecsOf(bar)) << " where " << describe(slid);
    }
}

namespace {

enum class Hung { kCurve, kMember, kFitting };

// The reference of an entity's anchor, whatever its kind; null without one.
ZkDbObjectId anyReferenceOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevDbAnchorToRef> a(entity->getAnchorId(), ZkDb::kForRead);
    return a ? a->getRefId() : ZkDbObjectId();
}

Zkad::ErrorStatus hang(Hung kind, const ZkDbObjectId& bar, const ZkDbObjectId& run,
                       const Anchoring& a) {
    if (kind == Hung::kMember) return anchor<TevbDbAnchorEntToBSMember>(bar, run, a);
    if (kind == Hung::kFitting) return anchor<TevbDbAnchorFittingToCurve>(bar, run, a);
    return anchor<TevbDbAnchorEntToCurve>(bar, run, a);
}

// A duct along a quarter arc of radius 10 about centre turning left, or along the line from
// centre 15.7 along X.
ZkDbObjectId addRun(TestDrawing& d, const ZkGePoint3d& centre, bool arc) {
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
    std::unique_ptr<ZkGeCurve3d> path;
    if (arc)
        path = std::make_unique<ZkGeCircArc3d>(centre, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                               10.0, 0.0, M_PI / 2);
    else
        path = std::make_unique<ZkGeLineSeg3d>(centre, centre + ZkGeVector3d(5 * M_PI, 0, 0));
    EXPECT_EQ(run->rebuildOnCurve(std::move(path), ZkGeVector3d::kZAxis), Zkad::eOk);
    return duct;
}

// The point a third of the way along the run of addRun.
ZkGePoint3d aThirdAlong(const ZkGePoint3d& centre, bool arc) {
    if (arc) return centre + ZkGeVector3d(10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6), 0);
    return centre + ZkGeVector3d(5 * M_PI / 3, 0, 0);
}

} // namespace

// A duct along a quarter arc of radius 10 or a line as long, at the origin, at (1e6, -7e5, 300)
// and at (1e7, -1e7, 300), broken a third of the way along: each of seven entities anchored to
// it (to the curve, flipped or not, to the member, and fittings to the curve, flipped and turned)
// hangs on the piece that carries it and stands as it stood. Far out 3 of 5 entities on the
// curve lost their anchor (5 of 7 with the fitting and member anchors beside them; at 1e7 2 to
// 5 of 5), and a fitting flipped in X came back facing the other way at every placement.
TEST(TevbReanchorOnAnArc, FarFromTheOriginEveryAnchoredEntityHangsOnThePieceThatCarriesIt) {
    const struct Entity {
        const char* name;
        Hung kind;
        double distance, zRotation;
        bool flipX;
    } entities[] = {
        {"on the curve before the break", Hung::kCurve, 2.0, 0.0, false},
        {"on the curve", Hung::kCurve, 9.0, 0.0, false},
        {"on the curve turned 0.4", Hung::kCurve, 11.0, 0.4, false},
        {"on the curve flipped in X", Hung::kCurve, 13.0, 0.0, true},
        {"on the member", Hung::kMember, 10.0, 0.0, false},
        {"a fitting flipped in X", Hung::kFitting, 8.0, 0.0, true},
        {"a fitting turned 0.4 flipped in X", Hung::kFitting, 12.0, 0.4, true},
    };
    for (const bool arc : {true, false}) {
        for (const ZkGePoint3d& centre :
             {ZkGePoint3d(0, 0, 0), ZkGePoint3d(1e6, -7e5, 300), ZkGePoint3d(1e7, -1e7, 300)}) {
            SCOPED_TRACE(::testing::Message() << (arc ? "arc" : "line") << " at (" << centre.x
                                              << ", " << centre.y << ", " << centre.z << ")");
            AnchorHooks hooks;
            TestDrawing d;
            const ZkDbObjectId duct = addRun(d, centre, arc);
            std::vector<ZkDbObjectId> bars;
            std::vector<ZkGeMatrix3d> before;
            for (const Entity& e : entities) {
                bars.push_back(addBar(d, centre + ZkGeVector3d(20, 20, 0), 2.0));
                Anchoring a;
                a.distance = e.distance;
                a.zRotation = e.zRotation;
                a.flipX = e.flipX;
                ASSERT_EQ(hang(e.kind, bars.back(), duct, a), Zkad::eOk);
                before.push_back(ecsOf(bars.back()));
                // The reference: placed on the run, not where it was added.
                ASSERT_GT(before.back().getCsOrigin().distanceTo(centre + ZkGeVector3d(20, 20, 0)),
                          1.0);
            }
            ZkDbObjectId piece;
            {
                ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
                ASSERT_EQ(run->breakAtPoint(aThirdAlong(centre, arc), piece), Zkad::eOk);
            }
            ASSERT_FALSE(piece.isNull());
            const double tolerance = 1e-9 * 10 + 64e-15 * centre.asVector().length();
            for (size_t i = 0; i < bars.size(); ++i) {
                SCOPED_TRACE(entities[i].name);
                EXPECT_EQ(anyReferenceOf(bars[i]), entities[i].distance < 5.0 ? duct : piece);
                EXPECT_LT(frameDifference(ecsOf(bars[i]), before[i], 10.0), tolerance)
                    << describe(ecsOf(bars[i])) << " where " << describe(before[i]);
            }
            // And they follow the piece they hang on.
            {
                ZkDbObjectPointer<TevDbEntity> run(piece, ZkDb::kForWrite);
                ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 2))),
                          Zkad::eOk);
            }
            for (size_t i = 0; i < bars.size(); ++i) {
                if (entities[i].distance < 5.0) continue;
                SCOPED_TRACE(entities[i].name);
                EXPECT_NEAR(ecsOf(bars[i]).getCsOrigin().z, before[i].getCsOrigin().z + 2.0,
                            tolerance);
            }
        }
    }
}

} // namespace anchor_anchordrift_test
