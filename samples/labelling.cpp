// The labelling sample: label curves spaced along a duct, along lines at steep angles, off a
// line, and slanted on an isometric schematic line.

#include "kit.h"
#include "samples.h"

#include "tessaly45/frame/memberedits.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/units.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A duct of the drawing's defaults on a style of its own whose profile is a sized one of
// width x height.
ZkDbObjectId sizedDuct(ZkDbDatabase* db, double width, double height) {
    ZkDbObjectId profile;
    if (!sampleCheck(tevbAddSizedProfileDef(profile, db, 0, width, height, width, height),
                     "duct size"))
        return ZkDbObjectId();
    std::string name, description;
    int shape = 0;
    double a = 0, b = 0, c = 0, e = 0;
    sampleCheck(tevbGetProfileDefData(&profile, name, description, shape, a, b, c, e),
                "duct size name");
    ZkDbObjectId style;
    sampleCheck(tevbCreateDuctStyleUnrotated(style, "Sized " + name, name, db), "duct style");
    // The style's catalog record holds the size, as a catalog's duct style does (the schedules
    // read it there).
    {
        ZkDbObjectPointer<TevbDbDuctStyle> open(style, ZkDb::kForWrite);
        if (sampleCheck(open.openStatus(), "duct style"))
            sampleSetCatalogSize(open.object(), width, height);
    }
    auto* duct = new TevbDbDuct;
    sampleCheck(duct->setDatabaseDefaults(db), "duct defaults");
    sampleCheck(tevSetDefaultsIfWritable(duct, db), "duct object defaults");
    const ZkDbObjectId run = sampleAppend(db, duct);
    if (!run.isNull() && !style.isNull()) sampleCheck(tevbSetRunStyle(run, style), "duct style");
    return run;
}

// A label curve of the style along the curve with a node at each distance given.
ZkDbObjectId addLabel(ZkDbDatabase* db, const ZkDbObjectId& style, const ZkDbObjectId& curve,
                      const std::vector<double>& nodes) {
    const ZkDbObjectId id = sampleAppend(db, new TevbDbLabelCurve);
    ZkDbObjectPointer<TevbDbLabelCurve> label(id, ZkDb::kForWrite);
    if (!label) return id;
    sampleCheck(label->setStyleId(style), "label style");
    sampleCheck(label->setPathCurve(curve), "label path");
    for (double at : nodes)
        sampleCheck(label->addNode(at), "label node");
    return id;
}

// A schematic line of the style, 15 long from `from` at the angle (degrees, in plan): a member,
// whose lines stop at the labels laid on it.
ZkDbObjectId lineAt(ZkDbDatabase* db, const ZkDbObjectId& style, double degrees,
                    const ZkGePoint3d& from) {
    const double radians = degrees * M_PI / 180.0;
    const ZkGeVector3d dir(std::cos(radians), std::sin(radians), 0);
    auto* line = new TevbDbSchematic;
    line->setStyleId(style);
    std::unique_ptr<ZkGeCurve3d> piece = std::make_unique<ZkGeLineSeg3d>(from, from + dir * 15);
    sampleCheck(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), "schematic piece");
    return sampleAppend(db, line);
}

} // namespace

