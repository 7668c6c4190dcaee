// Label gaps: a member's lines stop at the outlines of the labels laid on it.

#include "tessaly45/family/labelgaps.h"

#include "support/drawing.h"
#include "tessaly45/family/fakelabels.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/blockcrossings.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentstyle.h"
#include "tevbase/profile.h"
#include "tevbase/dependents.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/spline3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace family_labelgaps_test {

namespace {

// A run whose own split always fails.
class UnsplittableRun : public TevbDbSegment {
public:
    Zkad::ErrorStatus splitCurveAtPoints(const std::vector<ZkGePoint3d>&,
                                         std::vector<std::unique_ptr<ZkGeCurve3d>>&) override {
        return Zkad::eInvalidInput;
    }
};

ZkGeMatrix3d nodeAt(const ZkGePoint3d& origin) {
    return ZkGeMatrix3d::translation(origin.asVector());
}

// A run from (0,0,0) to (10,0,0) in a drawing, labels following it through the drawing's
// dependency service, answered by the fake (installed for the test, the old answers put back).
class LabelGapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tevbServiceState());
        previous = tevbLabelCurveAccess();
        tevbSetLabelCurveAccess(&fake);
        run = drawing.appendToModelSpace(new TevbDbSegment);
        block = drawing.addBlock("LABEL_RING");
        drawing.appendToBlock(block,
                              new ZkDbCircle(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 1.0));
    }
    void TearDown() override { tevbSetLabelCurveAccess(previous); }

    // A label curve following member: a text label 2 wide and 1 high centred on its node, or
    // the ring block of radius 1 when block is set.
    FakeLabel& addLabel(const ZkDbObjectId& member, const ZkGePoint3d& at, bool block = false) {
        const ZkDbObjectId id =
            drawing.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 1, 0)));
        EXPECT_EQ(tevbDrawingPart<TevDependencyService>(drawing.get())->addDependent(member, id),
                  Zkad::eOk);
        FakeLabel& label = fake.labels[id];
        if (block) label.style.blockId = this->block;
        label.box.set(ZkGePoint3d(-1, -0.5, 0), ZkGeVector3d(2, 0, 0), ZkGeVector3d(0, 1, 0),
                      ZkGeVector3d(0, 0, 0.5));
        label.nodes.push_back(nodeAt(at));
        return label;
    }

    // The pieces of the member's lines as (start x, end x) along the run.
    std::vector<std::pair<double, double>> cut(const ZkDbObjectId& member,
                                               Zkad::ErrorStatus expected = Zkad::eOk,
                                               TevDrawContext* context = nullptr,
                                               bool endGap = false) {
        ZkDbObjectPointer<ZkDbObject> object(member, ZkDb::kForWrite);
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        EXPECT_EQ(tevbCutCurvesAtLabels(context, object.object(), pieces, context != nullptr,
                                        endGap, false),
                  expected);
        EXPECT_FALSE(tevbServiceState()->visitingDependents);
        std::vector<std::pair<double, double>> out;
        for (const auto& piece : pieces) {
            ZkGePoint3d a, b;
            EXPECT_TRUE(piece->hasStartPoint(a) && piece->hasEndPoint(b));
            out.emplace_back(a.x, b.x);
        }
        return out;
    }

    std::vector<std::vector<ZkGePoint3d>> cutPoints(const std::vector<ZkGePoint3d>& points) {
        ZkDbObjectPointer<ZkDbObject> object(run, ZkDb::kForRead);
        std::vector<std::vector<ZkGePoint3d>> pieces;
        EXPECT_EQ(tevbCutPolylineAtLabels(nullptr, object.object(), points, pieces), Zkad::eOk);
        return pieces;
    }

    TestDrawing drawing;
    FakeLabelCurves fake;
    const TevbLabelCurveAccess* previous = nullptr;
    ZkDbObjectId run;
    ZkDbObjectId block;
};

using Pieces = std::vector<std::pair<double, double>>;

void expectPieces(const Pieces& got, const Pieces& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-9) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-9) << i;
    }
}

} // namespace

TEST_F(LabelGapsTest, AMemberWithoutDependentsIsLeftToItsCaller) {
    EXPECT_TRUE(cut(run, Zkad::eInvalidInput).empty());
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    EXPECT_EQ(tevbCutCurvesAtLabels(nullptr, nullptr, pieces, false, false, false),
              Zkad::eInvalidInput);
}

