#include "tessaly45/electrical/wiredisp.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/mvpart/mvpart.h"

#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/arcgrips.h"
#include "tessaly45/graph/linedisplayfixture.h"
#include "tessaly45/family/customblock.h"
#include "tevbase/curvetools.h"
#include "tevbase/geo.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"
#include "support/hatchlesslists.h"
#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "support/elecschemblockviews.h"
#include "support/ownedlists.h"
#include "support/rigidmotions.h"

#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>

namespace electrical_wiredisp_test {

namespace {

struct StyleFields {
    int32_t mode = 0;
    uint16_t priority = 1;
    double size = 1.0;
    bool junction = false;
    double junctionScale = 1.0;
};

class WireDisplayTest : public LineDisplayTest<TevbDbDispRepWire, TevbDispRepTDataWire> {
protected:
    WireDisplayTest() : LineDisplayTest("TevbDbWire", kTevbWireCleanupName) {}
    ZkDbObjectId style(const StyleFields& fields) {
        auto* s = new TevbDbWireStyle;
        s->setCrossingMode(fields.mode);
        s->setCrossingPriority(fields.priority);
        s->setCrossingSize(fields.size);
        s->setJunctionScale(fields.junctionScale);
        if (fields.junction) {
            ZkDbObjectId block;
            EXPECT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
            EXPECT_EQ(s->setJunctionBlockId(block), Zkad::eOk);
        }
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictWireStyle(db.get()).add("S" + std::to_string(++styles_), s, id),
                  Zkad::eOk);
        s->close();
        return id;
    }
    // A wire of one arc, the half circle (5,0)-(0,5)-(-5,0), in model space.
    ZkDbObjectId halfCircleWire(const ZkDbObjectId& styleOfWire) {
        auto* raw = new TevbDbWire;
        std::unique_ptr<ZkGeCurve3d> half = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI);
        EXPECT_EQ(raw->setSegmentCurve(half, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        raw->setStyleId(styleOfWire);
        ZkDbObjectId id;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        EXPECT_EQ(space->appendZkDbEntity(id, raw), Zkad::eOk);
        raw->close();
        return id;
    }
    // A style whose tick groups are 1 + 1 + 1 = 3 long.
    ZkDbObjectId styleWithTickGroupsThreeLong() {
        const ZkDbObjectId styled = style({0, 1, 1.0});
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        EXPECT_EQ(s->setGroupTickCount(1, 3), Zkad::eOk);
        EXPECT_EQ(s->setTickSpacing(0.5), Zkad::eOk);
        EXPECT_EQ(s->setGapAfterGroup(1, 1.0), Zkad::eOk);
        EXPECT_EQ(s->setGapAfterGroup(2, 1.0), Zkad::eOk);
        return styled;
    }
    // A wire of the points each placed by m.
    ZkDbObjectId wireAt(const ZkGeMatrix3d& m, std::vector<ZkGePoint3d> points,
                        const ZkDbObjectId& styleOfWire) {
        for (ZkGePoint3d& p : points)
            p = m * p;
        return wire(points, styleOfWire);
    }
    // Each wire moved by m as a user's move of it.
    void move(const std::vector<ZkDbObjectId>& ids, const ZkGeMatrix3d& m) {
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->transformBy(m), Zkad::eOk);
        }
    }
    ZkDbObjectId wire(const std::vector<ZkGePoint3d>& points, const ZkDbObjectId& styleOfWire) {
        auto* w = new TevbDbWire;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c =
                std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
            EXPECT_EQ(w->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                      Zkad::eOk);
        }
        EXPECT_EQ(w->updateJointCuts(), Zkad::eOk);
        w->setStyleId(styleOfWire);
        w->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, w), Zkad::eOk);
        w->close();
        return id;
    }
};

} // namespace

// Two crossing wires, A drawn before B: the wire in front (smaller priority, or at equal
// priority the one drawn later) hops over the other when its style hops; a front wire whose
// style gaps cuts a gap of its own size into the wire behind. A wire of mode 0 is never cut.
TEST_F(WireDisplayTest, CrossingRecordsFollowPriorityModeAndDrawOrder) {
    expectCrossingRecords<StyleFields>(
        {
            {{1, 1, 0.5}, {1, 1, 0.7}, 0, 1, 0.0, 0.7},
            {{2, 1, 0.5}, {2, 1, 0.7}, 2, 0, 0.7, 0.0},
            {{1, 1, 0.5}, {0, 2, 0.7}, 1, 0, 0.5, 0.0},
            {{1, 2, 0.5}, {2, 1, 0.7}, 2, 0, 0.7, 0.0},
            {{2, 1, 0.5}, {0, 2, 0.7}, 0, 0, 0.0, 0.0},
            {{0, 1, 0.5}, {2, 1, 0.7}, 0, 0, 0.0, 0.0},
        },
        [&](const std::vector<ZkGePoint3d>& points, const StyleFields& fields) {
            return wire(points, style(fields));
        });
    // While the drawing's opening is not processed a wire is not drawn (151).
    services->getDatabaseData(db.get())->openProcessed = false;
    const ZkDbObjectId late = wire({{0, 50, 0}, {10, 50, 0}}, style({}));
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, db.get());
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbEntity> entity(late, ZkDb::kForRead);
    TevbDispRepTDataWire data;
    data.entity = entity.object();
    EXPECT_EQ(rep->beginDraw(&ctx, &data), Zkad::eIndexOutOfRange);
    EXPECT_EQ(data.style, nullptr);
    rep->endDraw(&data);
}

// A wire ending on the middle of another: the other gets a gap of the ending wire's junction
// scale when that wire's style has a junction block; the ending wire gets nothing there.
TEST_F(WireDisplayTest, AWireEndingOnAnotherCutsAJunctionGap) {
    for (bool junction : {true, false}) {
        SCOPED_TRACE(junction);
        const double x = junction ? 0.0 : 100.0;
        const ZkDbObjectId through = wire({{x, 0, 0}, {x + 10, 0, 0}}, style({0, 1, 1.0}));
        StyleFields ending{1, 1, 1.0, junction, 0.4};
        const ZkDbObjectId tee = wire({{x + 5, 0, 0}, {x + 5, 6, 0}}, style(ending));
        const std::vector<TevbWireCleanupRecord> cut = records(through);
        if (junction) {
            ASSERT_EQ(cut.size(), 1u);
            EXPECT_TRUE(cut[0].point.isEqualTo({x + 5, 0, 0}));
            EXPECT_EQ(cut[0].mode, 2);
            EXPECT_DOUBLE_EQ(cut[0].size, 0.4);
        } else {
            EXPECT_TRUE(cut.empty());
        }
        EXPECT_TRUE(records(tee).empty());
    }
}

