#include "tessaly45/electrical/wirecleanupstyles.h"
#include "support/currentdrawing.h"
#include "support/drawone.h"
#include "tessaly45/frame/hostopen.h"

#include "samples.h"

#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/schedule/flexqueries.h"
#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/drawingfile.h"
#include "zk/gi/recorder.h"
#include "tevscheduledata/registries.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

namespace electrical_wirenetwork_test {

namespace {

class WireNetworkTest : public GraphDrawingTest {
protected:
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }
    // A device or panel with one connector at its location, of a style of its own.
    template <class T, class Style>
    ZkDbObjectId part(const ZkGePoint3d& at, double elevation, uint16_t domain = 0) {
        auto* style = new Style;
        auto* c = new TevbMvPartConnector;
        c->setPosition(ZkGePoint3d::kOrigin);
        c->setSystemType(kTevbPowerSystemType);
        if (domain != 0) c->setDomain(domain);
        EXPECT_EQ(style->addConnector(c), Zkad::eOk);
        ZkDbObjectId styleOfPart;
        {
            ZkDbObjectPointer<ZkDbDictionary> named(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
            EXPECT_EQ(named->setAt("PART" + std::to_string(++parts_), style, styleOfPart),
                      Zkad::eOk);
            style->close();
        }
        auto* obj = new T;
        obj->setStyleId(styleOfPart);
        obj->getImpForWrite()->setLocation(at);
        obj->syncConnectionComponents(styleId, 0);
        obj->setWiringElevation(elevation);
        return append(obj);
    }
    ZkDbObjectId device(const ZkGePoint3d& at, double elevation, const ZkDbObjectId& circuit) {
        const ZkDbObjectId id = part<TevbDbDevice, TevbDbDeviceStyle>(at, elevation);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        EXPECT_EQ(TevbDynamicProperties(open.object())
                      .setObjectIdValue(kTevbCircuitProperty, 1, circuit),
                  Zkad::eOk);
        return id;
    }
    ZkDbObjectId wire(const std::vector<ZkGePoint3d>& points, double elevation, bool homeRun) {
        auto* w = new TevbDbWire;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c =
                std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
            EXPECT_EQ(w->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                      Zkad::eOk);
        }
        EXPECT_EQ(w->updateJointCuts(), Zkad::eOk);
        w->syncConnectionComponents(styleId, 0);
        w->setWiringElevation(elevation);
        w->setHomeRun(homeRun);
        return append(w);
    }
    // A wire as read from a file of class version 32: it names circuit `name` of `panel`, which
    // its conversion after the open puts its devices into.
    ZkDbObjectId olderWire(const std::vector<ZkGePoint3d>& points, const ZkDbObjectId& panel,
                           const std::string& name) {
        const ZkDbObjectId made = wire(points, 3.0, false);
        ZkDbDwgFiler f(ZkDb::kFileFiler, db.get());
        {
            ZkDbObjectPointer<TevbDbWire> w(made, ZkDb::kForRead);
            EXPECT_EQ(w->getImpForRead()->TevbImpMultiSegment::dwgOutFields(&f), Zkad::eOk);
        }
        f.writeInt16(32);
        f.writeInt32(0);
        f.writeDouble(3.0);
        f.writeHardPointerId(panel);
        f.writeString(name);
        f.writeBool(true);
        f.writeBool(false);
        f.rewind();
        ZkDbObjectPointer<TevbDbWire> w(made, ZkDb::kForWrite);
        EXPECT_EQ(w->getImpForWrite()->dwgInFields(&f), Zkad::eOk);
        EXPECT_TRUE(w->getImpForRead()->isCircuitConversionPending());
        return made;
    }
    ZkDbObjectId circuit(const std::string& name, const ZkDbObjectId& panel) {
        TevbDictCircuit(db.get()).dictionaryId(true);
        ZkDbObjectId id;
        EXPECT_EQ(tevbCreateCircuitIn(db.get(), name, "", panel, ZkDbObjectId(), 102, {}, id),
                  Zkad::eOk);
        return id;
    }
    void dump(const ZkDbObjectId& id) {
        TevbRgNodeGroup* g = group(id);
        if (!g) {
            std::printf("no group\n");
            return;
        }
        for (int32_t i = 0; i < g->getSubNodeCount(); ++i) {
            TevbRgNode* n = g->getSubNode(i);
            if (!n->getComponent()) continue;
            std::printf("sub %d key %d idx %d bound %d succ %d\n", i, n->getComponent()->getKey(),
                        n->getComponent()->getConnectorIndex(),
                        n->getComponent()->isBoundToGeometry(), n->getSuccessorCount());
        }
    }
    // The ids of model space's entities in order.
    std::vector<ZkDbObjectId> modelSpaceIds() {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        std::vector<ZkDbObjectId> ids = space->entityIds();
        return ids;
    }
    int parts_ = 0;
};

} // namespace

// Panel P at the origin, a home-run wire to device D1 at (10,0), then wires on to D2 at (20,0)
// and D3 at (30,0): one daisy chain of circuit C.
class WireChainTest : public WireNetworkTest {
protected:
    void build(const ZkGePoint3d& homeRunStart) {
        panel = part<TevbDbPanel, TevbDbPanelStyle>({0, 0, 0}, 1.0);
        c = circuit("C1", panel);
        for (double x : {10.0, 20.0, 30.0}) devices.push_back(device({x, 0, 0}, 2.0, c));
        wires.push_back(wire({homeRunStart, {10, 0, 0}}, 3.0, true));
        wires.push_back(wire({{10, 0, 0}, {20, 0, 0}}, 3.0, false));
        wires.push_back(wire({{20, 0, 0}, {30, 0, 0}}, 3.0, false));
    }
    ZkDbObjectId panel, c;
    std::vector<ZkDbObjectId> devices, wires;
};

TEST_F(WireChainTest, APanelRunFollowsTheChainAndMeasuresItsDrops) {
    build({0, 0, 0});
    TevbCircuitRuns runs(c, nullptr);
    // Every device is reached from the panel: one run, the single branches folded in.
    ASSERT_EQ(runs.getRunCount(), 1);
    EXPECT_EQ(runs.getRun(0)->getChildCount(), 0);
    for (const ZkDbObjectId& d : devices)
        EXPECT_TRUE(runs.getRun(0)->containsObject(d, nullptr, nullptr));
    // Each device through a wire: 10 along x, down from the wire (3) to the last end and to
    // the device (1 + 2 from the panel, 1 + 1 between devices).
    EXPECT_DOUBLE_EQ(runs.getTotalLength(), 13.0 + 12.0 + 12.0);
    double length = 0.0;
    ASSERT_EQ(tevbCircuitRunLength(length, c, nullptr), Zkad::eOk);
    EXPECT_DOUBLE_EQ(length, 37.0);
    // The schedules' hook collects the devices from the drawing given.
    EXPECT_DOUBLE_EQ(tevbCircuitRunLengthOf(c, db.get()), 37.0);
    // A home run between panel and device, and a wire between two devices.
    EXPECT_DOUBLE_EQ(tevbWireLength(wires[0]), 10.0 + 2.0 + 1.0);
    EXPECT_DOUBLE_EQ(tevbWireLength(wires[1]), 10.0 + 1.0 + 1.0);
}

TEST_F(WireChainTest, AHomeRunAwayFromThePanelStartsTheRunAndEndsAtThePanel) {
    build({10, 20, 0});
    EXPECT_FALSE(joined(panel, wires[0]));
    TevbCircuitRuns runs(c, nullptr);
    // The panel is joined to nothing: the run starts at the home run.
    ASSERT_EQ(runs.getRunCount(), 1);
    EXPECT_EQ(runs.getRun(0)->getNodes().front()->getObjectId(), wires[0]);
    for (const ZkDbObjectId& d : devices)
        EXPECT_TRUE(runs.getRun(0)->containsObject(d, nullptr, nullptr));
    // The home run's own length ends at its circuit's panel (0,0).
    EXPECT_DOUBLE_EQ(tevbWireLength(wires[0]), 10.0 + 1.0 + 2.0);
}

