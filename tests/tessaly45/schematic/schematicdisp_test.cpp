#include "tessaly45/schematic/schematicdisp.h"

#include "samples.h"
#include "support/hatchlesslists.h"
#include "support/elecschemblockviews.h"
#include "support/ownedlists.h"
#include "support/rigidmotions.h"
#include "tessaly45/family/customblock.h"

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/arcgrips.h"
#include "tessaly45/graph/linedisplayfixture.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/geo.h"
#include "tevbase/objectcheck.h"
#include "tevbase/textdefaults.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"
#include "zk/db/drawingfile.h"
#include "support/filing.h"
#include "tessaly45/frame/hostopen.h"
#include "zk/gi/recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include <rapidcheck/gtest.h>

namespace schematic_schematicdisp_test {

namespace {

struct LineStyle {
    int32_t mode = 0;
    uint16_t priority = 1;
    double size = 1.0;
    bool junction = false;
    double junctionScale = 1.0;
    bool markers = false;
    double markerScale = 1.0;
};

class SchematicDisplayTest
    : public LineDisplayTest<TevbDbDispRepSchematic, TevbDispRepTDataSchematic> {
protected:
    SchematicDisplayTest() : LineDisplayTest("TevbDbSchematic", kTevbSchematicCleanupName) {}
    ZkDbObjectId style(const LineStyle& fields) {
        auto* s = new TevbDbSchematicStyle;
        s->setCrossingMode(fields.mode);
        s->setCrossingPriority(fields.priority);
        s->setCrossingSize(fields.size);
        s->setJunctionScale(ZkGeScale3d(fields.junctionScale, fields.junctionScale, 1.0));
        ZkDbObjectId dot;
        EXPECT_EQ(tevbEnsureCircDrop1LineBlock(dot, db.get()), Zkad::eOk);
        s->setJunctionBlockId(fields.junction ? dot : ZkDbObjectId());
        const ZkGeScale3d marker(fields.markerScale, fields.markerScale, 1.0);
        s->setStartMarkerScale(marker);
        s->setEndMarkerScale(marker);
        s->setStartMarkerBlockId(fields.markers ? dot : ZkDbObjectId());
        s->setEndMarkerBlockId(fields.markers ? dot : ZkDbObjectId());
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictSchematicStyle(db.get()).add("S" + std::to_string(++styles_), s, id),
                  Zkad::eOk);
        s->close();
        return id;
    }
    // A line of segments through the points (an arc piece through three points where a middle
    // point is given as a triple).
    ZkDbObjectId line(std::vector<std::unique_ptr<ZkGeCurve3d>> curves,
                      const ZkDbObjectId& styleOfLine) {
        auto* s = new TevbDbSchematic;
        for (auto& c : curves)
            EXPECT_EQ(s->appendPieceCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
        s->setStyleId(styleOfLine);
        s->updateEndMarks();
        s->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, s), Zkad::eOk);
        s->close();
        return id;
    }
    ZkDbObjectId polyline(const std::vector<ZkGePoint3d>& points, const ZkDbObjectId& s) {
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            curves.push_back(std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]));
        return line(std::move(curves), s);
    }
    TevbDbDispRepSchematic* rep() {
        if (!rep_)
            rep_ = std::make_unique<ZkDbObjectPointer<TevDbDispRep>>(
                tevRepresentationObjectId(db.get(), TevbDbDispRepSchematic::desc(), true),
                ZkDb::kForRead);
        return TevbDbDispRepSchematic::cast(rep_->object());
    }
    // A multi-view part at the point whose view block is a square of half side `half`, its
    // definition of part type `type`, anchored to the line.
    ZkDbObjectId partOn(const ZkDbObjectId& lineId, const ZkGePoint3d& at, double half,
                        uint16_t type) {
        const ZkDbObjectId block = squareBlock(half);
        const std::string name = "B" + std::to_string(styles_);
        auto* partStyle = new TevbDbMvPartStyle;
        auto* def = new TevbMvPartViewDef;
        def->setBlockId(block);
        def->setViewDirection(tevbViewIndexOfDirection(ZkGeVector3d::kZAxis), true);
        def->setUsesAnnotationScale(0);
        partStyle->addViewDef(def);
        partStyle->setPartType(type);
        ZkDbObjectId styleOfPart;
        {
            ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
            EXPECT_EQ(nod->setAt("P" + name, partStyle, styleOfPart), Zkad::eOk);
            partStyle->close();
        }
        auto* p = new TevbDbMvPart;
        p->setStyleId(styleOfPart);
        p->setLocation(at);
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, p), Zkad::eOk);
            p->close();
        }
        anchorTo(lineId, id, at);
        return id;
    }
    // A block of a square of half side `half` about its origin.
    ZkDbObjectId squareBlock(double half) {
        const std::string name = "Q" + std::to_string(++styles_);
        ZkDbObjectId block;
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName(name);
        EXPECT_EQ(table->add(block, record), Zkad::eOk);
        const ZkGePoint3d c[] = {
            {-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
        for (int i = 0; i < 4; ++i) {
            ZkDbObjectId edgeId;
            auto* edge = new ZkDbLine(c[i], c[(i + 1) % 4]);
            EXPECT_EQ(record->appendZkDbEntity(edgeId, edge), Zkad::eOk);
            edge->close();
        }
        record->close();
        return block;
    }
    // A schematic symbol style of part type `type`: its plan block a square of half side
    // `half`, its blocks for the three isometric planes (shown unturned) squares of twice that.
    ZkDbObjectId symbolStyle(double half, uint16_t type) {
        auto* style = new TevbDbSchematicSymbolStyle;
        auto* plan = new TevbMvPartViewDef;
        plan->setBlockId(squareBlock(half));
        plan->setViewDirection(tevbViewIndexOfDirection(ZkGeVector3d::kZAxis), true);
        plan->setUsesAnnotationScale(0);
        EXPECT_EQ(style->addViewDef(plan), Zkad::eOk);
        const ZkDbObjectId large = squareBlock(2.0 * half);
        for (int plane = 0; plane < 3; ++plane) {
            auto* iso = new TevbMvPartViewDef;
            iso->setBlockId(large);
            EXPECT_EQ(iso->setViewKind(plane), Zkad::eOk);
            iso->setViewDirection(tevbIsoViewIndex(0.0, plane), true);
            iso->setUsesAnnotationScale(0);
            EXPECT_EQ(style->addViewDef(iso), Zkad::eOk);
        }
        style->setPartType(type);
        ZkDbObjectId id;
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        EXPECT_EQ(nod->setAt("SY" + std::to_string(++styles_), style, id), Zkad::eOk);
        style->close();
        return id;
    }
    // A schematic symbol of the style anchored to the line at `at`; isometric on `plane` when
    // that is 0 to 2.
    ZkDbObjectId symbolOn(const ZkDbObjectId& lineId, const ZkGePoint3d& at,
                          const ZkDbObjectId& style, int32_t plane = -1) {
        auto* symbol = new TevbDbSchematicSymbol;
        EXPECT_EQ(symbol->setStyleId(style), Zkad::eOk);
        symbol->setLocation(at);
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, symbol), Zkad::eOk);
            if (plane >= 0) {
                EXPECT_EQ(symbol->setIsoPlaneFixed(true), Zkad::eOk);
                EXPECT_EQ(symbol->setIsoPlane(plane), Zkad::eOk);
            }
            symbol->close();
        }
        anchorTo(lineId, id, at);
        return id;
    }
    // The spans along X of the line's curves after breakAtSymbols.
    std::vector<std::pair<double, double>> spans(const ZkDbObjectId& id) {
        TevbCurveList out;
        EXPECT_EQ(broken(id, out), Zkad::eOk);
        std::vector<std::pair<double, double>> found;
        for (const auto& c : out)
            found.emplace_back(tevbCurveStartPoint(*c).x, tevbCurveEndPoint(*c).x);
        return found;
    }
    unsigned graphicsChanges(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
        return entity ? entity->graphicsChangeCount() : 0u;
    }
    // Anchors the entity to the line at the distance of `at` from the line's start (the lines
    // the tests anchor to are straight).
    void anchorTo(const ZkDbObjectId& lineId, const ZkDbObjectId& id, const ZkGePoint3d& at) {
        ZkGePoint3d start;
        {
            ZkDbObjectPointer<TevbDbSchematic> line(lineId, ZkDb::kForRead);
            ASSERT_TRUE(line);
            ASSERT_EQ(line->getStartPoint(start), Zkad::eOk);
        }
        auto* anchor = new TevbDbAnchorEntToCurve;
        ASSERT_EQ(anchor->setReferenceId(lineId), Zkad::eOk);
        anchor->getPosition()->setDistance(start.distanceTo(at));
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
        ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
    }
    // The line's curves after breakAtSymbols (3 and nothing when it refuses), seen along view.
    Zkad::ErrorStatus broken(const ZkDbObjectId& id, TevbCurveList& out,
                             const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, db.get(), view, TevDrawContextClass::kViewportDraw);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        TevbDispRepTDataSchematic data;
        data.entity = entity.object();
        EXPECT_EQ(rep()->beginDraw(&ctx, &data), Zkad::eOk);
        TevbCurveList curves;
        const TevbImpSchematic* imp = data.schematic->getImpForRead();
        for (int32_t i = 0; i < imp->getPieceCount(); ++i)
            curves.push_back(imp->pieceWorldCurve(i));
        const Zkad::ErrorStatus es = rep()->breakAtSymbols(&data, std::move(curves), out);
        rep()->endDraw(&data);
        return es;
    }
    void TearDown() override {
        rep_.reset();
        GraphDrawingTest::TearDown();
    }
    std::unique_ptr<ZkDbObjectPointer<TevDbDispRep>> rep_;
};

} // namespace

