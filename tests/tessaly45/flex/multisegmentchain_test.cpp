#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/definitions/profiledef.h"

#include "support/drawing.h"
#include "support/generated.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <vector>

namespace flex_multisegmentchain_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

using Line = std::pair<ZkGePoint3d, ZkGePoint3d>;

// A member whose segments are the lines, in the given order.
void fill(TevbDbMultiSegment& member, const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        std::unique_ptr<ZkGeCurve3d> c =
            std::make_unique<ZkGeLineSeg3d>(lines[i].first, lines[i].second);
        ASSERT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, int32_t(i)), Zkad::eOk);
    }
}

std::vector<Line> linesOf(const TevbDbMultiSegment& member) {
    std::vector<Line> out;
    for (int32_t i = 0; i < member.getSegmentCount(); ++i) {
        std::unique_ptr<ZkDbCurve> c = member.getSegmentCurve(i);
        ZkGePoint3d s, e;
        c->getStartPoint(s);
        c->getEndPoint(e);
        out.emplace_back(s, e);
    }
    return out;
}

} // namespace

TEST(TevbMultiSegmentChain, SortChainOrdersAndTurnsSegments) {
    const ZkGePoint3d p0(0, 0, 0), p1(10, 0, 0), p2(10, 10, 0), p3(20, 10, 0), far(50, 50, 0),
        far2(60, 50, 0);
    const Line a{p0, p1}, b{p1, p2}, c{p2, p3};
    struct Case {
        const char* name;
        std::vector<Line> given, expected;
    } cases[] = {
        // A's end meets B's start, C's start meets B's end: one pass gives A, B, C.
        {"B, A, C", {b, a, c}, {a, b, c}},
        // A segment given backwards whose start meets the chain's start goes in turned.
        {"backwards at the front", {b, {p1, p0}}, {a, b}},
        // One whose end meets that start goes in as it is.
        {"forwards at the front", {b, a}, {a, b}},
        // Segments that join nothing end up after the chain.
        {"unjoined", {a, {far, far2}, b}, {a, b, {far, far2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestDrawing d;
        TevbDbMultiSegment member;
        fill(member, k.given);
        ASSERT_EQ(member.sortChain(), Zkad::eOk);
        const std::vector<Line> got = linesOf(member);
        ASSERT_EQ(got.size(), k.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            expectNear(got[i].first, k.expected[i].first);
            expectNear(got[i].second, k.expected[i].second);
        }
    }
    TestDrawing d;
    TevbDbMultiSegment empty;
    EXPECT_EQ(empty.sortChain(), Zkad::eOk);
    EXPECT_EQ(empty.getSegmentCount(), 0);
}

TEST(TevbMultiSegmentChain, VerticesMoveAndRefuse) {
    TestDrawing d;
    TevbDbMultiSegment member;
    fill(member, {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}});
    std::vector<ZkGePoint3d> unique;
    ASSERT_EQ(member.getUniqueVertices(unique), Zkad::eOk);
    ASSERT_EQ(unique.size(), 3u);
    // The joint moves both segments meeting there.
    ASSERT_EQ(member.moveVertex(1, {12, 1, 0}), Zkad::eOk);
    std::vector<Line> lines = linesOf(member);
    expectNear(lines[0].second, {12, 1, 0});
    expectNear(lines[1].first, {12, 1, 0});
    ZkGePoint3d v;
    ASSERT_EQ(member.getUniqueVertex(2, v), Zkad::eOk);
    expectNear(v, {10, 10, 0});
    EXPECT_EQ(member.getUniqueVertex(3, v), Zkad::eNotApplicable);
    EXPECT_EQ(member.moveVertex(3, {1, 1, 0}), Zkad::eNotApplicable);
    // Lists of another length, empty lists and equal points in a row move nothing.
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
    } refused[] = {{"empty", {}},
                   {"too short", {{0, 0, 0}, {1, 1, 0}}},
                   {"equal in a row", {{0, 0, 0}, {0, 0, 0}, {5, 5, 0}}}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(member.setVertices(c.points), Zkad::eNotApplicable);
        lines = linesOf(member);
        expectNear(lines[0].second, {12, 1, 0});
    }
    ASSERT_EQ(member.setVertices({{1, 0, 0}, {11, 0, 0}, {11, 9, 0}}), Zkad::eOk);
    lines = linesOf(member);
    expectNear(lines[0].first, {1, 0, 0});
    expectNear(lines[1].second, {11, 9, 0});
}

TEST(TevbMultiSegmentChain, AnArcMiddleIsAVertex) {
    TestDrawing d;
    TevbDbMultiSegment member;
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 2, 0), ZkGePoint3d(10, 0, 0), error);
    std::unique_ptr<ZkGeCurve3d> c = std::move(arc);
    ASSERT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    std::vector<ZkGePoint3d> unique;
    ASSERT_EQ(member.getUniqueVertices(unique), Zkad::eOk);
    ASSERT_EQ(unique.size(), 3u);
    ASSERT_EQ(member.moveVertex(1, {5, 4, 0}), Zkad::eOk);
    ZkGePoint3d mid;
    ASSERT_EQ(member.getUniqueVertex(1, mid), Zkad::eOk);
    expectNear(mid, {5, 4, 0}, 1e-6);
}

