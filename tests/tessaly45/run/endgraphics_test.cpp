// What single-line views mark at a run's ends: rise and drop symbols by the run's flow and
// view, the line nearly across a plan view, schematic ticks and one-line end symbols.

#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/run/endgraphics.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segmentdisp.h"
#include "support/rigidmotions.h"
#include "support/turnedviews.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/recorder.h"
#include "zk/gi/svg.h"

#include <rapidcheck/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <map>

namespace run_endgraphics_test {

namespace {

// Stand-in fitting definitions: the profile definition of connection 2 of each.
std::map<ZkDbObjectId, ZkDbObjectId>& standInDefs() {
    static std::map<ZkDbObjectId, ZkDbObjectId> defs;
    return defs;
}
// The stand-in definitions are dictionaries: the kind of their class answers for those
// registered.
class StandInDefinitionKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus connectionProfile(const ZkDbObject& def, int32_t connection,
                                        ZkDbObjectId& profile) const override {
        auto it = standInDefs().find(def.objectId());
        if (it == standInDefs().end()) return Zkad::eWrongObjectType;
        if (connection != 2) return Zkad::eInvalidInput;
        profile = it->second;
        return Zkad::eOk;
    }
};
const StandInDefinitionKind kStandInKind;

class RunEndGraphicsTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        previousKind = tevbRegisterMemberKind(ZkDbDictionary::desc(), &kStandInKind);
        // A rectangular profile 20 wide and 10 high through the runs' style.
        ASSERT_EQ(tevbAddSizedProfileDef(profileId, db.get(), 0, 20, 10, 20, 10), Zkad::eOk);
        auto* style = new TevbDbDuctStyle;
        style->getImpForWrite()->setProfileId(profileId);
        ASSERT_EQ(TevbDictDuctStyle(db.get()).add("RECT", style, ductStyle), Zkad::eOk);
        style->close();
        systemId = TevbDictDuctSystemDef(db.get()).getDefaultId();
        ASSERT_FALSE(systemId.isNull());
    }
    void TearDown() override {
        standInDefs().clear();
        tevbRegisterMemberKind(ZkDbDictionary::desc(), previousKind);
        GraphDrawingTest::TearDown();
    }

    // A duct 10 long from at, along its own X axis: normal and rotation place it. flow sets the
    // flow value of its start connector (-1: the run has no connectors).
    template <class Run = TevbDbDuct>
    ZkDbObjectId addDuct(const ZkGePoint3d& at = ZkGePoint3d::kOrigin, int flow = 0,
                         const ZkGeVector3d& normal = ZkGeVector3d::kZAxis, double rotation = 0.0) {
        auto* run = new Run;
        auto* imp = run->getImpForWrite();
        imp->setLocation(at);
        imp->setNormal(normal);
        imp->setRotation(rotation);
        imp->setStyleId(ductStyle);
        if (flow >= 0) {
            // The system definition comes with connectors (its setter makes them).
            imp->setSystemId(systemId);
            run->syncConnectionComponents(styleId, 0);
            imp->findConnectionComponent(1)->setFlowDirection(flow);
        }
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }

    // The per-draw data of a run seen along view, for the life of the returned holder.
    struct Draw {
        std::unique_ptr<ZkDbObjectPointer<TevbDbSegment>> run;
        std::unique_ptr<TevDrawContext> context;
        TevbDispRepTDataSegment data; // holds the system definition open, as a draw does
    };
    std::unique_ptr<Draw> drawOf(const ZkDbObjectId& id, const ZkGeVector3d& view, int viewIndex,
                                 bool withSystem = true) {
        auto draw = std::make_unique<Draw>();
        draw->context = std::make_unique<TevDrawContext>(&recorder, db.get(), view);
        draw->run = std::make_unique<ZkDbObjectPointer<TevbDbSegment>>(id, ZkDb::kForRead);
        if (withSystem)
            EXPECT_EQ(zkdbOpenObject(draw->data.systemDefinition, systemId, ZkDb::kForRead),
                      Zkad::eOk);
        EXPECT_TRUE(*draw->run);
        draw->data.drawContext = draw->context.get();
        draw->data.segment = draw->run->object();
        draw->data.placement = (*draw->run)->getImpForRead()->coordSystem();
        draw->data.inversePlacement = draw->data.placement.inverse();
        draw->data.viewIndex = viewIndex;
        draw->data.orientation = 3;
        draw->data.repName = "1 Line";
        return draw;
    }

    // Through a tilted reference, a run joined at both ends draws the rise and drop symbols of
    // its copy placed with the reference's transform, the copies of the members joined to it
    // beside it: the same connectors, sizes and frames.
    void expectJoinedRunSymbolsThroughATiltedReferenceAsPlacedCopy() {
        const ZkGeMatrix3d m = turnedReferenceTransform(turnedReferences()[4]);
        // The run and the members joined at its ends, and their copies placed by m.
        std::vector<ZkDbObjectId> originals = {addDuct({0, 0, 0}, 1),
                                               addMember({{0, 0, 0}, {-5, 0, 0}}),
                                               addMember({{10, 0, 0}, {15, 0, 0}})};
        std::vector<ZkDbObjectId> copies;
        for (const ZkDbObjectId& id : originals) {
            ZkDbEntity* copy = nullptr;
            {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
                ASSERT_TRUE(e);
                copy = static_cast<ZkDbEntity*>(e->clone());
            }
            ASSERT_TRUE(copy);
            ASSERT_EQ(copy->transformBy(m), Zkad::eOk);
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            ZkDbObjectId placed;
            ASSERT_EQ(space->appendZkDbEntity(placed, copy), Zkad::eOk);
            copy->close();
            copies.push_back(placed);
        }
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            for (const int viewIndex : {0, 5}) {
                SCOPED_TRACE(describeDirection(view) + " view index " + std::to_string(viewIndex));
                std::vector<TevbRiseDropSymbol> seen, expected;
                {
                    auto draw = drawOf(originals[0], view, viewIndex);
                    draw->context->pushModelTransform(m);
                    tevbRunRiseDropSymbols(draw->data, false, seen);
                    draw->context->popModelTransform();
                }
                {
                    auto draw = drawOf(copies[0], view, viewIndex);
                    tevbRunRiseDropSymbols(draw->data, false, expected);
                }
                ASSERT_EQ(seen.size(), expected.size());
                for (size_t i = 0; i < seen.size(); ++i) {
                    EXPECT_EQ(seen[i].connector, expected[i].connector);
                    EXPECT_NEAR(seen[i].sizeX, expected[i].sizeX, 1e-9);
                    EXPECT_NEAR(seen[i].sizeY, expected[i].sizeY, 1e-9);
                    EXPECT_TRUE((m * seen[i].frame).isEqualTo(expected[i].frame));
                }
            }
        }
        for (const std::vector<ZkDbObjectId>* ids : {&originals, &copies})
            for (const ZkDbObjectId& id : *ids)
                erase(id);
    }

    // A run of the generic class (whose DXF form ends with the run's own level) 10 long from at
    // along X, or a quarter circle of radius 10 about at from +X to +Y, its path then placed by
    // m, with the definition given at its start (group 343) or end (345).
    ZkDbObjectId addTickedRun(const ZkGePoint3d& at, bool arc, int16_t group,
                              const ZkDbObjectId& definition,
                              const ZkGeMatrix3d& m = ZkGeMatrix3d::kIdentity) {
        const ZkDbObjectId id = addDuct<TevbDbSegment>(at, 0);
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        TevbImpSegment* imp = run->getImpForWrite();
        if (arc) {
            std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeCircArc3d>(
                at, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
            EXPECT_EQ(imp->getCurveSweep()->setPathFromCurve(path, ZkGeVector3d::kZAxis),
                      Zkad::eOk);
        }
        if (!m.isEqualTo(ZkGeMatrix3d::kIdentity)) EXPECT_EQ(run->transformBy(m), Zkad::eOk);
        // The run keeps a definition id only when it opens as a fitting definition; the
        // stand-in definition is given through the run's DXF form instead.
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, db.get());
        EXPECT_EQ(imp->dxfOutFields(&filer), Zkad::eOk);
        filer.writeObjectId(group, definition);
        filer.rewind();
        EXPECT_EQ(imp->dxfInFields(&filer), Zkad::eOk);
        EXPECT_EQ(group == 343 ? imp->getStartFittingDefId() : imp->getEndFittingDefId(),
                  definition);
        return id;
    }

    // The schematic ticks the run draws seen along view through a reference whose transform is
    // m (pushed on the context, as a draw through the reference does): their ends, in the world.
    std::vector<std::vector<ZkGePoint3d>>
    schematicTicks(const ZkDbObjectId& id, const ZkGeVector3d& view, const ZkGeMatrix3d& m) {
        auto draw = drawOf(id, view, 0);
        recorder.clear();
        draw->context->pushModelTransform(m);
        tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kSchematic);
        draw->context->popModelTransform();
        std::vector<std::vector<ZkGePoint3d>> ticks;
        for (const ZkGiPrimitive& p : recorder.primitives())
            ticks.push_back(p.worldPoints());
        return ticks;
    }

    const TevbMemberKind* previousKind = nullptr;
    ZkDbObjectId profileId, ductStyle, systemId;
    ZkGiRecorder recorder;
};

