// The building sample: runs of every family with fittings, insulation, a riser, a crossing, a
// panel circuit and spaces in a zone, in every view kind of the run families.

#include "kit.h"
#include "samples.h"

#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacedisp.h"
#include "tessaly45/base/settingsaccess.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/units.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/linetype.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <memory>
#include <utility>

namespace {

// The runs hang below the ceiling of the rooms (96 high), the upper duct of the crossing above it.
constexpr double kCeiling = 80.0;

// A style of the class on the profile, entered in its dictionary under name, its catalog record
// holding the section's size (a height of 0: round).
template <class Style, class Dict>
ZkDbObjectId addStyle(ZkDbDatabase* db, const char* name, const ZkDbObjectId& profile, double width,
                      double height) {
    auto* style = new Style;
    style->getImpForWrite()->setProfileId(profile);
    sampleSetCatalogSize(style, width, height);
    return sampleAddTo<Dict>(db, name, style);
}

struct Styles {
    ZkDbObjectId profile, round, duct, tray, conduit, pipe, system;
};

// A run of the class from `at` along direction, length long, on the style's profile; flow >= 0
// gives it the duct system's connectors with that flow at its start.
template <class Run>
ZkDbObjectId addRun(ZkDbDatabase* db, const Styles& s, const ZkDbObjectId& style,
                    const ZkGePoint3d& at, double length,
                    const ZkGeVector3d& direction = ZkGeVector3d::kXAxis, int flow = -1,
                    double insulation = 0.0) {
    auto* run = new Run;
    TevbImpSegment* imp = run->getImpForWrite();
    imp->setLocation(at);
    imp->setStyleId(style);
    const bool round = style == s.conduit || style == s.pipe;
    sampleCheck(imp->setProfile(round ? s.round : s.profile), "run profile");
    sampleCheck(imp->setPathDirection(direction), "run direction");
    sampleCheck(imp->setLineLength(length), "run length");
    imp->setInsulationThickness(insulation);
    if (flow >= 0) {
        imp->setSystemId(s.system);
        run->syncConnectionComponents(style, 0);
        if (auto* c = imp->findConnectionComponent(1)) c->setFlowDirection(flow);
    }
    return sampleAppend(db, run);
}

// The hanger drawn along the duct: a rod across it with a foot at each end.
ZkDbObjectId addHangerBlock(ZkDbDatabase* db) {
    return sampleAddBlock(
        db, "HANGER",
        {{{0, -14, 0}, {0, 14, 0}}, {{-2, -14, 0}, {2, -14, 0}}, {{-2, 14, 0}, {2, 14, 0}}});
}

// A panel feeding circuit 1 (120 V) with a device of 180 VA on it, each of a catalog style
// whose symbol shows in every view: the panelboard a 24 x 8 outline crossed corner to corner,
// named beside it, with its connector on the edge facing the room; the device a duplex
// receptacle, a circle of radius 4 with two strokes across it, its connector on the circle.
void addCircuit(ZkDbDatabase* db, SampleBuilding& out) {
    TevbDictCircuit(db).dictionaryId(true);
    const ZkDbObjectId board = sampleAddBlock(db, "PANELBOARD",
                                              {{{-12, -4, 0}, {12, -4, 0}},
                                               {{12, -4, 0}, {12, 4, 0}},
                                               {{12, 4, 0}, {-12, 4, 0}},
                                               {{-12, 4, 0}, {-12, -4, 0}},
                                               {{-12, -4, 0}, {12, 4, 0}}});
    sampleAppendToBlock(board, new ZkDbText({-12, 7, 0}, "LP-1", 6.0));
    const ZkDbObjectId receptacle = sampleAddBlock(
        db, "RECEPTACLE", {{{-1.5, -2.5, 0}, {-1.5, 2.5, 0}}, {{1.5, -2.5, 0}, {1.5, 2.5, 0}}});
    sampleAppendToBlock(receptacle,
                        new ZkDbCircle(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 4.0));
    auto* panel = new TevbDbPanel;
    panel->setStyleId(sampleAddPartStyle(db, "Panelboard", new TevbDbPanelStyle, board, {0, 4, 0}));
    panel->setPanelName("LP-1");
    panel->setLocation({250, -50, 0});
    out.panel = sampleAppend(db, panel);
    sampleCheck(tevbCreateCircuitIn(db, "1", "", out.panel, {}, kTevbPowerSystemType,
                                    {TevbCircuitPropertyValue(kTevbCircuitRealProperty, 120.0)},
                                    out.circuit),
                "circuit");
    auto* device = new TevbDbDevice;
    device->setStyleId(
        sampleAddPartStyle(db, "Duplex receptacle", new TevbDbDeviceStyle, receptacle, {0, -4, 0}));
    device->setLocation({230, 140, 0});
    auto* connector = new TevbConnectionComponentMember;
    connector->setConnectorIndex(1);
    connector->setKey(1);
    connector->setSystemType(kTevbPowerSystemType);
    if (!sampleCheck(device->addConnectionComponent(connector), "device connector"))
        delete connector;
    out.device = sampleAppend(db, device);
    ZkDbObjectPointer<TevbDbDevice> open(out.device, ZkDb::kForWrite);
    if (!open) return;
    TevbDynamicProperties values(open.object());
    sampleCheck(values.setObjectIdValue(kTevbCircuitProperty, 1, out.circuit), "device circuit");
    sampleCheck(values.setDoubleValue(kTevbLoadProperty, 1, 180.0), "device load");
    // The connector takes its circuit's voltage.
    sampleCheck(values.setDoubleValue(kTevbCircuitRealProperty, 1, -2.0), "device voltage");
}

// Two rooms 140 x 210 and 96 high around the runs, linked through their shared wall, in a zone.
void addSpaces(ZkDbDatabase* db, SampleBuilding& out) {
    for (double x0 : {-20.0, 120.0}) {
        auto* space = new TevbDbESpace;
        sampleCheck(space->getImpForWrite()->setDatabaseDefaults(db), "space defaults");
        TevSegmentProfile profile;
        sampleCheck(profile.addRing(TevSegmentRing::fromPoints(
                        {{x0, -60}, {x0 + 140, -60}, {x0 + 140, 150}, {x0, 150}})),
                    "space outline");
        sampleCheck(space->getImpForWrite()->setProfile(profile, 96.0), "space profile");
        space->getImpForWrite()->setChangeRate(4.0);
        out.spaces.push_back(sampleAppend(db, space));
    }
    {
        ZkDbObjectPointer<TevbDbESpace> west(out.spaces[0], ZkDb::kForWrite);
        if (west) sampleCheck(west->linkSurface(1, out.spaces[1], 3, true), "space link");
    }
    auto* zone = new TevbDbEZone;
    zone->getImpForWrite()->setLocation({120, -100, 0});
    zone->getImpForWrite()->setName("Zone 1");
    out.zone = sampleAppend(db, zone);
    {
        ZkDbObjectPointer<TevbDbEZone> open(out.zone, ZkDb::kForWrite);
        if (open)
            for (const ZkDbObjectId& space : out.spaces)
                sampleCheck(open->addMember(space), "zone member");
    }
    // The zone's lines to its members end at each room's centre, where its area tag stands:
    // off, as on a sheet that shows the tags.
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db, TevbDbDispRepEZone::desc(), true), ZkDb::kForRead);
    if (!rep) return;
    ZkDbObjectPointer<TevbDbDispPropsEZone> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                  ZkDb::kForWrite);
    if (props) sampleCheck(props->componentForWrite(4)->setVisible(false), "zone member lines");
}

