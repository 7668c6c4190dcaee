// The generic multi-segment display representations: the per-draw data, refused begins, the
// hook order per draw mode, open-connector markers, flow arrows, grips and the 1-line centre
// lines clipped at the end symbols.

#include "tessaly45/graph/graphfixture.h"
#include "support/carried.h"
#include "support/drawone.h"
#include "support/placements.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegmentdisp.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/base/drawingdata.h"
#include "tevbase/dependents.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace flex_multisegmentdisp_test {

namespace {

const ZkGeVector3d kOblique(1.0, -1.0, 1.0);

// Records the hooks the draw driver calls, in order.
class HookRecorder : public TevbDbDispRepMultiSegment1Line {
public:
    std::vector<std::string> calls;
    void drawCustomSegmentBlocks(TevbDispRepTDataMultiSegment*) override {
        calls.push_back("blocks");
    }
    void drawFlaggedSegments(TevbDispRepTDataMultiSegment*) override { calls.push_back("flagged"); }
    void drawSegments(TevbDispRepTDataMultiSegment*) override { calls.push_back("segments"); }
    void drawHatch(TevbDispRepTDataMultiSegment*) override { calls.push_back("hatch"); }
    void drawOutline(TevbDispRepTDataMultiSegment*) override { calls.push_back("outline"); }
    void drawPattern(TevbDispRepTDataMultiSegment*) override { calls.push_back("pattern"); }
    void drawOpenConnectorMarkers(TevbDispRepTDataMultiSegment*) override {
        calls.push_back("markers");
    }
    void drawFlowArrows(TevbDispRepTDataMultiSegment*) override { calls.push_back("arrows"); }
};

// The 1-line kind without its outline hook: only the centre lines.
class CentreLinesOnly : public TevbDbDispRepMultiSegment1Line {
public:
    void drawOutline(TevbDispRepTDataMultiSegment*) override {}
};

// The 2-line kind with its outline counted instead of drawn.
class SegmentBodies : public TevbDbDispRepMultiSegment2Line {
public:
    int outlines = 0;
    void drawOutline(TevbDispRepTDataMultiSegment*) override { ++outlines; }
};

class MultiSegmentDisplayTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        tevDisplayConfigId(db.get(), true);
    }
    void TearDown() override {
        if (TevbServiceState* state = tevbServiceState()) state->drawModeOverride = false;
        GraphDrawingTest::TearDown();
    }

    // A flexible duct: a line of 60 along X, a quarter arc of radius 20 turning to +Y, a line
    // of 40 along Y; round profiles of radius 5; flow 1 unless told otherwise; placed by the
    // transform given.
    ZkDbObjectId addFlex(int32_t flow = 1, const ZkGeVector3d& offset = ZkGeVector3d(),
                         const ZkGeMatrix3d& place = ZkGeMatrix3d()) {
        auto* flex = new TevbDbDuctFlex;
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0) + offset,
                                                         ZkGePoint3d(60, 0, 0) + offset));
        curves.push_back(
            std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(60, 20, 0) + offset, ZkGeVector3d::kZAxis,
                                            ZkGeVector3d(0, -1, 0), 20.0, 0.0, M_PI / 2));
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(80, 20, 0) + offset,
                                                         ZkGePoint3d(80, 60, 0) + offset));
        const ZkGeVector3d normal = place * ZkGeVector3d::kZAxis;
        for (int32_t i = 0; i < 3; ++i) {
            curves[i]->transformBy(place);
            EXPECT_EQ(flex->setSegmentCurve(curves[i], normal, i), Zkad::eOk);
            auto p = std::make_unique<TevProfile>();
            EXPECT_EQ(p->makeCircle(5.0), Zkad::eOk);
            EXPECT_EQ(flex->getImpForWrite()->setStartProfile(std::move(p), i), Zkad::eOk);
        }
        EXPECT_EQ(flex->updateJointCuts(), Zkad::eOk);
        // Both chain ends are connection ends.
        flex->getImpForWrite()->getSegment(0)->setStartConnection(true);
        flex->getImpForWrite()->getSegment(2)->setEndConnection(true);
        flex->syncConnectionComponents(styleId, 0);
        flex->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(styleId);
        if (TevbConnectionComponentMember* c = flex->getImpForWrite()->findConnectionComponent(1))
            c->setFlowDirection(flow);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        return id;
    }

    // A flexible duct as addFlex makes it, along the world curves given.
    ZkDbObjectId addFlexAlong(std::vector<std::unique_ptr<ZkGeCurve3d>> curves) {
        auto* flex = new TevbDbDuctFlex;
        for (int32_t i = 0; i < static_cast<int32_t>(curves.size()); ++i) {
            EXPECT_EQ(flex->setSegmentCurve(curves[size_t(i)], ZkGeVector3d::kZAxis, i), Zkad::eOk);
            auto p = std::make_unique<TevProfile>();
            EXPECT_EQ(p->makeCircle(5.0), Zkad::eOk);
            EXPECT_EQ(flex->getImpForWrite()->setStartProfile(std::move(p), i), Zkad::eOk);
        }
        EXPECT_EQ(flex->updateJointCuts(), Zkad::eOk);
        const int32_t last = static_cast<int32_t>(curves.size()) - 1;
        flex->getImpForWrite()->getSegment(0)->setStartConnection(true);
        flex->getImpForWrite()->getSegment(last)->setEndConnection(true);
        flex->syncConnectionComponents(styleId, 0);
        flex->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(styleId);
        if (TevbConnectionComponentMember* c = flex->getImpForWrite()->findConnectionComponent(1))
            c->setFlowDirection(1);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        return id;
    }
    // Draws the member through a representation of the drawing: the begin's answer.
    Zkad::ErrorStatus draw(ZkRxClass* repClass, const ZkDbObjectId& id, const ZkGeVector3d& view,
                           TevDrawContextClass cls = TevDrawContextClass::kViewportDraw) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db.get(), repClass, true),
                                            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        return drawWith(rep.object(), id, view, cls);
    }
    Zkad::ErrorStatus drawWith(TevDbDispRep* rep, const ZkDbObjectId& id, const ZkGeVector3d& view,
                               TevDrawContextClass cls = TevDrawContextClass::kViewportDraw,
                               bool reduced = false, bool proxy = false) {
        recorder.clear();
        OneDraw draw(recorder, db.get(),
                     DrawOptions().view(view).drawClass(cls).reduced(reduced).proxy(proxy));
        TevbDispRepTDataMultiSegment data;
        const Zkad::ErrorStatus es = draw.representation(rep, id, data, [&] {
            last = Seen{data.orientation, data.drawMode, data.viewIndex, data.usePlanGraphics};
        });
        EXPECT_TRUE(draw.opened());
        EXPECT_EQ(draw.context().componentDepth(), 0u);
        EXPECT_EQ(data.style, nullptr);
        EXPECT_EQ(data.systemDefinition, nullptr);
        EXPECT_EQ(data.displayProps, nullptr);
        return es;
    }

    // A straight piece of a chain: a round profile of radius 5 unless told otherwise.
    struct Piece {
        ZkGePoint3d from, to;
        bool profile = true;
        bool flagged = false;
    };
    // A flexible duct of straight pieces in the drawing, its pieces united or only combined.
    ZkDbObjectId addPieces(const std::vector<Piece>& pieces, bool solidUnion = true) {
        auto* flex = new TevbDbDuctFlex;
        TevbImpMultiSegment* imp = flex->getImpForWrite();
        for (size_t i = 0; i < pieces.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> line =
                std::make_unique<ZkGeLineSeg3d>(pieces[i].from, pieces[i].to);
            EXPECT_EQ(flex->setSegmentCurve(line, ZkGeVector3d::kZAxis, int32_t(i)), Zkad::eOk);
            if (!pieces[i].profile) continue;
            auto p = std::make_unique<TevProfile>();
            EXPECT_EQ(p->makeCircle(5.0), Zkad::eOk);
            EXPECT_EQ(imp->setStartProfile(std::move(p), int32_t(i)), Zkad::eOk);
        }
        EXPECT_EQ(flex->updateJointCuts(), Zkad::eOk);
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].flagged) {
                imp->getSegment(int32_t(i))->setFlagBit3(true);
                imp->setHasFlaggedSegments(true);
            }
        EXPECT_EQ(imp->setSolidUnion(solidUnion), Zkad::eOk);
        imp->TevbImpBuildingServiceMember::setStyleId(styleId);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, flex), Zkad::eOk);
        flex->close();
        return id;
    }

    // The 2-line kind's segment bodies of a kind and offset seen from above (the recorder holds
    // what was drawn, rep.outlines how often the outline was).
    void drawBodies(SegmentBodies& rep, const ZkDbObjectId& id, int kind, double offset) {
        recorder.clear();
        rep.outlines = 0;
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        ASSERT_TRUE(entity);
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        TevbDispRepTDataMultiSegment data;
        data.entity = entity.object();
        ASSERT_EQ(tevBeginDisplayRep(&rep, &ctx, &data), Zkad::eOk);
        rep.drawSegmentBodies(&data, kind, offset);
        tevEndDisplayRep(&rep, &ctx, &data);
    }

    // The line pieces drawn, each as its two ends.
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> drawnPieces() const {
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> out;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            for (size_t i = 0; i + 1 < points.size(); ++i)
                out.emplace_back(points[i], points[i + 1]);
        }
        return out;
    }

    std::vector<std::vector<ZkGePoint3d>> triangles() const {
        std::vector<std::vector<ZkGePoint3d>> out;
        for (const ZkGiPrimitive& p : recorder.primitives())
            if (p.kind == ZkGiPrimitiveKind::kPolygon && p.points.size() == 3)
                out.push_back(p.worldPoints());
        return out;
    }

    ZkGiRecorder recorder;
    struct Seen {
        int orientation = -1, drawMode = -1, viewIndex = -1;
        bool cached = false;
    } last;
};

} // namespace

