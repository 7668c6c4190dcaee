#include "tessaly45/mvpart/symboltrim.h"

#include "support/drawing.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/geometry/blockcrossings.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace mvpart_symboltrim_test {

namespace {

using Trimmer = Zkad::ErrorStatus (*)(ZkGeCurve3d*, const double*, const ZkGeMatrix3d&,
                                      const TevDrawContext*, const ZkDbObjectId*,
                                      const ZkGeScale3d&, bool);

// A drawing with parts whose view block, shown in the current view, is a rectangle of lines
// about the block's base point.
class SymbolTrimTest : public ::testing::Test {
protected:
    // A rectangle about the block's base point, which lies at `base` in the block.
    ZkDbObjectId rectangleBlock(double halfX, double halfY,
                                const ZkGePoint3d& base = ZkGePoint3d::kOrigin) {
        const ZkDbObjectId block = drawing.addBlock("R" + std::to_string(++count_));
        if (base != ZkGePoint3d::kOrigin) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
            EXPECT_EQ(record->setOrigin(base), Zkad::eOk);
        }
        const ZkGeVector3d b = base - ZkGePoint3d::kOrigin;
        const ZkGePoint3d c[] = {
            {-halfX, -halfY, 0}, {-halfX, halfY, 0}, {halfX, halfY, 0}, {halfX, -halfY, 0}};
        for (int i = 0; i < 4; ++i)
            drawing.appendToBlock(block, new ZkDbLine(c[i] + b, c[(i + 1) % 4] + b));
        return block;
    }
    // A part at the origin showing block in the view given (the current one by default); the
    // view definition scales by annotation scale over reference and by its own scale as given.
    ZkDbObjectId part(const ZkDbObjectId& block, int32_t view = -1, bool annotation = false,
                      double reference = 0.0, bool own = false,
                      const ZkGeScale3d& ownScale = ZkGeScale3d(1, 1, 1)) {
        auto* style = new TevbDbMvPartStyle;
        auto* def = new TevbMvPartViewDef;
        def->setBlockId(block);
        def->setViewDirection(view < 0 ? currentView() : view, true);
        def->setUsesAnnotationScale(annotation ? 1 : 0);
        def->setReferenceScale(reference);
        def->setUsesOwnScale(own ? 1 : 0);
        def->setScale(ownScale);
        style->addViewDef(def);
        auto* p = new TevbDbMvPart;
        p->setStyleId(drawing.addToNamedObjects("S" + std::to_string(++count_), style));
        return drawing.appendToModelSpace(p);
    }
    static int32_t currentView() { return tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()); }

    TestDrawing drawing;
    const ZkGeScale3d one{1.0, 1.0, 1.0};
    int count_ = 0;
};

} // namespace

