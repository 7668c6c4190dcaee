/*
 * Draws rise/drop symbols and view blocks into a recorder and compares the recorded world points
 * or primitive counts with worked values. The fixture builds blocks out of lines and part
 * definitions whose views name those blocks, so a block must exist before a definition refers to
 * it. Most tests run a table of cases, each with a fresh recorder and draw context, because
 * recorded primitives would otherwise add up from case to case. Where the two drawing functions
 * follow different rules for scale, shape or representation name, the same definition goes through
 * both and each has its own expected result.
 */
#include "tessaly45/family/symboldraw.h"

#include "support/drawing.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tevbase/objectcheck.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/family/risedrop.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace family_symboldraw_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// One view definition in short form. The defaults let a row such as {"B", ""} stand for a view
// without shape, annotation scale or own scale.
struct ViewRow {
    const char* block;
    const char* rep;         // "" applies to every representation
    int32_t shape = -3;      // -3: none
    bool annotation = false; // scaled by the annotation scale
    // The scale below is always stored in the view, but this flag decides whether the view is told
    // to use it.
    bool ownScale = false;
    ZkGeScale3d scale{1, 1, 1};
};

// A drawing with blocks made of lines and part definitions whose view definitions show them
// from +Z (view index 0).
class SymbolDrawTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so no annotation scale query stays set for the tests that
    // follow.
    ~SymbolDrawTest() override { tevbSetAnnotationScaleQuery(nullptr); }

    // A block of lines; the first line's start is where a test looks for the block.
    ZkDbObjectId block(const std::string& name, const std::vector<ZkDbLine*>& lines,
                       const ZkGePoint3d& base = ZkGePoint3d::kOrigin) {
        ZkDbObjectId id = drawing.addBlock(name);
        if (base != ZkGePoint3d::kOrigin) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(id, ZkDb::kForWrite);
            EXPECT_EQ(record->setOrigin(base), Zkad::eOk);
        }
        for (ZkDbLine* line : lines)
            drawing.appendToBlock(id, line);
        return id;
    }

    // Makes one part definition with a view per row, in row order. The blocks named in the rows
    // must already be in the drawing, or the lookup by name fails.
    ZkDbObjectId definition(const std::vector<ViewRow>& rows) {
        auto* def = new TevbDbMvPartBaseDef;
        for (const ViewRow& row : rows) {
            auto* view = new TevbMvPartViewDef;
            ZkDbObjectId id;
            EXPECT_EQ(zkdbBlockIdByName(drawing.get(), row.block, id), Zkad::eOk);
            EXPECT_EQ(view->setBlockId(id), Zkad::eOk);
            view->setDisplayRepName(row.rep);
            view->setAppliesToAllReps(*row.rep ? 0 : 1);
            // Index 0 is also the view index the tests pass when drawing; a view set to another
            // index would not be the one they ask for.
            view->setViewDirection(0, true);
            // For -3 the kind is left untouched, which gives the shapeless view that a rise/drop
            // symbol of any shape draws.
            if (row.shape != -3) view->setKind(row.shape);
            view->setUsesAnnotationScale(row.annotation ? 1 : 0);
            view->setUsesOwnScale(row.ownScale ? 1 : 0);
            view->setScale(row.scale);
            EXPECT_EQ(def->addViewDef(view), Zkad::eOk);
        }
        // The counter goes up before use, giving DEF1, DEF2 and so on, so several definitions in
        // one drawing do not share a key.
        return drawing.addToNamedObjects("DEF" + std::to_string(++count_), def);
    }

    // Flattens all primitives into one list in drawing order. A line gives two points, so with one
    // line drawn [0] is its start and [1] its end.
    static std::vector<ZkGePoint3d> worldPoints(const ZkGiRecorder& recorder) {
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                points.push_back(q);
        return points;
    }

    TestDrawing drawing;

private:
    int count_ = 0;
};

