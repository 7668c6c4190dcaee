// The rise and drop symbol blocks: what each holds, the extents their outlines give, the hidden
// linetype loaded on demand, and a second ensure answering the block already there.

#include "support/drawing.h"

#include "tessaly45/geometry/symbolblocks.h"

#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/linetype.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace geometry_symbolblocks_test {

namespace {

using Ensure = Zkad::ErrorStatus (*)(ZkDbObjectId&, ZkDbDatabase*);

// Tally of one block's entities, filled by contentsOf. The counts overlap: a line in the HIDDEN
// linetype adds to both lines and hidden, so they don't sum to the number of entities. Keeping two
// boxes lets a test tell an outline that only sizes the block from one that is drawn.
struct Contents {
    int lines = 0, arcs = 0, circles = 0;
    int hidden = 0, invisible = 0;
    ZkDbExtents all;     // every entity, invisible ones included
    ZkDbExtents visible; // what shows
};

// Opens the block for read and walks its entities once. When the block can't be opened it records
// a failure and returns an all-zero tally. It uses EXPECT with an early return because the ASSERT
// macros only work in functions returning void.
Contents contentsOf(const ZkDbObjectId& blockId) {
    Contents c;
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    EXPECT_TRUE(block);
    if (!block) return c;
    for (const ZkDbObjectId& id : block->entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        if (!e) continue;
        if (ZkDbLine::cast(e.object())) ++c.lines;
        if (ZkDbArc::cast(e.object())) ++c.arcs;
        if (ZkDbCircle::cast(e.object())) ++c.circles;
        // Compares the entity's own linetype name, so this counts the pen and says nothing about
        // visibility. An entity can be hidden here and invisible below.
        if (e->linetype() == "HIDDEN") ++c.hidden;
        ZkDbExtents ext;
        // An entity without extents has already been counted by kind and linetype, but it is left
        // out of both boxes and of the invisible count.
        if (e->getGeomExtents(ext) != Zkad::eOk) continue;
        c.all.addExt(ext);
        if (e->visibility() == ZkDb::kInvisible)
            ++c.invisible;
        else
            c.visible.addExt(ext);
    }
    return c;
}

// Compares a box in plan only; z is not looked at. The tolerance absorbs rounding from computed
// geometry such as arc extents.
void expectBox(const ZkDbExtents& e, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(e.minPoint.x, x0, 1e-9);
    EXPECT_NEAR(e.minPoint.y, y0, 1e-9);
    EXPECT_NEAR(e.maxPoint.x, x1, 1e-9);
    EXPECT_NEAR(e.maxPoint.y, y1, 1e-9);
}

} // namespace

