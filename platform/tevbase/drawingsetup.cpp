/*
 * Keeps a drawing's unit, precision, version and layer key style settings in one object under a
 * fixed key of the named-object dictionary, and answers questions about them for a whole drawing.
 * The setters share set(), and DWG filing reads the five fields in the order it writes them. The
 * queries on units and lengths look the object up without making it, and use fixed values when
 * there is none. tevCarryDrawingSetup() and tevDropCarriedDrawingSetup() form a pair: the id
 * returned by the first is what the second takes to undo it.
 */
#include "tevbase/drawingsetup.h"
#include "tevbase/samevalue.h"

#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbDrawingSetup, ZkDbObject, &TevDbDrawingSetup::create)

namespace {
const char* const kSetupKey = "TEV_DRAWINGSETUP";
}

template <class T> Zkad::ErrorStatus TevDbDrawingSetup::set(T& field, const T& value) {
    // An equal value returns before the write check, so setting what is already there succeeds on
    // an object not open for write and does not mark it modified.
    if (tevSameValue(field, value)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbDrawingSetup::setUnitCode(int code) {
    return set(unitCode_, code);
}

Zkad::ErrorStatus TevDbDrawingSetup::setLinearUnits(int mode) {
    // dwgInFields() holds the same limits, as it does for the precision. Widening them here alone
    // would let a drawing be saved that then fails to read.
    if (mode < 1 || mode > 5) return Zkad::eInvalidInput;
    return set(linearUnits_, mode);
}

Zkad::ErrorStatus TevDbDrawingSetup::setLinearPrecision(int precision) {
    if (precision < 0 || precision > 8) return Zkad::eInvalidInput;
    return set(precision_, precision);
}

Zkad::ErrorStatus TevDbDrawingSetup::setVersionCode(int code) {
    return set(versionCode_, code);
}

Zkad::ErrorStatus TevDbDrawingSetup::setLayerKeyStyleName(const std::string& name) {
    return set(layerKeyStyle_, name);
}

Zkad::ErrorStatus TevDbDrawingSetup::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // The values are read into locals, so a filer error or a value out of range leaves this
    // class's fields as they were instead of half replaced.
    int32_t unitCode = 0, units = 0, precision = 0, version = 0;
    std::string style;
    filer->readInt32(&unitCode);
    filer->readInt32(&units);
    filer->readInt32(&precision);
    filer->readInt32(&version);
    filer->readString(&style);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (units < 1 || units > 5 || precision < 0 || precision > 8) return Zkad::eFilerError;
    unitCode_ = unitCode;
    linearUnits_ = units;
    precision_ = precision;
    versionCode_ = version;
    layerKeyStyle_ = style;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbDrawingSetup::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt32(unitCode_);
    filer->writeInt32(linearUnits_);
    filer->writeInt32(precision_);
    filer->writeInt32(versionCode_);
    filer->writeString(layerKeyStyle_);
    return filer->filerStatus();
}

ZkDbObjectId tevDrawingSetupId(ZkDbDatabase* db, bool create) {
    if (!db) return {};
    // With create set the dictionary is opened for write even if the entry turns out to exist, so
    // callers that only ask should pass false.
    ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(),
                                          create ? ZkDb::kForWrite : ZkDb::kForRead);
    if (!nod) return {};
    ZkDbObjectId id;
    if (nod->getAt(kSetupKey, id) == Zkad::eOk || !create) return id;
    auto* setup = new TevDbDrawingSetup;
    if (nod->setAt(kSetupKey, setup, id) != Zkad::eOk) {
        delete setup;
        return {};
    }
    // The new setup must be closed before its id is handed out, as tevCarryDrawingSetup() opens
    // that id for write straight away.
    setup->close();
    return id;
}

ZkDbObjectId tevCarryDrawingSetup(ZkDbDatabase* from, ZkDbDatabase* to) {
    // A target that already has a setup is left alone. A non-null result therefore means that this
    // call made the setup, and dropping it later takes away nothing the target had before.
    if (!from || !to || from == to || !tevDrawingSetupId(to, false).isNull()) return {};
    // The source is opened before anything is made in the target, so a source without a setup does
    // not leave the target with a default one.
    ZkDbObjectPointer<TevDbDrawingSetup> source(tevDrawingSetupId(from, false), ZkDb::kForRead);
    if (!source) return {};
    const ZkDbObjectId id = tevDrawingSetupId(to, true);
    ZkDbObjectPointer<TevDbDrawingSetup> setup(id, ZkDb::kForWrite);
    if (!setup) return {};
    setup->setUnitCode(source->unitCode());
    setup->setLinearUnits(source->linearUnits());
    setup->setLinearPrecision(source->linearPrecision());
    setup->setVersionCode(source->versionCode());
    setup->setLayerKeyStyleName(source->layerKeyStyleName());
    return id;
}