// The per-draw data across views and contexts: a flat member seen from above lies with its
// normal along the view and uses its cached graphics; seen from the side 2; along its start 1;
// obliquely 3. Explode streams are draw mode 2, proxy streams 1, the override 3.
TEST_F(MultiSegmentDisplayTest, BeginFillsTheDrawDataForEachViewAndContext) {
    const ZkDbObjectId flex = addFlex();
    struct Case {
        const char* name;
        ZkGeVector3d view;
        TevDrawContextClass cls;
        bool proxy;
        int orientation, drawMode, viewIndex;
        bool cached;
    } cases[] = {
        {"top", ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw, false, 0, 0, 0, true},
        {"bottom", -ZkGeVector3d::kZAxis, TevDrawContextClass::kViewportDraw, false, 0, 0, 1,
         false},
        {"front", -ZkGeVector3d::kYAxis, TevDrawContextClass::kViewportDraw, false, 2, 0, 2, false},
        {"along the start", ZkGeVector3d::kXAxis, TevDrawContextClass::kViewportDraw, false, 1, 0,
         5, false},
        {"oblique", kOblique, TevDrawContextClass::kViewportDraw, false, 3, 0, 6, false},
        {"explode", ZkGeVector3d::kZAxis, TevDrawContextClass::kExplode, false, 0, 2, 0, true},
        {"proxy", ZkGeVector3d::kZAxis, TevDrawContextClass::kStream, true, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepMultiSegment2Line::desc(), true),
            ZkDb::kForRead);
        ASSERT_EQ(drawWith(rep.object(), flex, c.view, c.cls, false, c.proxy), Zkad::eOk);
        EXPECT_EQ(last.orientation, c.orientation);
        EXPECT_EQ(last.drawMode, c.drawMode);
        EXPECT_EQ(last.viewIndex, c.viewIndex);
        EXPECT_EQ(last.cached, c.cached);
    }
    tevbServiceState()->drawModeOverride = true;
    ASSERT_EQ(draw(TevbDbDispRepMultiSegment2Line::desc(), flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(last.drawMode, 3);
    EXPECT_FALSE(last.cached);
}

// 3 for a style that does not open; 151 for a context with no graphics back end and for a
// drawing whose open has not completed. A refused begin leaves nothing open: the style opens
// for write afterwards.
TEST_F(MultiSegmentDisplayTest, RefusedBeginsLeaveNothingOpen) {
    const ZkDbObjectId flex = addFlex();
    services->getDatabaseData(db.get())->openProcessed = false;
    EXPECT_EQ(draw(TevbDbDispRepMultiSegment1Line::desc(), flex, ZkGeVector3d::kZAxis),
              Zkad::eIndexOutOfRange);
    EXPECT_TRUE(recorder.primitives().empty());
    services->getDatabaseData(db.get())->openProcessed = true;
    {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepMultiSegment1Line::desc(), true),
            ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbEntity> entity(flex, ZkDb::kForRead);
        TevDrawContext ctx(nullptr, db.get(), ZkGeVector3d::kZAxis);
        TevbDispRepTDataMultiSegment data;
        data.entity = entity.object();
        EXPECT_EQ(tevBeginDisplayRep(rep.object(), &ctx, &data), Zkad::eIndexOutOfRange);
        EXPECT_EQ(data.style, nullptr);
        EXPECT_EQ(data.systemDefinition, nullptr);
        tevEndDisplayRep(rep.object(), &ctx, &data);
    }
    ZkDbObject* open = nullptr;
    ASSERT_EQ(zkdbOpenObject(open, styleId, ZkDb::kForWrite), Zkad::eOk);
    open->close();

    // A style that no longer opens.
    {
        ZkDbObjectId gone;
        auto* made = new TevbDbDuctFlexStyle;
        ASSERT_EQ(TevbDictDuctFlexStyle(db.get()).add("GONE", made, gone), Zkad::eOk);
        made->close();
        ZkDbObjectPointer<ZkDbObject> style(gone, ZkDb::kForWrite);
        ZkDbObjectPointer<TevbDbMultiSegment> member(flex, ZkDb::kForWrite);
        member->getImpForWrite()->TevbImpBuildingServiceMember::setStyleId(gone);
        ASSERT_EQ(style->erase(), Zkad::eOk);
    }
    EXPECT_EQ(draw(TevbDbDispRepMultiSegment1Line::desc(), flex, ZkGeVector3d::kZAxis),
              Zkad::eInvalidInput);
    EXPECT_TRUE(recorder.primitives().empty());
}