// The clean-up geometry: a hop is a half circle of the cut's radius about the crossing, a gap
// leaves the cut open; pieces shorter than half the last cut vanish; with no curves: 3. The
// global tolerances are as they were afterwards.
TEST_F(WireDisplayTest, HopsGapsAndShortPiecesOfTheCleanup) {
    const ZkDbObjectId id = wire({{0, 0, 0}, {10, 0, 0}}, style({1, 1, 1.0}));
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    TevbDbDispRepWire* wireRep = TevbDbDispRepWire::cast(rep.object());
    ASSERT_NE(wireRep, nullptr);
    TevbDispRepTDataWire data;
    data.wire = open.object();
    ASSERT_EQ(TevbDbWireStyle::openAndCast(data.style, open->getStyleId(), ZkDb::kForRead),
              Zkad::eOk);
    auto line = [] {
        TevbWireCurveList curves;
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        return curves;
    };
    const ZkGeTol before = ZkGeContext::gTol;
    const struct Case {
        std::vector<TevbWireCleanupRecord> records;
        size_t lines, arcs;
        std::vector<std::pair<double, double>> spans; // x ranges of the lines left
    } cases[] = {
        {{{{5, 0, 0}, 1.0, 1}}, 2, 1, {{0, 4.5}, {5.5, 10}}},
        {{{{5, 0, 0}, 1.0, 2}}, 2, 0, {{0, 4.5}, {5.5, 10}}},
        // The piece between two cuts 0.7 apart is 0.2 long after the first cut, less than half
        // the cut: it vanishes.
        {{{{5, 0, 0}, 1.0, 2}, {{5.7, 0, 0}, 1.0, 2}}, 2, 0, {{0, 4.5}, {6.2, 10}}},
    };
    for (const Case& c : cases) {
        data.cleanupRecords = c.records;
        TevbWireCurveList out;
        ASSERT_EQ(wireRep->applyCleanup(&data, line(), out), Zkad::eOk);
        size_t lines = 0, arcs = 0;
        std::vector<std::pair<double, double>> spans;
        for (const auto& piece : out) {
            if (piece->isKindOf(ZkGe::kCircArc3d)) {
                ++arcs;
                const auto& arc = static_cast<const ZkGeCircArc3d&>(*piece);
                EXPECT_TRUE(arc.center().isEqualTo({5, 0, 0}));
                EXPECT_NEAR(arc.radius(), 0.5, 1e-9);
                EXPECT_NEAR(arc.endAng() - arc.startAng(), kTevTickFlipAngle, 1e-9);
                EXPECT_GT(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).y, 0.0);
            } else {
                ++lines;
                spans.push_back({tevbCurveStartPoint(*piece).x, tevbCurveEndPoint(*piece).x});
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(arcs, c.arcs);
        ASSERT_EQ(spans.size(), c.spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_NEAR(spans[i].first, c.spans[i].first, 1e-9);
            EXPECT_NEAR(spans[i].second, c.spans[i].second, 1e-9);
        }
        EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint());
        EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector());
    }
    TevbWireCurveList none;
    EXPECT_EQ(wireRep->applyCleanup(&data, TevbWireCurveList(), none), Zkad::eInvalidInput);
    data.release();
}

// Ticks are drawn by group at the tick's place (group 1 three, 2 and 3 one each, group 4
// none), only when the wire shows them, its style allows them for its kind of wire and its
// segment is longer than the tick groups.
TEST_F(WireDisplayTest, TicksByGroupOnlyOnSegmentsLongerThanTheGroups) {
    const ZkDbObjectId styled = style({0, 1, 1.0});
    {
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        ZkDbObjectId block;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
        for (int g = 1; g <= 4; ++g) {
            ASSERT_EQ(s->setTickBlockId(g, block), Zkad::eOk);
            ASSERT_EQ(s->setTickScale(g, 0.2), Zkad::eOk);
        }
        ASSERT_EQ(s->setGroupTickCount(1, 3), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(2, 1), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(3, 1), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(4, 0), Zkad::eOk);
        ASSERT_EQ(s->setTickSpacing(0.5), Zkad::eOk);
        ASSERT_EQ(s->setGapAfterGroup(1, 1.0), Zkad::eOk);
        ASSERT_EQ(s->setGapAfterGroup(2, 1.0), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnWires(true), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnHomeRuns(false), Zkad::eOk);
    }
    // Tick groups 1 + 1 + 1 = 3 long: a 10-long wire takes them, a 2-long one does not.
    // A wire drawn against the X axis lays the groups out from its other end, so that they
    // read the same way.
    const struct Case {
        double length;
        bool shown, homeRun, reversed;
        size_t ticks;
    } cases[] = {
        {10.0, true, false, false, 5}, {10.0, true, false, true, 5},
        {10.0, false, false, false, 0}, {10.0, true, true, false, 0},
        {2.0, true, false, false, 0},
    };
    double y = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(y);
        const ZkGePoint3d from(0, y, 0), to(c.length, y, 0);
        const ZkDbObjectId id = wire({c.reversed ? to : from, c.reversed ? from : to}, styled);
        y += 20.0;
        const size_t bare = drawn(id).size();
        {
            ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
            ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
            ASSERT_EQ(w->setTicksShown(c.shown), Zkad::eOk);
            ASSERT_EQ(w->setHomeRun(c.homeRun), Zkad::eOk);
        }
        const std::vector<ZkGiPrimitive> prims = drawn(id);
        ASSERT_EQ(prims.size(), bare + c.ticks);
        if (c.ticks == 0) continue;
        // The groups centre on the tick at 5: they start 1.5 before it; group 1's three marks
        // 0.5 apart, then a gap of 1 before group 2's mark and another before group 3's.
        const double centres[] = {3.5, 4.0, 4.5, 5.5, 6.5};
        std::vector<double> xs;
        for (size_t i = 0; i < prims.size(); ++i) {
            const std::vector<ZkGePoint3d> pts = prims[i].worldPoints();
            // A mark is the unit line block at scale 0.2; the wire itself is 10 long.
            if (pts.size() == 2 && (pts[0] - pts[1]).length() < 0.5)
                xs.push_back((pts[0].x + pts[1].x) / 2.0);
        }
        ASSERT_EQ(xs.size(), 5u);
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(xs[i], centres[i], 1e-9) << i;
    }
}