// Two crossing lines, A drawn before B: the line in front (smaller priority, or at equal
// priority the one drawn later) hops over the other when its style hops; a front line whose
// style gaps cuts a gap of its own size into the line behind; a line of mode 0 is never cut.
TEST_F(SchematicDisplayTest, CrossingRecordsFollowPriorityModeAndDrawOrder) {
    expectCrossingRecords<LineStyle>(
        {
            {{1, 1, 0.5}, {1, 1, 0.7}, 0, 1, 0.0, 0.7},
            {{2, 1, 0.5}, {2, 1, 0.7}, 2, 0, 0.7, 0.0},
            {{1, 1, 0.5}, {0, 2, 0.7}, 1, 0, 0.5, 0.0},
            {{1, 2, 0.5}, {2, 1, 0.7}, 2, 0, 0.7, 0.0},
            {{0, 1, 0.5}, {2, 1, 0.7}, 0, 0, 0.0, 0.0},
        },
        [&](const std::vector<ZkGePoint3d>& points, const LineStyle& fields) {
            return polyline(points, style(fields));
        });
}

// A line crossing itself gets a record of its own size and mode there, not at its joints; a
// line ending on the middle of another and joined to it there cuts a gap of its junction
// scale's x into it, unless a part is joined at that end too.
TEST_F(SchematicDisplayTest, SelfCrossingsAndJunctionGaps) {
    const ZkDbObjectId looped =
        polyline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {5, 5, 0}, {5, -5, 0}}, style({1, 1, 0.3}));
    const std::vector<TevbCleanupRecord> self = records(looped);
    ASSERT_EQ(self.size(), 1u);
    EXPECT_TRUE(self[0].point.isEqualTo({5, 0, 0}));
    EXPECT_EQ(self[0].mode, 1);
    EXPECT_DOUBLE_EQ(self[0].size, 0.3);

    const ZkDbObjectId through = polyline({{100, 0, 0}, {110, 0, 0}}, style({}));
    const ZkDbObjectId tee = polyline({{105, 0, 0}, {105, 6, 0}}, style({1, 1, 1.0, true, 0.4}));
    std::vector<ZkDbObjectId> joined;
    {
        ZkDbObjectPointer<TevbDbSchematic> t(tee, ZkDb::kForRead);
        t->getObjectsConnectedAtPoint({105, 0, 0}, joined);
    }
    ASSERT_NE(std::find(joined.begin(), joined.end(), through), joined.end());
    const std::vector<TevbCleanupRecord> cut = records(through);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].point.isEqualTo({105, 0, 0}));
    EXPECT_EQ(cut[0].mode, 2);
    EXPECT_DOUBLE_EQ(cut[0].size, 0.4);
    EXPECT_TRUE(records(tee).empty());
}

// The clean-up through the representation: a hop record cuts h = 0.5 on both sides and a half
// circle about the crossing bridges the cut; the tolerances are as they were afterwards; no
// curves: 3.
TEST_F(SchematicDisplayTest, HopCutsTheLineAndBridgesIt) {
    const ZkDbObjectId id = polyline({{0, 0, 0}, {10, 0, 0}}, style({1, 1, 1.0}));
    ZkDbObjectPointer<TevbDbSchematic> open(id, ZkDb::kForRead);
    TevbDispRepTDataSchematic data;
    data.schematic = open.object();
    ASSERT_EQ(TevbDbSchematicStyle::openAndCast(data.style, open->getStyleId(), ZkDb::kForRead),
              Zkad::eOk);
    data.cleanupRecords = {{{5, 0, 0}, 1.0, 1}};
    const ZkGeTol before = ZkGeContext::gTol;
    TevbCurveList curves, out;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    ASSERT_EQ(rep()->applyCleanup(&data, std::move(curves), out), Zkad::eOk);
    ASSERT_EQ(out.size(), 3u);
    int arcs = 0;
    for (const auto& c : out) {
        if (c->isKindOf(ZkGe::kCircArc3d)) {
            ++arcs;
            const auto& arc = static_cast<const ZkGeCircArc3d&>(*c);
            EXPECT_TRUE(arc.center().isEqualTo({5, 0, 0}));
            EXPECT_NEAR(arc.radius(), 0.5, 1e-9);
        } else {
            const double lo = std::min(tevbCurveStartPoint(*c).x, tevbCurveEndPoint(*c).x);
            const double hi = std::max(tevbCurveStartPoint(*c).x, tevbCurveEndPoint(*c).x);
            EXPECT_TRUE((std::fabs(lo) < 1e-9 && std::fabs(hi - 4.5) < 1e-9) ||
                        (std::fabs(lo - 5.5) < 1e-9 && std::fabs(hi - 10) < 1e-9));
        }
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(ZkGeContext::gTol.equalPoint(), before.equalPoint());
    EXPECT_EQ(ZkGeContext::gTol.equalVector(), before.equalVector());
    TevbCurveList none;
    EXPECT_EQ(rep()->applyCleanup(&data, TevbCurveList(), none), Zkad::eInvalidInput);
    data.release();
}

// A part anchored on the middle of a line splits it there: part type 0 only splits, type 1
// (box) also trims both sides back to the square; a part at the line's end leaves the line as
// it is (the walk ends); a line with nothing anchored answers 3.
TEST_F(SchematicDisplayTest, APartOnTheLineSplitsAndTrimsItByPartType) {
    const struct Case {
        ZkGePoint3d at;
        uint16_t type;
        std::vector<std::pair<double, double>> spans;
    } cases[] = {
        {{5, 0, 0}, 0, {{0, 5}, {5, 10}}},
        {{5, 0, 0}, 1, {{0, 4}, {6, 10}}},
        {{10, 0, 0}, 1, {{0, 10}}},
    };
    double y = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(y);
        const ZkDbObjectId id = polyline({{0, y, 0}, {10, y, 0}}, style({}));
        TevbCurveList none;
        EXPECT_EQ(broken(id, none), Zkad::eInvalidInput);
        partOn(id, {c.at.x, y, 0}, 1.0, c.type);
        TevbCurveList out;
        ASSERT_EQ(broken(id, out), Zkad::eOk);
        ASSERT_EQ(out.size(), c.spans.size());
        for (size_t i = 0; i < out.size(); ++i) {
            EXPECT_NEAR(tevbCurveStartPoint(*out[i]).x, c.spans[i].first, 1e-6);
            EXPECT_NEAR(tevbCurveEndPoint(*out[i]).x, c.spans[i].second, 1e-6);
        }
        y += 20.0;
    }
}

// The parts on a line are found through their filed anchors: the drawing saved and opened
// again draws the line split and trimmed at its part exactly as before saving.
TEST_F(SchematicDisplayTest, AReopenedDrawingDrawsItsLineSplitAtItsPart) {
    const ZkDbObjectId id = polyline({{0, 0, 0}, {10, 0, 0}}, style({}));
    partOn(id, {5, 0, 0}, 1.0, 1);
    const std::vector<ZkGiPrimitive> before = drawn(id);
    ASSERT_FALSE(before.empty());
    // Split and trimmed: nothing drawn inside the part's square.
    for (const ZkGiPrimitive& p : before)
        for (const ZkGePoint3d& q : p.worldPoints())
            EXPECT_FALSE(q.x > 4.0 + 1e-6 && q.x < 6.0 - 1e-6);
    ReopenedDrawing reopened = saveAndReopen(*db);
    ASSERT_EQ(reopened.status, Zkad::eOk);
    services->getDatabaseData(reopened.db.get())->openProcessed = true;
    const std::vector<ZkGiPrimitive> after = drawn(reopened.idOf(id), reopened.db.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const std::vector<ZkGePoint3d> a = after[i].worldPoints(), b = before[i].worldPoints();
        ASSERT_EQ(a.size(), b.size()) << i;
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_TRUE(a[k].isEqualTo(b[k])) << i << " " << k;
    }
    services->setCurrentDatabase(nullptr);
    reopened.db.reset();
}

