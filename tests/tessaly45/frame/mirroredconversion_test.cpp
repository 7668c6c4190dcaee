// A unit conversion whose scale is mirrored (a negative x factor) converts every stored length of
// every class alike: by the size of the factor, so that no length turns negative. Points and
// part scales follow the scale itself; they are not among these.

#include "support/mirroredconversion.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/space/ezone.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <memory>

namespace frame_mirroredconversion_test {

namespace {

// The normal handed to setPathFromCurve by the three curve helpers; the arc also turns about it.
const ZkGeVector3d kUp(0, 0, 1);

// Each helper here stores 1.5 in a fresh object, runs convertUnits once and returns what the
// getter then reads, so no result carries over from an earlier conversion. Here 1.5 is the length
// of a segment along x: with an x factor of -2 the answer must be 3, not -3.
double curveLength(const TevScaleData& data) {
    TevbGeCurve c;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1.5, 0, 0));
    c.setPathFromCurve(line, kUp);
    c.convertUnits(data);
    return c.getLength();
}

// The arc has radius 1.5 and sweeps from 0 to 1 radian. The radius is read instead of the length,
// because a curved path has to keep both in step with the new unit.
double curveRadius(const TevScaleData& data) {
    TevbGeCurve c;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 1.5, 0.0, 1.0);
    c.setPathFromCurve(arc, kUp);
    c.convertUnits(data);
    return c.getRadius();
}

double sweepJustification(const TevScaleData& data) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    s.setPathFromCurve(line, kUp);
    // The measured value is this size, not the path. The path is 10 long, so a result taken from
    // the path by mistake would not match one derived from 1.5.
    s.setStartJustificationSize(1.5);
    s.convertUnits(data);
    return s.getStartJustificationSize();
}

double styleDimension(const TevScaleData& data) {
    TevbPartStyleData r;
    r.setDimension(1.5);
    r.convertUnits(data);
    return r.getDimension();
}

double viewReferenceScale(const TevScaleData& data) {
    TevbMvPartViewDef view;
    view.setReferenceScale(1.5);
    view.convertUnits(data);
    return view.getReferenceScale();
}

double annotationReferenceScale(const TevScaleData& data) {
    TevbMvPartAnnotationBlock block;
    block.setReferenceScale(1.5);
    block.convertUnits(data);
    return block.getReferenceScale();
}

// The property id goes in with the value before the conversion; catalogVariable passes the same
// id, 600, to its constructor.
double catalogField(const TevScaleData& data) {
    TevbPartCatalogDataField field;
    field.setPropertyId(600);
    field.setDoubleValue(1.5);
    field.convertUnits(data);
    // getDoubleValue answers through its argument and its status is not looked at. Starting from 0
    // means that a read which leaves v alone shows up as a wrong length.
    double v = 0.0;
    field.getDoubleValue(v);
    return v;
}

double catalogVariable(const TevScaleData& data) {
    TevbPdVariable variable("A", 1.5, 0, 600);
    variable.convertUnits(data);
    return variable.getValue();
}

// One body serves the device and the panel, which share the names of the elevation setter and
// getter but are separate classes, each to be checked by itself.
template <class Part> double elevation(const TevScaleData& data) {
    Part part;
    part.setElevation(1.5);
    part.convertUnits(data);
    return part.getElevation();
}

// Used for the cable tray and for the cable tray fitting.
template <class Tray> double trayPatternSpacing(const TevScaleData& data) {
    Tray tray;
    tray.setPatternSpacing(1.5);
    tray.convertUnits(data);
    return tray.getPatternSpacing();
}

double flexSpacing(const TevScaleData& data) {
    TevbDbDuctFlex duct;
    duct.setDoubleLineSpacing(1.5);
    // The spacing is set and read on the entity, but the conversion runs on its implementation
    // object, so this also needs both to work on the same stored value.
    duct.getImpForWrite()->convertUnits(data);
    return duct.getDoubleLineSpacing();
}

// The settings object stands alone, outside a drawing; the conversion needs nothing but the scale
// data.
double settingsLining(const TevScaleData& data) {
    TevbDbVarsTessaly vars;
    vars.setDuctLiningThickness(1.5);
    vars.convertUnits(data);
    return vars.getDuctLiningThickness();
}

// This helper and the two after it create the implementation object directly, with no entity
// around it.
double fittingInsulation(const TevScaleData& data) {
    TevbImpDuctFitting fitting;
    fitting.setInsulationThickness(1.5);
    fitting.convertUnits(data);
    return fitting.getInsulationThickness();
}

double wiringElevation(const TevScaleData& data) {
    TevbImpWire wire;
    wire.setWiringElevation(1.5);
    wire.convertUnits(data);
    return wire.getWiringElevation();
}

double zoneOffset(const TevScaleData& data) {
    TevbImpEZone zone;
    zone.setBoundaryOffset(1.5);
    zone.convertUnits(data);
    return zone.getBoundaryOffset();
}

} // namespace

// Pairs a label with each helper, so that one shared check covers classes that have no common
// interface for their lengths. A class with a new stored length needs a helper that starts from
// 1.5, like the others, and a row here.
TEST(MirroredConversion, EveryStoredLengthScalesByTheSizeOfTheXFactor) {
    expectLengthsScaleByTheSizeOfTheXFactor({
        {"path curve length", curveLength},
        {"path curve radius", curveRadius},
        {"swept path justification size", sweepJustification},
        {"part style data dimension", styleDimension},
        {"part view definition reference scale", viewReferenceScale},
        {"part annotation block reference scale", annotationReferenceScale},
        {"part catalog field", catalogField},
        {"part catalog variable", catalogVariable},
        {"device elevation", elevation<TevbImpDevice>},
        {"panel elevation", elevation<TevbImpPanel>},
        {"cable tray pattern spacing", trayPatternSpacing<TevbImpCableTray>},
        {"cable tray fitting pattern spacing", trayPatternSpacing<TevbImpCableTrayFitting>},
        {"flexible duct spacing", flexSpacing},
        {"settings lining thickness", settingsLining},
        {"zone boundary offset", zoneOffset},
        {"duct fitting insulation thickness", fittingInsulation},
        {"wire wiring elevation", wiringElevation},
    });
}

} // namespace frame_mirroredconversion_test
