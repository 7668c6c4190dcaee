#include "tessaly45/schematic/labelcurve.h"

#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/run/runcreators.h"
#include "tevbase/drawingsetup.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/frame/memberedits.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tevbase/dependents.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/textdefaults.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace schematic_labelcurve_test {

namespace {

// A drawing with a line 10 long along X, a label-curve style of the drawing's defaults and
// helpers to make label curves following a curve.
class LabelCurveTest : public ::testing::Test {
protected:
    void SetUp() override {
        line = d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        auto* s = new TevbDbLabelCurveStyle;
        s->setDatabaseDefaults(d.get());
        style = d.addToNamedObjects("LABEL_STYLE", s);
    }

    // A label curve with the style, following curve (when given), with nodes at the distances.
    ZkDbObjectId addLabel(const ZkDbObjectId& curve, const std::vector<double>& nodes = {},
                          int mode = TevbImpLabelCurve::kManual, double spacing = 0.0) {
        auto* label = new TevbDbLabelCurve;
        const ZkDbObjectId id = d.appendToModelSpace(label);
        ZkDbObjectPointer<TevbDbLabelCurve> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->setStyleId(style), Zkad::eOk);
        if (!curve.isNull()) {
            EXPECT_EQ(open->setPathCurve(curve), Zkad::eOk);
        }
        for (double at : nodes)
            EXPECT_EQ(open->addNode(at), Zkad::eOk);
        EXPECT_EQ(open->setSpacing(spacing), Zkad::eOk);
        EXPECT_EQ(open->setLayoutMode(mode), Zkad::eOk);
        return id;
    }

    std::vector<double> distances(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
        std::vector<double> out;
        EXPECT_EQ(label->getNodeDistances(out), Zkad::eOk);
        return out;
    }

    TestDrawing d;
    ZkDbObjectId line;
    ZkDbObjectId style;
};

void expectDistances(const std::vector<double>& got, const std::vector<double>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9) << "node " << i;
}

} // namespace

// A new style of a drawing shows the size: bit 0, separator "x", diameter mark "%%c", margin 1;
// a style made outside a drawing shows nothing.
TEST_F(LabelCurveTest, StyleDefaults) {
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
    EXPECT_EQ(s->getFlags(), 1u);
    EXPECT_EQ(s->getSizeSeparator(), "x");
    EXPECT_EQ(s->getDiameterMark(), "%%c");
    EXPECT_EQ(s->getPrefix(), "");
    EXPECT_EQ(s->getSuffix(), "");
    EXPECT_EQ(s->getMargin(), 1.0);
    EXPECT_EQ(s->getOffset(), 0.0);
    TevbDbLabelCurveStyle loose;
    EXPECT_EQ(loose.getFlags(), 0u);
    EXPECT_EQ(loose.getSizeSeparator(), "");
}

// Flag setters take exactly 1 as set; the block and text-style setters refuse other objects.
TEST_F(LabelCurveTest, StyleSettersCheckWhatTheyTake) {
    const ZkDbObjectId block = d.addBlock("LABEL_BLOCK");
    ZkDbObjectId textStyle;
    ASSERT_EQ(tevFindStandardTextStyle(d.get(), textStyle), Zkad::eOk);
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
    struct Case {
        int value;
        bool set;
    } cases[] = {{1, true}, {2, false}, {-1, false}, {0, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(s->setFlagBit7(c.value), Zkad::eOk);
        EXPECT_EQ(s->isFlagBit7(), c.set) << c.value;
    }
    EXPECT_EQ(s->setFlagBit(13, 1), Zkad::eInvalidInput);
    EXPECT_EQ(s->setBlockId(line), Zkad::eNotABodyWrapper);
    EXPECT_TRUE(s->getBlockId().isNull());
    EXPECT_EQ(s->setBlockId(block), Zkad::eOk);
    EXPECT_EQ(s->getBlockId(), block);
    EXPECT_EQ(s->setTextStyleId(block), Zkad::eNotABodyWrapper);
    EXPECT_EQ(s->setTextStyleId(textStyle), Zkad::eOk);
    EXPECT_EQ(s->setTextStyleId(ZkDbObjectId()), Zkad::eOk);
    EXPECT_EQ(s->setBlockId(ZkDbObjectId()), Zkad::eOk);
}

// The label box: a fixed text measured at the text style's fixed height and grown by the
// margin, one deep; a label block with the text " " measures the block alone; nothing at all
// gives the default label text.
TEST_F(LabelCurveTest, LabelExtents) {
    {
        ZkDbObjectId standard;
        ASSERT_EQ(tevFindStandardTextStyle(d.get(), standard), Zkad::eOk);
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> ts(standard, ZkDb::kForWrite);
        ASSERT_EQ(ts->setTextSize(2.0), Zkad::eOk);
    }
    ZkDbMText probe;
    probe.setAttachment(ZkDbMText::kMiddleCenter);
    probe.setTextHeight(2.0);
    probe.setContents("AB");
    ZkDbExtents text;
    ASSERT_EQ(probe.getGeomExtents(text), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit0(0);
        s->setText("AB");
    }
    ZkGeBoundBlock3d box;
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
        ASSERT_EQ(s->getLabelExtents(line, box), Zkad::eOk);
    }
    EXPECT_NEAR(box.getDirection1().length(), text.maxPoint.x - text.minPoint.x + 2.0, 1e-9);
    EXPECT_NEAR(box.getDirection2().length(), text.maxPoint.y - text.minPoint.y + 2.0, 1e-9);
    EXPECT_NEAR(box.getDirection3().length(), 1.0, 1e-12);

    const ZkDbObjectId block = d.addBlock("RING");
    d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(-2, -1, 0), ZkGePoint3d(2, 1, 0)));
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        ASSERT_EQ(s->setBlockId(block), Zkad::eOk);
        s->setText(" ");
        s->setScale(ZkGeScale3d(2, 2, 2));
    }
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
    ASSERT_EQ(s->getLabelExtents(line, box), Zkad::eOk);
    EXPECT_NEAR(box.getDirection1().length(), 8.0, 1e-9);
    EXPECT_NEAR(box.getDirection2().length(), 4.0, 1e-9);
    EXPECT_EQ(s->labelText(line, ZkGeVector3d::kZAxis), "");
}

