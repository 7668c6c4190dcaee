#include "tessaly45/flex/multisegment.h"

#include "support/drawing.h"
#include "support/multisegmentchains.h"
#include "tevbase/frameworkmanager.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include "support/rigidmotions.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

namespace flex_multisegmenteditsplaced_test {

namespace {

using Curves = std::vector<std::unique_ptr<ZkGeCurve3d>>;
using Ends = std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>;

// A line of 10 along X, a quarter arc of radius 5 about (10,5,0) turning left, a line of 5 along
// Y; carried by m.
Curves bent(const ZkGeMatrix3d& m) {
    Curves c;
    c.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 5, 0), ZkGePoint3d(15, 10, 0)));
    for (auto& curve : c)
        curve->transformBy(m);
    return c;
}

using multisegmentchains::chainOf;
using multisegmentchains::endsOf;

// The points carried by m.
std::vector<ZkGePoint3d> carriedBy(const std::vector<ZkGePoint3d>& points, const ZkGeMatrix3d& m) {
    std::vector<ZkGePoint3d> out;
    for (const ZkGePoint3d& q : points)
        out.push_back(m * q);
    return out;
}

// The middle of segment i of a member.
ZkGePoint3d middleOf(const TevbDbMultiSegment& member, int32_t i) {
    std::unique_ptr<ZkGeCurve3d> g = member.getImpForRead()->getSegmentGeCurve(i);
    ZkGeInterval range;
    g->getInterval(range);
    return g->evalPoint(0.5 * (range.lowerBound() + range.upperBound()));
}

std::string text(const ZkGePoint3d& p) {
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ")";
}

void expectCarried(const Ends& got, const Ends& canonical, const ZkGeMatrix3d& m) {
    ASSERT_EQ(got.size(), canonical.size());
    for (size_t k = 0; k < got.size(); ++k) {
        SCOPED_TRACE(k);
        const ZkGePoint3d a = m * canonical[k].first, b = m * canonical[k].second;
        EXPECT_LT(got[k].first.distanceTo(a), 1e-6) << text(got[k].first) << " vs " << text(a);
        EXPECT_LT(got[k].second.distanceTo(b), 1e-6) << text(got[k].second) << " vs " << text(b);
    }
}

struct Placement {
    const char* name;
    ZkGeMatrix3d m;
    // A mirror: the offset of the carried chain by d is the carried offset by -d.
    bool mirrored;
};

std::vector<Placement> placements() {
    const ZkGeVector3d slant = ZkGeVector3d(1, 2, 3).normal();
    return {
        {"at the origin", ZkGeMatrix3d(), false},
        {"(5000,3000,0) turned 0.7 about Z",
         ZkGeMatrix3d::translation({5000, 3000, 0}) * ZkGeMatrix3d::rotation(0.7, {0, 0, 1}),
         false},
        {"upside down (up -Z) at (1e6,0,0)",
         ZkGeMatrix3d::translation({1e6, 0, 0}) * ZkGeMatrix3d::rotation(M_PI, {1, 0, 0}), false},
        {"(1e6,-2e6,3e5) turned 1.1 about (1,2,3)",
         ZkGeMatrix3d::translation({1e6, -2e6, 3e5}) * ZkGeMatrix3d::rotation(1.1, slant), false},
        {"mirrored in y at (5000,3000,0): the arc turns right about an up +Z",
         ZkGeMatrix3d::translation({5000, 3000, 0}) *
             ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, ZkGeVector3d::kYAxis)),
         true},
    };
}

ZkGeVector3d upOf(const Placement& p) {
    return p.mirrored ? ZkGeVector3d::kZAxis : (p.m * ZkGeVector3d::kZAxis).normal();
}

} // namespace