TEST_F(WireChainTest, DevicesThatDoNotOpenOrJoinNothingNeverStallTheBuild) {
    build({0, 0, 0});
    // Not a device, a device joined to nothing, and one of the chain.
    const ZkDbObjectId loose = device({100, 100, 0}, 0.0, c);
    const std::vector<ZkDbObjectId> list{db->namedObjectsDictionaryId(), loose, devices[2]};
    TevbCircuitRuns runs(c, &list);
    // The loose device's own run hangs at the nearest device of a run; the id that is no
    // device is in none.
    bool looseFound = false;
    for (int32_t i = 0; i < runs.getRunCount(); ++i) {
        looseFound = looseFound || runs.getRun(i)->containsObject(loose, nullptr, nullptr);
        EXPECT_FALSE(
            runs.getRun(i)->containsObject(db->namedObjectsDictionaryId(), nullptr, nullptr));
    }
    EXPECT_TRUE(looseFound);
    // Without a panel run the records are started from in turn; each leaves the list.
    const ZkDbObjectId orphan = circuit("C2", ZkDbObjectId());
    const std::vector<ZkDbObjectId> orphans{db->namedObjectsDictionaryId(), loose};
    TevbCircuitRuns none(orphan, &orphans);
    EXPECT_EQ(none.getRunCount(), 0);
}

TEST_F(WireChainTest, WireCircuitsNameTheCircuitAndRefuseABusyGraph) {
    build({0, 0, 0});
    std::vector<ZkDbObjectId> circuits;
    double load = 0.0, length = 0.0;
    ASSERT_EQ(tevbCollectWireCircuitsByIds({wires[1]}, circuits, load, length), Zkad::eOk);
    EXPECT_EQ(circuits, std::vector<ZkDbObjectId>{c});
    EXPECT_GT(length, 0.0);
    EXPECT_FALSE(manager()->getSuspendFlag());
    {
        ZkDbObjectPointer<TevbDbWire> w(wires[1], ZkDb::kForRead);
        std::string text;
        ASSERT_EQ(w->getAnnotationText(text), Zkad::eOk);
        EXPECT_EQ(text, "C1");
    }
    // While the graph is held busy nothing is collected, the flag stays set and the marks the
    // busy walk set stay as they are.
    TevbRgNodeGroup* walked = group(wires[1]);
    TevbRgNode* marked = walked ? walked->getSubNode(2) : nullptr;
    ASSERT_NE(marked, nullptr);
    marked->setMark(1);
    manager()->setSuspendFlag(true);
    std::vector<ZkDbObjectId> none;
    EXPECT_EQ(tevbCollectWireCircuitsByIds({wires[1]}, none, load, length), Zkad::eGraphBusy);
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(manager()->getSuspendFlag());
    EXPECT_EQ(marked->getMark(), 1);
    manager()->setSuspendFlag(false);
    EXPECT_EQ(tevbCollectWireCircuitsByIds({}, none, load, length), Zkad::eNullObjectPointer);
}

namespace {

Zkad::ErrorStatus askWire(const ZkDbObjectId& id, int32_t property, TevScheduleValue& value) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    EXPECT_TRUE(obj);
    return TevbQueryTevbDbWire().getPropertyValue(obj.object(), property, value);
}

} // namespace