ZkGeVector3d axisOf(const ZkGeMatrix3d& m, int i) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    return (i == 0 ? x : (i == 1 ? y : z)).normal();
}

} // namespace

TEST_F(RunEndGraphicsTest, ARunTurningTowardsTheViewerShowsTheSymbolItsFlowGives) {
    struct Case {
        const char* what;
        int flow;
        ZkGeVector3d view;
        int viewIndex;
        int32_t symbolView; // 0 rise, 1 drop
    };
    const Case cases[] = {
        {"no connector: drop", -1, {1, 0, 0}, 5, 1},
        {"flow 0: drop", 0, {1, 0, 0}, 5, 1},
        {"flow 1 coming at the viewer: rise", 1, {1, 0, 0}, 5, 0},
        {"flow 2 coming at the viewer: drop", 2, {1, 0, 0}, 5, 1},
        {"flow 1 going away: drop", 1, {-1, 0, 0}, 4, 1},
        {"flow 2 going away: rise", 2, {-1, 0, 0}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addDuct({5, 5, 0}, c.flow);
        auto draw = drawOf(id, c.view, c.viewIndex);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, false, symbols);
        ASSERT_EQ(symbols.size(), 1u);
        const TevbRiseDropSymbol& s = symbols[0];
        EXPECT_EQ(s.connector, 1);
        EXPECT_FALSE(s.line);
        EXPECT_EQ(s.viewIndex, c.symbolView);
        EXPECT_FALSE(s.style.isNull());
        EXPECT_EQ(s.shapeKind, 0);
        // Sized by the profile: an unconnected run of 20 by 10 keeps height then width.
        EXPECT_DOUBLE_EQ(s.sizeX, 10.0);
        EXPECT_DOUBLE_EQ(s.sizeY, 20.0);
        // The symbol lies across the run at its start, facing along it.
        EXPECT_TRUE(axisOf(s.frame, 2).isParallelTo(ZkGeVector3d::kXAxis));
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        s.frame.getCoordSystem(o, x, y, z);
        EXPECT_TRUE(o.isEqualTo({5, 5, 0}));
        draw.reset();
        erase(id);
    }
}