// Runs every ensure function against one shared drawing, so later cases meet the blocks and the
// linetype that earlier ones left there. Each case creates its block, finds it again by name,
// tallies it, then ensures it a second time.
TEST(SymbolBlocks, EachBlockHoldsItsShapeAndItsOutlineGivesTheUnitExtents) {
    struct Case {
        const char* name;
        Ensure ensure;
        int lines, arcs, circles, hidden, invisible;
        // Measured over invisible entities too, because an outline that doesn't show still has to
        // give the block its size.
        double x0, y0, x1, y1; // extents of all entities
    };
    // The counts show how the two-line variants differ. TEVB_OVAL_DROP_2LINE has 4 lines and 2
    // arcs, six entities, of which 4 are invisible and 2 hidden. Its WITH_EDGES form has the same
    // six, with all 6 hidden and none invisible. The RISE form keeps the 4 invisible ones and has
    // nothing in the hidden linetype.
    const Case cases[] = {
        {"TEVB_CIRC_DROP_1LINE", tevbEnsureCircDrop1LineBlock, 1, 1, 0, 0, 0, -1, -1, 1, 1},
        {"TEVB_CIRC_DROP_1LINE_TEE", tevbEnsureCircDrop1LineTeeBlock, 1, 2, 0, 0, 0, -1, -1, 1, 1},
        {"TEVB_CIRC_RISE_1LINE", tevbEnsureCircRise1LineBlock, 0, 0, 1, 0, 0, -1, -1, 1, 1},
        {"TEVB_OVAL_DROP_1LINE", tevbEnsureOvalDrop1LineBlock, 2, 2, 0, 0, 0, -1, -2, 1, 2},
        {"TEVB_OVAL_DROP_1LINE_TEE", tevbEnsureOvalDrop1LineTeeBlock, 3, 4, 0, 0, 0, -2, -1, 2, 1},
        {"TEVB_OVAL_RISE_1LINE", tevbEnsureOvalRise1LineBlock, 2, 2, 0, 0, 0, -1, -2, 1, 2},
        {"TEVB_RECT_DROP_1LINE", tevbEnsureRectDrop1LineBlock, 4, 0, 0, 0, 0, -1, -1, 1, 1},
        {"TEVB_RECT_DROP_1LINE_TEE", tevbEnsureRectDrop1LineTeeBlock, 7, 0, 0, 0, 0, -1, -1, 1, 1},
        {"TEVB_RECT_RISE_1LINE", tevbEnsureRectRise1LineBlock, 4, 0, 0, 0, 0, -1, -1, 1, 1},
        {"TEVB_CIRC_DROP_2LINE", tevbEnsureCircDrop2LineBlock, 2, 0, 1, 2, 1, -1, -1, 1, 1},
        {"TEVB_CIRC_DROP_2LINE_WITH_EDGES", tevbEnsureCircDrop2LineWithEdgesBlock, 2, 0, 1, 3, 0,
         -1, -1, 1, 1},
        {"TEVB_CIRC_RISE_2LINE", tevbEnsureCircRise2LineBlock, 2, 0, 1, 0, 1, -1, -1, 1, 1},
        {"TEVB_OVAL_DROP_2LINE", tevbEnsureOvalDrop2LineBlock, 4, 2, 0, 2, 4, -2, -1, 2, 1},
        {"TEVB_OVAL_DROP_2LINE_WITH_EDGES", tevbEnsureOvalDrop2LineWithEdgesBlock, 4, 2, 0, 6, 0,
         -2, -1, 2, 1},
        {"TEVB_OVAL_RISE_2LINE", tevbEnsureOvalRise2LineBlock, 4, 2, 0, 0, 4, -2, -1, 2, 1},
        {"TEVB_RECT_DROP_2LINE", tevbEnsureRectDrop2LineBlock, 6, 0, 0, 2, 4, -1, -1, 1, 1},
        {"TEVB_RECT_DROP_2LINE_WITH_EDGES", tevbEnsureRectDrop2LineWithEdgesBlock, 6, 0, 0, 6, 0,
         -1, -1, 1, 1},
        {"TEVB_RECT_RISE_2LINE", tevbEnsureRectRise2LineBlock, 6, 0, 0, 0, 4, -1, -1, 1, 1},
    };
    TestDrawing drawing;
    for (const Case& c : cases) {
        // Names the case in any failure message, since all cases share the same assertion lines.
        SCOPED_TRACE(c.name);
        ZkDbObjectId id, named, again;
        ASSERT_EQ(c.ensure(id, drawing.get()), Zkad::eOk);
        // Looking the block up by name ties the returned id to the name in the table. Without it,
        // an ensure function that created its block under another name would go unnoticed.
        ASSERT_EQ(zkdbBlockIdByName(drawing.get(), c.name, named), Zkad::eOk);
        EXPECT_EQ(id, named);
        const Contents got = contentsOf(id);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.arcs, c.arcs);
        EXPECT_EQ(got.circles, c.circles);
        EXPECT_EQ(got.hidden, c.hidden);
        EXPECT_EQ(got.invisible, c.invisible);
        expectBox(got.all, c.x0, c.y0, c.x1, c.y1);
        // A second ensure answers the same block and adds nothing.
        ASSERT_EQ(c.ensure(again, drawing.get()), Zkad::eOk);
        EXPECT_EQ(again, id);
        EXPECT_EQ(contentsOf(id).lines, c.lines);
    }
}

