#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/haloedcurves.h"

#include "support/drawing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tevdisplay/drawcontext.h"
#include "zk/gi/recorder.h"
#include "zk/gi/svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace geometry_halos_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

TevbHaloedLine* makeLine(std::vector<ZkGePoint3d> points, std::vector<double> depths) {
    auto* l = new TevbHaloedLine;
    l->setPoints(points);
    l->setDepths(depths);
    return l;
}

// A duct seen from above: a box along `axis` (in the xy plane) through `centre`, 2 wide and 2
// high, its haloed lines for the view +z; the outline is the lines themselves.
std::unique_ptr<TevbHaloedLines> ductLines(const ZkGePoint3d& centre, double angle, double length) {
    TevbAcisBody box;
    EXPECT_EQ(box.createBlock({-length / 2, -1, -1}, {length, 2, 2}), Zkad::eOk);
    ZkGeMatrix3d place = ZkGeMatrix3d::translation(centre - ZkGePoint3d::kOrigin) *
                         ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis);
    EXPECT_EQ(box.transformBy(place), Zkad::eOk);
    auto set = std::make_unique<TevbHaloedLines>();
    box.getHaloedLines(set.get(), ZkGeVector3d::kZAxis, nullptr, false, false, false);
    set->setComputed(true);
    set->setPoint(centre);
    set->splitAtHalos();
    return set;
}

// Halos `far` against `near`'s outline, then trims by the drawing's gap.
void halo(TevbHaloedLines& far, const TevbHaloedLines& nearer, ZkDbDatabase* db) {
    TevbHaloedLines n;
    TevbHaloedLineDataList records;
    int32_t lineNumber = 0;
    ASSERT_EQ(tevbAddNeighbourLines(n, records, nearer, 0, lineNumber, far.viewDirection()),
              Zkad::eOk);
    tevbHaloAgainstLines(far, n, records, 1, far.viewDirection());
    far.setDatabase(db);
    far.computeHalos();
}

// The lines of a set that run along x = c (within 1e-6), as (y from, y to, hidden).
struct LineRun {
    double from, to;
    bool hidden;
};
std::vector<LineRun> runsAlongX(const TevbHaloedLines& set, double c) {
    std::vector<LineRun> out;
    for (int i = 0; i < set.lineCount(); ++i) {
        const TevbHaloedLine* l = set.lineAt(i);
        if (!l || l->pointCount() < 2) continue;
        const ZkGePoint3d a = l->getPointAt(0), b = l->getPointAt(l->pointCount() - 1);
        if (std::fabs(a.x - c) > 1e-6 || std::fabs(b.x - c) > 1e-6) continue;
        out.push_back({std::min(a.y, b.y), std::max(a.y, b.y), l->isFlag0Set()});
    }
    std::sort(out.begin(), out.end(),
              [](const LineRun& p, const LineRun& q) { return p.from < q.from; });
    return out;
}

class HaloTest : public ::testing::Test {
protected:
    void options(double gap, bool visible, bool hidden) {
        tevbSetHaloedLinesGap(&drawing.db(), gap, false);
        tevbSetSettingsBit15(&drawing.db(), visible, false);
        tevbSetSettingsBit16(&drawing.db(), hidden, false);
    }
    TestDrawing drawing;
};