// Grips: the tick first, then the vertices; stretching the second stretch point of a
// two-line wire moves the first segment's end and the second's start together. A zero offset
// answers 157, an object that is no wire 3; dragging a tick moves it along the wire.
TEST_F(WireDisplayTest, GripsAndStretchMovesShareVertices) {
    const ZkDbObjectId id = wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, style({0, 1, 1.0}));
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForRead);
        std::vector<ZkGePoint3d> grips, stretch;
        ASSERT_EQ(rep->getGripPoints(w.object(), grips), Zkad::eOk);
        ASSERT_EQ(rep->getStretchPoints(w.object(), stretch), Zkad::eOk);
        ASSERT_EQ(grips.size(), stretch.size() + 1);
        EXPECT_TRUE(grips[0].isEqualTo({5, 0, 0}));
        ASSERT_EQ(stretch.size(), 4u);
        EXPECT_TRUE(stretch[1].isEqualTo({10, 0, 0}));
        EXPECT_TRUE(stretch[2].isEqualTo({10, 0, 0}));
        std::vector<ZkGePoint3d> snaps;
        EXPECT_EQ(rep->getOsnapPoints(w.object(), 4, snaps), Zkad::eOk);
        EXPECT_FALSE(snaps.empty());
    }
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        EXPECT_EQ(rep->moveStretchPointsAt(w.object(), {1}, ZkGeVector3d(0, 0, 0)),
                  Zkad::eDegenerateGeometry);
        ASSERT_EQ(rep->moveStretchPointsAt(w.object(), {1}, ZkGeVector3d(0, 2, 0)), Zkad::eOk);
        // The tick grip dragged 2 along the first segment (now 10.2 long).
        ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(2, 0.4, 0)), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForRead);
    const TevbImpWire* imp = w->getImpForRead();
    const std::unique_ptr<ZkGeCurve3d> first = imp->getBoundCurve(0), second = imp->getBoundCurve(1);
    EXPECT_TRUE(tevbCurveStartPoint(*first).isEqualTo({0, 0, 0}));
    EXPECT_TRUE(tevbCurveEndPoint(*first).isEqualTo({10, 2, 0}));
    EXPECT_TRUE(tevbCurveStartPoint(*second).isEqualTo({10, 2, 0}));
    EXPECT_TRUE(tevbCurveEndPoint(*second).isEqualTo({10, 10, 0}));
    std::vector<double> ticks;
    ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(first->evalPoint(ticks[0]).x, 7.0, 0.05);
    ZkDbObjectPointer<ZkDbEntity> other(db->namedObjectsDictionaryId(), ZkDb::kForRead);
    std::vector<ZkGePoint3d> none;
    EXPECT_EQ(rep->getStretchPoints(nullptr, none), Zkad::eInvalidInput);
}

// The display properties list components 0 to 3 by name and each custom segment block, and
// keep the blocks through a copy.
// A home run's draw tells the entities anchored to it that their graphics changed; a plain
// wire's draw does not.
TEST_F(WireDisplayTest, AHomeRunDrawRefreshesWhatIsAnchoredToIt) {
    const ZkDbObjectId s = style({});
    for (bool homeRun : {false, true}) {
        SCOPED_TRACE(homeRun ? "home run" : "plain wire");
        const ZkDbObjectId w = wire({{0, 0, 0}, {10, 0, 0}}, s);
        {
            ZkDbObjectPointer<TevbDbWire> open(w, ZkDb::kForWrite);
            ASSERT_EQ(open->setHomeRun(homeRun), Zkad::eOk);
        }
        auto* part = new TevbDbMvPart;
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId partId;
        ASSERT_EQ(space->appendZkDbEntity(partId, part), Zkad::eOk);
        part->close();
        space.close();
        {
            auto* anchor = new TevbDbAnchorEntToCurve;
            ASSERT_EQ(anchor->setReferenceId(w), Zkad::eOk);
            anchor->getPosition()->setDistance(4.0);
            ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForWrite);
            ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
        }
        unsigned before = 0;
        {
            ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForRead);
            before = entity->graphicsChangeCount();
        }
        drawn(w);
        ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForRead);
        EXPECT_EQ(entity->graphicsChangeCount() > before, homeRun);
    }
}

TEST_F(WireDisplayTest, DisplayPropertiesListTheirComponents) {
    TevbDbDispPropsWire props;
    std::vector<std::string> names;
    std::vector<const TevDispComp*> components;
    props.getComponentNames(names, components);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "Wire");
    EXPECT_EQ(names[2], "Ticks");
    EXPECT_EQ(names[3], "Home Run Arrows");
    EXPECT_EQ(components[1], props.getComponent1());
    EXPECT_NE(props.getComponent4(), nullptr);
    auto* block = new TevbCustomSegmentBlock;
    block->setName("Tag");
    ASSERT_EQ(props.addCustomSegmentBlock(block), Zkad::eOk);
    EXPECT_EQ(props.addCustomSegmentBlock(nullptr), Zkad::eNullObjectPointer);
    names.clear();
    components.clear();
    props.getComponentNames(names, components);
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names[4], "Tag");
    TevbDbDispPropsWire copy;
    ASSERT_EQ(copy.copyFrom(&props), Zkad::eOk);
    EXPECT_EQ(copy.customSegmentBlockCount(), 1);
    EXPECT_EQ(props.removeCustomSegmentBlock(3), Zkad::eInvalidIndex);
    EXPECT_EQ(props.removeCustomSegmentBlock(0), Zkad::eOk);
    EXPECT_EQ(props.customSegmentBlockCount(), 0);
}

// A custom segment block of the display properties is drawn along every segment of the wire,
// in the block's component.
TEST_F(WireDisplayTest, CustomSegmentBlocksFollowEverySegment) {
    expectCustomSegmentBlockOnEachPiece<TevbDbDispPropsWire>(
        "ALONGWIRE", [&](const std::vector<ZkGePoint3d>& points) {
            return wire(points, style({0, 1, 1.0}));
        });
}

// A dragged tick takes the point under it along: a segment that starts, ends or has its arc
// middle at that point moves with the drag (here a tick on the joint of two lines and one on an
// arc's middle); a tick inside a line moves only itself (GripsAndStretchMovesShareVertices).
TEST_F(WireDisplayTest, DraggingATickMovesTheSegmentsThroughItsPoint) {
    const ZkDbObjectId styled = style({0, 1, 1.0});
    auto wireOf = [&](std::vector<std::unique_ptr<ZkGeCurve3d>> curves) {
        auto* w = new TevbDbWire;
        for (size_t i = 0; i < curves.size(); ++i)
            EXPECT_EQ(w->setSegmentCurve(curves[i], ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                      Zkad::eOk);
        EXPECT_EQ(w->updateJointCuts(), Zkad::eOk);
        w->setStyleId(styled);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, w), Zkad::eOk);
        w->close();
        return id;
    };
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);

    {
        SCOPED_TRACE("a tick on the joint of two lines");
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        curves.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0)));
        const ZkDbObjectId id = wireOf(std::move(curves));
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(1.0)), Zkad::eOk);
        ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(0, 2, 0)), Zkad::eOk);
        const TevbImpWire* imp = w->getImpForRead();
        EXPECT_TRUE(tevbCurveEndPoint(*imp->getBoundCurve(0)).isEqualTo({10, 2, 0}));
        EXPECT_TRUE(tevbCurveStartPoint(*imp->getBoundCurve(1)).isEqualTo({10, 2, 0}));
        EXPECT_TRUE(tevbCurveEndPoint(*imp->getBoundCurve(1)).isEqualTo({10, 10, 0}));
    }
    {
        SCOPED_TRACE("a tick on an arc's middle");
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis,
                                                         ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI));
        const ZkDbObjectId id = wireOf(std::move(curves));
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        double middle = 0.0;
        {
            const std::unique_ptr<ZkGeCurve3d> arc = w->getImpForRead()->getBoundCurve(0);
            ZkGeInterval range;
            arc->getInterval(range);
            middle = (range.lowerBound() + range.upperBound()) / 2.0;
            ASSERT_TRUE(arc->evalPoint(middle).isEqualTo({0, 5, 0}));
        }
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(middle)), Zkad::eOk);
        ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(0, 1, 0)), Zkad::eOk);
        const std::unique_ptr<ZkGeCurve3d> arc = w->getImpForRead()->getBoundCurve(0);
        EXPECT_TRUE(tevbCurveStartPoint(*arc).isEqualTo({5, 0, 0}));
        EXPECT_TRUE(tevbCurveMidPoint(*arc).isEqualTo({0, 6, 0}));
        EXPECT_TRUE(tevbCurveEndPoint(*arc).isEqualTo({-5, 0, 0}));
    }
}