// A label block scaled by the annotation scale is measured at the scale of the style's own
// drawing, whatever drawing the services hold as current: none, another one at another scale,
// or its own.
TEST_F(LabelCurveTest, ALabelIsMeasuredInItsStylesOwnDrawing) {
    ASSERT_EQ(d.db().setAnnotationScale(2.0), Zkad::eOk);
    const ZkDbObjectId block = d.addBlock("RING");
    d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(-2, -1, 0), ZkGePoint3d(2, 1, 0)));
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        ASSERT_EQ(s->setBlockId(block), Zkad::eOk);
        ASSERT_EQ(s->setFlagBit1(1), Zkad::eOk);
        s->setText(" ");
    }
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(5.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    for (const DrawingInForce& c : currentDrawingCases(d.get(), other.get())) {
        SCOPED_TRACE(c.what);
        current.set(c.drawing);
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(s->getLabelExtents(line, box), Zkad::eOk);
        EXPECT_NEAR(box.getDirection1().length(), 8.0, 1e-9);
        EXPECT_NEAR(box.getDirection2().length(), 4.0, 1e-9);
    }
}

// The layouts on a curve 10 long, as the close hook runs them.
TEST_F(LabelCurveTest, LayoutModes) {
    struct Case {
        const char* name;
        int mode;
        double spacing;
        std::vector<double> nodes;
        std::vector<double> laid;
        double spacingAfter;
    } cases[] = {
        {"count, one node at the middle", 2, 0.0, {1}, {5}, 0.0},
        {"count, no node stores the length", 2, 0.0, {}, {}, 10.0},
        {"count, three nodes", 2, 0.0, {1, 1, 1}, {2.5, 5, 7.5}, 2.5},
        {"spacing 3 makes 3 nodes", 1, 3.0, {}, {3, 6, 9}, 3.0},
        {"spacing 3 keeps 3 of 5", 1, 3.0, {1, 1, 1, 1, 1}, {3, 6, 9}, 3.0},
        {"spacing 0 leaves the nodes", 1, 0.0, {4, 8}, {4, 8}, 0.0},
        // A tiny spacing would need ten billion nodes: the nodes stay as they are.
        {"tiny spacing leaves the nodes", 1, 1e-9, {4}, {4}, 1e-9},
        {"negative spacing removes every node", 1, -3.0, {4, 8}, {}, -3.0},
        {"manual keeps nodes on the curve", 0, 0.0, {4, 8}, {4, 8}, 0.0},
        {"another mode leaves the nodes", 7, 0.0, {40, 8}, {40, 8}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = addLabel(line, c.nodes, c.mode, c.spacing);
        expectDistances(distances(id), c.laid);
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
        EXPECT_NEAR(label->getSpacing(), c.spacingAfter, 1e-12);
    }
}

// A curve that is a whole number of spacings long takes a node at its end wherever it stands:
// measured between placed points its length comes out a few units of the last place short.
TEST_F(LabelCurveTest, ACurveOfWholeSpacingsTakesItsLastNodeWhereverItStands) {
    struct Case {
        ZkGePoint3d from;
        ZkGeVector3d along;
        double length, spacing;
        int nodes;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 9, 3, 3},
        {{5000, 3000, 0}, {0.6, 0.8, 0}, 9, 3, 3},
        {{1e6, 1e6, 0}, {0.6, 0.8, 0}, 9, 3, 3},
        {{1e6, -7e5, 30}, {0.36, 0.48, 0.8}, 7.7, 1.1, 7},
        {{-3e5, 2e5, 0}, {0.8, -0.6, 0}, 10.5, 0.35, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " spacing " << c.spacing);
        const ZkDbObjectId curve =
            d.appendToModelSpace(new ZkDbLine(c.from, c.from + c.along * c.length));
        const ZkDbObjectId id = addLabel(curve, {}, TevbImpLabelCurve::kBySpacing, c.spacing);
        EXPECT_EQ(distances(id).size(), static_cast<size_t>(c.nodes));
    }
}

// Manual layout after the curve was shortened: nodes 0 and 1 go to the new end, later nodes
// beyond it are removed; the change notice of the line lays the nodes out.
TEST_F(LabelCurveTest, ManualLayoutFollowsAShortenedCurve) {
    const ZkDbObjectId id = addLabel(line, {7, 8, 2, 9});
    {
        ZkDbObjectPointer<ZkDbLine> l(line, ZkDb::kForWrite);
        ASSERT_EQ(l->setEndPoint(ZkGePoint3d(5, 0, 0)), Zkad::eOk);
    }
    expectDistances(distances(id), {5, 5, 2});
}