// Each unit shape appended alone to an empty block: what it adds, in which pen, and the box it
// covers. The flags a shape takes are passed as they are; the one-flag shapes ignore the rest.
TEST(SymbolBlocks, EachUnitShapeAppendsItsEntitiesInTheRequestedPen) {
    struct Case {
        const char* name;
        // One signature for all shapes, so that the table can hold them. Functions with fewer
        // parameters are wrapped in lambdas without captures, which convert to this plain function
        // pointer. The order of the two flags matters, as swapping them would still compile.
        void (*append)(ZkDbBlockTableRecord*, bool invisible, bool hidden, ZkDbDatabase*);
        bool invisible, hidden;
        int lines, arcs, circles, hiddenCount, invisibleCount;
        double x0, y0, x1, y1;
    };
    // The two flags are independent. The "square sides, both" case sets both, and its 2 lines are
    // counted once as hidden and once as invisible.
    const Case cases[] = {
        {"circle invisible",
         [](ZkDbBlockTableRecord* r, bool i, bool, ZkDbDatabase*) { tevbAppendUnitCircle(r, i); },
         true, false, 0, 0, 1, 0, 1, -1, -1, 1, 1},
        {"circle hidden",
         [](ZkDbBlockTableRecord* r, bool, bool, ZkDbDatabase* d) {
             tevbAppendUnitCircleHidden(r, d);
         },
         false, true, 0, 0, 1, 1, 0, -1, -1, 1, 1},
        {"square sides, both", tevbAppendUnitSquareSides, true, true, 2, 0, 0, 2, 2, -1, -1, 1, 1},
        {"square top and bottom", tevbAppendUnitSquareTopBottom, false, false, 2, 0, 0, 0, 0, -1,
         -1, 1, 1},
        {"oval ends hidden", tevbAppendUnitOvalEnds, false, true, 0, 2, 0, 2, 0, -2, -1, 2, 1},
        {"diagonals hidden",
         [](ZkDbBlockTableRecord* r, bool, bool h, ZkDbDatabase* d) {
             // The diagonals end at 0.98, just inside the corners of the unit square at 1.
             tevbAppendUnitDiagonals(r, h, d);
         },
         false, true, 2, 0, 0, 2, 0, -0.98, -0.98, 0.98, 0.98},
        {"rotated cross",
         [](ZkDbBlockTableRecord* r, bool, bool h, ZkDbDatabase* d) {
             // The expected box is 1/√2 each way: a point at (0.7071, 0.7071) lies at distance 1
             // from the origin, so the ends of the cross fall on the unit circle.
             tevbAppendRotatedUnitCross(r, h, d);
         },
         false, false, 2, 0, 0, 0, 0, -0.7071067811865476, -0.7071067811865476, 0.7071067811865476,
         0.7071067811865476},
        {"rectangle",
         [](ZkDbBlockTableRecord* r, bool i, bool, ZkDbDatabase*) {
             tevbAppendUnitRectangle(r, i);
         },
         false, false, 4, 0, 0, 0, 0, -1, -1, 1, 1},
        {"rectangle hidden",
         [](ZkDbBlockTableRecord* r, bool, bool, ZkDbDatabase* d) {
             tevbAppendUnitRectangleHidden(r, d);
         },
         false, true, 4, 0, 0, 4, 0, -1, -1, 1, 1},
        {"oval invisible",
         [](ZkDbBlockTableRecord* r, bool i, bool, ZkDbDatabase*) { tevbAppendUnitOval(r, i); },
         true, false, 2, 2, 0, 0, 4, -2, -1, 2, 1},
        {"oval hidden",
         [](ZkDbBlockTableRecord* r, bool, bool, ZkDbDatabase* d) {
             tevbAppendUnitOvalHidden(r, d);
         },
         false, true, 2, 2, 0, 4, 0, -2, -1, 2, 1},
    };
    TestDrawing drawing;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case a block of its own, UNIT_SHAPE_0, UNIT_SHAPE_1 and so
        // on, so the tally holds only the one shape.
        const ZkDbObjectId block = drawing.addBlock("UNIT_SHAPE_" + std::to_string(n++));
        {
            // The inner scope ends the open for write before contentsOf opens the same block for
            // read.
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
            ASSERT_TRUE(record);
            c.append(record.object(), c.invisible, c.hidden, drawing.get());
        }
        const Contents got = contentsOf(block);
        EXPECT_EQ(got.lines, c.lines);
        EXPECT_EQ(got.arcs, c.arcs);
        EXPECT_EQ(got.circles, c.circles);
        EXPECT_EQ(got.hidden, c.hiddenCount);
        EXPECT_EQ(got.invisible, c.invisibleCount);
        expectBox(got.all, c.x0, c.y0, c.x1, c.y1);
    }
}

// Checks the visible box rather than the full one. Were the circle showing, its box would widen
// from 0.7071 to 1; were the rectangle showing, from 0.98 to 1.
TEST(SymbolBlocks, TheTwoLineOutlinesAreInvisibleSoOnlyTheCrossShows) {
    TestDrawing drawing;
    ZkDbObjectId circ, rect;
    ASSERT_EQ(tevbEnsureCircRise2LineBlock(circ, drawing.get()), Zkad::eOk);
    ASSERT_EQ(tevbEnsureRectRise2LineBlock(rect, drawing.get()), Zkad::eOk);
    const double d = 0.7071067811865476;
    expectBox(contentsOf(circ).visible, -d, -d, d, d);
    expectBox(contentsOf(rect).visible, -0.98, -0.98, 0.98, 0.98);
}