TEST_F(LabelGapsTest, WithoutLabelCurvesTheMemberComesBackWhole) {
    addLabel(run, ZkGePoint3d(5, 0, 0));
    tevbSetLabelCurveAccess(nullptr);
    expectPieces(cut(run), {{0, 10}});
}

// The line stops at the label's outline and the piece inside it is dropped; what is left is
// drawn when asked.
TEST_F(LabelGapsTest, TextAndBlockLabelsCutTheirOutlineOutOfTheLine) {
    for (bool blockLabel : {false, true}) {
        SCOPED_TRACE(blockLabel ? "block" : "text");
        fake.labels.clear();
        tevbDrawingPart<TevDependencyService>(drawing.get())->removeDependents(run);
        addLabel(run, ZkGePoint3d(5, 0, 0), blockLabel);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, drawing.get());
        expectPieces(cut(run, Zkad::eOk, &context), {{0, 4}, {6, 10}});
        EXPECT_EQ(recorder.primitives().size(), 2u);
    }
}

TEST_F(LabelGapsTest, LabelsThatCutNothingLeaveTheLineWhole) {
    struct Case {
        const char* name;
        bool block;
        void (*change)(FakeLabel&);
    } cases[] = {
        {"style bit 10: no gaps", false, [](FakeLabel& l) { l.style.noGaps = true; }},
        {"style bit 5: passed over", false, [](FakeLabel& l) { l.bit5 = true; }},
        {"no node", false, [](FakeLabel& l) { l.nodes.clear(); }},
        {"text beside the line", false, [](FakeLabel& l) { l.offset = ZkGeVector3d(0, 3, 0); }},
        {"block beside the line", true, [](FakeLabel& l) { l.offset = ZkGeVector3d(0, 3, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.labels.clear();
        tevbDrawingPart<TevDependencyService>(drawing.get())->removeDependents(run);
        c.change(addLabel(run, ZkGePoint3d(5, 0, 0), c.block));
        expectPieces(cut(run), {{0, 10}});
    }
}

// Seen from the front (view index 2), a text label masks the cube of its largest size (2)
// about its centre, whose outline then lies in the line's plane; its true box, which plan uses,
// lies beside the line.
TEST_F(LabelGapsTest, SeenFromTheSideATextLabelMasksACube) {
    FakeLabel& label = addLabel(run, ZkGePoint3d(5, 0, 0));
    label.box.set(ZkGePoint3d(-1, -0.5, 0.75), ZkGeVector3d(2, 0, 0), ZkGeVector3d(0, 0.2, 0),
                  ZkGeVector3d(0, 0, 0.5));
    ZkGiRecorder recorder;
    TevDrawContext front(&recorder, drawing.get(), ZkGeVector3d(0, -1, 0));
    expectPieces(cut(run, Zkad::eOk, &front), {{0, 4}, {6, 10}});
    TevDrawContext plan(&recorder, drawing.get(), ZkGeVector3d::kZAxis);
    expectPieces(cut(run, Zkad::eOk, &plan), {{0, 10}});
}

// Bits 9 and 11 measure the label against the member's width across the view (4 here): a label
// taller than that is passed over; with bit 11 one lower than that cuts only where its node is
// offset.
TEST_F(LabelGapsTest, LabelsAreMeasuredAgainstTheMembersWidth) {
    const ZkDbObjectId defId = drawing.add(new TevbDbProfileDef);
    const ZkDbObjectId styleId = drawing.add(new TevbDbSegmentStyle);
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(defId, ZkDb::kForWrite);
        TevProfile shape;
        ASSERT_EQ(shape.makeRectangle(4, 2), Zkad::eOk);
        ASSERT_EQ(def->setProfile(&shape), Zkad::eOk);
        ZkDbObjectPointer<TevbDbSegmentStyle> style(styleId, ZkDb::kForWrite);
        ASSERT_EQ(style->setProfileId(defId), Zkad::eOk);
        ZkDbObjectPointer<TevbDbSegment> member(run, ZkDb::kForWrite);
        ASSERT_EQ(member->setStyleId(styleId), Zkad::eOk);
    }
    struct Case {
        const char* name;
        bool bit9, bit11;
        double height;
        ZkGeVector3d offset;
        Pieces pieces;
    } cases[] = {
        {"bit 9, lower than wide", true, false, 1.0, {}, {{0, 4}, {6, 10}}},
        {"bit 9, taller than wide", true, false, 5.0, {}, {{0, 10}}},
        {"bit 11, taller than wide", false, true, 5.0, {0, 0.1, 0}, {{0, 10}}},
        {"bit 11, lower, not offset", false, true, 1.0, {}, {{0, 10}}},
        {"bit 11, lower, offset", false, true, 1.0, {0, 0.1, 0}, {{0, 4}, {6, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.labels.clear();
        tevbDrawingPart<TevDependencyService>(drawing.get())->removeDependents(run);
        FakeLabel& label = addLabel(run, ZkGePoint3d(5, 0, 0));
        label.style.fitsMemberWidth = c.bit9;
        label.style.fitsMemberWidthUnlessOffset = c.bit11;
        label.box.set(ZkGePoint3d(-1, -c.height / 2, 0), ZkGeVector3d(2, 0, 0),
                      ZkGeVector3d(0, c.height, 0), ZkGeVector3d(0, 0, 0.5));
        label.offset = c.offset;
        expectPieces(cut(run), c.pieces);
    }
}

// An arc run keeps arcs of its circle outside the label, each ending on the label's outline.
TEST_F(LabelGapsTest, AnArcRunIsCutIntoArcsOfItsCircle) {
    {
        ZkDbObjectPointer<TevbDbSegment> member(run, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
        ASSERT_EQ(member->getCurveSweep()->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    const double c = 10 * std::cos(M_PI / 4);
    addLabel(run, ZkGePoint3d(c, c, 0));
    ZkDbObjectPointer<ZkDbObject> object(run, ZkDb::kForRead);
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    ASSERT_EQ(tevbCutCurvesAtLabels(nullptr, object.object(), pieces, false, false, false),
              Zkad::eOk);
    ASSERT_EQ(pieces.size(), 2u);
    auto onOutline = [&](const ZkGePoint3d& p) {
        return std::fabs(std::fabs(p.x - c) - 1) < 1e-9 ||
               std::fabs(std::fabs(p.y - c) - 0.5) < 1e-9;
    };
    ZkGePoint3d ends[2][2];
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(pieces[i]->type(), ZkGe::kCircArc3d);
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*pieces[i]);
        EXPECT_NEAR(arc.radius(), 10.0, 1e-9);
        EXPECT_NEAR(arc.center().distanceTo(ZkGePoint3d::kOrigin), 0.0, 1e-9);
        ends[i][0] = arc.startPoint();
        ends[i][1] = arc.endPoint();
    }
    EXPECT_NEAR(ends[0][0].distanceTo(ZkGePoint3d(10, 0, 0)), 0.0, 1e-9);
    EXPECT_TRUE(onOutline(ends[0][1]));
    EXPECT_TRUE(onOutline(ends[1][0]));
    EXPECT_NEAR(ends[1][1].distanceTo(ZkGePoint3d(0, 10, 0)), 0.0, 1e-9);
}

// A split that fails must not make the member vanish: it is handed back whole. (A run's own
// split is the one the end-gap variant asks; outside it the run's whole path is cut.)
TEST_F(LabelGapsTest, AFailedSplitHandsBackTheWholeMember) {
    const ZkDbObjectId unsplittable = drawing.appendToModelSpace(new UnsplittableRun);
    addLabel(unsplittable, ZkGePoint3d(5, 0, 0));
    expectPieces(cut(unsplittable, Zkad::eOk, nullptr, true), {{0, 10}});
    // Outside the end-gap variant the whole path is cut as any member's.
    expectPieces(cut(unsplittable), {{0, 4}, {6, 10}});
}

// Two labels on one run, one of them near its end: each cuts its own gap.
TEST_F(LabelGapsTest, EveryLabelOnTheMemberCutsItsGap) {
    addLabel(run, ZkGePoint3d(3, 0, 0));
    addLabel(run, ZkGePoint3d(7.5, 0, 0), true);
    expectPieces(cut(run), {{0, 2}, {4, 6.5}, {8.5, 10}});
}

// A chain on a smooth path stands in the gaps as one polyline of its path seen from above (on
// the plane through the origin): a label laid at the chain's height is laid on that plane too,
// so the chain at height 3 is cut, into polylines on that plane.
TEST_F(LabelGapsTest, ASmoothChainIsCutAsThePolylineOfItsPathSeenAlongTheView) {
    ASSERT_TRUE(tevbFindMemberKind(TevbDbMultiSegment::desc()));
    tevResetCurrentView();
    auto* chain = new TevbDbMultiSegment;
    const std::vector<ZkGePoint3d> fit{{0, 0, 3}, {5, 0, 3}, {10, 0, 3}};
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(fit, ZkGeVector3d::kXAxis, ZkGeVector3d::kXAxis);
    ASSERT_EQ(chain->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    const ZkDbObjectId id = drawing.appendToModelSpace(chain);
    addLabel(id, ZkGePoint3d(5, 0, 3));

    ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    ASSERT_EQ(tevbCutCurvesAtLabels(nullptr, object.object(), pieces, false, false, false),
              Zkad::eOk);
    const Pieces want{{0, 4}, {6, 10}};
    ASSERT_EQ(pieces.size(), want.size());
    for (size_t k = 0; k < pieces.size(); ++k) {
        ASSERT_EQ(pieces[k]->type(), ZkGe::kNurbCurve3d);
        const auto& poly = static_cast<const ZkGeNurbCurve3d&>(*pieces[k]);
        EXPECT_EQ(poly.degree(), 1);
        const ZkGePoint3d a = poly.controlPoints().front(), b = poly.controlPoints().back();
        EXPECT_NEAR(a.x, want[k].first, 1e-6) << k;
        EXPECT_NEAR(b.x, want[k].second, 1e-6) << k;
        EXPECT_NEAR(a.z, 0.0, 1e-9);
        EXPECT_NEAR(b.z, 0.0, 1e-9);
    }
}

TEST_F(LabelGapsTest, APointListIsCutIntoThePointListsOutsideTheLabels) {
    addLabel(run, ZkGePoint3d(5, 0, 0));
    addLabel(run, ZkGePoint3d(8, 0, 0), true);
    // The vertex at 5 lies inside the text label and goes with the piece inside it.
    const std::vector<std::vector<ZkGePoint3d>> pieces =
        cutPoints({ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 0, 0), ZkGePoint3d(10, 0, 0)});
    const std::vector<std::vector<ZkGePoint3d>> want = {
        {ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0)},
        {ZkGePoint3d(6, 0, 0), ZkGePoint3d(7, 0, 0)},
        {ZkGePoint3d(9, 0, 0), ZkGePoint3d(10, 0, 0)},
    };
    ASSERT_EQ(pieces.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(pieces[i].size(), want[i].size()) << i;
        for (size_t k = 0; k < want[i].size(); ++k)
            EXPECT_NEAR(pieces[i][k].distanceTo(want[i][k]), 0.0, 1e-9) << i << "," << k;
    }
    // Without labels on it the list comes back as it was.
    fake.labels.clear();
    const std::vector<ZkGePoint3d> whole{ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)};
    EXPECT_EQ(cutPoints(whole), std::vector<std::vector<ZkGePoint3d>>{whole});
}

TEST(TevbCurveCrossingsWithBlock, GivesTheOutermostCrossingsAndTheMiddleInTheWorld) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("RING");
    drawing.appendToBlock(block, new ZkDbCircle(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 1.0));
    const ZkGeMatrix3d placement = ZkGeMatrix3d::translation(ZkGeVector3d(5, 0, 0));
    std::vector<ZkGePoint3d> crossings;
    ZkGePoint3d middle;
    ZkDbLine through(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, &through, &block, placement, nullptr,
                                          ZkGeScale3d(2.0)),
              Zkad::eOk);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_NEAR(crossings[0].distanceTo(ZkGePoint3d(3, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(crossings[1].distanceTo(ZkGePoint3d(7, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(middle.distanceTo(ZkGePoint3d(5, 0, 0)), 0.0, 1e-9);

    // Crossing once: the point twice, and 3.
    crossings.clear();
    ZkDbLine once(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 0, 0));
    EXPECT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, &once, &block, placement, nullptr,
                                          ZkGeScale3d(2.0)),
              Zkad::eInvalidInput);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_TRUE(crossings[0].isEqualTo(crossings[1]));

    // Missing, or a scale that cannot be undone.
    crossings.clear();
    ZkDbLine away(ZkGePoint3d(0, 5, 0), ZkGePoint3d(10, 5, 0));
    EXPECT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, &away, &block, placement, nullptr,
                                          ZkGeScale3d(1.0)),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, &through, &block, placement, nullptr,
                                          ZkGeScale3d(0.0, 1.0, 1.0)),
              Zkad::eInvalidInput);
    EXPECT_EQ(tevbCurveCrossingsWithBlock(crossings, middle, nullptr, &block, placement, nullptr,
                                          ZkGeScale3d(1.0)),
              Zkad::eInvalidInput);
    EXPECT_TRUE(crossings.empty());
}

TEST(TevbProfileSizeAcrossView, AMemberWithoutAStyleHasNoSize) {
    double size = 7.0;
    EXPECT_EQ(tevbProfileSizeAcrossView(nullptr, ZkGeVector3d::kZAxis, size), Zkad::eInvalidInput);
    EXPECT_EQ(size, 0.0);
    TevbDbSegment run;
    size = 7.0;
    EXPECT_EQ(tevbProfileSizeAcrossView(&run, ZkGeVector3d::kZAxis, size), Zkad::eInvalidInput);
    EXPECT_EQ(size, 0.0);
}

// A 4 x 2 profile shows its width from above and its height from the side; a circular one its
// diameter from anywhere.
TEST(TevbProfileSizeAcrossView, WidthFromAboveHeightFromTheSideDiameterAlways) {
    TestDrawing d;
    const ZkDbObjectId defId = d.add(new TevbDbProfileDef);
    const ZkDbObjectId styleId = d.add(new TevbDbSegmentStyle);
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(defId, ZkDb::kForWrite);
        TevProfile shape;
        ASSERT_EQ(shape.makeRectangle(4, 2), Zkad::eOk);
        ASSERT_EQ(def->setProfile(&shape), Zkad::eOk);
        ZkDbObjectPointer<TevbDbSegmentStyle> style(styleId, ZkDb::kForWrite);
        ASSERT_EQ(style->setProfileId(defId), Zkad::eOk);
    }
    const ZkDbObjectId runId = d.appendToModelSpace(new TevbDbSegment);
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setStyleId(styleId), Zkad::eOk);
    }
    struct Case {
        int32_t shapeType;
        ZkGeVector3d view;
        double size;
    } cases[] = {
        {0, ZkGeVector3d::kZAxis, 4.0},
        {0, ZkGeVector3d(0, -1, 0), 2.0},
        {1, ZkGeVector3d(0, -1, 0), 4.0},
    };
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<TevbDbProfileDef> def(defId, ZkDb::kForWrite);
            ASSERT_EQ(def->setShapeType(c.shapeType), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
        double size = 0.0;
        ASSERT_EQ(tevbProfileSizeAcrossView(run.object(), c.view, size), Zkad::eOk);
        EXPECT_NEAR(size, c.size, 1e-9) << c.shapeType << " " << c.view.y;
    }
}