// The wire query traces the circuits through the graph: the circuit's name, the traced length,
// the devices' circuit names, the first device's circuit run length and the wiring elevation.
// While the graph is held busy the trace's status comes back and nothing is set.
TEST_F(WireChainTest, TheWireQueryTracesCircuitsAndPassesABusyGraphOn) {
    build({0, 0, 0});
    {
        ZkDbObjectPointer<TevbDbPanel> p(panel, ZkDb::kForWrite);
        ASSERT_EQ(p->setPanelName("LP-1"), Zkad::eOk);
    }
    std::vector<ZkDbObjectId> circuits;
    double load = 0.0, length = 0.0;
    ASSERT_EQ(tevbCollectWireCircuitsByIds({wires[1]}, circuits, load, length), Zkad::eOk);
    TevScheduleValue v;
    ASSERT_EQ(askWire(wires[1], 8000, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kText);
    EXPECT_EQ(v.text(), "C1");
    ASSERT_EQ(askWire(wires[1], 8017, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
    EXPECT_DOUBLE_EQ(v.real(), length);
    // Both devices the wire joins are on C1, a local circuit of panel LP-1.
    ASSERT_EQ(askWire(wires[1], 8015, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "LP-1, LP-1");
    ASSERT_EQ(askWire(wires[1], 8018, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 37.0);
    ASSERT_EQ(askWire(wires[1], 8016, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 3.0);
    // A linked circuit shows its third text, or "<Unassigned>" without one.
    {
        ZkDbObjectPointer<TevbDbCircuit> circuit(c, ZkDb::kForWrite);
        ASSERT_EQ(circuit->setState(1), Zkad::eOk);
    }
    ASSERT_EQ(askWire(wires[1], 8015, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "<Unassigned>, <Unassigned>");

    manager()->setSuspendFlag(true);
    for (int32_t id : {8000, 8017}) {
        TevScheduleValue busy;
        EXPECT_EQ(askWire(wires[1], id, busy), Zkad::eGraphBusy) << id;
        EXPECT_EQ(busy.kind(), TevScheduleValue::kEmpty) << id;
    }
    manager()->setSuspendFlag(false);
    // Another member: 46 from the wire's own getters.
    for (int32_t id : {8000, 8015, 8016, 8017, 8018}) {
        TevScheduleValue other;
        EXPECT_EQ(askWire(devices[0], id, other), Zkad::eWrongObjectType) << id;
    }
}

// Wire and style values by id: the wire's texts, the style's values through the wire or asked
// of the style itself, group 2 sharing group 1's texts, 8011 left to the multi-segment query,
// catalog ids past 20000, and the registration order.
TEST_F(WireNetworkTest, TheWireQueryAnswersTheWiresAndItsStylesValues) {
    TevbDictWireStyle dict(db.get());
    ZkDbObjectId styleId;
    {
        auto* style = new TevbDbWireStyle;
        ASSERT_EQ(dict.add("W", style, styleId), Zkad::eOk);
        style->setGroup1TextA("HOT");
        style->setGroup1TextB("H");
        style->setGroup2TextA("NEUTRAL");
        style->setGroup2TextB("N");
        style->setGroup3Value(2.5);
        style->close();
    }
    const ZkDbObjectId w = wire({{0, 0, 0}, {10, 0, 0}}, 1.0, false);
    {
        ZkDbObjectPointer<TevbDbWire> open(w, ZkDb::kForWrite);
        ASSERT_EQ(open->setStyleId(styleId), Zkad::eOk);
        ASSERT_EQ(open->setGroupText1("12 AWG"), Zkad::eOk);
    }
    const struct {
        bool ofStyle;
        bool shared;
        int32_t id;
        Zkad::ErrorStatus es;
        const char* text; // null: no text expected
    } cases[] = {
        {false, false, 8001, Zkad::eOk, "HOT"},  {false, false, 8003, Zkad::eOk, "12 AWG"},
        {false, false, 8005, Zkad::eOk, "NEUTRAL"}, {false, true, 8005, Zkad::eOk, "HOT"},
        {false, true, 8006, Zkad::eOk, "H"},     {true, false, 8001, Zkad::eOk, "HOT"},
        {true, false, 8006, Zkad::eOk, "N"},     {true, false, 8003, Zkad::eWrongObjectType, nullptr},
        {true, false, 8007, Zkad::eWrongObjectType, nullptr},
    };
    for (const auto& c : cases) {
        {
            ZkDbObjectPointer<TevbDbWireStyle> style(styleId, ZkDb::kForWrite);
            ASSERT_EQ(style->setGroup2SharingGroup1Texts(c.shared), Zkad::eOk);
        }
        ZkDbObjectPointer<ZkDbObject> obj(c.ofStyle ? styleId : w, ZkDb::kForRead);
        TevScheduleValue v;
        EXPECT_EQ(TevbQueryTevbDbWire().getWireOrStyleValue(obj.object(), c.id, v), c.es) << c.id;
        if (c.text) {
            EXPECT_EQ(v.text(), c.text) << c.id << " shared " << c.shared;
        } else {
            EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty) << c.id;
        }
    }
    TevScheduleValue v;
    ASSERT_EQ(askWire(w, 8014, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 2.5);
    // Neither wire nor style: 3; a wire whose style does not open: 0, nothing set.
    {
        ZkDbObjectPointer<ZkDbObject> other(db->namedObjectsDictionaryId(), ZkDb::kForRead);
        EXPECT_EQ(TevbQueryTevbDbWire().getWireOrStyleValue(other.object(), 8001, v),
                  Zkad::eInvalidInput);
    }
    const ZkDbObjectId bare = wire({{0, 5, 0}, {10, 5, 0}}, 1.0, false);
    {
        TevScheduleValue none;
        EXPECT_EQ(askWire(bare, 8001, none), Zkad::eOk);
        EXPECT_EQ(none.kind(), TevScheduleValue::kEmpty);
    }
    // 8011 and the catalog ids answer as the multi-segment and member queries do.
    TevbQueryTevbDbMultiSegment chains;
    for (int32_t id : {8011, 20043}) {
        ZkDbObjectPointer<ZkDbObject> obj(w, ZkDb::kForRead);
        TevScheduleValue want, got;
        const Zkad::ErrorStatus es =
            id == 8011 ? chains.getPropertyValue(obj.object(), id, want)
                       : chains.getCatalogProperty(obj.object(), want, 43);
        EXPECT_EQ(TevbQueryTevbDbWire().getPropertyValue(obj.object(), id, got), es) << id;
        EXPECT_EQ(got, want) << id;
    }
    TevbQueryTevbDbWire wires;
    wires.registerProperties();
    chains.registerProperties();
    std::vector<int32_t> ids, want;
    for (const TevQueryProperty& p : chains.properties()) want.push_back(p.id);
    want.insert(want.end(), {8000, 8018, 8017, 8001, 8002, 8003, 8004, 8005, 8006, 8007, 8008,
                             8009, 8010, 8012, 8013, 8014, 8015, 8016, 8019, 8020, 8021, 8022});
    for (const TevQueryProperty& p : wires.properties()) ids.push_back(p.id);
    EXPECT_EQ(ids, want);
}

// The wire's description collects the wire and its style id, a null one included.
TEST_F(WireNetworkTest, TheWireDescriptionCollectsTheWireAndItsStyle) {
    const ZkDbObjectId w = wire({{0, 0, 0}, {10, 0, 0}}, 1.0, false);
    TevComponentIds ids;
    {
        ZkDbObjectPointer<TevbDbWire> open(w, ZkDb::kForRead);
        ASSERT_TRUE(open->getStyleId().isNull());
        TevbCompSpecWire().collectComponentIds(open.object(), ids, 1);
    }
    EXPECT_EQ(ids.objects, std::vector<ZkDbObjectId>{w});
    EXPECT_EQ(ids.styles, std::vector<ZkDbObjectId>{ZkDbObjectId()});
    // Query and description are registered at their places in the module's order.
    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes()) specs.push_back(cls->name());
    auto at = [](const std::vector<std::string>& names, const char* name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    EXPECT_EQ(at(queries, "TevbQueryTevbDbWire"), at(queries, "TevbQueryTevbDbCableTray") + 1);
    EXPECT_EQ(at(queries, "TevbQueryTevbDbPanel"), at(queries, "TevbQueryTevbDbWire") + 1);
    EXPECT_LT(at(specs, "TevbCompSpecPipe"), at(specs, "TevbCompSpecWire"));
    EXPECT_EQ(at(specs, "TevbCompSpecCableTray"), at(specs, "TevbCompSpecWire") + 1);
}

namespace {

struct RecordedLines : TevbRunLineSink {
    struct Line {
        ZkGePoint3d from, to;
        bool fromPanel;
    };
    void line(const ZkGePoint3d& from, const ZkGePoint3d& to, bool fromPanel) override {
        lines.push_back({from, to, fromPanel});
    }
    std::vector<Line> lines;
};

} // namespace

// The run lines go from node to node of the run, a wire passed where the run met it; with a
// sink, lines before the first wire of a device's stretch are held back; without one, coloured
// lines land in model space.
TEST_F(WireChainTest, RunLinesFollowTheRunToASinkOrIntoModelSpace) {
    build({0, 0, 0});
    TevbCircuitRuns runs(c, nullptr);
    ASSERT_EQ(runs.getRunCount(), 1);
    // Every device is reached through a wire: the sink is told of no line.
    RecordedLines sink;
    ASSERT_EQ(runs.drawRunLines(&sink), Zkad::eOk);
    EXPECT_TRUE(sink.lines.empty());
    // Without a sink: the daisy chain is three lines of colour 1, panel to D1, D1 to D2, D2 to
    // D3 (no line back to the origin where a wire's own component has no point).
    const std::vector<ZkDbObjectId> before = modelSpaceIds();
    ASSERT_EQ(runs.drawRunLines(nullptr), Zkad::eOk);
    const std::vector<ZkDbObjectId> after = modelSpaceIds();
    const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> expected{
        {{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {20, 0, 0}}, {{20, 0, 0}, {30, 0, 0}}};
    ASSERT_EQ(after.size(), before.size() + expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        ZkDbObjectPointer<ZkDbLine> line(after[before.size() + i], ZkDb::kForRead);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->colorIndex(), 1);
        EXPECT_TRUE(line->startPoint().isEqualTo(expected[i].first)) << i;
        EXPECT_TRUE(line->endPoint().isEqualTo(expected[i].second)) << i;
    }
}

// A circuit is traced in its own drawing whichever drawing the host works in: the devices'
// "Circuit Length" and the wires' "Circuit Run Length", the run length and the run lines drawn
// into model space are those the drawing gives while it is the working one.
TEST_F(WireChainTest, ACircuitIsTracedInItsOwnDrawingBesideTheWorkingOne) {
    build({0, 0, 0});
    TestDrawing other(false);
    prepare(other.get());
    ScopedWorkingDrawing working;
    for (const DrawingInForce& k : workingDrawingCases(db.get(), other.get())) {
        SCOPED_TRACE(k.what);
        working.set(k.drawing);
        TevScheduleValue device, wire;
        {
            ZkDbObjectPointer<ZkDbObject> obj(devices[1], ZkDb::kForRead);
            ASSERT_EQ(TevbQueryTevbDbDevice().getPropertyValue(obj.object(), 7011, device),
                      Zkad::eOk);
        }
        ASSERT_EQ(askWire(wires[1], 8018, wire), Zkad::eOk);
        EXPECT_DOUBLE_EQ(device.real(), 37.0);
        EXPECT_DOUBLE_EQ(wire.real(), 37.0);
        EXPECT_DOUBLE_EQ(tevbCircuitRunLengthOf(c, nullptr), 37.0);
        TevbCircuitRuns runs(c, nullptr);
        EXPECT_DOUBLE_EQ(runs.getTotalLength(), 37.0);
        const size_t before = modelSpaceIds().size();
        ASSERT_EQ(runs.drawRunLines(nullptr), Zkad::eOk);
        EXPECT_EQ(modelSpaceIds().size(), before + 3);
    }
}

// A branching circuit: the chain of WireChainTest with a tee at D2, whose second wire goes on
// to D4 at (20, -10), and, on a network of its own, D5 at (10, 10) wired to D6 at (10, 20). The
// trace branches at D2; D5's run is hung at D1, the run's device nearest to it, which splits
// the chain there. Each branch's lines start at the device it hangs from.
TEST_F(WireChainTest, RunLinesOfABranchingRunStartAtTheDeviceTheyHangFrom) {
    build({0, 0, 0});
    devices.push_back(device({20, -10, 0}, 2.0, c));
    wires.push_back(wire({{20, 0, 0}, {20, -10, 0}}, 3.0, false));
    devices.push_back(device({10, 10, 0}, 2.0, c));
    devices.push_back(device({10, 20, 0}, 2.0, c));
    wires.push_back(wire({{10, 10, 0}, {10, 20, 0}}, 3.0, false));
    TevbCircuitRuns runs(c, nullptr);
    ASSERT_EQ(runs.getRunCount(), 1);
    for (const ZkDbObjectId& d : devices)
        EXPECT_TRUE(runs.getRun(0)->containsObject(d, nullptr, nullptr));
    EXPECT_GE(runs.getRun(0)->getChildCount(), 2);

    const std::vector<ZkDbObjectId> before = modelSpaceIds();
    ASSERT_EQ(runs.drawRunLines(nullptr), Zkad::eOk);
    const std::vector<ZkDbObjectId> after = modelSpaceIds();
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> drawn;
    for (size_t i = before.size(); i < after.size(); ++i) {
        ZkDbObjectPointer<ZkDbLine> line(after[i], ZkDb::kForRead);
        ASSERT_TRUE(line);
        drawn.emplace_back(line->startPoint(), line->endPoint());
    }
    const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> expected{
        {{0, 0, 0}, {10, 0, 0}},    {{10, 0, 0}, {20, 0, 0}},  {{20, 0, 0}, {30, 0, 0}},
        {{20, 0, 0}, {20, -10, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 20, 0}}};
    ASSERT_EQ(drawn.size(), expected.size());
    for (const auto& e : expected)
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                [&](const std::pair<ZkGePoint3d, ZkGePoint3d>& d) {
                                    return d.first.isEqualTo(e.first) &&
                                           d.second.isEqualTo(e.second);
                                }))
            << "(" << e.first.x << "," << e.first.y << ") -> (" << e.second.x << "," << e.second.y
            << ")";
    // No line runs to or from the origin but the panel's own.
    for (const auto& d : drawn)
        EXPECT_FALSE(d.second.isEqualTo({0, 0, 0}));
}

// The listing names the style and, per tick group, the style's texts, the wire's own text and
// the tick count, then group 3's value; a wire without a style lists only the chain's lines.
TEST_F(WireNetworkTest, TheListingShowsTheStyleAndEachTickGroup) {
    ZkDbObjectId styleId;
    {
        auto* style = new TevbDbWireStyle;
        ASSERT_EQ(TevbDictWireStyle(db.get()).add("Power", style, styleId), Zkad::eOk);
        style->setGroup1TextA("HOT");
        style->setGroup4TickCount(7);
        style->close();
    }
    const ZkDbObjectId styled = wire({{0, 0, 0}, {10, 0, 0}}, 1.0, false);
    const ZkDbObjectId bare = wire({{0, 5, 0}, {10, 5, 0}}, 1.0, false);
    {
        ZkDbObjectPointer<TevbDbWire> open(styled, ZkDb::kForWrite);
        ASSERT_EQ(open->setStyleId(styleId), Zkad::eOk);
        ASSERT_EQ(open->setGroupText2("12 AWG"), Zkad::eOk);
    }
    auto listing = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
        TevListWriter out;
        open->getImpForRead()->list(out);
        return out.lines();
    };
    const std::vector<std::string> lines = listing(styled), plain = listing(bare);
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const char* line : {"Style: Power", "Group 1 text A: HOT", "Group 2 wire text: 12 AWG",
                             "Group 1 tick count: 3", "Group 4 wire tick count: 7"})
        EXPECT_TRUE(has(line)) << line;
    EXPECT_EQ(lines.size(), plain.size() + 1 + 4 * 4 + 1);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "Style: Power"), 0);
    // Each segment lists its ends and length only: no start rotation.
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("Start rotation", 0) == 0;
    }));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("Length:", 0) == 0; }),
              1);
    // A style with a description shows it after its name.
    {
        ZkDbObjectPointer<TevbDbWireStyle> style(styleId, ZkDb::kForWrite);
        style->setDescription("Branch power");
    }
    const std::vector<std::string> described = listing(styled);
    EXPECT_EQ(std::count(described.begin(), described.end(), "Style: Power (Branch power)"), 1);
}