// A tick on a segment no longer than the tick groups cannot be dragged: the drag answers 0 and
// the tick keeps its place (and its place in the tick order); a zero offset answers 157.
TEST_F(WireDisplayTest, ATickOnASegmentShorterThanItsGroupsRefusesTheDrag) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    // Groups 1 + 1 + 1 = 3 long: the first segment (2 long) is too short, the second is not.
    const ZkDbObjectId id = wire({{0, 0, 0}, {2, 0, 0}, {2, 10, 0}}, styled);
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        // Positions are chain parameters: 0.5 is the middle of the first line, 1.5 of the second.
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(1.5)), Zkad::eOk);
    }
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
    EXPECT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(0, 0, 0)),
              Zkad::eDegenerateGeometry);
    ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(0.5, 0, 0)), Zkad::eOk);
    std::vector<double> ticks;
    ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
    EXPECT_EQ(ticks, (std::vector<double>{0.5, 1.5}));
    // The tick on the long segment moves (and goes to the end of the order).
    ASSERT_EQ(rep->moveGripPointsAt(w.object(), {1}, ZkGeVector3d(0, 1, 0)), Zkad::eOk);
    ticks.clear();
    ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], 0.5);
    EXPECT_NEAR(ticks[1], 1.6, 1e-9);
}

// The display properties' DXF: what is written today (the components after the properties' own
// marker, before the custom segment blocks) reads back, and so do the components placed right
// after the marker or after the blocks. (The layout stored before, the components in the base's
// level, is read by WireDisplayProps.TheComponentsFollowTheCustomBlocksAndTheEarlierLayoutReads.)
TEST_F(WireDisplayTest, DisplayPropertiesReadTheComponentsInEitherDxfLayout) {
    TevbDbDispPropsWire props;
    TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    auto* renamed = static_cast<TevDispComp*>(imp->getDisplayComponents().at(1));
    ASSERT_EQ(renamed->setName("Renamed"), Zkad::eOk);
    auto* block = new TevbCustomSegmentBlock;
    block->setName("Tag");
    ASSERT_EQ(props.addCustomSegmentBlock(block), Zkad::eOk);
    ZkDbDxfFiler out;
    ASSERT_EQ(props.dxfOutFields(&out), Zkad::eOk);
    const std::vector<ZkDbDxfItem> today = out.items();

    // The components' collection moved behind the marker 100 "TevbDbDispPropsWire" and its
    // version, and behind the custom segment blocks.
    auto moved = [&](bool afterBlocks) {
        std::vector<ZkDbDxfItem> items = today;
        auto isMarker = [](const ZkDbDxfItem& i, const std::string& text) {
            return i.groupCode == 102 && i.text == text;
        };
        auto first = std::find_if(items.begin(), items.end(), [&](const ZkDbDxfItem& i) {
            return isMarker(i, "{TEV_DISPLAY_COMPONENTS");
        });
        EXPECT_NE(first, items.end());
        auto last = std::find_if(first, items.end(),
                                 [&](const ZkDbDxfItem& i) { return isMarker(i, "}"); });
        EXPECT_NE(last, items.end());
        std::vector<ZkDbDxfItem> components(first, last + 1);
        items.erase(first, last + 1);
        auto at = std::find_if(items.begin(), items.end(), [](const ZkDbDxfItem& i) {
            return i.groupCode == 100 && i.text == "TevbDbDispPropsWire";
        });
        EXPECT_NE(at, items.end());
        at += 2; // the marker and group 170
        if (afterBlocks) at = items.end();
        items.insert(at, components.begin(), components.end());
        return items;
    };
    struct Case {
        const char* layout;
        std::vector<ZkDbDxfItem> items;
    };
    for (const Case& c : {Case{"written today", today}, Case{"components first", moved(false)},
                          Case{"components after the blocks", moved(true)}}) {
        SCOPED_TRACE(c.layout);
        ZkDbDxfFiler in;
        for (const ZkDbDxfItem& item : c.items)
            ASSERT_EQ(in.writeItem(item), Zkad::eOk);
        in.rewind();
        TevbDbDispPropsWire read;
        ASSERT_EQ(read.dxfInFields(&in), Zkad::eOk);
        EXPECT_TRUE(in.atEndOfObject());
        std::vector<std::string> names;
        std::vector<const TevDispComp*> components;
        read.getComponentNames(names, components);
        ASSERT_EQ(names.size(), 5u);
        EXPECT_EQ(read.numComponents(), TevbDbDispPropsWire::kComponentCount);
        ASSERT_NE(read.getComponent1(), nullptr);
        EXPECT_EQ(read.getComponent1()->name(), "Renamed");
        EXPECT_EQ(read.customSegmentBlockCount(), 1);
    }
}

// A wire whose system id names something that does not open as a system definition (here the
// model space's block) takes no display properties from it: the system definition's properties
// count only when it opens, as for every member.
TEST_F(WireDisplayTest, DisplayPropertiesOfASystemOnlyWhenItOpens) {
    const ZkDbObjectId s = style({});
    const ZkDbObjectId id = wire({{0, 0, 0}, {10, 0, 0}}, s);
    const ZkDbObjectId notASystem = db->modelSpaceId();
    auto* props = new TevbDbDispPropsWire;
    ASSERT_EQ(tevSetDisplayPropsOverride(notASystem, TevbDbDispRepWire::desc(), props),
              Zkad::eOk);
    props->close();
    const ZkDbObjectId override = tevDisplayPropsOverride(notASystem, TevbDbDispRepWire::desc());
    ASSERT_FALSE(override.isNull());
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->setSystemId(notASystem), Zkad::eOk);
    }
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                       TevDrawContextClass::kViewportDraw);
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    TevbDispRepTDataWire data;
    data.entity = entity.object();
    ASSERT_EQ(rep->beginDraw(&ctx, &data), Zkad::eOk);
    EXPECT_EQ(data.systemDefinition, nullptr);
    ASSERT_NE(data.displayProps, nullptr);
    EXPECT_NE(data.displayProps->objectId(), override);
    rep->endDraw(&data);
}