// Every curve edit of a chain made anywhere answers as the chain at the origin carried there:
// the offset copies (grown arc, dropped arc), the break copies, a trimmed arc, an extended line
// and the split into plain curves.
TEST(TevbMultiSegmentEditsPlaced, EachEditAnswersAsTheCanonicalChainCarried) {
    TestDrawing d;
    const std::unique_ptr<TevbDbMultiSegment> canonical =
        chainOf(bent(ZkGeMatrix3d()), ZkGeVector3d::kZAxis);
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        const ZkGeVector3d up = upOf(p);
        for (const double distance : {1.0, -5.0, 2.5}) {
            SCOPED_TRACE(distance);
            TevCommandScope scope("OFFSET");
            std::vector<std::unique_ptr<ZkDbCurve>> want, got;
            ASSERT_EQ(canonical->getOffsetCurves(p.mirrored ? -distance : distance, want),
                      Zkad::eOk);
            ASSERT_EQ(want.size(), 1u);
            ASSERT_FALSE(endsOf(*want[0]).empty());
            std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent(p.m), up);
            ASSERT_EQ(member->getOffsetCurves(distance, got), Zkad::eOk);
            ASSERT_EQ(got.size(), 1u);
            expectCarried(endsOf(*got[0]), endsOf(*want[0]), p.m);
        }
        {
            TevCommandScope scope("BREAK");
            const std::vector<ZkGePoint3d> cuts{{4, 0, 0}, middleOf(*canonical, 1), {15, 7, 0}};
            std::vector<std::unique_ptr<ZkDbCurve>> want, got;
            ASSERT_EQ(canonical->splitAtPoints(cuts, want), Zkad::eOk);
            ASSERT_GE(want.size(), 3u) << "the reference is cut";
            std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent(p.m), up);
            ASSERT_EQ(member->splitAtPoints(carriedBy(cuts, p.m), got), Zkad::eOk);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                SCOPED_TRACE(k);
                expectCarried(endsOf(*got[k]), endsOf(*want[k]), p.m);
            }
        }
        {
            std::unique_ptr<TevbDbMultiSegment> ref =
                chainOf(bent(ZkGeMatrix3d()), ZkGeVector3d::kZAxis);
            std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent(p.m), up);
            for (TevbDbMultiSegment* m : {ref.get(), member.get()}) {
                ASSERT_EQ(m->trimSegmentByLength(false, 5.0 * M_PI / 4, 1), Zkad::eOk);
                ASSERT_EQ(m->trimSegmentByLength(true, 2.0, 0), Zkad::eOk);
            }
            ASSERT_LT(endsOf(*ref)[1].second.distanceTo(
                          {10 + 5 * std::sin(M_PI / 4), 5 - 5 * std::cos(M_PI / 4), 0}),
                      1e-9);
            expectCarried(endsOf(*member), endsOf(*ref), p.m);
            EXPECT_LT(middleOf(*member, 1).distanceTo(p.m * middleOf(*ref, 1)), 1e-6)
                << "the trimmed arc keeps its circle and its side";
        }
        {
            TevCommandScope scope("EXTEND");
            std::unique_ptr<TevbDbMultiSegment> ref =
                chainOf(bent(ZkGeMatrix3d()), ZkGeVector3d::kZAxis);
            std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent(p.m), up);
            ASSERT_EQ(ref->extend(false, {15, 14, 0}), Zkad::eOk);
            ASSERT_EQ(member->extend(false, p.m * ZkGePoint3d(15, 14, 0)), Zkad::eOk);
            expectCarried(endsOf(*member), endsOf(*ref), p.m);
        }
        {
            const std::vector<ZkGePoint3d> cuts{{15, 7, 0}, middleOf(*canonical, 1), {4, 0, 0}};
            std::vector<std::unique_ptr<ZkGeCurve3d>> want, got;
            ASSERT_EQ(canonical->splitCurveAtPoints(cuts, want), Zkad::eOk);
            ASSERT_EQ(want.size(), 6u) << "each segment is cut once";
            std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent(p.m), up);
            ASSERT_EQ(member->splitCurveAtPoints(carriedBy(cuts, p.m), got), Zkad::eOk);
            EXPECT_EQ(got.size(), want.size());
            if (got.size() != want.size()) continue;
            for (size_t k = 0; k < got.size(); ++k) {
                SCOPED_TRACE(k);
                ZkGeInterval a, b;
                want[k]->getInterval(a);
                got[k]->getInterval(b);
                EXPECT_LT(got[k]
                              ->evalPoint(b.lowerBound())
                              .distanceTo(p.m * want[k]->evalPoint(a.lowerBound())),
                          1e-6);
                EXPECT_LT(got[k]
                              ->evalPoint(b.upperBound())
                              .distanceTo(p.m * want[k]->evalPoint(a.upperBound())),
                          1e-6);
            }
        }
    }
}