TEST_F(HaloTest, FartherDuctSplitsAtTheCrossingAndTheHiddenPartIsItsOwnLine) {
    options(0.5, true, false);
    auto nearer = ductLines({0, 0, 5}, 0.0, 20);  // along x, on top
    auto far = ductLines({0, 0, 0}, kPi / 2, 20); // along y, below
    halo(*far, *nearer, &drawing.db());
    // Its side x = 1 runs under the nearer duct between y = -1 and 1.
    const std::vector<LineRun> runs = runsAlongX(*far, 1.0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(runs[0].from, -10, 1e-9);
    EXPECT_NEAR(runs[0].to, -1.5, 1e-9) << "trimmed by the gap at 90 degrees";
    EXPECT_FALSE(runs[0].hidden);
    EXPECT_NEAR(runs[1].from, -1, 1e-9) << "hidden lines keep their length with option 1 only";
    EXPECT_NEAR(runs[1].to, 1, 1e-9);
    EXPECT_TRUE(runs[1].hidden);
    EXPECT_NEAR(runs[2].from, 1.5, 1e-9);
    EXPECT_FALSE(runs[2].hidden);
    // The nearer duct is not touched by the farther one.
    auto again = ductLines({0, 0, 5}, 0.0, 20);
    halo(*again, *far, &drawing.db());
    for (int i = 0; i < again->lineCount(); ++i)
        EXPECT_FALSE(again->lineAt(i)->isFlag0Set());
    EXPECT_EQ(again->lineCount(), nearer->lineCount());
}

// A riser seen end-on over the end of a duct: the duct's two sides run along the riser's outline
// edges for the last unit. Both sides split where they meet the riser's outline and their last
// unit is hidden, wherever the two stand and with the riser a rounding off the duct's sides (as
// the kernel's points of a riser far from the origin come): an outline edge that only touched a
// side was met or missed as the rounding fell (one side split and hidden, the other drawn whole).
TEST_F(HaloTest, ASideAlongANearerOutlineEdgeSplitsAndHidesWhereverItStands) {
    options(0.0, true, false);
    for (const ZkGeVector3d& at : {ZkGeVector3d(0, 0, 0), ZkGeVector3d(5000, 3000, 0)})
        for (double off : {0.0, 1e-11, -1e-11}) {
            SCOPED_TRACE(::testing::Message()
                         << "at " << at.x << "," << at.y << ", the riser " << off << " off");
            auto riser = ductLines(ZkGePoint3d(10, off, 5) + at, 0.0, 2); // 9..11 by -1..1
            auto far = ductLines(ZkGePoint3d(0, 0, 0) + at, 0.0, 20);     // -10..10 by -1..1
            halo(*far, *riser, &drawing.db());
            for (double side : {-1.0, 1.0}) {
                SCOPED_TRACE(side);
                std::vector<LineRun> runs;
                for (int i = 0; i < far->lineCount(); ++i) {
                    const TevbHaloedLine* l = far->lineAt(i);
                    const ZkGePoint3d a = l->getPointAt(0) - at;
                    const ZkGePoint3d b = l->getPointAt(l->pointCount() - 1) - at;
                    if (std::fabs(a.y - side) > 1e-6 || std::fabs(b.y - side) > 1e-6) continue;
                    runs.push_back({std::min(a.x, b.x), std::max(a.x, b.x), l->isFlag0Set()});
                }
                std::sort(runs.begin(), runs.end(),
                          [](const LineRun& p, const LineRun& q) { return p.from < q.from; });
                ASSERT_EQ(runs.size(), 2u);
                EXPECT_NEAR(runs[0].from, -10, 1e-6);
                EXPECT_NEAR(runs[0].to, 9, 1e-6);
                EXPECT_FALSE(runs[0].hidden);
                EXPECT_NEAR(runs[1].from, 9, 1e-6);
                EXPECT_NEAR(runs[1].to, 10, 1e-6);
                EXPECT_TRUE(runs[1].hidden) << "under the riser";
            }
        }
}

// A riser seen end-on in plan, standing on the end of a duct: its path is a line of no length
// whose foot lies on the duct's end edge, under the duct's top. Its top end is nearer than the
// duct, so the path is drawn, wherever the two stand and whether the rounding of the riser's
// points leaves its length exactly zero (far from the origin) or a trace of it (at the origin).
TEST_F(HaloTest, ARiserSeenEndOnOverADuctsEndIsDrawnWhereverItStands) {
    options(0.0, true, false);
    for (const ZkGeVector3d& at : {ZkGeVector3d(0, 0, 0), ZkGeVector3d(5000, 3000, 0)})
        for (double trace : {0.0, 2.4492935982947064e-15}) {
            SCOPED_TRACE(::testing::Message()
                         << "at " << at.x << "," << at.y << ", trace " << trace);
            auto duct = ductLines(ZkGePoint3d(0, 0, 0) + at, 0.0, 20); // -10..10 by -1..1, top 1
            const ZkGePoint3d foot = ZkGePoint3d(10, 0, 0) + at;
            TevbHaloedLines riser;
            riser.appendLine(makeLine({foot, foot + ZkGeVector3d(0, trace, 0)}, {0, 10}));
            // What the case is about: the foot is behind the duct's outline.
            TevbHaloedLines n;
            TevbHaloedLineDataList records;
            int32_t number = 0;
            ASSERT_EQ(tevbAddNeighbourLines(n, records, *duct, 0, number, ZkGeVector3d::kZAxis),
                      Zkad::eOk);
            ASSERT_TRUE(tevbIsPointHidden(foot, 0, records, 1, ZkGeVector3d::kZAxis));
            halo(riser, *duct, &drawing.db());
            ASSERT_EQ(riser.lineCount(), 1);
            EXPECT_FALSE(riser.lineAt(0)->isFlag0Set()) << "its top end is nearer than the duct";
        }
}

// Two edges that meet where they cross in the view (a duct's top edge through a riser's side
// edge where the riser stands in the duct) stand at one depth there: neither halos the other,
// wherever the two stand, though the rounding of their depths there falls either way. A
// neighbour edge a little nearer does halo.
TEST_F(HaloTest, EdgesThatMeetWhereTheyCrossAreNotHaloedWhereverTheyStand) {
    options(0.5, true, false);
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    auto projected = [&](std::vector<ZkGePoint3d> points) {
        std::vector<double> depths;
        for (ZkGePoint3d& p : points) {
            double d = 0.0;
            tevbProjectWithDepth(view, p, p, d);
            depths.push_back(d);
        }
        return makeLine(points, depths);
    };
    const ZkGeVector3d shifts[] = {{0, 0, 0},     {256, 128, 8},      {5000, 3000, 0},
                                   {-640, 96, 3}, {12.5, -7.25, 0.5}, {1000, -2000, 40}};
    for (double nearer : {0.0, 0.01})
        for (const ZkGeVector3d& at : shifts) {
            SCOPED_TRACE(::testing::Message() << "at " << at.x << "," << at.y << "," << at.z
                                              << ", the side edge " << nearer << " nearer");
            TevbHaloedLines duct;
            duct.setViewDirection(view);
            duct.appendLine(
                projected({ZkGePoint3d(2, -10, 85) + at, ZkGePoint3d(120, -10, 85) + at}));
            TevbHaloedLines riser;
            riser.setViewDirection(view);
            const ZkGeVector3d toViewer = view * nearer;
            riser.appendOtherLine(projected({ZkGePoint3d(115, -10, 80) + at + toViewer,
                                             ZkGePoint3d(115, -10, 120) + at + toViewer}));
            halo(duct, riser, &drawing.db());
            if (nearer > 0) {
                EXPECT_EQ(duct.lineCount(), 2) << "a nearer edge crossing it halos it";
                continue;
            }
            ASSERT_EQ(duct.lineCount(), 1);
            EXPECT_FALSE(duct.lineAt(0)->trimsStart() || duct.lineAt(0)->trimsEnd());
            EXPECT_EQ(duct.lineAt(0)->pointCount(), 2);
        }
}

// A line that rises through the edge of a neighbour's outline meets the edge at the edge's own
// depth: the neighbour is not nearer there and the line is not split, wherever the two stand and
// with the edge a rounding nearer or farther (as the depths of members far from the origin
// come); an edge nearer by more than that still splits it. A strict comparison of the two
// depths split the line, or not, as the rounding fell.
TEST_F(HaloTest, ALineMeetingANeighboursEdgeAtItsDepthIsNotSplitWhereverItStands) {
    options(0.0, true, false);
    struct Row {
        double off;
        int lines;
    };
    const Row rows[] = {{0.0, 1}, {1e-11, 1}, {-1e-11, 1}, {1e-6, 2}};
    for (const ZkGeVector3d& at : {ZkGeVector3d(0, 0, 0), ZkGeVector3d(5000, 3000, 3000)})
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << "at " << at.x << "," << at.y << "," << at.z
                                              << ", the edge " << row.off << " nearer");
            // Seen from above, the depth is the height: the line rises from 0 to 10 along x,
            // the neighbour is a flat plate at 5 from x = 5 to 15.
            const double d = at.z;
            TevbHaloedLines own;
            own.setViewDirection(ZkGeVector3d::kZAxis);
            own.appendLine(
                makeLine({ZkGePoint3d(0, 0, 0) + at, ZkGePoint3d(10, 0, 10) + at}, {d, d + 10}));
            TevbHaloedLines plate;
            const double e = d + 5 + row.off;
            plate.appendOtherLine(makeLine({ZkGePoint3d(5, -5, 5) + at, ZkGePoint3d(15, -5, 5) + at,
                                            ZkGePoint3d(15, 5, 5) + at, ZkGePoint3d(5, 5, 5) + at,
                                            ZkGePoint3d(5, -5, 5) + at},
                                           {e, e, e, e, e}));
            halo(own, plate, &drawing.db());
            // The line crosses the edge x = 5 in the view: the crossing the row is about.
            ASSERT_GE(own.lineCount(), 1);
            EXPECT_EQ(own.lineCount(), row.lines);
            for (int i = 0; i < own.lineCount(); ++i)
                EXPECT_FALSE(own.lineAt(i)->isFlag0Set()) << "in front of the plate beyond x = 5";
        }
}