TEST_F(RunEndGraphicsTest, NearlyAcrossAPlanViewTheLineInstead) {
    // A duct rising 0.1 along its length: X = (0.995, 0, 0.1).
    const double s = 0.1, c = std::sqrt(1.0 - s * s);
    const ZkDbObjectId sloped = addDuct({0, 0, 0}, 0, {-s, 0, c}, M_PI / 2);
    {
        auto draw = drawOf(sloped, ZkGeVector3d::kZAxis, 0);
        ASSERT_NEAR(axisOf(draw->data.placement, 0).z, 0.1, 1e-12);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, false, symbols);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_TRUE(symbols[0].line);
        // As long as the symbol's first size, across the run, at elevation 0.
        EXPECT_NEAR(symbols[0].from.distanceTo(symbols[0].to), 10.0, 1e-9);
        EXPECT_NEAR((symbols[0].to - symbols[0].from).dotProduct(axisOf(draw->data.placement, 0)),
                    0.0, 1e-9);
        EXPECT_NEAR(symbols[0].from.z, 0.0, 1e-12);
    }
    // A flat run in plan shows nothing; nor does a view of no principal direction, nor a run
    // without a default style (no system definition).
    const ZkDbObjectId flat = addDuct({0, 20, 0});
    struct Case {
        const char* what;
        ZkDbObjectId id;
        ZkGeVector3d view;
        int viewIndex;
        bool system;
    };
    const Case cases[] = {
        {"flat in plan", flat, ZkGeVector3d::kZAxis, 0, true},
        {"an oblique view", flat, ZkGeVector3d(1, 1, 1).normal(), 6, true},
        {"no default style", flat, ZkGeVector3d::kXAxis, 5, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto draw = drawOf(k.id, k.view, k.viewIndex, k.system);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, false, symbols);
        EXPECT_TRUE(symbols.empty());
    }
}

TEST_F(RunEndGraphicsTest, TwoLineSymbolsAtTheEndThatFacesTheView) {
    struct Case {
        const char* what;
        int flow;
        ZkGeVector3d view;
        bool system;
        size_t count;
        int32_t symbolView;
    };
    const Case cases[] = {
        {"no connector: rise", -1, {1, 0, 0}, true, 1, 0},
        {"flow 1 along the view: rise", 1, {1, 0, 0}, true, 1, 0},
        {"flow 1 against the view: drop", 1, {-1, 0, 0}, true, 1, 1},
        {"flow 2 along the view: drop", 2, {1, 0, 0}, true, 1, 1},
        {"flow 0: drop", 0, {1, 0, 0}, true, 1, 1},
        {"not along the view: none", 0, {0, 0, 1}, true, 0, 0},
        {"no system definition: none", 0, {1, 0, 0}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addDuct({0, 0, 0}, c.flow);
        auto draw = drawOf(id, c.view, 5, c.system);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, true, symbols);
        ASSERT_EQ(symbols.size(), c.count);
        if (c.count) {
            EXPECT_EQ(symbols[0].viewIndex, c.symbolView);
            // The shape's own width and height; the frame's Z runs along the view.
            EXPECT_DOUBLE_EQ(symbols[0].sizeX, 20.0);
            EXPECT_DOUBLE_EQ(symbols[0].sizeY, 10.0);
            EXPECT_TRUE(axisOf(symbols[0].frame, 2).isParallelTo(c.view));
        }
        draw.reset();
        erase(id);
    }
}