// The start marker is drawn only on a first piece longer than twice |marker scale x| x A: a
// line of 3 takes a marker of scale 1, a line of 1.5 does not.
TEST_F(SchematicDisplayTest, MarkersNeedAPieceLongerThanTwiceTheirScale) {
    const ZkDbObjectId plain = style({});
    const ZkDbObjectId marked = style({0, 1, 1.0, false, 1.0, true, 1.0});
    for (double length : {3.0, 1.5}) {
        SCOPED_TRACE(length);
        const size_t bare =
            drawn(polyline({{0, 50 + length, 0}, {length, 50 + length, 0}}, plain)).size();
        const size_t with =
            drawn(polyline({{0, 60 + length, 0}, {length, 60 + length, 0}}, marked)).size();
        if (length > 2.0)
            EXPECT_GT(with, bare);
        else
            EXPECT_EQ(with, bare);
    }
}

// A line marked at both ends, 10 long, at the origin and turned far from it: its box, as the
// member index takes it, holds its markers (each a circle drop 1 across at the marker scale,
// standing past the line's ends and across it), not only its pieces.
TEST_F(SchematicDisplayTest, ALinesBoxHoldsTheMarkersDrawnAtItsEnds) {
    LineStyle marked;
    marked.markers = true;
    marked.markerScale = 2.0;
    const ZkDbObjectId withMarkers = style(marked);
    const ZkGeVector3d along(std::cos(0.7), std::sin(0.7), 0);
    struct Case {
        const char* name;
        ZkGePoint3d from;
        ZkGeVector3d direction;
    } cases[] = {{"at the origin", {0, 400, 0}, ZkGeVector3d::kXAxis},
                 {"turned far", {1e6, -7e5, 30}, along}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = polyline({c.from, c.from + c.direction * 10}, withMarkers);
        ZkDbExtents box, pieces;
        {
            ZkDbObjectPointer<TevbDbSchematic> line(id, ZkDb::kForRead);
            ASSERT_TRUE(line);
            ASSERT_EQ(line->getGeomExtents(box), Zkad::eOk);
            ZkGeBoundBlock3d block;
            ASSERT_EQ(line->getImpForRead()->getWorldBoundBlock(block), Zkad::eOk);
            block.setToBox(true);
            pieces = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
        }
        const double tol = 1e-9 * (1.0 + c.from.asVector().length());
        auto inside = [tol](const ZkDbExtents& x, const ZkGePoint3d& p) {
            return p.x >= x.minPoint.x - tol && p.y >= x.minPoint.y - tol &&
                   p.z >= x.minPoint.z - tol && p.x <= x.maxPoint.x + tol &&
                   p.y <= x.maxPoint.y + tol && p.z <= x.maxPoint.z + tol;
        };
        std::vector<ZkGePoint3d> points;
        for (const ZkGiPrimitive& p : drawn(id)) {
            const bool round =
                p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc;
            for (const ZkGePoint3d& q : round ? p.worldSamples(64) : p.worldPoints())
                points.push_back(q);
        }
        // The markers are drawn, past the pieces' own box.
        ASSERT_TRUE(std::any_of(points.begin(), points.end(),
                                [&](const ZkGePoint3d& q) { return !inside(pieces, q); }));
        for (const ZkGePoint3d& q : points)
            EXPECT_TRUE(inside(box, q)) << "(" << q.x << ", " << q.y << ", " << q.z << ")";
    }
}