TEST_F(HaloTest, TrimOptionsPickVisibleOrHiddenLines) {
    struct Case {
        bool visible, hidden;
        double visibleEnd; // the end of the first visible run
        double hiddenFrom; // the start of the hidden run
    };
    const Case cases[] = {
        {false, false, -1.0, -1.0},
        {true, false, -1.5, -1.0},
        {false, true, -1.0, -0.5},
        {true, true, -1.5, -0.5},
    };
    for (const Case& c : cases) {
        options(0.5, c.visible, c.hidden);
        auto nearer = ductLines({0, 0, 5}, 0.0, 20);
        auto far = ductLines({0, 0, 0}, kPi / 2, 20);
        halo(*far, *nearer, &drawing.db());
        const std::vector<LineRun> runs = runsAlongX(*far, -1.0);
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_NEAR(runs[0].to, c.visibleEnd, 1e-9) << c.visible << c.hidden;
        EXPECT_NEAR(runs[1].from, c.hiddenFrom, 1e-9) << c.visible << c.hidden;
        EXPECT_TRUE(runs[1].hidden);
    }
}

TEST_F(HaloTest, TrimLengthFollowsTheAngleUpToTwiceTheGap) {
    options(0.5, true, false);
    struct Case {
        double degrees, trim;
    };
    const Case cases[] = {{90, 0.5}, {30, 1.0}, {10, 1.0}, {150, 1.0}};
    for (const Case& c : cases) {
        TevbHaloedLines set;
        auto* l = makeLine({{0, 0, 0}, {10, 0, 0}}, {0, 0});
        l->setTrimsEnd(true);
        const double a = c.degrees * kPi / 180;
        l->setDirection2({std::cos(a), std::sin(a), 0});
        set.appendLine(l);
        set.setDatabase(&drawing.db());
        set.computeHalos();
        ASSERT_EQ(set.lineCount(), 1);
        EXPECT_NEAR(10 - set.lineAt(0)->getPointAt(1).x, c.trim, 1e-9) << c.degrees;
    }
    // A line shorter than its trim goes.
    TevbHaloedLines set;
    auto* l = makeLine({{0, 0, 0}, {0.3, 0, 0}}, {0, 0});
    l->setTrimsStart(true);
    set.appendLine(l);
    set.setDatabase(&drawing.db());
    set.computeHalos();
    EXPECT_EQ(set.lineCount(), 0);
}