// A tick crosses each end that has a fitting definition, as long as the definition's connection
// 2 is high: across a line run at its start, also away from the origin, and across an arc run
// at its end, along the perpendicular of the arc's tangent there.
TEST_F(RunEndGraphicsTest, SchematicTicksCrossTheEndsWithDefinitions) {
    ZkDbObjectId tickProfile;
    ASSERT_EQ(tevbAddSizedProfileDef(tickProfile, db.get(), 0, 8, 8, 8, 8), Zkad::eOk);
    const ZkDbObjectId definition = db->namedObjectsDictionaryId();
    standInDefs()[definition] = tickProfile;
    struct Case {
        const char* what;
        ZkGePoint3d at;
        bool arc;      // a quarter circle of radius 10 about the run's location, from +X to +Y
        int16_t group; // the end the definition is given at: 343 start, 345 end
        ZkGePoint3d from, to;
    } cases[] = {
        {"line, start", {100, 50, 0}, false, 343, {100, 54, 0}, {100, 46, 0}},
        {"arc, end", {0, 0, 0}, true, 345, {0, 6, 0}, {0, 14, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addTickedRun(c.at, c.arc, c.group, definition);
        auto draw = drawOf(id, ZkGeVector3d::kZAxis, 0);
        recorder.clear();
        tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kSchematic);
        ASSERT_EQ(recorder.primitives().size(), 1u);
        const std::vector<ZkGePoint3d> tick = recorder.primitives()[0].worldPoints();
        ASSERT_EQ(tick.size(), 2u);
        EXPECT_TRUE(tick[0].isEqualTo(c.from)) << tick[0].x << ", " << tick[0].y;
        EXPECT_TRUE(tick[1].isEqualTo(c.to)) << tick[1].x << ", " << tick[1].y;
    }
}

// Seen from plan through a reference tilted 0.5 about X, a run's tick is its placed copy's: 8
// long across the run in the world. It was laid across the path in the block's frame and tilted
// with it, 7.02 long as seen from plan.
TEST_F(RunEndGraphicsTest, ASchematicTickThroughATiltedReferenceIsThePlacedCopys) {
    ZkDbObjectId tickProfile;
    ASSERT_EQ(tevbAddSizedProfileDef(tickProfile, db.get(), 0, 8, 8, 8, 8), Zkad::eOk);
    const ZkDbObjectId definition = db->namedObjectsDictionaryId();
    standInDefs()[definition] = tickProfile;
    const ZkGeMatrix3d m = ZkGeMatrix3d::translation(ZkGeVector3d(300, 200, 10)) *
                           ZkGeMatrix3d::rotation(0.5, ZkGeVector3d::kXAxis);
    const ZkDbObjectId id = addTickedRun({100, 50, 0}, false, 343, definition);
    const ZkDbObjectId copy = addTickedRun({100, 50, 0}, false, 343, definition, m);
    const auto seen = schematicTicks(id, ZkGeVector3d::kZAxis, m);
    const auto placed = schematicTicks(copy, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity);
    // The reference shows a tick, and so does the copy.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(placed.size(), 1u);
    ASSERT_EQ(seen[0].size(), 2u);
    ASSERT_EQ(placed[0].size(), 2u);
    auto planLength = [](const std::vector<ZkGePoint3d>& t) {
        return std::hypot(t[1].x - t[0].x, t[1].y - t[0].y);
    };
    EXPECT_NEAR(planLength(placed[0]), 8.0, 1e-9);
    EXPECT_NEAR(planLength(seen[0]), 8.0, 1e-9);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(seen[0][i].isEqualTo(placed[0][i]))
            << seen[0][i].x << ", " << seen[0][i].y << ", " << seen[0][i].z;
}

// Through a reference placed anywhere out to 1e6 and turned about any axis, seen from plan or
// from (1,-1,1), a line or arc run's tick at either end is its placed copy's: the same ends, as
// long as the definition's connection 2 is high.
RC_GTEST_FIXTURE_PROP(RunEndGraphicsTest, SchematicTicksThroughAnyReferenceAreThoseOfThePlacedCopy,
                      ()) {
    const double height = *roundOrBetween({8.0, 1.0, 0.5, 20.0}, 0.1, 100.0);
    const bool arc = *rc::gen::arbitrary<bool>();
    const int16_t group = *rc::gen::element(int16_t{343}, int16_t{345});
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    const ZkGeVector3d view = *rc::gen::elementOf(
        std::vector<ZkGeVector3d>{ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()});
    RC_TAG(arc ? "arc" : "line");
    ZkDbObjectId tickProfile;
    RC_ASSERT(tevbAddSizedProfileDef(tickProfile, db.get(), 0, height, height, height, height) ==
              Zkad::eOk);
    const ZkDbObjectId definition = db->namedObjectsDictionaryId();
    standInDefs()[definition] = tickProfile;
    const ZkDbObjectId id = addTickedRun({100, 50, 0}, arc, group, definition);
    const ZkDbObjectId copy = addTickedRun({100, 50, 0}, arc, group, definition, m);
    const auto seen = schematicTicks(id, view, m);
    const auto placed = schematicTicks(copy, view, ZkGeMatrix3d::kIdentity);
    RC_ASSERT(placed.size() == 1u);
    RC_ASSERT(placed[0].size() == 2u);
    RC_ASSERT(std::fabs(placed[0][0].distanceTo(placed[0][1]) - height) <= 1e-9 * height);
    RC_ASSERT(seen.size() == 1u);
    RC_ASSERT(seen[0].size() == 2u);
    // Points far away carry the rounding of their coordinates.
    const double far = (m * ZkGePoint3d(100, 50, 0)).asVector().length();
    for (int i = 0; i < 2; ++i)
        RC_ASSERT(seen[0][i].distanceTo(placed[0][i]) <= 1e-9 * (height + far));
}

TEST_F(RunEndGraphicsTest, OneLineEndSymbolsAreLeftOutForARunSeenEndOn) {
    const ZkDbObjectId id = addDuct({0, 0, 0}, 0);
    {
        // Connections of type 2: a line across the end.
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        for (int32_t k : {1, 2})
            run->getImpForWrite()->findConnectionComponent(k)->setConnectionType(2);
    }
    auto draw = drawOf(id, ZkGeVector3d::kZAxis, 0);
    draw->data.orientation = 0;
    recorder.clear();
    tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kOneLine);
    // A line across each end, as wide as the profile.
    ASSERT_EQ(recorder.primitives().size(), 2u);
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const auto points = p.worldPoints();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].distanceTo(points[1]), 20.0, 1e-9);
    }
    recorder.clear();
    draw->data.orientation = 1;
    tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kOneLine);
    EXPECT_TRUE(recorder.primitives().empty());
}