TEST(TevbMultiSegmentChain, AppendSweptCurveTakesTheProfileAndPlacesIt) {
    TestDrawing d;
    TevbDbMultiSegment member;
    auto profile = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));
    profile->makeCircle(2.0);
    std::unique_ptr<ZkGeCurve3d> c =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(3, 4, 0), ZkGePoint3d(3, 14, 0));
    ASSERT_EQ(member.appendSweptCurve(c, ZkGeVector3d::kZAxis, std::move(profile), 1.5), Zkad::eOk);
    ASSERT_EQ(member.getSegmentCount(), 1);
    const TevbGeCurveSweep* s = member.getImpForRead()->getSegment(0);
    ASSERT_TRUE(s->getStartProfile());
    EXPECT_TRUE(s->isExplicitPlacement());
    EXPECT_EQ(s->getStartJustificationSize(), 1.5);
    // A path along Y: three quarter turns on about +Z to the world X axis.
    EXPECT_NEAR(s->getStartRotation(), 1.5 * M_PI + kTevSweptCurveRotation, 1e-9);
    ZkGePoint3d start, end;
    member.getStartPoint(start);
    member.getEndPoint(end);
    expectNear(start, {3, 4, 0});
    expectNear(end, {3, 14, 0});
}

// A segment's connector profiles come from the member's style record of that index (record 0
// past the records); an index outside the chain, a member without style or a style without
// records answers 3.
TEST(TevbMultiSegmentChain, ConnectorStyleProfilesComeFromTheStyle) {
    TestDrawing d;
    const ZkDbObjectId start = d.add(new TevbDbProfileDef);
    const ZkDbObjectId end = d.add(new TevbDbProfileDef);
    const ZkDbObjectId bare = d.add(new TevbDbMultiSegmentStyle);
    const ZkDbObjectId styled = d.add(new TevbDbMultiSegmentStyle);
    {
        ZkDbObjectPointer<TevbDbMultiSegmentStyle> style(styled, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        TevbImpMultiSegmentStyle* imp = style->getImpForWrite();
        ASSERT_EQ(imp->setStartProfileIdAt(start, 0), Zkad::eOk);
        ASSERT_EQ(imp->setEndProfileIdAt(end, 0), Zkad::eOk);
    }
    auto* member = new TevbDbMultiSegment;
    fill(*member, {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, 5, 0}}});
    const ZkDbObjectId id = d.appendToModelSpace(member);
    struct Case {
        ZkDbObjectId style;
        int32_t index;
        Zkad::ErrorStatus want;
    } cases[] = {
        {styled, 0, Zkad::eOk},          {styled, 1, Zkad::eOk},
        {styled, 2, Zkad::eInvalidInput}, {styled, -1, Zkad::eInvalidInput},
        {bare, 0, Zkad::eInvalidInput},  {ZkDbObjectId(), 0, Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        ASSERT_TRUE(m);
        m->getImpForWrite()->setStyleId(c.style);
        ZkDbObjectId s, e;
        EXPECT_EQ(m->getConnectorStyleProfiles(c.index, s, e), c.want);
        if (c.want != Zkad::eOk) continue;
        EXPECT_EQ(s, start);
        EXPECT_EQ(e, end);
    }
}

