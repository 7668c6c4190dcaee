// The isometric riser sample: schematic lines on the three isometric planes with valve symbols
// drawn in each line's plane, and label curves along them.

#include "kit.h"
#include "samples.h"

#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/textdefaults.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

// A bow tie along `along` whose two bases run along `across`, 1 from its centre.
ZkDbObjectId bowTie(ZkDbDatabase* db, const std::string& name, const ZkGeVector3d& along,
                    const ZkGeVector3d& across) {
    const ZkGePoint3d o = ZkGePoint3d::kOrigin;
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> lines;
    for (double side : {-1.0, 1.0}) {
        const ZkGePoint3d a = o + along * side + across * 0.6, b = o + along * side - across * 0.6;
        lines.insert(lines.end(), {{o, a}, {a, b}, {b, o}});
    }
    return sampleAddBlock(db, name, lines);
}

// The valve style: a square in plan, and for each isometric plane a bow tie along the axis the
// sample's line on that plane runs (left: vertical, top: 30 degrees, right: vertical), its bases
// along the plane's other axis. The line is trimmed to the bow tie's edges (part type 4).
ZkDbObjectId addValveStyle(ZkDbDatabase* db) {
    auto* valve = new TevbDbSchematicSymbolStyle;
    auto* plain = new TevbMvPartViewDef;
    plain->setBlockId(sampleAddSquareBlock(db, "VALVE_PLAN", 0.8));
    plain->setViewDirection(tevbViewIndexOfDirection(ZkGeVector3d::kZAxis), true);
    plain->setAppliesToAllReps(1);
    if (!sampleCheck(valve->addViewDef(plain), "valve plan view")) delete plain;
    const ZkDbObjectId blocks[] = {bowTie(db, "VALVE_LEFT", sampleIsoAxis(90), sampleIsoAxis(150)),
                                   bowTie(db, "VALVE_TOP", sampleIsoAxis(30), sampleIsoAxis(150)),
                                   bowTie(db, "VALVE_RIGHT", sampleIsoAxis(90), sampleIsoAxis(30))};
    for (int plane = 0; plane < 3; ++plane)
        for (int index : {0, 1, 4, 5}) {
            auto* view = new TevbMvPartViewDef;
            view->setBlockId(blocks[plane]);
            sampleCheck(view->setViewKind(plane), "valve view plane");
            view->setViewDirection(index, true);
            view->setUsesAnnotationScale(0);
            view->setAppliesToAllReps(1);
            if (!sampleCheck(valve->addViewDef(view), "valve view")) delete view;
        }
    valve->setPartType(4);
    return sampleAddNamed(db, "VALVE", valve);
}

// A schematic line style with end markers and junction dots.
ZkDbObjectId addLineStyle(ZkDbDatabase* db) {
    auto* s = new TevbDbSchematicStyle;
    ZkDbObjectId dot;
    sampleCheck(tevbEnsureCircDrop1LineBlock(dot, db), "junction block");
    s->setJunctionBlockId(dot);
    s->setJunctionScale(ZkGeScale3d(0.3, 0.3, 1.0));
    const ZkGeScale3d marker(0.4, 0.4, 1.0);
    s->setStartMarkerScale(marker);
    s->setEndMarkerScale(marker);
    s->setStartMarkerBlockId(dot);
    s->setEndMarkerBlockId(dot);
    return sampleAddTo<TevbDictSchematicStyle>(db, "Hot water", s);
}

} // namespace

ZkGeVector3d sampleIsoAxis(double degrees) {
    const double radians = degrees * M_PI / 180.0;
    return {std::cos(radians), std::sin(radians), 0};
}

SampleIsoRiser sampleBuildIsoRiser(ZkDbDatabase* db) {
    SampleIsoRiser out;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (config)
            for (int kind : {1, 2}) {
                config->configForWrite()->setRepresentation(kind, "TevbDbSchematicSymbol",
                                                            "TevbDbDispRepSchematicSymbol");
                config->configForWrite()->setRepresentation(kind, "TevbDbLabelCurve",
                                                            "TevbDbDispRepLabelCurve");
            }
    }
    const ZkDbObjectId valveStyle = addValveStyle(db);
    // Lines carry the drawing's schematic connector style, so that the drawing, opened again,
    // joins them as the module does.
    ZkDbObjectId connectorStyle;
    tevbDefaultSchematicConnectorStyle(connectorStyle, db);
    {
        std::unique_ptr<TevbConnectorStyleReactor> reactor(
            tevbCreateSchematicConnectorStyleReactor());
        ZkDbObjectId made = connectorStyle;
        if (reactor) reactor->onSchematicStyleCreated(made);
    }
    const ZkDbObjectId lineStyle = addLineStyle(db);
    const ZkGePoint3d bend = ZkGePoint3d(0, 20, 0) + sampleIsoAxis(30) * 16;
    out.riser = sampleAddSchematicLine(db, lineStyle, connectorStyle, {0, 0, 0}, {0, 30, 0}, 0);
    out.branch = sampleAddSchematicLine(db, lineStyle, connectorStyle, {0, 20, 0}, bend, 1);
    out.rise = sampleAddSchematicLine(db, lineStyle, connectorStyle, bend,
                                      bend + ZkGeVector3d(0, 12, 0), 2);
    const SampleIsoRiser::Valve valves[] = {
        {out.riser, {0, 9, 0}, 0, {}},
        {out.branch, ZkGePoint3d(0, 20, 0) + sampleIsoAxis(30) * 8, 1, {}},
        {out.rise, bend + ZkGeVector3d(0, 6, 0), 2, {}},
    };
    for (SampleIsoRiser::Valve v : valves) {
        auto* symbol = new TevbDbSchematicSymbol;
        sampleCheck(symbol->setStyleId(valveStyle), "valve style");
        symbol->setLocation(v.at);
        v.symbol = sampleAppend(db, symbol);
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> open(v.symbol, ZkDb::kForWrite);
            if (open) {
                sampleCheck(open->setIsoPlaneFixed(true), "valve plane fixed");
                sampleCheck(open->setIsoPlane(v.plane), "valve plane");
            }
        }
        sampleAnchorToLine(v.line, v.symbol, v.at);
        out.valves.push_back(v);
    }
    // Labels along the riser and the branch.
    // The drawing's standard text style, set to a fixed height that suits the diagram.
    ZkDbObjectId textStyle;
    sampleCheck(tevFindStandardTextStyle(db, textStyle), "text style");
    {
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> ts(textStyle, ZkDb::kForWrite);
        if (ts) sampleCheck(ts->setTextSize(0.8), "text height");
    }
    auto* labelStyle = new TevbDbLabelCurveStyle;
    labelStyle->setDatabaseDefaults(db);
    labelStyle->setFlagBit0(0);
    labelStyle->setText("HW 2\"");
    labelStyle->setTextStyleId(textStyle);
    const ZkDbObjectId labelStyleId = sampleAddNamed(db, "HW_LABELS", labelStyle);
    for (const auto& [line, at] :
         {std::pair{out.riser, 24.0}, std::pair{out.riser, 4.0}, std::pair{out.branch, 12.5}}) {
        const ZkDbObjectId id = sampleAppend(db, new TevbDbLabelCurve);
        ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
        if (!label) continue;
        sampleCheck(label->setStyleId(labelStyleId), "label style");
        sampleCheck(label->setPathCurve(line), "label path");
        sampleCheck(label->addNode(at), "label node");
        out.labels.push_back(id);
    }
    return out;
}