// The symbols drawn: a duct rising towards the viewer of a plan shows the rise block of its
// shape, sized by its profile (10 across X, 20 across Y); a sloping duct shows the line; a
// 2-line view of the rising duct shows its 2-line symbol. Written as SVG for a person to see.
TEST_F(RunEndGraphicsTest, SymbolsAreDrawnFromTheStylesBlocks) {
    // Along world +Z: the run's X axis is turned up.
    const ZkDbObjectId rising = addDuct({0, 0, 0}, 1, ZkGeVector3d::kXAxis, M_PI / 2);
    const double s = 0.1, c = std::sqrt(1.0 - s * s);
    const ZkDbObjectId sloped = addDuct({30, 0, 0}, 0, {-s, 0, c}, M_PI / 2);
    recorder.clear();
    {
        auto draw = drawOf(rising, ZkGeVector3d::kZAxis, 0);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, false, symbols);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].viewIndex, 0);
        tevbDrawRunRiseDropSymbols(draw->data, false);
    }
    ASSERT_FALSE(recorder.primitives().empty());
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        std::vector<ZkGePoint3d> points = p.worldPoints();
        if (p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc)
            points = p.worldSamples(16);
        for (const ZkGePoint3d& q : points) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
    }
    EXPECT_GT(maxX - minX, 1.0);
    EXPECT_LE(maxX - minX, 10.0 + 1e-6);
    EXPECT_GT(maxY - minY, 1.0);
    EXPECT_LE(maxY - minY, 20.0 + 1e-6);
    const size_t risingCount = recorder.primitives().size();
    {
        auto draw = drawOf(sloped, ZkGeVector3d::kZAxis, 0);
        tevbDrawRunRiseDropSymbols(draw->data, false);
    }
    EXPECT_EQ(recorder.primitives().size(), risingCount + 1);
    {
        auto draw = drawOf(rising, ZkGeVector3d::kZAxis, 0);
        draw->data.placement = draw->data.placement.translation({0, 40, 0}) * draw->data.placement;
        draw->data.repName = "2 Line";
        tevbDrawRunRiseDropSymbols(draw->data, true);
    }
    EXPECT_GT(recorder.primitives().size(), risingCount + 1);
    std::ofstream out(::testing::TempDir() + "run_risedrop.svg");
    zkgiWriteSvg(recorder.primitives(), ZkGeVector3d::kZAxis, out);
}