// Compares each axis with a small tolerance, since rotation by kPi / 2 and the scale divisions do
// not give exact values.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// For the turned case the line runs (2, 1) from its base point. Scaling by 5 makes that (10, 5), a
// quarter turn makes it (-5, 10), and the placement at x = 100 moves the end to (95, 10). The
// start is the base point itself, so it stays on the placement at any rotation.
TEST_F(SymbolDrawTest, ScalesTheBlockToTheSizesAndPutsItsBasePointOnThePlacement) {
    // A 2 x 1 x 0 block: sizes (10, 5, 3) give the factors (5, 5, 3).
    block("FLAT", {new ZkDbLine({0, 0, 0}, {2, 1, 0})});
    // The same shape with its base point at (1, 1): the base point lands on the placement.
    block("OFFSET", {new ZkDbLine({1, 1, 0}, {3, 2, 0})}, {1, 1, 0});
    const ZkDbObjectId flat = definition({{"FLAT", ""}});
    const ZkDbObjectId offset = definition({{"OFFSET", ""}});
    const ZkGeMatrix3d at = ZkGeMatrix3d::translation({100, 0, 0});
    struct Case {
        const char* name;
        ZkDbObjectId def;
        double rotation;
        ZkGePoint3d start, end;
    } cases[] = {
        {"flat block", flat, 0.0, {100, 0, 0}, {110, 5, 0}},
        {"base point off the origin", offset, 0.0, {100, 0, 0}, {110, 5, 0}},
        {"turned a quarter about the placement's Z", offset, kPi / 2, {100, 0, 0}, {95, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With neither annotation nor own scale in the view, both functions must give the same
        // points, so one expectation serves for both.
        for (bool riseDrop : {true, false}) {
            ZkGiRecorder recorder;
            TevDrawContext ctx(&recorder, drawing.get());
            ctx.pushColor(3);
            const Zkad::ErrorStatus es =
                riseDrop
                    ? tevbDrawRiseDropSymbol(&ctx, c.def, "", 0, 10, 5, 3, c.rotation, at, 0, false)
                    : tevbDrawViewBlock(&ctx, c.def, "", 0, 10, 5, 3, c.rotation, at);
            EXPECT_EQ(es, Zkad::eOk);
            // Each transform pushed while drawing must have been popped again, or later drawing in
            // the same context would be displaced.
            EXPECT_EQ(ctx.transformDepth(), 0u);
            const std::vector<ZkGePoint3d> points = worldPoints(recorder);
            ASSERT_EQ(points.size(), 2u);
            expectNear(points[0], c.start);
            expectNear(points[1], c.end);
        }
    }
}

// With annotation scale 4, the rise/drop symbol is made 4 long on each axis: the 2 x 1 block gets
// factors 2 and 4 and ends at (4, 4). The view block instead uses 4 as the factor itself and ends
// at (8, 4). An own scale of (3, 2) multiplies the symbol's size to (12, 8), or alone gives (3,
// 2), while the view block ignores it and keeps its result.
TEST_F(SymbolDrawTest, AnnotationAndOwnScalesFollowEachFunctionsRule) {
    // A 2 x 1 block; the drawing's annotation scale 4, its display scale 2 (not read).
    block("B", {new ZkDbLine({0, 0, 0}, {2, 1, 0})});
    ASSERT_EQ(drawing.db().setAnnotationScale(4.0), Zkad::eOk);
    // Deliberately different from the annotation scale, so that reading the wrong one would halve
    // the expected sizes and show up.
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 2.0), Zkad::eOk);
    struct Case {
        const char* name;
        ViewRow row;
        ZkGePoint3d riseDropEnd; // per axis, divided by the block size
        ZkGePoint3d viewBlockEnd;
    } cases[] = {
        {"sizes given", {"B", ""}, {10, 5, 0}, {10, 5, 0}},
        {"annotation scale", {"B", "", -3, true}, {4, 4, 0}, {8, 4, 0}},
        {"annotation and own scale", {"B", "", -3, true, true, {3, 2, 1}}, {12, 8, 0}, {8, 4, 0}},
        {"own scale only", {"B", "", -3, false, true, {3, 2, 1}}, {3, 2, 0}, {10, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId def = definition({c.row});
        ZkGiRecorder a, b;
        TevDrawContext riseDrop(&a, drawing.get()), viewBlock(&b, drawing.get());
        ASSERT_EQ(
            tevbDrawRiseDropSymbol(&riseDrop, def, "", 0, 10, 5, 3, 0, ZkGeMatrix3d(), 0, false),
            Zkad::eOk);
        ASSERT_EQ(tevbDrawViewBlock(&viewBlock, def, "", 0, 10, 5, 3, 0, ZkGeMatrix3d()),
                  Zkad::eOk);
        ASSERT_EQ(worldPoints(a).size(), 2u);
        ASSERT_EQ(worldPoints(b).size(), 2u);
        expectNear(worldPoints(a)[1], c.riseDropEnd);
        expectNear(worldPoints(b)[1], c.viewBlockEnd);
    }
}

// With 1, 2 and 4 lines every combination of blocks has its own sum, so the primitive count alone
// tells which were drawn: 6 is ROUND with ANY, 5 is RECT with ANY, and 7 is all three.
TEST_F(SymbolDrawTest, RiseDropDrawsItsShapeAndFallsBackFromTheHaloedLineName) {
    // The blocks are told apart by their number of lines: 1, 2 and 4.
    auto lines = [](int n) {
        // Makes new lines on each call, because every block needs entities of its own. They are
        // stacked one unit apart in y.
        std::vector<ZkDbLine*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(new ZkDbLine({0, double(i), 0}, {1, double(i), 0}));
        return out;
    };
    block("RECT", lines(1));
    block("ROUND", lines(2));
    block("ANY", lines(4));
    const ZkDbObjectId def =
        definition({{"RECT", "2 Line", 0}, {"ROUND", "2 Line", 1}, {"ANY", "2 Line"}});
    struct Case {
        const char* name;
        bool riseDrop;
        const char* rep;
        int32_t shape;
        size_t lines;
    } cases[] = {
        {"round symbol: its shape and the shapeless one", true, "2 Line", 1, 2 + 4},
        {"rectangular symbol, name in other case", true, "2 LINE", 0, 1 + 4},
        {"oval symbol: only the shapeless one", true, "2 Line", 2, 4},
        {"haloed-line name falls back to 2-line", true, "haloed line", 1, 2 + 4},
        {"another name finds nothing", true, "1 Line", 1, 0},
        {"view block: every kind", false, "2 Line", 1, 1 + 2 + 4},
        {"view block: no fall-back", false, "Haloed Line", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, drawing.get());
        const Zkad::ErrorStatus es =
            c.riseDrop ? tevbDrawRiseDropSymbol(&ctx, def, c.rep, 0, 1, 1, 1, 0, ZkGeMatrix3d(),
                                                c.shape, false)
                       : tevbDrawViewBlock(&ctx, def, c.rep, 0, 1, 1, 1, 0, ZkGeMatrix3d());
        // Finding no matching view is not an error: the cases that expect 0 lines still answer
        // eOk.
        EXPECT_EQ(es, Zkad::eOk);
        EXPECT_EQ(recorder.primitives().size(), c.lines);
    }
}

// The invisible line sets the block's width to 4, so a size of 8 gives the factor 2 and the
// visible line's start moves from -1 to -2. Were only the visible line measured, the width would
// be 2, the factor 4 and the start -4.
TEST_F(SymbolDrawTest, InvisibleEntitiesSizeTheBlockAndShowOnlyEntityByEntityInModeOne) {
    // An invisible 4 x 4 outline around a visible 2 x 2 cross: the block is 4 wide.
    auto* outline = new ZkDbLine({-2, -2, 0}, {2, 2, 0});
    outline->setVisibility(ZkDb::kInvisible);
    block("SYM", {new ZkDbLine({-1, 0, 0}, {1, 0, 0}), outline});
    const ZkDbObjectId def = definition({{"SYM", ""}});
    struct Case {
        const char* name;
        int16_t color;
        bool modeOne;
        bool whole;
        size_t drawn;
    } cases[] = {
        {"by layer: whole, invisible left out", 256, true, false, 1},
        {"by block: whole", 0, true, false, 1},
        {"explicit colour, mode 1: entity by entity with the invisible one", 3, true, false, 2},
        {"explicit colour, mode 1, whole asked for", 3, true, true, 1},
        {"explicit colour, normal draw", 3, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        // Mode 1 is reached by a stream context together with proxy graphics; the assertion on
        // drawMode() confirms this set-up before anything is drawn.
        TevDrawContext ctx(&recorder, drawing.get(), ZkGeVector3d::kZAxis,
                           c.modeOne ? TevDrawContextClass::kStream
                                     : TevDrawContextClass::kWorldDraw);
        ctx.setProxyGraphics(c.modeOne);
        ASSERT_EQ(ctx.drawMode(), c.modeOne ? 1 : 0);
        ctx.pushColor(c.color);
        ASSERT_EQ(tevbDrawRiseDropSymbol(&ctx, def, "", 0, 8, 8, 1, 0, ZkGeMatrix3d(), 0, c.whole),
                  Zkad::eOk);
        // Asserted rather than expected, because the next check reads the first primitive. That is
        // the visible line in each case, as it was appended to the block before the outline.
        ASSERT_EQ(recorder.primitives().size(), c.drawn);
        // Scaled by 8 / 4: the visible line spans x from -2 to 2.
        expectNear(recorder.primitives()[0].worldPoints()[0], {-2, 0, 0});
    }
}

TEST_F(SymbolDrawTest, TheDefaultRoundDuctStyleDrawsItsRiseSymbolAtTheRunsSize) {
    ASSERT_EQ(tevbCreateDefaultDuctRiseDropStyles(drawing.get()), Zkad::eOk);
    ZkDbObjectId style;
    {
        // The inner scope ends the use of both dictionaries before drawing starts; only the
        // style's id is carried out of it.
        ZkDbObjectId dictId;
        ZkDbObjectPointer<ZkDbDictionary> nod(drawing.db().namedObjectsDictionaryId(),
                                              ZkDb::kForRead);
        ASSERT_EQ(nod->getAt("TEVB_DUCT_RISEDROP_STYLES", dictId), Zkad::eOk);
        ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
        ASSERT_EQ(dict->getAt("DUCTROUNDRISEDROP", style), Zkad::eOk);
    }
    // The 2-line rise symbol seen from +Z: a cross whose arms end on the unit circle, which the
    // block holds invisibly. A duct 10 across scales it by 5, so the arms end 5 from the run's
    // end; the circle itself is not drawn.
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, drawing.get());
    ctx.pushColor(3);
    const ZkGePoint3d end(20, 30, 0);
    ASSERT_EQ(tevbDrawRiseDropSymbol(&ctx, style, "2 Line", 0, 10, 10, 1, 0,
                                     ZkGeMatrix3d::translation(end.asVector()), 1, false),
              Zkad::eOk);
    const std::vector<ZkGePoint3d> points = worldPoints(recorder);
    // Four points are the two lines of the cross. If the invisible circle were drawn as well,
    // there would be more.
    ASSERT_EQ(points.size(), 4u);
    for (const ZkGePoint3d& p : points)
        EXPECT_NEAR(p.distanceTo(end), 5.0, 1e-9);
    // The rectangular shape has no view in a round style.
    recorder.clear();
    // Asks the same style for shape 0. The call still succeeds, and since the recorder was emptied
    // first, anything found in it would come from this call.
    ASSERT_EQ(
        tevbDrawRiseDropSymbol(&ctx, style, "2 Line", 0, 10, 10, 1, 0, ZkGeMatrix3d(), 0, false),
        Zkad::eOk);
    EXPECT_TRUE(recorder.primitives().empty());
}

// Covers two kinds of wrong id: one that names an existing object of another class, here a block,
// and a null id. Each function gets one of them, and both must answer eInvalidInput without having
// drawn anything.
TEST_F(SymbolDrawTest, AnIdThatIsNoPartDefinitionIsRefused) {
    const ZkDbObjectId notADefinition = block("B", {new ZkDbLine({0, 0, 0}, {1, 0, 0})});
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, drawing.get());
    const ZkGeMatrix3d at;
    EXPECT_EQ(tevbDrawRiseDropSymbol(&ctx, notADefinition, "", 0, 1, 1, 1, 0, at, 0, false),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbDrawViewBlock(&ctx, ZkDbObjectId(), "", 0, 1, 1, 1, 0, at), Zkad::eInvalidInput);
    EXPECT_TRUE(recorder.primitives().empty());
}

} // namespace

} // namespace family_symboldraw_test
