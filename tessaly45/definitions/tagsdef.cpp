/*
 * Stores tags definitions, dictionary records that own an ordered list of tag references, and
 * takes them through copying, DWG and DXF filing and audit. TevbImpTagsDef runs its base record's
 * level first and then hands the work to one named collection, while each reference files its own
 * texts, scale, vector and flag word. TevbDbTagsDef gets the implementation object and forwards to
 * it. A field added to a reference has to be handled in copyFrom, walkDwg and both DXF methods, or
 * it is lost on one of those paths.
 */
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/strings.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbTagReference, TevImpObj, &zkrxCreate<TevbTagReference>)
TEV_RX_DEFINE_FILED(TevbImpTagsDef, TevImpDictRecord, &zkrxCreate<TevbImpTagsDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbTagsDef, TevDbDictRecord, &TevbDbTagsDef::create)
TEVB_DEFINE_DICT(TevbDictTagsDef, "TEVB_TAGSDEFS", TevbDbTagsDef, false)

// ---------------------------------------------------------------------------------------------
// TevbTagReference

Zkad::ErrorStatus TevbTagReference::setFlag(int bit, bool on) {
    // Only the one bit changes, and the rest of the word stays as it was. With flags_ at 5 (bits 0
    // and 2), switching bit 1 on gives 5 | 2 = 7, and switching bit 2 off gives 5 & ~4 = 1.
    const int32_t word = on ? (flags_ | (1 << bit)) : (flags_ & ~(1 << bit));
    return setField(flags_, word);
}

Zkad::ErrorStatus TevbTagReference::copyFrom(const ZkRxObject* other) {
    // The base-level copy fills src, so src may be read only after that call has answered eOk.
    const TevbTagReference* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (int i = 0; i < 4; ++i)
        texts_[i] = src->texts_[i];
    scale_ = src->scale_;
    vector_ = src->vector_;
    flags_ = src->flags_;
    return Zkad::eOk;
}

// One body serves reading and writing, with Io deciding the direction, so the order of these calls
// is the stored layout. Swapping two of them would misread drawings already saved.
template <class Self, class Io> Zkad::ErrorStatus TevbTagReference::walkDwg(Self& self, Io& io) {
    for (auto& text : self.texts_)
        io.text(text);
    io.scale3d(self.scale_);
    io.vector2d(self.vector_);
    io.uint32As(self.flags_);
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbTagReference, TevImpObj)

// The items are stored as they come, without the setters' change checks.
Zkad::ErrorStatus TevbTagReference::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 1:
    case 2:
    case 3:
    case 4:
        // Group codes 1 to 4 map to array slots 0 to 3, so code 3 fills texts_[2]; dxfOutGroups
        // writes with the same shift.
        texts_[item.groupCode - 1] = item.text;
        return Zkad::eOk;
    case 10:
        scale_ = ZkGeScale3d(item.point.x, item.point.y, item.point.z);
        return Zkad::eOk;
    case 11:
        vector_ = ZkGeVector2d(item.point.x, item.point.y);
        return Zkad::eOk;
    case 90:
        flags_ = static_cast<int32_t>(item.integer);
        return Zkad::eOk;
    default:
        // A group code this level doesn't know is handed back as eEndOfObject instead of being
        // skipped silently.
        return Zkad::eEndOfObject;
    }
}