TEST(SymbolBlocks, HiddenIsLoadedWhenMissingAndABlockPresentIsNotRepaired) {
    TestDrawing drawing;
    ZkDbObjectId lt;
    // The precondition for the check below: finding HIDDEN afterwards proves that the ensure call
    // loaded it only if it was absent here.
    ASSERT_EQ(zkdbLinetypeIdByName(drawing.get(), "HIDDEN", lt), Zkad::eKeyNotFound);
    ZkDbObjectId id;
    ASSERT_EQ(tevbEnsureRectDrop2LineWithEdgesBlock(id, drawing.get()), Zkad::eOk);
    EXPECT_EQ(zkdbLinetypeIdByName(drawing.get(), "HIDDEN", lt), Zkad::eOk);

    // A drawing that already has a block of a symbol's name keeps what it holds.
    const ZkDbObjectId mine = drawing.addBlock("TEVB_CIRC_RISE_1LINE");
    // A single line is nothing like the circle the symbol normally holds, so replacing or
    // completing the block would change the counts below.
    drawing.appendToBlock(mine, new ZkDbLine({0, 0, 0}, {5, 0, 0}));
    ZkDbObjectId got;
    ASSERT_EQ(tevbEnsureCircRise1LineBlock(got, drawing.get()), Zkad::eOk);
    EXPECT_EQ(got, mine);
    const Contents c = contentsOf(mine);
    EXPECT_EQ(c.lines, 1);
    EXPECT_EQ(c.circles, 0);

    // The working drawing stands in for a null one.
    ZkDbObjectId working;
    // Getting the same id back relies on the test drawing being the current working one.
    ASSERT_EQ(tevbEnsureCircRise1LineBlock(working, nullptr), Zkad::eOk);
    EXPECT_EQ(working, mine);
}

// Ensures each block twice before reading it, so anything added by the second call would show in
// the counts. It walks the entities itself because it also checks polylines and the properties of
// each entity.
TEST(SymbolBlocks, TickMarkBlocksHoldTheirMarksOnLayerZeroByLayer) {
    struct Case {
        const char* name;
        Ensure ensure;
        int lines, circles, polylines;
        double x0, x1; // extents along x
    };
    // ClosedBlank is the one name without the TEVB prefix. Its box runs from -1 to 0, so it lies
    // wholly on one side of the insertion origin, while the tick marks extend to both sides.
    const Case cases[] = {
        {"TEVB_TICKMARKSYMBOL_LINE", tevbEnsureTickMarkLineBlock, 1, 0, 0, -0.5, 0.5},
        {"TEVB_TICKMARKSYMBOL_PIN_FILLED", tevbEnsureTickMarkPinFilledBlock, 1, 0, 1, -0.5, 0.45},
        {"TEVB_TICKMARKSYMBOL_PIN_NO_FILL", tevbEnsureTickMarkPinNoFillBlock, 1, 1, 0, -0.5, 0.5},
        {"TEVB_TICKMARKSYMBOL_TEE", tevbEnsureTickMarkTeeBlock, 2, 0, 0, -0.5, 0.6},
        {"ClosedBlank", tevbEnsureClosedBlankArrowBlock, 3, 0, 0, -1.0, 0.0},
    };
    TestDrawing drawing;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectId id, again;
        ASSERT_EQ(c.ensure(id, drawing.get()), Zkad::eOk);
        ASSERT_EQ(c.ensure(again, drawing.get()), Zkad::eOk);
        EXPECT_EQ(again, id);
        int lines = 0, circles = 0, polylines = 0;
        ZkDbExtents all;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->getName(), c.name);
        for (const ZkDbObjectId& eid : block->entityIds()) {
            ZkDbObjectPointer<ZkDbEntity> e(eid, ZkDb::kForRead);
            ASSERT_TRUE(e);
            // Colour 256 means ByLayer. Together with layer 0 and the ByLayer linetype, it lets an
            // inserted symbol take its look from the layer of the insert.
            EXPECT_EQ(e->colorIndex(), 256);
            EXPECT_EQ(e->layer(), "0");
            EXPECT_EQ(e->linetype(), "ByLayer");
            lines += ZkDbLine::cast(e.object()) ? 1 : 0;
            circles += ZkDbCircle::cast(e.object()) ? 1 : 0;
            if (const ZkDbPolyline* pl = ZkDbPolyline::cast(e.object())) {
                ++polylines;
                EXPECT_TRUE(pl->isClosed());
                double bulge = 0.0, w0 = 0.0, w1 = 0.0;
                ASSERT_EQ(pl->getBulgeAt(0, bulge), Zkad::eOk);
                ASSERT_EQ(pl->getWidthsAt(0, w0, w1), Zkad::eOk);
                // A bulge is the tangent of a quarter of the arc's angle, so 1 means 4 × 45° =
                // 180°, a half circle.
                EXPECT_EQ(bulge, 1.0);
                EXPECT_EQ(w0, 0.1);
            }
            ZkDbExtents ext;
            if (e->getGeomExtents(ext) == Zkad::eOk) all.addExt(ext);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(circles, c.circles);
        EXPECT_EQ(polylines, c.polylines);
        EXPECT_NEAR(all.minPoint.x, c.x0, 1e-9);
        EXPECT_NEAR(all.maxPoint.x, c.x1, 1e-9);
    }
}

} // namespace geometry_symbolblocks_test
