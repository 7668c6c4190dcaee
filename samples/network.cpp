// The duct network sample: ducts joined by a tee, an elbow and a transition, and a cable tray
// turning through a tray elbow, each fitting on a definition of its own swept paths.

#include "kit.h"
#include "samples.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A fitting definition of one path (definition coordinates) swept with a width x 10 rectangle
// centred on it, narrowing to endWidth when that is given.
ZkDbObjectId addDefinition(ZkDbDatabase* db, const std::string& name,
                           std::unique_ptr<ZkGeCurve3d> path, double width = 20.0,
                           double endWidth = 0.0) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> paths;
    paths.push_back(std::move(path));
    return sampleAddFittingDef(db, name, std::move(paths), width, 10.0, endWidth);
}

// An elbow: a quarter arc of radius 20 from the origin along +X turning to +Y.
ZkDbObjectId elbowDef(ZkDbDatabase* db, const std::string& name) {
    return addDefinition(
        db, name,
        std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 20, 0), ZkGeVector3d::kZAxis,
                                        ZkGeVector3d(0, -1, 0), 20.0, 0.0, M_PI / 2));
}

// A fitting of the family on the definition with the drawing's defaults at `at`; a definition
// without style builds its bodies with the fitting's.
template <class Fitting>
ZkDbObjectId addFitting(ZkDbDatabase* db, const ZkDbObjectId& def, const ZkGePoint3d& at) {
    auto* fitting = new Fitting;
    sampleCheck(fitting->setDatabaseDefaults(db), "fitting defaults");
    sampleCheck(tevSetDefaultsIfWritable(fitting, db), "fitting object defaults");
    sampleCheck(fitting->setFittingDefId(def), "fitting definition");
    TevbImpFitting* imp = fitting->getImpForWrite();
    imp->setLocation(at);
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(def, ZkDb::kForWrite);
        if (open && open->getImpForRead()->getFittingStyleId().isNull())
            sampleCheck(open->getImpForWrite()->setFittingStyleId(imp->getStyleId()),
                        "definition style");
    }
    return sampleAppend(db, fitting);
}

// A fitting of the family whose first end lies at `from`, turned about Z so that its path
// leaves that end along `along`; `to` is its other end.
template <class Fitting>
ZkDbObjectId fittingFrom(ZkDbDatabase* db, const ZkDbObjectId& def, const ZkGePoint3d& from,
                         const ZkGeVector3d& along, ZkGePoint3d& to) {
    to = from;
    const ZkDbObjectId id = addFitting<Fitting>(db, def, ZkGePoint3d::kOrigin);
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForWrite);
    if (!fitting) return id;
    TevbImpFitting* imp = fitting->getImpForWrite();
    std::vector<ZkGePoint3d> ends;
    if (!sampleCheck(sampleTurnFittingToLeave(imp, along, ends), "fitting path")) return id;
    const ZkGeVector3d shift = from - ends[0];
    imp->setLocation(imp->location() + shift);
    to = ends[1] + shift;
    return id;
}

// A run from `at` along direction, length long, of the profile and style.
ZkDbObjectId addRun(ZkDbDatabase* db, TevbDbSegment* run, const ZkDbObjectId& profile,
                    const ZkDbObjectId& style, const ZkGePoint3d& at, double length,
                    const ZkGeVector3d& direction) {
    TevbImpSegment* imp = run->getImpForWrite();
    imp->setLocation(at);
    imp->setStyleId(style);
    sampleCheck(imp->setProfile(profile), "run profile");
    sampleCheck(imp->setPathDirection(direction), "run direction");
    sampleCheck(imp->setLineLength(length), "run length");
    return sampleAppend(db, run);
}

// A cable tray drawn with rungs 6 apart.
TevbDbCableTray* rungedTray() {
    auto* tray = new TevbDbCableTray;
    sampleCheck(tray->setPatternKind(0), "tray pattern");
    sampleCheck(tray->setPatternSpacing(6.0), "tray pattern spacing");
    return tray;
}

} // namespace

