#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

class ZkDbDatabase;
class ZkDbObject;
class ZkRxObject;

// Texts of the run family by string id, from the module's table.
std::string tevbRunText(int id);

// String ids of the run family's audit lines and listing labels.
enum TevbRunStringId {
    kTevbRunBadFittingDef = 225,
    kTevbRunBadConnection = 226,
    kTevbRunBadProfileDef = 227,
    kTevbRunLabelAngle = 588,
    kTevbRunLabelCenter = 589,
    kTevbRunLabelNetLength = 590,
    kTevbRunLabelEndPoint = 591,
    kTevbRunLabelStartAltFitting = 592,
    kTevbRunLabelStartFitting = 593,
    kTevbRunLabelEndAltFitting = 594,
    kTevbRunLabelEndFitting = 595,
    kTevbRunLabelThirdAltFitting = 596,
    kTevbRunLabelThirdFitting = 597,
    kTevbRunLabelInsulation = 598,
    kTevbRunLabelLength = 599,
    kTevbRunLabelLining = 600,
    kTevbRunLabelRadius = 601,
    kTevbRunLabelStartPoint = 602,
};

// The default names of profile definitions.
constexpr const char* kTevbDefaultRoundProfile = "INTERNAL_DEFAULT";
constexpr const char* kTevbDefaultRectangularProfile = "INTERNAL_DEFAULT_RECTANGULAR";

// The default size of a run in a drawing: 150 in a metric drawing, else 6.
double tevbRunDefaultSize(ZkDbDatabase* db);
// Whether obj's class or one of its parents is registered under className (the run families
// that sit on the generic run are told apart by name, so that the generic run needs none of
// their headers).
bool tevbIsKindOfNamed(const ZkRxObject* obj, const char* className);
// The default profile definition of a run or style: the rectangle of 2s by s named
// "INTERNAL_DEFAULT_RECTANGULAR" when rectangular is set, else the circle of diameter s named
// "INTERNAL_DEFAULT" (s the default size). Added to the drawing's "TEVB_PROFILE_DEFS" only when
// no definition of that name is there. 0 with its id; 3 (and the null id) when the drawing or
// its dictionary is unusable or the add is refused.
Zkad::ErrorStatus tevbRunDefaultProfileDef(ZkDbDatabase* db, bool rectangular, ZkDbObjectId& id);

// The id opened for read as a fitting definition (the class found by its name), or null: for
// the null id, quietly for an object that is erased or held by the undo, and otherwise with the
// failure reported under what (46 for an object of another class). The caller closes it.
ZkDbObject* tevbOpenFittingDefForRead(const ZkDbObjectId& id, const char* what);

// An id opened for read as a fitting definition (the class found by its name: the run family
// sits below the fittings), closed when this goes; empty when the id does not open as one.
class TevbOpenFittingDef {
public:
    explicit TevbOpenFittingDef(const ZkDbObjectId& id);
    // Takes over a definition already open (or none), to close it when this goes.
    explicit TevbOpenFittingDef(ZkDbObject* opened) : obj_(opened) {}
    ~TevbOpenFittingDef();
    TevbOpenFittingDef(const TevbOpenFittingDef&) = delete;
    TevbOpenFittingDef& operator=(const TevbOpenFittingDef&) = delete;
    ZkDbObject* get() const { return obj_; }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    ZkDbObject* obj_ = nullptr;
};