// A line ending at the insertion point is cut where it crosses the square, not at the point; a
// line through the square is cut at the crossing farther from its end, so the piece inside goes.
TEST_F(SymbolTrimTest, GeometryModeCutsAtTheFartherCrossing) {
    const ZkDbObjectId id = part(rectangleBlock(0.5, 0.5));
    ZkGeLineSeg3d ending(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(0, 0, 0));
    const double end = 1.0;
    ASSERT_EQ(
        tevbTrimCurveAtSymbolGeometry(&ending, &end, ZkGeMatrix3d(), nullptr, &id, one, false),
        Zkad::eOk);
    EXPECT_TRUE(ending.endPoint().isEqualTo(ZkGePoint3d(-0.5, 0, 0)));
    EXPECT_TRUE(ending.startPoint().isEqualTo(ZkGePoint3d(-5, 0, 0)));

    ZkGeLineSeg3d through(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(5, 0, 0));
    ASSERT_EQ(
        tevbTrimCurveAtSymbolGeometry(&through, &end, ZkGeMatrix3d(), nullptr, &id, one, false),
        Zkad::eOk);
    EXPECT_TRUE(through.endPoint().isEqualTo(ZkGePoint3d(-0.5, 0, 0)));

    // The start end of an arc, cut where the arc leaves the square.
    ZkGeCircArc3d arc(ZkGePoint3d(0, -2, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kYAxis, 2.0, 0.0,
                      1.0);
    const double start = 0.0;
    ASSERT_EQ(tevbTrimCurveAtSymbolGeometry(&arc, &start, ZkGeMatrix3d(), nullptr, &id, one, false),
              Zkad::eOk);
    // It leaves through the left edge, where sin a = 1/4.
    EXPECT_NEAR(arc.startPoint().x, -0.5, 1e-9);
    EXPECT_NEAR(arc.startAng(), std::asin(0.25), 1e-9);
    EXPECT_NEAR(arc.endAng(), 1.0, 1e-12);
}

double annotationScaleFour(const ZkDbDatabase*) {
    return 4.0;
}

// The view definition scales the block: annotation scale over its reference scale (a reference
// of 0 counts as 1), then its own scale, then the scale given when its X factor is not 1; a
// definition without either takes the part's own scale and not the scale given.
TEST_F(SymbolTrimTest, TheFirstBlocksViewDefinitionScalesTheOutline) {
    tevbSetAnnotationScaleQuery(&annotationScaleFour);
    struct Case {
        const char* what;
        bool annotation;
        double reference;
        bool own;
        ZkGeScale3d ownScale, given;
        double x;
    } cases[] = {
        {"annotation 4 over 2", true, 2.0, false, {1, 1, 1}, {1, 1, 1}, -1.0},
        {"reference 0 counts as 1", true, 0.0, false, {1, 1, 1}, {1, 1, 1}, -2.0},
        {"annotation and own", true, 2.0, true, {3, 3, 3}, {1, 1, 1}, -3.0},
        {"annotation and given", true, 4.0, false, {1, 1, 1}, {1.5, 1.5, 1.5}, -0.75},
        {"own and given", false, 0.0, true, {2, 2, 2}, {1.5, 1.5, 1.5}, -1.5},
        {"neither: the given scale is not used", false, 0.0, false, {1, 1, 1}, {3, 3, 3}, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id =
            part(rectangleBlock(0.5, 0.5), -1, c.annotation, c.reference, c.own, c.ownScale);
        ZkGeLineSeg3d line(ZkGePoint3d(-10, 0, 0), ZkGePoint3d(0, 0, 0));
        const double end = 1.0;
        ASSERT_EQ(tevbTrimCurveAtSymbolGeometry(&line, &end, ZkGeMatrix3d(), nullptr, &id, c.given,
                                                false),
                  Zkad::eOk);
        EXPECT_NEAR(line.endPoint().x, c.x, 1e-9);
    }
    tevbSetAnnotationScaleQuery(nullptr);
}

// View-block extents 2 x 1 about the base point: the box is cut at y = -0.5, the circle at half
// the diagonal (sqrt 1.25), the circle on axis at half the X size (1).
TEST_F(SymbolTrimTest, ExtentsModesUseTheirOutlines) {
    const ZkDbObjectId id = part(rectangleBlock(1.0, 0.5));
    struct Case {
        const char* mode;
        Trimmer trim;
        double y;
    } cases[] = {{"box", &tevbTrimCurveAtSymbolBox, -0.5},
                 {"circle", &tevbTrimCurveAtSymbolCircle, -std::sqrt(1.25)},
                 {"circle on axis", &tevbTrimCurveAtSymbolCircleOnAxis, -1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZkGeLineSeg3d line(ZkGePoint3d(0, -5, 0), ZkGePoint3d(0, 0, 0));
        const double end = 1.0;
        ASSERT_EQ(c.trim(&line, &end, ZkGeMatrix3d(), nullptr, &id, one, false), Zkad::eOk);
        EXPECT_NEAR(line.endPoint().y, c.y, 1e-9);
        EXPECT_NEAR(line.endPoint().x, 0.0, 1e-9);
    }
}

// The symbol draws its view block with the block's base point on the insertion point: a block
// whose base point lies away from its origin cuts, in every mode, where the same rectangle about
// its origin cuts.
TEST_F(SymbolTrimTest, ABlocksBasePointAwayFromItsOriginCutsAsTheBlockDrawnThere) {
    struct Mode {
        const char* name;
        Trimmer trim;
    } modes[] = {{"geometry", &tevbTrimCurveAtSymbolGeometry},
                 {"box", &tevbTrimCurveAtSymbolBox},
                 {"circle", &tevbTrimCurveAtSymbolCircle},
                 {"circle on axis", &tevbTrimCurveAtSymbolCircleOnAxis}};
    const ZkDbObjectId canonical = part(rectangleBlock(0.5, 1.0));
    for (const ZkGePoint3d& base : {ZkGePoint3d(0.5, 0, 0), ZkGePoint3d(10, 10, 0)}) {
        const ZkDbObjectId moved = part(rectangleBlock(0.5, 1.0, base));
        for (const Mode& m : modes) {
            SCOPED_TRACE(std::string(m.name) + " base " + std::to_string(base.x));
            auto cut = [&](const ZkDbObjectId& id) {
                ZkGeLineSeg3d line(ZkGePoint3d(-10, 0, 0), ZkGePoint3d(0, 0, 0));
                const double end = 1.0;
                EXPECT_EQ(m.trim(&line, &end, ZkGeMatrix3d(), nullptr, &id, one, false), Zkad::eOk);
                return line.endPoint();
            };
            const ZkGePoint3d reference = cut(canonical);
            ASSERT_LT(reference.x, -0.49); // the reference is cut at the symbol's outline
            const ZkGePoint3d at = cut(moved);
            EXPECT_TRUE(at.isEqualTo(reference)) << at.x << " where " << reference.x;
        }
    }
}

// Nothing is cut (3, the curve as it was) without a view block for the view, for an end
// parameter that is neither bound, for a null id and for a curve that never reaches the symbol.
TEST_F(SymbolTrimTest, LeavesTheCurveAloneWhenNothingIsCut) {
    const ZkDbObjectId shown = part(rectangleBlock(0.5, 0.5));
    const ZkDbObjectId elsewhere = part(rectangleBlock(0.5, 0.5), currentView() == 0 ? 1 : 0);
    struct Case {
        const char* why;
        ZkDbObjectId id;
        double end;
        ZkGePoint3d from, to;
    } cases[] = {
        {"no view block for the view", elsewhere, 1.0, {-5, 0, 0}, {0, 0, 0}},
        {"end parameter is neither bound", shown, 0.5, {-5, 0, 0}, {0, 0, 0}},
        {"null id", ZkDbObjectId(), 1.0, {-5, 0, 0}, {0, 0, 0}},
        {"no crossing", shown, 1.0, {-5, 3, 0}, {5, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (Trimmer trim : {&tevbTrimCurveAtSymbolGeometry, &tevbTrimCurveAtSymbolBox,
                             &tevbTrimCurveAtSymbolCircle, &tevbTrimCurveAtSymbolCircleOnAxis}) {
            ZkGeLineSeg3d line(c.from, c.to);
            EXPECT_EQ(trim(&line, &c.end, ZkGeMatrix3d(), nullptr, &c.id, one, false),
                      Zkad::eInvalidInput);
            EXPECT_TRUE(line.startPoint().isEqualTo(c.from));
            EXPECT_TRUE(line.endPoint().isEqualTo(c.to));
        }
    }
}

TEST_F(SymbolTrimTest, LiesInExtentsWhenBothEndsAreInsideTheRectangle) {
    const ZkDbObjectId id = part(rectangleBlock(1.0, 0.5));
    ZkGeLineSeg3d inside(ZkGePoint3d(-0.5, 0, 0), ZkGePoint3d(0.5, 0.25, 0));
    ZkGeLineSeg3d out(ZkGePoint3d(-0.5, 0, 0), ZkGePoint3d(1.5, 0, 0));
    EXPECT_TRUE(tevbCurveLiesInSymbolExtents(&inside, ZkGeMatrix3d(), nullptr, &id, one, false));
    EXPECT_FALSE(tevbCurveLiesInSymbolExtents(&out, ZkGeMatrix3d(), nullptr, &id, one, false));
    EXPECT_FALSE(
        tevbCurveLiesInSymbolExtents(&inside, ZkGeMatrix3d(), nullptr, nullptr, one, false));
    // Placed 10 along X, the piece at the origin lies outside.
    EXPECT_FALSE(tevbCurveLiesInSymbolExtents(
        &inside, ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0)), nullptr, &id, one, false));
}

// A block is laid along the curve's tangent at the end (backwards with reverse) and scaled.
TEST_F(SymbolTrimTest, BlockTrimFollowsTheTangentAndTheScale) {
    // A tick block: one line across X at x = -1 from y -1 to 1.
    const ZkDbObjectId block = drawing.addBlock("TICK");
    drawing.appendToBlock(block, new ZkDbLine(ZkGePoint3d(-1, -1, 0), ZkGePoint3d(-1, 1, 0)));
    const double end = 1.0;
    ZkGeLineSeg3d line(ZkGePoint3d(0, -5, 0), ZkGePoint3d(0, 0, 0));
    ASSERT_EQ(
        tevbTrimCurveAtBlock(&line, &end, ZkGeMatrix3d(), &block, ZkGeScale3d(2, 2, 2), false),
        Zkad::eOk);
    EXPECT_TRUE(line.endPoint().isEqualTo(ZkGePoint3d(0, -2, 0)));
    ZkGeLineSeg3d reversed(ZkGePoint3d(0, -5, 0), ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(tevbTrimCurveAtBlock(&reversed, &end, ZkGeMatrix3d(), &block, one, true),
              Zkad::eInvalidInput);
    EXPECT_TRUE(reversed.endPoint().isEqualTo(ZkGePoint3d(0, 0, 0)));
    const double middle = 0.5;
    EXPECT_EQ(tevbTrimCurveAtBlock(&line, &middle, ZkGeMatrix3d(), &block, one, false),
              Zkad::eInvalidInput);
}

// The crossings of a run outline with a part are those with the view blocks it shows.
TEST_F(SymbolTrimTest, CrossingsWithAPartUseItsViewBlocks) {
    const ZkDbObjectId id = part(rectangleBlock(1.0, 0.5));
    const ZkDbObjectId hidden = part(rectangleBlock(1.0, 0.5), currentView() == 0 ? 1 : 0);
    ZkDbLine line(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(5, 0, 0));
    std::vector<ZkGePoint3d> crossings;
    ZkGePoint3d middle;
    ASSERT_EQ(
        tevbCurveCrossingsWithBlock(crossings, middle, &line, &id, ZkGeMatrix3d(), nullptr, one),
        Zkad::eOk);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_TRUE(crossings[0].isEqualTo(ZkGePoint3d(-1, 0, 0)));
    EXPECT_TRUE(crossings[1].isEqualTo(ZkGePoint3d(1, 0, 0)));
    EXPECT_TRUE(middle.isEqualTo(ZkGePoint3d(0, 0, 0)));
    ZkDbLine other(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(5, 0, 0));
    EXPECT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, &other, &hidden, ZkGeMatrix3d(),
                                          nullptr, one),
              Zkad::eInvalidInput);
}

// A part draws its view block with the block's base point on the placement point, so a block
// whose base point lies away from its origin is crossed where the same rectangle about its
// origin is.
TEST_F(SymbolTrimTest, CrossingsWithAPartFollowItsViewBlocksBasePoint) {
    auto crossingsWith = [&](const ZkDbObjectId& id, const ZkGeMatrix3d& placement) {
        ZkDbLine line(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(5, 0, 0));
        line.transformBy(placement);
        std::vector<ZkGePoint3d> crossings;
        ZkGePoint3d middle;
        EXPECT_EQ(
            tevbCurveCrossingsWithBlock(crossings, middle, &line, &id, placement, nullptr, one),
            Zkad::eOk);
        crossings.push_back(middle);
        return crossings;
    };
    const ZkGeMatrix3d placement = ZkGeMatrix3d::translation(ZkGeVector3d(256, 128, 8)) *
                                   ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    const std::vector<ZkGePoint3d> reference =
        crossingsWith(part(rectangleBlock(1.0, 0.5)), placement);
    // The reference crosses the rectangle's two short sides, the middle between them.
    ASSERT_EQ(reference.size(), 3u);
    ASSERT_TRUE(reference[0].isEqualTo(ZkGePoint3d(-1, 0, 0).transformBy(placement)));
    ASSERT_TRUE(reference[1].isEqualTo(ZkGePoint3d(1, 0, 0).transformBy(placement)));
    for (const ZkGePoint3d& base : {ZkGePoint3d(0.5, 0, 0), ZkGePoint3d(10, 10, 0)}) {
        SCOPED_TRACE(base.x);
        const ZkDbObjectId block = rectangleBlock(1.0, 0.5, base);
        const std::vector<ZkGePoint3d> moved = crossingsWith(part(block), placement);
        ASSERT_EQ(moved.size(), reference.size());
        for (size_t i = 0; i < moved.size(); ++i)
            EXPECT_TRUE(moved[i].isEqualTo(reference[i]))
                << i << ": " << moved[i].x << ", " << moved[i].y << " where " << reference[i].x
                << ", " << reference[i].y;
    }
}

// A plain block (a junction, a marker, a tick, a label's block) is drawn as the host draws a
// block reference, its base point on the placement point; it is cut at and crossed where it is
// drawn, so a block whose base point and rectangle both lie away from its origin draws, cuts
// and crosses as the same rectangle about its origin.
TEST_F(SymbolTrimTest, PlainBlockIsDrawnCutAndCrossedWithItsBasePointOnThePlacement) {
    const ZkGeMatrix3d placement = ZkGeMatrix3d::translation(ZkGeVector3d(256, 128, 8)) *
                                   ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    struct Seen {
        Zkad::ErrorStatus cut;
        ZkGePoint3d end;                 // the line's end cut at the block
        std::vector<ZkGePoint3d> drawn;  // every drawn point, in the order drawn
        std::vector<ZkGePoint3d> across; // the crossings of a line through the block, the middle
    };
    auto see = [&](const ZkDbObjectId& block) {
        Seen seen;
        // A line along the placement's X axis ending at the placement point.
        const ZkGePoint3d end = ZkGePoint3d(0, 0, 0).transformBy(placement);
        ZkGeLineSeg3d line(ZkGePoint3d(-5, 0, 0).transformBy(placement), end);
        const double at = 1.0;
        seen.cut = tevbTrimCurveAtBlock(&line, &at, placement, &block, ZkGeScale3d(2, 2, 2), false);
        seen.end = line.endPoint();
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, drawing.get());
        context.pushColor(5); // entity by entity
        tevbDrawBlockContents(&context, &block, placement);
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                seen.drawn.push_back(q);
        ZkDbLine through(ZkGePoint3d(-5, 0, 0), ZkGePoint3d(5, 0, 0));
        through.transformBy(placement);
        ZkGePoint3d middle;
        EXPECT_EQ(tevbCurveCrossingsWithBlock(seen.across, middle, &through, &block, placement,
                                              nullptr, one),
                  Zkad::eOk);
        seen.across.push_back(middle);
        return seen;
    };
    const Seen reference = see(rectangleBlock(1.0, 0.5));
    // The reference cuts the line at the rectangle's far short side (scaled by 2), draws its four
    // sides about the placement point and is crossed at both short sides.
    ASSERT_EQ(reference.cut, Zkad::eOk);
    ASSERT_TRUE(reference.end.isEqualTo(ZkGePoint3d(-2, 0, 0).transformBy(placement)));
    ASSERT_EQ(reference.drawn.size(), 8u);
    ASSERT_TRUE(reference.drawn[0].isEqualTo(ZkGePoint3d(-1, -0.5, 0).transformBy(placement)));
    ASSERT_EQ(reference.across.size(), 3u);
    ASSERT_TRUE(reference.across[0].isEqualTo(ZkGePoint3d(-1, 0, 0).transformBy(placement)));
    ASSERT_TRUE(reference.across[1].isEqualTo(ZkGePoint3d(1, 0, 0).transformBy(placement)));
    for (const ZkGePoint3d& base : {ZkGePoint3d(0.5, 0, 0), ZkGePoint3d(10, 10, 0)}) {
        SCOPED_TRACE(testing::Message() << "base point " << base.x << ", " << base.y);
        const Seen moved = see(rectangleBlock(1.0, 0.5, base));
        EXPECT_EQ(moved.cut, reference.cut);
        EXPECT_TRUE(moved.end.isEqualTo(reference.end))
            << moved.end.x << ", " << moved.end.y << " where " << reference.end.x << ", "
            << reference.end.y;
        ASSERT_EQ(moved.drawn.size(), reference.drawn.size());
        for (size_t i = 0; i < moved.drawn.size(); ++i)
            EXPECT_TRUE(moved.drawn[i].isEqualTo(reference.drawn[i]))
                << "drawn " << i << ": " << moved.drawn[i].x << ", " << moved.drawn[i].y
                << " where " << reference.drawn[i].x << ", " << reference.drawn[i].y;
        ASSERT_EQ(moved.across.size(), reference.across.size());
        for (size_t i = 0; i < moved.across.size(); ++i)
            EXPECT_TRUE(moved.across[i].isEqualTo(reference.across[i]))
                << "crossing " << i << ": " << moved.across[i].x << ", " << moved.across[i].y
                << " where " << reference.across[i].x << ", " << reference.across[i].y;
    }
}

} // namespace mvpart_symboltrim_test
