#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/api.h"
#include "support/turnedviews.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevdisplay/drawcontext.h"
#include "zk/gi/recorder.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace geometry_hiddenlines_test {

namespace {

// The polylines a body drew into a recording, as they were passed.
std::vector<std::vector<ZkGePoint3d>> polylinesOf(const ZkGiRecorder& rec) {
    std::vector<std::vector<ZkGePoint3d>> out;
    for (const ZkGiPrimitive& p : rec.primitives())
        if (p.kind == ZkGiPrimitiveKind::kPolyline) out.push_back(p.points);
    return out;
}

void freeAll(std::vector<std::vector<ZkGePoint3d>*>& lines) {
    for (auto* l : lines)
        delete l;
    lines.clear();
}

TEST(TevbAcisBodyViews, CubeSeenAlongTheDiagonalShowsNineEdges) {
    TevbAcisBody cube;
    ASSERT_EQ(cube.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    TevbHaloedLines lines;
    cube.getHaloedLines(&lines, {1, 1, 1}, nullptr, false, false, false);
    ASSERT_EQ(lines.lineCount(), 9);
    EXPECT_EQ(lines.otherLineCount(), 0);
    int marked = 0;
    const double s3 = std::sqrt(3.0);
    for (int i = 0; i < lines.lineCount(); ++i) {
        const TevbHaloedLine* line = lines.lineAt(i);
        ASSERT_EQ(line->pointCount(), 2);
        ASSERT_EQ(line->depths().size(), 2u);
        for (int k = 0; k < 2; ++k) {
            // The three edges at the hidden corner (depth 0) are not among them.
            EXPECT_GT(line->getDepthAt(k), 0.5);
            const ZkGePoint3d q = line->getPointAt(k);
            EXPECT_NEAR(q.x + q.y + q.z, 0.0, 1e-9) << "on the view plane";
        }
        if (line->flags() & TevbHaloedLine::kEdgeLine) ++marked;
        EXPECT_FALSE(line->flags() & TevbHaloedLine::kArc);
    }
    // The three edges at the near corner (depth sqrt 3) lie between faces turned to the
    // viewer; the six around the outline each bound a face turned away.
    EXPECT_EQ(marked, 6);
    bool nearCorner = false;
    for (int i = 0; i < lines.lineCount(); ++i)
        for (double d : lines.lineAt(i)->depths())
            nearCorner = nearCorner || std::fabs(d - s3) < 1e-9;
    EXPECT_TRUE(nearCorner);
}

TEST(TevbAcisBodyViews, OutlineOptionSplitsTheLinesIntoTwoLists) {
    TevbAcisBody cube;
    ASSERT_EQ(cube.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    TevbHaloedLines lines;
    cube.getHaloedLines(&lines, {1, 1, 1}, nullptr, false, true, false);
    ASSERT_EQ(lines.lineCount(), 9);
    ASSERT_EQ(lines.otherLineCount(), 6) << "the hexagon round the cube, not the inner edges";
    for (int i = 0; i < lines.lineCount(); ++i)
        EXPECT_FALSE(lines.lineAt(i)->flags() & TevbHaloedLine::kEdgeLine);
    for (int i = 0; i < lines.otherLineCount(); ++i) {
        EXPECT_TRUE(lines.otherLineAt(i)->flags() & TevbHaloedLine::kEdgeLine);
        // None of them reaches the near corner (depth sqrt 3), where the inner edges meet.
        for (double d : lines.otherLineAt(i)->depths())
            EXPECT_LT(d, std::sqrt(3.0) - 1e-6);
    }
}

TEST(TevbAcisBodyViews, ChainedLinesMeetEndToEnd) {
    TevbAcisBody box;
    ASSERT_EQ(box.createBlock({0, 0, 0}, {2, 1, 1}), Zkad::eOk);
    TevbHaloedLines lines;
    box.getHaloedLines(&lines, {0, 0, 1}, nullptr, true, false, false);
    ASSERT_EQ(lines.lineCount(), 4);
    // Each line went in next to a line it continues; only where a later line closes the
    // ring may two neighbours not meet.
    int meeting = 0;
    for (int i = 0; i + 1 < lines.lineCount(); ++i) {
        const ZkGePoint3d end = lines.lineAt(i)->points().back();
        if (end.isEqualTo(lines.lineAt(i + 1)->points().front())) ++meeting;
    }
    EXPECT_GE(meeting, 2);
}

TEST(TevbAcisBodyViews, CylinderAlongItsAxisShowsOneCircleAboutItsCentre) {
    TevbAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({3, 4, 0}, {3, 4, 10}), 5), Zkad::eOk);
    TevbHaloedLines lines;
    cylinder.getHaloedLines(&lines, {0, 0, 1}, nullptr, false, false, false);
    ASSERT_EQ(lines.lineCount(), 1);
    const TevbHaloedLine* circle = lines.lineAt(0);
    EXPECT_GT(circle->pointCount(), 8);
    EXPECT_TRUE(circle->flags() & TevbHaloedLine::kArc);
    EXPECT_TRUE(circle->flags() & TevbHaloedLine::kEdgeLine) << "curved lines are marked";
    const ZkGePoint3d centre = circle->getReferencePoint();
    EXPECT_NEAR(centre.x, 3, 1e-6);
    EXPECT_NEAR(centre.y, 4, 1e-6);
    EXPECT_NEAR(centre.z, 0, 1e-9);
    for (double d : circle->depths())
        EXPECT_NEAR(d, 10.0, 1e-9);
    for (const ZkGePoint3d& p : circle->points())
        EXPECT_NEAR(p.distanceTo({3, 4, 0}), 5.0, 1e-6);
}

TEST(TevbAcisBodyViews, CylinderFromTheSideShowsItsCirclesEdgeOn) {
    TevbAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 10}), 5), Zkad::eOk);
    TevbHaloedLines lines;
    cylinder.getHaloedLines(&lines, {0, -1, 0}, nullptr, false, false, false);
    int edgeOn = 0;
    for (int i = 0; i < lines.lineCount(); ++i) {
        const TevbHaloedLine* line = lines.lineAt(i);
        EXPECT_FALSE(line->flags() & TevbHaloedLine::kArc);
        if (line->pointCount() == 2 &&
            std::fabs(line->getPointAt(0).z - line->getPointAt(1).z) < 1e-9)
            ++edgeOn;
    }
    EXPECT_GE(edgeOn, 2);
}