TEST_F(HaloTest, ShallowCrossingNeverTrimsMoreThanTwiceTheGap) {
    options(0.5, true, false);
    auto nearer = ductLines({0, 0, 5}, 0.0, 40);
    auto far = ductLines({0, 0, 0}, 10 * kPi / 180, 40);
    halo(*far, *nearer, &drawing.db());
    // Every trimmed end lies between g and 2g from a crossing with the nearer outline
    // (y = +-1); untrimmed lines reach to the crossing itself.
    int trimmed = 0;
    for (int i = 0; i < far->lineCount(); ++i) {
        const TevbHaloedLine* l = far->lineAt(i);
        if (l->isFlag0Set() || l->pointCount() < 2) continue;
        for (int end : {0, l->pointCount() - 1}) {
            const bool trims = end == 0 ? l->trimsStart() : l->trimsEnd();
            if (!trims) continue;
            ++trimmed;
            const ZkGePoint3d p = l->getPointAt(end);
            const ZkGePoint3d q = l->getPointAt(end == 0 ? 1 : end - 1);
            // The crossing lies on the line through p and q, where |y| = 1.
            const double yc =
                std::fabs(p.y) < 1.0 ? (q.y > p.y ? -1.0 : 1.0) : (p.y > 0 ? 1.0 : -1.0);
            const double t = (yc - p.y) / (q.y - p.y);
            const ZkGePoint3d x = p + (q - p) * t;
            EXPECT_GE(p.distanceTo(x), 0.5 - 1e-9);
            EXPECT_LE(p.distanceTo(x), 1.0 + 1e-9);
        }
    }
    EXPECT_EQ(trimmed, 4);
}

TEST(TevbHaloHiddenTest, PointsInsideAndOnAnOutline) {
    // A square outline 0..2 at depth 5, one neighbour.
    TevbHaloedLines nearer;
    nearer.appendOtherLine(
        makeLine({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}, {5, 5, 5, 5, 5}));
    TevbHaloedLines n;
    TevbHaloedLineDataList records;
    int32_t number = 0;
    ASSERT_EQ(tevbAddNeighbourLines(n, records, nearer, 0, number, ZkGeVector3d::kZAxis),
              Zkad::eOk);
    struct Case {
        ZkGePoint3d x;
        double depth;
        bool hidden;
    };
    const Case cases[] = {
        {{1, 1, 0}, 0, true},   // inside, behind
        {{1, 1, 0}, 6, false},  // inside, in front
        {{3, 1, 0}, 0, false},  // outside
        {{-1, 1, 0}, 0, false}, // outside to the left: two crossings
        {{0, 1, 0}, 0, true},   // on the outline: two crossings, the first at the point
        {{1, 1, 0}, 5, false},  // at the outline's own depth
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbIsPointHidden(c.x, c.depth, records, 1, ZkGeVector3d::kZAxis), c.hidden)
            << c.x.x << "," << c.x.y << " depth " << c.depth;
    EXPECT_FALSE(tevbIsPointHidden({1, 1, 0}, 0, records, 0, ZkGeVector3d::kZAxis));
}

