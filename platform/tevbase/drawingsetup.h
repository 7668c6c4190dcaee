#pragma once

#include "zk/db/object.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <string>

class ZkDbDatabase;

// The base library's drawing setup: the drawing's unit code, how lengths are shown (the host's
// linear unit modes 1 scientific, 2 decimal, 3 engineering, 4 architectural, 5 fractional, and
// a precision), the release code of the drawing (4 for this release) and the name of the
// drawing's current layer-key style. It lives in the named-object dictionary under
// "TEV_DRAWINGSETUP"; a drawing may have none.
class TevDbDrawingSetup : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbDrawingSetup);

public:
    static ZkRxObject* create() { return new TevDbDrawingSetup; }

    int unitCode() const { return unitCode_; }
    Zkad::ErrorStatus setUnitCode(int code);
    int linearUnits() const { return linearUnits_; }
    // 3 for a mode outside 1 to 5.
    Zkad::ErrorStatus setLinearUnits(int mode);
    int linearPrecision() const { return precision_; }
    // 3 for a precision outside 0 to 8.
    Zkad::ErrorStatus setLinearPrecision(int precision);
    int versionCode() const { return versionCode_; }
    Zkad::ErrorStatus setVersionCode(int code);
    const std::string& layerKeyStyleName() const { return layerKeyStyle_; }
    Zkad::ErrorStatus setLayerKeyStyleName(const std::string& name);

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

private:
    template <class T> Zkad::ErrorStatus set(T& field, const T& value);

    int unitCode_ = 31;
    int linearUnits_ = 2;
    int precision_ = 4;
    int versionCode_ = 4;
    std::string layerKeyStyle_ = "Standard";
};

// The drawing's setup id; null when it has none. With create set a missing setup is made.
ZkDbObjectId tevDrawingSetupId(ZkDbDatabase* db, bool create);
// Gives the drawing to a copy of the setup of the drawing from when to has none of its own, as a
// copy between two drawings needs it: what is copied into a drawing never set up (a
// write-block's new drawing) reads in the units it was made in, and a drawing's own setup wins.
// Answers the id of the setup made; null when none was made.
ZkDbObjectId tevCarryDrawingSetup(ZkDbDatabase* from, ZkDbDatabase* to);
// Takes a setup that tevCarryDrawingSetup made out of its drawing again (for a copy that
// failed, which leaves the drawing as it was).
void tevDropCarriedDrawingSetup(const ZkDbObjectId& id);
// The drawing's unit code; false (and code untouched) when the drawing has no setup.
bool tevDrawingUnitCode(ZkDbDatabase* db, int& code);
// The drawing's unit system: 0 imperial (inches or feet), 1 metric, -1 for a drawing without a
// setup.
int tevDrawingUnitSystem(ZkDbDatabase* db);
// What an area or a volume in drawing units is in the unit system's area unit (square feet or
// square metres) or volume unit (cubic feet or cubic metres): the factor; 1 without a setup.
double tevDrawingAreaConversion(ZkDbDatabase* db);
double tevDrawingVolumeConversion(ZkDbDatabase* db);
// The drawing's linear unit mode and precision; 2 and 4 when it has no setup.
int tevDrawingLinearUnits(ZkDbDatabase* db);
int tevDrawingLinearPrecision(ZkDbDatabase* db);
// The drawing's release code; 4 (this release) when it has no setup.
int tevDrawingVersionCode(ZkDbDatabase* db);
// The chord deviation a drawing's curves are sampled with: 0.01 inch in the drawing's units
// (0.254 in millimetres); 0.01 for a null database or a drawing without a setup.
double tevFacetDeviation(ZkDbDatabase* db);
// The drawing's gap length: the clearance left between a label and the lines it interrupts,
// 1/8 inch in the drawing's units (3.175 in millimetres); 0.125 for a null database or a
// drawing without a setup.
double tevGapLength(ZkDbDatabase* db);
// The two axis directions annotation of a drawing is laid out by (which way marks along a path
// read, which side they stand on): the world X and Y axes. Our drawings keep no user coordinate
// system, so every drawing, and a null one, answers those.
void tevAnnotationAxes(const ZkDbDatabase* db, ZkGeVector3d& x, ZkGeVector3d& y);
// The drawing's offset distance: how far drawn geometry is set apart from geometry it would
// otherwise lie on (a solid painted behind its own silhouettes) and the chord deviation curves
// turned into display lines are sampled with: 0.01 inch in the drawing's units (0.254 in
// millimetres); 0.01 for a null database or a drawing without a setup.
double tevDrawingOffset(ZkDbDatabase* db);