TEST(TevbAcisBodyViews, VisibleLinesOfABoxFromAbove) {
    TevbAcisBody box;
    ASSERT_EQ(box.createBlock({0, 0, 1}, {2, 1, 1}), Zkad::eOk);
    ZkGiRecorder rec;
    TevDrawContext context(&rec, nullptr);
    box.getVisibleLines(&context, false);
    std::vector<std::vector<ZkGePoint3d>> polylines = polylinesOf(rec);
    ASSERT_EQ(polylines.size(), 4u);
    for (const auto& line : polylines) {
        ASSERT_EQ(line.size(), 2u);
        for (const ZkGePoint3d& p : line)
            EXPECT_EQ(p.z, 0.0);
    }
    rec.clear();
    box.getVisibleLines(&context, true);
    polylines = polylinesOf(rec);
    ASSERT_EQ(polylines.size(), 4u);
    EXPECT_EQ(polylines[0][0].z, 2.0);
    // Seen from the front, through a model transform that turns the front view into the plan
    // the box shows its top face's outline again.
    rec.clear();
    TevDrawContext front(&rec, nullptr, ZkGeVector3d(0, -1, 0));
    front.pushModelTransform(ZkGeMatrix3d::rotation(-1.5707963267948966, {1, 0, 0}));
    box.getVisibleLines(&front, true);
    EXPECT_EQ(polylinesOf(rec).size(), 4u);
    // Nothing is drawn without a context, or while a hidden component is open.
    box.getVisibleLines(nullptr, true);
    rec.clear();
    context.beginComponent(false, ZkGiTraits());
    box.getVisibleLines(&context, true);
    context.endComponent();
    EXPECT_TRUE(rec.primitives().empty());
}