// Joined ends: seen along its length a run joined at both ends shows one symbol, at the end the
// view comes from, decided by that end's own flow; nearly across a plan view each joined end
// gets its line.
TEST_F(RunEndGraphicsTest, JoinedEndsAreTreatedEachOnItsOwn) {
    // Flow 1 at the start would make a rise there; the end's flow 1 makes a drop.
    const ZkDbObjectId run = addDuct({0, 0, 0}, 1);
    {
        ZkDbObjectPointer<TevbDbSegment> open(run, ZkDb::kForWrite);
        open->getImpForWrite()->findConnectionComponent(2)->setFlowDirection(1);
    }
    addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(-5, 0, 0)});
    addMember({ZkGePoint3d(10, 0, 0), ZkGePoint3d(15, 0, 0)});
    {
        auto draw = drawOf(run, ZkGeVector3d::kXAxis, 5);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, false, symbols);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0].connector, 2);
        // Flow 1 at the end, the view coming along the run: a drop.
        EXPECT_EQ(symbols[0].viewIndex, 1);
    }
    const double s = 0.1, c = std::sqrt(1.0 - s * s);
    const ZkDbObjectId sloped = addDuct({0, 30, 0}, 0, {-s, 0, c}, M_PI / 2);
    addMember({ZkGePoint3d(0, 30, 0), ZkGePoint3d(-5, 30, 0)});
    addMember({ZkGePoint3d(10 * c, 30, 10 * s), ZkGePoint3d(20, 30, 10 * s)});
    auto draw = drawOf(sloped, ZkGeVector3d::kZAxis, 0);
    std::vector<TevbRiseDropSymbol> symbols;
    tevbRunRiseDropSymbols(draw->data, false, symbols);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].connector, 1);
    EXPECT_EQ(symbols[1].connector, 2);
    for (const TevbRiseDropSymbol& symbol : symbols)
        EXPECT_TRUE(symbol.line);
    EXPECT_NEAR(symbols[1].from.x, 10 * c, 1e-9);
}

TEST_F(RunEndGraphicsTest, PlanEndSymbolsLieAcrossTheRun) {
    const ZkDbObjectId id = addDuct({0, 0, 0}, 0);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        for (int32_t k : {1, 2})
            run->getImpForWrite()->findConnectionComponent(k)->setConnectionType(2);
    }
    auto draw = drawOf(id, ZkGeVector3d::kZAxis, 0);
    draw->data.orientation = 0;
    recorder.clear();
    tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kPlan);
    ASSERT_EQ(recorder.primitives().size(), 2u);
    const double ends[] = {0.0, 10.0};
    for (size_t i = 0; i < 2; ++i) {
        const auto points = recorder.primitives()[i].worldPoints();
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[0].x, ends[i], 1e-9);
        EXPECT_NEAR(points[1].x, ends[i], 1e-9);
        EXPECT_NEAR(std::fabs(points[0].y - points[1].y), 20.0, 1e-9);
    }
}

// A run seen along its normal has its plan end symbols across it in its own plane, which the
// view then sees square: also when the run is tilted (its normal (0,-1,1), along X), where the
// host's perpendicular of the run's direction (+Y) leaves that plane and shows foreshortened.
TEST_F(RunEndGraphicsTest, PlanEndSymbolsOfARunSeenAlongItsNormalLieInItsPlane) {
    const ZkGeVector3d normal = ZkGeVector3d(0, -1, 1).normal();
    const ZkDbObjectId id = addDuct({0, 0, 0}, 0, normal);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        for (int32_t k : {1, 2})
            run->getImpForWrite()->findConnectionComponent(k)->setConnectionType(2);
    }
    for (const ZkGeVector3d& view : {normal, -normal}) {
        SCOPED_TRACE(describeDirection(view));
        auto draw = drawOf(id, view, 0);
        draw->data.orientation = 0;
        recorder.clear();
        tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kPlan);
        ASSERT_EQ(recorder.primitives().size(), 2u);
        for (const ZkGiPrimitive& tick : recorder.primitives()) {
            const auto points = tick.worldPoints();
            ASSERT_EQ(points.size(), 2u);
            const ZkGeVector3d across = points[1] - points[0];
            EXPECT_NEAR(across.length(), 20.0, 1e-9);
            EXPECT_NEAR(across.dotProduct(view), 0.0, 1e-9);
            EXPECT_NEAR(across.dotProduct(ZkGeVector3d::kXAxis), 0.0, 1e-9);
        }
    }
}

// The 1-line run line stops at the outline of a joined end: a duct rising 6 over 8 seen from
// above, joined at its end, has its end profile (10 high across the run's normal) laid flat
// into a band 6 long; its line ends where it enters that band. An unjoined end, an oblique view
// and end graphics turned off leave the line whole.
TEST_F(RunEndGraphicsTest, OneLineRunLineStopsAtTheOutlineOfAJoinedEnd) {
    const double s = 0.6, c = 0.8;
    const ZkDbObjectId sloped = addDuct({0, 0, 0}, 0, {-s, 0, c}, M_PI / 2);
    struct Case {
        const char* what;
        bool joined;
        bool endGraphics;
        int viewIndex;
        double endX;
    };
    const Case cases[] = {
        {"not joined: whole", false, true, 0, 8.0},
        {"joined: cut at the outline", true, true, 0, 8.0 - 5.0 * s},
        {"end graphics off: whole", true, false, 0, 8.0},
        {"a view along no axis: whole", true, true, 6, 8.0},
    };
    ZkDbObjectId joined;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.joined && joined.isNull())
            joined = addMember({ZkGePoint3d(10 * c, 0, 10 * s), ZkGePoint3d(20, 0, 10 * s)});
        auto draw = drawOf(sloped, ZkGeVector3d::kZAxis, k.viewIndex);
        draw->data.showEndGraphics = k.endGraphics;
        recorder.clear();
        tevbDrawRunLine(draw->data);
        ASSERT_EQ(recorder.primitives().size(), 1u);
        const std::vector<ZkGePoint3d> line = recorder.primitives()[0].worldPoints();
        ASSERT_EQ(line.size(), 2u);
        EXPECT_NEAR(line[0].x, 0.0, 1e-9);
        EXPECT_NEAR(line[1].x, k.endX, 1e-9);
        EXPECT_NEAR(line[1].y, 0.0, 1e-9);
    }
    // Both ends inside the one outline of a short run: nothing is drawn.
    const ZkDbObjectId shortRun = addDuct({0, 40, 0}, 0, {-s, 0, c}, M_PI / 2);
    {
        ZkDbObjectPointer<TevbDbSegment> run(shortRun, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setLineLength(1.0), Zkad::eOk);
    }
    addMember({ZkGePoint3d(c, 40, s), ZkGePoint3d(20, 40, s)});
    auto draw = drawOf(shortRun, ZkGeVector3d::kZAxis, 0);
    recorder.clear();
    tevbDrawRunLine(draw->data);
    EXPECT_TRUE(recorder.primitives().empty());
}

