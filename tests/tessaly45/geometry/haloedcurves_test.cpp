#include "tessaly45/geometry/haloedcurves.h"

#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "support/drawing.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "zk/db/arc.h"
#include "zk/db/blockreference.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace geometry_haloedcurves_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct BlockLines {
    TevbHaloedLines set;
    TevbAcisBody accumulator;
    bool answer = false;
    uint8_t success = 0;
};

void addContents(BlockLines& out, const ZkDbObjectId& block,
                 const ZkGeMatrix3d& outer = ZkGeMatrix3d::kIdentity,
                 const ZkGeMatrix3d& inner = ZkGeMatrix3d::kIdentity) {
    double tolerance = 0.01;
    out.answer =
        out.set.addBlockContents(block, outer, inner, tolerance, &out.accumulator, out.success);
}

// A host body holding a solid box of volume 2, from (0, 0, -3) to (1, 2, -2).
ZkDbBody* solidBoxBody() {
    BODY* kernel = nullptr;
    EXPECT_TRUE(api_solid_block({0, 0, -3}, {1, 2, -2}, kernel).ok());
    auto* body = new ZkDbBody;
    EXPECT_EQ(body->setBody(kernel), Zkad::eOk);
    return body;
}

TEST(TevbHaloedLinesBlocks, CircleInPlanIsOneClosedCentredLine) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("CIRCLE");
    drawing.appendToBlock(block, new ZkDbCircle({3, 4, 2}, ZkGeVector3d::kZAxis, 1.5));
    BlockLines got;
    addContents(got, block);
    ASSERT_TRUE(got.answer);
    ASSERT_EQ(got.set.lineCount(), 1);
    const TevbHaloedLine* l = got.set.lineAt(0);
    EXPECT_TRUE(l->isEdgeLine());
    EXPECT_TRUE(l->hasCentre());
    EXPECT_TRUE(l->getReferencePoint().isEqualTo({3, 4, 0}));
    EXPECT_TRUE(l->getPointAt(0).isEqualTo(l->getPointAt(l->pointCount() - 1)));
    for (int i = 0; i < l->pointCount(); ++i) {
        EXPECT_NEAR(l->getPointAt(i).distanceTo({3, 4, 0}), 1.5, 1e-9);
        // Curves of block contents lie 0.001 nearer the viewer than the block's solids.
        EXPECT_NEAR(l->getDepthAt(i), 2.001, 1e-9);
    }
    EXPECT_TRUE(got.set.isBlockContents());
    EXPECT_FALSE(got.set.hasForeignEntities());
}

TEST(TevbHaloedLinesBlocks, NestedReferencePlacesItsContentsAndOtherKindsAreForeign) {
    TestDrawing drawing;
    const ZkDbObjectId inner = drawing.addBlock("INNER");
    drawing.appendToBlock(inner, new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    const ZkDbObjectId outer = drawing.addBlock("OUTER");
    auto* ref = new ZkDbBlockReference({10, 0, 0}, inner);
    ref->setRotation(kPi / 2);
    ref->setScaleFactors(ZkGeScale3d(2, 2, 2));
    drawing.appendToBlock(outer, ref);
    drawing.appendToBlock(outer, new ZkDbPoint({5, 5, 5}));
    BlockLines got;
    addContents(got, outer);
    ASSERT_TRUE(got.answer);
    ASSERT_EQ(got.set.lineCount(), 1);
    const TevbHaloedLine* l = got.set.lineAt(0);
    EXPECT_TRUE(l->getPointAt(0).isEqualTo({10, 0, 0}));
    EXPECT_TRUE(l->getPointAt(l->pointCount() - 1).isEqualTo({10, 2, 0}))
        << "scaled by 2 and turned a quarter about z";
    EXPECT_TRUE(got.set.hasForeignEntities()) << "a point gives no line";
    // Not a block definition.
    BlockLines none;
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 1, 0}));
    addContents(none, line);
    EXPECT_FALSE(none.answer);
}