// A wire lists its segments' points in its own coordinate system, as its segments keep them,
// not placed in the world.
TEST_F(WireNetworkTest, TheListingGivesSegmentPointsInTheWiresOwnCoordinates) {
    const ZkDbObjectId id = wire({{5, 5, 0}, {5, 15, 0}, {12, 15, 0}}, 1.0, false);
    ZkDbObjectPointer<TevbDbWire> open(id, ZkDb::kForRead);
    const TevbImpWire* imp = open->getImpForRead();
    TevListWriter out;
    imp->list(out);
    const std::vector<std::string> lines = out.lines();
    auto listed = [&](int label, const ZkGePoint3d& p) {
        return std::count(lines.begin(), lines.end(),
                          tevbText(label) + ": " + tevbListPointText(p));
    };
    ASSERT_EQ(imp->getSegmentCount(), 2);
    const ZkGeMatrix3d placed = imp->placement();
    ASSERT_FALSE(placed.isEqualTo(ZkGeMatrix3d::kIdentity)) << "the wire's frame is its own";
    for (int32_t i = 0; i < 2; ++i) {
        const TevbGeCurveSweep* s = imp->getSegment(i);
        ZkGePoint3d a = s->getCurveStartPoint(), b = s->getCurveEndPoint();
        EXPECT_EQ(listed(602, a), 1) << i;
        EXPECT_EQ(listed(591, b), 1) << i;
        a.transformBy(placed);
        b.transformBy(placed);
        EXPECT_EQ(listed(602, a), 0) << i;
        EXPECT_EQ(listed(591, b), 0) << i;
    }
}