namespace {

// Two curves a user draws one after the other on the plane through `at` across `normal`: an arc
// through three points from `at`, heading along the plane's X axis and turning left (turn +1) or
// right (-1) with radius r by angle, then from its end, the very point the user gave, a line of
// length 10 along the arc's end tangent, or a second arc turning back the other way. Either
// curve may be given from its end (reversed), and the second may come first.
struct TwoCurves {
    ZkGePoint3d at;
    ZkGeVector3d normal;
    double turn = 1.0, r = 5.0, angle = M_PI / 2;
    bool secondIsArc = false, reverseFirst = false, reverseSecond = false, secondFirst = false;
};

std::unique_ptr<ZkGeCurve3d> arcThrough(const ZkGePoint3d& a, const ZkGePoint3d& b,
                                        const ZkGePoint3d& c) {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(a, b, c, error);
    EXPECT_EQ(error, ZkGe::kOk);
    return arc;
}

std::vector<std::unique_ptr<ZkGeCurve3d>> curvesOf(const TwoCurves& t) {
    const ZkGeVector3d n = t.normal.normal();
    const ZkGeVector3d x = n.perpVector().normal();
    const ZkGeVector3d y = n.crossProduct(x).normal();
    const ZkGePoint3d centre = t.at + t.turn * t.r * y;
    auto onArc = [&](double a) {
        return centre - t.turn * t.r * std::cos(a) * y + t.r * std::sin(a) * x;
    };
    const ZkGePoint3d p0 = onArc(0.0), mid = onArc(t.angle / 2), p1 = onArc(t.angle);
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(t.reverseFirst ? arcThrough(p1, mid, p0) : arcThrough(p0, mid, p1));
    // The second curve leaves p1 along the arc's end tangent.
    const ZkGeVector3d along = std::cos(t.angle) * x + t.turn * std::sin(t.angle) * y;
    const ZkGeVector3d side = n.crossProduct(along).normal() * -t.turn;
    const ZkGePoint3d q1 = p1 + 10.0 * along;
    if (t.secondIsArc) {
        const ZkGePoint3d c2 = p1 + t.r * side;
        const ZkGePoint3d m2 = c2 - t.r * std::cos(0.5) * side + t.r * std::sin(0.5) * along;
        const ZkGePoint3d e2 = c2 - t.r * std::cos(1.0) * side + t.r * std::sin(1.0) * along;
        curves.push_back(t.reverseSecond ? arcThrough(e2, m2, p1) : arcThrough(p1, m2, e2));
    } else {
        curves.push_back(t.reverseSecond ? std::make_unique<ZkGeLineSeg3d>(q1, p1)
                                         : std::make_unique<ZkGeLineSeg3d>(p1, q1));
    }
    if (t.secondFirst) std::swap(curves[0], curves[1]);
    return curves;
}

// The member's segments after the curves are appended, each with the plane's normal as up
// vector, and the chain sorted: whether they form one chain of two, the end of the first
// meeting the start of the second.
bool sortsIntoOneChain(const TwoCurves& t) {
    TestDrawing d;
    TevbDbMultiSegment member;
    for (auto& c : curvesOf(t))
        if (member.appendCurveSegment(c, t.normal) != Zkad::eOk) return false;
    if (member.sortChain() != Zkad::eOk || member.getSegmentCount() != 2) return false;
    std::unique_ptr<ZkDbCurve> first = member.getSegmentCurve(0);
    std::unique_ptr<ZkDbCurve> second = member.getSegmentCurve(1);
    ZkGePoint3d end, start;
    if (!first || !second || first->getEndPoint(end) != Zkad::eOk ||
        second->getStartPoint(start) != Zkad::eOk)
        return false;
    return end.distanceTo(start) < 1e-6;
}

} // namespace

// An arc and a line, or two arcs, drawn one after the other and given in an order the chain
// must turn or re-order sort into one chain, near the origin as far out: their ends, kept in
// the member's frame, carry the rounding of the drawing's coordinates they were written at and
// are compared at its tolerance.
TEST(TevbMultiSegmentChain, AnArcAndALineFarOutSortIntoOneChain) {
    const ZkGeVector3d tilted = ZkGeVector3d(0.3, -0.4, 0.87).normal();
    struct Case {
        const char* name;
        ZkGePoint3d at;
        bool secondIsArc, reverseFirst, reverseSecond, secondFirst;
    } cases[] = {
        {"at the origin, the line first", {0, 0, 0}, false, false, false, true},
        {"a million out, the line first", {1e6, 1e6, 1e6}, false, false, false, true},
        {"a million out, the arc given from its end", {1e6, -1e6, 1e6}, false, true, false, false},
        {"ten million out, the line given from its end",
         {1e7, 1e7, -1e7},
         false,
         false,
         true,
         false},
        {"three million out, two arcs, the second first",
         {3e6, 2e6, -1e6},
         true,
         false,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoCurves t;
        t.at = c.at;
        t.normal = tilted;
        t.secondIsArc = c.secondIsArc;
        t.reverseFirst = c.reverseFirst;
        t.reverseSecond = c.reverseSecond;
        t.secondFirst = c.secondFirst;
        EXPECT_TRUE(sortsIntoOneChain(t));
    }
}

// The same for any plane, out to ten million, an arc of any radius turning either way by any
// angle short of a half turn, a line or a second arc after it, each curve given either way round
// and in either order.
RC_GTEST_PROP(TevbMultiSegmentChain, AnArcAndALineOrTwoArcsAnywhereSortIntoOneChain, ()) {
    TwoCurves t;
    t.at = ZkGePoint3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    t.normal = *planeNormal();
    t.turn = *rc::gen::element(1.0, -1.0);
    t.r = *roundOr({1.0, 5.0, 50.0}, between(0.5, 500, true));
    t.angle = *roundOr({M_PI / 2, M_PI / 4}, between(0.2, 3.0));
    t.secondIsArc = *rc::gen::arbitrary<bool>();
    t.reverseFirst = *rc::gen::arbitrary<bool>();
    t.reverseSecond = *rc::gen::arbitrary<bool>();
    t.secondFirst = *rc::gen::arbitrary<bool>();
    RC_ASSERT(sortsIntoOneChain(t));
}

} // namespace flex_multisegmentchain_test