namespace {

// A stand-in for a fitting joined at a run's end: its segment there is a line along dir in its
// own coordinates (the identity), and it answers connection and part subtype as set.
struct JoinedTee {
    ZkGeVector3d dir = ZkGeVector3d::kXAxis;
    int32_t connection = 3;
    int32_t subtype = 301;
};
JoinedTee& joinedTee() {
    static JoinedTee tee;
    return tee;
}
class StandInFittingKind : public TevbMemberKind {
public:
    bool isFitting(const ZkDbObject&) const override { return true; }
    // Stood up: its normal runs along world Y.
    ZkGeMatrix3d coordSystem(const ZkDbObject&) const override {
        ZkGeMatrix3d m;
        return m.setCoordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, -ZkGeVector3d::kZAxis,
                                ZkGeVector3d::kYAxis);
    }
    Zkad::ErrorStatus joinedEndSegment(const ZkDbObject&, const ZkGePoint3d& point,
                                       TevbJoinedEndSegment& out) const override {
        out.fitting = true;
        out.point = point;
        out.path = std::make_unique<ZkGeLineSeg3d>(point - joinedTee().dir * 4.0, point);
        out.startConnection = false;
        out.endConnection = true;
        out.connection = joinedTee().connection;
        out.partSubtype = joinedTee().subtype;
        return Zkad::eOk;
    }
};
const StandInFittingKind kStandInFittingKind;

} // namespace

// A fitting joined at a run's end gives the symbol frame its segment's direction, and a drop at
// the branch (connection 3) of a tee (subtype 301 or 303) is the drop tee while the frame's X
// axis lies across the view.
TEST_F(RunEndGraphicsTest, AJoinedTeesBranchMakesTheDropTee) {
    const TevbMemberKind* previous =
        tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), &kStandInFittingKind);
    struct Case {
        const char* what;
        ZkGeVector3d dir;
        int32_t connection, subtype;
        int32_t symbolView;
    };
    const Case cases[] = {
        {"a tee's branch, frame across the view: drop tee", ZkGeVector3d::kXAxis, 3, 301, 5},
        {"subtype 303 too", ZkGeVector3d::kXAxis, 3, 303, 5},
        {"the tee's run connection: drop", ZkGeVector3d::kXAxis, 2, 301, 1},
        {"another subtype: drop", ZkGeVector3d::kXAxis, 3, 300, 1},
        {"the frame's X along the view: drop", ZkGeVector3d::kYAxis, 3, 301, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        joinedTee() = {k.dir, k.connection, k.subtype};
        const ZkDbObjectId id = addDuct({5, 5, 0}, 0);
        const ZkDbObjectId tee = addMember({ZkGePoint3d(5, 5, 0), ZkGePoint3d(5, 0, 0)});
        {
            auto draw = drawOf(id, ZkGeVector3d::kXAxis, 5);
            std::vector<TevbRiseDropSymbol> symbols;
            tevbRunRiseDropSymbols(draw->data, false, symbols);
            ASSERT_EQ(symbols.size(), 1u);
            EXPECT_EQ(symbols[0].connector, 1);
            EXPECT_EQ(symbols[0].viewIndex, k.symbolView);
            // One symbol: the frame's Z runs along the member's segment (reversed, the start
            // counting as a connection end), at the run's start.
            EXPECT_TRUE(axisOf(symbols[0].frame, 2).isParallelTo(k.dir));
            ZkGePoint3d o;
            ZkGeVector3d x, y, z;
            symbols[0].frame.getCoordSystem(o, x, y, z);
            EXPECT_TRUE(o.isEqualTo({5, 5, 0}));
        }
        erase(id);
        erase(tee);
    }
    tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), previous);
}