// Two lines crossing at their middles, the one drawn later hopping over the other (a half
// circle of half its crossing size about the crossing, standing off it across the line), placed
// by m: the hopping line's box, as the member index takes it, holds the hop it draws. A line
// along an axis is its pieces' own box: the hop reaches past that (asked with reachesPast).
class SchematicHopBoxed : public SchematicDisplayTest {
protected:
    ::testing::AssertionResult hopBoxed(const ZkGeMatrix3d& m, double size,
                                        bool reachesPast = false) {
        const ZkDbObjectId hops = style({1, 1, size});
        polyline({m * ZkGePoint3d(0, 0, 0), m * ZkGePoint3d(10, 0, 0)}, hops);
        const ZkDbObjectId id =
            polyline({m * ZkGePoint3d(5, -5, 0), m * ZkGePoint3d(5, 5, 0)}, hops);
        ZkDbExtents box, pieces;
        {
            ZkDbObjectPointer<TevbDbSchematic> line(id, ZkDb::kForRead);
            if (!line) return ::testing::AssertionFailure() << "the line does not open";
            if (line->getGeomExtents(box) != Zkad::eOk)
                return ::testing::AssertionFailure() << "no box";
            ZkGeBoundBlock3d block;
            line->getImpForRead()->getWorldBoundBlock(block);
            block.setToBox(true);
            pieces = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
        }
        const double tol = 1e-9 * (1.0 + m.getTranslation().length());
        auto inside = [tol](const ZkDbExtents& x, const ZkGePoint3d& p) {
            return p.x >= x.minPoint.x - tol && p.y >= x.minPoint.y - tol &&
                   p.z >= x.minPoint.z - tol && p.x <= x.maxPoint.x + tol &&
                   p.y <= x.maxPoint.y + tol && p.z <= x.maxPoint.z + tol;
        };
        std::vector<ZkGePoint3d> points;
        bool hop = false;
        for (const ZkGiPrimitive& p : drawn(id)) {
            const bool round =
                p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc;
            hop = hop || round;
            for (const ZkGePoint3d& q : round ? p.worldSamples(64) : p.worldPoints())
                points.push_back(q);
        }
        // The hop is drawn, past the pieces' own box.
        if (!hop) return ::testing::AssertionFailure() << "no hop drawn";
        if (reachesPast && std::none_of(points.begin(), points.end(),
                                        [&](const ZkGePoint3d& q) { return !inside(pieces, q); }))
            return ::testing::AssertionFailure() << "the hop stays inside the pieces' box";
        for (const ZkGePoint3d& q : points)
            if (!inside(box, q))
                return ::testing::AssertionFailure()
                       << "(" << q.x << ", " << q.y << ", " << q.z << ") drawn outside the box";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SchematicHopBoxed, ALinesBoxHoldsTheHopsItDrawsOverCrossingLines) {
    const struct Case {
        const char* name;
        ZkGeMatrix3d m;
        double size;
    } cases[] = {
        {"at the origin", ZkGeMatrix3d::translation({0, 600, 0}), 1.5},
        {"turned far",
         ZkGeMatrix3d::translation({1e6, -7e5, 30}) *
             ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis),
         1.0},
        {"as the properties found it", ZkGeMatrix3d::translation({-1e7, -1e7, -1e7}), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(hopBoxed(c.m, c.size, true));
    }
}

RC_GTEST_FIXTURE_PROP(SchematicHopBoxed, WhereverItStandsALinesBoxHoldsItsHops, ()) {
    const ZkGeMatrix3d m = *planMotionsOutToTenMillion();
    const double size = *roundOrBetween({1.0, 0.5, 2.0}, 0.1, 4.0);
    RC_LOG() << "placed by " << describeMatrix(m) << ", crossing size " << size << "\n";
    const ::testing::AssertionResult boxed = hopBoxed(m, size);
    if (!boxed) RC_FAIL(boxed.message());
}

// A tee of three lines (one ends where two start) and a line ending on the middle of one of
// them, each moved far away and back as a user's move: the tee is hopped nowhere and the ending
// line still cuts its junction gap, as before the move. Back near the origin each line's ends
// carry the rounding of the far coordinates (some 1e-9 at ten million, each line its own), so
// that the tee's ends no longer meet within the host's 1e-10: the tee was taken for a crossing
// and hopped.
class SchematicTeeMovedAndBack : public SchematicDisplayTest {
protected:
    static ::testing::AssertionResult sameRecords(const std::vector<TevbCleanupRecord>& got,
                                                  const std::vector<TevbCleanupRecord>& want) {
        if (got.size() != want.size())
            return ::testing::AssertionFailure() << got.size() << " records where " << want.size();
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].point.distanceTo(want[i].point) > 1e-6 || got[i].mode != want[i].mode ||
                got[i].size != want[i].size)
                return ::testing::AssertionFailure()
                       << "record " << i << " at (" << got[i].point.x << ", " << got[i].point.y
                       << ", " << got[i].point.z << ") mode " << got[i].mode << " size "
                       << got[i].size;
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult teeKept(const ZkGeMatrix3d& at, const ZkGeMatrix3d& away) {
        const ZkDbObjectId joins = style({1, 1, 2.0, true, 0.5});
        const std::vector<ZkDbObjectId> ids = {
            polyline({at * ZkGePoint3d(0, 0, 0), at * ZkGePoint3d(20, 0, 0)}, joins),
            polyline({at * ZkGePoint3d(20, 0, 0), at * ZkGePoint3d(20, 20, 0)}, joins),
            polyline({at * ZkGePoint3d(20, 0, 0), at * ZkGePoint3d(35, 0, 0)}, joins),
            polyline({at * ZkGePoint3d(28, 0, 0), at * ZkGePoint3d(28, 10, 0)}, joins)};
        std::vector<std::vector<TevbCleanupRecord>> before;
        for (const ZkDbObjectId& id : ids)
            before.push_back(records(id));
        // The line ended on cuts a junction gap; the others nothing.
        const ::testing::AssertionResult reference =
            sameRecords(before[2], {{at * ZkGePoint3d(28, 0, 0), 0.5, 2}});
        if (!reference) return ::testing::AssertionFailure() << reference.message() << " (before)";
        for (const ZkGeMatrix3d& by : {away, away.inverse()})
            for (const ZkDbObjectId& id : ids) {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
                if (!e || e->transformBy(by) != Zkad::eOk)
                    return ::testing::AssertionFailure() << "not moved";
            }
        for (size_t i = 0; i < ids.size(); ++i) {
            const ::testing::AssertionResult same = sameRecords(records(ids[i]), before[i]);
            if (!same)
                return ::testing::AssertionFailure() << same.message() << " (line " << i << ")";
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(SchematicTeeMovedAndBack, FarAwayAndBackTheTeeDrawsAsItDrew) {
    for (const PlacedAndAway& m : teeMovesFarAndBack())
        EXPECT_TRUE(teeKept(m.at, m.away));
}

RC_GTEST_FIXTURE_PROP(SchematicTeeMovedAndBack, WhereverItGoesAndComesBackTheTeeDrawsAsItDrew, ()) {
    const ZkGeMatrix3d at = *planMotionsOutToTenMillion();
    const ZkGeMatrix3d away = *planMotionsOutToTenMillion();
    RC_LOG() << "placed by " << describeMatrix(at) << ", moved by " << describeMatrix(away) << "\n";
    const ::testing::AssertionResult kept = teeKept(at, away);
    if (!kept) RC_FAIL(kept.message());
}

// An end of a line drawn with its marker or junction block (a circle drop 1 across at scale
// 0.5, drawn unturned at the end, its stroke pointing on along the line) is cut where the line
// enters the drawn circle: an arc ending there, turning either way, with or without a straight
// piece before it, near the origin or far out, stops 0.5 short of its end point.
TEST_F(SchematicDisplayTest, AnArcEndingAtItsMarkerOrJunctionStopsOnTheDrawnCircle) {
    LineStyle marked;
    marked.markers = true;
    marked.markerScale = 0.5;
    LineStyle joined;
    joined.junction = true;
    joined.junctionScale = 0.5;
    const ZkDbObjectId withMarkers = style(marked), withJunctions = style(joined);
    struct Case {
        const char* name;
        ZkGeVector3d at;
        bool straightFirst; // a straight piece (0,0)-(10,0) before the arc
        ZkGePoint3d arcStart, arcMiddle, arcEnd, centre;
        bool junction; // the end joins another line instead of bearing a marker
    } cases[] = {
        {"turning right", {0, 500, 0}, 1, {10, 0, 0}, {12, -2, 0}, {10, -4, 0}, {10, -2, 0}, 0},
        {"turning left", {0, 520, 0}, 1, {10, 0, 0}, {12, 2, 0}, {10, 4, 0}, {10, 2, 0}, 0},
        {"an arc alone", {0, 540, 0}, 0, {0, 0, 0}, {2, 2, 0}, {0, 4, 0}, {0, 2, 0}, 0},
        {"far out", {1e6, -7e5, 0}, 1, {10, 0, 0}, {12, -2, 0}, {10, -4, 0}, {10, -2, 0}, 0},
        {"at a junction", {0, 560, 0}, 1, {10, 0, 0}, {12, -2, 0}, {10, -4, 0}, {10, -2, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId lineStyle = c.junction ? withJunctions : withMarkers;
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        if (c.straightFirst)
            curves.push_back(
                std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0) + c.at, c.arcStart + c.at));
        auto arc = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc->set(c.arcStart + c.at, c.arcMiddle + c.at, c.arcEnd + c.at, error);
        ASSERT_EQ(error, ZkGe::kOk);
        curves.push_back(std::move(arc));
        const ZkDbObjectId id = line(std::move(curves), lineStyle);
        const ZkGePoint3d end = c.arcEnd + c.at, centre = c.centre + c.at;
        if (c.junction) polyline({end, end + ZkGeVector3d(10, 0, 0)}, lineStyle);
        const double tol = 1e-9 * (1.0 + c.at.length());
        bool circleAtEnd = false;
        std::vector<ZkGePoint3d> arcEnds;
        for (const ZkGiPrimitive& p : drawn(id)) {
            if (p.kind != ZkGiPrimitiveKind::kCircularArc) continue;
            const std::vector<ZkGePoint3d> along = p.worldSamples(64);
            const ZkGePoint3d middle = along[along.size() / 2];
            if (p.worldCenter().distanceTo(end) < tol &&
                std::abs(middle.distanceTo(end) - 0.5) < 1e-6)
                circleAtEnd = true;
            if (p.worldCenter().distanceTo(centre) < tol &&
                std::abs(middle.distanceTo(centre) - 2.0) < 1e-6) {
                arcEnds.push_back(along.front());
                arcEnds.push_back(along.back());
            }
        }
        // The block's circle is drawn about the end, and the arc piece is drawn.
        ASSERT_TRUE(circleAtEnd);
        ASSERT_FALSE(arcEnds.empty());
        double nearest = 1e9;
        for (const ZkGePoint3d& q : arcEnds)
            nearest = std::min(nearest, q.distanceTo(end));
        EXPECT_NEAR(nearest, 0.5, 1e-6);
    }
}

// The same wherever the line stands, whatever the arc's radius and the block's scale: a half
// circle of radius r, turning either way, alone or after a straight piece, placed by m, ends
// its drawn curve on the circle of its end marker (or junction block) of scale s.
class SchematicArcEndPlaced : public SchematicDisplayTest {
protected:
    ::testing::AssertionResult endsOnTheCircle(const ZkGeMatrix3d& m, double r, double s, bool left,
                                               bool straightFirst, bool junction) {
        LineStyle fields;
        fields.markers = !junction;
        fields.markerScale = s;
        fields.junction = junction;
        fields.junctionScale = s;
        const ZkDbObjectId lineStyle = style(fields);
        const double side = left ? 1.0 : -1.0;
        const ZkGePoint3d start = m * ZkGePoint3d(10, 0, 0),
                          middle = m * ZkGePoint3d(10 + r, side * r, 0),
                          end = m * ZkGePoint3d(10, side * 2 * r, 0),
                          centre = m * ZkGePoint3d(10, side * r, 0);
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        if (straightFirst)
            curves.push_back(std::make_unique<ZkGeLineSeg3d>(m * ZkGePoint3d(0, 0, 0), start));
        auto arc = std::make_unique<ZkGeCircArc3d>();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc->set(start, middle, end, error);
        if (error != ZkGe::kOk) return ::testing::AssertionFailure() << "no arc";
        curves.push_back(std::move(arc));
        const ZkDbObjectId id = line(std::move(curves), lineStyle);
        if (junction) polyline({end, m * ZkGePoint3d(30, side * 2 * r, 0)}, lineStyle);
        const double far = 1.0 + m.getTranslation().length();
        const double tol = 1e-9 * far;
        bool circleAtEnd = false;
        std::vector<ZkGePoint3d> arcEnds;
        for (const ZkGiPrimitive& p : drawn(id)) {
            if (p.kind != ZkGiPrimitiveKind::kCircularArc) continue;
            const std::vector<ZkGePoint3d> along = p.worldSamples(64);
            const ZkGePoint3d halfway = along[along.size() / 2];
            if (p.worldCenter().distanceTo(end) < tol &&
                std::abs(halfway.distanceTo(end) - s) < 1e-6 * far)
                circleAtEnd = true;
            if (p.worldCenter().distanceTo(centre) < tol &&
                std::abs(halfway.distanceTo(centre) - r) < 1e-6 * far) {
                arcEnds.push_back(along.front());
                arcEnds.push_back(along.back());
            }
        }
        if (!circleAtEnd) return ::testing::AssertionFailure() << "no block circle at the end";
        if (arcEnds.empty()) return ::testing::AssertionFailure() << "no arc drawn";
        double nearest = 1e300;
        for (const ZkGePoint3d& q : arcEnds)
            nearest = std::min(nearest, q.distanceTo(end));
        if (std::abs(nearest - s) > 1e-6 * far)
            return ::testing::AssertionFailure() << "the arc ends " << nearest << " from its end";
        return ::testing::AssertionSuccess();
    }
};

RC_GTEST_FIXTURE_PROP(SchematicArcEndPlaced, AnArcEndStopsOnItsBlocksCircleWherever, ()) {
    const ZkGeMatrix3d m = *planMotionsOutToTenMillion();
    const double r = *roundOrBetween({1.0, 2.0, 5.0, 20.0}, 1.0, 50.0);
    const double s = *roundOrBetween({0.5, 0.25, 1.0}, 0.1, 0.9);
    const bool left = *rc::gen::arbitrary<bool>();
    const bool straightFirst = *rc::gen::arbitrary<bool>();
    const bool junction = *rc::gen::arbitrary<bool>();
    RC_LOG() << "placed by " << describeMatrix(m) << ", r " << r << ", s " << s
             << (left ? ", left" : ", right") << (straightFirst ? ", after a straight" : "")
             << (junction ? ", junction" : ", marker") << "\n";
    const ::testing::AssertionResult ends = endsOnTheCircle(m, r, s, left, straightFirst, junction);
    if (!ends) RC_FAIL(ends.message());
}

// Grips: start of piece 0, then each piece's middle and end; grip 1 of a line piece moves the
// whole piece (and the touching end of the next), grip 1 of an arc piece only its middle.
// Stretch points: the start, then each piece's end (four for three pieces, none for an empty
// line). A dragged arc end keeps the arc through its point just past the start. A zero offset:
// 157.
TEST_F(SchematicDisplayTest, GripAndStretchIndexing) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    curves.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0)));
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(ZkGePoint3d(10, 10, 0), ZkGePoint3d(15, 15, 0), ZkGePoint3d(20, 10, 0), error);
    ASSERT_EQ(error, ZkGe::kOk);
    curves.push_back(std::move(arc));
    const ZkDbObjectId id = line(std::move(curves), style({}));
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
    std::vector<ZkGePoint3d> grips, stretch;
    ASSERT_EQ(rep()->getGripPoints(entity.object(), grips), Zkad::eOk);
    ASSERT_EQ(grips.size(), 7u);
    EXPECT_TRUE(grips[1].isEqualTo({5, 0, 0}));
    EXPECT_TRUE(grips[6].isEqualTo({20, 10, 0}));
    ASSERT_EQ(rep()->getStretchPoints(entity.object(), stretch), Zkad::eOk);
    ASSERT_EQ(stretch.size(), 4u);
    EXPECT_TRUE(stretch[2].isEqualTo({10, 10, 0}));

    EXPECT_EQ(rep()->moveGripPointsAt(entity.object(), {1}, ZkGeVector3d(0, 0, 0)),
              Zkad::eDegenerateGeometry);
    ASSERT_EQ(rep()->moveGripPointsAt(entity.object(), {1}, ZkGeVector3d(0, -2, 0)), Zkad::eOk);
    const TevbDbSchematic* s = TevbDbSchematic::cast(entity.object());
    EXPECT_TRUE(s->getPiece(0)->getCurveStartPoint().isEqualTo({0, -2, 0}));
    EXPECT_TRUE(s->getPiece(0)->getCurveEndPoint().isEqualTo({10, -2, 0}));
    EXPECT_TRUE(s->getPiece(1)->getCurveStartPoint().isEqualTo({10, -2, 0}));
    EXPECT_TRUE(s->getPiece(1)->getCurveEndPoint().isEqualTo({10, 10, 0}));
    // Grip 5: the arc's middle; its ends stay.
    ASSERT_EQ(rep()->moveGripPointsAt(entity.object(), {5}, ZkGeVector3d(0, 1, 0)), Zkad::eOk);
    EXPECT_TRUE(s->getPiece(2)->getCurveStartPoint().isEqualTo({10, 10, 0}));
    EXPECT_TRUE(s->getPiece(2)->getCurveEndPoint().isEqualTo({20, 10, 0}));
    EXPECT_NEAR(s->getPiece(2)->getCurveMidPoint().y, 16.0, 1e-6);
    // Stretch point 2 (the end of piece 1) moves both pieces meeting there.
    ASSERT_EQ(rep()->moveStretchPointsAt(entity.object(), {2}, ZkGeVector3d(1, 0, 0)), Zkad::eOk);
    EXPECT_TRUE(s->getPiece(1)->getCurveEndPoint().isEqualTo({11, 10, 0}));
    EXPECT_TRUE(s->getPiece(2)->getCurveStartPoint().isEqualTo({11, 10, 0}));

    // Dragging the arc's end grip keeps the arc through its point 0.0001 past its start.
    ZkGePoint3d kept;
    {
        const std::unique_ptr<ZkGeCurve3d> before = s->getPieceCurve(2);
        ZkGeInterval range;
        before->getInterval(range);
        kept = before->evalPoint(range.lowerBound() + 0.0001);
    }
    ASSERT_EQ(rep()->moveGripPointsAt(entity.object(), {6}, ZkGeVector3d(2, -3, 0)), Zkad::eOk);
    const std::unique_ptr<ZkGeCurve3d> after = s->getPieceCurve(2);
    EXPECT_TRUE(tevbCurveEndPoint(*after).isEqualTo({22, 7, 0}));
    EXPECT_TRUE(tevbCurveStartPoint(*after).isEqualTo({11, 10, 0}));
    EXPECT_NEAR(after->closestPointTo(kept).distanceTo(kept), 0.0, 1e-6);

    TevbDbSchematic empty;
    std::vector<ZkGePoint3d> none;
    EXPECT_EQ(rep()->getStretchPoints(&empty, none), Zkad::eOk);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(rep()->getStretchPoints(nullptr, none), Zkad::eInvalidInput);
}