// Two boxes seen from (1,-1,1) the way a lone tee stands beside a duct: the small one in front
// of the long one, partly over its outline, the long one reaching both nearer and farther than
// the small one's lines. Each box's lines against the other's outline, the pair placed by each
// turn with the view turned too: what is hidden is the same however the pair is turned (the
// view plane's axes turn with it), and is what covers it.
struct HiddenCount {
    int lines = 0, hidden = 0;
};
HiddenCount hiddenAgainst(const ZkGeMatrix3d& turn, bool smallInFront) {
    TevbAcisBody longBox, smallBox;
    EXPECT_EQ(longBox.createBlock({0, -11, 74}, {120, 22, 12}), Zkad::eOk);
    EXPECT_EQ(smallBox.createBlock({40, -40, 75}, {30, 25, 10}), Zkad::eOk);
    EXPECT_EQ(longBox.transformBy(turn), Zkad::eOk);
    EXPECT_EQ(smallBox.transformBy(turn), Zkad::eOk);
    const ZkGeVector3d v = turn * ZkGeVector3d(1, -1, 1).normal();
    TevbHaloedLines longLines, smallLines;
    longBox.getHaloedLines(&longLines, v, nullptr, false, true, false);
    smallBox.getHaloedLines(&smallLines, v, nullptr, false, true, false);
    TevbHaloedLines& seen = smallInFront ? smallLines : longLines;
    const TevbHaloedLines& nearer = smallInFront ? longLines : smallLines;
    seen.setViewDirection(v);
    TevbHaloedLines n;
    TevbHaloedLineDataList records;
    int32_t number = 0;
    EXPECT_EQ(tevbAddNeighbourLines(n, records, nearer, 0, number, v), Zkad::eOk);
    tevbHaloAgainstLines(seen, n, records, 1, v);
    HiddenCount out;
    for (int i = 0; i < seen.lineCount(); ++i) {
        ++out.lines;
        if (seen.lineAt(i)->isFlag0Set()) ++out.hidden;
    }
    return out;
}

TEST(TevbHaloHiddenTest, WhatANearerBoxCoversIsHiddenHoweverThePairIsTurned) {
    const ZkGeMatrix3d turns[] = {
        ZkGeMatrix3d::kIdentity,
        ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kXAxis),
        ZkGeMatrix3d::rotation(0.6, ZkGeVector3d(1, 1, 1).normal()),
        ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis),
    };
    // Where it stands: the long box's lines behind the small one are hidden (so the outline is
    // met), the small box in front shows every line (9 seen, none behind the long box).
    const HiddenCount behind = hiddenAgainst(ZkGeMatrix3d::kIdentity, false);
    ASSERT_GT(behind.hidden, 0) << "the small box covers some of the long box's lines";
    ASSERT_LT(behind.hidden, behind.lines);
    const HiddenCount front = hiddenAgainst(ZkGeMatrix3d::kIdentity, true);
    ASSERT_GT(front.lines, 0);
    EXPECT_EQ(front.hidden, 0) << "nothing lies in front of the small box";
    for (const ZkGeMatrix3d& turn : turns) {
        const HiddenCount b = hiddenAgainst(turn, false), f = hiddenAgainst(turn, true);
        EXPECT_EQ(b.lines, behind.lines);
        EXPECT_EQ(b.hidden, behind.hidden) << "the long box's lines behind the small one";
        EXPECT_EQ(f.lines, front.lines);
        EXPECT_EQ(f.hidden, 0) << "the small box's lines, nothing in front of them";
    }
}