// The hooks in their fixed order: draw type 1 stops after the pattern, the override drops the
// outline, an explode draws no arrows, reduced detail no markers or arrows.
TEST_F(MultiSegmentDisplayTest, HooksRunInOrderPerDrawMode) {
    ASSERT_EQ(tevbSetSettingsBit14(db.get(), true, false), Zkad::eOk);
    const ZkDbObjectId flex = addFlex();
    const std::vector<std::string> head = {"blocks", "flagged", "segments", "hatch"};
    auto with = [&head](std::vector<std::string> tail) {
        std::vector<std::string> all = head;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        const char* name;
        TevDrawContextClass cls;
        bool proxy, reduced, override_;
        std::vector<std::string> calls;
    } cases[] = {
        {"normal", TevDrawContextClass::kViewportDraw, false, false, false,
         with({"outline", "pattern", "markers", "arrows"})},
        {"draw type 1", TevDrawContextClass::kStream, true, false, false,
         with({"outline", "pattern"})},
        {"explode", TevDrawContextClass::kExplode, false, false, false,
         with({"outline", "pattern", "markers"})},
        {"override", TevDrawContextClass::kViewportDraw, false, false, true,
         with({"pattern", "markers", "arrows"})},
        {"reduced", TevDrawContextClass::kViewportDraw, false, true, false,
         with({"outline", "pattern"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tevbServiceState()->drawModeOverride = c.override_;
        HookRecorder rep;
        ASSERT_EQ(drawWith(&rep, flex, ZkGeVector3d::kZAxis, c.cls, c.reduced, c.proxy), Zkad::eOk);
        EXPECT_EQ(rep.calls, c.calls);
    }
    // A plain display drops the markers, not the arrows.
    tevbServiceState()->drawModeOverride = false;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> member(flex, ZkDb::kForWrite);
        member->getImpForWrite()->setPlainDisplay(true);
    }
    HookRecorder rep;
    ASSERT_EQ(drawWith(&rep, flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(rep.calls, with({"outline", "pattern", "arrows"}));
}

// Arrows: a quarter of the annotation scale (the display scale set apart), one per segment at
// least three sizes long, pointing along the flow and turned by flow 2; none without flow.
TEST_F(MultiSegmentDisplayTest, FlowArrowsSkipShortSegmentsAndTurnWithTheFlow) {
    ASSERT_EQ(db->setAnnotationScale(40.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(db.get(), 8.0), Zkad::eOk);
    ASSERT_EQ(tevbSetSettingsBit14(db.get(), true, false), Zkad::eOk);
    struct Case {
        int32_t flow;
        size_t count;
        ZkGePoint3d firstTip;
    } cases[] = {{1, 3, {35, 0, 0}}, {2, 3, {25, 0, 0}}, {0, 0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flow);
        const ZkDbObjectId flex = addFlex(c.flow);
        ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        const auto got = triangles();
        ASSERT_EQ(got.size(), c.count);
        if (c.count == 0) continue;
        // Size k = 10: base k across the path, the tip k/2 ahead of the middle.
        EXPECT_TRUE(got[0][2].isEqualTo(c.firstTip)) << got[0][2].x;
        EXPECT_NEAR(got[0][0].distanceTo(got[0][1]), 10.0, 1e-9);
    }
    // An annotation scale of 300 makes every arrow 75: no segment is 225 long (a display scale
    // of 60 would let the 60 long line have one).
    ASSERT_EQ(db->setAnnotationScale(300.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(db.get(), 60.0), Zkad::eOk);
    const ZkDbObjectId flex = addFlex(1);
    ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(triangles().empty());
}

// The arrows stand in the chain's own plane: placed anywhere (in a wall's plane, turned about a
// slanted axis, far from the origin), the duct draws the arrows of the canonical duct carried by
// the placement, seen along the carried view.
TEST_F(MultiSegmentDisplayTest, FlowArrowsAreTheCanonicalArrowsCarriedWhereverPlaced) {
    ASSERT_EQ(db->setAnnotationScale(40.0), Zkad::eOk);
    ASSERT_EQ(tevbSetSettingsBit14(db.get(), true, false), Zkad::eOk);
    ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), addFlex(1), ZkGeVector3d::kZAxis),
              Zkad::eOk);
    const auto canonical = triangles();
    // One arrow on each of the three segments, its base of 10 across the path.
    ASSERT_EQ(canonical.size(), 3u);
    for (const auto& t : canonical)
        ASSERT_NEAR(t[0].distanceTo(t[1]), 10.0, 1e-9);
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        const ZkDbObjectId flex = addFlex(1, ZkGeVector3d(), p.xform);
        ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, p.xform * ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        const auto got = triangles();
        ASSERT_EQ(got.size(), canonical.size());
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t k = 0; k < 3; ++k) {
                const ZkGePoint3d want = p.xform * canonical[i][k];
                EXPECT_NEAR(got[i][k].distanceTo(want), 0.0, 1e-6)
                    << "arrow " << i << " corner " << k << ": (" << got[i][k].x << ","
                    << got[i][k].y << "," << got[i][k].z << ") where (" << want.x << "," << want.y
                    << "," << want.z << ")";
            }
    }
}

// Markers only at the connectors nothing is joined to, only when the drawing shows them.
TEST_F(MultiSegmentDisplayTest, MarkersOnlyAtOpenConnectors) {
    const ZkDbObjectId flex = addFlex();
    // Marker circles (red arcs) about each chain end.
    auto markersAt = [this](const ZkGePoint3d& p) {
        int n = 0;
        for (const ZkGiPrimitive& q : recorder.primitives())
            n += q.kind == ZkGiPrimitiveKind::kCircularArc && q.traits.color == 1 &&
                 q.worldCenter().isEqualTo(p);
        return n;
    };
    const ZkGePoint3d start(0, 0, 0), end(80, 60, 0);
    ASSERT_EQ(tevbSetShowBrokenConnectionMarkers(db.get(), false), Zkad::eOk);
    ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(markersAt(start) + markersAt(end), 0);
    ASSERT_EQ(tevbSetShowBrokenConnectionMarkers(db.get(), true), Zkad::eOk);
    ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_GT(markersAt(start), 0);
    EXPECT_GT(markersAt(end), 0);
    // Joined at its start: the marker there goes.
    const ZkDbObjectId other = addMember({{-10, 0, 0}, {0, 0, 0}});
    {
        ZkDbObjectPointer<TevbDbMultiSegment> member(flex, ZkDb::kForWrite);
        ASSERT_EQ(member->setStartConnection(other, 2), Zkad::eOk);
    }
    ASSERT_EQ(draw(TevbDbDispRepMultiSegmentPlan::desc(), flex, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(markersAt(start), 0);
    EXPECT_GT(markersAt(end), 0);
}

// Grips are the vertices with the arc middle; a zero offset answers 157 and moves nothing;
// dragging an arc's start grip moves only the start, the arc still passing just inside its end.
TEST_F(MultiSegmentDisplayTest, GripsMoveVerticesAndArcsKeepTheirOtherEnd) {
    const ZkDbObjectId flex = addFlex();
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepMultiSegmentPlan::desc(), true),
        ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbMultiSegment> member(flex, ZkDb::kForWrite);
    std::vector<ZkGePoint3d> grips;
    ASSERT_EQ(rep->getGripPoints(member.object(), grips), Zkad::eOk);
    // Line start, line end = arc start, arc middle, arc end = line start, line end.
    ASSERT_GE(grips.size(), 5u);
    std::vector<ZkGePoint3d> snaps;
    EXPECT_EQ(rep->getOsnapPoints(member.object(), 4, snaps), Zkad::eOk);
    EXPECT_EQ(snaps.size(), 4u);
    snaps.clear();
    EXPECT_EQ(rep->getOsnapPoints(member.object(), 1, snaps), Zkad::eOk);
    EXPECT_TRUE(snaps.empty());

    const std::unique_ptr<ZkGeCurve3d> arcBefore = member->getImpForRead()->getSegmentGeCurve(1);
    ASSERT_TRUE(arcBefore);
    const ZkGePoint3d arcEnd = arcBefore->evalPoint(arcBefore->interval().upperBound());
    EXPECT_EQ(rep->moveGripPointsAt(member.object(), {1}, ZkGeVector3d()),
              Zkad::eDegenerateGeometry);
    std::unique_ptr<ZkGeCurve3d> same = member->getImpForRead()->getSegmentGeCurve(1);
    EXPECT_TRUE(same->evalPoint(same->interval().lowerBound()).isEqualTo(ZkGePoint3d(60, 0, 0)));

    // Index 1 is the line's end; index 2 the arc's start (the same point): both move.
    ASSERT_EQ(rep->moveGripPointsAt(member.object(), {2}, ZkGeVector3d(0, -5, 0)), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> arc = member->getImpForRead()->getSegmentGeCurve(1);
    std::unique_ptr<ZkGeCurve3d> line = member->getImpForRead()->getSegmentGeCurve(0);
    ASSERT_TRUE(arc && line);
    EXPECT_TRUE(arc->evalPoint(arc->interval().lowerBound()).isEqualTo(ZkGePoint3d(60, -5, 0)));
    EXPECT_TRUE(arc->evalPoint(arc->interval().upperBound()).isEqualTo(arcEnd));
    EXPECT_TRUE(line->evalPoint(line->interval().upperBound()).isEqualTo(ZkGePoint3d(60, -5, 0)));
    EXPECT_TRUE(line->evalPoint(line->interval().lowerBound()).isEqualTo(ZkGePoint3d(0, 0, 0)));
    // No multi-segment member: stretch points and snaps are refused.
    std::vector<ZkGePoint3d> none;
    EXPECT_EQ(rep->getStretchPoints(nullptr, none), Zkad::eInvalidInput);
}

// After a grip move (drawn first, so that it has made what it keeps) a member draws the path
// views of, and has the body of, a member built along its moved pieces: what it kept goes with
// the move, and its joints are cut again at its close as a fresh member's are. Its box holds
// that body. (The box itself is not the fresh member's: a fresh member is placed along its
// first piece and its box is made in that frame, while the moved one keeps its placement.)
TEST_F(MultiSegmentDisplayTest, AfterAGripMoveTheMemberIsTheOneBuiltAlongItsMovedPieces) {
    struct Case {
        const char* name;
        std::vector<int> grips;
        ZkGeVector3d offset;
    };
    const Case cases[] = {
        {"the joint of the line and the arc", {1, 2}, {0, -5, 0}},
        {"the arc's middle", {3}, {2, 3, 0}},
        {"the joint of the arc and the last line, lifted", {4, 5}, {6, 0, 7}},
    };
    ZkRxClass* kinds[] = {
        TevbDbDispRepMultiSegmentPlan::desc(), TevbDbDispRepMultiSegment1Line::desc(),
        TevbDbDispRepMultiSegment2Line::desc(), TevbDbDispRepMultiSegmentModel::desc()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId moved = addFlex();
        for (ZkRxClass* kind : kinds)
            ASSERT_EQ(draw(kind, moved, ZkGeVector3d::kZAxis), Zkad::eOk);
        const Answer bodyBefore = bodyOf(db.get(), moved, 0);
        ASSERT_FALSE(bodyBefore.volume.empty());
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        {
            ZkDbObjectPointer<TevDbDispRep> rep(
                tevRepresentationObjectId(db.get(), TevbDbDispRepMultiSegmentPlan::desc(), true),
                ZkDb::kForRead);
            ZkDbObjectPointer<TevbDbMultiSegment> member(moved, ZkDb::kForWrite);
            ASSERT_TRUE(rep && member);
            ASSERT_EQ(rep->moveGripPointsAt(member.object(), c.grips, c.offset), Zkad::eOk);
            for (int32_t i = 0; i < member->getImpForRead()->getSegmentCount(); ++i)
                pieces.push_back(member->getImpForRead()->getSegmentGeCurve(i));
        }
        ASSERT_EQ(pieces.size(), 3u);
        const ZkDbObjectId fresh = addFlexAlong(std::move(pieces));
        const Answer freshBody = bodyOf(db.get(), fresh, 0);
        // The move changed the body: a body kept from before it would not pass.
        ASSERT_FALSE(sameBodyCarried(bodyBefore, freshBody, ZkGeMatrix3d(), 1e-6));
        EXPECT_TRUE(sameBodyCarried(freshBody, bodyOf(db.get(), moved, 0), ZkGeMatrix3d(), 1e-6));
        const Answer box = boxOf(db.get(), moved, ZkGeMatrix3d());
        ASSERT_EQ(box.points.size(), 2u);
        for (const ZkGePoint3d& p : freshBody.points)
            EXPECT_TRUE(p.x >= box.points[0].x - 1e-9 && p.y >= box.points[0].y - 1e-9 &&
                        p.z >= box.points[0].z - 1e-9 && p.x <= box.points[1].x + 1e-9 &&
                        p.y <= box.points[1].y + 1e-9 && p.z <= box.points[1].z + 1e-9)
                << checkPointText(p) << " beyond the box";
        // The path views: the 2-line and model views draw the body, whose facets follow the
        // member's frame (a fresh member's turns with its first piece).
        for (ZkRxClass* kind :
             {TevbDbDispRepMultiSegmentPlan::desc(), TevbDbDispRepMultiSegment1Line::desc()}) {
            SCOPED_TRACE(kind->name());
            ASSERT_EQ(draw(kind, fresh, ZkGeVector3d::kZAxis), Zkad::eOk);
            const std::vector<ZkGiPrimitive> want = recorder.primitives();
            ASSERT_FALSE(want.empty());
            ASSERT_EQ(draw(kind, moved, ZkGeVector3d::kZAxis), Zkad::eOk);
            EXPECT_TRUE(sameDrawCarried(want, recorder.primitives(), ZkGeMatrix3d(),
                                        ZkGeVector3d::kZAxis, 1e-5, 100.0));
        }
    }
}

// Every generic view kind draws the member (model facet bodies, 2-line solids, haloed lines,
// 1-line and plan paths), in the views they are used in.
TEST_F(MultiSegmentDisplayTest, EveryGenericKindDraws) {
    const ZkDbObjectId flex = addFlex();
    ZkRxClass* kinds[] = {
        TevbDbDispRepMultiSegment1Line::desc(),      TevbDbDispRepMultiSegment2Line::desc(),
        TevbDbDispRepMultiSegmentHaloedLine::desc(), TevbDbDispRepMultiSegmentModel::desc(),
        TevbDbDispRepMultiSegmentPlan::desc(),       TevbDbDispRepMultiSegmentSchematic::desc()};
    for (ZkRxClass* kind : kinds) {
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, kOblique}) {
            SCOPED_TRACE(std::string(kind->name()) + (view == kOblique ? " oblique" : " top"));
            ASSERT_EQ(draw(kind, flex, view), Zkad::eOk);
            EXPECT_FALSE(recorder.primitives().empty());
        }
    }
}

// 1-line: centre lines stop at the end symbols of the connection ends that face the view. Seen
// along the first segment (-X), that segment is a point, and the arc, seen edge-on, starts at
// the edge of the start symbol (the annotation-scale square, no profile definition; the
// display scale set apart) rather than at its centre. Oblique views draw no symbol outlines and
// the whole lines. (The outline hook, which draws the member's outline curves whole, is left
// out here.)
TEST_F(MultiSegmentDisplayTest, OneLineCentreLinesAreClippedAtEndSymbols) {
    ASSERT_EQ(db->setAnnotationScale(10.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(db.get(), 2.0), Zkad::eOk);
    const ZkDbObjectId flex = addFlex();
    auto nearestTo = [this](const ZkGePoint3d& at, const ZkGeVector3d& view) {
        double nearest = 1e9;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (ZkGePoint3d q : p.isFilled() ? std::vector<ZkGePoint3d>() : p.worldPoints()) {
                // Measured in the view plane.
                const ZkGeVector3d d = q - at;
                nearest =
                    std::min(nearest, (d - view.normal() * d.dotProduct(view.normal())).length());
            }
        return nearest;
    };
    const ZkGeVector3d along = -ZkGeVector3d::kXAxis;
    CentreLinesOnly rep;
    ASSERT_EQ(drawWith(&rep, flex, along), Zkad::eOk);
    ASSERT_FALSE(recorder.primitives().empty());
    EXPECT_NEAR(nearestTo(ZkGePoint3d::kOrigin, along), 5.0, 1e-6);
    ASSERT_EQ(drawWith(&rep, flex, kOblique), Zkad::eOk);
    EXPECT_NEAR(nearestTo(ZkGePoint3d::kOrigin, kOblique), 0.0, 1e-9);
}

TEST(MultiSegmentDisplayClasses, NamesAndClassesAsRegistered) {
    struct Case {
        ZkRxClass* cls;
        const char* dxf;
    } cases[] = {
        {TevbDbDispRepMultiSegment::desc(), "TEVB_DISP_REP_MULTISEGMENT"},
        {TevbDbDispRepMultiSegment1Line::desc(), "TEVB_DISP_REP_MULTISEGMENT_1LINE"},
        {TevbDbDispRepMultiSegment2Line::desc(), "TEVB_DISP_REP_MULTISEGMENT_2LINE"},
        {TevbDbDispRepMultiSegmentHaloedLine::desc(), "TEVB_DISP_REP_MULTISEGMENT_HALOEDLINE"},
        {TevbDbDispRepMultiSegmentModel::desc(), "TEVB_DISP_REP_MULTISEGMENT_MODEL"},
        {TevbDbDispRepMultiSegmentPlan::desc(), "TEVB_DISP_REP_MULTISEGMENT_PLAN"},
        {TevbDbDispRepMultiSegmentSchematic::desc(), "TEVB_DISP_REP_MULTISEGMENT_SCHEMATIC"},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.cls, nullptr);
        EXPECT_EQ(c.cls->dxfName(), c.dxf);
    }
    TevbDbDispRepMultiSegment1Line oneLine;
    TevbDbDispRepMultiSegmentModel model;
    EXPECT_EQ(oneLine.getDisplayName(), "1 Line");
    EXPECT_EQ(model.getDisplayName(), tevStandardDisplayName(kTevViewKindModel));
    EXPECT_EQ(oneLine.getDisplayPropsClass(), nullptr);
    EXPECT_EQ(oneLine.getObjectClass(), TevbDbMultiSegment::desc());
}

// Dragging an arc's start together with its middle grip still gives the arc a new middle point
// just inside its unmoved end: the arc keeps passing there, not through the dragged middle.
TEST_F(MultiSegmentDisplayTest, AnArcWithOneEndMovedTakesANewMiddleWhateverItsMiddleGrip) {
    const ZkDbObjectId flex = addFlex();
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepMultiSegmentPlan::desc(), true),
        ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbMultiSegment> member(flex, ZkDb::kForWrite);
    const std::unique_ptr<ZkGeCurve3d> before = member->getImpForRead()->getSegmentGeCurve(1);
    ASSERT_TRUE(before);
    const ZkGePoint3d inside = before->evalPoint(before->interval().upperBound() - 0.0001);
    // Indices 2 and 3: the arc's start and its middle.
    ASSERT_EQ(rep->moveGripPointsAt(member.object(), {2, 3}, ZkGeVector3d(0, -5, 0)), Zkad::eOk);
    const std::unique_ptr<ZkGeCurve3d> arc = member->getImpForRead()->getSegmentGeCurve(1);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->evalPoint(arc->interval().lowerBound()).isEqualTo(ZkGePoint3d(60, -5, 0)));
    EXPECT_NEAR(arc->closestPointTo(inside).distanceTo(inside), 0.0, 1e-6);
}

