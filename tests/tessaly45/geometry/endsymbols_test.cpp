// One-line end symbols and flexible-run patterns drawn into a recording context.

#include "support/drawing.h"
#include "support/turnedviews.h"

#include "tessaly45/geometry/endsymbols.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace geometry_endsymbols_test {

namespace {

struct Counts {
    int lines = 0, arcs = 0, dots = 0;
    double dotRadius = 0.0;
};

Counts countOf(const ZkGiRecorder& rec) {
    Counts c;
    for (const ZkGiPrimitive& p : rec.primitives()) {
        if (p.kind == ZkGiPrimitiveKind::kPolyline) ++c.lines;
        if (p.kind == ZkGiPrimitiveKind::kCircularArc) ++c.arcs;
        if (p.kind == ZkGiPrimitiveKind::kCircle && p.isFilled()) {
            ++c.dots;
            c.dotRadius = p.radius;
        }
    }
    return c;
}

} // namespace

TEST(EndSymbols, EveryKindDrawsItsPiecesWithDotsScaledByTheAnnotationScale) {
    struct Case {
        int kind;
        double b;
        int lines, arcs, dots;
        double dotRadius; // at annotation scale 2
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 0},        {1, 1, 1, 0, 0, 0},        {2, 1, 1, 0, 0, 0},
        {3, 1, 1, 0, 1, 2 / 32.0}, {4, 1, 2, 0, 1, 2 / 32.0}, {5, 1, 2, 0, 0, 0},
        {6, 1, 1, 0, 0, 0},        {7, 1, 2, 2, 0, 0},        {8, 1, 2, 2, 0, 0},
        {9, 1, 3, 0, 0, 0},        {10, 1, 3, 0, 0, 0},       {11, 1, 1, 0, 0, 0},
        {13, 0, 2, 0, 0, 0},       {14, 1, 3, 0, 0, 0},       {15, 1, 0, 0, 1, 0.1225},
        {16, 0, 4, 0, 0, 0},
    };
    TestDrawing drawing;
    ASSERT_EQ(drawing.db().setAnnotationScale(2.0), Zkad::eOk);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZkGiRecorder rec;
        TevDrawContext ctx(&rec, drawing.get());
        ASSERT_EQ(tevbDrawOneLineEndSymbol(&ctx, &c.kind, {0, 0, 0}, {0, 1, 0}, 0.5, {1, 0, 0}, c.b,
                                           0.25),
                  Zkad::eOk);
        const Counts got = countOf(rec);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.arcs, c.arcs);
        EXPECT_EQ(got.dots, c.dots);
        if (c.dots) {
            EXPECT_DOUBLE_EQ(got.dotRadius, c.dotRadius);
        }
        EXPECT_EQ(ctx.traitsDepth(), 0u); // the fill bracket is closed again
    }
}

TEST(EndSymbols, PlacesTicksWhereTheyBelongAndRefusesWhatItCannotDraw) {
    TestDrawing drawing;
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    const int two = 2, five = 5, any = 1;
    // Kind 2: the tick moved by e*b; kind 5: a tick at the point and one moved by e*b.
    ASSERT_EQ(tevbDrawOneLineEndSymbol(&ctx, &two, {1, 1, 0}, {0, 1, 0}, 0.5, {1, 0, 0}, 2, 0),
              Zkad::eOk);
    ASSERT_EQ(rec.primitives().size(), 1u);
    EXPECT_TRUE(rec.primitives()[0].points[0].isEqualTo({3, 1.5, 0}));
    EXPECT_TRUE(rec.primitives()[0].points[1].isEqualTo({3, 0.5, 0}));
    rec.clear();
    ASSERT_EQ(tevbDrawOneLineEndSymbol(&ctx, &five, {0, 0, 0}, {0, 1, 0}, 1, {1, 0, 0}, 0.5, 0),
              Zkad::eOk);
    ASSERT_EQ(rec.primitives().size(), 2u);
    EXPECT_TRUE(rec.primitives()[1].points[0].isEqualTo({0.5, 1, 0}));
    rec.clear();

    EXPECT_EQ(tevbDrawOneLineEndSymbolDefault(nullptr, &any, {0, 0, 0}, {0, 1, 0}, 1),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbDrawOneLineEndSymbolDefault(&ctx, &any, {0, 0, 0}, {0, 0, 0}, 1),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbDrawOneLineEndSymbolDefault(&ctx, &any, {0, 0, 0}, {0, 1, 0}, 0),
              Zkad::eInvalidInput);
    EXPECT_TRUE(rec.primitives().empty());
}