// Manual layout keeps a node at the curve's end wherever the curve stands: the length measured
// between the placed ends may come out a few units of the last place short of the node.
TEST_F(LabelCurveTest, ManualLayoutKeepsANodeAtTheEndWhereverTheCurveStands) {
    struct Case {
        ZkGePoint3d from;
        ZkGeVector3d along;
        double length;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 9},
        {{5000, 3000, 0}, {0.6, 0.8, 0}, 9},
        {{1e6, 1e6, 0}, {0.6, 0.8, 0}, 9},
        {{1e6, -7e5, 30}, {0.36, 0.48, 0.8}, 7.7},
        {{1e6, 1e6, 0}, {0.6, 0.8, 0}, 10.5},
        {{-3e5, 2e5, 0}, {0.8, -0.6, 0}, 10.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " length " << c.length);
        const ZkDbObjectId curve =
            d.appendToModelSpace(new ZkDbLine(c.from, c.from + c.along * c.length));
        const ZkDbObjectId id = addLabel(curve, {1, 2, c.length}, TevbImpLabelCurve::kManual);
        expectDistances(distances(id), {1, 2, c.length});
        // A node beyond the end by more than the rounding still goes.
        const ZkDbObjectId beyond = addLabel(curve, {1, 2, c.length + 1e-3});
        expectDistances(distances(beyond), {1, 2});
    }
}

// A layout by count follows a lengthened curve; none happens while the drawing suspends it.
TEST_F(LabelCurveTest, CountLayoutFollowsTheCurveUnlessSuspended) {
    const ZkDbObjectId id = addLabel(line, {1}, TevbImpLabelCurve::kByCount);
    expectDistances(distances(id), {5});
    tevbDrawingPart<TevLayoutSuspension>(d.get())->suspended = true;
    {
        ZkDbObjectPointer<ZkDbLine> l(line, ZkDb::kForWrite);
        ASSERT_EQ(l->setEndPoint(ZkGePoint3d(20, 0, 0)), Zkad::eOk);
    }
    expectDistances(distances(id), {5});
    tevbDrawingPart<TevLayoutSuspension>(d.get())->suspended = false;
    {
        ZkDbObjectPointer<ZkDbLine> l(line, ZkDb::kForWrite);
        ASSERT_EQ(l->setEndPoint(ZkGePoint3d(30, 0, 0)), Zkad::eOk);
    }
    expectDistances(distances(id), {15});
}

// Outside the nodes the node operations change nothing: 2 (or 0.0, or none).
TEST_F(LabelCurveTest, NodeOperationsOutsideTheNodes) {
    const ZkDbObjectId id = addLabel(line, {2, 4});
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
    for (int32_t i : {-1, 2, 1000}) {
        EXPECT_EQ(label->removeNodeAt(i), Zkad::eNotApplicable) << i;
        EXPECT_EQ(label->getNodeDistance(i), 0.0) << i;
        EXPECT_EQ(label->getNodeAt(i), nullptr) << i;
    }
    EXPECT_EQ(label->getNodeCount(), 2);
    EXPECT_EQ(label->removeNodeById(99), Zkad::eInvalidInput);
    EXPECT_EQ(label->moveNodesAtDistance(3.0, 1.0), Zkad::eInvalidInput);
    EXPECT_EQ(label->moveNodesAtDistance(4.0 + 1e-9, 6.0), Zkad::eOk);
    EXPECT_EQ(label->getNodeDistance(1), 6.0);
    // Ids are never given twice: a removed node's id stays used.
    const int32_t first = label->getNodeAt(0)->getId();
    EXPECT_EQ(label->removeNodeAt(0), Zkad::eOk);
    EXPECT_EQ(label->addNode(1.0), Zkad::eOk);
    EXPECT_GT(label->getNodeAt(1)->getId(), first + 1);
    EXPECT_EQ(label->removeNodeById(label->getNodeAt(0)->getId()), Zkad::eOk);
    EXPECT_EQ(label->removeNodeById(label->getNodeAt(0)->getId()), Zkad::eOk);
    EXPECT_EQ(label->removeNodeById(1), Zkad::eInvalidInput);
}

// A node's offsets and rotations: an index outside 1 to 6 is entry 0; setters mark only a change.
TEST(LabelCurveNode, ViewIndexes) {
    TevbLayoutCurveNode node;
    EXPECT_EQ(node.setDirection(0, ZkGeVector3d(1, 2, 3)), Zkad::eOk);
    EXPECT_EQ(node.setRotation(4, 0.5), Zkad::eOk);
    for (int v : {7, -1, 0, 100})
        EXPECT_EQ(node.getDirection(v), ZkGeVector3d(1, 2, 3)) << v;
    EXPECT_EQ(node.getRotation(4), 0.5);
    EXPECT_EQ(node.getRotation(7), 0.0);
}

// Curves refused: a 3D polyline, an object that is no curve, the label curve itself and a
// curve whose chain of label curves leads back. A stored circle counts as no curve.
TEST_F(LabelCurveTest, CurvesRefusedAndCircles) {
    const ZkDbObjectId polyline = d.appendToModelSpace(
        new ZkDb3dPolyline({ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0), ZkGePoint3d(1, 1, 0)}));
    const ZkDbObjectId a = addLabel(line);
    const ZkDbObjectId b = addLabel(a);
    const ZkDbObjectId c = addLabel(b);
    ZkDbObjectPointer<TevbDbLabelCurve> label(a, ZkDb::kForWrite);
    for (const ZkDbObjectId& id : {polyline, style, a, b, c, ZkDbObjectId()})
        EXPECT_EQ(label->setPathCurve(id), Zkad::eInvalidInput);
    EXPECT_EQ(label->getPathCurveId(), line);
    double end = 0.0;
    EXPECT_EQ(label->getEndParam(end), Zkad::eOk);
    // A circle stored as it came (say from a file): no curve, the base's answers, no endless
    // forwarding.
    ASSERT_EQ(label->getImpForWrite()->storePathCurveId(c), Zkad::eOk);
    EXPECT_EQ(label->openPathCurve(), nullptr);
    EXPECT_EQ(label->getEndParam(end), Zkad::eNotApplicable);
    ZkGePoint3d p;
    EXPECT_EQ(label->getPointAtParam(0.0, p), Zkad::eNotApplicable);
}

