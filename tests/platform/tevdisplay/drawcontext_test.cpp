/*
 * Drives TevDrawContext directly and checks what reaches its back end: a recorder keeps the
 * primitives, which the tests read back with their traits, world points and stack depths. The
 * first two tests fill a drawing with squares and block references and draw them by object id,
 * while the others need no database and call the context's own drawing, stack and query functions.
 * Primitives are identified by their position in the recorder, so the order of the draw calls is
 * part of each expectation. Stack depths are read after drawing to show that each push was matched
 * by a pop.
 */
#include "platform/tevdisplay/support.h"

#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"

#include "support/drawing.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"
#include "zk/gi/viewport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace drawcontext_test {

namespace {

// Returns a raw new object for the caller to hand to a drawing. Colour 0 makes the square take the
// colour the context has in force.
DispTestSquare* square(double x, double y, std::int16_t color = 256) {
    auto* s = new DispTestSquare;
    s->position = ZkGePoint3d(x, y, 0);
    s->setColorIndex(color);
    return s;
}

} // namespace

TEST(TevDrawContext, EntitiesDrawWithTheirTraitsAndInvisibleOnesNot) {
    DispTestClasses classes;
    TestDrawing drawing;
    auto* red = square(0, 0, 1);
    red->setLayer("A");
    red->setLinetype("DASHED");
    red->setLinetypeScale(2.0);
    ZkDbObjectId redId = drawing.appendToModelSpace(red);
    auto* gone = square(5, 5, 2);
    gone->setVisibility(ZkDb::kInvisible);
    ZkDbObjectId goneId = drawing.appendToModelSpace(gone);
    ZkDbObjectId byBlockId = drawing.appendToModelSpace(square(9, 9, 0));

    // Declared before the context so that it outlives it: the context's destructor pops whatever
    // is still pushed on the recorder.
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    // Only the square of colour 0 picks this up; the red one keeps its own 1.
    ctx.pushColor(4);
    EXPECT_TRUE(ctx.drawEntity(redId));
    EXPECT_FALSE(ctx.drawEntity(goneId));
    EXPECT_TRUE(ctx.drawEntity(byBlockId));
    EXPECT_FALSE(ctx.drawEntity(ZkDbObjectId()));
    // Four calls give two primitives, as the invisible square and the null id each return false
    // and record nothing. The assertion stops the test before the indexing below can run past the
    // end.
    ASSERT_EQ(rec.primitives().size(), 2u);
    const ZkGiTraits& t = rec.primitives()[0].traits;
    EXPECT_EQ(t.color, 1);
    EXPECT_EQ(t.layer, "A");
    EXPECT_EQ(t.linetype, "DASHED");
    EXPECT_EQ(t.linetypeScale, 2.0);
    EXPECT_EQ(rec.primitives()[1].traits.color, 4); // by block: the colour in force
    // Each entity's traits were popped again.
    EXPECT_EQ(ctx.traits().color, 4);
    // Exactly one pop succeeds, for the single push made above, so drawing left nothing behind on
    // the stack.
    EXPECT_TRUE(ctx.popColor());
    EXPECT_FALSE(ctx.popColor());
}