// A dragged tick keeps half the tick groups away from the wire's two ends only: the first and
// the last curve keep that margin, a curve between them none. Dragged next to the joint of the
// first two lines of three, the tick lands on the joint itself, at the start of the second.
TEST_F(WireDisplayTest, ADraggedTickKeepsItsMarginOnlyOnTheFirstAndLastCurve) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    // Groups 3 long: a margin of 1.5, which is 0.15 of a line's parameter.
    const ZkDbObjectId id = wire({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}}, styled);
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
    ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(1.5)), Zkad::eOk);
    // From (15, 0) to (10, 0.1).
    ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(-5, 0.1, 0)), Zkad::eOk);
    std::vector<double> ticks;
    ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 1.0, 1e-9);
    // Dragged past the wire's far end, it stops short of it by the margin.
    ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(25, 0, 0)), Zkad::eOk);
    ticks.clear();
    ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0], 2.85, 1e-9);
}

// An arc with one end dragged is re-fitted through its start, the point at 0.0001 from the end
// that stays, and the moved end.
TEST_F(WireDisplayTest, AnArcWithOneEndDraggedKeepsThePointNextToItsOtherEnd) {
    const ZkDbObjectId id = halfCircleWire(style({0, 1, 1.0}));
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
    ZkGePoint3d kept;
    {
        const std::unique_ptr<ZkGeCurve3d> arc = w->getImpForRead()->getBoundCurve(0);
        ZkGeInterval range;
        arc->getInterval(range);
        kept = arc->evalPoint(range.lowerBound() + 0.0001);
    }
    std::vector<ZkGePoint3d> grips;
    ASSERT_EQ(rep->getGripPoints(w.object(), grips), Zkad::eOk);
    const auto end = std::find_if(grips.begin(), grips.end(), [](const ZkGePoint3d& p) {
        return p.isEqualTo({-5, 0, 0});
    });
    ASSERT_NE(end, grips.end());
    const ZkGeVector3d offset(0, 2, 0);
    ASSERT_EQ(rep->moveGripPointsAt(w.object(), {static_cast<int>(end - grips.begin())}, offset),
              Zkad::eOk);
    ZkGeCircArc3d want;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    want.set(ZkGePoint3d(5, 0, 0), kept, ZkGePoint3d(-5, 2, 0), error);
    ASSERT_EQ(error, ZkGe::kOk);
    const std::unique_ptr<ZkGeCurve3d> arc = w->getImpForRead()->getBoundCurve(0);
    EXPECT_TRUE(tevbCurveStartPoint(*arc).isEqualTo({5, 0, 0}));
    EXPECT_TRUE(tevbCurveEndPoint(*arc).isEqualTo({-5, 2, 0}));
    EXPECT_NEAR(tevbCurveMidPoint(*arc).distanceTo(tevbCurveMidPoint(want)), 0.0, 1e-6);
}

// The arc-grip rule of the line displays (graph/arcgrips.h), on a wire.
TEST_F(WireDisplayTest, AnArcWithExactlyOneEndMovedKeepsThePointInsideTheOtherEnd) {
    const ZkDbObjectId styled = style({0, 1, 1.0});
    arcgrips::expectExactlyOneEndMovedKeepsThePointInsideTheOtherEnd(
        [&](const arcgrips::Check& check) {
            const ZkDbObjectId id = halfCircleWire(styled);
            ZkDbObjectPointer<TevDbDispRep> rep(
                tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true),
                ZkDb::kForRead);
            ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
            ASSERT_TRUE(rep);
            ASSERT_TRUE(w);
            check(*rep.object(), w.object(), [&] { return w->getImpForRead()->getBoundCurve(0); });
        });
}

// The properties file the base level, their own version word 45, the custom segment blocks,
// then the component list; the layout stored before (the list inside the base library's level)
// still reads.
TEST(WireDisplayProps, TheComponentsFollowTheCustomBlocksAndTheEarlierLayoutReads) {
    ownedlists::expectListsAfterTheCustomBlocks<TevDbDispProps, TevbDbDispPropsWire>(
        &tevbDxfOutCustomBlocks);
}

// The properties file no hatch list; objects stored with an empty one (inside the base library's
// level with the components, or after the components at their own level) still read.
TEST(WireDisplayProps, NoHatchListIsFiledAndTheStoredEmptyOnesRead) {
    hatchless::expectNoHatchListAfterTheCustomBlocks<TevDbDispProps, TevbDbDispPropsWire>(
        &tevbDxfOutCustomBlocks);
}

// Ticks, their spacing and gaps, their size and the groups' width that a drag tests against all
// follow the drawing's annotation scale; its display scale, set apart from it, plays no part.
// Groups 1 + 1 + 1 = 3 long at scale 1, marks 0.2 long: at annotation scale 2 the groups about
// the tick at 5 stand at 2, 3, 4, 6 and 8, each mark 0.4 long, and a 5-long segment is too
// short to drag its tick.
TEST_F(WireDisplayTest, TicksFollowTheAnnotationScaleNotTheDisplayScale) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    {
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        ZkDbObjectId block;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
        for (int g = 1; g <= 4; ++g) {
            ASSERT_EQ(s->setTickBlockId(g, block), Zkad::eOk);
            ASSERT_EQ(s->setTickScale(g, 0.2), Zkad::eOk);
        }
        ASSERT_EQ(s->setGroupTickCount(2, 1), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(3, 1), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(4, 0), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnWires(true), Zkad::eOk);
    }
    const struct Case {
        double annotation, display;
        std::vector<double> centres;
        double mark;
        bool dragged;
    } cases[] = {
        {2.0, 1.0, {2.0, 3.0, 4.0, 6.0, 8.0}, 0.4, false},
        {1.0, 2.0, {3.5, 4.0, 4.5, 5.5, 6.5}, 0.2, true},
    };
    double y = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.annotation);
        ASSERT_EQ(db->setAnnotationScale(c.annotation), Zkad::eOk);
        ASSERT_EQ(tevSetDrawingScale(db.get(), c.display), Zkad::eOk);
        const ZkDbObjectId id = wire({{0, y, 0}, {10, y, 0}}, styled);
        {
            ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
            ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
            ASSERT_EQ(w->setTicksShown(true), Zkad::eOk);
        }
        std::vector<double> xs;
        for (const ZkGiPrimitive& p : drawn(id)) {
            const std::vector<ZkGePoint3d> pts = p.worldPoints();
            if (pts.size() != 2 || (pts[0] - pts[1]).length() > 1.0) continue;
            EXPECT_NEAR((pts[0] - pts[1]).length(), c.mark, 1e-9);
            xs.push_back((pts[0].x + pts[1].x) / 2.0);
        }
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), c.centres.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.centres[i], 1e-9) << i;

        // A tick in the middle of a 5-long line: dragged only when the groups are shorter.
        const ZkDbObjectId shorter = wire({{0, y + 5, 0}, {5, y + 5, 0}, {5, y + 15, 0}}, styled);
        y += 30.0;
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepWire::desc(), true), ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbWire> w(shorter, ZkDb::kForWrite);
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
        ASSERT_EQ(rep->moveGripPointsAt(w.object(), {0}, ZkGeVector3d(1, 0, 0)), Zkad::eOk);
        std::vector<double> ticks;
        ASSERT_EQ(w->getTickPositions(ticks), Zkad::eOk);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_NEAR(ticks[0], c.dragged ? 0.7 : 0.5, 1e-9);
    }
}