// Curve protocol forwarding: points, distances, the line's unit direction, a start or end point
// the curve does not take, node positions and frames.
TEST_F(LabelCurveTest, CurveProtocolAndNodeFrames) {
    const ZkDbObjectId id = addLabel(line, {4});
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
    double param = -1.0;
    EXPECT_EQ(label->getParamAtDist(4.0, param), Zkad::eOk);
    ZkGePoint3d p;
    EXPECT_EQ(label->getPointAtParam(param, p), Zkad::eOk);
    EXPECT_NEAR(p.distanceTo(ZkGePoint3d(4, 0, 0)), 0.0, 1e-9);
    ZkGeVector3d deriv;
    EXPECT_EQ(label->getFirstDeriv(param, deriv), Zkad::eOk);
    EXPECT_EQ(deriv, ZkGeVector3d(1, 0, 0));
    const TevbImpLabelCurve* imp = label->getImpForRead();
    std::vector<int32_t> ids;
    EXPECT_EQ(imp->getNodeIds(ids), Zkad::eOk);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(imp->getNodePosition(ids[0], p), Zkad::eOk);
    EXPECT_NEAR(p.distanceTo(ZkGePoint3d(4, 0, 0)), 0.0, 1e-9);
    ZkGeMatrix3d cs;
    EXPECT_EQ(imp->getNodeCoordSystem(ids[0], cs), Zkad::eOk);
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    cs.getCoordSystem(o, x, y, z);
    EXPECT_NEAR(o.distanceTo(ZkGePoint3d(4, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR((x - ZkGeVector3d(1, 0, 0)).length(), 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(x.dotProduct(y)) + std::fabs(y.dotProduct(z)), 0.0, 1e-9);
    EXPECT_EQ(imp->getNodeCoordSystem(ids[0] + 1, cs), Zkad::eKeyNotFound);
}

// The spline and the closest point seen along a direction are the followed curve's; the spline
// takes the label curve's own traits. Without a curve both are the layout tool's answers.
TEST_F(LabelCurveTest, SplineAndDirectionalClosestPointFollowTheCurve) {
    {
        ZkDbObjectPointer<ZkDbLine> l(line, ZkDb::kForWrite);
        l->setColorIndex(3);
    }
    const ZkDbObjectId id = addLabel(line);
    {
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
        label->setColorIndex(5);
        label->setLinetype("DASHED");
    }
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
    ZkDbSpline spline;
    ASSERT_EQ(label->getSpline(spline), Zkad::eOk);
    EXPECT_EQ(spline.degree(), 1);
    ZkGePoint3d start, end;
    EXPECT_EQ(spline.getStartPoint(start), Zkad::eOk);
    EXPECT_EQ(spline.getEndPoint(end), Zkad::eOk);
    EXPECT_NEAR(start.distanceTo(ZkGePoint3d(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(end.distanceTo(ZkGePoint3d(10, 0, 0)), 0.0, 1e-9);
    EXPECT_EQ(spline.colorIndex(), 5);
    EXPECT_EQ(spline.linetype(), "DASHED");

    // Seen along (0, 1, -1) the point (4, 3, 5) lies over (4, 0, 8): the line's point is x = 4.
    ZkGePoint3d on;
    EXPECT_EQ(label->getClosestPointTo(ZkGePoint3d(4, 3, 5), ZkGeVector3d(0, 1, -1), on),
              Zkad::eOk);
    EXPECT_NEAR(on.distanceTo(ZkGePoint3d(4, 0, 0)), 0.0, 1e-9);
    EXPECT_EQ(label->getClosestPointTo(ZkGePoint3d(12, 1, 0), ZkGeVector3d(0, 0, 1), on, true),
              Zkad::eOk);
    EXPECT_NEAR(on.distanceTo(ZkGePoint3d(12, 0, 0)), 0.0, 1e-9);
    label.close();

    const ZkDbObjectId alone = addLabel(ZkDbObjectId());
    ZkDbObjectPointer<TevbDbLabelCurve> none(alone, ZkDb::kForRead);
    ZkDbSpline other;
    EXPECT_NE(none->getSpline(other), Zkad::eOk);
}

// The listing ends with the style's display text under the style label.
TEST_F(LabelCurveTest, TheListingShowsTheStyleByItsDisplayText) {
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        ASSERT_EQ(s->setDescription("Sizes"), Zkad::eOk);
    }
    const ZkDbObjectId id = addLabel(line, {4});
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
    TevListWriter out;
    label->getImpForRead()->list(out);
    ASSERT_FALSE(out.lines().empty());
    EXPECT_EQ(out.lines().back(), "Style: LABEL_STYLE (Sizes)");
}

// Ids are listed as their handles' own text (hexadecimal), as every listing shows them: the
// label curve's curve, the style's label block and text style.
TEST_F(LabelCurveTest, TheListingsShowIdsAsHandles) {
    const ZkDbObjectId block = d.addBlock("TAG");
    d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0)));
    auto* ts = new ZkDbTextStyleTableRecord;
    ts->setName("Notes");
    const ZkDbObjectId textStyle = d.add(ts);
    const ZkDbObjectId curve =
        d.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 5, 0), ZkGePoint3d(10, 5, 0)));
    ASSERT_GE(curve.handle(), 10u); // a handle whose hexadecimal and decimal texts differ
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        ASSERT_EQ(s->setBlockId(block), Zkad::eOk);
        ASSERT_EQ(s->setTextStyleId(textStyle), Zkad::eOk);
    }
    const ZkDbObjectId id = addLabel(curve);
    struct Case {
        ZkDbObjectId listed;
        int label;
        ZkDbObjectId shown;
    } cases[] = {{id, 538, curve}, {style, 181, block}, {style, 615, textStyle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TevListWriter out;
        if (ZkDbObjectPointer<TevDbEntity> entity(c.listed, ZkDb::kForRead); entity)
            entity->list(out);
        else if (ZkDbObjectPointer<TevDbObject> object(c.listed, ZkDb::kForRead); object)
            object->list(out);
        const std::string want = tevbText(c.label) + ": " + c.shown.asString();
        int found = 0;
        for (const std::string& line : out.lines())
            if (line == want) ++found;
        EXPECT_EQ(found, 1) << want;
    }
}