TEST(FlexGraphics, StationsDivideTheLengthAndATinyStrideDrawsNoPattern) {
    TestDrawing drawing;
    ZkDb3dPolyline path({{0, 0, 0}, {10, 0, 0}});
    struct Case {
        const char* what;
        double pitch, width;
        int kind;
        Zkad::ErrorStatus status;
        int pieces;
        double firstX;
    };
    const Case cases[] = {
        {"pitch 3: three strides", 3, 1, 0, Zkad::eOk, 4, 0},
        {"pitch 4: 2.5 rounds down", 4, 1, 0, Zkad::eOk, 3, 0},
        {"pitch 6: 1.67 rounds up", 6, 1, 0, Zkad::eOk, 3, 0},
        {"circles wider than the pitch start half a step in", 1, 2.5, 1, Zkad::eOk, 4, 1.25},
        {"pitch longer than twice the path: no station", 25, 1, 0, Zkad::eInvalidInput, 0, 0},
        {"a stride too small to draw", 1e-7, 1, 0, Zkad::eInvalidInput, 0, 0},
        {"zero width", 1, 0, 0, Zkad::eInvalidInput, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGiRecorder rec;
        TevDrawContext ctx(&rec, drawing.get());
        EXPECT_EQ(tevbDrawFlexGraphics(&ctx, &path, {0, 0, 1}, &c.pitch, &c.width, c.kind, 0, 0,
                                       false, 0),
                  c.status);
        ASSERT_EQ(static_cast<int>(rec.primitives().size()), c.pieces);
        if (!c.pieces) continue;
        const ZkGiPrimitive& first = rec.primitives()[0];
        const double x =
            first.kind == ZkGiPrimitiveKind::kCircle ? first.center.x : first.points[0].x;
        EXPECT_NEAR(x, c.firstX, 1e-9);
        if (first.kind == ZkGiPrimitiveKind::kPolyline) {
            // Across the path, the full width, raised by nothing.
            EXPECT_NEAR(first.points[0].distanceTo(first.points[1]), c.width, 1e-9);
        }
    }
    // Flat drawing puts every point at z = 0; otherwise the elevation is added.
    ZkDb3dPolyline raised({{0, 0, 5}, {10, 0, 5}});
    for (bool flat : {true, false}) {
        ZkGiRecorder rec;
        TevDrawContext ctx(&rec, drawing.get());
        const double pitch = 5, width = 1;
        ASSERT_EQ(tevbDrawFlexGraphics(&ctx, &raised, {0, 0, 1}, &pitch, &width, 0, 0, 0, flat, 2),
                  Zkad::eOk);
        ASSERT_FALSE(rec.primitives().empty());
        EXPECT_DOUBLE_EQ(rec.primitives()[0].points[0].z, flat ? 0.0 : 7.0);
    }
}

TEST(FlexGraphics, FrameFollowsThePathAndTurnsWhenItRunsAlongUp) {
    ZkDb3dPolyline path({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}});
    ZkGePoint3d p;
    ZkGeVector3d t, s, n;
    ASSERT_EQ(tevbFrameAtLengthOnPolyline(1, &path, {0, 0, 1}, p, t, s, n), Zkad::eOk);
    EXPECT_TRUE(p.isEqualTo({1, 0, 0}));
    EXPECT_TRUE(s.isEqualTo({0, 1, 0}));
    EXPECT_TRUE(n.isEqualTo({0, 0, 1}));
    // Up the vertical segment the tangent runs along up: the normal is a perpendicular of it.
    ASSERT_EQ(tevbFrameAtLengthOnPolyline(6, &path, {0, 0, 1}, p, t, s, n), Zkad::eOk);
    EXPECT_TRUE(p.isEqualTo({4, 0, 2}));
    EXPECT_NEAR(n.dotProduct(t), 0.0, 1e-12);
    EXPECT_NEAR(s.length(), 1.0, 1e-12);
    EXPECT_NE(tevbFrameAtLengthOnPolyline(20, &path, {0, 0, 1}, p, t, s, n), Zkad::eOk);
}

TEST(FlexGraphics, PatternKindsDrawTheirPiecesPerStationWithinTheWidth) {
    TestDrawing drawing;
    ZkDb3dPolyline path({{0, 0, 0}, {10, 0, 0}});
    struct Case {
        int kind;
        double pitch, width;
        int lines, arcs; // -1: not counted
    };
    const Case cases[] = {
        {5, 2, 1, 0, 10},  // five waves of two arcs; the station at the end ends the loop
        {3, 2, 1, 79, 0},  // thirteen zigzags of six lines at 0.75 of the width, a last rib
        {4, 2, 1, 36, 0},  // five bays of seven lines, a last rib
        {2, 2, 1, 14, -1}, // fourteen ribs, loops between them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZkGiRecorder rec;
        TevDrawContext ctx(&rec, drawing.get());
        ASSERT_EQ(
            tevbDrawFlexGraphics(&ctx, &path, {0, 0, 1}, &c.pitch, &c.width, c.kind, 0, 0, true, 0),
            Zkad::eOk);
        const Counts got = countOf(rec);
        EXPECT_EQ(got.lines, c.lines);
        if (c.arcs >= 0) {
            EXPECT_EQ(got.arcs, c.arcs);
        } else {
            EXPECT_GT(got.arcs, 0);
        }
        for (const ZkGiPrimitive& p : rec.primitives()) {
            for (const ZkGePoint3d& pt : p.points) {
                EXPECT_LE(std::fabs(pt.y), c.width / 2 + 1e-9);
                EXPECT_GE(pt.x, -1e-9);
                EXPECT_LE(pt.x, 10 + 1e-9);
            }
        }
        // A stride far too small for the length draws no pattern.
        const double tiny = 1e-7;
        ZkGiRecorder none;
        TevDrawContext ctx2(&none, drawing.get());
        EXPECT_EQ(
            tevbDrawFlexGraphics(&ctx2, &path, {0, 0, 1}, &tiny, &tiny, c.kind, 0, 0, true, 0),
            Zkad::eInvalidInput);
        EXPECT_TRUE(none.primitives().empty());
    }
}