const std::vector<SampleNetworkViewKind>& sampleNetworkViewKinds() {
    static const std::vector<SampleNetworkViewKind> kinds{
        {1, "TevbDbDispRepDuct2Line", "TevbDbDispRepCableTray2Line",
         "TevbDbDispRepDuctFitting2Line", "TevbDbDispRepCableTrayFitting2Line"},
        {2, "TevbDbDispRepDuctModel", "TevbDbDispRepCableTrayModel",
         "TevbDbDispRepDuctFittingModel", "TevbDbDispRepCableTrayFittingModel"},
        {11, "TevbDbDispRepDuct1Line", "TevbDbDispRepCableTray1Line",
         "TevbDbDispRepDuctFitting1Line", "TevbDbDispRepCableTrayFitting1Line"},
        {12, "TevbDbDispRepDuct2Line", "TevbDbDispRepCableTray2Line",
         "TevbDbDispRepDuctFitting2Line", "TevbDbDispRepCableTrayFitting2Line"},
        {13, "TevbDbDispRepDuctHaloedLine", "TevbDbDispRepCableTrayHaloedLine",
         "TevbDbDispRepDuctFittingHaloedLine", "TevbDbDispRepCableTrayFittingHaloedLine"},
        {14, "TevbDbDispRepSegmentPlan", "TevbDbDispRepSegmentPlan", "TevbDbDispRepFittingPlan",
         "TevbDbDispRepFittingPlan"},
        {15, "TevbDbDispRepSegmentSchematic", "TevbDbDispRepSegmentSchematic",
         "TevbDbDispRepFittingSchematic", "TevbDbDispRepFittingSchematic"},
    };
    return kinds;
}