// A duct with a label curve: the label curve is among its label curves, the duct draws with a
// gap under the label, and whole when the style keeps outlines (bit 5).
TEST_F(LabelCurveTest, DuctDrawsWithAGapUnderItsLabel) {
    ASSERT_NE(tevbLabelCurveAccess(), nullptr);
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    const ZkDbObjectId run = d.appendToModelSpace(duct);
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit0(0);
        s->setText("A");
        s->setMargin(0.0);
    }
    double length = 0.0;
    {
        ZkDbObjectPointer<TevbDbDuct> r(run, ZkDb::kForRead);
        double end = 0.0;
        ASSERT_EQ(r->getEndParam(end), Zkad::eOk);
        ASSERT_EQ(r->getDistAtParam(end, length), Zkad::eOk);
        ASSERT_GT(length, 1.0);
    }
    const ZkDbObjectId id = addLabel(run, {length / 2});
    {
        ZkDbObjectPointer<TevbDbDuct> r(run, ZkDb::kForRead);
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(tevbCollectLabelCurves(r.object(), ids), Zkad::eOk);
        EXPECT_EQ(ids, std::vector<ZkDbObjectId>{id});
    }
    // The member is held open for read, as a display holds it.
    auto pieces = [&](Zkad::ErrorStatus expected = Zkad::eOk) {
        ZkDbObjectPointer<ZkDbObject> r(run, ZkDb::kForRead);
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        EXPECT_EQ(tevbCutCurvesAtLabels(nullptr, r.object(), out, false, false, false), expected);
        return out.size();
    };
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit5(1);
    }
    const size_t kept = pieces();
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit5(0);
    }
    EXPECT_EQ(kept, 1u);
    EXPECT_EQ(pieces(), 2u);
    // A label curve that follows another curve now is no longer among the duct's dependents.
    {
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
        ASSERT_EQ(label->setPathCurve(line), Zkad::eOk);
    }
    EXPECT_EQ(pieces(Zkad::eInvalidInput), 0u);
    ZkDbObjectPointer<TevbDbDuct> r(run, ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(tevbCollectLabelCurves(r.object(), ids), Zkad::eOk);
    EXPECT_TRUE(ids.empty());
}

namespace {

// A duct whose style's profile has the shape kind and sizes given, in the test's drawing.
ZkDbObjectId sizedDuct(TestDrawing& d, int kind, double width, double height) {
    ZkDbObjectId profile;
    EXPECT_EQ(tevbAddSizedProfileDef(profile, d.get(), kind, width, height, width, height),
              Zkad::eOk);
    std::string name, description;
    int shape = 0;
    double a = 0, b = 0, c = 0, e = 0;
    EXPECT_EQ(tevbGetProfileDefData(&profile, name, description, shape, a, b, c, e), Zkad::eOk);
    ZkDbObjectId style;
    EXPECT_EQ(
        tevbCreateDuctStyleUnrotated(
            style, "Sized" + std::to_string(kind) + "_" + std::to_string(width), name, d.get()),
        Zkad::eOk);
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    const ZkDbObjectId run = d.appendToModelSpace(duct);
    EXPECT_EQ(tevbSetRunStyle(run, style), Zkad::eOk);
    return run;
}

} // namespace

// Size texts of round and rectangular members, in plan and from the side, in decimal and in
// fractional units; the system text and its fall-back after one space.
TEST_F(LabelCurveTest, SizeAndSystemTexts) {
    const ZkDbObjectId setup = tevDrawingSetupId(d.get(), true);
    {
        ZkDbObjectPointer<TevDbDrawingSetup> s(setup, ZkDb::kForWrite);
        ASSERT_EQ(s->setLinearUnits(2), Zkad::eOk);
        ASSERT_EQ(s->setLinearPrecision(0), Zkad::eOk);
    }
    const ZkDbObjectId round = sizedDuct(d, 1, 150, 150);
    const ZkDbObjectId square = sizedDuct(d, 0, 300, 200);
    const ZkGeVector3d plan = ZkGeVector3d::kZAxis, side(0, -1, 0);
    struct Case {
        const char* name;
        ZkDbObjectId member;
        ZkGeVector3d view;
        std::string text;
    } cases[] = {
        {"round in plan", round, plan, "150%%c"},
        {"round from the side", round, side, "150%%c"},
        {"rectangular in plan", square, plan, "300x200"},
        {"rectangular from the side", square, side, "200x300"},
    };
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
    for (const Case& c : cases) {
        std::string t;
        EXPECT_EQ(s->getSizeText(c.member, c.view, t), Zkad::eOk) << c.name;
        EXPECT_EQ(t, c.text) << c.name;
    }
    // No flag, no text: 3 and the text as it was.
    std::string t = "kept";
    EXPECT_EQ(s->getSystemText(square, t), Zkad::eInvalidInput);
    EXPECT_EQ(t, "kept");
    EXPECT_EQ(s->getSizeText(line, plan, t), Zkad::eWrongObjectType);
    s.close();
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> w(style, ZkDb::kForWrite);
        w->setFlagBit2(1);
    }
    ZkDbObjectPointer<TevbDbLabelCurveStyle> r(style, ZkDb::kForRead);
    std::string system;
    EXPECT_EQ(r->getSystemText(square, system), Zkad::eOk);
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(r->labelText(square, plan), "300x200 " + system);
    r.close();
    {
        ZkDbObjectPointer<TevDbDrawingSetup> w(setup, ZkDb::kForWrite);
        ASSERT_EQ(w->setLinearUnits(4), Zkad::eOk);
        ASSERT_EQ(w->setLinearPrecision(2), Zkad::eOk);
    }
    const ZkDbObjectId small = sizedDuct(d, 0, 12.5, 8.25);
    ZkDbObjectPointer<TevbDbLabelCurveStyle> f(style, ZkDb::kForRead);
    EXPECT_EQ(f->getSizeText(small, plan, t), Zkad::eOk);
    EXPECT_EQ(t, "12 1/2x8 1/4");
}