TEST_F(WireChainTest, AHomeRunsTextNamesPanelsOrSaysThereIsNone) {
    build({0, 0, 0});
    {
        ZkDbObjectPointer<TevbDbPanel> p(panel, ZkDb::kForWrite);
        ASSERT_EQ(p->setPanelName("LP-1"), Zkad::eOk);
    }
    std::string text;
    {
        ZkDbObjectPointer<TevbDbWire> w(wires[0], ZkDb::kForRead);
        ASSERT_EQ(w->getAnnotationText(text), Zkad::eOk);
    }
    EXPECT_EQ(text, "LP-1");
    {
        ZkDbObjectPointer<TevbDbCircuit> circuit(c, ZkDb::kForWrite);
        ASSERT_EQ(circuit->setPanelId(ZkDbObjectId()), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbWire> w(wires[0], ZkDb::kForRead);
        ASSERT_EQ(w->getAnnotationText(text), Zkad::eOk);
    }
    EXPECT_EQ(text, "<Unassigned>");
}

// While a copy lays the wire's own drawing down the wire names no joined member; a copy of
// another drawing, or a copy flag without a drawing being copied, leaves its members named.
TEST_F(WireChainTest, OnlyACopyOfTheWiresOwnDrawingHidesItsJoinedMembers) {
    build({0, 0, 0});
    ZkDbDatabase other;
    struct Case {
        const char* name;
        bool flag;
        const ZkDbDatabase* copied;
        bool hidden;
    } cases[] = {{"no copy", false, nullptr, false},
                 {"the flag alone", true, nullptr, false},
                 {"another drawing copied", true, &other, false},
                 {"this drawing copied", true, db.get(), true},
                 {"this drawing copied without the flag", false, db.get(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TevDatabaseCopyScope> scope;
        if (c.copied) scope = std::make_unique<TevDatabaseCopyScope>(c.copied);
        services->setCopyOperationActive(c.flag);
        std::vector<ZkDbObjectId> ids;
        std::vector<int32_t> indices;
        {
            ZkDbObjectPointer<TevbDbWire> w(wires[1], ZkDb::kForRead);
            ASSERT_EQ(w->getConnectedMembers(ids, indices), Zkad::eOk);
        }
        services->setCopyOperationActive(false);
        EXPECT_EQ(ids.size(), indices.size());
        for (const ZkDbObjectId& device : {devices[0], devices[1]})
            EXPECT_EQ(std::find(ids.begin(), ids.end(), device) != ids.end(), !c.hidden);
        if (c.hidden) EXPECT_TRUE(ids.empty());
    }
}

TEST_F(WireNetworkTest, OlderWiresPutTheirDevicesIntoCircuitsOfTheOldNamesEachMadeOnce) {
    TevbDictCircuit(db.get()).dictionaryId(true);
    const ZkDbObjectId panel = part<TevbDbPanel, TevbDbPanelStyle>({0, 0, 0}, 1.0);
    const ZkDbObjectId other = part<TevbDbPanel, TevbDbPanelStyle>({50, 50, 0}, 1.0);
    const ZkDbObjectId d1 = part<TevbDbDevice, TevbDbDeviceStyle>({10, 0, 0}, 2.0);
    const ZkDbObjectId d2 = part<TevbDbDevice, TevbDbDeviceStyle>({20, 0, 0}, 2.0);
    // A circuit of the same name on another panel is not the one.
    const ZkDbObjectId elsewhere = circuit("old", other);
    // Two wires of class version 32 naming circuit "OLD" of the panel.
    std::vector<ZkDbObjectId> olds;
    for (double x : {10.0, 20.0})
        olds.push_back(olderWire({{x - 10, 0, 0}, {x, 0, 0}}, panel, "OLD"));
    for (const ZkDbObjectId& id : olds) {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->convertLegacyData(db.get()), Zkad::eOk);
        EXPECT_TRUE(w->getImpForRead()->getLegacyPanelId().isNull());
        EXPECT_FALSE(w->getImpForRead()->isCircuitConversionPending());
    }
    ZkDbObjectId circuit1, circuit2;
    for (auto [device, out] : {std::pair{d1, &circuit1}, std::pair{d2, &circuit2}}) {
        ZkDbObjectPointer<TevbDbDevice> d(device, ZkDb::kForRead);
        ASSERT_EQ(TevbDynamicProperties(d.object()).getObjectIdValue(kTevbCircuitProperty, 1, *out),
                  Zkad::eOk);
    }
    ASSERT_FALSE(circuit1.isNull());
    EXPECT_EQ(circuit1, circuit2);
    EXPECT_NE(circuit1, elsewhere);
    ZkDbObjectPointer<TevbDbCircuit> made(circuit1, ZkDb::kForRead);
    EXPECT_EQ(made->getCircuitName(), "OLD");
    EXPECT_EQ(made->getPanelId(), panel);
    EXPECT_EQ(TevbDictCircuit(db.get()).entryIds().size(), 2u);
}

// The circuit an older wire makes for a power connection takes the voltage (property 681) the
// device itself holds at that connector, not one its style holds in its place.
TEST_F(WireNetworkTest, AnOlderWiresNewCircuitTakesTheDevicesOwnVoltage) {
    TevbDictCircuit(db.get()).dictionaryId(true);
    const ZkDbObjectId panel = part<TevbDbPanel, TevbDbPanelStyle>({0, 0, 0}, 1.0);
    const ZkDbObjectId device = part<TevbDbDevice, TevbDbDeviceStyle>({10, 0, 0}, 2.0);
    ZkDbObjectId style;
    {
        ZkDbObjectPointer<TevbDbDevice> d(device, ZkDb::kForWrite);
        ASSERT_EQ(
            TevbDynamicProperties(d.object()).setDoubleValue(kTevbCircuitRealProperty, 1, 277.0),
            Zkad::eOk);
        style = d->getStyleId();
    }
    {
        ZkDbObjectPointer<TevbDbDeviceStyle> s(style, ZkDb::kForWrite);
        auto* field = new TevbPartCatalogDataField;
        field->setPropertyId(kTevbCircuitRealProperty);
        field->setInstance(1);
        field->setDoubleValue(480.0);
        field->setOverridable(false);
        ASSERT_EQ(s->getPartCatalogData()->addField(field), Zkad::eOk);
    }
    const ZkDbObjectId old = olderWire({{0, 0, 0}, {10, 0, 0}}, panel, "OLD");
    {
        ZkDbObjectPointer<TevbDbWire> w(old, ZkDb::kForWrite);
        ASSERT_EQ(w->convertLegacyData(db.get()), Zkad::eOk);
    }
    ZkDbObjectId made;
    {
        ZkDbObjectPointer<TevbDbDevice> d(device, ZkDb::kForRead);
        ASSERT_EQ(TevbDynamicProperties(d.object()).getObjectIdValue(kTevbCircuitProperty, 1, made),
                  Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbCircuit> circuit(made, ZkDb::kForRead);
    ASSERT_TRUE(circuit);
    double voltage = 0.0;
    ASSERT_EQ(circuit->getRealProperty(kTevbCircuitRealProperty, voltage), Zkad::eOk);
    EXPECT_DOUBLE_EQ(voltage, 277.0);
}

namespace {

class WireCleanupTest : public WireNetworkTest {
protected:
    void SetUp() override {
        WireNetworkTest::SetUp();
        tevbGraphSetStyleCalls(&cleanup);
    }
    ZkDbObjectId wireStyle(int32_t mode, bool junction) {
        auto* style = new TevbDbWireStyle;
        style->setCrossingMode(mode);
        if (junction) {
            ZkDbObjectId block;
            EXPECT_EQ(tevbEnsureTickMarkLineBlock(block, db.get()), Zkad::eOk);
            EXPECT_EQ(style->setJunctionBlockId(block), Zkad::eOk);
        }
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictWireStyle(db.get()).add("S" + std::to_string(++wireStyles_), style, id),
                  Zkad::eOk);
        style->close();
        return id;
    }
    ZkDbObjectId styledWire(const std::vector<ZkGePoint3d>& points, const ZkDbObjectId& style) {
        const ZkDbObjectId id = wire(points, 0.0, false);
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        EXPECT_EQ(w->setStyleId(style), Zkad::eOk);
        return id;
    }
    bool refreshedOnClose(const ZkDbObjectId& changed, const ZkDbObjectId& neighbour) {
        unsigned before = 0;
        {
            ZkDbObjectPointer<TevbDbWire> n(neighbour, ZkDb::kForRead);
            before = n->graphicsChangeCount();
        }
        {
            ZkDbObjectPointer<TevbDbWire> w(changed, ZkDb::kForWrite);
            w->setWiringElevation(w->getWiringElevation() + 1.0);
        }
        ZkDbObjectPointer<TevbDbWire> n(neighbour, ZkDb::kForRead);
        return n->graphicsChangeCount() != before;
    }
    WireCleanupStyles cleanup;
    int wireStyles_ = 0;
};

} // namespace

// A changed wire refreshes the crossing neighbours whose clean-up depends on it: all of them
// when its own style gaps or has a junction block, otherwise those whose style hops.
TEST_F(WireCleanupTest, AClosedWireRefreshesOnlyTheNeighboursItsChangeTouches) {
    const ZkDbObjectId plain = wireStyle(0, false), hop = wireStyle(1, false);
    const ZkDbObjectId gap = wireStyle(2, false), junction = wireStyle(0, true);
    const ZkDbObjectId a = styledWire({{0, 0, 0}, {10, 0, 0}}, plain);
    const ZkDbObjectId hopping = styledWire({{5, -5, 0}, {5, 5, 0}}, hop);
    const ZkDbObjectId still = styledWire({{7, -5, 0}, {7, 5, 0}}, plain);
    EXPECT_TRUE(refreshedOnClose(a, hopping));
    EXPECT_FALSE(refreshedOnClose(a, still));
    for (const ZkDbObjectId& style : {gap, junction}) {
        {
            ZkDbObjectPointer<TevbDbWire> w(a, ZkDb::kForWrite);
            ASSERT_EQ(w->setStyleId(style), Zkad::eOk);
        }
        EXPECT_TRUE(refreshedOnClose(a, still));
    }
    EXPECT_FALSE(manager()->getSuspendFlag());
}

// A closed wire refreshes each neighbour its change touches exactly once; the refresh does not
// come back to the wire, reach a wire outside the graph, or leave a neighbour's propagate flag
// cleared.
TEST_F(WireCleanupTest, AClosedWireRefreshesEachTouchedNeighbourOnce) {
    const struct Case {
        const char* name;
        int32_t ownMode;
        bool ownJunction;
        int32_t otherMode;
        bool propagate;
        unsigned refreshes; // of each crossing neighbour
    } cases[] = {
        {"own gaps", 2, false, 0, true, 1},
        {"own hops, the neighbours do not", 1, false, 0, true, 0},
        {"own junction block", 0, true, 0, true, 1},
        {"the neighbours hop", 0, false, 1, true, 1},
        {"own gaps, propagation off", 2, false, 0, false, 0},
    };
    auto changes = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForRead);
        return w ? w->graphicsChangeCount() : 0u;
    };
    double x = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId own = wireStyle(c.ownMode, c.ownJunction);
        const ZkDbObjectId other = wireStyle(c.otherMode, false);
        const ZkDbObjectId a = styledWire({{x, 0, 0}, {x + 10, 0, 0}}, own);
        const ZkDbObjectId crossing[] = {styledWire({{x + 3, -5, 0}, {x + 3, 5, 0}}, other),
                                         styledWire({{x + 7, -5, 0}, {x + 7, 5, 0}}, other)};
        const ZkDbObjectId far = styledWire({{x, 50, 0}, {x + 10, 50, 0}}, other);
        x += 100.0;
        const unsigned aBefore = changes(a), farBefore = changes(far);
        const unsigned before[] = {changes(crossing[0]), changes(crossing[1])};
        {
            ZkDbObjectPointer<TevbDbWire> w(a, ZkDb::kForWrite);
            ASSERT_TRUE(w);
            ASSERT_EQ(w->setWiringElevation(w->getWiringElevation() + 1.0), Zkad::eOk);
            w->setPropagateFlag(c.propagate);
        }
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(changes(crossing[k]) - before[k], c.refreshes) << k;
            ZkDbObjectPointer<TevbDbWire> after(crossing[k], ZkDb::kForRead);
            EXPECT_TRUE(after->getPropagateFlag()) << k;
        }
        EXPECT_EQ(changes(far), farBefore);
        EXPECT_EQ(changes(a), aBefore);
    }
    EXPECT_FALSE(manager()->getSuspendFlag());
}

namespace {

// The primitives a viewport draw of the wire gives in plan.
std::vector<ZkGiPrimitive> drawWire(ZkDbDatabase* db, const ZkDbObjectId& id) {
    bool drew = false;
    std::vector<ZkGiPrimitive> primitives = drawnPrimitives(db, id, DrawOptions(), &drew);
    EXPECT_TRUE(drew);
    return primitives;
}

} // namespace