// The default display properties of a representation class, open for write.
ZkDbObjectId defaultProps(ZkDbDatabase* db, ZkRxClass* repClass) {
    ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                        ZkDb::kForRead);
    return rep ? tevDefaultDisplayPropsId(db, rep.object(), true) : ZkDbObjectId();
}

} // namespace

const std::vector<SampleRunViewKind>& sampleBuildingViewKinds() {
    static const std::vector<SampleRunViewKind> kinds{
        {1, "TevbDbDispRepDuct2Line", "TevbDbDispRepCableTray2Line", "TevbDbDispRepConduit1Line",
         "TevbDbDispRepPipe1Line", "TevbDbDispRepDuctFitting2Line"},
        {2, "TevbDbDispRepDuctModel", "TevbDbDispRepCableTrayModel", "TevbDbDispRepConduitModel",
         "TevbDbDispRepPipeModel", "TevbDbDispRepDuctFittingModel"},
        {11, "TevbDbDispRepDuct1Line", "TevbDbDispRepCableTray1Line", "TevbDbDispRepConduit1Line",
         "TevbDbDispRepPipe1Line", "TevbDbDispRepDuctFitting1Line"},
        {12, "TevbDbDispRepDuct2Line", "TevbDbDispRepCableTray2Line", "TevbDbDispRepConduit2Line",
         "TevbDbDispRepPipe2Line", "TevbDbDispRepDuctFitting2Line"},
        {13, "TevbDbDispRepDuctHaloedLine", "TevbDbDispRepCableTrayHaloedLine",
         "TevbDbDispRepConduitHaloedLine", "TevbDbDispRepPipeHaloedLine",
         "TevbDbDispRepDuctFittingHaloedLine"},
        {14, "TevbDbDispRepSegmentPlan", "TevbDbDispRepSegmentPlan", "TevbDbDispRepSegmentPlan",
         "TevbDbDispRepSegmentPlan", "TevbDbDispRepFittingPlan"},
        {15, "TevbDbDispRepSegmentSchematic", "TevbDbDispRepSegmentSchematic",
         "TevbDbDispRepSegmentSchematic", "TevbDbDispRepSegmentSchematic",
         "TevbDbDispRepFittingSchematic"},
    };
    return kinds;
}