TEST(TevbAcisBodyViews, VisibleLinesForViewProjectOrFlatten) {
    TevbAcisBody cube;
    ASSERT_EQ(cube.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    std::vector<std::vector<ZkGePoint3d>*> out;
    cube.getVisibleLinesForView(out, {1, 1, 1}, nullptr, true);
    ASSERT_EQ(out.size(), 9u);
    for (auto* line : out)
        for (const ZkGePoint3d& p : *line)
            EXPECT_NEAR(p.x + p.y + p.z, 0.0, 1e-9);
    freeAll(out);
    cube.getVisibleLinesForView(out, {1, 1, 1}, nullptr, false);
    ASSERT_EQ(out.size(), 9u);
    for (auto* line : out)
        for (const ZkGePoint3d& p : *line)
            EXPECT_EQ(p.z, 0.0);
    freeAll(out);
}

TEST(TevbAcisBodyViews, KernelFailureGivesNoOutput) {
    TevbAcisBody cube;
    ASSERT_EQ(cube.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    TevbHaloedLines lines;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    cube.getHaloedLines(&lines, {1, 1, 1}, nullptr, false, false, false);
    EXPECT_EQ(lines.lineCount(), 0);
    TevbAcisBody empty;
    empty.getHaloedLines(&lines, {1, 1, 1}, nullptr, false, false, false);
    EXPECT_EQ(lines.lineCount(), 0);
}

TEST(TevbHaloedLines, ChainedInsertionTurnsLinesToContinueTheirNeighbour) {
    auto line = [](ZkGePoint3d a, ZkGePoint3d b) {
        auto* l = new TevbHaloedLine;
        l->setPoints({a, b});
        l->setDepths({1.0, 2.0});
        return l;
    };
    TevbHaloedLines set;
    set.insertLineChained(line({0, 0, 0}, {1, 0, 0}));
    // Starts where the first line starts: turned round and put in front of it.
    set.insertLineChained(line({0, 0, 0}, {0, 1, 0}));
    ASSERT_EQ(set.lineCount(), 2);
    EXPECT_EQ(set.lineAt(0)->getPointAt(0), ZkGePoint3d(0, 1, 0));
    EXPECT_EQ(set.lineAt(0)->getDepthAt(0), 2.0);
    // Ends where nothing meets it: appended.
    set.insertLineChained(line({5, 5, 0}, {6, 5, 0}));
    // Starts where the first list's second line ends: put after it.
    set.insertLineChained(line({1, 0, 0}, {2, 0, 0}));
    ASSERT_EQ(set.lineCount(), 4);
    EXPECT_EQ(set.lineAt(2)->getPointAt(0), ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(set.lineAt(5), nullptr);
    EXPECT_EQ(set.lineAt(0)->getPointAt(7), ZkGePoint3d::kOrigin);
    EXPECT_EQ(set.lineAt(0)->getDepthAt(7), 0.0);
}

TEST(TevbHaloedLine, FlagsAndReferencePoint) {
    TevbHaloedLine line;
    EXPECT_EQ(line.flags(), 0);
    line.setEdgeLine(true);
    line.setHasCentre(true);
    EXPECT_EQ(line.flags(), 24);
    line.setEdgeLine(false);
    EXPECT_EQ(line.flags(), 16);
    EXPECT_TRUE(line.setReferencePoint({1, 2, 3}));
    EXPECT_FALSE(line.setReferencePoint({1, 2, 3}));
}

} // namespace

// Seen through references moved, turned, tilted and mirrored, from five directions, a body's
// visible lines are those of the body placed with the reference's transform: the view is taken
// into the body's own frame. (Through a quarter turn, seen along (1,-1,1), a cylinder drew lines
// off the body; through the tilted reference every view was off.)
TEST(TevbAcisBodyViews, VisibleLinesThroughTurnedReferencesAreThoseOfThePlacedBody) {
    TevbAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({10, 0, 0}, {10, 0, 30}), 5.0), Zkad::eOk);
    expectBodyDrawsThroughTurnedReferences(
        cylinder, [](TevbAcisBody& b, TevDrawContext* ctx) { b.getVisibleLines(ctx, true); },
        false);
}

