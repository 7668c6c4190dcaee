/*
 * Holds how one piece of a part is cut in cross-section and the ordered list of such records that
 * a style owns. An end profile or end rotation may be left unset, and the getters then answer with
 * the start's value, while filing, copying, auditing and reference collection work on the raw
 * stored fields. Edits to a record pass through setField, and a changed profile id also marks the
 * graphics as modified. The list reads and edits its records through the owner's collection:
 * setters by index create missing records first, and the member lookups fall back to record 0.
 */
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/auditcheck.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevresmgr/strings.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbPartStyleData, TevImpObj, &zkrxCreate<TevbPartStyleData>)

namespace {

// Whether id names a profile definition of db that opens: 0, or why not.
Zkad::ErrorStatus openProfileDefStatus(const ZkDbObjectId& id, ZkDbDatabase* db) {
    // Null and foreign ids are answered before anything is opened, so that audit can report each
    // cause with its own status.
    if (id.isNull()) return Zkad::eNullObjectId;
    if (id.database() != db) return Zkad::eWrongDatabase;
    TevbDbProfileDef* def = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(def, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // Only the status of the open matters. The definition is closed at once, since an object left
    // open for read would block a later open for write.
    def->close();
    return Zkad::eOk;
}

bool opensAsProfileDef(const ZkDbObjectId& id, ZkDbDatabase* db) {
    return openProfileDefStatus(id, db) == Zkad::eOk;
}

} // namespace

TevbPartStyleData::~TevbPartStyleData() = default;

Zkad::ErrorStatus TevbPartStyleData::setProfileId(ZkDbObjectId& field, const ZkDbObjectId& id) {
    // An unchanged id returns before setField and recordGraphicsModified, so setting the same
    // profile twice does not announce a graphics change that never happened.
    if (id == field) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(field, id);
    if (es != Zkad::eOk) return es;
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartStyleData::setStartProfileId(const ZkDbObjectId& id) {
    return setProfileId(startProfileId_, id);
}

const ZkDbObjectId& TevbPartStyleData::getEndProfileId() const {
    // The fallback is worked out on each call and not stored, so an end that follows the start
    // picks up a later change of the start profile by itself.
    return endProfileId_.isNull() ? startProfileId_ : endProfileId_;
}

Zkad::ErrorStatus TevbPartStyleData::setEndProfileId(const ZkDbObjectId& id) {
    return setProfileId(endProfileId_, id);
}

Zkad::ErrorStatus TevbPartStyleData::setStartRotation(double rotation) {
    return setField(startRotation_, rotation);
}

double TevbPartStyleData::getEndRotation() const {
    // The marker is compared with a tolerance, so a stored -100.000000001 still counts as unset.
    // With a start rotation of 0.5 and a stored end of -100 the answer is 0.5; with a stored end
    // of 0 it is 0, because zero is a real rotation here.
    if (tevbToleranceEqual(endRotation_, kTevbPartStyleUnsetRotation, kTevbTolerance))
        return startRotation_;
    return endRotation_;
}

Zkad::ErrorStatus TevbPartStyleData::setEndRotation(double rotation) {
    return setField(endRotation_, rotation);
}

Zkad::ErrorStatus TevbPartStyleData::setDimension(double dimension) {
    return setField(dimension_, dimension);
}

Zkad::ErrorStatus TevbPartStyleData::setConnectorDimension(double dimension) {
    return setField(connectorDimension_, dimension);
}

Zkad::ErrorStatus TevbPartStyleData::setCode(uint16_t code) {
    return setField(code_, code);
}

Zkad::ErrorStatus TevbPartStyleData::setFlagA(bool on) {
    return setField(flagA_, on);
}

Zkad::ErrorStatus TevbPartStyleData::setFlagB(bool on) {
    return setField(flagB_, on);
}

Zkad::ErrorStatus TevbPartStyleData::copyFrom(const ZkRxObject* other) {
    const TevbPartStyleData* src = nullptr;
    // The helper handles the base part and hands back the source as this class through src, which
    // is still null before the call, so the status has to be checked before the first field is
    // read. A field added to the class needs a line here as well as in walkDwg, dxfOutFields and
    // dxfInFields.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    startProfileId_ = src->startProfileId_;
    startRotation_ = src->startRotation_;
    endProfileId_ = src->endProfileId_;
    endRotation_ = src->endRotation_;
    dimension_ = src->dimension_;
    code_ = src->code_;
    flagA_ = src->flagA_;
    flagB_ = src->flagB_;
    connectorDimension_ = src->connectorDimension_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbPartStyleData::walkDwg(Self& self, Io& io) {
    // The order of these calls is the layout of the record in the drawing. Reading and writing
    // share this one walk, so moving a line would misread drawings already saved; a new field goes
    // at the end behind its own version test, as the connector dimension does.
    io.hardPointer(self.startProfileId_);
    io.hardPointer(self.endProfileId_);
    io.real(self.startRotation_);
    io.real(self.endRotation_);
    io.real(self.dimension_);
    io.uint16(self.code_);
    io.flag(self.flagA_);
    io.flag(self.flagB_);
    // Data from before version 31 has no connector dimension: the field stays as it was.
    if (io.above(30)) io.real(self.connectorDimension_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbPartStyleData, TevImpObj)

Zkad::ErrorStatus TevbPartStyleData::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The raw fields are written, not the getters' answers: a null end profile and an end rotation
    // of -100 go out as they are, so an end that follows its start still does so after being read
    // back. Each group code must match its case in dxfInFields.
    return tevbDxfOutLevelUnlessFile<TevImpObj>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        filer->writeObjectId(341, startProfileId_);
        filer->writeObjectId(342, endProfileId_);
        filer->writeDouble(43, startRotation_);
        filer->writeDouble(44, endRotation_);
        filer->writeDouble(40, dimension_);
        filer->writeUInt16(63, code_);
        filer->writeBoolean(64, flagA_);
        filer->writeBoolean(65, flagB_);
        filer->writeDouble(45, connectorDimension_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbPartStyleData::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpObj>(this, desc(), filer, [&](const ZkDbDxfItem& item) {
        // Every group carries its own code, so the order of the groups does not matter, and a
        // field whose group is absent keeps the value it had. Values go in through the setters,
        // whose status is handed back to the group reader.
        switch (item.groupCode) {
        case 40:
            return setDimension(item.real);
        case 43:
            return setStartRotation(item.real);
        case 44:
            return setEndRotation(item.real);
        case 45:
            return setConnectorDimension(item.real);
        case 63:
            // The cast keeps the low 16 bits, so a code of 65535 that arrives as -1 becomes 65535
            // again.
            return setCode(static_cast<uint16_t>(item.integer));
        case 64:
            // Exactly 1 means on; any other number reads as off.
            return setFlagA(item.integer == 1);
        case 65:
            return setFlagB(item.integer == 1);
        case 341:
            return setStartProfileId(item.id);
        case 342:
            return setEndProfileId(item.id);
        default:
            // Answers that the group code is not one of this class's fields.
            return Zkad::eEndOfObject;
        }
    });
}

Zkad::ErrorStatus TevbPartStyleData::audit(TevAuditInfo* info) {
    TevImpObj::audit(info);
    // The number checks need neither an owner nor a drawing, so they come before the early return
    // below and also cover a record that stands alone.
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    checks.finite(startRotation_, 0.0);
    // The default is the marker and not 0: a NaN end rotation becomes -100, and getEndRotation
    // then follows the start again instead of forcing the end to 0.
    checks.finite(endRotation_, kTevbPartStyleUnsetRotation);
    checks.finite(dimension_, 0.0);
    checks.finite(connectorDimension_, 0.0);
    if (checks.repaired() > 0) recordGraphicsModified();
    // Profile ids can be judged only against the drawing the record belongs to, so without an
    // owning object, or without an audit to report to, they are left alone.
    if (!info || !ownerObject()) return Zkad::eOk;
    ZkDbDatabase* db = database();
    // A null id is no broken reference (a record without a profile, or an end that follows the
    // start): it is passed over, so that a second audit finds nothing the first one fixed.
    auto check = [&](ZkDbObjectId& id) {
        if (id.isNull()) return;
        Zkad::ErrorStatus why = openProfileDefStatus(id, db);
        if (why == Zkad::eOk) return;
        tevbAuditClearedId(*this, *info, id,
                           tevLoadString(tevbResourceModule(), kTevbBadProfileDefMessage), why,
                           desc()->name(), true);
    };
    // Each id is checked on its own, so a broken start does not keep a broken end from being
    // reported in the same pass.
    check(startProfileId_);
    check(endProfileId_);
    return Zkad::eOk;
}

void TevbPartStyleData::collectReferences(TevReferenceCollector& ids) const {
    TevImpObj::collectReferences(ids);
    // The stored ids are collected, not the resolved ones, so an end that follows the start adds a
    // null id and not the start's id a second time.
    ids.push_back(startProfileId_);
    ids.push_back(endProfileId_);
}

Zkad::ErrorStatus TevbPartStyleData::validate(bool deep) const {
    Zkad::ErrorStatus es = TevImpObj::validate(deep);
    if (es != Zkad::eOk) return es;
    // The shallow form looks at the id alone and opens nothing, so it can pass an id that the deep
    // form refuses.
    if (!deep) return startProfileId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    if (!ownerObject()) return Zkad::eReferenceInvalid;
    ZkDbDatabase* db = database();
    // A null start id fails here too, because openProfileDefStatus refuses null. The end id gets
    // its own null test below, since null is a legal value for it.
    if (!opensAsProfileDef(startProfileId_, db)) return Zkad::eReferenceInvalid;
    if (!endProfileId_.isNull() && !opensAsProfileDef(endProfileId_, db))
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartStyleData::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Only lengths are scaled: with a factor of 25.4 a dimension of 2 becomes 50.8. Scaling the
    // rotations would also destroy the unset marker, turning -100 into -2540.
    dimension_ *= data.lengthFactor();
    connectorDimension_ *= data.lengthFactor();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The records of a style

int32_t TevbPartStyleList::count() const {
    return records_.count();
}

TevbPartStyleData* TevbPartStyleList::at(int32_t index) {
    return TevbPartStyleData::cast(records_.at(index));
}

const TevbPartStyleData* TevbPartStyleList::at(int32_t index) const {
    return TevbPartStyleData::cast(records_.at(index));
}

const TevbPartStyleData* TevbPartStyleList::atOrFirst(int32_t index) const {
    if (records_.isEmpty() || index < 0) return nullptr;
    // With three records, index 2 gives record 2 and index 5 gives record 0. The empty test above
    // makes sure that record 0 exists.
    return at(index < count() ? index : 0);
}

Zkad::ErrorStatus TevbPartStyleList::append(TevbPartStyleData* record) {
    return tevbAddRecord(owner_, records_, record);
}

Zkad::ErrorStatus TevbPartStyleList::insertAt(int32_t index, TevbPartStyleData* record) {
    return tevbInsertRecord(owner_, records_, index, record);
}

Zkad::ErrorStatus TevbPartStyleList::removeAt(int32_t index) {
    return tevbRemoveRecord(owner_, records_, index);
}

Zkad::ErrorStatus TevbPartStyleList::removeAll() {
    return tevbRemoveAllRecords(owner_, records_);
}

ZkDbObjectId TevbPartStyleList::startProfileIdAt(int32_t index) const {
    const TevbPartStyleData* r = at(index);
    return r ? r->getStartProfileId() : ZkDbObjectId();
}

ZkDbObjectId TevbPartStyleList::endProfileIdAt(int32_t index) const {
    const TevbPartStyleData* r = at(index);
    // Goes through the resolving getter, so a record whose end profile is unset answers with its
    // start profile; the null id comes back only when the record is missing or both ids are null.
    return r ? r->getEndProfileId() : ZkDbObjectId();
}

double TevbPartStyleList::startRotationAt(int32_t index) const {
    const TevbPartStyleData* r = at(index);
    return r ? r->getStartRotation() : 0.0;
}

double TevbPartStyleList::endRotationAt(int32_t index) const {
    const TevbPartStyleData* r = at(index);
    return r ? r->getEndRotation() : 0.0;
}

double TevbPartStyleList::dimensionAt(int32_t index) const {
    const TevbPartStyleData* r = at(index);
    return r ? r->getDimension() : 0.0;
}

TevbPartStyleData* TevbPartStyleList::growTo(int32_t index) {
    if (index < 0) return nullptr;
    // With one record and index 3, three records are appended and the last of them is returned.
    // The new ones have no start profile, so they fail even the shallow validate until one is set.
    while (records_.count() <= index) {
        // An empty record: null profiles, start rotation 0, the end one following it.
        if (append(new TevbPartStyleData) != Zkad::eOk) return nullptr;
    }
    return at(index);
}

Zkad::ErrorStatus TevbPartStyleList::setStartProfileIdAt(const ZkDbObjectId& id, int32_t index) {
    // The list grows before the value is stored, so the added records remain even if the setter
    // then fails.
    TevbPartStyleData* r = growTo(index);
    return r ? r->setStartProfileId(id) : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbPartStyleList::setEndProfileIdAt(const ZkDbObjectId& id, int32_t index) {
    TevbPartStyleData* r = growTo(index);
    return r ? r->setEndProfileId(id) : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbPartStyleList::setStartRotationAt(double value, int32_t index) {
    TevbPartStyleData* r = growTo(index);
    return r ? r->setStartRotation(value) : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbPartStyleList::setEndRotationAt(double value, int32_t index) {
    TevbPartStyleData* r = growTo(index);
    return r ? r->setEndRotation(value) : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbPartStyleList::setDimensionAt(double value, int32_t index) {
    TevbPartStyleData* r = growTo(index);
    return r ? r->setDimension(value) : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbPartStyleList::memberStartProfileId(int32_t index, ZkDbObjectId& out) const {
    // Unlike startProfileIdAt, an index past the end is not a miss: with two records, index 7
    // yields record 0's start profile here and the null id there.
    const TevbPartStyleData* r = atOrFirst(index);
    // Without a record the call returns before out is written, so the caller's value stays.
    if (!r) return Zkad::eInvalidInput;
    out = r->getStartProfileId();
    return out.isNull() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus TevbPartStyleList::memberEndProfileId(int32_t index, ZkDbObjectId& out) const {
    const TevbPartStyleData* r = atOrFirst(index);
    if (!r) return Zkad::eInvalidInput;
    out = r->getEndProfileId();
    // Since the getter falls back to the start profile, this fails for a found record only when
    // both of its ids are null.
    return out.isNull() ? Zkad::eInvalidInput : Zkad::eOk;
}