// The split into plain curves of a chain carried anywhere (any turn, out to a million) cuts
// where the chain at the origin cuts, carried: each segment at the point on it (a point on a
// piece far out lies on it only within the rounding of its coordinates).
RC_GTEST_PROP(TevbMultiSegmentEditsPlaced, TheSplitIntoPlainCurvesIsTheCanonicalOneCarried, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const double along = *roundOrBetween({0.5, 0.25}, 0.05, 0.95);
    TestDrawing d;
    const std::unique_ptr<TevbDbMultiSegment> canonical =
        chainOf(bent(ZkGeMatrix3d()), ZkGeVector3d::kZAxis);
    // A point inside each segment, the same fraction along it.
    std::vector<ZkGePoint3d> cuts;
    for (int32_t i = 0; i < 3; ++i) {
        std::unique_ptr<ZkGeCurve3d> g = canonical->getImpForRead()->getSegmentGeCurve(i);
        ZkGeInterval range;
        g->getInterval(range);
        cuts.push_back(g->evalPoint(range.lowerBound() + along * range.length()));
    }
    std::vector<std::unique_ptr<ZkGeCurve3d>> want, got;
    RC_ASSERT(canonical->splitCurveAtPoints(cuts, want) == Zkad::eOk);
    RC_ASSERT(want.size() == 6u);
    const std::unique_ptr<TevbDbMultiSegment> member =
        chainOf(bent(m), (m * ZkGeVector3d::kZAxis).normal());
    RC_ASSERT(member->splitCurveAtPoints(carriedBy(cuts, m), got) == Zkad::eOk);
    RC_ASSERT(got.size() == want.size());
    const double tolerance = 1e-8 + 1e-14 * 64 * zkgeMagnitude(m * ZkGePoint3d::kOrigin);
    for (size_t k = 0; k < got.size(); ++k) {
        ZkGeInterval a, b;
        want[k]->getInterval(a);
        got[k]->getInterval(b);
        RC_ASSERT(
            got[k]->evalPoint(b.lowerBound()).distanceTo(m * want[k]->evalPoint(a.lowerBound())) <
            tolerance);
        RC_ASSERT(
            got[k]->evalPoint(b.upperBound()).distanceTo(m * want[k]->evalPoint(a.upperBound())) <
            tolerance);
    }
}

} // namespace flex_multisegmenteditsplaced_test

namespace flex_multisegmenteditsplaced_test {

namespace {

// The bent chain with its arc turning left (about the member's up) or right (its normal
// against the member's), carried by m; the member keeps m's up.
Curves bentEitherWay(const ZkGeMatrix3d& m, bool right) {
    return bent(
        right ? m * ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, ZkGeVector3d::kYAxis))
              : m);
}

ZkGePoint3d pointAlong(const ZkGeCurve3d& g, double along) {
    ZkGeInterval range;
    g.getInterval(range);
    return g.evalPoint(range.lowerBound() + along * range.length());
}

} // namespace