SampleBuilding sampleBuildBuilding(ZkDbDatabase* db) {
    SampleBuilding out;
    Styles s;
    // Rectangular ducts and trays 20 x 10, round conduits and pipes 6 across, each style with
    // its catalog size.
    s.profile = sampleProfileDef(db, 0, 20, 10);
    s.round = sampleProfileDef(db, 1, 6, 6);
    s.duct = addStyle<TevbDbDuctStyle, TevbDictDuctStyle>(db, "Supply duct", s.profile, 20, 10);
    s.tray =
        addStyle<TevbDbCableTrayStyle, TevbDictCableTrayStyle>(db, "Cable tray", s.profile, 20, 10);
    s.conduit = addStyle<TevbDbConduitStyle, TevbDictConduitStyle>(db, "Conduit", s.round, 6, 0);
    s.pipe = addStyle<TevbDbPipeStyle, TevbDictPipeStyle>(db, "Pipe", s.round, 6, 0);
    s.system = TevbDictDuctSystemDef(db).getDefaultId();
    tevDisplayConfigId(db, true);
    const ZkDbObjectId hanger = addHangerBlock(db);
    // Texts half a foot high, readable on the sheet of about 300 in that the rooms fill.
    sampleCheck(db->setTextsize(6.0), "text size");

    out.duct =
        addRun<TevbDbDuct>(db, s, s.duct, {0, 0, kCeiling}, 120, ZkGeVector3d::kXAxis, 1, 1.0);
    // The riser at the duct's end: its own X axis turned up, so that a plan sees it rise.
    out.riser = addRun<TevbDbDuct>(db, s, s.duct, {120, 0, kCeiling}, 40, ZkGeVector3d::kXAxis, 1);
    {
        ZkDbObjectPointer<TevbDbSegment> run(out.riser, ZkDb::kForWrite);
        if (run) {
            sampleCheck(run->getImpForWrite()->setNormal(ZkGeVector3d::kXAxis), "riser normal");
            sampleCheck(run->getImpForWrite()->setRotation(M_PI / 2), "riser rotation");
        }
    }
    // The duct starts with a flanged end, a collar 2 long of the duct's size and 2 wider each
    // way, and ends joined to the riser: 1-line views mark both ends, schematic views tick the
    // start with its definition, 2-line views draw the definition's end part.
    const ZkDbObjectId tee = sampleAddTeeDef(db, "Tee 20x10", 20, 10, 15);
    {
        std::vector<std::unique_ptr<ZkGeCurve3d>> collar;
        collar.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(2, 0, 0)));
        const ZkDbObjectId flange =
            sampleAddFittingDef(db, "Flange 20x10", std::move(collar), 24, 14);
        ZkDbObjectPointer<TevbDbSegment> run(out.duct, ZkDb::kForWrite);
        if (run) {
            if (!flange.isNull()) sampleCheck(run->setStartFittingDefId(flange), "duct flange");
            TevbImpSegment* imp = run->getImpForWrite();
            for (auto [key, type] : {std::pair{1, 2}, std::pair{2, 3}})
                if (auto* c = imp->findConnectionComponent(key))
                    sampleCheck(c->setConnectionType(type), "duct end connection");
        }
    }
    // Two ducts crossing at different elevations: in the haloed-line view the lower one stops
    // short of the upper one's outline.
    out.lower = addRun<TevbDbDuct>(db, s, s.duct, {200, -20, kCeiling}, 160, ZkGeVector3d::kYAxis);
    out.upper = addRun<TevbDbDuct>(db, s, s.duct, {160, 60, kCeiling + 30}, 100);
    out.tray = addRun<TevbDbCableTray>(db, s, s.tray, {0, 50, kCeiling}, 120);
    {
        ZkDbObjectPointer<TevbDbCableTray> open(out.tray, ZkDb::kForWrite);
        if (open) {
            open->setPatternKind(0);
            open->setPatternSpacing(8.0);
        }
    }
    out.conduit = addRun<TevbDbConduit>(db, s, s.conduit, {0, 90, kCeiling}, 120);
    out.pipe =
        addRun<TevbDbPipe>(db, s, s.pipe, {0, 120, kCeiling}, 120, ZkGeVector3d::kXAxis, -1, 1.0);
    // For the schedules: the drawing in inches (areas and volumes listed in square and cubic
    // feet), a duct tee on its own, a panel circuit and two spaces in a zone.
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
        if (setup) sampleCheck(setup->setUnitCode(kTevUnitInches), "drawing units");
    }
    {
        auto* fitting = new TevbDbDuctFitting;
        sampleCheck(fitting->setDatabaseDefaults(db), "tee defaults");
        sampleCheck(tevSetDefaultsIfWritable(fitting, db), "tee object defaults");
        if (!tee.isNull()) sampleCheck(fitting->setFittingDefId(tee), "tee definition");
        fitting->getImpForWrite()->setLocation({40, -30, kCeiling});
        // The definition builds its bodies with the fitting's style.
        ZkDbObjectPointer<TevbDbFittingDef> def(tee, ZkDb::kForWrite);
        if (def && def->getImpForRead()->getFittingStyleId().isNull())
            sampleCheck(
                def->getImpForWrite()->setFittingStyleId(fitting->getImpForRead()->getStyleId()),
                "tee definition style");
        def.close();
        out.tee = sampleAppend(db, fitting);
    }
    addCircuit(db, out);
    addSpaces(db, out);
    // The duct's 2-line view carries a hanger every 30 along it.
    {
        ZkDbObjectPointer<TevbDbDispPropsDuct> props(
            defaultProps(db, TevbDbDispRepDuct2Line::desc()), ZkDb::kForWrite);
        if (props && !hanger.isNull()) {
            auto* record = new TevbCustomSegmentBlock;
            record->setBlockId(hanger);
            record->setRepeated(true);
            record->setStartMargin(15.0);
            record->setSpacing(30.0);
            if (!sampleCheck(props->appendCustomSegmentBlock(record), "hangers")) delete record;
        }
    }
    // The drawing's line styles, as an engineer's template has them: centre lines long dash
    // short dash, hidden lines and insulation dashed, the linetype scale of a sheet in inches.
    for (const char* linetype : {"CENTER", "HIDDEN", "DASHED"})
        sampleCheck(zkdbLoadLineTypeFile(linetype, kZkDefaultLinetypeFile, db), linetype);
    sampleCheck(db->setLtscale(8.0), "linetype scale");
    // The ducts' 2-line view: the body's outline heavy (0.50 mm), centre lines thin (0.13 mm)
    // and in CENTER, lines hidden behind other members in HIDDEN, the insulation DASHED, and
    // the body hatched with ANSI31 in grey, so that a picture of the drawing shows the lines
    // under it. The haloed-line view of ducts and duct fittings has no hatch and shows the
    // visible lines only, so that the halo gap shows (left as made, a fitting's haloed-line
    // hatch fills solid in the fitting's own colour and buries its outline).
    for (auto [repClass, shown] :
         {std::pair<ZkRxClass*, bool>{TevbDbDispRepDuct2Line::desc(), true},
          {TevbDbDispRepDuctFitting2Line::desc(), true},
          {TevbDbDispRepDuctHaloedLine::desc(), false},
          {TevbDbDispRepDuctFittingHaloedLine::desc(), false}}) {
        ZkDbObjectPointer<TevDbDispProps> props(defaultProps(db, repClass), ZkDb::kForWrite);
        if (!props) continue;
        TevImpDispProps* imp = props->propsForWrite();
        if (TevDispCompHatch* hatch = imp->hatchComponent(0)) {
            sampleCheck(hatch->setKind(kTevHatchPredefined), "hatch kind");
            sampleCheck(hatch->setPatternName("ANSI31"), "hatch pattern");
            sampleCheck(hatch->setPatternScale(24.0), "hatch scale");
            sampleCheck(hatch->setColor(8), "hatch colour");
            sampleCheck(hatch->setVisible(shown), "hatch shown");
        }
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i) {
            TevDispComp* component = imp->component(i);
            const std::string& name = component->name();
            const bool hidden = name.size() > 7 && name.compare(name.size() - 7, 7, " hidden") == 0;
            if (hidden && !shown) sampleCheck(component->setVisible(false), "hidden lines");
            if (hidden) sampleCheck(component->setLinetype("HIDDEN"), "hidden linetype");
            if (name == "Centerline") {
                sampleCheck(component->setLinetype("CENTER"), "centre linetype");
                sampleCheck(component->setLineWeight(13), "centre lineweight");
            }
            if (name == "Body") sampleCheck(component->setLineWeight(50), "body lineweight");
            if (name == "Insulation")
                sampleCheck(component->setLinetype("DASHED"), "insulation linetype");
        }
    }
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (config) {
            TevImpDisplayConfig* imp = config->configForWrite();
            for (const SampleRunViewKind& k : sampleBuildingViewKinds()) {
                imp->setRepresentation(k.kind, "TevbDbDuct", k.duct);
                imp->setRepresentation(k.kind, "TevbDbCableTray", k.tray);
                imp->setRepresentation(k.kind, "TevbDbConduit", k.conduit);
                imp->setRepresentation(k.kind, "TevbDbPipe", k.pipe);
                imp->setRepresentation(k.kind, "TevbDbDuctFitting", k.ductFitting);
            }
        }
    }
    // The drawing keeps its cached plan graphics, so that it opens drawn.
    sampleCheck(tevbSetSaveCachedGraphics(db, true, false), "cached graphics");
    return out;
}
