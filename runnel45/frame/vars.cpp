/*
 * Implements the object that stores the module's settings inside a drawing: two ids, a flag word,
 * four 16-bit values and two lengths. Callers normally get it from openOrCreate, which tries the
 * id cached in the drawing's data, then looks the object up by key, making it if needed, and
 * caches the id found. The caller must close what it gets. Setters check their input where a limit
 * applies and then go through store, which skips unchanged values. DWG filing walks the fields in
 * one fixed order, while the DXF methods carry just the ids and the flags.
 */
#include "runnel45/frame/vars.h"
#include "tevbase/impobj.h"
#include "tevbase/samevalue.h"

#include "runnel45/frame/app.h"
#include "runnel45/frame/services.h"
#include "tevbase/dbpair.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/filing.h"
#include "tevbase/preferences.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

// Both findId and openOrCreate look the object up under this key. With a changed key, the
// variables already kept in existing drawings would no longer be found.
const char kTevbVarsRunnelKey[] = "TEV_VARS_PLUMBING_BASE";

TEV_RX_DEFINE_PERSISTENT(TevbDbVarsRunnel, TevDbVars, &zkrxCreate<TevbDbVarsRunnel>)

namespace {

// The flags share one filed word, so these bit positions are part of the stored format and must
// not be renumbered.
constexpr uint16_t kFlag1 = 1;
constexpr uint16_t kFlag2 = 2;
// The last class version that filed no values and lengths.
constexpr int kLastVersionWithoutValues = 39;

// This goes through instance(), so the services have to exist before variables are opened. The
// answer can still be null, and then openOrCreate works without the cache.
TevbDatabaseDataRunnel* dataOf(ZkDbDatabase* db) {
    RunnelServices* services = RunnelServices::instance();
    return services ? services->getDatabaseData(db) : nullptr;
}

} // namespace

TevbDbVarsRunnel::TevbDbVarsRunnel() = default;
TevbDbVarsRunnel::~TevbDbVarsRunnel() = default;

// ---------------------------------------------------------------------------------------------
// Finding and opening

ZkDbObjectId TevbDbVarsRunnel::findId(ZkDbDatabase* db) {
    // A null drawing stands for the working one; when there is none either, the answer is a null
    // id.
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return {};
    // Only looked up: asking for the id makes no variables in a drawing that has none.
    return tevVarsFindId(db, kTevbVarsRunnelKey, desc(), false);
}

Zkad::ErrorStatus TevbDbVarsRunnel::openAndCast(TevbDbVarsRunnel*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

Zkad::ErrorStatus TevbDbVarsRunnel::openAndCastInTransaction(TevbDbVarsRunnel*& out,
                                                             const ZkDbObjectId& id,
                                                             ZkDb::OpenMode mode, bool openErased) {
    return tevOpenAndCastInTransaction(out, id, mode, openErased);
}

TevbDbVarsRunnel* TevbDbVarsRunnel::openOrCreate(ZkDb::OpenMode mode, ZkDbDatabase* db,
                                                 bool retryForNotify) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return nullptr;
    TevbDatabaseDataRunnel* data = dataOf(db);
    // The cached id saves the lookup by key. When it does not open, the code falls through to that
    // lookup instead of giving up, so a stale id costs one failed open.
    if (data && !data->varsObjectId().isNull()) {
        TevbDbVarsRunnel* vars = nullptr;
        Zkad::ErrorStatus es = openAndCast(vars, data->varsObjectId(), mode);
        if (es == Zkad::eOk) return vars;
        // An object already open for write cannot be opened for read, but it can be opened for
        // notify, which still allows reading. The retry is made only when the caller asked for it
        // and wanted to read; a write request goes on to the lookup.
        if (es == Zkad::eWasOpenedForWrite && mode == ZkDb::kForRead && retryForNotify) {
            es = openAndCast(vars, data->varsObjectId(), ZkDb::kForNotify);
            if (es == Zkad::eOk) return vars;
            tevReportError(es, "TevbDbVarsRunnel::openOrCreate");
        }
    }
    // The last argument is true here and false in findId: this call may make the variables object.
    ZkDbObjectId id = tevVarsFindId(db, kTevbVarsRunnelKey, desc(), true);
    TevbDbVarsRunnel* vars = nullptr;
    if (openAndCast(vars, id, mode) != Zkad::eOk) return nullptr;
    // The id is cached only after it has opened, so a failed open leaves the earlier cache entry
    // alone.
    if (data) data->setVarsObjectId(id);
    return vars;
}