// The sample circuit (samples/wiring.cpp): a panel, three devices, a home run with its arrow, a
// wire with ticks crossed by two wires (a hop over one, a gap cut by the other), a tee of three
// wires with junction blocks, and the run lines of the circuit added to model space; the
// `samples` program writes the same drawing and renders it.
TEST_F(WireCleanupTest, SampleCircuitDrawsTicksHopsGapsArrowsAndJunctions) {
    services->getDatabaseData(db.get())->openProcessed = true;
    const int refused = sampleRefusedSteps();
    const SampleWiring sample = sampleBuildWiring(db.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    const ZkDbObjectId c = sample.circuit, home = sample.home, between = sample.between,
                       crossing = sample.crossing, gapping = sample.gapping, feed = sample.feed,
                       up = sample.up, on = sample.on;
    const auto count = [&](const ZkDbObjectId& id) {
        const std::vector<ZkGiPrimitive> drawn = drawWire(db.get(), id);
        size_t arcs = 0;
        for (const ZkGiPrimitive& p : drawn)
            arcs += p.kind == ZkGiPrimitiveKind::kCircularArc || p.kind == ZkGiPrimitiveKind::kCircle;
        return std::make_pair(drawn.size(), arcs);
    };
    for (const ZkDbObjectId& id : {home, between, crossing, gapping, feed, up, on})
        EXPECT_GT(count(id).first, 0u);
    EXPECT_GE(count(between).second, 1u);
    EXPECT_EQ(count(crossing).second, 0u);
    // The home run's last segment runs on into the panel's box (half 1.5 by 4 about the origin):
    // its arrow points at the panel.
    {
        ZkDbObjectPointer<TevbDbWire> w(home, ZkDb::kForRead);
        const std::unique_ptr<ZkGeCurve3d> last =
            w->getImpForRead()->getBoundCurve(w->getImpForRead()->getBoundCurveCount() - 1);
        ASSERT_TRUE(last);
        ZkGeInterval range;
        last->getInterval(range);
        const ZkGePoint3d end = last->evalPoint(range.upperBound());
        const ZkGeVector3d along = (end - last->evalPoint(range.lowerBound())).normal();
        const ZkGePoint3d ahead = end + along * (end.x - 1.5) / -along.x;
        EXPECT_LT(along.x, 0.0);
        EXPECT_LE(std::fabs(ahead.y), 4.0);
    }
    // In the model view the devices and the panel stand where the wires end: every point of
    // their blocks lies on the wires' plane.
    for (const ZkDbObjectId& part : {sample.panel, sample.devices[0], sample.devices[2]}) {
        OneDraw draw(
            db.get(),
            DrawOptions().view(ZkGeVector3d(-1, -1, 1).normal()).viewKind(kTevViewKindModel));
        EXPECT_TRUE(draw.object(part));
        size_t points = 0;
        for (const ZkGiPrimitive& p : draw.primitives())
            for (const ZkGePoint3d& q : p.worldPoints()) {
                ++points;
                EXPECT_NEAR(q.z, 0.0, 1e-9) << part.handle();
            }
        EXPECT_GT(points, 4u) << part.handle();
    }
    TevbCircuitRuns runs(c, nullptr);
    ASSERT_EQ(runs.drawRunLines(nullptr), Zkad::eOk);
}

namespace {

// From here on plan views draw wires by their display representation.
void drawWiresByTheirDisplay(TessalyServices* services, ZkDbDatabase* db) {
    services->getDatabaseData(db)->openProcessed = true;
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    config->configForWrite()->setRepresentation(1, "TevbDbWire", "TevbDbDispRepWire");
}

} // namespace

// A home run draws one arrow at the end of its last segment, or with option bit 2 one per
// circuit it serves (here three: each device on a circuit of its own).
TEST_F(WireChainTest, AHomeRunDrawsOneArrowPerCircuitWithTheOption) {
    build({0, 0, 0});
    drawWiresByTheirDisplay(services, db.get());
    const std::vector<ZkDbObjectId> others{circuit("C2", panel), circuit("C3", panel)};
    for (size_t i = 0; i < others.size(); ++i) {
        ZkDbObjectPointer<TevbDbDevice> d(devices[i + 1], ZkDb::kForWrite);
        ASSERT_EQ(TevbDynamicProperties(d.object()).setObjectIdValue(kTevbCircuitProperty, 1,
                                                                     others[i]),
                  Zkad::eOk);
    }
    std::vector<ZkDbObjectId> circuits;
    double load = 0.0, length = 0.0;
    ASSERT_EQ(tevbCollectWireCircuitsByIds({wires[0]}, circuits, load, length), Zkad::eOk);
    ASSERT_EQ(circuits.size(), 3u);
    ZkDbObjectId arrow, styleOfWire;
    ASSERT_EQ(tevbEnsureClosedBlankArrowBlock(arrow, db.get()), Zkad::eOk);
    {
        auto* s = new TevbDbWireStyle;
        ASSERT_EQ(TevbDictWireStyle(db.get()).add("Home", s, styleOfWire), Zkad::eOk);
        EXPECT_EQ(s->setArrowBlockId(arrow), Zkad::eOk);
        EXPECT_EQ(s->setArrowScale(1.0), Zkad::eOk);
        s->close();
    }
    {
        ZkDbObjectPointer<TevbDbWire> w(wires[0], ZkDb::kForWrite);
        ASSERT_EQ(w->setStyleId(styleOfWire), Zkad::eOk);
    }
    auto arrowsOn = [&](bool perCircuit, bool homeRun) {
        {
            ZkDbObjectPointer<TevbDbWireStyle> s(styleOfWire, ZkDb::kForWrite);
            EXPECT_EQ(s->setOneArrowPerCircuit(perCircuit), Zkad::eOk);
            ZkDbObjectPointer<TevbDbWire> w(wires[0], ZkDb::kForWrite);
            EXPECT_EQ(w->setHomeRun(homeRun), Zkad::eOk);
        }
        return drawWire(db.get(), wires[0]).size();
    };
    const size_t none = arrowsOn(true, false), one = arrowsOn(false, true);
    const size_t three = arrowsOn(true, true);
    ASSERT_GT(one, none);
    EXPECT_EQ(three - none, 3 * (one - none));
}

// Viewport draws mark the wire's connectors that nothing joins when the drawing shows broken
// connections: the loose end of a wire gets the marker, an end at a device does not.
TEST_F(WireChainTest, ALooseWireEndShowsTheBrokenConnectionMarker) {
    build({0, 0, 0});
    drawWiresByTheirDisplay(services, db.get());
    const ZkDbObjectId loose = wire({{30, 0, 0}, {30, 10, 0}}, 3.0, false);
    ZkDbObjectId styleOfWire;
    {
        auto* s = new TevbDbWireStyle;
        ASSERT_EQ(TevbDictWireStyle(db.get()).add("Plain", s, styleOfWire), Zkad::eOk);
        s->close();
    }
    for (const ZkDbObjectId& id : {loose, wires[2]}) {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        ASSERT_EQ(w->setStyleId(styleOfWire), Zkad::eOk);
    }
    const size_t looseBefore = drawWire(db.get(), loose).size();
    const size_t joinedBefore = drawWire(db.get(), wires[2]).size();
    ASSERT_EQ(tevbSetShowBrokenConnectionMarkers(db.get(), true), Zkad::eOk);
    EXPECT_GT(drawWire(db.get(), loose).size(), looseBefore);
    EXPECT_EQ(drawWire(db.get(), wires[2]).size(), joinedBefore);
}

// A wire whose start is joined to a part is drawn from where it leaves the part's symbol, cut
// by the part type of the part's definition: 1 at the box of the view block's extents, 2 at
// the circle of half their X size, 3 at the circle through their corner, 4 at the block's own
// lines; any other type draws the wire from the part's insertion point.
TEST_F(WireNetworkTest, AWireJoinedToAPartIsTrimmedByThePartType) {
    drawWiresByTheirDisplay(services, db.get());
    // The symbol: two sides at x = -1 and 1 (y from -0.5 to 0.5) and a bar across at y = 0.25.
    const ZkDbObjectId block = [&] {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("SYMBOL");
        ZkDbObjectId id;
        EXPECT_EQ(table->add(id, record), Zkad::eOk);
        for (const auto& e :
             std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>{{{-1, -0.5, 0}, {-1, 0.5, 0}},
                                                              {{1, -0.5, 0}, {1, 0.5, 0}},
                                                              {{-1, 0.25, 0}, {1, 0.25, 0}}}) {
            ZkDbObjectId line;
            auto* l = new ZkDbLine(e.first, e.second);
            EXPECT_EQ(record->appendZkDbEntity(line, l), Zkad::eOk);
            l->close();
        }
        record->close();
        return id;
    }();
    ZkDbObjectId styleOfWire;
    {
        auto* s = new TevbDbWireStyle;
        ASSERT_EQ(TevbDictWireStyle(db.get()).add("Plain", s, styleOfWire), Zkad::eOk);
        s->close();
    }
    struct Case {
        uint16_t partType;
        double startY;
    };
    double x = 0.0;
    for (const Case& c :
         {Case{1, 0.5}, Case{2, 1.0}, Case{3, std::sqrt(1.25)}, Case{4, 0.25}, Case{0, 0.0}}) {
        SCOPED_TRACE(c.partType);
        x += 20.0;
        const ZkDbObjectId d = part<TevbDbDevice, TevbDbDeviceStyle>({x, 0, 0}, 0.0);
        {
            ZkDbObjectPointer<TevbDbDevice> device(d, ZkDb::kForRead);
            ZkDbObjectPointer<TevbDbMvPartBaseDef> def(device->getStyleId(), ZkDb::kForWrite);
            ASSERT_TRUE(def);
            auto* view = new TevbMvPartViewDef;
            ASSERT_EQ(view->setBlockId(block), Zkad::eOk);
            ASSERT_EQ(view->setAllViewDirections(true), Zkad::eOk);
            ASSERT_EQ(def->addViewDef(view), Zkad::eOk);
            ASSERT_EQ(def->setPartType(c.partType), Zkad::eOk);
        }
        const ZkDbObjectId w = wire({{x, 0, 0}, {x, 10, 0}}, 0.0, false);
        {
            ZkDbObjectPointer<TevbDbWire> open(w, ZkDb::kForWrite);
            ASSERT_EQ(open->setStyleId(styleOfWire), Zkad::eOk);
        }
        ASSERT_TRUE(joined(d, w));
        std::vector<double> starts;
        for (const ZkGiPrimitive& p : drawWire(db.get(), w)) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (points.size() == 2 && points[1].isEqualTo({x, 10, 0}))
                starts.push_back(points[0].y);
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_NEAR(starts[0], c.startY, 1e-9);
    }
}

// One circuit drawn in two orders, the second 100 above the first: its graph's edges come in
// the other order, and it traces to the same runs, lines and length. The circuit has a tee at a
// device (D2, where one wire ends and two start) and a tee at a wire end with no device (25, 0).
TEST_F(WireNetworkTest, ACircuitTracesTheSameWhateverOrderItWasDrawnIn) {
    using Line = std::pair<ZkGePoint3d, ZkGePoint3d>;
    struct Traced {
        int runs = 0;
        double length = 0.0;
        std::vector<Line> lines;
    };
    auto traced = [&](double dy, bool reversed) {
        const ZkGeVector3d off(0, dy, 0);
        const ZkDbObjectId panel = part<TevbDbPanel, TevbDbPanelStyle>(ZkGePoint3d(0, dy, 0), 1.0);
        const ZkDbObjectId c = circuit("C" + std::to_string(static_cast<int>(dy)), panel);
        std::vector<ZkGePoint3d> at{{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {25, -5, 0}, {20, -10, 0}};
        std::vector<std::vector<ZkGePoint3d>> paths{{{10, 0, 0}, {20, 0, 0}},
                                                    {{20, 0, 0}, {25, 0, 0}},
                                                    {{25, 0, 0}, {30, 0, 0}},
                                                    {{25, 0, 0}, {25, -5, 0}},
                                                    {{20, 0, 0}, {20, -10, 0}}};
        if (reversed) {
            std::reverse(at.begin(), at.end());
            std::reverse(paths.begin(), paths.end());
        }
        for (const ZkGePoint3d& p : at)
            device(p + off, 2.0, c);
        wire({ZkGePoint3d(0, dy, 0), ZkGePoint3d(10, dy, 0)}, 3.0, true);
        for (std::vector<ZkGePoint3d>& path : paths) {
            for (ZkGePoint3d& p : path)
                p = p + off;
            wire(path, 3.0, false);
        }
        Traced out;
        TevbCircuitRuns runs(c, nullptr);
        out.runs = runs.getRunCount();
        out.length = runs.getTotalLength();
        const std::vector<ZkDbObjectId> before = modelSpaceIds();
        EXPECT_EQ(runs.drawRunLines(nullptr), Zkad::eOk);
        const std::vector<ZkDbObjectId> after = modelSpaceIds();
        for (size_t i = before.size(); i < after.size(); ++i) {
            ZkDbObjectPointer<ZkDbLine> line(after[i], ZkDb::kForRead);
            if (line) out.lines.emplace_back(line->startPoint() - off, line->endPoint() - off);
        }
        return out;
    };
    const Traced first = traced(0.0, false);
    const Traced second = traced(100.0, true);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(second.runs, first.runs);
    EXPECT_NEAR(second.length, first.length, 1e-9);
    // Panel to D1, D1 to D2, D2 to D5; D2 to the junction at (25, 0) and on to D3, and again
    // to the junction and on to D4 (one line set per branch beyond it). None from the origin,
    // where a wire's whole-path component has no point of its own.
    const std::vector<Line> expected{{{0, 0, 0}, {10, 0, 0}},    {{10, 0, 0}, {20, 0, 0}},
                                     {{20, 0, 0}, {20, -10, 0}}, {{20, 0, 0}, {25, 0, 0}},
                                     {{25, 0, 0}, {30, 0, 0}},   {{20, 0, 0}, {25, 0, 0}},
                                     {{25, 0, 0}, {25, -5, 0}}};
    ASSERT_EQ(first.lines.size(), expected.size());
    for (const Line& l : expected)
        EXPECT_TRUE(std::any_of(first.lines.begin(), first.lines.end(),
                                [&](const Line& m) {
                                    return m.first.isEqualTo(l.first) &&
                                           m.second.isEqualTo(l.second);
                                }))
            << "(" << l.first.x << "," << l.first.y << ") -> (" << l.second.x << "," << l.second.y
            << ")";
    ASSERT_EQ(second.lines.size(), first.lines.size());
    for (const Line& l : first.lines)
        EXPECT_TRUE(std::any_of(second.lines.begin(), second.lines.end(),
                                [&](const Line& m) {
                                    return m.first.isEqualTo(l.first) &&
                                           m.second.isEqualTo(l.second);
                                }))
            << "(" << l.first.x << "," << l.first.y << ") -> (" << l.second.x << "," << l.second.y
            << ")";
}

// With the drawing's electric connector style (rules: domain, system type, standard geometry)
// a wire's component bound to its whole path joins the devices whose connectors lie on the path
// and none off it, even inside the wire's box. (The graph tests' own styles let any two
// connectors connect: there the overlap of the boxes alone decides.)
TEST_F(WireNetworkTest, AWiresWholePathJoinsOnlyTheDevicesOnIt) {
    tevbGraphSetStyleCalls(previousStyles); // the connector styles' own rules
    ASSERT_NE(previousStyles, nullptr);
    TevbDictConnectorStyle(db.get()).dictionaryId(true);
    tevbDefaultElectricConnectorStyle(styleId, db.get());
    ASSERT_FALSE(styleId.isNull());
    // Devices of the electric domain (3), as a wire's connectors are.
    auto device = [&](const ZkGePoint3d& at) {
        return part<TevbDbDevice, TevbDbDeviceStyle>(at, 2.0, 3);
    };
    const ZkDbObjectId onFirst = device({5, 0, 0});
    const ZkDbObjectId onSecond = device({10, 5, 0});
    const ZkDbObjectId inside = device({3, 7, 0});
    const ZkDbObjectId outside = device({30, 30, 0});
    const ZkDbObjectId w = wire({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 3.0, false);
    TevbRgNodeGroup* g = group(w);
    ASSERT_NE(g, nullptr);
    std::set<ZkDbObjectId> joined;
    bool bound = false;
    for (int32_t i = 0; i < g->getSubNodeCount(); ++i) {
        TevbRgNode* n = g->getSubNode(i);
        if (!n->getComponent() || !n->getComponent()->isBoundToGeometry()) continue;
        bound = true;
        for (const TevbRgNode* s : n->successors())
            joined.insert(s->getObjectId());
    }
    ASSERT_TRUE(bound);
    EXPECT_TRUE(joined.count(onFirst));
    EXPECT_TRUE(joined.count(onSecond));
    EXPECT_FALSE(joined.count(inside));
    EXPECT_FALSE(joined.count(outside));
}

// A home run the panel's run went through already is not traced again for the devices the
// panel's run left (here D5, beyond a device of another circuit): its stretch is in one run
// only, so its length counts once.
TEST_F(WireChainTest, AHomeRunAnEarlierRunWentThroughCountsOnce) {
    build({0, 0, 0});
    const ZkDbObjectId other = circuit("C2", panel);
    const ZkDbObjectId d4 = device({40, 0, 0}, 2.0, other);
    const ZkDbObjectId d5 = device({50, 0, 0}, 2.0, c);
    wire({{30, 0, 0}, {40, 0, 0}}, 3.0, false);
    wire({{40, 0, 0}, {50, 0, 0}}, 3.0, false);
    (void)d4;
    TevbCircuitRuns runs(c, nullptr);
    int withHomeRun = 0;
    bool d5Found = false;
    for (int32_t i = 0; i < runs.getRunCount(); ++i) {
        if (runs.getRun(i)->containsObject(wires[0], nullptr, nullptr)) ++withHomeRun;
        d5Found = d5Found || runs.getRun(i)->containsObject(d5, nullptr, nullptr);
    }
    EXPECT_EQ(withHomeRun, 1);
    EXPECT_TRUE(d5Found);
    // The panel's run measures the home run's stretch (13) once among the rest.
    double length = 0.0;
    ASSERT_EQ(tevbCircuitRunLength(length, c, nullptr), Zkad::eOk);
    EXPECT_DOUBLE_EQ(length, runs.getTotalLength());
}

namespace {

// What each wire draws in plan, primitive by primitive: its kind and its points.
using WireDraws = std::vector<std::vector<std::pair<ZkGiPrimitiveKind, std::vector<ZkGePoint3d>>>>;

// In plan and in the model view, as the sample is rendered.
WireDraws drawnWires(ZkDbDatabase* db, const std::vector<uint64_t>& wires) {
    const DrawOptions views[] = {
        DrawOptions().viewKind(kTevViewKindPlan),
        DrawOptions().view(ZkGeVector3d(-1, -1, 1).normal()).viewKind(kTevViewKindModel)};
    WireDraws out;
    for (const DrawOptions& view : views)
        for (uint64_t handle : wires) {
            out.emplace_back();
            for (const ZkGiPrimitive& p : drawnPrimitives(db, db->getObjectId(handle), view))
                out.back().emplace_back(p.kind, p.worldPoints());
        }
    return out;
}

void expectSameDraws(const WireDraws& got, const WireDraws& want,
                     const std::vector<uint64_t>& wires) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t w = 0; w < got.size(); ++w) {
        SCOPED_TRACE("wire " + std::to_string(wires[w % wires.size()]) +
                     (w < wires.size() ? " in plan" : " in the model view"));
        ASSERT_EQ(got[w].size(), want[w].size()) << "primitives";
        for (size_t i = 0; i < got[w].size(); ++i) {
            EXPECT_EQ(got[w][i].first, want[w][i].first) << i;
            ASSERT_EQ(got[w][i].second.size(), want[w][i].second.size()) << i;
            for (size_t k = 0; k < got[w][i].second.size(); ++k)
                EXPECT_TRUE(got[w][i].second[k].isEqualTo(want[w][i].second[k])) << i << " " << k;
        }
    }
}

} // namespace

// Each wire of the sample circuit moved: every wire then draws as the drawing saved and opened
// again by the host draws it, whatever it kept from before the move. The crossing wire moved to
// x 32 lies closer to the gapping one (x 34) than their cuts are wide: the ticked wire hops it
// and is gapped beyond, as the drawing opened again draws it, though the moved wire is listed
// after the gapping one among its neighbours.
TEST_F(WireCleanupTest, AMovedWireDrawsAsTheDrawingSavedAndOpenedAgain) {
    services->getDatabaseData(db.get())->openProcessed = true;
    const SampleWiring sample = sampleBuildWiring(db.get());
    std::vector<uint64_t> wires;
    for (const ZkDbObjectId& id : {sample.home, sample.between, sample.crossing, sample.gapping,
                                   sample.feed, sample.up, sample.on})
        wires.push_back(id.handle());
    const std::string file = ::testing::TempDir() + "movedwire." + std::to_string(::getpid()) +
                             "." + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vdw";
    drawnWires(db.get(), wires);
    for (uint64_t moved : wires) {
        SCOPED_TRACE("moved " + std::to_string(moved));
        // Each wire is moved from the sample as built: the move is undone after.
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkDbEntity> wire(db->getObjectId(moved), ZkDb::kForWrite);
            ASSERT_TRUE(wire);
            ASSERT_EQ(wire->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(5, 3, 0))),
                      Zkad::eOk);
        }
        // Drawn as the host draws after a move: what the move queued is taken up by the draw.
        const WireDraws drawn = drawnWires(db.get(), wires);
        ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
        {
            std::unique_ptr<ZkDbDatabase> reopened = openAsTheHost(file, false);
            ASSERT_TRUE(reopened);
            expectSameDraws(drawn, drawnWires(reopened.get(), wires), wires);
        }
        zkdbSetWorkingDatabase(db.get());
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);
        services->processMemberUpdates(db.get(), 0);
    }
    std::remove(file.c_str());
}

