// The drainage sample (Runnel45): drains sized from the drawing's tables, joined by fittings,
// one hopping over a vent.

#include "kit.h"
#include "samples.h"

#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/display/pipedisp.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/tables/fixtureunittable.h"
#include "runnel45/tables/sanitarytable.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/linetype.h"
#include "zk/ge/line3d.h"

#include <memory>

namespace {

const ZkGeVector3d kUp(0.0, 0.0, 1.0);

// What an interface module does to size a drain: the fixture units the pipe carries, from the
// drawing's fixture-unit table, and the smallest branch size of the sanitary table that takes
// them (0 when none does).
double drainSize(ZkDbDatabase* db, const std::vector<std::string>& fixtures) {
    double units = 0.0;
    {
        ZkDbObjectId id;
        TevbDictFixtureUnitTableDef(db).getAt("Residential", id);
        ZkDbObjectPointer<TevbDbFixtureUnitTableDef> table(id, ZkDb::kForWrite);
        if (!table) return 0.0;
        for (const std::string& name : fixtures) {
            double v1 = 0, v2 = 0, v3 = 0;
            if (table->lookup(name, 1, v1, v2, v3) == Zkad::eOk) units += v1;
        }
    }
    ZkDbObjectId id;
    TevbDictSanitaryPipeTableDef(db).getAt("Drainage", id);
    ZkDbObjectPointer<TevbDbSanitaryPipeTableDef> table(id, ZkDb::kForWrite);
    if (!table) return 0.0;
    double best = 0.0;
    for (int32_t i = 0; i < table->getBranchRecordCount(); ++i) {
        double size = 0, capacity = 0;
        if (table->getBranchRecordAt(i, size, capacity) != Zkad::eOk) continue;
        if (capacity >= units && (best == 0.0 || size < best)) best = size;
    }
    return best;
}

// A block of a small diamond around its insertion point.
ZkDbObjectId addDiamond(ZkDbDatabase* db, const std::string& name) {
    const ZkGePoint3d loop[] = {{-2, 0, 0}, {0, 2, 0}, {2, 0, 0}, {0, -2, 0}};
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> lines;
    for (size_t i = 0; i < 4; ++i)
        lines.emplace_back(loop[i], loop[(i + 1) % 4]);
    return sampleAddBlock(db, name, lines);
}

// A fitting style of the type code drawn as a diamond, with a connector on each side.
ZkDbObjectId addFittingStyle(ZkDbDatabase* db, const std::string& name, uint32_t code) {
    auto* style = new TevbDbSchematicPipeFittingStyle;
    style->setTypeCode(code);
    TevbMvPartViewDef* view = nullptr;
    tevbCreateBlockViewDefAllReps(view, addDiamond(db, name + "_BLOCK"), 0, db);
    if (view && !sampleCheck(style->addViewDef(view), "fitting view")) delete view;
    for (double x : {-2.0, 2.0}) {
        auto* c = new TevbMvPartConnector;
        c->setPosition({x, 0, 0});
        c->setDirection({x, 0, 0});
        if (!sampleCheck(style->addConnector(c), "fitting connector")) delete c;
    }
    return sampleAddTo<TevbDictSchematicPipeFittingStyle>(db, name, style);
}

} // namespace

ZkDbObjectId sampleAddDrain(ZkDbDatabase* db, const SampleDrainage& d,
                            const std::vector<ZkGePoint3d>& points, double slope, double elevation,
                            const std::vector<std::string>& fixtures) {
    auto* pipe = new TevbDbSchematicPipe;
    for (size_t i = 1; i < points.size(); ++i) {
        std::unique_ptr<ZkGeCurve3d> seg =
            std::make_unique<ZkGeLineSeg3d>(points[i - 1], points[i]);
        sampleCheck(pipe->appendSegment(seg, kUp), "drain line");
    }
    pipe->setStyleId(d.pipeStyle);
    pipe->setSlope(slope);
    pipe->setElevation(elevation);
    pipe->setAnnotationValue(drainSize(db, fixtures));
    const ZkDbObjectId id = sampleAppend(db, pipe);
    ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForWrite);
    if (open) open->setSystemId(d.system);
    return id;
}