// The arc-grip rule of the line displays (graph/arcgrips.h), on a schematic line.
TEST_F(SchematicDisplayTest, AnArcWithExactlyOneEndMovedKeepsThePointInsideTheOtherEnd) {
    const ZkDbObjectId styled = style({});
    arcgrips::expectExactlyOneEndMovedKeepsThePointInsideTheOtherEnd(
        [&](const arcgrips::Check& check) {
            std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
            curves.push_back(std::make_unique<ZkGeCircArc3d>(
                ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI));
            const ZkDbObjectId id = line(std::move(curves), styled);
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
            ASSERT_TRUE(entity);
            const TevbDbSchematic* piece = TevbDbSchematic::cast(entity.object());
            check(*rep(), entity.object(),
                  [&] { return piece->getImpForRead()->pieceWorldCurve(0); });
        });
}

// The display properties name their three components and file their custom segment blocks.
TEST_F(SchematicDisplayTest, PropertiesListThreeComponents) {
    TevbDbDispPropsSchematic props;
    std::vector<std::string> names;
    std::vector<const TevDispComp*> components;
    props.getComponentNames(names, components);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Schematic Line");
    EXPECT_EQ(names[1], "Start Block");
    EXPECT_EQ(names[2], "End Block");
    EXPECT_EQ(components[1], props.getComponent1());
}

// The riser diagram sample (samples/riserdiagram.cpp): a riser in two lines with end markers, a
// branch meeting it at a junction, a line hopping over the branch, and a part sitting on the
// riser's upper line (the line is split there and trimmed at the part's square).
TEST_F(SchematicDisplayTest, SampleRiserDiagramDrawsMarkersHopsJunctionsAndParts) {
    const int refused = sampleRefusedSteps();
    const SampleRiserDiagram sample = sampleBuildRiserDiagram(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    ASSERT_FALSE(sample.connectorStyle.isNull());
    ASSERT_FALSE(sample.part.isNull());
    const ZkDbObjectId lower = sample.lower, upper = sample.upper, branch = sample.branch,
                       crossing = sample.crossing;

    // The branch meets the riser: junctions at its start, a hop over it on the crossing line.
    const std::vector<TevbCleanupRecord> hop = records(crossing);
    ASSERT_EQ(hop.size(), 1u);
    EXPECT_TRUE(hop[0].point.isEqualTo({10, 10, 0}));
    EXPECT_EQ(hop[0].mode, 1);
    EXPECT_TRUE(records(branch).empty());
    // The upper riser line is split at the part and trimmed back to its square, in plan and in
    // the model view, where the part shows the same square.
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()}) {
        TevbCurveList pieces;
        ASSERT_EQ(broken(upper, pieces, view), Zkad::eOk) << view.z;
        ASSERT_EQ(pieces.size(), 2u) << view.z;
        EXPECT_NEAR(tevbCurveEndPoint(*pieces[0]).y, 18.5, 1e-6) << view.z;
        EXPECT_NEAR(tevbCurveStartPoint(*pieces[1]).y, 21.5, 1e-6) << view.z;
    }

    std::vector<ZkGiPrimitive> all;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    for (const ZkDbObjectId& id : space->entityIds()) {
        const std::vector<ZkGiPrimitive> some = drawn(id);
        all.insert(all.end(), some.begin(), some.end());
    }
    EXPECT_GT(all.size(), 8u);
    EXPECT_TRUE(records(lower).empty());
}