SampleLabelling sampleBuildLabelling(ZkDbDatabase* db) {
    SampleLabelling out;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        if (sampleCheck(config.openStatus(), "display configuration"))
            for (int kind : {1, 2}) {
                config->configForWrite()->setRepresentation(kind, "TevbDbLabelCurve",
                                                            "TevbDbDispRepLabelCurve");
                config->configForWrite()->setRepresentation(kind, "TevbDbSchematic",
                                                            "TevbDbDispRepSchematic");
            }
    }
    // Texts of a readable size beside the duct's 1.2.
    auto* ts = new ZkDbTextStyleTableRecord;
    ts->setName("Labels");
    ts->setTextSize(0.6);
    ZkDbObjectId textStyle;
    if (sampleCheck(db->addZkDbObject(textStyle, ts), "label text style"))
        ts->close();
    else
        delete ts;
    // Size labels beside the duct (bit 10), whose plan hatch would hide them.
    auto* sizes = new TevbDbLabelCurveStyle;
    sizes->setDatabaseDefaults(db);
    sizes->setFlagBit10(1);
    sizes->setTextStyleId(textStyle);
    const ZkDbObjectId sizeStyle = sampleAddNamed(db, "SIZE_LABELS", sizes);
    // "AB" on the line, no margin.
    auto* plain = new TevbDbLabelCurveStyle;
    plain->setDatabaseDefaults(db);
    plain->setFlagBit0(0);
    plain->setText("AB");
    plain->setMargin(0.0);
    plain->setTextStyleId(textStyle);
    const ZkDbObjectId plainStyle = sampleAddNamed(db, "AB_LABELS", plain);
    // "OFF" off the line (bit 11).
    auto* off = new TevbDbLabelCurveStyle;
    off->setDatabaseDefaults(db);
    off->setFlagBit0(0);
    off->setFlagBit11(1);
    off->setText("OFF");
    off->setTextStyleId(textStyle);
    const ZkDbObjectId offStyle = sampleAddNamed(db, "OFF_LABELS", off);

    out.duct = sizedDuct(db, 1.2, 0.8);
    // The duct's hatch in light grey, as the other samples' ducts have it: left as made, it fills
    // in the duct's own colour and buries the duct's outline and centre line.
    {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db, TevbDbDispRepDuct2Line::desc(), true), ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(
            rep ? tevDefaultDisplayPropsId(db, rep.object(), true) : ZkDbObjectId(),
            ZkDb::kForWrite);
        TevDispComp* hatch = props ? props->propsForWrite()->hatchComponent(0) : nullptr;
        sampleCheck(hatch ? hatch->setColor(9) : Zkad::eNullObjectId, "duct hatch colour");
    }
    out.ductLabels = addLabel(db, sizeStyle, out.duct, {});
    {
        ZkDbObjectPointer<TevbDbLabelCurve> label(out.ductLabels, ZkDb::kForWrite);
        if (label) {
            sampleCheck(label->setSpacing(12.0), "label spacing");
            sampleCheck(label->setLayoutMode(TevbImpLabelCurve::kBySpacing), "label layout");
        }
    }
    // The lines labelled: schematic lines of the drawing's default line style (a line with no
    // style draws nothing).
    const ZkDbObjectId lineStyle = TevbDictSchematicStyle(db).getDefaultId();
    if (lineStyle.isNull()) sampleCheck(Zkad::eNullObjectId, "schematic line style");
    out.steepLine = lineAt(db, lineStyle, 120, {5, -6, 0});
    out.steep = addLabel(db, plainStyle, out.steepLine, {5, 11});
    out.downLine = lineAt(db, lineStyle, 270, {-4, 0, 0});
    out.down = addLabel(db, plainStyle, out.downLine, {7});
    out.offLine = lineAt(db, lineStyle, 0, {0, -12, 0});
    out.off = addLabel(db, offStyle, out.offLine, {4, 11});
    // An isometric schematic line: a vertical piece and one along 30 degrees.
    auto* iso = new TevbDbSchematic;
    iso->setStyleId(lineStyle);
    const ZkGePoint3d corners[] = {{36, -15, 0}, {36, -5, 0}, {44.66, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(corners[i], corners[i + 1]);
        sampleCheck(iso->appendPieceCurve(piece, ZkGeVector3d::kZAxis), "schematic piece");
        if (TevbImpSchematic* imp = iso->getImpForWrite(); imp && imp->getPiece(i))
            sampleCheck(imp->getPiece(i)->setTypeCode(0), "schematic piece plane");
    }
    out.isoLine = sampleAppend(db, iso);
    out.iso = addLabel(db, plainStyle, out.isoLine, {5, 15});
    // The drawing in metres, as its sizes are, lengths shown to one decimal: the duct's size
    // reads "1.2x0.8". (Set once the duct stands: a new duct takes its length from the units.)
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
        if (sampleCheck(setup.openStatus(), "drawing setup")) {
            sampleCheck(setup->setUnitCode(kTevUnitMeters), "drawing units");
            sampleCheck(setup->setLinearPrecision(1), "drawing precision");
        }
    }
    return out;
}