// Seen along no axis a label is laid in the drawing's user coordinate system: in world
// coordinates the text label's cube stands about its node and its section through the node's
// plane cuts the run; with the UCS's origin 0.75 below the world's, the label is laid 0.75 above
// its node, off the run, and cuts nothing.
TEST_F(LabelGapsTest, SeenAlongNoAxisALabelIsLaidInTheDrawingsUcs) {
    addLabel(run, ZkGePoint3d(5, 0, 0));
    ZkGiRecorder recorder;
    TevDrawContext oblique(&recorder, drawing.get(), ZkGeVector3d(1, 1, 1).normal());
    expectPieces(cut(run, Zkad::eOk, &oblique), {{0, 4}, {6, 10}});
    ASSERT_EQ(drawing.get()->setUcs(ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, -0.75))),
              Zkad::eOk);
    expectPieces(cut(run, Zkad::eOk, &oblique), {{0, 10}});
    // A view along an axis keeps the axis frame whatever the UCS.
    TevDrawContext plan(&recorder, drawing.get(), ZkGeVector3d::kZAxis);
    expectPieces(cut(run, Zkad::eOk, &plan), {{0, 4}, {6, 10}});
}

// A text label as the label curve measures it lies flat on its node, its box given a depth of
// 1 above it. Seen along no axis the cube of its largest size (the width, 3) about the box's
// centre, half a unit above the node, reaches the node's plane: the run is cut for the cube's
// width about the node, not run through the text. A box lifted further than half the cube
// above the node masks nothing.
TEST_F(LabelGapsTest, SeenAlongNoAxisATextLabelCutsItsCubeAboutItsNode) {
    FakeLabel& label = addLabel(run, ZkGePoint3d(5, 0, 0));
    ZkGiRecorder recorder;
    TevDrawContext oblique(&recorder, drawing.get(), ZkGeVector3d(-1, -1, 1).normal());
    struct Case {
        double base; // the box's lowest Z above the node
        Pieces want;
    };
    const Case cases[] = {{0.0, {{0, 3.5}, {6.5, 10}}}, {1.2, {{0, 10}}}};
    for (const Case& c : cases) {
        label.box.set(ZkGePoint3d(-1.5, -0.4, c.base), ZkGeVector3d(3, 0, 0),
                      ZkGeVector3d(0, 0.8, 0), ZkGeVector3d(0, 0, 1));
        expectPieces(cut(run, Zkad::eOk, &oblique), c.want);
    }
}

} // namespace family_labelgaps_test
