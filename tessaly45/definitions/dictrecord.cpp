#include "tessaly45/definitions/dictrecord.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpDictRecord, TevImpDictRecord, &TevbImpDictRecord::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDictRecord, TevDbDictRecord, &TevbDbDictRecord::create)

// ---------------------------------------------------------------------------------------------
// TevbImpDictRecord

ZkRxObject* TevbImpDictRecord::create() {
    return new TevbImpDictRecord;
}

Zkad::ErrorStatus TevbImpDictRecord::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpDictRecord::cast(other);
    if (!src) return Zkad::eInvalidInput;
    return setField(flags_, src->flags_);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpDictRecord::walkDwg(Self& self, Io& io) {
    return io.uint32(self.flags_);
}

Zkad::ErrorStatus TevbImpDictRecord::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(this, TevbImpDictRecord::desc(), filer);
}

Zkad::ErrorStatus TevbImpDictRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevbImpDictRecord::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpDictRecord>(
        this, TevbImpDictRecord::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                if (item.groupCode != 90) return Zkad::eEndOfObject;
                return setField(flags_, static_cast<uint32_t>(item.integer));
            });
        });
}

Zkad::ErrorStatus TevbImpDictRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(this, TevbImpDictRecord::desc(), filer,
                                            [&]() -> Zkad::ErrorStatus {
                                                filer->writeInt32(90, static_cast<int32_t>(flags_));
                                                return filer->filerStatus();
                                            });
}

Zkad::ErrorStatus TevbImpDictRecord::getStartProfileId(int32_t, ZkDbObjectId&) const {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpDictRecord::getProfileId(ZkDbObjectId&) const {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpDictRecord::getEndProfileId(int32_t, ZkDbObjectId&) const {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpDictRecord::getEndProfileId(ZkDbObjectId&) const {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpDictRecord::getDimension(int32_t, double&) const {
    return Zkad::eInvalidInput;
}
Zkad::ErrorStatus TevbImpDictRecord::getConnectorDimension(int32_t, double&) const {
    return Zkad::eInvalidInput;
}
TevbPartCatalogData* TevbImpDictRecord::getPartCatalogData() {
    return nullptr;
}
Zkad::ErrorStatus TevbImpDictRecord::setPartCatalogData(TevbPartCatalogData*) {
    return Zkad::eNotImplementedYet;
}
Zkad::ErrorStatus TevbImpDictRecord::setClassification(uint32_t) {
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpDictRecord::setFlag(bool value) {
    const uint32_t word = value ? (flags_ | 1u) : (flags_ & ~1u);
    return setField(flags_, word);
}

// ---------------------------------------------------------------------------------------------
// TevbDbDictRecord

ZkRxObject* TevbDbDictRecord::create() {
    return new TevbDbDictRecord;
}

TevbDbDictRecord::TevbDbDictRecord() {
    attachImp(new TevbImpDictRecord);
}

TevbDbDictRecord::TevbDbDictRecord(int) {}

TEVB_DEFINE_DB_LEVEL(TevbDbDictRecord, TevDbDictRecord, 30)

Zkad::ErrorStatus TevbDbDictRecord::openAndCast(TevbDbDictRecord*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return tevbOpenAndCast(out, id, mode, openErased);
}

Zkad::ErrorStatus TevbDbDictRecord::openAndCastInTransaction(TevbDbDictRecord*& out,
                                                             const ZkDbObjectId& id,
                                                             ZkDb::OpenMode mode, bool openErased) {
    return tevbOpenAndCastInTransaction(out, id, mode, openErased);
}

using ProfileAt = Zkad::ErrorStatus (TevbImpDictRecord::*)(int32_t, ZkDbObjectId&) const;
using ProfileOf = Zkad::ErrorStatus (TevbImpDictRecord::*)(ZkDbObjectId&) const;

Zkad::ErrorStatus TevbDbDictRecord::getStartProfileId(int32_t c, ZkDbObjectId& out) const {
    return tevbReadImp<TevbImpDictRecord>(this, &TevbImpDictRecord::getStartProfileId, c, out);
}
Zkad::ErrorStatus TevbDbDictRecord::getProfileId(ZkDbObjectId& out) const {
    return tevbReadImp<TevbImpDictRecord>(this, &TevbImpDictRecord::getProfileId, out);
}
Zkad::ErrorStatus TevbDbDictRecord::getEndProfileId(int32_t c, ZkDbObjectId& out) const {
    return tevbReadImp<TevbImpDictRecord>(
        this, static_cast<ProfileAt>(&TevbImpDictRecord::getEndProfileId), c, out);
}
Zkad::ErrorStatus TevbDbDictRecord::getEndProfileId(ZkDbObjectId& out) const {
    return tevbReadImp<TevbImpDictRecord>(
        this, static_cast<ProfileOf>(&TevbImpDictRecord::getEndProfileId), out);
}
Zkad::ErrorStatus TevbDbDictRecord::getDimension(int32_t code, double& out) const {
    return tevbReadImp<TevbImpDictRecord>(this, &TevbImpDictRecord::getDimension, code, out);
}
Zkad::ErrorStatus TevbDbDictRecord::getConnectorDimension(int32_t c, double& out) const {
    return tevbReadImp<TevbImpDictRecord>(this, &TevbImpDictRecord::getDimension, c, out);
}
// Open for read is enough to hand the record out: a change through it still needs the record's
// owner open for write, which every setter of the record checks.
TevbPartCatalogData* TevbDbDictRecord::getPartCatalogData() {
    auto* imp = const_cast<TevbImpDictRecord*>(impForRead<TevbImpDictRecord>());
    return imp ? imp->getPartCatalogData() : nullptr;
}
Zkad::ErrorStatus TevbDbDictRecord::setPartCatalogData(TevbPartCatalogData* data) {
    return tevbWriteImp<TevbImpDictRecord>(this, &TevbImpDictRecord::setPartCatalogData, data);
}
Zkad::ErrorStatus TevbDbDictRecord::setClassification(uint32_t value) {
    return tevbWriteImp<TevbImpDictRecord>(this, &TevbImpDictRecord::setClassification, value);
}
bool TevbDbDictRecord::isFlagSet() const {
    return tevbReadImp<TevbImpDictRecord>(this, &TevbImpDictRecord::isFlagSet);
}
Zkad::ErrorStatus TevbDbDictRecord::setFlag(bool value) {
    return tevbWriteImp<TevbImpDictRecord>(this, &TevbImpDictRecord::setFlag, value);
}
