// The riser diagram sample: schematic lines with end markers and junction dots, a line hopping
// over a branch, and a part on the riser breaking it.

#include "kit.h"
#include "samples.h"

#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <memory>
#include <string>

namespace {

// A schematic line style: how it crosses, its junction dots and end markers (the drawing's
// round drop block) at the scales given, none at 0.
ZkDbObjectId addLineStyle(ZkDbDatabase* db, const std::string& name, int32_t mode,
                          uint16_t priority, double size, double junctionScale,
                          double markerScale) {
    auto* s = new TevbDbSchematicStyle;
    s->setCrossingMode(mode);
    s->setCrossingPriority(priority);
    s->setCrossingSize(size);
    ZkDbObjectId dot;
    sampleCheck(tevbEnsureCircDrop1LineBlock(dot, db), "junction block");
    if (junctionScale > 0.0) {
        s->setJunctionScale(ZkGeScale3d(junctionScale, junctionScale, 1.0));
        s->setJunctionBlockId(dot);
    }
    if (markerScale > 0.0) {
        const ZkGeScale3d marker(markerScale, markerScale, 1.0);
        s->setStartMarkerScale(marker);
        s->setEndMarkerScale(marker);
        s->setStartMarkerBlockId(dot);
        s->setEndMarkerBlockId(dot);
    }
    return sampleAddTo<TevbDictSchematicStyle>(db, name, s);
}

} // namespace

SampleRiserDiagram sampleBuildRiserDiagram(ZkDbDatabase* db) {
    SampleRiserDiagram out;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (sampleCheck(config.openStatus(), "display configuration"))
            for (int kind : {1, 2}) {
                config->configForWrite()->setRepresentation(kind, "TevbDbSchematic",
                                                            "TevbDbDispRepSchematic");
                config->configForWrite()->setRepresentation(kind, "TevbDbMvPart",
                                                            "TevbDbDispRepMvPartPlan");
            }
    }
    // Lines carry the drawing's schematic connector style, with the clean-up rules the module
    // gives a new one, so that they meet in the clean-up collection (and do again when the
    // drawing is opened).
    if (tevbDefaultSchematicConnectorStyle(out.connectorStyle, db).isNull())
        sampleCheck(Zkad::eNullObjectId, "schematic connector style");
    {
        std::unique_ptr<TevbConnectorStyleReactor> reactor(
            tevbCreateSchematicConnectorStyleReactor());
        ZkDbObjectId made = out.connectorStyle;
        if (reactor) reactor->onSchematicStyleCreated(made);
    }
    // The riser behind the crossing line (priority 2), whatever the draw order.
    const ZkDbObjectId riserStyle = addLineStyle(db, "Riser", 0, 2, 1.0, 0.6, 0.8);
    const ZkDbObjectId hopStyle = addLineStyle(db, "Hop", 1, 1, 1.5, 0.0, 0.0);
    out.lower = sampleAddSchematicLine(db, riserStyle, out.connectorStyle, {0, 0, 0}, {0, 10, 0});
    out.upper = sampleAddSchematicLine(db, riserStyle, out.connectorStyle, {0, 10, 0}, {0, 30, 0});
    out.branch =
        sampleAddSchematicLine(db, riserStyle, out.connectorStyle, {0, 10, 0}, {20, 10, 0});
    out.crossing =
        sampleAddSchematicLine(db, hopStyle, out.connectorStyle, {10, 2, 0}, {10, 18, 0});
    // A part of a 3 x 3 square on the upper riser line, which breaks there (part type 1). Its
    // symbol is the same seen from every direction, so that the line breaks at it in every view
    // that shows it.
    auto* partStyle = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(sampleAddSquareBlock(db, "RISER_PART", 1.5));
    view->setAllViewDirections(true);
    view->setUsesAnnotationScale(0);
    view->setAppliesToAllReps(1);
    if (!sampleCheck(partStyle->addViewDef(view), "part view")) delete view;
    partStyle->setPartType(1);
    const ZkDbObjectId partStyleId = sampleAddNamed(db, "RISER_PART", partStyle);
    const ZkGePoint3d at(0, 20, 0);
    auto* part = new TevbDbMvPart;
    sampleCheck(part->setStyleId(partStyleId), "part style");
    part->setLocation(at);
    out.part = sampleAppend(db, part);
    sampleAnchorToLine(out.upper, out.part, at);
    return out;
}
