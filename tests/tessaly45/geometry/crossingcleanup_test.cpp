// Crossing points and cuts: the lines' rules and the pipes'.

#include "tessaly45/geometry/crossingcleanup.h"

#include "support/turnedviews.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace geometry_crossingcleanup_test {

namespace {

TevbCurveList lines(const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& ends) {
    TevbCurveList curves;
    for (const auto& [from, to] : ends)
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(from, to));
    return curves;
}

double lengthOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return c.length(i.lowerBound(), i.upperBound());
}

} // namespace

TEST(CrossingPoints, ALineCrossingItselfAtTwoHeightsIsFoundOnOneCurveWhenEachPairIsTakenOnce) {
    // The first curve runs at height 0, the second crosses it in the plan at height 3.
    const TevbCurveList own = lines({{{0, 0, 0}, {10, 0, 0}}, {{5, -5, 3}, {5, 5, 3}}});
    struct Case {
        bool eachSelfPairOnce;
        std::vector<double> heights;
    };
    for (const Case& c : {Case{false, {0.0, 3.0}}, Case{true, {0.0}}}) {
        // Only the pipes take each pair once.
        const TevbCrossingRules rules = c.eachSelfPairOnce
                                            ? TevbCrossingRules::pipes(ZkGeVector3d::kXAxis)
                                            : TevbCrossingRules::lines();
        std::vector<ZkGePoint3d> points;
        ASSERT_EQ(tevbCollectCrossingPoints(own, own, true, points, rules), Zkad::eOk);
        ASSERT_EQ(points.size(), c.heights.size()) << c.eachSelfPairOnce;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, 5.0, 1e-9);
            EXPECT_NEAR(points[i].y, 0.0, 1e-9);
            EXPECT_NEAR(points[i].z, c.heights[i], 1e-9);
        }
    }
}

TEST(CrossingCuts, TheRulesChooseWhichShortPiecesGoAndWhichWayHopsBulge) {
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;
    const TevbCrossingRules lineRules = TevbCrossingRules::lines();
    struct Case {
        const char* name;
        std::vector<TevbCleanupRecord> records;
        double crossingSize;
        TevbCrossingRules rules;
        size_t lines;
        std::vector<double> lineLengths; // in output order
        double hopBulgeY;                // 0 without a hop
    };
    const Case cases[] = {
        // Two cuts of width 1 leave 0.5 between them: kept against the last cut, dropped against
        // half the style's width 2.
        {"short piece kept by the last cut",
         {{{10, 0, 0}, 1.0, 2}, {{11.5, 0, 0}, 1.0, 2}},
         2.0,
         lineRules,
         3,
         {9.5, 0.5, 8.0},
         0.0},
        {"short piece dropped by the fixed limit",
         {{{10, 0, 0}, 1.0, 2}, {{11.5, 0, 0}, 1.0, 2}},
         2.0,
         TevbCrossingRules::pipes(ZkGeVector3d::kXAxis),
         2,
         {9.5, 8.0},
         0.0},
        // A cut without width lowers the limit to nothing unless it is passed over.
        {"a cut without width keeps a short piece",
         {{{1, 0, 0}, 0.0, 2}},
         4.0,
         lineRules,
         2,
         {1.0, 19.0},
         0.0},
        {"a cut without width passed over",
         {{{1, 0, 0}, 0.0, 2}},
         4.0,
         TevbCrossingRules::pipes(ZkGeVector3d::kXAxis),
         1,
         {19.0},
         0.0},
        {"a hop bulges to +y about the normal's perpendicular",
         {{{10, 0, 0}, 2.0, 1}},
         2.0,
         lineRules,
         2,
         {9.0, 9.0},
         1.0},
        {"a hop about the drawing's x axis along X",
         {{{10, 0, 0}, 2.0, 1}},
         2.0,
         TevbCrossingRules::pipes(ZkGeVector3d::kXAxis),
         2,
         {9.0, 9.0},
         1.0},
        {"a hop about the drawing's x axis along Y",
         {{{10, 0, 0}, 2.0, 1}},
         2.0,
         TevbCrossingRules::pipes(ZkGeVector3d::kYAxis),
         2,
         {9.0, 9.0},
         -1.0},
    };
    for (const Case& c : cases) {
        TevbCurveList out;
        ASSERT_EQ(tevbApplyCleanupRecords(c.records, lines({{{0, 0, 0}, {20, 0, 0}}}), out, 1.0,
                                          c.crossingSize, up, c.rules),
                  Zkad::eOk)
            << c.name;
        std::vector<double> lengths;
        double bulge = 0.0;
        for (const auto& piece : out) {
            if (piece->isKindOf(ZkGe::kLineSeg3d)) {
                lengths.push_back(lengthOf(*piece));
                continue;
            }
            const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
            EXPECT_NEAR(arc.radius(), 1.0, 1e-9) << c.name;
            for (double y : {1.0, -1.0})
                if (arc.isOn(ZkGePoint3d(10, y, 0))) bulge = y;
        }
        ASSERT_EQ(lengths.size(), c.lines) << c.name;
        for (size_t i = 0; i < lengths.size(); ++i)
            EXPECT_NEAR(lengths[i], c.lineLengths[i], 1e-9) << c.name << " piece " << i;
        EXPECT_EQ(bulge, c.hopBulgeY) << c.name;
    }
}

