// The panel circuit sample: a panel, a circuit, devices on it and the wires between them, with
// ticks, arrows, junction dots, hops and gaps.

#include "kit.h"
#include "samples.h"

#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tevbase/geo.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <memory>
#include <string>

namespace {

struct Wiring {
    ZkDbDatabase* db;
    ZkDbObjectId connectorStyle;
    int parts = 0;
    int styles = 0;

    // A device or panel with one power connector at `connector` (in its own coordinates,
    // facing away from its centre when off it), of a style of its own drawn as a rectangle
    // half w by half h about its location.
    template <class T, class Style>
    ZkDbObjectId part(const ZkGePoint3d& at, double elevation, double w, double h,
                      const ZkGePoint3d& connector = ZkGePoint3d::kOrigin) {
        const std::string name = "PART" + std::to_string(++parts);
        const ZkDbObjectId block = sampleAddBlock(db, name + "_BLOCK",
                                                  {{{-w, -h, 0}, {w, -h, 0}},
                                                   {{w, -h, 0}, {w, h, 0}},
                                                   {{w, h, 0}, {-w, h, 0}},
                                                   {{-w, h, 0}, {-w, -h, 0}}});
        // A box symbol: the wires joined to the part stop at its rectangle.
        auto* style = new Style;
        sampleCheck(style->setPartType(1), "part type");
        const ZkDbObjectId styleOfPart = sampleAddPartStyle(db, name, style, block, connector);
        auto* obj = new T;
        obj->setStyleId(styleOfPart);
        obj->getImpForWrite()->setLocation(at);
        obj->syncConnectionComponents(connectorStyle, 0);
        obj->setWiringElevation(elevation);
        return sampleAppend(db, obj);
    }

    ZkDbObjectId device(const ZkGePoint3d& at, const ZkDbObjectId& circuit) {
        const ZkDbObjectId id = part<TevbDbDevice, TevbDbDeviceStyle>(at, 0.0, 1.5, 1.5);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        if (open)
            sampleCheck(TevbDynamicProperties(open.object())
                            .setObjectIdValue(kTevbCircuitProperty, 1, circuit),
                        "device circuit");
        return id;
    }

    // A wire style: crossings by mode (1 hops, 2 gaps), ticks of each group (three hots, a
    // neutral, a ground), arrows on home runs and junction dots.
    ZkDbObjectId wireStyle(int32_t mode, uint16_t priority, const ZkDbObjectId& tick,
                           const ZkDbObjectId& arrow, const ZkDbObjectId& dot) {
        auto* s = new TevbDbWireStyle;
        s->setCrossingMode(mode);
        const uint16_t counts[4] = {3, 1, 1, 0};
        const double rotations[4] = {kTevTickForwardAngle, kTevQuarterTurn, kTevTickBackAngle, 0};
        for (int g = 1; g <= 4; ++g) {
            sampleCheck(s->setTickBlockId(g, tick), "tick block");
            sampleCheck(s->setTickScale(g, 1.6), "tick scale");
            sampleCheck(s->setTickRotation(g, rotations[g - 1]), "tick rotation");
            sampleCheck(s->setGroupTickCount(g, counts[g - 1]), "tick count");
        }
        sampleCheck(s->setTickSpacing(0.6), "tick spacing");
        sampleCheck(s->setGapAfterGroup(1, 1.2), "tick gap");
        sampleCheck(s->setGapAfterGroup(2, 1.2), "tick gap");
        sampleCheck(s->setTicksOnWires(true), "ticks on wires");
        sampleCheck(s->setTicksOnHomeRuns(true), "ticks on home runs");
        sampleCheck(s->setCrossingSize(2.0), "crossing size");
        sampleCheck(s->setCrossingPriority(priority), "crossing priority");
        sampleCheck(s->setArrowBlockId(arrow), "arrow block");
        sampleCheck(s->setArrowScale(1.5), "arrow scale");
        sampleCheck(s->setJunctionBlockId(dot), "junction block");
        sampleCheck(s->setJunctionScale(0.5), "junction scale");
        return sampleAddTo<TevbDictWireStyle>(db, "Wire " + std::to_string(++styles), s);
    }