// Plan end symbols of a run not seen along its normal lie along the normal of a fitting joined
// at its start; without one, along a perpendicular of the view.
TEST_F(RunEndGraphicsTest, PlanEndSymbolsTakeTheJoinedFittingsNormal) {
    const ZkDbObjectId id = addDuct({0, 0, 0}, 0);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        for (int32_t k : {1, 2})
            run->getImpForWrite()->findConnectionComponent(k)->setConnectionType(2);
    }
    auto across = [&](const char* what) {
        SCOPED_TRACE(what);
        auto draw = drawOf(id, ZkGeVector3d::kZAxis, 0);
        recorder.clear();
        tevbDrawRunEndFittingGraphics(draw->data, TevbRunEndKind::kPlan);
        EXPECT_FALSE(recorder.primitives().empty());
        const auto points = recorder.primitives().front().worldPoints();
        return points.size() == 2 ? (points[1] - points[0]).normal() : ZkGeVector3d();
    };
    EXPECT_TRUE(across("no fitting").isParallelTo(ZkGeVector3d::kZAxis.perpVector()));
    const TevbMemberKind* previous =
        tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), &kStandInFittingKind);
    addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(-5, 0, 0)});
    EXPECT_TRUE(across("a fitting at the start").isParallelTo(ZkGeVector3d::kYAxis));
    tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), previous);
}

// The 2-line symbol's frame is turned to read in the drawing's current user coordinate system:
// a run along X seen along +X has the frame X (0, 1, 0), Y (0, 0, 1), which a UCS whose X axis
// runs along -Y turns half round, along +Z flips in Y and along -Z flips in X; a UCS along +Y
// (or the world's) leaves it.
TEST_F(RunEndGraphicsTest, TwoLineSymbolsReadInTheDrawingsUcs) {
    struct Case {
        const char* what;
        ZkGeVector3d ucsX, ucsY;
        ZkGeVector3d frameX, frameY;
    };
    const Case cases[] = {
        {"world", {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}},
        {"X along +Y", {0, 1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"X along -Y", {0, -1, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {"X along +Z", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"X along -Z", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    const ZkDbObjectId id = addDuct({0, 0, 0}, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeMatrix3d ucs;
        ucs.setCoordSystem(ZkGePoint3d::kOrigin, c.ucsX, c.ucsY, c.ucsX.crossProduct(c.ucsY));
        ASSERT_EQ(db->setUcs(ucs), Zkad::eOk);
        auto draw = drawOf(id, {1, 0, 0}, 5);
        std::vector<TevbRiseDropSymbol> symbols;
        tevbRunRiseDropSymbols(draw->data, true, symbols);
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_TRUE(axisOf(symbols[0].frame, 0).isEqualTo(c.frameX));
        EXPECT_TRUE(axisOf(symbols[0].frame, 1).isEqualTo(c.frameY));
    }
    ASSERT_EQ(db->setUcs(ZkGeMatrix3d::kIdentity), Zkad::eOk);
}

namespace {

// A stand-in for a fitting joined at a run's end that goes where it is placed: its segment there
// runs along its own X axis into the run's end point, in its own coordinates (its placement).
class PlacedStandInFittingKind : public TevbMemberKind {
public:
    bool isFitting(const ZkDbObject&) const override { return true; }
    ZkGeMatrix3d coordSystem(const ZkDbObject& member) const override {
        const auto* m = TevbDbBuildingServiceMember::cast(&member);
        return m ? m->getImpForRead()->coordSystem() : ZkGeMatrix3d();
    }
    Zkad::ErrorStatus joinedEndSegment(const ZkDbObject& member, const ZkGePoint3d& point,
                                       TevbJoinedEndSegment& out) const override {
        out.fitting = true;
        out.coordSystem = coordSystem(member);
        out.point = out.coordSystem.inverse() * point;
        out.path =
            std::make_unique<ZkGeLineSeg3d>(out.point - ZkGeVector3d::kXAxis * 4.0, out.point);
        out.startConnection = false;
        out.endConnection = true;
        out.connection = 2;
        return Zkad::eOk;
    }
};
const PlacedStandInFittingKind kPlacedStandInFittingKind;

} // namespace

// Seen through a tilted reference, a joined run's rise and drop symbols are sized and laid as
// those of its copy placed with the reference's transform: the view's perpendicular and the
// world's up direction that choose the sizes are taken into the run's own frame, and so is the
// world's down direction that turns the frame of two symbols at a joined fitting about the
// fitting's segment. Members joined at both ends, either plain members or fittings.
TEST_F(RunEndGraphicsTest, JoinedRunSymbolsThroughATiltedReferenceAreThoseOfItsPlacedCopy) {
    for (const TevbMemberKind* kind :
         {static_cast<const TevbMemberKind*>(nullptr),
          static_cast<const TevbMemberKind*>(&kPlacedStandInFittingKind)}) {
        SCOPED_TRACE(kind ? "fittings" : "plain members");
        const TevbMemberKind* previous = nullptr;
        if (kind) previous = tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), kind);
        expectJoinedRunSymbolsThroughATiltedReferenceAsPlacedCopy();
        if (kind) tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), previous);
    }
}

} // namespace run_endgraphics_test