// ---------------------------------------------------------------------------------------------
// Accessors

template <class T> void TevbDbVarsRunnel::store(T& field, const T& value) {
    // The comparison comes before the write check, so setting the value already held does not need
    // the object open for write and does not touch it.
    if (tevSameValue(field, value)) return;
    if (!assertWriteEnabled()) return;
    field = value;
}

bool TevbDbVarsRunnel::isFlag1Set() const {
    return assertReadEnabled() && (flags_ & kFlag1) != 0;
}
bool TevbDbVarsRunnel::isFlag2Set() const {
    return assertReadEnabled() && (flags_ & kFlag2) != 0;
}
void TevbDbVarsRunnel::setFlag1(bool on) {
    // Works out the whole flag word and stores it once, leaving the other bit alone. From flags 1,
    // setFlag2(true) gives 1 | 2 = 3, and setFlag1(false) then gives 3 & ~1 = 2. The cast is
    // needed because the bit operators yield int.
    store(flags_, static_cast<uint16_t>(on ? flags_ | kFlag1 : flags_ & ~kFlag1));
}
void TevbDbVarsRunnel::setFlag2(bool on) {
    store(flags_, static_cast<uint16_t>(on ? flags_ | kFlag2 : flags_ & ~kFlag2));
}
ZkDbObjectId TevbDbVarsRunnel::objectId1() const {
    return assertReadEnabled() ? objectId1_ : ZkDbObjectId();
}
ZkDbObjectId TevbDbVarsRunnel::objectId2() const {
    return assertReadEnabled() ? objectId2_ : ZkDbObjectId();
}
// An id of another drawing is refused (3): its handle, filed here, would name another object.
Zkad::ErrorStatus TevbDbVarsRunnel::setObjectId1(const ZkDbObjectId& id) {
    // The check runs before store, so a refused id leaves the old one in place.
    if (Zkad::ErrorStatus es = tevCheckIdOfDrawing(database(), id); es != Zkad::eOk) return es;
    store(objectId1_, id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbDbVarsRunnel::setObjectId2(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = tevCheckIdOfDrawing(database(), id); es != Zkad::eOk) return es;
    store(objectId2_, id);
    return Zkad::eOk;
}
int TevbDbVarsRunnel::value1() const {
    return assertReadEnabled() ? value1_ : 0;
}
int TevbDbVarsRunnel::value2() const {
    return assertReadEnabled() ? value2_ : 0;
}
int TevbDbVarsRunnel::value3() const {
    return assertReadEnabled() ? value3_ : 0;
}
int TevbDbVarsRunnel::value4() const {
    return assertReadEnabled() ? value4_ : 0;
}

// The values are filed in 16 bits: a wider value would lose its high bits at the next save.
void TevbDbVarsRunnel::setValue1(int value) {
    // Out-of-range input is ignored and the old value stays. Without the test, 65536 would be cast
    // to 0 and stored as if it had been asked for.
    if (value < 0 || value > 0xFFFF) return;
    store(value1_, static_cast<uint16_t>(value));
}
void TevbDbVarsRunnel::setValue3(int value) {
    if (value < 0 || value > 0xFFFF) return;
    store(value3_, static_cast<uint16_t>(value));
}
// Unlike setValue1 and setValue3, this reports a refusal, and the caller picks the lower limit.
// Both callers pass 1, so 0 gives eIndexOutOfRange, while 1 and 65535 are accepted.
Zkad::ErrorStatus TevbDbVarsRunnel::setBoundedValue(uint16_t& field, int value, int lowest) {
    if (value < lowest || value > 0xFFFF) return Zkad::eIndexOutOfRange;
    store(field, static_cast<uint16_t>(value));
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbDbVarsRunnel::setValue2(int value) {
    return setBoundedValue(value2_, value, 1);
}
Zkad::ErrorStatus TevbDbVarsRunnel::setValue4(int value) {
    return setBoundedValue(value4_, value, 1);
}
double TevbDbVarsRunnel::double1() const {
    return assertReadEnabled() ? double1_ : 0.0;
}
double TevbDbVarsRunnel::double2() const {
    return assertReadEnabled() ? double2_ : 0.0;
}
Zkad::ErrorStatus TevbDbVarsRunnel::setNonNegative(double& field, double value) {
    // Zero is allowed; only values below it are refused, with the field unchanged.
    if (value < 0.0) return Zkad::eIndexOutOfRange;
    store(field, value);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbDbVarsRunnel::setDouble1(double value) {
    return setNonNegative(double1_, value);
}
Zkad::ErrorStatus TevbDbVarsRunnel::setDouble2(double value) {
    return setNonNegative(double2_, value);
}

Zkad::ErrorStatus TevbDbVarsRunnel::setDefaults(ZkDbDatabase* db) {
    // The base class sets its defaults first, and its failure leaves this class's fields as they
    // were.
    Zkad::ErrorStatus es = TevDbVars::setDefaults(db);
    if (es != Zkad::eOk) return es;
    TevPreferenceReader reader(db, runnelApp(), "Preferences", 0, 0);
    store(value1_, static_cast<uint16_t>(2));
    store(value2_, static_cast<uint16_t>(1));
    store(value3_, static_cast<uint16_t>(1));
    // Both lengths start out equal, at 48 in an imperial drawing and 1200 otherwise, so the
    // default depends on the drawing's units.
    double length = reader.isImperial() ? 48.0 : 1200.0;
    store(double1_, length);
    store(double2_, length);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

template <class Self, class Io> Zkad::ErrorStatus TevbDbVarsRunnel::walkDwg(Self& self, Io& io) {
    // This order is the stored layout. The third value comes before the second, and sorting them
    // by number would swap the two when existing drawings are read.
    io.hardPointer(self.objectId1_);
    io.hardPointer(self.objectId2_);
    io.uint16(self.flags_);
    // Class version 39 and earlier hold only the ids and flags, so reading on would take bytes
    // that belong to whatever follows. From version 40 on, the values and lengths are there too.
    if (io.above(kLastVersionWithoutValues)) {
        io.uint16(self.value1_);
        io.uint16(self.value3_);
        io.uint16(self.value2_);
        io.uint16(self.value4_);
        io.real(self.double1_);
        io.real(self.double2_);
    }
    return io.status();
}

Zkad::ErrorStatus TevbDbVarsRunnel::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbVars>(this, filer);
}

Zkad::ErrorStatus TevbDbVarsRunnel::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDbVars>(this, desc(), filer);
}

Zkad::ErrorStatus TevbDbVarsRunnel::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Output to a DXF file is refused before anything is written, so no partial object ends up
    // there. Other filer types get the fields.
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    Zkad::ErrorStatus es = TevDbVars::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfOutBegin(filer, desc());
    if (es != Zkad::eOk) return es;
    filer->writeObjectId(340, objectId1_);
    filer->writeObjectId(341, objectId2_);
    filer->writeUInt16(70, flags_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbDbVarsRunnel::dxfInFields(ZkDbDxfFiler* filer) {
    int16_t version = kTevCurrentVersion;
    // For a DXF file only the opening part is read, and no field is changed.
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfInBegin(filer, desc(), &version);
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = TevDbVars::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, desc(), &version);
    if (es != Zkad::eOk) return es;
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 340:
            // A refused id is returned as the status of its group, so the reader learns of it.
            return setObjectId1(item.id);
        case 341:
            return setObjectId2(item.id);
        case 70:
            flags_ = static_cast<uint16_t>(item.integer);
            return Zkad::eOk;
        default:
            // Any other group code marks the end of this class's data.
            return Zkad::eEndOfObject;
        }
    });
}