// The sample's ticked wire hops the crossing wire (at x 27) and is gapped by the gapping one (at
// x 34). With either of them erased it draws on through that place, in plan and in the model
// view, as a drawing without that wire has it; the erase undone, it draws the hop or the gap
// there again.
TEST_F(WireCleanupTest, AnErasedCrossingWireLeavesNoHopOrGapOnTheWireItCrossed) {
    services->getDatabaseData(db.get())->openProcessed = true;
    const SampleWiring sample = sampleBuildWiring(db.get());
    // What the ticked wire draws along its own line (y 0): the x ranges of its lines and the x
    // of the centres of its arcs (the hops), the same in both views.
    struct Along {
        std::vector<std::pair<double, double>> spans;
        std::vector<double> hops;
    };
    auto along = [&] {
        std::vector<Along> views;
        for (int kind : {kTevViewKindPlan, kTevViewKindModel}) {
            views.emplace_back();
            for (const ZkGiPrimitive& p :
                 drawnPrimitives(db.get(), sample.between, DrawOptions().viewKind(kind))) {
                if (p.kind == ZkGiPrimitiveKind::kCircularArc) {
                    views.back().hops.push_back(p.worldCenter().x);
                    continue;
                }
                const std::vector<ZkGePoint3d> points = p.worldPoints();
                if (points.size() == 2 && std::fabs(points[0].y) < 1e-9 &&
                    std::fabs(points[1].y) < 1e-9)
                    views.back().spans.emplace_back(points[0].x, points[1].x);
            }
        }
        return views;
    };
    auto expectAlong = [&](const std::vector<std::pair<double, double>>& spans,
                           const std::vector<double>& hops) {
        for (const Along& view : along()) {
            ASSERT_EQ(view.spans.size(), spans.size());
            for (size_t i = 0; i < spans.size(); ++i) {
                EXPECT_NEAR(view.spans[i].first, spans[i].first, 1e-9) << i;
                EXPECT_NEAR(view.spans[i].second, spans[i].second, 1e-9) << i;
            }
            ASSERT_EQ(view.hops.size(), hops.size());
            for (size_t i = 0; i < hops.size(); ++i)
                EXPECT_NEAR(view.hops[i], hops[i], 1e-9) << i;
        }
    };
    // The reference: the hop at 27 between the pieces either side of it, the gap at 34.
    const std::vector<std::pair<double, double>> both{{21.5, 26}, {28, 33}, {35, 38.5}};
    expectAlong(both, {27});
    const struct Case {
        const char* name;
        ZkDbObjectId erased;
        std::vector<std::pair<double, double>> spans;
        std::vector<double> hops;
    } cases[] = {
        {"the crossing wire", sample.crossing, {{21.5, 33}, {35, 38.5}}, {}},
        {"the gapping wire", sample.gapping, {{21.5, 26}, {28, 38.5}}, {27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbWire> w(c.erased, ZkDb::kForWrite);
            ASSERT_TRUE(w);
            ASSERT_EQ(w->erase(), Zkad::eOk);
        }
        expectAlong(c.spans, c.hops);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);
        expectAlong(both, {27});
    }
}

} // namespace electrical_wirenetwork_test