// The size text takes the units of the style's own drawing, whatever drawing is current; a
// style in no drawing takes those of the current drawing.
TEST_F(LabelCurveTest, SizeTextsTakeTheUnitsOfTheStylesDrawing) {
    auto setUnits = [](ZkDbDatabase* db, int units) {
        ZkDbObjectPointer<TevDbDrawingSetup> s(tevDrawingSetupId(db, true), ZkDb::kForWrite);
        ASSERT_EQ(s->setLinearUnits(units), Zkad::eOk);
        ASSERT_EQ(s->setLinearPrecision(2), Zkad::eOk);
    };
    setUnits(d.get(), 2);
    TestDrawing fractional(false);
    setUnits(fractional.get(), 4);
    const ZkDbObjectId member = sizedDuct(d, 0, 12.5, 8.25);
    TessalyServices* services = TessalyServices::instance();
    ASSERT_NE(services, nullptr);
    ZkDbDatabase* const current = tevbServiceState()->currentDatabase;
    services->setCurrentDatabase(fractional.get());
    std::string inItsDrawing, inNone;
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
        EXPECT_EQ(s->getSizeText(member, ZkGeVector3d::kZAxis, inItsDrawing), Zkad::eOk);
    }
    TevbDbLabelCurveStyle loose;
    loose.setFlagBit0(1);
    loose.setSizeSeparator("x");
    EXPECT_EQ(loose.getSizeText(member, ZkGeVector3d::kZAxis, inNone), Zkad::eOk);
    services->setCurrentDatabase(current);
    EXPECT_EQ(inItsDrawing, "12.50x8.25");
    EXPECT_EQ(inNone, "12 1/2x8 1/4");
}

// Without a text style of its own and without the drawing's standard one the label text has no
// box: a label of text alone measures as the unit box at the origin.
// In a new drawing a text label's box holds its text, measured in the drawing's standard text
// style at the drawing's annotation scale, grown by the margin.
TEST_F(LabelCurveTest, ATextLabelsBoxInANewDrawingHoldsItsText) {
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit0(0);
        s->setText("AB");
        s->setMargin(0.5);
    }
    ZkDbMText probe;
    probe.setAttachment(ZkDbMText::kMiddleCenter);
    probe.setTextHeight(d.db().annotationScale());
    probe.setContents("AB");
    ZkDbExtents text;
    ASSERT_EQ(probe.getGeomExtents(text), Zkad::eOk);
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(s->getLabelExtents(line, box), Zkad::eOk);
    EXPECT_NEAR(box.getDirection1().length(), text.maxPoint.x - text.minPoint.x + 1.0, 1e-9);
    EXPECT_NEAR(box.getDirection2().length(), text.maxPoint.y - text.minPoint.y + 1.0, 1e-9);
    EXPECT_NEAR(box.getBasePoint().distanceTo(text.minPoint - ZkGeVector3d(0.5, 0.5, 0)), 0.0,
                1e-9);
}

TEST_F(LabelCurveTest, ALabelTextWithoutATextStyleHasNoBox) {
    testEraseStandardTextStyle(d.get());
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit0(0);
        s->setText("AB");
    }
    ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForRead);
    EXPECT_EQ(s->labelText(line, ZkGeVector3d::kZAxis), "AB");
    ZkGeBoundBlock3d box;
    ASSERT_EQ(s->getLabelExtents(line, box), Zkad::eOk);
    EXPECT_TRUE(box.getBasePoint().isEqualTo(ZkGePoint3d::kOrigin));
    EXPECT_NEAR(box.getDirection1().length(), 1.0, 1e-12);
    EXPECT_NEAR(box.getDirection2().length(), 1.0, 1e-12);
    EXPECT_NEAR(box.getDirection3().length(), 1.0, 1e-12);
}

// A drawing read back from its file knows again which label curves follow which member; a
// wblock clone of a label curve whose curve is erased carries no curve.
TEST_F(LabelCurveTest, FollowersAfterReopenAndWblockOfAnErasedCurve) {
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    const ZkDbObjectId run = d.appendToModelSpace(duct);
    const ZkDbObjectId id = addLabel(run, {1, 2}, TevbImpLabelCurve::kManual);
    ReopenedDrawing reopened = saveAndReopen(d.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbDuct> r(reopened.idOf(run), ZkDb::kForRead);
        ASSERT_TRUE(r);
        std::vector<ZkDbObjectId> ids;
        EXPECT_EQ(tevbCollectLabelCurves(r.object(), ids), Zkad::eOk);
        EXPECT_EQ(ids, std::vector<ZkDbObjectId>{reopened.idOf(id)});
    }
    reopened.db.reset();
    const std::vector<uint8_t> kept = dwgBytesOf(id, ZkDb::kWblockCloneFiler);
    const std::vector<uint8_t> keptCopy = dwgBytesOf(id, ZkDb::kCopyFiler);
    {
        ZkDbObjectPointer<TevbDbDuct> r(run, ZkDb::kForWrite);
        ASSERT_EQ(r->erase(), Zkad::eOk);
    }
    const std::vector<uint8_t> cloned = dwgBytesOf(id, ZkDb::kWblockCloneFiler);
    const std::vector<uint8_t> copied = dwgBytesOf(id, ZkDb::kCopyFiler);
    EXPECT_NE(cloned, kept);
    EXPECT_EQ(copied, keptCopy);
    auto label = std::unique_ptr<ZkDbObject>(newObjectOfClass(TevbDbLabelCurve::desc()));
    ASSERT_EQ(readDwgBytes(*label, cloned, ZkDb::kWblockCloneFiler, d.get()), Zkad::eOk);
    EXPECT_TRUE(TevbImpLabelCurve::cast(TevbDbLabelCurve::cast(label.get())->imp())
                    ->getPathCurveId()
                    .isNull());
}