TEST(TevDrawContext, BlocksDrawUnderTheirTransformAndNestingIsBounded) {
    DispTestClasses classes;
    TestDrawing drawing;
    ZkDbObjectId inner = drawing.addBlock("INNER");
    drawing.appendToBlock(inner, square(1, 0));
    ZkDbObjectId outer = drawing.addBlock("OUTER");
    drawing.appendToBlock(outer, new ZkDbBlockReference(ZkGePoint3d(0, 10, 0), inner));
    ZkDbObjectId ref =
        drawing.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d(100, 0, 0), outer));
    // A block holding a reference to itself.
    ZkDbObjectId loop = drawing.addBlock("LOOP");
    // The square goes in ahead of the self-reference, so each level records its square before
    // going deeper and the last primitive belongs to the deepest level.
    drawing.appendToBlock(loop, square(0, 0));
    drawing.appendToBlock(loop, new ZkDbBlockReference(ZkGePoint3d(1, 0, 0), loop));
    ZkDbObjectId loopRef =
        drawing.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d(0, 0, 0), loop));

    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    ASSERT_TRUE(ctx.drawEntity(ref));
    ASSERT_EQ(rec.primitives().size(), 1u);
    ZkGePoint3d first = rec.primitives()[0].worldPoints()[0];
    // The offsets add up through both references: x is 100 + 0 + 1 and y is 0 + 10 + 0.
    EXPECT_NEAR(first.x, 101, 1e-9);
    EXPECT_NEAR(first.y, 10, 1e-9);
    EXPECT_EQ(ctx.transformDepth(), 0u);
    EXPECT_EQ(ctx.blockNesting(), 0);

    rec.clear();
    ASSERT_TRUE(ctx.drawEntity(loopRef));
    // Level n draws its square at x = n, starting from 0, so the limit gives kMaxBlockNesting
    // squares with the last at kMaxBlockNesting - 1. Reaching the limit ends the recursion quietly
    // and the draw still returns true.
    EXPECT_EQ(rec.primitives().size(), static_cast<std::size_t>(TevDrawContext::kMaxBlockNesting));
    EXPECT_NEAR(rec.primitives().back().worldPoints()[0].x, TevDrawContext::kMaxBlockNesting - 1,
                1e-9);
    EXPECT_EQ(ctx.transformDepth(), 0u);
    EXPECT_EQ(ctx.blockNesting(), 0);
    EXPECT_FALSE(ctx.drawBlock(ZkDbObjectId(), ZkGeMatrix3d()));
}

TEST(TevDrawContext, CurvesHatchesAndStacks) {
    ZkGiRecorder rec;
    {
        TevDrawContext ctx(&rec, nullptr, ZkGeVector3d(0, 0, 0));
        EXPECT_EQ(ctx.viewDirection(), ZkGeVector3d::kZAxis); // a zero direction: plan
        EXPECT_TRUE(ctx.drawCurve(ZkGeLineSeg3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(3, 4, 0))));
        EXPECT_TRUE(ctx.drawCurve(ZkGeCircArc3d(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d::kXAxis, 2.0, 0.0, 1.0)));
        // The same arc with a sweep of a full turn is recorded as a circle rather than as an arc.
        EXPECT_TRUE(
            ctx.drawCurve(ZkGeCircArc3d(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis,
                                        ZkGeVector3d::kXAxis, 2.0, 0.0, 6.283185307179586)));
        EXPECT_TRUE(
            ctx.drawHatch({{ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0), ZkGePoint3d(0, 1, 0)},
                           {ZkGePoint3d(0, 0, 0)}})); // a loop too short is skipped
        EXPECT_FALSE(ctx.drawHatch({}));
        ctx.pushModelTransform(ZkGeMatrix3d::translation(ZkGeVector3d(1, 2, 3)));
        ctx.pushLinetype("HIDDEN", 0.5);
        // The transform is passed on to the recorder, and the linetype does not count towards this
        // depth.
        EXPECT_EQ(rec.transformDepth(), 1u);
        // The context is destroyed with both pushed: it pops them.
    }
    EXPECT_EQ(rec.transformDepth(), 0u);
    // Line, arc, circle and one polygon for the hatch; the empty hatch added nothing.
    ASSERT_EQ(rec.primitives().size(), 4u);
    EXPECT_EQ(rec.primitives()[0].kind, ZkGiPrimitiveKind::kPolyline);
    EXPECT_EQ(rec.primitives()[1].kind, ZkGiPrimitiveKind::kCircularArc);
    EXPECT_NEAR(rec.primitives()[1].sweepAngle, 1.0, 1e-12);
    EXPECT_EQ(rec.primitives()[2].kind, ZkGiPrimitiveKind::kCircle);
    EXPECT_EQ(rec.primitives()[3].kind, ZkGiPrimitiveKind::kPolygon);
    EXPECT_TRUE(rec.primitives()[3].isFilled());
    TevDrawContext again(&rec, nullptr);
    // A new context starts with empty stacks even on a recorder already used, so both pops fail.
    EXPECT_FALSE(again.popModelTransform());
    EXPECT_FALSE(again.popTraits());
    EXPECT_EQ(again.traits().fillType, kZkGiFillNever);
}