// A cylinder's end circles are closed edges whose parameter starts again at a seam; turning the
// cylinder about its own axis moves the seam round the circle. Whatever the seam's place, an end
// circle seen edge-on is one stroke across the whole diameter, and from any view the cylinder
// draws as many lines (the outline list is compared from plan only). (Turned so that the seam lay
// on the stroke, it drew two half-strokes.)
TEST(TevbAcisBodyViews, AnEndCircleDrawsTheSameWhereverItsSeamLies) {
    const double quarter = 1.5707963267948966;
    for (const ZkGeVector3d& view : {ZkGeVector3d(0, 0, 1), ZkGeVector3d(1, -1, 1)}) {
        int lines0 = -1, others0 = -1;
        for (double turn : {quarter, 0.0, 0.7, 2.5, 4.0}) {
            TevbAcisBody cylinder;
            ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {30, 0, 0}), 5), Zkad::eOk);
            ASSERT_EQ(cylinder.transformBy(ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kXAxis)),
                      Zkad::eOk);
            TevbHaloedLines lines;
            cylinder.getHaloedLines(&lines, view, nullptr, false, true, false);
            if (lines0 < 0) {
                lines0 = lines.lineCount();
                others0 = lines.otherLineCount();
            }
            EXPECT_EQ(lines.lineCount(), lines0) << "turned " << turn;
            if (view.x != 0.0) continue;
            EXPECT_EQ(lines.otherLineCount(), others0) << "turned " << turn;
            // From plan: both lists hold each end as one stroke from y -5 to y 5.
            ASSERT_EQ(lines0, 4);
            ASSERT_EQ(others0, 4);
            for (int list = 0; list < 2; ++list) {
                int ends = 0;
                for (int i = 0; i < 4; ++i) {
                    const TevbHaloedLine* line = list == 0 ? lines.lineAt(i) : lines.otherLineAt(i);
                    ASSERT_EQ(line->pointCount(), 2);
                    const ZkGePoint3d a = line->getPointAt(0), b = line->getPointAt(1);
                    if (std::fabs(a.x - b.x) > 1e-9) continue;
                    ++ends;
                    EXPECT_NEAR(std::fabs(a.y - b.y), 10.0, 1e-6) << "turned " << turn;
                }
                EXPECT_EQ(ends, 2) << "turned " << turn;
            }
        }
        EXPECT_GT(lines0, 0);
    }
}