// Seen from above, a united chain's straight pieces lying in its plane are each built as the
// view sees them, as sheets (0.001 wide, standing along the path), united into one facet body
// and drawn flat at the member's location (its first point, 7 up); no outline.
TEST_F(MultiSegmentDisplayTest, SheetsOfTheSegmentsAreDrawnFlatAtTheMembersLocation) {
    const ZkDbObjectId flex = addPieces({{{0, 0, 7}, {60, 0, 7}}, {{60, 0, 7}, {60, 40, 7}}});
    SegmentBodies rep;
    drawBodies(rep, flex, 1, 0.0);
    EXPECT_EQ(rep.outlines, 0);
    const auto pieces = drawnPieces();
    ASSERT_FALSE(pieces.empty());
    double farthest = 0.0;
    for (const auto& [a, b] : pieces) {
        EXPECT_NEAR(a.z, 7.0, 1e-9);
        EXPECT_NEAR(b.z, 7.0, 1e-9);
        // The sheet of the first piece lies on its path, not 5 to either side.
        if (a.x < 59.0 && b.x < 59.0) {
            EXPECT_NEAR(a.y, 0.0, 1e-2);
            EXPECT_NEAR(b.y, 0.0, 1e-2);
        }
        farthest = std::max({farthest, a.x, b.x});
    }
    EXPECT_NEAR(farthest, 60.0, 1e-2);
}