// BREAK at two points anywhere on a chain carried anywhere, its arc turning either way, gives
// the three runs between the cuts end to end: the first from the chain's start to the first
// point, the second on to the other point, the third on to the chain's end, each holding the
// segments it crosses once.
RC_GTEST_PROP(TevbMultiSegmentEditsPlaced, ABreakGivesTheRunsBetweenItsPointsEndToEnd, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const bool right = *rc::gen::arbitrary<bool>();
    int first = *rc::gen::inRange(0, 3), second = *rc::gen::inRange(0, 3);
    double a = *roundOrBetween({0.5, 0.25}, 0.05, 0.95);
    double b = *roundOrBetween({0.5, 0.75}, 0.05, 0.95);
    RC_PRE(first != second || std::fabs(a - b) > 0.05);
    const ZkGeVector3d up = (m * ZkGeVector3d::kZAxis).normal();
    TestDrawing d;
    const std::unique_ptr<TevbDbMultiSegment> member = chainOf(bentEitherWay(m, right), up);
    Curves curves;
    for (int32_t i = 0; i < 3; ++i)
        curves.push_back(member->getImpForRead()->getSegmentGeCurve(i));
    const std::vector<ZkGePoint3d> points{pointAlong(*curves[size_t(first)], a),
                                          pointAlong(*curves[size_t(second)], b)};
    // The points in their order along the chain.
    if (std::make_pair(second, b) < std::make_pair(first, a)) {
        std::swap(first, second);
        std::swap(a, b);
    }
    const ZkGePoint3d bounds[4] = {
        pointAlong(*curves[0], 0.0), pointAlong(*curves[size_t(first)], a),
        pointAlong(*curves[size_t(second)], b), pointAlong(*curves[2], 1.0)};
    const size_t counts[3] = {size_t(first) + 1, size_t(second - first) + 1, size_t(3 - second)};
    TevCommandScope scope("BREAK");
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    RC_ASSERT(member->splitAtPoints(points, out) == Zkad::eOk);
    RC_ASSERT(out.size() == 3u);
    const double tolerance = 1e-8 + 1e-14 * 64 * zkgeMagnitude(m * ZkGePoint3d::kOrigin);
    for (size_t k = 0; k < 3; ++k) {
        const Ends ends = endsOf(*out[k]);
        RC_ASSERT(ends.size() == counts[k]);
        RC_ASSERT(ends.front().first.distanceTo(bounds[k]) < tolerance);
        RC_ASSERT(ends.back().second.distanceTo(bounds[k + 1]) < tolerance);
        for (size_t i = 1; i < ends.size(); ++i)
            RC_ASSERT(ends[i].first.distanceTo(ends[i - 1].second) < tolerance);
    }
}

// A chain of one short line on a slanting line far out, extended at either end to a point on its
// line: the line's direction between its far ends carries the rounding of their coordinates, and
// the point is still on its ray; a point behind the kept end or beside the line is refused.
TEST(TevbMultiSegmentEditsPlaced, AShortLineFarOutExtendsToAPointOnItsLine) {
    struct Case {
        ZkGePoint3d at;
        double turn;
    };
    for (const Case& c :
         {Case{{0, 0, 0}, 0.3}, Case{{1e7, -1e7, 0}, 0.3}, Case{{5e6, -5e6, 0}, 2.0}}) {
        for (const bool atStart : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << c.at.x << " turned " << c.turn << " " << (atStart ? "start" : "end"));
            TestDrawing d;
            const ZkGeVector3d dir(std::cos(c.turn), std::sin(c.turn), 0.0);
            const ZkGePoint3d s = c.at, e = c.at + dir * 2.5;
            const ZkGePoint3d beyond = atStart ? s - dir : e + dir;
            const ZkGePoint3d behind = atStart ? e + dir : s - dir;
            const ZkGePoint3d beside = beyond + ZkGeVector3d(-dir.y, dir.x, 0.0) * 0.001;
            Curves curves;
            curves.push_back(std::make_unique<ZkGeLineSeg3d>(s, e));
            const std::unique_ptr<TevbDbMultiSegment> member =
                chainOf(std::move(curves), ZkGeVector3d::kZAxis);
            TevCommandScope scope("EXTEND");
            EXPECT_EQ(member->extend(atStart, behind), Zkad::eInvalidInput);
            EXPECT_EQ(member->extend(atStart, beside), Zkad::eInvalidInput);
            ASSERT_EQ(member->extend(atStart, beyond), Zkad::eOk);
            const Ends got = endsOf(*member);
            ASSERT_EQ(got.size(), 1u);
            const double tol = 1e-13 * 1e7 + 1e-9;
            EXPECT_LT((atStart ? got[0].first : got[0].second).distanceTo(beyond), tol);
            EXPECT_LT((atStart ? got[0].second : got[0].first).distanceTo(atStart ? e : s), tol);
        }
    }
}

