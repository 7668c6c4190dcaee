#include "tessaly45/geometry/segmentblocks.h"

#include "support/drawing.h"
#include "support/generated.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace geometry_segmentblocks_test {

namespace {

using Data = TevbCustomSegmentBlockData;

// One drawn copy of a test block: where its line along x ("ALONG") and its line across y
// ("ACROSS") came out, in world coordinates.
struct Copy {
    ZkGePoint3d alongStart, alongEnd, acrossStart, acrossEnd;
};

// Blocks whose lines lie on layers named for their direction, so that a drawing's copies can be
// read back from the recording; points on "defpoints" give a block its measured size.
class SegmentBlockTest : public ::testing::Test {
protected:
    // A block 'length' long: the line (0,0,0)-(length,0,0), the line (0,-0.5,0)-(0,0.5,0), and,
    // unless flat, "defpoints" points at (0,-0.5,-0.5) and (length,0.5,0.5).
    ZkDbObjectId block(double length, bool flat = false) {
        const ZkDbObjectId id = drawing.addBlock("B" + std::to_string(++count_));
        auto line = [&](const ZkGePoint3d& a, const ZkGePoint3d& b, const char* layer) {
            auto* l = new ZkDbLine(a, b);
            l->setLayer(layer);
            drawing.appendToBlock(id, l);
        };
        line({0, 0, 0}, {length, 0, 0}, "ALONG");
        line({0, -0.5, 0}, {0, 0.5, 0}, "ACROSS");
        if (!flat) {
            for (const ZkGePoint3d& p :
                 {ZkGePoint3d(0, -0.5, -0.5), ZkGePoint3d(length, 0.5, 0.5)}) {
                auto* point = new ZkDbPoint(p);
                point->setLayer("DEFPOINTS");
                drawing.appendToBlock(id, point);
            }
        }
        return id;
    }

    // Draws along the x axis from 0 to 10, up +Z, width 2 and height 1.
    std::vector<Copy> draw(const Data& data,
                           const ZkGeCurve3d& path = ZkGeLineSeg3d({0, 0, 0}, {10, 0, 0})) {
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, drawing.get());
        tevbDrawCustomSegmentBlock(&ctx, data, path, ZkGeVector3d::kZAxis, 2.0, 1.0);
        EXPECT_EQ(ctx.transformDepth(), 0u);
        std::vector<Copy> copies;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (p.traits.layer == "ALONG" && points.size() == 2) {
                copies.emplace_back();
                copies.back().alongStart = points[0];
                copies.back().alongEnd = points[1];
            } else if (p.traits.layer == "ACROSS" && points.size() == 2 && !copies.empty()) {
                copies.back().acrossStart = points[0];
                copies.back().acrossEnd = points[1];
            }
        }
        return copies;
    }

    TestDrawing drawing;

private:
    int count_ = 0;
};

void expectPoint(const ZkGePoint3d& got, const ZkGePoint3d& want) {
    EXPECT_NEAR(got.distanceTo(want), 0.0, 1e-9)
        << "(" << got.x << ", " << got.y << ", " << got.z << ")";
}