// Drawing a home run between an undo and its redo records no change: the redo still puts back
// what the undo took, and the anchored part still hears of the draw.
TEST_F(WireDisplayTest, AHomeRunDrawBetweenUndoAndRedoKeepsTheRedo) {
    const ZkDbObjectId w = wire({{0, 0, 0}, {10, 0, 0}}, style({}));
    {
        ZkDbObjectPointer<TevbDbWire> open(w, ZkDb::kForWrite);
        ASSERT_EQ(open->setHomeRun(true), Zkad::eOk);
    }
    auto* part = new TevbDbMvPart;
    ZkDbObjectId partId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ASSERT_EQ(space->appendZkDbEntity(partId, part), Zkad::eOk);
        part->close();
    }
    {
        auto* anchor = new TevbDbAnchorEntToCurve;
        ASSERT_EQ(anchor->setReferenceId(w), Zkad::eOk);
        anchor->getPosition()->setDistance(4.0);
        ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForWrite);
        ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
    }
    const ZkDbObjectId edited = [&] {
        auto* line = new ZkDbLine(ZkGePoint3d(0, 20, 0), ZkGePoint3d(5, 20, 0));
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, line), Zkad::eOk);
        line->close();
        return id;
    }();
    // Drawn once before, as a drawing on screen is.
    drawn(w);
    db->setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbLine> line(edited, ZkDb::kForWrite);
        ASSERT_EQ(line->setEndPoint(ZkGePoint3d(9, 20, 0)), Zkad::eOk);
    }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    ASSERT_GT(db->numRedoStates(), 0u);
    unsigned before = 0;
    {
        ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForRead);
        before = entity->graphicsChangeCount();
    }
    drawn(w);
    {
        ZkDbObjectPointer<TevDbEntity> entity(partId, ZkDb::kForRead);
        EXPECT_GT(entity->graphicsChangeCount(), before);
    }
    EXPECT_GT(db->numRedoStates(), 0u);
    ASSERT_EQ(db->redo(), Zkad::eOk);
    ZkDbObjectPointer<ZkDbLine> line(edited, ZkDb::kForRead);
    EXPECT_TRUE(line->endPoint().isEqualTo({9, 20, 0}));
}

// A wire with ticks in a block, seen through references at the origin, away from it and
// turned, from above and from aside, the references drawn in either order: everything each
// reference draws lies where that reference shows the wire, before and after the wire is moved
// in its block.
TEST_F(WireDisplayTest, AWireInABlockDrawsWhereEachReferenceShowsIt) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    {
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        ZkDbObjectId mark;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(mark, db.get()), Zkad::eOk);
        ASSERT_EQ(s->setTickBlockId(1, mark), Zkad::eOk);
        ASSERT_EQ(s->setTickScale(1, 0.2), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnWires(true), Zkad::eOk);
    }
    const ZkDbObjectId block = addBlock("FEED");
    auto* w = new TevbDbWire;
    const ZkGePoint3d points[] = {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}};
    for (int32_t i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
        ASSERT_EQ(w->setSegmentCurve(c, ZkGeVector3d::kZAxis, i), Zkad::eOk);
    }
    ASSERT_EQ(w->updateJointCuts(), Zkad::eOk);
    w->setStyleId(styled);
    w->syncConnectionComponents(styleId, 0);
    ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
    ASSERT_EQ(w->setTicksShown(true), Zkad::eOk);
    const ZkDbObjectId wireId = testAppendToBlock(block, w);
    std::vector<ZkDbObjectId> references{addReference(block, {0, 0, 0}),
                                         addReference(block, {100, 0, 0}),
                                         addReference(block, {0, 100, 0})};
    {
        ZkDbObjectPointer<ZkDbBlockReference> turned(references[2], ZkDb::kForWrite);
        ASSERT_EQ(turned->setRotation(M_PI / 2), Zkad::eOk);
    }
    services->processMemberUpdates(db.get(), 0);
    const std::vector<ZkGeVector3d> views{ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)};
    for (double shift : {0.0, 5.0}) {
        SCOPED_TRACE(shift);
        if (shift != 0.0) {
            ZkDbObjectPointer<TevbDbWire> open(wireId, ZkDb::kForWrite);
            ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation({shift, 0, 0})), Zkad::eOk);
        }
        std::vector<ZkDbObjectId> order = references;
        for (int round = 0; round < 2; ++round) {
            expectEveryReferenceDrawsInPlace(db.get(), order, views, {shift, 0, 0},
                                             {shift + 20, 10, 0}, 0.5);
            std::reverse(order.begin(), order.end());
        }
    }
}

// The groups' width that centres them on their tick is measured at the scale they are drawn
// at, the wire's drawing's, whatever drawing the services work in: with another drawing current
// at annotation scale 4, a 10-long wire at scale 1 still draws its five marks about the tick.
TEST_F(WireDisplayTest, TheTickGroupsCentreOnTheirTickWhateverDrawingIsCurrent) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    {
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        ZkDbObjectId block;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
        for (int g = 1; g <= 3; ++g) {
            ASSERT_EQ(s->setTickBlockId(g, block), Zkad::eOk);
            ASSERT_EQ(s->setTickScale(g, 0.2), Zkad::eOk);
        }
        ASSERT_EQ(s->setGroupTickCount(2, 1), Zkad::eOk);
        ASSERT_EQ(s->setGroupTickCount(3, 1), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnWires(true), Zkad::eOk);
    }
    const ZkDbObjectId id = wire({{0, 0, 0}, {10, 0, 0}}, styled);
    {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
        ASSERT_EQ(w->setTicksShown(true), Zkad::eOk);
    }
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(4.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    current.set(other.get());
    std::vector<double> xs;
    for (const ZkGiPrimitive& p : drawn(id)) {
        const std::vector<ZkGePoint3d> pts = p.worldPoints();
        if (pts.size() == 2 && (pts[0] - pts[1]).length() < 0.5)
            xs.push_back((pts[0].x + pts[1].x) / 2.0);
    }
    std::sort(xs.begin(), xs.end());
    const std::vector<double> centres{3.5, 4.0, 4.5, 5.5, 6.5};
    ASSERT_EQ(xs.size(), centres.size());
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], centres[i], 1e-9) << i;
}