// The dot faces the viewer when the symbol is drawn through a moved, turned, tilted or mirrored
// reference, from every direction: a circle in the view plane, not an ellipse (it was drawn about
// the world's view direction taken as one of the block's).
TEST(EndSymbols, TheDotFacesTheViewerThroughTurnedReferences) {
    TestDrawing drawing;
    const int kind = 15;
    for (const TurnedReference& where : turnedReferences()) {
        const ZkGeMatrix3d m = turnedReferenceTransform(where);
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            SCOPED_TRACE(std::string("through the reference ") + where.name + ", seen along " +
                         describeDirection(view));
            ZkGiRecorder rec;
            TevDrawContext ctx(&rec, drawing.get(), view);
            ctx.pushModelTransform(m);
            ASSERT_EQ(
                tevbDrawOneLineEndSymbol(&ctx, &kind, {5, 2, 1}, {0, 1, 0}, 0.5, {1, 0, 0}, 1, 0),
                Zkad::eOk);
            ctx.popModelTransform();
            ASSERT_EQ(countOf(rec).dots, 1);
            const ZkGiPrimitive& dot = rec.primitives().front();
            const ZkGePoint3d centre = dot.worldCenter();
            EXPECT_TRUE(centre.isEqualTo(m * ZkGePoint3d(5, 2, 1)));
            for (const ZkGePoint3d& q : dot.worldSamples(8)) {
                EXPECT_NEAR((q - centre).dotProduct(view), 0.0, 1e-9);
                EXPECT_NEAR(q.distanceTo(centre), 0.06125, 1e-9);
            }
        }
    }
}

// A zigzag path seen exactly along one of its segments: that segment has no side of its own as
// seen, and its wave arcs bulge the way the arcs of the segments around it do, so that the wave
// keeps alternating (first half of each wave to one side, second half to the other) whichever
// segment the view runs along.
TEST(FlexGraphics, AWaveSeenAlongASegmentBulgesAsTheSegmentsAroundIt) {
    TestDrawing drawing;
    const std::vector<ZkGePoint3d> corners = {{0, 10, 0}, {8, 12, 0}, {16, 10, 0}, {24, 12, 0}};
    const ZkDb3dPolyline path(corners, false);
    const double pitch = 2.0, width = 1.0;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        for (const double sense : {1.0, -1.0}) {
            const ZkGeVector3d up = (corners[i + 1] - corners[i]).normal() * sense;
            SCOPED_TRACE("seen along " + describeDirection(up));
            // The view runs along the segment: its tangent has no side as seen.
            ZkGePoint3d p;
            ZkGeVector3d t, s, n;
            double onSegment = 0.0;
            for (size_t k = 0; k < i; ++k)
                onSegment += corners[k].distanceTo(corners[k + 1]);
            onSegment += corners[i].distanceTo(corners[i + 1]) / 2.0;
            ASSERT_EQ(tevbFrameAtLengthOnPolyline(onSegment, &path, up, p, t, s, n), Zkad::eOk);
            ASSERT_TRUE(t.isParallelTo(up));
            EXPECT_NEAR(n.dotProduct(t), 0.0, 1e-9);
            EXPECT_TRUE(s.isEqualTo(n.crossProduct(t).normal()));
            ZkGiRecorder rec;
            TevDrawContext ctx(&rec, drawing.get(), up);
            ASSERT_EQ(tevbDrawFlexGraphics(&ctx, &path, up, &pitch, &width, 5, 0, 0, false, 0),
                      Zkad::eOk);
            // Every arc stands across the path (the sides are all +Z or -Z here): its bulge is
            // the sample farthest from the path's plane.
            std::vector<double> bulges;
            for (const ZkGiPrimitive& prim : rec.primitives()) {
                if (prim.kind != ZkGiPrimitiveKind::kCircularArc) continue;
                double bulge = 0.0;
                for (const ZkGePoint3d& q : prim.worldSamples(16))
                    if (std::fabs(q.z) > std::fabs(bulge)) bulge = q.z;
                bulges.push_back(bulge);
            }
            ASSERT_GE(bulges.size(), 18u);
            int off = 0;
            for (size_t k = 0; k < bulges.size(); ++k) {
                EXPECT_GT(std::fabs(bulges[k]), 0.25) << "arc " << k;
                const bool firstHalf = k % 2 == 0;
                if ((bulges[k] > 0) != ((bulges[0] > 0) == firstHalf)) ++off;
            }
            EXPECT_EQ(off, 0) << "arcs bulging against the wave, of " << bulges.size();
        }
    }
}

} // namespace geometry_endsymbols_test