TEST(TevDrawContext, ClassesKindsAndDrawModes) {
    struct Case {
        TevDrawContextClass cls;
        bool proxy;
        const char* name;
        int kind, mode;
        bool world, viewport, stream;
    };
    // The proxy flag moves a stream context from kind 0, mode 2 to kind 1, mode 1. An explode
    // context also counts as a stream, and in each row exactly one of the last three flags is
    // true.
    const Case cases[] = {
        {TevDrawContextClass::kWorldDraw, false, "TevWorldDrawContext", 0, 0, true, false, false},
        {TevDrawContextClass::kViewportDraw, false, "TevViewportDrawContext", 0, 0, false, true,
         false},
        {TevDrawContextClass::kStream, false, "TevStreamDrawContext", 0, 2, false, false, true},
        {TevDrawContextClass::kStream, true, "TevStreamDrawContext", 1, 1, false, false, true},
        {TevDrawContextClass::kExplode, false, "TevStreamObjExplode", 0, 2, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevDrawContext ctx(nullptr, nullptr, ZkGeVector3d::kZAxis, c.cls);
        ctx.setProxyGraphics(c.proxy);
        EXPECT_STREQ(ctx.className(), c.name);
        // The name is matched without regard to case, and a plain stream context does not answer
        // to the explode class.
        EXPECT_TRUE(ctx.isClass("tevstreamobjexplode") == (c.cls == TevDrawContextClass::kExplode));
        EXPECT_EQ(ctx.contextKind(), c.kind);
        EXPECT_EQ(ctx.drawMode(), c.mode);
        EXPECT_EQ(ctx.isWorldDraw(), c.world);
        EXPECT_EQ(ctx.isViewportDraw(), c.viewport);
        EXPECT_EQ(ctx.isStream(), c.stream);
        // Without a back end nothing draws and nothing is pushed.
        EXPECT_FALSE(ctx.drawCircle(ZkGePoint3d(0, 0, 0), 1.0));
        ctx.pushColor(1);
        EXPECT_EQ(ctx.traitsDepth(), 0u);
    }
}

TEST(TevDrawContext, PointDisplaySizeIsAbsoluteOrAShareOfTheViewportHeight) {
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, nullptr, ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw);
    // A viewport 200 device units high seen at half scale: 100 model units.
    ZkGeMatrix3d eyeToModel;
    eyeToModel.setToScaling(0.5);
    const ZkGiViewport viewport({0.0, 0.0}, {300.0, 200.0}, eyeToModel);
    struct Case {
        double pdsize;
        bool withViewport, known;
        double size;
    };
    // With the height of 100, size 0 gives 5 percent, or 5.0, and -10 gives 10 percent, or 10.0. A
    // positive size is used as it is and needs no viewport; the relative ones are unknown without
    // one, and NaN is unknown even with one.
    const Case cases[] = {
        {3.0, false, true, 3.0},  {3.0, true, true, 3.0},   {0.0, true, true, 5.0},
        {-10.0, true, true, 10.0}, {0.0, false, false, 0.0}, {-10.0, false, false, 0.0},
        {std::nan(""), true, false, 0.0},
    };
    for (const Case& c : cases) {
        ctx.setViewport(c.withViewport ? &viewport : nullptr);
        // A value no case yields, so the check below can tell that a failed call left the output
        // untouched.
        double size = -1.0;
        EXPECT_EQ(tevPointDisplaySize(&ctx, c.pdsize, size), c.known) << c.pdsize;
        EXPECT_NEAR(size, c.known ? c.size : -1.0, 1e-12) << c.pdsize;
    }
    double size = -1.0;
    EXPECT_FALSE(tevPointDisplaySize(nullptr, 0.0, size));
    // An absolute size needs no context at all, whereas a relative one fails without it.
    EXPECT_TRUE(tevPointDisplaySize(nullptr, 2.0, size));
    EXPECT_EQ(size, 2.0);
}

} // namespace drawcontext_test