SampleNetwork sampleBuildNetwork(ZkDbDatabase* db) {
    SampleNetwork out;
    const ZkDbObjectId rect = sampleProfileDef(db, 0, 20, 10);
    const ZkDbObjectId narrow = sampleProfileDef(db, 0, 12, 10);
    // A style per size, each with its catalog size, as a user's catalog would give them.
    auto* ductStyle = new TevbDbDuctStyle;
    ductStyle->getImpForWrite()->setProfileId(rect);
    sampleSetCatalogSize(ductStyle, 20, 10);
    const ZkDbObjectId duct = sampleAddTo<TevbDictDuctStyle>(db, "Network duct", ductStyle);
    auto* narrowStyle = new TevbDbDuctStyle;
    narrowStyle->getImpForWrite()->setProfileId(narrow);
    sampleSetCatalogSize(narrowStyle, 12, 10);
    const ZkDbObjectId narrowDuct =
        sampleAddTo<TevbDictDuctStyle>(db, "Network duct 12x10", narrowStyle);
    auto* trayStyle = new TevbDbCableTrayStyle;
    trayStyle->getImpForWrite()->setProfileId(rect);
    sampleSetCatalogSize(trayStyle, 20, 10);
    const ZkDbObjectId tray = sampleAddTo<TevbDictCableTrayStyle>(db, "Network tray", trayStyle);
    // The tee at the origin, of the ducts' size (a round tee of the drawing's default size would
    // not fit them), a duct out of each connection.
    out.tee =
        addFitting<TevbDbDuctFitting>(db, sampleAddTeeDef(db, "Tee 20x10", 20, 10, 15), {0, 0, 0});
    std::vector<ZkGePoint3d> ends;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(out.tee, ZkDb::kForRead);
        if (fitting) sampleCheck(fitting->getImpForRead()->getEndPoints(ends), "tee ends");
    }
    if (ends.size() != 3) {
        sampleCheck(Zkad::eInvalidInput, "tee of three ends");
        return out;
    }
    out.members.push_back(out.tee);
    out.members.push_back(
        addRun(db, new TevbDbDuct, rect, duct, ends[0], 60, -ZkGeVector3d::kXAxis));
    out.members.push_back(
        addRun(db, new TevbDbDuct, rect, duct, ends[2], 60, ZkGeVector3d::kYAxis));
    out.members.push_back(
        addRun(db, new TevbDbDuct, rect, duct, ends[1], 100, ZkGeVector3d::kXAxis));
    // The elbow turns the run to +Y; a duct up to the transition, the narrow duct after it.
    ZkGePoint3d bend;
    out.members.push_back(fittingFrom<TevbDbDuctFitting>(
        db, elbowDef(db, "Elbow"), ends[1] + ZkGeVector3d(100, 0, 0), ZkGeVector3d::kXAxis, bend));
    out.members.push_back(addRun(db, new TevbDbDuct, rect, duct, bend, 60, ZkGeVector3d::kYAxis));
    ZkGePoint3d narrowAt;
    const ZkDbObjectId transition = addDefinition(
        db, "Transition",
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(20, 0, 0)), 20.0, 12.0);
    out.members.push_back(fittingFrom<TevbDbDuctFitting>(
        db, transition, bend + ZkGeVector3d(0, 60, 0), ZkGeVector3d::kYAxis, narrowAt));
    out.members.push_back(
        addRun(db, new TevbDbDuct, narrow, narrowDuct, narrowAt, 50, ZkGeVector3d::kYAxis));
    // The cable tray below, turning through a tray elbow with rungs.
    const ZkGePoint3d trayEnd(80, -120, 0);
    out.members.push_back(addRun(db, rungedTray(), rect, tray, trayEnd - ZkGeVector3d(80, 0, 0), 80,
                                 ZkGeVector3d::kXAxis));
    ZkGePoint3d trayBend;
    out.trayElbow = fittingFrom<TevbDbCableTrayFitting>(db, elbowDef(db, "Tray elbow"), trayEnd,
                                                        ZkGeVector3d::kXAxis, trayBend);
    {
        ZkDbObjectPointer<TevbDbCableTrayFitting> fitting(out.trayElbow, ZkDb::kForWrite);
        if (fitting) {
            sampleCheck(fitting->setPatternCode(0), "tray elbow pattern");
            sampleCheck(fitting->setPatternSpacing(6.0), "tray elbow pattern spacing");
        }
    }
    out.members.push_back(out.trayElbow);
    out.members.push_back(addRun(db, rungedTray(), rect, tray, trayBend, 60, ZkGeVector3d::kYAxis));
    // The hatch of the ducts and duct fittings in light grey in their 2-line and haloed-line
    // views (seen from above, the haloed-line view hatches them too).
    for (ZkRxClass* repClass :
         {TevbDbDispRepDuct2Line::desc(), TevbDbDispRepDuctFitting2Line::desc(),
          TevbDbDispRepDuctHaloedLine::desc(), TevbDbDispRepDuctFittingHaloedLine::desc()}) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(db, repClass, true),
                                            ZkDb::kForRead);
        if (!rep) continue;
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                ZkDb::kForWrite);
        TevDispComp* hatch = props ? props->propsForWrite()->hatchComponent(0) : nullptr;
        if (hatch)
            sampleCheck(hatch->setColor(9), "hatch colour");
        else
            sampleCheck(Zkad::eNullObjectId, "duct hatch");
    }
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    if (sampleCheck(config.openStatus(), "display configuration"))
        for (const SampleNetworkViewKind& k : sampleNetworkViewKinds()) {
            TevImpDisplayConfig* imp = config->configForWrite();
            imp->setRepresentation(k.kind, "TevbDbDuct", k.duct);
            imp->setRepresentation(k.kind, "TevbDbCableTray", k.tray);
            imp->setRepresentation(k.kind, "TevbDbDuctFitting", k.ductFitting);
            imp->setRepresentation(k.kind, "TevbDbCableTrayFitting", k.trayFitting);
        }
    return out;
}