namespace {

// A hop's point halfway round, carried by shownBy: where the two ways it can bulge lie furthest
// apart.
ZkGePoint3d hopBulge(const TevbCurveList& out, const ZkGeMatrix3d& shownBy) {
    for (const auto& c : out) {
        if (!c->isKindOf(ZkGe::kCircArc3d)) continue;
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*c);
        return shownBy * arc.evalPoint((arc.startAng() + arc.endAng()) / 2.0);
    }
    ADD_FAILURE() << "no hop";
    return ZkGePoint3d();
}

// A line of the block's plane in each direction given (degrees from x), hopping at its middle,
// seen through placement m against the same line laid in model space where m shows it: each hop,
// carried through m, bulges to the side the laid line's hop bulges to.
void expectHopsAsLaid(const ZkGeMatrix3d& m, const std::vector<double>& directions) {
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;
    ZkGeVector3d shownUp = up;
    shownUp.transformBy(m);
    for (double degrees : directions) {
        SCOPED_TRACE(std::to_string(degrees));
        const double a = degrees * M_PI / 180.0;
        const ZkGePoint3d from(0, 0, 0), to(20 * std::cos(a), 20 * std::sin(a), 0);
        const ZkGePoint3d at = from + (to - from) / 2.0;
        TevbCurveList seen, laid;
        ASSERT_EQ(tevbApplyCleanupRecords({{at, 2.0, 1}}, lines({{from, to}}), seen, 1.0, 2.0, up,
                                          TevbCrossingRules::lines(m)),
                  Zkad::eOk);
        ASSERT_EQ(tevbApplyCleanupRecords({{m * at, 2.0, 1}}, lines({{m * from, m * to}}), laid,
                                          1.0, 2.0, shownUp.normal(), TevbCrossingRules::lines()),
                  Zkad::eOk);
        EXPECT_TRUE(hopBulge(seen, m).isEqualTo(hopBulge(laid, ZkGeMatrix3d())));
    }
}

} // namespace

// A line seen through a turned, tilted or mirrored reference hops as the same line laid in
// model space along the path the reference shows. Lines in four directions, so that hops on
// both sides of the flip window are met.
TEST(CrossingCuts, ALineSeenThroughATurnedReferenceHopsAsTheLineLaidWhereItIsShown) {
    for (const TurnedReference& where : turnedReferences()) {
        SCOPED_TRACE(where.name);
        expectHopsAsLaid(turnedReferenceTransform(where), {0.0, 100.0, 200.0, 300.0});
    }
}

// Through a block tilted 0.5 about x nested in one turned 0.7, a line running up or down the
// tilted plane starts its hop on an edge of the flip window, where the angle measured through
// the placement and on the laid line differ only by rounding: both take the same side.
TEST(CrossingCuts, AHopOnAnEdgeOfTheFlipWindowBulgesAsTheLineLaidWhereItIsShown) {
    const TurnedReference outer{"turned 0.7", ZkGePoint3d(300, 200, 10), 0.7, ZkGeVector3d::kZAxis,
                                ZkGeScale3d(1, 1, 1)};
    const TurnedReference inner{"tilted 0.5 about x", ZkGePoint3d(20, -10, 5), 0.0,
                                ZkGeVector3d(0, -std::sin(0.5), std::cos(0.5)),
                                ZkGeScale3d(1, 1, 1)};
    const ZkGeMatrix3d m = turnedReferenceTransform(outer) * turnedReferenceTransform(inner);
    expectHopsAsLaid(m, {0.0, 90.0, 180.0, 270.0});
}

} // namespace geometry_crossingcleanup_test