    ZkDbObjectId wire(const std::vector<ZkGePoint3d>& points, const ZkDbObjectId& style) {
        auto* w = new TevbDbWire;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c =
                std::make_unique<ZkGeLineSeg3d>(points[i], points[i + 1]);
            sampleCheck(w->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)),
                        "wire segment");
        }
        sampleCheck(w->updateJointCuts(), "wire joints");
        w->syncConnectionComponents(connectorStyle, 0);
        w->setWiringElevation(0.0);
        w->setHomeRun(false);
        sampleCheck(w->setStyleId(style), "wire style");
        return sampleAppend(db, w);
    }

    void ticked(const ZkDbObjectId& id, double position, bool homeRun) {
        ZkDbObjectPointer<TevbDbWire> w(id, ZkDb::kForWrite);
        if (!w) return;
        auto* tick = new TevbWireAnnotationTick(position);
        if (!sampleCheck(w->addTick(tick), "wire tick")) delete tick;
        sampleCheck(w->setTicksShown(true), "ticks shown");
        sampleCheck(w->setHomeRun(homeRun), "home run");
    }
};

} // namespace

SampleWiring sampleBuildWiring(ZkDbDatabase* db) {
    SampleWiring out;
    Wiring w{db, {}};
    // Members carry the drawing's electric connector style, so that the drawing, opened again,
    // joins them as the module does (its wires meet in the clean-up collection).
    tevbDefaultElectricConnectorStyle(w.connectorStyle, db);
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (config) {
            TevImpDisplayConfig* imp = config->configForWrite();
            for (int kind : {1, 2})
                imp->setRepresentation(kind, "TevbDbWire", "TevbDbDispRepWire");
            imp->setRepresentation(1, "TevbDbDevice", "TevbDbDispRepDevicePlan");
            imp->setRepresentation(2, "TevbDbDevice", "TevbDbDispRepDeviceModel");
            imp->setRepresentation(1, "TevbDbPanel", "TevbDbDispRepPanelPlan");
            imp->setRepresentation(2, "TevbDbPanel", "TevbDbDispRepPanelModel");
        }
    }
    ZkDbObjectId tick, arrow, dot;
    sampleCheck(tevbEnsureTickMarkLineBlock(tick, db), "tick block");
    sampleCheck(tevbEnsureClosedBlankArrowBlock(arrow, db), "arrow block");
    sampleCheck(tevbEnsureCircDrop1LineBlock(dot, db), "junction block");
    const ZkDbObjectId hops = w.wireStyle(1, 1, tick, arrow, dot);
    const ZkDbObjectId gaps = w.wireStyle(2, 1, tick, arrow, dot);
    const ZkDbObjectId behind = w.wireStyle(1, 2, tick, arrow, dot);
    // The panel and the devices stand on the plane the wires are drawn on (a wiring elevation
    // would lift their blocks off the wire ends in the model view); the panel's connector is on
    // its edge facing the devices.
    out.panel = w.part<TevbDbPanel, TevbDbPanelStyle>({0, 0, 0}, 0.0, 1.5, 4.0, {1.5, 0, 0});
    TevbDictCircuit(db).dictionaryId(true);
    sampleCheck(tevbCreateCircuitIn(db, "C1", "", out.panel, ZkDbObjectId(), kTevbPowerSystemType,
                                    {}, out.circuit),
                "circuit");
    for (const ZkGePoint3d& at :
         {ZkGePoint3d(20, 0, 0), ZkGePoint3d(40, 0, 0), ZkGePoint3d(60, 20, 0)})
        out.devices.push_back(w.device(at, out.circuit));
    // The home run leaves the first device towards the panel, its arrow pointing at it.
    out.home = w.wire({{20, 0, 0}, {5, 0, 0}}, hops);
    w.ticked(out.home, 0.5, true);
    out.between = w.wire({{20, 0, 0}, {40, 0, 0}}, hops);
    w.ticked(out.between, 0.5, false);
    // Two wires crossing the ticked one: it is in front of the first (priority 1 against 2) and
    // hops over it; the second, drawn later at the same priority, gaps it.
    out.crossing = w.wire({{27, -10, 0}, {27, 10, 0}}, behind);
    out.gapping = w.wire({{34, -10, 0}, {34, 10, 0}}, gaps);
    // The tee: three wires meeting at (60, 0), and on to the third device.
    out.feed = w.wire({{40, 0, 0}, {60, 0, 0}}, hops);
    out.up = w.wire({{60, 0, 0}, {60, 20, 0}}, hops);
    out.on = w.wire({{60, 0, 0}, {75, 0, 0}}, hops);
    return out;
}