TEST_F(SegmentBlockTest, CopiesAlongThePathFitAndRepeatByTheFlags) {
    // The path is 10 long; insets 1 and 2 leave 7 free. Each case lists where its copies' lines
    // along x run (start x, end x).
    struct Case {
        const char* name;
        double length; // of the block
        uint16_t flags;
        ZkGeVector3d offset;
        double spacing;
        std::vector<std::pair<double, double>> along;
    } cases[] = {
        {"one copy at the offset", 3, 0, {1, 0, 0}, 0, {{1, 4}}},
        {"at the middle", 3, Data::kAlongMiddle, {0, 0, 0}, 0, {{5, 8}}},
        {"at the end", 3, Data::kAlongEnd, {0, 0, 0}, 0, {{10, 13}}},
        {"fitted, once: 7 / 3.5 stretches by 2", 3.5, Data::kFitToLength, {0, 0, 0}, 0, {{0, 7}}},
        {"fitted, repeated: two copies fit exactly",
         3.5,
         Data::kFitToLength | Data::kRepeat,
         {0, 0, 0},
         0,
         {{1, 4.5}, {4.5, 8}}},
        {"fitted, repeated: two copies of 3 stretched by 3.5 / 3",
         3,
         Data::kFitToLength | Data::kRepeat,
         {0, 0, 0},
         0,
         {{1, 4.5}, {4.5, 8}}},
        {"repeated with spacing, while the start stays within 8",
         3,
         Data::kRepeat,
         {0, 0, 0},
         1,
         {{1, 4}, {5, 8}}},
        // The offset's x counts once: the first copy starts at 1 + 1, not 1 + 1 + 1.
        {"repeated with an offset along", 3, Data::kRepeat, {1, 0, 0}, 1, {{2, 5}, {6, 9}}},
        {"repeated without a step: one copy", 3, Data::kRepeat, {0, 0, 0}, -3, {{1, 4}}},
        {"repeated with a step going back: one copy", 3, Data::kRepeat, {0, 0, 0}, -5, {{1, 4}}},
        // 7 / 1e-6 copies would be millions: one is drawn.
        {"a step too small for the path: one copy",
         3,
         Data::kRepeat,
         {0, 0, 0},
         -3 + 1e-6,
         {{1, 4}}},
        {"repeat ignores the place codes; a start on the limit still draws",
         3,
         Data::kRepeat | Data::kAlongEnd,
         {0, 0, 0},
         4,
         {{1, 4}, {8, 11}}},
        {"mirrored along", 3, Data::kMirrorX, {0, 0, 0}, 0, {{3, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data data;
        data.blockId = block(c.length);
        data.flags = c.flags;
        data.offset = c.offset;
        data.startInset = 1;
        data.endInset = 2;
        data.spacing = c.spacing;
        const std::vector<Copy> copies = draw(data);
        ASSERT_EQ(copies.size(), c.along.size());
        for (size_t i = 0; i < copies.size(); ++i) {
            expectPoint(copies[i].alongStart, {c.along[i].first, 0, 0});
            expectPoint(copies[i].alongEnd, {c.along[i].second, 0, 0});
        }
    }
}

TEST_F(SegmentBlockTest, AcrossAndUpTheCodesMoveFitsScaleAndMirrorsFlip) {
    // The block's across line runs from y = -0.5 to 0.5 at its start; width 2, height 1.
    struct Case {
        const char* name;
        bool flat;
        uint16_t flags;
        ZkGeVector3d offset;
        ZkGePoint3d acrossStart, acrossEnd;
    } cases[] = {
        {"as stored", false, 0, {0, 0.25, 0.5}, {0, -0.25, 0.5}, {0, 0.75, 0.5}},
        {"half the width to the positive side",
         false,
         Data::kAcrossPositive,
         {},
         {0, 0.5, 0},
         {0, 1.5, 0}},
        {"half the width to the negative side",
         false,
         Data::kAcrossNegative,
         {},
         {0, -1.5, 0},
         {0, -0.5, 0}},
        {"half the height up", false, Data::kUpPositive, {}, {0, -0.5, 0.5}, {0, 0.5, 0.5}},
        {"half the height down", false, Data::kUpNegative, {}, {0, -0.5, -0.5}, {0, 0.5, -0.5}},
        // A file may hold both bits of a pair: drawn as the record's getters read it (the
        // negative side, up).
        {"both sides: the negative side",
         false,
         Data::kAcrossNegative | Data::kAcrossPositive,
         {},
         {0, -1.5, 0},
         {0, -0.5, 0}},
        {"both heights: up",
         false,
         Data::kUpPositive | Data::kUpNegative,
         {},
         {0, -0.5, 0.5},
         {0, 0.5, 0.5}},
        {"fitted to the width", false, Data::kFitToWidth, {}, {0, -1, 0}, {0, 1, 0}},
        // The length factor 7 / 3 is used across too.
        {"fitted along, proportional",
         false,
         Data::kFitToLength | Data::kProportional,
         {},
         {0, -7.0 / 6, 0},
         {0, 7.0 / 6, 0}},
        {"fitted to the width, proportional: the along line grows too",
         false,
         Data::kFitToWidth | Data::kProportional,
         {},
         {0, -1, 0},
         {0, 1, 0}},
        // Flipped within the block's box (-0.5 to 0.5): the line turns round in place.
        {"mirrored across", false, Data::kMirrorY, {}, {0, 0.5, 0}, {0, -0.5, 0}},
        // A block measured by its lines only has no height: mirroring up changes nothing.
        {"a flat axis is not mirrored",
         true,
         Data::kMirrorZ,
         {0, 0, 0.25},
         {0, -0.5, 0.25},
         {0, 0.5, 0.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data data;
        data.blockId = block(3, c.flat);
        data.flags = c.flags;
        data.offset = c.offset;
        data.startInset = 1;
        data.endInset = 2;
        const std::vector<Copy> copies = draw(data);
        ASSERT_EQ(copies.size(), 1u);
        expectPoint(copies[0].acrossStart, c.acrossStart);
        expectPoint(copies[0].acrossEnd, c.acrossEnd);
    }
    Data data;
    data.blockId = block(3);
    data.flags = Data::kFitToWidth | Data::kProportional;
    ASSERT_EQ(draw(data).size(), 1u);
    expectPoint(draw(data)[0].alongEnd, {6, 0, 0}); // the width factor 2 along
}

TEST_F(SegmentBlockTest, ABlockWithOneDefpointIsMeasuredByItsGeometry) {
    Data data;
    data.blockId = drawing.addBlock("ONE");
    auto* line = new ZkDbLine({0, 0, 0}, {2, 0, 0});
    line->setLayer("ALONG");
    drawing.appendToBlock(data.blockId, line);
    auto* point = new ZkDbPoint({5, 0, 0});
    point->setLayer("defpoints");
    drawing.appendToBlock(data.blockId, point);
    // Measured by its geometry the block is 5 long (the line and the point): 7 / 5.
    data.flags = Data::kFitToLength;
    data.startInset = 1;
    data.endInset = 2;
    const std::vector<Copy> copies = draw(data);
    ASSERT_EQ(copies.size(), 1u);
    expectPoint(copies[0].alongEnd, {2 * 7.0 / 5, 0, 0});
}

TEST_F(SegmentBlockTest, NothingWithoutABlockThatOpens) {
    Data data;
    EXPECT_TRUE(draw(data).empty());
    data.blockId = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0})); // no block
    EXPECT_TRUE(draw(data).empty());
    tevbDrawCustomSegmentBlock(nullptr, data, ZkGeLineSeg3d({0, 0, 0}, {1, 0, 0}),
                               ZkGeVector3d::kZAxis, 1, 1);
}

TEST(TevbFrameAtLengthOnCurve, TheFrameFollowsTheCurveAgainstUp) {
    // A quarter circle of radius 2 about the origin from +x to +y: a quarter of its length is
    // half way round.
    const ZkGeCircArc3d quarter(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                2.0, 0.0, M_PI / 2);
    const ZkGeLineSeg3d vertical({0, 0, 0}, {0, 0, 5});
    struct Case {
        const char* name;
        const ZkGeCurve3d* curve;
        double distance;
        ZkGePoint3d point;
        ZkGeVector3d tangent, side, normal;
    } cases[] = {
        {"on an arc",
         &quarter,
         M_PI / 2,
         {std::sqrt(2.0), std::sqrt(2.0), 0},
         ZkGeVector3d(-1, 1, 0).normal(),
         ZkGeVector3d(-1, -1, 0).normal(),
         {0, 0, 1}},
        {"at its end", &quarter, M_PI, {0, 2, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d p;
        ZkGeVector3d t, s, n;
        tevbFrameAtLengthOnCurve(c.distance, *c.curve, ZkGeVector3d::kZAxis, p, t, s, n);
        expectPoint(p, c.point);
        EXPECT_TRUE(t.isEqualTo(c.tangent));
        EXPECT_TRUE(s.isEqualTo(c.side));
        EXPECT_TRUE(n.isEqualTo(c.normal));
    }
    // Along up: the normal is a unit perpendicular of the tangent, the side completes the frame.
    ZkGePoint3d p;
    ZkGeVector3d t, s, n;
    tevbFrameAtLengthOnCurve(2.0, vertical, ZkGeVector3d::kZAxis, p, t, s, n);
    expectPoint(p, {0, 0, 2});
    EXPECT_TRUE(t.isEqualTo(ZkGeVector3d::kZAxis));
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(n.dotProduct(t), 0.0, 1e-12);
    EXPECT_TRUE(s.isEqualTo(n.crossProduct(t)));
}

// Calls check with a path 10 long from each of five places out to 7e6 along 24 directions (each
// under a trace naming it); answers how many of the paths measure a hair short of 10.
template <class Check> int forEachPathTenLong(Check check) {
    int shortPaths = 0;
    for (const double far : {0.0, 300.0, 1e5, 1e6, -7e6})
        for (int turn = 0; turn < 24; ++turn) {
            const double a = 0.05 + turn * 0.27;
            const ZkGePoint3d start(far, -far * 0.7, far * 0.3);
            const ZkGeVector3d along(std::cos(a), std::sin(a), 0.0);
            const ZkGeLineSeg3d path(start, start + along * 10.0);
            ZkGeInterval range;
            path.getInterval(range);
            if (path.length(range.lowerBound(), range.upperBound()) < 10.0) ++shortPaths;
            SCOPED_TRACE(std::to_string(far) + " turned " + std::to_string(a));
            check(path);
        }
    return shortPaths;
}

} // namespace

// Copies of a block 3.5 long fitted and repeated along 7 free units (a path 10 long, insets 1
// and 2): two copies wherever the path stands and however it is turned, though the path's
// length, measured between far and turned points, comes out a hair short of 10 or over it.
TEST_F(SegmentBlockTest, FittedCopiesCountTheSameWhereverThePathStands) {
    Data data;
    data.blockId = block(3.5);
    data.flags = Data::kFitToLength | Data::kRepeat;
    data.startInset = 1;
    data.endInset = 2;
    const int shortPaths = forEachPathTenLong(
        [&](const ZkGeLineSeg3d& path) { EXPECT_EQ(draw(data, path).size(), 2u); });
    // The rounding the count must not hang on is there.
    EXPECT_GT(shortPaths, 0);
}

// Unfitted copies 3 long, one apart, from 1 to 9 (a path 10 long, insets 1 and 1): the third
// starts exactly on the last place a copy may start, and is drawn wherever the path stands and
// however it is turned, though the path's length comes out a hair short of 10 or over it.
TEST_F(SegmentBlockTest, ACopyStartingOnTheLastPlaceIsDrawnWhereverThePathStands) {
    Data data;
    data.blockId = block(3);
    data.flags = Data::kRepeat;
    data.startInset = 1;
    data.endInset = 1;
    data.spacing = 1;
    const int shortPaths = forEachPathTenLong(
        [&](const ZkGeLineSeg3d& path) { EXPECT_EQ(draw(data, path).size(), 3u); });
    EXPECT_GT(shortPaths, 0);
}

// Repeated unfitted copies along a path as long as the insets and a whole number of steps (block
// length plus spacing): the last copy starts on the last place a copy may start, and every copy
// is drawn at its place, on any line out to 1e7 from the origin in any direction.
RC_GTEST_FIXTURE_PROP(SegmentBlockTest, RepeatedCopiesReachingTheEndInsetAreAllDrawnWherever, ()) {
    const int copies = *anyIn(1, 7);
    const double length = *roundOr({1, 2, 3}, between(0.5, 4));
    Data data;
    data.blockId = block(length);
    data.flags = Data::kRepeat;
    data.spacing = *roundOr({0, 0.5, 1}, between(0, 3));
    data.startInset = *roundOr({0, 1, 2.5}, between(0, 3));
    data.endInset = *roundOr({0, 1, 2.5}, between(0, 3));
    const double step = length + data.spacing;
    const double total = data.startInset + data.endInset + (copies - 1) * step;
    const ZkGePoint3d start(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d along = *planeNormal();
    const ZkGeLineSeg3d path(start, start + along * total);
    const ZkGeVector3d up =
        along.isParallelTo(ZkGeVector3d::kZAxis) ? ZkGeVector3d::kXAxis : ZkGeVector3d::kZAxis;
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, drawing.get());
    tevbDrawCustomSegmentBlock(&ctx, data, path, up, 2.0, 1.0);
    std::vector<ZkGePoint3d> starts;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        if (p.traits.layer == "ALONG" && points.size() == 2) starts.push_back(points[0]);
    }
    RC_ASSERT(starts.size() == static_cast<size_t>(copies));
    const double reach = 1e-9 * std::max(1.0, start.asVector().length() + total);
    for (int i = 0; i < copies; ++i)
        RC_ASSERT(starts[i].distanceTo(start + along * (data.startInset + i * step)) <= reach);
}

} // namespace geometry_segmentblocks_test