// A wire drawn, then edited (the drawing's annotation scale, its style in the style itself, its
// own ticks, an undo of its move), draws as a wire made afresh in its place: nothing kept from
// the draw before the edit shows.
TEST_F(WireDisplayTest, AnEditedWireDrawsAsAFreshOne) {
    const ZkDbObjectId styled = styleWithTickGroupsThreeLong();
    {
        ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
        ZkDbObjectId mark;
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(mark, db.get()), Zkad::eOk);
        ASSERT_EQ(s->setTickBlockId(1, mark), Zkad::eOk);
        ASSERT_EQ(s->setTickScale(1, 0.2), Zkad::eOk);
        ASSERT_EQ(s->setTicksOnWires(true), Zkad::eOk);
    }
    const std::vector<ZkGePoint3d> path{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}};
    auto make = [&] {
        const ZkDbObjectId id = wire(path, styled);
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        EXPECT_EQ(w->addTick(new TevbWireAnnotationTick(0.5)), Zkad::eOk);
        EXPECT_EQ(w->setTicksShown(true), Zkad::eOk);
        return id;
    };
    const ZkDbObjectId kept = make();
    auto expectAsFresh = [&] {
        const std::vector<ZkGiPrimitive> old = drawn(kept);
        {
            ZkDbObjectPointer<TevbDbWire> w(kept, ZkDb::kForWrite);
            ASSERT_EQ(w->erase(), Zkad::eOk);
        }
        const ZkDbObjectId fresh = make();
        expectSameShapes(old, drawn(fresh));
        {
            ZkDbObjectPointer<TevbDbWire> w(fresh, ZkDb::kForWrite);
            ASSERT_EQ(w->erase(), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbWire> w(kept, ZkDb::kForWrite, true);
        ASSERT_EQ(w->erase(false), Zkad::eOk);
    };
    drawn(kept);
    {
        SCOPED_TRACE("annotation scale");
        ASSERT_EQ(db->setAnnotationScale(2.0), Zkad::eOk);
        expectAsFresh();
    }
    {
        SCOPED_TRACE("style");
        {
            ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
            ASSERT_EQ(s->setTickSpacing(0.8), Zkad::eOk);
        }
        expectAsFresh();
    }
    {
        SCOPED_TRACE("undo of a move");
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbWire> w(kept, ZkDb::kForWrite);
            ASSERT_EQ(w->transformBy(ZkGeMatrix3d::translation({0, 3, 0})), Zkad::eOk);
        }
        drawn(kept);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);
        expectAsFresh();
    }
}

namespace {


// Whether the records are the expected ones: each at its point within tol, of its mode and size.
::testing::AssertionResult sameRecords(const std::vector<TevbCleanupRecord>& got,
                                       const std::vector<TevbCleanupRecord>& want, double tol) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " records where " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].point.distanceTo(want[i].point) > tol || got[i].mode != want[i].mode ||
            got[i].size != want[i].size)
            return ::testing::AssertionFailure()
                   << "record " << i << " at (" << got[i].point.x << ", " << got[i].point.y << ", "
                   << got[i].point.z << ") mode " << got[i].mode << " size " << got[i].size
                   << " where at (" << want[i].point.x << ", " << want[i].point.y << ", "
                   << want[i].point.z << ") mode " << want[i].mode << " size " << want[i].size;
    return ::testing::AssertionSuccess();
}

} // namespace