void tevDropCarriedDrawingSetup(const ZkDbObjectId& id) {
    if (id.isNull()) return;
    ZkDbObjectPointer<ZkDbDictionary> nod(id.database()->namedObjectsDictionaryId(),
                                          ZkDb::kForWrite);
    // The entry is taken out before the object is erased, which frees the key: a later
    // tevDrawingSetupId() with create set can make a new setup.
    if (nod) nod->remove(id);
    nod.close();
    ZkDbObjectPointer<TevDbDrawingSetup> setup(id, ZkDb::kForWrite);
    if (setup) setup->erase();
}

namespace {
// The call with nullptr is never run; inside decltype it only names the result type. fn is called
// while the setup is open, so it should return a value and not keep the pointer.
template <class Fn> auto readSetup(ZkDbDatabase* db, Fn fn, decltype(fn(nullptr)) fallback) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, false), ZkDb::kForRead);
    return setup ? fn(setup.object()) : fallback;
}
} // namespace

bool tevDrawingUnitCode(ZkDbDatabase* db, int& code) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, false), ZkDb::kForRead);
    // A null drawing ends here too, since tevDrawingSetupId() gives a null id for it. On false,
    // code is left as the caller set it.
    if (!setup) return false;
    code = setup->unitCode();
    return true;
}

// Answers 0 for an imperial unit code, 1 for any other code and -1 when the drawing has no setup,
// so the result must not be tested as a plain truth value.
int tevDrawingUnitSystem(ZkDbDatabase* db) {
    int code = 0;
    if (!tevDrawingUnitCode(db, code)) return -1;
    return tevIsImperialUnitCode(code) ? 0 : 1;
}

namespace {
// The length of one drawing unit in the unit system's base length (feet or metres).
double baseLengthPerUnit(ZkDbDatabase* db, bool& known) {
    int code = 0;
    known = tevDrawingUnitCode(db, code);
    if (!known) return 1.0;
    double out = 1.0;
    tevConvertUnitValue(1.0, code, tevIsImperialUnitCode(code) ? kTevUnitFeet : kTevUnitMeters,
                        out);
    return out;
}
} // namespace

// The length factor squared. Where one unit is a millimetre the factor is 0.001 metres, so a
// square unit is 0.000001 square metres. Without a setup the factor is 1.0 and areas stay in
// drawing units.
double tevDrawingAreaConversion(ZkDbDatabase* db) {
    bool known = false;
    const double f = baseLengthPerUnit(db, known);
    return f * f;
}

// The length factor cubed. Where one unit is an inch the factor is 1/12 foot, so a cubic unit is
// 1/1728 cubic foot, about 0.00058.
double tevDrawingVolumeConversion(ZkDbDatabase* db) {
    bool known = false;
    const double f = baseLengthPerUnit(db, known);
    return f * f * f;
}

int tevDrawingLinearUnits(ZkDbDatabase* db) {
    // readSetup() calls the lambda only with an open setup, so the last argument is what decides
    // when there is none. The same holds for the precision and the version below.
    return readSetup(
        db, [](const TevDbDrawingSetup* s) { return s ? s->linearUnits() : 2; }, 2);
}

int tevDrawingLinearPrecision(ZkDbDatabase* db) {
    return readSetup(
        db, [](const TevDbDrawingSetup* s) { return s ? s->linearPrecision() : 4; }, 4);
}

int tevDrawingVersionCode(ZkDbDatabase* db) {
    return readSetup(
        db, [](const TevDbDrawingSetup* s) { return s ? s->versionCode() : 4; }, 4);
}

double tevFacetDeviation(ZkDbDatabase* db) {
    int code = 0;
    if (!db || !tevDrawingUnitCode(db, code)) return 0.01;
    // A hundredth of an inch in drawing units: with 25.4 units to the inch this gives 0.254.
    // Without a setup the bare 0.01 is used, whatever the unit.
    return 0.01 * tevUnitsPerInch(code);
}

double tevDrawingOffset(ZkDbDatabase* db) {
    int code = 0;
    if (!db || !tevDrawingUnitCode(db, code)) return 0.01;
    // Equal to tevFacetDeviation() but worked out separately, so changing one length does not move
    // the other.
    return 0.01 * tevUnitsPerInch(code);
}

double tevGapLength(ZkDbDatabase* db) {
    int code = 0;
    if (!db || !tevDrawingUnitCode(db, code)) return 0.125;
    // An eighth of an inch in drawing units: with 25.4 units to the inch this gives 3.175.
    return 0.125 * tevUnitsPerInch(code);
}

// The drawing is not consulted, so a null one is accepted and the answer is the same X and Y axes
// for any drawing.
void tevAnnotationAxes(const ZkDbDatabase*, ZkGeVector3d& x, ZkGeVector3d& y) {
    x = ZkGeVector3d::kXAxis;
    y = ZkGeVector3d::kYAxis;
}