// A duct whose end stands inside a joined riser, seen from (1,-1,1): the duct's top end edge
// lies inside the riser, so the riser's front faces cover it wherever the pair stands, though the
// riser's outline reaches nearer than the edge only away from the line along the plane's x.
// Whether the riser covers a point of the duct, for the view (1,-1,1) in the pair's own frame:
// the ray towards the viewer runs inside the riser for more than `margin` (covered), or for no
// length at all (open).
enum class Cover { Open, Covered, Partly };
Cover riserCover(const ZkGePoint3d& p, double margin) {
    const double lo[3] = {115, -10, 80}, hi[3] = {125, 10, 120}, u[3] = {1, -1, 1};
    const double at[3] = {p.x, p.y, p.z};
    double enter = 0, leave = 1e300;
    for (int k = 0; k < 3; ++k) {
        const double a = (lo[k] - at[k]) / u[k], b = (hi[k] - at[k]) / u[k];
        enter = std::max(enter, std::min(a, b));
        leave = std::min(leave, std::max(a, b));
    }
    if (leave - enter > margin) return Cover::Covered;
    // A ray that only grazes the riser's edge meets its outline: not open.
    return leave - enter < -margin ? Cover::Open : Cover::Partly;
}

TEST(TevbHaloHiddenTest, AnEdgeInsideANearerBoxIsHiddenWhereverThePairStands) {
    const ZkGeMatrix3d placements[] = {
        ZkGeMatrix3d::kIdentity,
        ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kXAxis),
        ZkGeMatrix3d::rotation(0.6, ZkGeVector3d(1, 1, 1).normal()),
        ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis),
        ZkGeMatrix3d::translation({5000, 3000, 0}),
    };
    const ZkGePoint3d edgeFrom(120, -10, 85), edgeTo(120, 10, 85);
    // The reference: every point of the edge but its front end is covered by the riser.
    ASSERT_EQ(riserCover(edgeFrom + (edgeTo - edgeFrom) * 0.05, 0.5), Cover::Covered);
    ASSERT_EQ(riserCover(edgeFrom + (edgeTo - edgeFrom) * 0.95, 0.5), Cover::Covered);
    for (const ZkGeMatrix3d& place : placements) {
        SCOPED_TRACE(testing::Message() << "placement " << (&place - placements));
        TevbAcisBody duct, riser;
        ASSERT_EQ(duct.createBlock({0, -10, 75}, {120, 20, 10}), Zkad::eOk);
        ASSERT_EQ(riser.createBlock({115, -10, 80}, {10, 20, 40}), Zkad::eOk);
        ASSERT_EQ(duct.transformBy(place), Zkad::eOk);
        ASSERT_EQ(riser.transformBy(place), Zkad::eOk);
        const ZkGeVector3d v = place * ZkGeVector3d(1, -1, 1).normal();
        TevbHaloedLines seen, nearer;
        duct.getHaloedLines(&seen, v, nullptr, false, true, false);
        riser.getHaloedLines(&nearer, v, nullptr, false, true, false);
        seen.setViewDirection(v);
        TevbHaloedLines n;
        TevbHaloedLineDataList records;
        int32_t number = 0;
        ASSERT_EQ(tevbAddNeighbourLines(n, records, nearer, 0, number, v), Zkad::eOk);
        tevbHaloAgainstLines(seen, n, records, 1, v);
        const ZkGeMatrix3d back = place.inverse();
        int edgeLines = 0, open = 0;
        for (int i = 0; i < seen.lineCount(); ++i) {
            const TevbHaloedLine* l = seen.lineAt(i);
            if (!l || l->pointCount() < 2) continue;
            // The lines lie on the view plane through the origin, each point lifted off it by
            // its depth.
            const int last = l->pointCount() - 1;
            ZkGePoint3d a = l->getPointAt(0) + v * l->getDepthAt(0);
            ZkGePoint3d b = l->getPointAt(last) + v * l->getDepthAt(last);
            a.transformBy(back);
            b.transformBy(back);
            const double tol = 1e-6 * 120;
            const bool onEdge = std::fabs(a.x - 120) < tol && std::fabs(b.x - 120) < tol &&
                                std::fabs(a.z - 85) < tol && std::fabs(b.z - 85) < tol;
            if (onEdge) {
                ++edgeLines;
                EXPECT_TRUE(l->isFlag0Set()) << "the top end edge from y " << a.y << " to " << b.y;
                continue;
            }
            // A line the riser covers nowhere is drawn.
            bool anyCovered = false;
            for (double f = 0.02; f < 1.0; f += 0.12)
                if (riserCover(a + (b - a) * f, 1e-3) != Cover::Open) anyCovered = true;
            if (anyCovered) continue;
            ++open;
            EXPECT_FALSE(l->isFlag0Set()) << "from " << a.x << "," << a.y << "," << a.z << " to "
                                          << b.x << "," << b.y << "," << b.z;
        }
        EXPECT_GT(edgeLines, 0) << "the duct shows its top end edge";
        EXPECT_GT(open, 3) << "the duct shows lines the riser does not cover";
    }
}