Zkad::ErrorStatus TevbTagReference::dxfOutGroups(ZkDbDxfFiler* filer) const {
    for (int i = 0; i < 4; ++i)
        filer->writeString(i + 1, texts_[i]);
    filer->writeScale3d(10, scale_);
    filer->writeVector2d(11, vector_);
    filer->writeInt32(90, flags_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbTagReference::audit(TevAuditInfo* info) {
    TevImpObj::audit(info);
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // Only the scale and the vector hold floating-point numbers, so the texts and the flag word
    // need no such check.
    checks.finite(scale_, ZkGeScale3d{});
    checks.finite(vector_, ZkGeVector2d{});
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpTagsDef

TevbImpTagsDef::TevbImpTagsDef() : references_("TEVB_TAG_REFERENCES") {
    references_.setOwner(this);
}

Zkad::ErrorStatus TevbImpTagsDef::copyFrom(const ZkRxObject* other) {
    const TevbImpTagsDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return references_.copyFrom(src->references_);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpTagsDef::walkDwg(Self& self, Io& io) {
    return io.fields(self.references_);
}

TEVB_DEFINE_DWG_LEVEL(TevbImpTagsDef, TevImpDictRecord)

Zkad::ErrorStatus TevbImpTagsDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpDictRecord>(this, TevbImpTagsDef::desc(), filer,
                                            [&](const ZkDbDxfItem& item) {
                                                if (!references_.isStartItem(item))
                                                    return Zkad::eEndOfObject;
                                                // The group that opens the collection has already
                                                // been taken from the filer by the time it is
                                                // recognised here. Pushing it back lets the
                                                // collection's own reader begin at its start item;
                                                // without that it would begin one group late.
                                                filer->pushBackItem();
                                                return references_.dxfInFields(filer);
                                            });
}

Zkad::ErrorStatus TevbImpTagsDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(
        this, TevbImpTagsDef::desc(), filer,
        [&]() -> Zkad::ErrorStatus { return references_.dxfOutFields(filer); });
}

Zkad::ErrorStatus TevbImpTagsDef::audit(TevAuditInfo* info) {
    TevImpDictRecord::audit(info);
    // The references are audited only when the definition has an owner object; a free-standing
    // definition gets its base level's audit alone.
    if (ownerObject()) references_.audit(info);
    return Zkad::eOk;
}

void TevbImpTagsDef::collectReferences(TevReferenceCollector& ids) const {
    TevImpDictRecord::collectReferences(ids);
    references_.collectReferences(ids);
}

int32_t TevbImpTagsDef::getTagReferenceCount() const {
    return references_.count();
}

TevbTagReference* TevbImpTagsDef::getTagReferenceAt(int32_t index) const {
    return TevbTagReference::cast(references_.at(index));
}

Zkad::ErrorStatus TevbImpTagsDef::addTagReference(TevbTagReference* reference) {
    return tevbAddRecord(*this, references_, reference);
}

Zkad::ErrorStatus TevbImpTagsDef::removeTagReferenceAt(int32_t index) {
    // The range is checked before the helper is called, so a bad index leaves the list untouched.
    // With three references, 0 to 2 pass, while -1 and 3 answer eInvalidIndex.
    if (index < 0 || index >= references_.count()) return Zkad::eInvalidIndex;
    return tevbRemoveRecord(*this, references_, index);
}

Zkad::ErrorStatus TevbImpTagsDef::removeAllTagReferences() {
    return tevbRemoveAllRecords(*this, references_);
}

// ---------------------------------------------------------------------------------------------
// TevbDbTagsDef

// The forwarders of the definition's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/tagsdef.ops"
#define TEV_OPS_DB TevbDbTagsDef
#define TEV_OPS_IMP TevbImpTagsDef
#include "tevbase/opsforward.inc"

// Goes through getImpForWrite because the caller gets a reference it may change. Null can mean
// either that the definition could not be had for writing or that the index yields no tag
// reference.
TevbTagReference* TevbDbTagsDef::getTagReferenceForWrite(int32_t index) {
    TevbImpTagsDef* imp = getImpForWrite();
    return imp ? imp->getTagReferenceAt(index) : nullptr;
}
Zkad::ErrorStatus TevbDbTagsDef::addTagReference(TevbTagReference* reference) {
    // Checked before the implementation is asked for, so a null reference never causes write
    // access to the definition.
    if (!reference) return Zkad::eNullObjectPointer;
    TevbImpTagsDef* imp = getImpForWrite();
    if (!imp) return tevNotOpenAnswer<Zkad::ErrorStatus>();
    return imp->addTagReference(reference);
}