// A nested reference places its contents inside its block as the host draws it there (base
// point to position, scale, rotation), and the block's own placement carries them on: a block
// turned and moved by the outer transform, or scaled by the inner one, takes its nested lines
// and solids along, and a nested block whose base point is off its origin brings that point to
// the reference's position. (The reference inside a turned block stood where the unturned one
// would, moved only: (110, 0) to (108, 0) where it is drawn from (100, 10) to (98, 10).)
TEST(TevbHaloedLinesBlocks, NestedContentsFollowTheBlocksPlacementAndTheirBasePoint) {
    struct Case {
        const char* name;
        ZkGeMatrix3d outer, inner;
        ZkGePoint3d basePoint;
        ZkGePoint3d lineStart, lineEnd;
        ZkGePoint3d boxLow, boxHigh;
    } cases[] = {
        {"the block turned a quarter and moved",
         ZkGeMatrix3d::translation({100, 0, 0}) * ZkGeMatrix3d::rotation(kPi / 2, {0, 0, 1}),
         ZkGeMatrix3d::kIdentity,
         {0, 0, 0},
         {100, 10, 0},
         {98, 10, 0},
         {98, 6, -6},
         {100, 10, -4}},
        {"the block scaled by 2 within its placement",
         ZkGeMatrix3d::kIdentity,
         ZkGeMatrix3d::scaling(2.0),
         {0, 0, 0},
         {20, 0, 0},
         {20, 4, 0},
         {12, 0, -12},
         {20, 4, -8}},
        {"the nested block's base point off its origin",
         ZkGeMatrix3d::kIdentity,
         ZkGeMatrix3d::kIdentity,
         {1, 0, 0},
         {10, -2, 0},
         {10, 0, 0},
         {6, -2, -6},
         {10, 0, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        const ZkDbObjectId inner = drawing.addBlock("INNER");
        drawing.appendToBlock(inner, new ZkDbLine({0, 0, 0}, {1, 0, 0}));
        drawing.appendToBlock(inner, solidBoxBody());
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> block(inner, ZkDb::kForWrite);
            ASSERT_EQ(block->setOrigin(c.basePoint), Zkad::eOk);
        }
        const ZkDbObjectId outer = drawing.addBlock("OUTER");
        auto* ref = new ZkDbBlockReference({10, 0, 0}, inner);
        ref->setRotation(kPi / 2);
        ref->setScaleFactors(ZkGeScale3d(2, 2, 2));
        drawing.appendToBlock(outer, ref);
        BlockLines got;
        addContents(got, outer, c.outer, c.inner);
        ASSERT_TRUE(got.answer);
        ASSERT_EQ(got.set.lineCount(), 1);
        ASSERT_EQ(got.success, 1);
        const TevbHaloedLine* l = got.set.lineAt(0);
        EXPECT_TRUE(l->getPointAt(0).isEqualTo(c.lineStart))
            << l->getPointAt(0).x << ", " << l->getPointAt(0).y;
        EXPECT_TRUE(l->getPointAt(l->pointCount() - 1).isEqualTo(c.lineEnd));
        ZkGeBoundBlock3d box;
        ASSERT_EQ(got.accumulator.getBoundingBox(box), Zkad::eOk);
        EXPECT_TRUE(box.getMinPoint().isEqualTo(c.boxLow, ZkGeTol(1e-5, 1e-5)))
            << box.getMinPoint().x << ", " << box.getMinPoint().y << ", " << box.getMinPoint().z;
        EXPECT_TRUE(box.getMaxPoint().isEqualTo(c.boxHigh, ZkGeTol(1e-5, 1e-5)))
            << box.getMaxPoint().x << ", " << box.getMaxPoint().y << ", " << box.getMaxPoint().z;
    }
}

// A spline is sampled into one edge line like the other curves; a body is taken as a solid
// and united into the accumulator. Neither marks the set as holding foreign entities.
TEST(TevbHaloedLinesBlocks, SplinesGiveLinesAndBodiesAreSolids) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("SPLINE_AND_BODY");
    auto* spline = new ZkDbSpline;
    ASSERT_EQ(spline->setFitData({{0, 0, 1}, {2, 1, 1}, {4, 0, 1}}, 3, 0.0, ZkGeVector3d(),
                                 ZkGeVector3d()),
              Zkad::eOk);
    drawing.appendToBlock(block, spline);
    drawing.appendToBlock(block, solidBoxBody());
    BlockLines got;
    addContents(got, block);
    ASSERT_TRUE(got.answer);
    ASSERT_EQ(got.set.lineCount(), 1);
    const TevbHaloedLine* l = got.set.lineAt(0);
    EXPECT_TRUE(l->isEdgeLine());
    EXPECT_FALSE(l->hasCentre());
    ASSERT_GT(l->pointCount(), 2);
    EXPECT_TRUE(l->getPointAt(0).isEqualTo({0, 0, 0}));
    EXPECT_TRUE(l->getPointAt(l->pointCount() - 1).isEqualTo({4, 0, 0}));
    EXPECT_FALSE(got.set.hasForeignEntities());
    EXPECT_EQ(got.success, 1);
    EXPECT_NEAR(got.accumulator.getVolume(), 2.0, 1e-6);
}