// The pieces seen whole go into the working solid, drawn as its silhouettes seen from above
// (flat at zero, where the sheets lie at the member's location): a sloped piece of a united
// chain (after a flat one, drawn as its sheet), and the sheets of a chain whose pieces are only
// combined (standing along their paths).
TEST_F(MultiSegmentDisplayTest, PiecesSeenWholeAreDrawnAsTheWorkingSolid) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        bool solidUnion;
        double halfWidth; // how far from the path the solid's lines reach across it
        double from, to;  // and where they run along it
    } cases[] = {
        {"a sloped piece",
         {{{0, 0, 7}, {30, 0, 7}}, {{30, 0, 7}, {90, 0, 27}}},
         true,
         5.0,
         30.0,
         90.0},
        {"combined sheets", {{{0, 0, 7}, {60, 0, 7}}}, false, 1e-3, 0.0, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId flex = addPieces(c.pieces, c.solidUnion);
        SegmentBodies rep;
        drawBodies(rep, flex, 1, 0.0);
        EXPECT_EQ(rep.outlines, 0);
        double across = 0.0, from = 1e9, to = -1e9;
        for (const auto& [a, b] : drawnPieces())
            for (const ZkGePoint3d& p : {a, b}) {
                if (std::fabs(p.z) > 1e-9) continue; // a sheet's line at the location
                across = std::max(across, std::fabs(p.y));
                from = std::min(from, p.x);
                to = std::max(to, p.x);
            }
        EXPECT_NEAR(across, c.halfWidth, 1e-2);
        EXPECT_NEAR(from, c.from, 2.0);
        EXPECT_NEAR(to, c.to, 2.0);
    }
}