// Audit: a followed object that is no curve and a style that is no style record are reported
// and, when fixing, cleared; a sound label curve reports nothing.
TEST_F(LabelCurveTest, AuditClearsWhatIsNoCurveOrStyle) {
    const ZkDbObjectId sound = addLabel(line, {1});
    const ZkDbObjectId broken = addLabel(line, {1});
    {
        ZkDbObjectPointer<TevbDbLabelCurve> label(broken, ZkDb::kForWrite);
        TevbImpLabelCurve* imp = label->getImpForWrite();
        ASSERT_EQ(imp->storePathCurveId(style), Zkad::eOk);
        ASSERT_EQ(imp->setStyleId(line), Zkad::eOk);
    }
    for (bool fix : {false, true}) {
        SCOPED_TRACE(fix ? "fixing" : "reporting");
        TevAuditInfo info(fix);
        ZkDbObjectPointer<TevbDbLabelCurve> label(broken, ZkDb::kForWrite);
        label->getImpForWrite()->audit(&info);
        EXPECT_EQ(info.numErrors(), 2);
        EXPECT_EQ(info.numFixes(), fix ? 2 : 0);
        EXPECT_EQ(label->getPathCurveId().isNull(), fix);
        EXPECT_EQ(label->getStyleId().isNull(), fix);
    }
    TevAuditInfo info(true);
    ZkDbObjectPointer<TevbDbLabelCurve> label(sound, ZkDb::kForWrite);
    label->getImpForWrite()->audit(&info);
    EXPECT_EQ(info.numErrors(), 0);
}

// The style's audit takes a plain block and a multi-view part definition alike as its label
// block (a style may draw either), so that a fixing audit keeps both; a label block that opens
// as neither (its block erased) is reported and, when fixing, cleared.
TEST_F(LabelCurveTest, StyleAuditKeepsABlockOrAPartDefinitionAsItsLabelBlock) {
    const ZkDbObjectId block = d.addBlock("LABEL_BLOCK");
    const ZkDbObjectId partDef = d.addToNamedObjects("LABEL_PART", new TevbDbMvPartStyle);
    const ZkDbObjectId erased = d.addBlock("ERASED_BLOCK");
    struct Case {
        const char* what;
        ZkDbObjectId labelBlock;
        int errors;
    } const cases[] = {
        {"a block", block, 0}, {"a part definition", partDef, 0}, {"an erased block", erased, 1}};
    for (const Case& c : cases) {
        for (bool fix : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ", reporting"));
            {
                ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
                ASSERT_EQ(s->setBlockId(c.labelBlock), Zkad::eOk);
            }
            if (c.errors > 0) {
                ZkDbObjectPointer<ZkDbBlockTableRecord> gone(c.labelBlock, ZkDb::kForWrite);
                ASSERT_TRUE(gone);
                ASSERT_EQ(gone->erase(), Zkad::eOk);
            }
            {
                TevAuditInfo info(fix);
                ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
                s->getImpForWrite()->audit(&info);
                EXPECT_EQ(info.numErrors(), c.errors);
                EXPECT_EQ(info.numFixes(), fix ? c.errors : 0);
                const bool cleared = fix && c.errors > 0;
                EXPECT_EQ(s->getBlockId(), cleared ? ZkDbObjectId() : c.labelBlock);
            }
            if (c.errors > 0) {
                // The block comes back for the next round.
                ZkDbObject* obj = nullptr;
                ASSERT_EQ(zkdbOpenObject(obj, c.labelBlock, ZkDb::kForWrite, true), Zkad::eOk);
                ASSERT_EQ(obj->erase(false), Zkad::eOk);
                obj->close();
            }
        }
    }
}

// The label body: a box centred at the origin with the label box's sizes.
TEST_F(LabelCurveTest, LabelBodyIsTheLabelBoxAboutTheOrigin) {
    {
        ZkDbObjectPointer<TevbDbLabelCurveStyle> s(style, ZkDb::kForWrite);
        s->setFlagBit0(0);
        s->setText("AB");
    }
    const ZkDbObjectId id = addLabel(line, {5});
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForRead);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(label->getLabelExtents(box), Zkad::eOk);
    Facetmodeler::Body body;
    ASSERT_EQ(label->getLabelBody(body), Zkad::eOk);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(body.extents(lo, hi));
    EXPECT_NEAR(hi.x - lo.x, box.getDirection1().length(), 1e-9);
    EXPECT_NEAR(hi.y - lo.y, box.getDirection2().length(), 1e-9);
    EXPECT_NEAR(hi.z - lo.z, 1.0, 1e-9);
    EXPECT_NEAR(lo.x + hi.x, 0.0, 1e-9);
    EXPECT_NEAR(lo.z + hi.z, 0.0, 1e-9);
}