namespace {

ZkDbObjectId addFitting(ZkDbDatabase* db, const SampleDrainage& d, const ZkDbObjectId& style,
                        const ZkGePoint3d& at, double text) {
    auto* fitting = new TevbDbSchematicPipeFitting;
    TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
    imp->setLocation(at);
    imp->setStyleId(style);
    fitting->setLengthValue(text);
    const ZkDbObjectId id = sampleAppend(db, fitting);
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> open(id, ZkDb::kForWrite);
    if (!open) return id;
    open->getImpForWrite()->syncConnectionComponents(ZkDbObjectId(), 0);
    open->setSystemId(d.system);
    return id;
}

// The line styles of a plumbing sheet: drains drawn heavy (0.50 mm), vents thin (0.25 mm) and
// dashed, the vent style's own display properties saying so.
void addLineStyles(ZkDbDatabase* db, const ZkDbObjectId& ventStyle) {
    sampleCheck(zkdbLoadLineTypeFile("DASHED", kZkDefaultLinetypeFile, db), "DASHED");
    sampleCheck(db->setLtscale(4.0), "linetype scale");
    {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db, TevbDbDispRepSchematicPipe::desc(), true),
            ZkDb::kForRead);
        if (!rep) return;
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                ZkDb::kForWrite);
        if (props)
            sampleCheck(props->propsForWrite()->component(0)->setLineWeight(50), "drain weight");
    }
    auto* vent = new TevbDbDispPropsSchematicPipe;
    if (!sampleCheck(
            tevSetDisplayPropsOverride(ventStyle, TevbDbDispRepSchematicPipe::desc(), vent),
            "vent display")) {
        delete vent;
        return;
    }
    TevDispComp* line = vent->propsForWrite()->component(0);
    sampleCheck(line->setLinetype("DASHED"), "vent linetype");
    sampleCheck(line->setLineWeight(25), "vent weight");
    vent->close();
}

} // namespace

std::vector<double> sampleDrainageSizes() {
    return {2.0, 3.0, 3.0};
}

SampleDrainage sampleBuildDrainage(ZkDbDatabase* db, bool withVent) {
    SampleDrainage d;
    tevDisplayConfigId(db, true);
    sampleCheck(tevSetDrawingScale(db, 8.0), "drawing scale");
    // The size of the slope marks (the drawing's point size), in step with the drawing scale's
    // end marks: a mark 3 units high stands beside its pipe.
    sampleCheck(db->setPdsize(3.0), "point size");
    {
        auto* units = new TevbDbFixtureUnitTableDef;
        units->setRecord("Water closet", 1, 4.0, 0.0, 0.0);
        units->setRecord("Lavatory", 1, 1.0, 0.0, 0.0);
        units->setRecord("Shower", 1, 2.0, 0.0, 0.0);
        sampleAddTo<TevbDictFixtureUnitTableDef>(db, "Residential", units);
        auto* sanitary = new TevbDbSanitaryPipeTableDef;
        sanitary->setBranchRecord(1.5, 3.0);
        sanitary->setBranchRecord(2.0, 6.0);
        sanitary->setBranchRecord(3.0, 20.0);
        sanitary->setBranchRecord(4.0, 160.0);
        sampleAddTo<TevbDictSanitaryPipeTableDef>(db, "Drainage", sanitary);
    }
    auto* def = new TevbDbPlumbingSystemDef;
    def->setAbbreviation("SAN");
    def->setKindFlag(4);
    def->setSwitch(true);
    d.system = sampleAddTo<TevbDictPlumbingSystemDef>(db, "Sanitary", def);
    auto* style = new TevbDbSchematicPipeStyle;
    if (withVent) {
        // The drain hops over what it crosses.
        style->setCrossingMode(1);
        style->setCrossingWidth(4.0);
    }
    d.pipeStyle = sampleAddTo<TevbDictSchematicPipeStyle>(db, "Drain", style);
    d.elbowStyle = addFittingStyle(db, "Elbow", 301);
    d.teeStyle = addFittingStyle(db, "Tee", 303);
    d.pipes.push_back(
        sampleAddDrain(db, d, {{0, 0, 0}, {60, 0, 0}, {60, -40, 0}}, 0.02, 0.0, {"Water closet"}));
    d.pipes.push_back(sampleAddDrain(db, d, {{64, -44, 0}, {140, -44, 0}}, 0.02, -1.0,
                                     {"Water closet", "Lavatory", "Shower"}));
    d.pipes.push_back(sampleAddDrain(db, d, {{144, -44, 0}, {144, -100, 0}}, 0.01, -2.5,
                                     {"Water closet", "Lavatory", "Shower", "Lavatory", "Shower"}));
    d.fittings.push_back(addFitting(db, d, d.elbowStyle, {62, -42, 0}, 1.0));
    d.fittings.push_back(addFitting(db, d, d.teeStyle, {142, -44, 0}, 2.0));
    if (withVent) {
        // A vent of a style that draws no crossings, below the second drain at (90, -44), clear
        // of the slope marks beside the drains' middles.
        const ZkDbObjectId ventStyle =
            sampleAddTo<TevbDictSchematicPipeStyle>(db, "Vent", new TevbDbSchematicPipeStyle);
        d.vent = sampleAddDrain(db, d, {{90, -20, 0}, {90, -70, 0}}, 0.0, -3.0, {});
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> open(d.vent, ZkDb::kForWrite);
            if (open) open->setStyleId(ventStyle);
        }
        addLineStyles(db, ventStyle);
    }
    return d;
}