// A segment whose body fails (no profile) ends the walk: the working solid of the sloped piece
// before it is not drawn, the sheet already united is; the outline is not drawn.
TEST_F(MultiSegmentDisplayTest, AFailingSegmentLeavesTheWorkingSolidUndrawn) {
    const ZkDbObjectId flex = addPieces(
        {{{0, 0, 7}, {60, 0, 7}}, {{60, 0, 7}, {90, 0, 27}}, {{90, 0, 27}, {120, 0, 27}, false}});
    SegmentBodies rep;
    drawBodies(rep, flex, 1, 0.0);
    EXPECT_EQ(rep.outlines, 0);
    const auto pieces = drawnPieces();
    ASSERT_FALSE(pieces.empty());
    for (const auto& [a, b] : pieces) {
        EXPECT_NEAR(a.z, 7.0, 1e-9);
        EXPECT_NEAR(b.z, 7.0, 1e-9);
        // The first piece's sheet, reaching into the mitre with the sloped one.
        EXPECT_LT(std::max(a.x, b.x), 62.0);
    }
}
// Nothing built (pieces seen end-on): the outline, but not for kind 2 nor with an offset.
TEST_F(MultiSegmentDisplayTest, NothingBuiltDrawsTheOutlineOnlyForAPlainBody) {
    const ZkDbObjectId flex =
        addPieces({{{0, 0, 7}, {0, 0, 47}, true, true}, {{0, 0, 47}, {0, 0, 87}}});
    struct Case {
        int kind;
        double offset;
        int outlines;
    } cases[] = {{1, 0.0, 1}, {0, 0.0, 1}, {1, 0.5, 0}, {2, 0.0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.offset));
        SegmentBodies rep;
        drawBodies(rep, flex, c.kind, c.offset);
        EXPECT_EQ(rep.outlines, c.outlines);
        EXPECT_TRUE(recorder.primitives().empty());
    }
}