// An extension of a U-shaped chain carried anywhere, its arc turning either way and the chain
// ending in a line or in the arc, grows the piece at the end extended to the point on its ray
// or circle, however near an inner piece the point lies; every other piece stays.
RC_GTEST_PROP(TevbMultiSegmentEditsPlaced, AnExtendGrowsTheEndPieceAlone, ()) {
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const bool right = *rc::gen::arbitrary<bool>();
    const bool endsInArc = *rc::gen::arbitrary<bool>();
    const bool atStart = *rc::gen::arbitrary<bool>();
    const double t = *roundOrBetween({2.0, 7.0, 12.0}, 0.5, 50.0);
    const double beyond = *roundOrBetween({0.5, 1.0}, 0.1, 1.2);
    const ZkGeMatrix3d placed =
        right ? m * ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, ZkGeVector3d::kYAxis))
              : m;
    // A line of 10 along X, an arc of radius 1 turning back about (10,1,0) (a half turn, or a
    // quarter when the chain ends in it), and a line back 5 along X.
    auto canonical = [&](bool extended) {
        Curves c;
        c.push_back(std::make_unique<ZkGeLineSeg3d>(
            ZkGePoint3d(extended && atStart ? -t : 0.0, 0, 0), ZkGePoint3d(10, 0, 0)));
        const double sweep = endsInArc ? M_PI / 2 + (extended && !atStart ? beyond : 0.0) : M_PI;
        c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 1, 0), ZkGeVector3d::kZAxis,
                                                    ZkGeVector3d(0, -1, 0), 1.0, 0.0, sweep));
        if (!endsInArc)
            c.push_back(std::make_unique<ZkGeLineSeg3d>(
                ZkGePoint3d(10, 2, 0), ZkGePoint3d(extended && !atStart ? 5.0 - t : 5.0, 2, 0)));
        return c;
    };
    const ZkGePoint3d point = atStart ? ZkGePoint3d(-t, 0, 0)
                              : endsInArc
                                  ? ZkGePoint3d(10 + std::cos(beyond), 1 + std::sin(beyond), 0)
                                  : ZkGePoint3d(5.0 - t, 2, 0);
    TestDrawing d;
    const ZkGeVector3d up = (m * ZkGeVector3d::kZAxis).normal();
    Curves curves = canonical(false);
    for (auto& c : curves)
        c->transformBy(placed);
    const std::unique_ptr<TevbDbMultiSegment> member = chainOf(std::move(curves), up);
    TevCommandScope scope("EXTEND");
    RC_ASSERT(member->extend(atStart, placed * point) == Zkad::eOk);
    Curves want = canonical(true);
    const Ends got = endsOf(*member);
    RC_ASSERT(got.size() == want.size());
    const double tolerance = 1e-8 + 1e-14 * 64 * zkgeMagnitude(m * ZkGePoint3d::kOrigin);
    for (size_t i = 0; i < want.size(); ++i) {
        RC_ASSERT(got[i].first.distanceTo(placed * pointAlong(*want[i], 0.0)) < tolerance);
        RC_ASSERT(got[i].second.distanceTo(placed * pointAlong(*want[i], 1.0)) < tolerance);
        // An arc keeps its circle and its side.
        RC_ASSERT(middleOf(*member, int32_t(i)).distanceTo(placed * pointAlong(*want[i], 0.5)) <
                  tolerance);
    }
}

} // namespace flex_multisegmenteditsplaced_test