// The riser diagram's upper line and the part anchored to it, copied as a user copies them (both
// deep-cloned in the drawing and moved 30 along X): the copied line is split at the copied part
// and trimmed back to its square, as the line copied from is, and the copied part follows the
// copied line when the line alone is moved on.
TEST_F(SchematicDisplayTest, ACopiedLineIsSplitAtTheCopiedPartAnchoredToIt) {
    const SampleRiserDiagram sample = sampleBuildRiserDiagram(db.get());
    ASSERT_FALSE(sample.part.isNull());
    {
        TevbCurveList pieces;
        ASSERT_EQ(broken(sample.upper, pieces), Zkad::eOk);
        ASSERT_EQ(pieces.size(), 2u); // the line copied from is split at its part
    }
    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects({sample.upper, sample.part}, db->modelSpaceId(), mapping),
              Zkad::eOk);
    ZkDbIdPair linePair(sample.upper, ZkDbObjectId(), false),
        partPair(sample.part, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(linePair));
    ASSERT_TRUE(mapping.compute(partPair));
    const ZkDbObjectId line = linePair.value(), part = partPair.value();
    for (const ZkDbObjectId& id : {line, part}) {
        ZkDbObjectPointer<ZkDbEntity> copy(id, ZkDb::kForWrite);
        ASSERT_TRUE(copy);
        ASSERT_EQ(copy->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(30, 0, 0))), Zkad::eOk);
    }
    TevbCurveList pieces;
    ASSERT_EQ(broken(line, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(tevbCurveEndPoint(*pieces[0]).y, 18.5, 1e-6);
    EXPECT_NEAR(tevbCurveStartPoint(*pieces[1]).y, 21.5, 1e-6);
    EXPECT_NEAR(tevbCurveStartPoint(*pieces[1]).x, 30.0, 1e-6);
    {
        ZkDbObjectPointer<ZkDbEntity> copy(line, ZkDb::kForWrite);
        ASSERT_EQ(copy->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0))), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> moved(part, ZkDb::kForRead);
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->getLocation().x, 40.0, 1e-6);
    ZkDbObjectPointer<TevbDbMvPart> original(sample.part, ZkDb::kForRead);
    EXPECT_NEAR(original->getLocation().x, 0.0, 1e-6);
}

// A close after a change refreshes the clean-up neighbours whose look depends on it: every
// neighbour when this line's style gaps (mode 2) or has a junction block, else those whose own
// style hops (mode 1). Each refreshed neighbour is refreshed once and does not pass it on; a
// line far away is left alone, and a close with the propagate flag cleared refreshes nothing.
TEST_F(SchematicDisplayTest, AClosedLineRefreshesItsCleanupNeighboursOnce) {
    const struct Case {
        const char* name;
        LineStyle own, other;
        bool propagate;
        unsigned refreshes; // of the crossing neighbour
    } cases[] = {
        {"own gaps", {2}, {0}, true, 1},
        {"own hops, the neighbour does not", {1}, {0}, true, 0},
        {"own junction block", {0, 1, 1.0, true}, {0}, true, 1},
        {"the neighbour hops", {0}, {1}, true, 1},
        {"own gaps, propagation off", {2}, {0}, false, 0},
    };
    double x = 0.0;
    auto changes = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSchematic> s(id, ZkDb::kForRead);
        return s ? s->graphicsChangeCount() : 0u;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId a = polyline({{x, 0, 0}, {x + 10, 0, 0}}, style(c.own));
        const ZkDbObjectId b = polyline({{x + 5, -5, 0}, {x + 5, 5, 0}}, style(c.other));
        const ZkDbObjectId far = polyline({{x, 50, 0}, {x + 10, 50, 0}}, style(c.other));
        x += 100.0;
        const unsigned aBefore = changes(a), bBefore = changes(b), farBefore = changes(far);
        {
            ZkDbObjectPointer<TevbDbSchematic> s(a, ZkDb::kForWrite);
            ASSERT_TRUE(s);
            ASSERT_EQ(s->setAnnotationText("changed"), Zkad::eOk);
            s->setPropagateFlag(c.propagate);
        }
        EXPECT_EQ(changes(b) - bBefore, c.refreshes);
        EXPECT_EQ(changes(far), farBefore);
        // The neighbour's refresh does not come back to this line.
        EXPECT_EQ(changes(a), aBefore);
        ZkDbObjectPointer<TevbDbSchematic> after(b, ZkDb::kForRead);
        EXPECT_TRUE(after->getPropagateFlag());
    }
}

// A custom segment block of the display properties is drawn along every piece of the line.
TEST_F(SchematicDisplayTest, CustomSegmentBlocksFollowEveryPiece) {
    expectCustomSegmentBlockOnEachPiece<TevbDbDispPropsSchematic>(
        "ALONGBLOCK",
        [&](const std::vector<ZkGePoint3d>& points) { return polyline(points, style({0})); });
}

// Broken-connection markers stand at the free connection points only, when the drawing shows
// them: not where another line is joined.
TEST_F(SchematicDisplayTest, BrokenConnectionMarkersStandAtFreeEnds) {
    const ZkDbObjectId id = polyline({{0, 0, 0}, {10, 0, 0}}, style({0}));
    polyline({{10, 0, 0}, {20, 0, 0}}, style({0}));
    auto markersAt = [](const std::vector<ZkGiPrimitive>& all, const ZkGePoint3d& p) {
        int n = 0;
        for (const ZkGiPrimitive& q : all)
            n += q.kind == ZkGiPrimitiveKind::kCircularArc && q.traits.color == 1 &&
                 q.worldCenter().isEqualTo(p);
        return n;
    };
    ASSERT_EQ(tevbSetShowBrokenConnectionMarkers(db.get(), false), Zkad::eOk);
    std::vector<ZkGiPrimitive> all = drawn(id);
    EXPECT_EQ(markersAt(all, {0, 0, 0}) + markersAt(all, {10, 0, 0}), 0);
    ASSERT_EQ(tevbSetShowBrokenConnectionMarkers(db.get(), true), Zkad::eOk);
    all = drawn(id);
    EXPECT_GT(markersAt(all, {0, 0, 0}), 0);
    EXPECT_EQ(markersAt(all, {10, 0, 0}), 0);
}

void expectSpans(const std::vector<std::pair<double, double>>& got,
                 const std::vector<std::pair<double, double>>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-6) << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-6) << i;
    }
}

// A schematic symbol anchored on a line breaks it there and trims both sides to its outline: a
// plainly placed symbol to its plan block, an isometric one (any plane) to its plane's block
// taken with the world's axes; part type 0 only splits.
TEST_F(SchematicDisplayTest, ASymbolOnTheLineBreaksItAtItsOutline) {
    const struct Case {
        int32_t plane; // -1: placed plainly
        uint16_t type;
        std::vector<std::pair<double, double>> spans;
    } cases[] = {
        {-1, 1, {{0, 4}, {6, 10}}}, {0, 1, {{0, 3}, {7, 10}}}, {1, 1, {{0, 3}, {7, 10}}},
        {2, 1, {{0, 3}, {7, 10}}},  {1, 0, {{0, 5}, {5, 10}}},
    };
    double y = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        const ZkDbObjectId id = polyline({{0, y, 0}, {10, y, 0}}, style({}));
        const ZkDbObjectId symbol = symbolOn(id, {5, y, 0}, symbolStyle(1.0, c.type), c.plane);
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForRead);
            EXPECT_EQ(open->isIsometric(), c.plane >= 0);
        }
        expectSpans(spans(id), c.spans);
        y += 20.0;
    }
}

// One symbol cuts a line ending at it and a line through it at the same outline: the outline
// it is drawn with. Its box (trim mode 1) is the square of half side 1; turned 135 degrees the
// square meets the lines at sqrt(2). Isometric in the top plane at that turn, the symbol has no
// isometric block (its style's are for turns below 90 degrees), so it is drawn, and cut, turned
// as a plain part; plain, it is cut turned as well.
TEST_F(SchematicDisplayTest, ALineEndingAtASymbolAndALineThroughItAreCutAtOneOutline) {
    const double turn = 135.0 * M_PI / 180.0;
    const double cut = std::sqrt(2.0);
    double y = 400.0;
    for (int32_t plane : {-1, 1}) {
        SCOPED_TRACE(plane);
        const ZkDbObjectId symbolStyleId = symbolStyle(1.0, 1);
        auto turned = [&](const ZkDbObjectId& symbol) {
            ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForWrite);
            ASSERT_TRUE(open);
            ASSERT_EQ(open->getImpForWrite()->setRotation(turn), Zkad::eOk);
            EXPECT_EQ(open->isIsometric(), plane >= 0);
        };
        // Through: the line from 0 to 10 with the symbol at 5.
        const ZkDbObjectId through = polyline({{0, y, 0}, {10, y, 0}}, style({}));
        turned(symbolOn(through, {5, y, 0}, symbolStyleId, plane));
        const std::vector<std::pair<double, double>> parts = spans(through);
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_NEAR(5.0 - parts[0].second, cut, 1e-6);
        EXPECT_NEAR(parts[1].first - 5.0, cut, 1e-6);
        // Ending: a line from the symbol at 20 to 30, its start joined to the symbol.
        const ZkDbObjectId ending = polyline({{20, y, 0}, {30, y, 0}}, style({}));
        const ZkDbObjectId symbol = symbolOn(ending, {20, y, 0}, symbolStyleId, plane);
        turned(symbol);
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        ZkDbObjectPointer<ZkDbEntity> entity(ending, ZkDb::kForRead);
        TevbDispRepTDataSchematic data;
        data.entity = entity.object();
        ASSERT_EQ(rep()->beginDraw(&ctx, &data), Zkad::eOk);
        // What beginDraw finds joined at the start, set as such a join gives it.
        data.startSymbol = symbol;
        data.startTrimMode = 1;
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForRead);
            ASSERT_EQ(open->getEcs(data.startSymbolMatrix), Zkad::eOk);
        }
        ZkGeMatrix3d frame;
        TevbDbDispRepSchematic::getEndFrame(&data, false, frame);
        rep()->endDraw(&data);
        EXPECT_NEAR(frame.getCsOrigin().x - 20.0, cut, 1e-6);
        y += 20.0;
    }
}