TEST(TevbHaloDepth, DepthAtAPointOfAPiece) {
    EXPECT_DOUBLE_EQ(tevbDepthAtPoint({0, 0, 0}, 2, {4, 0, 0}, 2, {1, 0, 0}, {0, 0, 1}), 2);
    EXPECT_DOUBLE_EQ(tevbDepthAtPoint({0, 0, 0}, 0, {4, 0, 0}, 8, {1, 0, 0}, {0, 0, 1}), 2);
    EXPECT_DOUBLE_EQ(tevbDepthAtPoint({0, 0, 0}, 0, {4, 0, 0}, 8, {1, 3, 0}, {0, 0, 1}), 0)
        << "off the piece's line: the first depth";
    // Seen end-on (a riser's path in plan, its points a rounding apart): the piece runs along
    // the view and meets it at no one point, so its first depth, as when its points are equal.
    EXPECT_DOUBLE_EQ(tevbDepthAtPoint({10, 0, 0}, 0, {10, 2.4492935982947064e-15, 0}, 10,
                                      {10, 1.1e-15, 0}, {0, 0, 1}),
                     0);
    EXPECT_DOUBLE_EQ(tevbDepthAtPoint({10, 0, 0}, 0, {10, 0, 0}, 10, {10, 0, 0}, {0, 0, 1}), 0);
}

TEST(TevbHaloOwnLines, AllLinesModeCopiesEveryPieceInOrderOfX) {
    TevbHaloedLines set;
    set.appendLine(makeLine({{5, 0, 0}, {6, 0, 0}, {7, 0, 0}}, {0, 0, 0}));
    set.appendLine(makeLine({{0, 0, 0}, {1, 1, 0}}, {0, 0}));
    set.appendLine(makeLine({{9, 9, 0}}, {0}));
    set.setComputed(true);
    set.splitAtHalos();
    ASSERT_EQ(set.otherLineCount(), 2);
    EXPECT_EQ(set.otherLineAt(0)->getPointAt(0), ZkGePoint3d(0, 0, 0));
    // Consecutive pieces of one line become one line holding the joint twice.
    EXPECT_EQ(set.otherLineAt(1)->pointCount(), 4);
    EXPECT_EQ(set.otherLineAt(1)->getPointAt(1), set.otherLineAt(1)->getPointAt(2));
    EXPECT_EQ(set.lineCount(), 3) << "the first list is not changed";
}

TEST(TevbHaloOwnLines, BoxAtAnAngleKeepsOnlyItsOutline) {
    TevbAcisBody box;
    ASSERT_EQ(box.createBlock({-1, -1, -1}, {2, 2, 2}), Zkad::eOk);
    const ZkGeVector3d view(1, 0.5, 0.8);
    TevbHaloedLines set;
    box.getHaloedLines(&set, view, nullptr, false, false, false);
    set.setViewDirection(view);
    set.setPoint(ZkGePoint3d::kOrigin);
    for (int i = 0; i < set.lineCount(); ++i)
        set.lineAt(i)->setEdgeLine(true);
    ASSERT_GE(set.lineCount(), 9) << "three faces of the box are seen";
    set.splitAtHalos();
    // The outline of a box seen at a general angle is a hexagon: the pieces seen from the
    // centre with nothing farther out along their ray.
    ASSERT_GT(set.otherLineCount(), 0);
    int pieces = 0;
    const ZkGeMatrix3d m = set.worldToPlane();
    double farthest = 0;
    for (int i = 0; i < set.lineCount(); ++i)
        for (const ZkGePoint3d& p : set.lineAt(i)->points()) {
            ZkGePoint3d q = p;
            q.transformBy(m);
            farthest = std::max(farthest, std::hypot(q.x, q.y));
        }
    for (int i = 0; i < set.otherLineCount(); ++i) {
        const TevbHaloedLine* l = set.otherLineAt(i);
        for (int k = 0; k + 1 < l->pointCount(); k += 2) {
            ++pieces;
            // No outline piece runs through the inside: its middle is well away from the
            // centre.
            ZkGePoint3d mid = l->getPointAt(k) + (l->getPointAt(k + 1) - l->getPointAt(k)) * 0.5;
            mid.transformBy(m);
            EXPECT_GT(std::hypot(mid.x, mid.y), 0.5 * farthest);
        }
    }
    EXPECT_EQ(pieces, 6);
}

} // namespace

// --- drawing the crossing ----------------------------------------------------------------------

