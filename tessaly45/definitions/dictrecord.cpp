/*
 * Stores one flag word for a style or definition and gives the plain answers to queries that a
 * bare record cannot fill, such as profiles, dimensions and part data. The word is copied and
 * filed by the level methods, and isFlagSet and setFlag work on its lowest bit alone. The database
 * class reaches the implementation through its open state, and tevbStyleDisplayName opens such a
 * record briefly to build a listing line.
 */
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/impobj.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpDictRecord, TevImpDictRecord, &zkrxCreate<TevbImpDictRecord>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDictRecord, TevDbDictRecord, &TevbDbDictRecord::create)

// ---------------------------------------------------------------------------------------------
// TevbImpDictRecord

Zkad::ErrorStatus TevbImpDictRecord::copyFrom(const ZkRxObject* other) {
    const TevbImpDictRecord* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    return setField(flags_, src->flags_);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpDictRecord::walkDwg(Self& self, Io& io) {
    // The same walk reads and writes, so the flag word is the whole content of this level in both
    // directions.
    return io.uint32(self.flags_);
}

TEVB_DEFINE_FILED_LEVEL(TevbImpDictRecord, TevImpDictRecord)

Zkad::ErrorStatus TevbImpDictRecord::dxfInGroup(const ZkDbDxfItem& item) {
    if (item.groupCode != 90) return Zkad::eEndOfObject;
    // The word is written as a signed number, so one with its top bit set appears negative in the
    // file. The cast brings it back unchanged: 0x80000000 goes out as -2147483648 and returns as
    // 0x80000000.
    return setField(flags_, static_cast<uint32_t>(item.integer));
}

Zkad::ErrorStatus TevbImpDictRecord::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeInt32(90, static_cast<int32_t>(flags_));
    return filer->filerStatus();
}

// A plain record has no profiles and no dimensions. This query and those after it refuse with
// eInvalidInput and leave the out argument as it was.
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
    // The pointer is not taken over here, so after this answer the caller still owns the record it
    // passed.
    return Zkad::eNotImplementedYet;
}
Zkad::ErrorStatus TevbImpDictRecord::setClassification(uint32_t) {
    return Zkad::eOk;
}

bool TevbImpDictRecord::isFlagSet() const {
    return (flags_ & 1u) != 0;
}

Zkad::ErrorStatus TevbImpDictRecord::setFlag(bool value) {
    // Changes bit 0 and keeps the other bits: a word of 6 becomes 7 when set, and 7 becomes 6 when
    // cleared.
    const uint32_t word = value ? (flags_ | 1u) : (flags_ & ~1u);
    return setField(flags_, word);
}

// ---------------------------------------------------------------------------------------------
// TevbDbDictRecord

// The forwarders of the record's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/dictrecord.ops"
#define TEV_OPS_DB TevbDbDictRecord
#define TEV_OPS_IMP TevbImpDictRecord
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbDictRecord::getConnectorDimension(int32_t connector, double& out) const {
    const TevbImpDictRecord* imp = getImpForRead();
    if (!imp) return tevNotOpenAnswer<Zkad::ErrorStatus>();
    return imp->getDimension(connector, out);
}
// Open for read is enough to hand the record out: a change through it still needs the record's
// owner open for write, which every setter of the record checks.
TevbPartCatalogData* TevbDbDictRecord::getPartCatalogData() {
    auto* imp = const_cast<TevbImpDictRecord*>(getImpForRead());
    // Null has two meanings here: the object could not be read, or its record keeps no part data.
    return imp ? imp->getPartCatalogData() : nullptr;
}

void tevbStyleDisplayName(TevListWriter& list, const ZkDbObjectId& id, const std::string& label) {
    TevbDbDictRecord* record = nullptr;
    if (TevbDbDictRecord::openAndCast(record, id, ZkDb::kForRead) != Zkad::eOk) return;
    std::string name = record->displayName();
    if (name.empty()) record->getName(name);
    const std::string description = record->description();
    // The texts are copied into local strings before the close, because the record must not be
    // used after it.
    record->close();
    const std::string text = description.empty() ? name : name + " (" + description + ")";
    list.item(label.empty() ? tevbText(kTevbStyleLabel) : label, text);
}