// An ellipse seen edge-on draws one stroke across all that its visible stretch covers in the view,
// wherever and however turned it stands: a whole circle (its two ends meet) and an arc of three
// quarters that runs back past its start's far side. (The stroke ran from the stretch's start to
// its end only: the arc drew half its width and the circle a sampled line.)
TEST(TevbAcisBodyViews, AnEllipseSeenEdgeOnIsOneStrokeAcrossWhatItCovers) {
    struct Case {
        const char* name;
        ZkGePoint3d centre;
        ZkGeVector3d normal, major;
        double ratio, span, width;
    };
    const ZkGeVector3d n = ZkGeVector3d(1, 2, 3).normal();
    const ZkGeVector3d across = n.perpVector().normal();
    const Case cases[] = {
        {"circle", {0, 0, 0}, n, across * 5, 1.0, 6.283185307179586, 10.0},
        {"circle far off", {4000, -2500, 700}, n, across * 5, 1.0, 6.283185307179586, 10.0},
        {"three quarters of an ellipse", {3, 4, 5}, n, across * 5, 0.5, 4.71238898038469, 10.0},
    };
    for (const Case& c : cases) {
        EDGE* edge = nullptr;
        ASSERT_TRUE(
            api_mk_ed_ellipse(c.centre, c.normal, c.major, c.ratio, 0.0, c.span, edge).ok());
        BODY* wire = nullptr;
        ASSERT_TRUE(api_make_ewire(1, &edge, wire).ok());
        TevbAcisBody body;
        ASSERT_EQ(body.setBodyCopy(wire), Zkad::eOk);
        api_del_entity(wire);
        // Seen along the minor axis, in the ellipse's plane.
        const ZkGeVector3d view = c.normal.crossProduct(c.major).normal();
        TevbHaloedLines lines;
        body.getHaloedLines(&lines, view, nullptr, false, false, false);
        ASSERT_EQ(lines.lineCount(), 1) << c.name;
        const TevbHaloedLine* line = lines.lineAt(0);
        EXPECT_EQ(line->pointCount(), 2) << c.name;
        if (line->pointCount() != 2) continue;
        EXPECT_FALSE(line->flags() & TevbHaloedLine::kArc) << c.name;
        const ZkGePoint3d a = line->getPointAt(0), b = line->getPointAt(1);
        EXPECT_NEAR(a.distanceTo(b), c.width, 1e-6) << c.name;
        // It starts where the stretch starts, at the end of the major axis.
        ZkGePoint3d start;
        double depth = 0.0;
        tevbProjectWithDepth(ZkGePlane(ZkGePoint3d::kOrigin, view), view, c.centre + c.major, start,
                             depth);
        EXPECT_NEAR(a.distanceTo(start), 0.0, 1e-6) << c.name;
    }
}

// Three round segments in a zigzag seen along its length cover one another exactly: the outlines
// along their tops (and bottoms) lie on one line of the view, the nearest segment's in front.
// Only the nearest is seen, whether the zigzag stands as built or turned a half turn about Z far
// from the origin and seen from the other side. (Turned, the hidden-line pass kept some of the
// outlines lying exactly behind the nearest one.)
TEST(TevbAcisBodyViews, OutlinesLyingExactlyBehindANearerOneAreHidden) {
    struct Case {
        const char* name;
        double turn;
        ZkGePoint3d about;
        ZkGeVector3d view;
    };
    const double half = 3.141592653589793;
    const Case cases[] = {
        {"as built", 0.0, {0, 0, 0}, {-1, 0, 0}},
        {"turned a half", half, {300, 200, 10}, {1, 0, 0}},
        {"turned a half far off", half, {4000, -3000, 10}, {1, 0, 0}},
    };
    const ZkGePoint3d zigzag[] = {{0, 10, 0}, {8, 12, 0}, {16, 10, 0}, {24, 12, 0}};
    for (const Case& c : cases) {
        TevbAcisBody body;
        for (int i = 0; i < 3; ++i) {
            TevbAcisBody segment;
            ASSERT_EQ(segment.createCylinder(ZkGeLineSeg3d(zigzag[i], zigzag[i + 1]), 0.5),
                      Zkad::eOk);
            if (i == 0)
                ASSERT_EQ(body.takeBody(&segment), Zkad::eOk);
            else
                ASSERT_EQ(body.combine(&segment), Zkad::eOk);
        }
        const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(c.turn, ZkGeVector3d::kZAxis, c.about);
        ASSERT_EQ(body.transformBy(turn), Zkad::eOk);
        const double top = (ZkGePoint3d(0, 0, 0.5).transformBy(turn)).z;
        TevbHaloedLines lines;
        body.getHaloedLines(&lines, c.view, nullptr, false, false, false);
        // The lines along the tops: straight, at the top's height on the view plane.
        int alongTops = 0;
        for (int i = 0; i < lines.lineCount(); ++i) {
            const TevbHaloedLine* line = lines.lineAt(i);
            if (line->pointCount() != 2) continue;
            const ZkGePoint3d a = line->getPointAt(0), b = line->getPointAt(1);
            if (std::fabs(a.z - top) < 1e-6 && std::fabs(b.z - top) < 1e-6 && a.distanceTo(b) > 1.0)
                ++alongTops;
        }
        EXPECT_EQ(alongTops, 1) << c.name;
    }
}

} // namespace geometry_hiddenlines_test