// A symbol that moves along its line, or is erased, tells the line: its graphics are recorded
// as changed and it breaks where the symbol now stands (or not at all).
TEST_F(SchematicDisplayTest, ALineHearsItsSymbolMoveAndBreaksAgain) {
    const ZkDbObjectId id = polyline({{0, 0, 0}, {10, 0, 0}}, style({}));
    const ZkDbObjectId symbol = symbolOn(id, {3, 0, 0}, symbolStyle(0.5, 1));
    expectSpans(spans(id), {{0, 2.5}, {3.5, 10}});
    unsigned before = graphicsChanges(id);
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForWrite);
        ASSERT_EQ(open->setLocation(ZkGePoint3d(7, 0, 0)), Zkad::eOk);
    }
    EXPECT_GT(graphicsChanges(id), before);
    expectSpans(spans(id), {{0, 6.5}, {7.5, 10}});
    // Opened and closed unchanged: the line hears nothing.
    before = graphicsChanges(id);
    { ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForWrite); }
    EXPECT_EQ(graphicsChanges(id), before);
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> open(symbol, ZkDb::kForWrite);
        ASSERT_EQ(open->erase(), Zkad::eOk);
    }
    EXPECT_GT(graphicsChanges(id), before);
    // The erased symbol is on the line no more: no symbol breaks it (3), so it is drawn whole.
    TevbCurveList out;
    EXPECT_EQ(broken(id, out), Zkad::eInvalidInput);
    EXPECT_TRUE(out.empty());
}

// The notice a line takes from a symbol: its own graphics change for any object; the lines
// joined at its connectors refresh only for a symbol's notice (codes 1 or 2 with 5).
TEST_F(SchematicDisplayTest, ASymbolsNoticeRefreshesTheLinesJoinedToTheLine) {
    const ZkDbObjectId s = style({});
    const ZkDbObjectId b = polyline({{0, 100, 0}, {10, 100, 0}}, s);
    const ZkDbObjectId a = polyline({{2, 100, 0}, {2, 110, 0}}, s); // joined to b at its start
    {
        ZkDbObjectPointer<TevbDbSchematic> open(a, ZkDb::kForRead);
        const TevbDbSchematic* line = open.object();
        std::vector<ZkDbObjectId> joined;
        for (int32_t k = 0; k < line->getConnectionComponentCount(); ++k)
            line->getObjectsConnectedAtComponent(line->getConnectionComponent(k), joined);
        ASSERT_NE(std::find(joined.begin(), joined.end(), b), joined.end());
    }
    const ZkDbObjectId symbol = symbolOn(a, {2, 105, 0}, symbolStyle(0.5, 1));
    ZkDbObjectId other;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* plain = new ZkDbLine(ZkGePoint3d(0, 120, 0), ZkGePoint3d(1, 120, 0));
        ASSERT_EQ(space->appendZkDbEntity(other, plain), Zkad::eOk);
        plain->close();
    }
    const struct Case {
        int32_t code1, code2;
        bool fromSymbol, neighbourRefreshed;
    } cases[] = {
        {1, 5, true, true},  {2, 5, true, true},   {3, 5, true, false},
        {1, 4, true, false}, {1, 5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code1) + "/" + std::to_string(c.code2) +
                     (c.fromSymbol ? " symbol" : " other"));
        const unsigned own = graphicsChanges(a), joined = graphicsChanges(b);
        {
            ZkDbObjectPointer<ZkDbObject> changed(c.fromSymbol ? symbol : other, ZkDb::kForRead);
            ZkDbObjectPointer<TevbDbSchematic> line(a, ZkDb::kForWrite);
            // Not joined at an end to the object: false.
            EXPECT_FALSE(line->onDependencyModified(changed.object(), c.code1, c.code2, 0));
        }
        EXPECT_GT(graphicsChanges(a), own);
        EXPECT_EQ(graphicsChanges(b) > joined, c.neighbourRefreshed);
    }
}

// A line joined at its start to a symbol of trim mode 3 draws from where it enters the circle
// of half the symbol's extents diagonal (then back by its start marker); the start marker
// stands there.
TEST_F(SchematicDisplayTest, AStartJoinedToACircleSymbolIsTrimmedAndMarkedThere) {
    LineStyle marked;
    marked.markers = true;
    marked.markerScale = 0.25;
    const ZkDbObjectId id = polyline({{0, 200, 0}, {10, 200, 0}}, style(marked));
    const ZkDbObjectId symbol = symbolOn(id, {0, 200, 0}, symbolStyle(1.0, 3));
    const double r = std::sqrt(2.0); // half the diagonal of the 2 x 2 square
    ZkGiRecorder recorder;
    {
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        ctx.setViewKind(1);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        TevbDispRepTDataSchematic data;
        data.entity = entity.object();
        ASSERT_EQ(rep()->beginDraw(&ctx, &data), Zkad::eOk);
        // What beginDraw finds joined at the start, set as such a join gives it.
        data.startSymbol = symbol;
        data.startTrimMode = 3;
        data.startSymbolMatrix = ZkGeMatrix3d::translation(ZkGeVector3d(0, 200, 0));
        EXPECT_TRUE(rep()->draw(&data));
        rep()->endDraw(&data);
    }
    // The line runs between its two markers' entries; the start marker's circle stands at the
    // entry into the symbol's circle and its stroke, turned a half turn, points back into it.
    bool markerAtEntry = false, strokeBack = false;
    double lineStart = 1e9;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        if (p.kind == ZkGiPrimitiveKind::kPolyline && points.size() == 2) {
            if (points.back().isEqualTo({9.75, 200, 0})) lineStart = points.front().x;
            if (points.front().isEqualTo({r, 200, 0}) &&
                points.back().isEqualTo({r - 0.25, 200, 0}))
                strokeBack = true;
        } else if (p.kind != ZkGiPrimitiveKind::kPolyline) {
            const ZkGePoint3d c = p.transform * p.center;
            if (c.isEqualTo({r, 200, 0})) markerAtEntry = true;
        }
    }
    EXPECT_TRUE(markerAtEntry);
    EXPECT_TRUE(strokeBack);
    EXPECT_NEAR(lineStart, r + 0.25, 1e-6);
}

// An isometric riser for the eye: a vertical riser of the left plane with a valve, a branch
// along 30 degrees in the top plane with a valve, a rise of the right plane with a valve, each
// valve a bow tie drawn in its plane (its block for that plane); the lines are broken at the
// valves and trimmed to their outlines, and label curves along the riser and the branch slant to
// the planes of their pieces.
TEST_F(SchematicDisplayTest, SampleIsometricRiserWithSymbolsAndLabels) {
    const int refused = sampleRefusedSteps();
    const SampleIsoRiser sample = sampleBuildIsoRiser(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    ASSERT_EQ(sample.valves.size(), 3u);
    EXPECT_EQ(sample.labels.size(), 3u);
    for (const SampleIsoRiser::Valve& v : sample.valves) {
        SCOPED_TRACE(v.plane);
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> open(v.symbol, ZkDb::kForRead);
            int32_t plane = -1;
            EXPECT_EQ(open->getIsoPlane(plane), Zkad::eOk);
            EXPECT_EQ(plane, v.plane);
        }
        // The line is broken at the valve and trimmed to the bow tie's bases.
        TevbCurveList pieces;
        ASSERT_EQ(broken(v.line, pieces), Zkad::eOk);
        ASSERT_EQ(pieces.size(), 2u);
        EXPECT_NEAR(tevbCurveEndPoint(*pieces[0]).distanceTo(v.at), 1.0, 1e-6);
        EXPECT_NEAR(tevbCurveStartPoint(*pieces[1]).distanceTo(v.at), 1.0, 1e-6);
    }
    std::vector<ZkGiPrimitive> all;
    bool slanted = false;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        for (const ZkDbObjectId& id : space->entityIds()) {
            const std::vector<ZkGiPrimitive> some = drawn(id);
            for (const ZkGiPrimitive& p : some)
                if (p.kind == ZkGiPrimitiveKind::kText && std::fabs(p.oblique) > 0.1)
                    slanted = true;
            all.insert(all.end(), some.begin(), some.end());
        }
    }
    EXPECT_TRUE(slanted);
    EXPECT_GT(all.size(), 20u);
}