// The members that depend on the chain are cut out of the sheets it draws, but not for the
// flagged kind 2; the 2-line kind draws its flagged segments that way seen from above.
TEST_F(MultiSegmentDisplayTest, DependentsAreCutOutOfTheSegmentBodiesExceptForKindTwo) {
    const ZkDbObjectId plain = addPieces({{{0, 0, 7}, {60, 0, 7}}});
    const ZkDbObjectId flagged = addPieces({{{0, 0, 7}, {60, 0, 7}, true, true}});
    const ZkDbObjectId across = addPieces({{{30, -20, 7}, {30, 20, 7}}});
    auto* service = tevbDrawingPart<TevDependencyService>(db.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(plain, across), Zkad::eOk);
    ASSERT_EQ(service->addDependent(flagged, across), Zkad::eOk);
    // Whether a drawn piece runs over x = 30 along the chain's path.
    auto over30 = [this] {
        for (const auto& [a, b] : drawnPieces())
            if (std::fabs(a.y) < 0.01 && std::fabs(b.y) < 0.01 && std::min(a.x, b.x) < 29.0 &&
                std::max(a.x, b.x) > 31.0)
                return true;
        return false;
    };
    SegmentBodies rep;
    drawBodies(rep, plain, 1, 0.0);
    ASSERT_FALSE(recorder.primitives().empty());
    EXPECT_FALSE(over30());
    drawBodies(rep, flagged, 2, 0.0);
    ASSERT_FALSE(recorder.primitives().empty());
    EXPECT_TRUE(over30());
    for (const auto& [a, b] : drawnPieces())
        EXPECT_NEAR(a.z, 7.0, 1e-9);
    // Kind 1 leaves the flagged segment out: nothing built, the outline.
    drawBodies(rep, flagged, 1, 0.0);
    EXPECT_TRUE(recorder.primitives().empty());
    EXPECT_EQ(rep.outlines, 1);
    // The whole draw seen from above: the flagged segment's sheet, flat.
    ASSERT_EQ(drawWith(&rep, flagged, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(over30());
}

} // namespace flex_multisegmentdisp_test