// A wire crossed by a wire behind it (it hops over it) and by a later wire that gaps it, all
// placed by m: the records are those at the origin carried, however far out they stand (a
// crossing computed among coordinates of a million comes a few 1e-10 off either wire).
class WireCrossingsPlaced : public WireDisplayTest {
protected:
    ::testing::AssertionResult crossingsCarried(const ZkGeMatrix3d& m) {
        const ZkDbObjectId hops = style({1, 1, 0.5}), behind = style({1, 2, 0.6}),
                           gaps = style({2, 1, 0.7});
        const ZkDbObjectId through = wireAt(m, {{0, 0, 0}, {10, 0, 0}}, hops);
        const ZkDbObjectId under = wireAt(m, {{3, -5, 0}, {3, 5, 0}}, behind);
        const ZkDbObjectId over = wireAt(m, {{7, -5, 0}, {7, 5, 0}}, gaps);
        const double tol = 1e-6;
        ::testing::AssertionResult same = sameRecords(
            records(through),
            {{m * ZkGePoint3d(3, 0, 0), 0.5, 1}, {m * ZkGePoint3d(7, 0, 0), 0.7, 2}}, tol);
        if (!same) return same;
        for (const ZkDbObjectId& id : {under, over}) {
            same = sameRecords(records(id), {}, tol);
            if (!same) return same;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WireCrossingsPlaced, FarFromTheOriginTheCrossingsAreFound) {
    const ZkGeMatrix3d placements[] = {
        ZkGeMatrix3d::kIdentity,
        ZkGeMatrix3d::translation({0, -2097171.5, -1e7}) *
            ZkGeMatrix3d::rotation(1.5685068541491711, ZkGeVector3d::kZAxis),
        ZkGeMatrix3d::translation({0, 1082579, -5517680.7940006256}) *
            ZkGeMatrix3d::rotation(2.5061618856448917, ZkGeVector3d::kZAxis),
        ZkGeMatrix3d::translation({0.5, -1e7, 0}) *
            ZkGeMatrix3d::rotation(0.5, ZkGeVector3d::kZAxis),
        ZkGeMatrix3d::translation({3e6, 1e7, 0}),
    };
    for (const ZkGeMatrix3d& m : placements) {
        SCOPED_TRACE(describeMatrix(m));
        EXPECT_TRUE(crossingsCarried(m));
    }
}

RC_GTEST_FIXTURE_PROP(WireCrossingsPlaced, WhereverTheyStandTheCrossingsAreThoseCarried, ()) {
    const ZkGeMatrix3d m = *planMotionsOutToTenMillion();
    RC_LOG() << "placed by " << describeMatrix(m) << "\n";
    const ::testing::AssertionResult same = crossingsCarried(m);
    if (!same) RC_FAIL(same.message());
}

// A tee of three wires (one ends where two start) and a wire ending on the middle of one of
// them, each moved far away and back as a user's move: the tee cuts nothing and the ending wire
// still cuts its junction gap. Back near the origin each wire's ends carry the rounding of the
// far coordinates (some 1e-9 at ten million, each wire its own), so that the ends of the tee no
// longer meet within the host's 1e-10: the tee was taken for a crossing and hopped.
class WireTeeMovedAndBack : public WireDisplayTest {
protected:
    ::testing::AssertionResult teeKept(const ZkGeMatrix3d& at, const ZkGeMatrix3d& away) {
        const ZkDbObjectId joins = style({1, 1, 2.0, true, 0.5});
        const std::vector<ZkDbObjectId> ids = {wireAt(at, {{0, 0, 0}, {20, 0, 0}}, joins),
                                               wireAt(at, {{20, 0, 0}, {20, 20, 0}}, joins),
                                               wireAt(at, {{20, 0, 0}, {35, 0, 0}}, joins),
                                               wireAt(at, {{28, 0, 0}, {28, 10, 0}}, joins)};
        std::vector<std::vector<TevbCleanupRecord>> before;
        for (const ZkDbObjectId& id : ids)
            before.push_back(records(id));
        // The wire ended on cuts a junction gap; the others nothing.
        ::testing::AssertionResult reference =
            sameRecords(before[2], {{at * ZkGePoint3d(28, 0, 0), 0.5, 2}}, 1e-6);
        if (!reference) return reference << " (before the move)";
        move(ids, away);
        move(ids, away.inverse());
        for (size_t i = 0; i < ids.size(); ++i) {
            ::testing::AssertionResult same = sameRecords(records(ids[i]), before[i], 1e-6);
            if (!same) return same << " (wire " << i << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WireTeeMovedAndBack, FarAwayAndBackTheTeeCutsWhatItCut) {
    for (const PlacedAndAway& m : teeMovesFarAndBack())
        EXPECT_TRUE(teeKept(m.at, m.away));
}

RC_GTEST_FIXTURE_PROP(WireTeeMovedAndBack, WhereverItGoesAndComesBackTheTeeCutsWhatItCut, ()) {
    const ZkGeMatrix3d at = *planMotionsOutToTenMillion();
    const ZkGeMatrix3d away = *planMotionsOutToTenMillion();
    RC_LOG() << "placed by " << describeMatrix(at) << ", moved by " << describeMatrix(away) << "\n";
    const ::testing::AssertionResult kept = teeKept(at, away);
    if (!kept) RC_FAIL(kept.message());
}

// A wire's box holds everything it draws: its tick groups (here laid out from before its start,
// the tick standing next to it), the hop over the wire behind it and the junction block where it
// meets another wire, wherever it stands.
class WireBoxPlaced : public WireDisplayTest {
protected:
    ::testing::AssertionResult boxHoldsWhatItDraws(const ZkGeMatrix3d& m, double tick,
                                                   double tickScale) {
        const ZkDbObjectId styled = style({1, 1, 2.0, true, 0.5});
        const ZkDbObjectId behind = style({1, 2, 2.0});
        {
            ZkDbObjectPointer<TevbDbWireStyle> s(styled, ZkDb::kForWrite);
            ZkDbObjectId block;
            EXPECT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
            const double turns[4] = {kTevTickForwardAngle, kTevQuarterTurn, kTevTickBackAngle, 0};
            const uint16_t counts[4] = {3, 1, 1, 0};
            for (int g = 1; g <= 4; ++g) {
                EXPECT_EQ(s->setTickBlockId(g, block), Zkad::eOk);
                EXPECT_EQ(s->setTickScale(g, tickScale), Zkad::eOk);
                EXPECT_EQ(s->setTickRotation(g, turns[g - 1]), Zkad::eOk);
                EXPECT_EQ(s->setGroupTickCount(g, counts[g - 1]), Zkad::eOk);
            }
            EXPECT_EQ(s->setTickSpacing(0.6), Zkad::eOk);
            EXPECT_EQ(s->setGapAfterGroup(1, 1.2), Zkad::eOk);
            EXPECT_EQ(s->setGapAfterGroup(2, 1.2), Zkad::eOk);
            EXPECT_EQ(s->setTicksOnWires(true), Zkad::eOk);
        }
        const ZkDbObjectId id = wireAt(m, {{0, 0, 0}, {10, 0, 0}}, styled);
        wireAt(m, {{10, 0, 0}, {10, 8, 0}}, styled);
        wireAt(m, {{6, -4, 0}, {6, 4, 0}}, behind);
        {
            ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
            EXPECT_EQ(w->addTick(new TevbWireAnnotationTick(tick)), Zkad::eOk);
            EXPECT_EQ(w->setTicksShown(true), Zkad::eOk);
        }
        ZkDbExtents box;
        {
            ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForRead);
            if (w->getGeomExtents(box) != Zkad::eOk)
                return ::testing::AssertionFailure() << "no box";
        }
        const double tol = 1e-9 + 1e-14 * (m * ZkGePoint3d::kOrigin).asVector().length();
        size_t arcs = 0;
        for (const ZkGiPrimitive& p : drawn(id)) {
            const bool arc =
                p.kind == ZkGiPrimitiveKind::kCircularArc || p.kind == ZkGiPrimitiveKind::kCircle;
            arcs += arc ? 1 : 0;
            for (const ZkGePoint3d& q : arc ? p.worldSamples(16) : p.worldPoints())
                if (q.x < box.minPoint.x - tol || q.y < box.minPoint.y - tol ||
                    q.z < box.minPoint.z - tol || q.x > box.maxPoint.x + tol ||
                    q.y > box.maxPoint.y + tol || q.z > box.maxPoint.z + tol)
                    return ::testing::AssertionFailure()
                           << "(" << q.x << ", " << q.y << ", " << q.z << ") drawn outside ("
                           << box.minPoint.x << ", " << box.minPoint.y << ", " << box.minPoint.z
                           << ").."
                           << "(" << box.maxPoint.x << ", " << box.maxPoint.y << ", "
                           << box.maxPoint.z << ")";
        }
        // The hop is drawn.
        if (arcs == 0) return ::testing::AssertionFailure() << "no hop drawn";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(WireBoxPlaced, TheBoxHoldsTheTicksTheHopAndTheJunction) {
    // The tick at 0.5 (its segment's parameter runs 0 to 1): its groups, 3.6 wide, start 1.3
    // before the wire.
    EXPECT_TRUE(boxHoldsWhatItDraws(ZkGeMatrix3d::kIdentity, 0.05, 1.6));
    EXPECT_TRUE(boxHoldsWhatItDraws(ZkGeMatrix3d::translation({0, 0, -1e7}) *
                                        ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis),
                                    0.5, 1.6));
}

RC_GTEST_FIXTURE_PROP(WireBoxPlaced, WhereverItStandsTheBoxHoldsWhatTheWireDraws, ()) {
    const ZkGeMatrix3d m = *planMotionsOutToTenMillion();
    const double tick = *roundOrBetween({0.0, 0.05, 0.5, 1.0}, 0.0, 1.0);
    const double scale = *roundOrBetween({1.0, 1.6, 4.0}, 0.1, 10.0);
    RC_LOG() << "placed by " << describeMatrix(m) << ", tick " << tick << ", scale " << scale
             << "\n";
    const ::testing::AssertionResult holds = boxHoldsWhatItDraws(m, tick, scale);
    if (!holds) RC_FAIL(holds.message());
}

} // namespace electrical_wiredisp_test