// The properties file the base level, their own version word 45, the custom segment blocks,
// then the component list; the layout stored before (the list inside the base library's level)
// still reads.
TEST(SchematicDisplayProps, TheComponentsFollowTheCustomBlocksAndTheEarlierLayoutReads) {
    ownedlists::expectListsAfterTheCustomBlocks<TevDbDispProps, TevbDbDispPropsSchematic>(
        &tevbDxfOutCustomBlocks);
}

// The properties file no hatch list; objects stored with an empty one (inside the base library's
// level with the components, or after the components at their own level) still read.
TEST(SchematicDisplayProps, NoHatchListIsFiledAndTheStoredEmptyOnesRead) {
    hatchless::expectNoHatchListAfterTheCustomBlocks<TevDbDispProps, TevbDbDispPropsSchematic>(
        &tevbDxfOutCustomBlocks);
}

// Hops, markers and junction blocks follow the annotation scale of the drawing drawn into (the
// draw context's), never its display scale nor the line's own drawing's scale: a line crossing
// itself with a hop of size 1 and start and end markers of scale 1 (an arc of radius 1 in
// their block) draws the hop's half circle of radius A / 2 and the markers of radius A.
TEST_F(SchematicDisplayTest, HopsAndMarkersFollowTheAnnotationScaleOfTheDrawingDrawnInto) {
    LineStyle fields{1, 1, 1.0, false, 1.0, true, 1.0};
    const ZkDbObjectId looped =
        polyline({{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, -10, 0}}, style(fields));
    TestDrawing other(false);
    const struct Case {
        double annotation, display; // of the line's drawing
        bool intoOther;             // drawn through a context over another drawing
        double otherAnnotation, hop;
    } cases[] = {
        {2.0, 1.0, false, 1.0, 1.0},
        {1.0, 2.0, false, 1.0, 0.5},
        {1.0, 1.0, true, 3.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hop);
        ASSERT_EQ(db->setAnnotationScale(c.annotation), Zkad::eOk);
        ASSERT_EQ(tevSetDrawingScale(db.get(), c.display), Zkad::eOk);
        ASSERT_EQ(other.db().setAnnotationScale(c.otherAnnotation), Zkad::eOk);
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, c.intoOther ? other.get() : db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        ZkDbObjectPointer<ZkDbEntity> entity(looped, ZkDb::kForRead);
        TevbDispRepTDataSchematic data;
        data.entity = entity.object();
        ASSERT_EQ(rep()->beginDraw(&ctx, &data), Zkad::eOk);
        EXPECT_TRUE(rep()->draw(&data));
        rep()->endDraw(&data);
        std::vector<double> hops, markers;
        for (const ZkGiPrimitive& p : recorder.primitives()) {
            if (p.kind != ZkGiPrimitiveKind::kCircularArc) continue;
            const ZkGePoint3d at = p.worldCenter();
            if (at.isEqualTo({10, 0, 0})) hops.push_back(p.radius * p.transform.scale());
            if (at.isEqualTo({0, 0, 0}) || at.isEqualTo({10, -10, 0}))
                markers.push_back(p.radius * p.transform.scale());
        }
        ASSERT_EQ(hops.size(), 1u);
        EXPECT_NEAR(hops[0], c.hop, 1e-9);
        // The marker block's arc has radius 1.
        ASSERT_EQ(markers.size(), 2u);
        for (double r : markers)
            EXPECT_NEAR(r, 2.0 * c.hop, 1e-9);
    }
}

// A line in a block, seen through references at the origin, away from it and turned, from
// above and from aside, the references drawn in either order: everything each reference draws
// lies where that reference shows the line, before and after the line is moved in its block.
TEST_F(SchematicDisplayTest, ALineInABlockDrawsWhereEachReferenceShowsIt) {
    const ZkDbObjectId block = addBlock("RISER");
    auto* s = new TevbDbSchematic;
    for (auto [from, to] : {std::pair<ZkGePoint3d, ZkGePoint3d>{{0, 0, 0}, {20, 0, 0}},
                            {{20, 0, 0}, {20, 10, 0}},
                            {{20, 10, 0}, {10, 10, 0}},
                            {{10, 10, 0}, {10, -10, 0}}}) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(from, to);
        ASSERT_EQ(s->appendPieceCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    s->setStyleId(style({1, 1, 1.0, false, 1.0, true, 1.0}));
    s->updateEndMarks();
    s->syncConnectionComponents(styleId, 0);
    const ZkDbObjectId line = testAppendToBlock(block, s);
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
            ZkDbObjectPointer<TevbDbSchematic> open(line, ZkDb::kForWrite);
            ASSERT_EQ(open->transformBy(ZkGeMatrix3d::translation({shift, 0, 0})), Zkad::eOk);
        }
        std::vector<ZkDbObjectId> order = references;
        for (int round = 0; round < 2; ++round) {
            expectEveryReferenceDrawsInPlace(db.get(), order, views, {shift, -10, 0},
                                             {shift + 20, 10, 0}, 1.0 + 1e-6);
            std::reverse(order.begin(), order.end());
        }
    }
}

// A line drawn, then edited (the drawing's annotation scale, its style in the style itself, an
// undo of its move), draws as a line made afresh in its place.
TEST_F(SchematicDisplayTest, AnEditedLineDrawsAsAFreshOne) {
    const ZkDbObjectId styled = style({1, 1, 1.0, false, 1.0, true, 1.0});
    const std::vector<ZkGePoint3d> path{
        {0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {10, -10, 0}};
    const ZkDbObjectId kept = polyline(path, styled);
    auto expectAsFresh = [&] {
        const std::vector<ZkGiPrimitive> old = drawn(kept);
        {
            ZkDbObjectPointer<TevbDbSchematic> s(kept, ZkDb::kForWrite);
            ASSERT_EQ(s->erase(), Zkad::eOk);
        }
        const ZkDbObjectId fresh = polyline(path, styled);
        expectSameShapes(old, drawn(fresh));
        {
            ZkDbObjectPointer<TevbDbSchematic> s(fresh, ZkDb::kForWrite);
            ASSERT_EQ(s->erase(), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSchematic> s(kept, ZkDb::kForWrite, true);
        ASSERT_EQ(s->erase(false), Zkad::eOk);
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
            ZkDbObjectPointer<TevbDbSchematicStyle> s(styled, ZkDb::kForWrite);
            ASSERT_EQ(s->setCrossingSize(0.6), Zkad::eOk);
            ASSERT_EQ(s->setStartMarkerScale(ZkGeScale3d(1.5, 1.5, 1.0)), Zkad::eOk);
        }
        expectAsFresh();
    }
    {
        SCOPED_TRACE("undo of a move");
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbSchematic> s(kept, ZkDb::kForWrite);
            ASSERT_EQ(s->transformBy(ZkGeMatrix3d::translation({0, 3, 0})), Zkad::eOk);
        }
        drawn(kept);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);
        expectAsFresh();
    }
}

// A line hops the line behind it and is gapped by the line in front, the two 1.5 apart where
// the cuts are 2 wide, so that the stretch between them goes to the cut met first. Once the
// line behind is moved there (and joins the clean-up graph again after the line in front), the
// line draws as the drawing saved and opened again draws it: the hop, then the gap beyond.
TEST_F(SchematicDisplayTest, AMovedLineDrawsAsTheDrawingSavedAndOpenedAgain) {
    const ZkDbObjectId hopping = polyline({{0, 0, 0}, {20, 0, 0}}, style({1, 1, 2.0}));
    const ZkDbObjectId behind = polyline({{5, -5, 0}, {5, 5, 0}}, style({0, 2, 2.0}));
    polyline({{12.5, -5, 0}, {12.5, 5, 0}}, style({2, 0, 2.0}));
    drawn(hopping);
    {
        ZkDbObjectPointer<TevbDbSchematic> s(behind, ZkDb::kForWrite);
        ASSERT_EQ(s->transformBy(ZkGeMatrix3d::translation({6, 0, 0})), Zkad::eOk);
    }
    const std::vector<ZkGiPrimitive> moved = drawn(hopping);
    const std::string file = ::testing::TempDir() + "movedline." + std::to_string(::getpid()) +
                             "." + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    {
        std::unique_ptr<ZkDbDatabase> reopened = openAsTheHost(file, false);
        ASSERT_TRUE(reopened);
        const std::vector<ZkGiPrimitive> fresh =
            drawn(reopened->getObjectId(hopping.handle()), reopened.get());
        size_t arcs = 0;
        for (const ZkGiPrimitive& p : fresh)
            arcs += p.kind == ZkGiPrimitiveKind::kCircularArc;
        EXPECT_EQ(arcs, 1u);
        expectSameShapes(moved, fresh);
    }
    std::remove(file.c_str());
    zkdbSetWorkingDatabase(db.get());
}

} // namespace schematic_schematicdisp_test