// A label-curve style's margin and offset follow every conversion; a label curve's spacing (and
// its nodes' distances) follow only a conversion that carries a scale, its nodes' offsets every
// one, axis by axis; the rotations stay.
TEST(LabelCurveConversion, MarginOffsetAndNodeOffsetsFollowEveryConversionTheSpacingAScaledOne) {
    for (const bool hasScale : {true, false}) {
        SCOPED_TRACE(hasScale ? "with a scale" : "without a scale");
        TevbImpLabelCurveStyle style;
        ASSERT_EQ(style.setMargin(1.5), Zkad::eOk);
        ASSERT_EQ(style.setOffset(-2.0), Zkad::eOk);
        TevScaleData twice(2.0);
        twice.hasScale = hasScale;
        ASSERT_EQ(style.convertUnits(twice), Zkad::eOk);
        EXPECT_DOUBLE_EQ(style.getMargin(), 3.0);
        EXPECT_DOUBLE_EQ(style.getOffset(), -4.0);

        TevbImpLabelCurve curve;
        ASSERT_EQ(curve.setSpacing(5.0), Zkad::eOk);
        ASSERT_EQ(curve.addNode(4.0), Zkad::eOk);
        TevbLayoutCurveNode* node = curve.getNodeAt(0);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->setDirection(3, ZkGeVector3d(1, 2, 3)), Zkad::eOk);
        ASSERT_EQ(node->setRotation(3, 0.5), Zkad::eOk);
        TevScaleData axes;
        axes.scale = ZkGeScale3d(2.0, 3.0, 4.0);
        axes.hasScale = hasScale;
        ASSERT_EQ(curve.convertUnits(axes), Zkad::eOk);
        EXPECT_DOUBLE_EQ(curve.getSpacing(), hasScale ? 10.0 : 5.0);
        EXPECT_DOUBLE_EQ(curve.getNodeDistance(0), hasScale ? 8.0 : 4.0);
        EXPECT_TRUE(node->getDirection(3).isEqualTo(ZkGeVector3d(2, 6, 12)));
        EXPECT_TRUE(node->getDirection(0).isEqualTo(ZkGeVector3d(0, 0, 0)));
        EXPECT_DOUBLE_EQ(node->getRotation(3), 0.5);
    }
}

// A label curve made outside any drawing takes the default style of the drawing its defaults
// are set for, as a curve in that drawing does; with no drawing given it keeps none.
TEST(LabelCurveDefaults, ACurveInNoDrawingTakesTheDefaultStyleOfTheDrawingGiven) {
    TestDrawing d;
    ZkDbObjectId sized;
    auto* style = new TevbDbLabelCurveStyle;
    ASSERT_EQ(TevbDictLabelCurveStyle(d.get()).add("Sizes", style, sized), Zkad::eOk);
    style->close();
    const ZkDbObjectId standard = TevbDictLabelCurveStyle::getDefaultId(d.get());
    ASSERT_FALSE(standard.isNull());
    auto loose = std::make_unique<TevbDbLabelCurve>();
    ASSERT_EQ(tevSetDefaultsIfWritable(loose.get(), d.get()), Zkad::eOk);
    EXPECT_EQ(loose->getStyleId(), standard);
    auto alone = std::make_unique<TevbDbLabelCurve>();
    ASSERT_EQ(tevSetDefaultsIfWritable(alone.get(), nullptr), Zkad::eOk);
    EXPECT_TRUE(alone->getStyleId().isNull());
    // In the drawing: the same style.
    const ZkDbObjectId placed = d.appendToModelSpace(new TevbDbLabelCurve);
    ZkDbObjectPointer<TevbDbLabelCurve> open(placed, ZkDb::kForWrite);
    ASSERT_EQ(tevSetDefaultsIfWritable(open.object(), d.get()), Zkad::eOk);
    EXPECT_EQ(open->getStyleId(), standard);
}

// A curve of another drawing is refused (3) by a label curve in a drawing, which keeps its curve;
// a label curve in no drawing yet takes it, and is refused where it is appended (3): either way
// no label curve of this drawing follows the other drawing's curve.
TEST_F(LabelCurveTest, ACurveOfAnotherDrawingIsRefusedInTheDrawingAndAtTheAppend) {
    TestDrawing other(false);
    const ZkDbObjectId foreign =
        other.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 10, 0)));
    ASSERT_EQ(foreign.database(), other.get());
    const ZkDbObjectId placed = addLabel(line);
    {
        ZkDbObjectPointer<TevbDbLabelCurve> label(placed, ZkDb::kForWrite);
        EXPECT_EQ(label->setPathCurve(foreign), Zkad::eInvalidInput);
        EXPECT_EQ(label->getPathCurveId(), line);
        EXPECT_EQ(label->getImpForWrite()->storePathCurveId(foreign), Zkad::eInvalidInput);
        EXPECT_EQ(label->getPathCurveId(), line);
    }

    auto unplaced = std::make_unique<TevbDbLabelCurve>();
    ASSERT_EQ(unplaced->setStyleId(style), Zkad::eOk);
    ASSERT_EQ(unplaced->setPathCurve(foreign), Zkad::eOk) << "in no drawing yet";
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(d.db().modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    const Zkad::ErrorStatus es = space->appendZkDbEntity(id, unplaced.get());
    if (es == Zkad::eOk) unplaced.release()->close();
    ASSERT_EQ(es, Zkad::eInvalidInput);
    EXPECT_TRUE(id.isNull());
    ASSERT_EQ(unplaced->setPathCurve(line), Zkad::eOk);
    ASSERT_EQ(space->appendZkDbEntity(id, unplaced.get()), Zkad::eOk);
    unplaced.release()->close();
}

} // namespace schematic_labelcurve_test