// Only a solid joins the accumulator: a sheet body after a solid clears the success byte and
// adds nothing; a solid after the sheet sets the byte again.
TEST(TevbHaloedLinesBlocks, ABodyThatIsNoSolidClearsTheSuccessByte) {
    auto sheetBody = [] {
        const ZkGePoint3d corners[] = {{0, 0, 5}, {4, 0, 5}, {4, 3, 5}, {0, 3, 5}};
        BODY* sheet = nullptr;
        EXPECT_TRUE(api_build_wire(nullptr, true, 4, corners, sheet).ok());
        ENTITY_LIST faces;
        EXPECT_TRUE(api_cover_wires(sheet, nullptr, faces).ok());
        auto* body = new ZkDbBody;
        EXPECT_EQ(body->setBody(sheet), Zkad::eOk);
        return body;
    };
    struct Case {
        const char* name;
        bool sheetLast;
        uint8_t success;
    } cases[] = {{"solid, then sheet", true, 0}, {"sheet, then solid", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        const ZkDbObjectId block = drawing.addBlock("BODIES");
        drawing.appendToBlock(block, c.sheetLast ? solidBoxBody() : sheetBody());
        drawing.appendToBlock(block, c.sheetLast ? sheetBody() : solidBoxBody());
        BlockLines got;
        got.success = 7;
        addContents(got, block);
        ASSERT_TRUE(got.answer);
        EXPECT_EQ(got.success, c.success);
        EXPECT_TRUE(got.accumulator.isSolid());
        EXPECT_NEAR(got.accumulator.getVolume(), 2.0, 1e-6);
    }
}

TEST(TevbHaloedLinesBlocks, SelfReferencingBlocksEndCleanly) {
    TestDrawing drawing;
    const ZkDbObjectId a = drawing.addBlock("A");
    const ZkDbObjectId b = drawing.addBlock("B");
    drawing.appendToBlock(a, new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    drawing.appendToBlock(a, new ZkDbBlockReference({0, 1, 0}, b));
    drawing.appendToBlock(b, new ZkDbLine({0, 0, 0}, {0, 1, 0}));
    drawing.appendToBlock(b, new ZkDbBlockReference({0, 1, 0}, a)); // A holds B holds A
    BlockLines got;
    addContents(got, a);
    ASSERT_TRUE(got.answer);
    EXPECT_EQ(got.set.lineCount(), 2) << "A's line and B's line, once each";
    EXPECT_TRUE(got.set.hasForeignEntities());
}

TEST(TevbHaloedLinesBlocks, DeepNestingStopsAtTheBound) {
    TestDrawing drawing;
    // A chain of distinct blocks each holding a line and a reference to the next.
    const int depth = kTevbMaxBlockNesting + 5;
    std::vector<ZkDbObjectId> blocks;
    for (int i = 0; i < depth; ++i)
        blocks.push_back(drawing.addBlock("LEVEL" + std::to_string(i)));
    for (int i = 0; i < depth; ++i) {
        drawing.appendToBlock(blocks[i], new ZkDbLine({0, 0, 0}, {1, 0, 0}));
        if (i + 1 < depth)
            drawing.appendToBlock(blocks[i], new ZkDbBlockReference({0, 1, 0}, blocks[i + 1]));
    }
    BlockLines got;
    addContents(got, blocks[0]);
    EXPECT_EQ(got.set.lineCount(), kTevbMaxBlockNesting);
    EXPECT_TRUE(got.set.hasForeignEntities());
    // Below the bound every level gives its line and nothing is marked.
    BlockLines shallow;
    addContents(shallow, blocks[depth - kTevbMaxBlockNesting]);
    EXPECT_EQ(shallow.set.lineCount(), kTevbMaxBlockNesting);
    EXPECT_FALSE(shallow.set.hasForeignEntities());
}

TEST(TevbHaloedLinesCurves, CurvesAndTwoPointLines) {
    TevbHaloedLines set;
    set.setViewDirection({0, 0, 1});
    std::vector<ZkGeCurve3d*> curves = {new ZkGeLineSeg3d({0, 0, 3}, {4, 0, 5}),
                                        new ZkGeCircArc3d({0, 0, 1}, {0, 0, 1}, 2.0)};
    double tolerance = 0.001;
    set.addCurves(curves, ZkGeMatrix3d::translation({1, 0, 0}), tolerance);
    EXPECT_TRUE(curves.empty());
    ASSERT_EQ(set.lineCount(), 2);
    EXPECT_FALSE(set.lineAt(0)->isEdgeLine());
    EXPECT_TRUE(set.lineAt(0)->getPointAt(0).isEqualTo({1, 0, 0}));
    EXPECT_NEAR(set.lineAt(0)->getDepthAt(0), 3.0, 1e-12);
    EXPECT_NEAR(set.lineAt(0)->getDepthAt(set.lineAt(0)->pointCount() - 1), 5.0, 1e-12);
    EXPECT_TRUE(set.lineAt(1)->hasCentre());
    EXPECT_TRUE(set.lineAt(1)->getReferencePoint().isEqualTo({1, 0, 0}));

    double depth = 7.0;
    tevbAddTwoPointLine(set, {0, 0, 0}, {1, 0, 0}, depth);
    EXPECT_EQ(set.lineAt(2)->getPointAt(0), ZkGePoint3d(1, 0, 0)) << "from B to A";
    EXPECT_EQ(set.lineAt(2)->getDepthAt(1), 7.0);
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, 1.0);
    tevbAddSampledCurveLine(set, arc, depth, tolerance);
    ASSERT_EQ(set.lineCount(), 4);
    for (double d : set.lineAt(3)->depths())
        EXPECT_EQ(d, 7.0);
}

// --- flexible-run pattern --------------------------------------------------------------------

struct Flex {
    TevbHaloedLines set;
    Zkad::ErrorStatus status = Zkad::eOk;
};

void flexLines(Flex& out, int kind, double pitch, double width, const ZkGePoint3d& end3d) {
    ZkDbLine path3d({0, 0, 0}, end3d);
    ZkDb3dPolyline plane({{0, 0, 0}, {end3d.x, end3d.y, 0}});
    double tolerance = 0.01;
    out.status = tevbAddFlexPatternLines(&out.set, &path3d, &plane, ZkGeVector3d::kZAxis, pitch,
                                         width, tolerance, kind, 0.0, 0.0);
}

TEST(TevbFlexPatternLines, LinesAcrossAtEachStationWithThePathsDepth) {
    Flex flat;
    flexLines(flat, 0, 3, 1, {10, 0, 0});
    ASSERT_EQ(flat.status, Zkad::eOk);
    ASSERT_GE(flat.set.lineCount(), 3);
    for (int i = 0; i < flat.set.lineCount(); ++i) {
        const TevbHaloedLine* l = flat.set.lineAt(i);
        ASSERT_EQ(l->pointCount(), 2);
        EXPECT_NEAR(l->getPointAt(0).x, 10.0 / 3 * i, 1e-9);
        EXPECT_NEAR(std::fabs(l->getPointAt(0).y - l->getPointAt(1).y), 1.0, 1e-9);
        EXPECT_NEAR(l->getDepthAt(0), 0.0, 1e-9);
    }
    // A run that rises towards the viewer: depths grow along the pattern.
    Flex rising;
    flexLines(rising, 0, 3, 1, {10, 0, 5});
    ASSERT_EQ(rising.status, Zkad::eOk);
    for (int i = 1; i < rising.set.lineCount(); ++i)
        EXPECT_GT(rising.set.lineAt(i)->getDepthAt(0), rising.set.lineAt(i - 1)->getDepthAt(0));
    EXPECT_NEAR(rising.set.lineAt(1)->getDepthAt(0), 0.5 * 10.0 / 3, 1e-3);
}

TEST(TevbFlexPatternLines, CirclesAreClosedLines) {
    Flex circles;
    flexLines(circles, 1, 3, 1, {10, 0, 0});
    ASSERT_EQ(circles.status, Zkad::eOk);
    ASSERT_GT(circles.set.lineCount(), 0);
    for (int i = 0; i < circles.set.lineCount(); ++i) {
        const TevbHaloedLine* l = circles.set.lineAt(i);
        EXPECT_GT(l->pointCount(), 4);
        EXPECT_TRUE(l->getPointAt(0).isEqualTo(l->getPointAt(l->pointCount() - 1)));
    }
}

// A station whose depth cannot be found (here a 3D path of no length beside a plane path of 10)
// ends the patterns whose pieces reach the next station inside that station: ribs and the
// zigzag after its first line, inset ribs after that line and its repeat, the wave before any
// arc. Lines across keep every station, at depth 0.
TEST(TevbFlexPatternLines, AStationWithoutDepthEndsThePatternsThatReachOn) {
    struct Case {
        int kind;
        int lines; // -1: one per station
    } cases[] = {{0, -1}, {2, 1}, {3, 1}, {4, 2}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ZkDbLine path3d({0, 0, 0}, {0, 0, 0});
        ZkDb3dPolyline plane({{0, 0, 0}, {10, 0, 0}});
        TevbHaloedLines set;
        double pitch = 3, width = 1, tolerance = 0.01;
        ASSERT_EQ(tevbAddFlexPatternLines(&set, &path3d, &plane, ZkGeVector3d::kZAxis, pitch, width,
                                          tolerance, c.kind, 0.0, 0.0),
                  Zkad::eOk);
        if (c.lines < 0) {
            EXPECT_GT(set.lineCount(), 2);
        } else {
            ASSERT_EQ(set.lineCount(), c.lines);
        }
        for (int i = 0; i < set.lineCount(); ++i) {
            EXPECT_EQ(set.lineAt(i)->pointCount(), 2);
            EXPECT_EQ(set.lineAt(i)->getDepthAt(0), 0.0);
        }
    }
}

TEST(TevbFlexPatternLines, RefusedInputs) {
    struct Case {
        double pitch, width;
        ZkGePoint3d end;
    };
    const Case cases[] = {
        {0, 1, {10, 0, 0}},    // no pitch
        {3, 0, {10, 0, 0}},    // no width
        {3, 1, {0, 0, 0}},     // no length
        {20, 1, {10, 0, 0}},   // no station
        {1e-7, 1, {10, 0, 0}}, // stations past the bound
    };
    for (const Case& c : cases) {
        Flex got;
        flexLines(got, 0, c.pitch, c.width, c.end);
        EXPECT_EQ(got.status, Zkad::eInvalidInput) << c.pitch << " " << c.width;
        EXPECT_EQ(got.set.lineCount(), 0);
    }
    TevbHaloedLines set;
    double p = 3, w = 1, t = 0.01;
    EXPECT_EQ(
        tevbAddFlexPatternLines(&set, nullptr, nullptr, ZkGeVector3d::kZAxis, p, w, t, 0, 0, 0),
        Zkad::eInvalidInput);
}

} // namespace

} // namespace geometry_haloedcurves_test