namespace {

std::unique_ptr<TevbHaloedLines> ductLinesSeen(const ZkGePoint3d& centre, double angle,
                                               const ZkGeVector3d& view) {
    TevbAcisBody box;
    EXPECT_EQ(box.createBlock({-10, -1, -1}, {20, 2, 2}), Zkad::eOk);
    EXPECT_EQ(box.transformBy(ZkGeMatrix3d::translation(centre - ZkGePoint3d::kOrigin) *
                              ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis)),
              Zkad::eOk);
    auto set = std::make_unique<TevbHaloedLines>();
    box.getHaloedLines(set.get(), view, nullptr, false, false, false);
    set->setViewDirection(view);
    // The outline pass keeps, as the second list, only the pieces seen from the centre with
    // nothing farther out: the box's silhouette, which neighbours halo against.
    for (int i = 0; i < set->lineCount(); ++i)
        set->lineAt(i)->setEdgeLine(true);
    set->setPoint(centre);
    set->splitAtHalos();
    return set;
}

// Visible lines in the object's colour, hidden ones in red, as the two display components.
void drawSet(TevDrawContext& ctx, const TevbHaloedLines& set, int16_t colour) {
    for (int i = 0; i < set.lineCount(); ++i) {
        const TevbHaloedLine* l = set.lineAt(i);
        if (!l || l->pointCount() < 2) continue;
        ctx.pushColor(l->isFlag0Set() ? 1 : colour);
        ctx.drawPolyline(l->points());
        ctx.popColor();
    }
}

TEST_F(HaloTest, CrossingDrawnWithItsGapAndHiddenLines) {
    options(0.5, true, false);
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()}) {
        auto nearer = ductLinesSeen({0, 0, 5}, 0.0, view);
        auto far = ductLinesSeen({0, 0, 0}, 1.5707963267948966, view);
        const int before = far->lineCount();
        TevbHaloedLines n;
        TevbHaloedLineDataList records;
        int32_t number = 0;
        ASSERT_EQ(tevbAddNeighbourLines(n, records, *nearer, 0, number, view), Zkad::eOk);
        tevbHaloAgainstLines(*far, n, records, 1, view);
        far->setDatabase(&drawing.db());
        far->computeHalos();
        EXPECT_GT(far->lineCount(), before) << "split at the crossing";
        int hidden = 0;
        for (int i = 0; i < far->lineCount(); ++i)
            hidden += far->lineAt(i)->isFlag0Set() ? 1 : 0;
        EXPECT_GE(hidden, 2) << "the stretch under the nearer duct, on each side";

        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, &drawing.db(), view);
        drawSet(ctx, *nearer, 3);
        drawSet(ctx, *far, 5);
        const std::string name = ::testing::TempDir() + "halo_crossing_" +
                                 (view == ZkGeVector3d::kZAxis ? "plan" : "slanted") + ".svg";
        std::ofstream out(name);
        EXPECT_TRUE(zkgiWriteSvg(recorder.primitives(), view, out));
    }
}

} // namespace

namespace {

TEST(TevbHaloOwnLines, BoundaryStartCapKeepsLinesWithBothEndsAtTheStart) {
    // A flexible run's path along x from 0 to 20, half width 1.
    TevbHaloedLines set;
    set.setBoundaryMode(true);
    set.setStartCapRule(true);
    set.setHalfWidth(1.0);
    set.setPoint({0, 0, 0});
    set.addPoint({20, 0, 0});
    // The start cap: both ends within 1.0001 of the path's start.
    set.appendLine(makeLine({{0, -1, 0}, {-0.5, 0, 0}, {0, 1, 0}}, {0, 0, 0}));
    // Only one end there: dropped.
    set.appendLine(makeLine({{0, -1, 0}, {5, -1.5, 0}, {10, -1, 0}}, {0, 0, 0}));
    set.splitAtHalos();
    ASSERT_EQ(set.otherLineCount(), 1);
    EXPECT_EQ(set.otherLineAt(0)->pointCount(), 4) << "the cap's two pieces, joint twice";
    EXPECT_EQ(set.otherLineAt(0)->getPointAt(1), ZkGePoint3d(-0.5, 0, 0));
}

TEST(TevbHaloOwnLines, BlockContentsDropDuplicatedPiecesAndRaiseTheTestDepth) {
    TevbHaloedLines set;
    set.setBlockContents(true);
    set.setPoint({0, 0, 0});
    for (int i = 0; i < 2; ++i) {
        auto* l = makeLine({{5, -1, 0}, {5, 1, 0}}, {0, 0});
        l->setEdgeLine(true);
        set.appendLine(l);
    }
    set.splitAtHalos();
    EXPECT_EQ(set.otherLineCount(), 1) << "two pieces with the same extents keep one";
    EXPECT_FALSE(set.isBlockContents());
    EXPECT_TRUE(set.raisesTestDepth());
}

} // namespace

} // namespace geometry_halos_test
