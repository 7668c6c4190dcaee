/*
 * Splits a named dictionary record in two: the database object answers callers, and its
 * implementation object stores and files the display name and description. The record's own name
 * is kept in neither; getName() asks the owning dictionary for it. For DWG a single templated walk
 * states the field order, while DXF tells the same two texts apart by group codes 3 and 4.
 */
#include "tevbase/dictrecord.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbDictRecord, TevDbObject)
ZK_RX_DEFINE_MEMBERS(TevImpDictRecord, TevImpObj)

Zkad::ErrorStatus TevDbDictRecord::getName(std::string& name) const {
    // A record that has not been filed has no owner, so there is no key to look for.
    if (ownerId().isNull()) return Zkad::eKeyNotFound;
    ZkDbObjectPointer<ZkDbDictionary> dict(ownerId(), ZkDb::kForRead);
    // The dictionary is searched backwards, from id to key. An owner that does not open as a
    // dictionary gives the same answer as one that does not hold this record.
    if (!dict || !dict->nameAt(objectId(), name)) return Zkad::eKeyNotFound;
    return Zkad::eOk;
}

std::string TevDbDictRecord::displayName() const {
    const auto* imp = impForRead<TevImpDictRecord>();
    return imp ? imp->displayName() : std::string();
}

std::string TevDbDictRecord::description() const {
    const auto* imp = impForRead<TevImpDictRecord>();
    return imp ? imp->description() : std::string();
}

Zkad::ErrorStatus TevDbDictRecord::setDisplayName(const std::string& text) {
    // The kind of implementation is tested before write access is asked for, so that a null from
    // impForWrite() below can be reported as not open instead of not applicable.
    if (!TevImpDictRecord::cast(imp())) return Zkad::eNotApplicable;
    auto* imp = impForWrite<TevImpDictRecord>();
    return imp ? imp->setDisplayName(text) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbDictRecord::setDescription(const std::string& text) {
    if (!TevImpDictRecord::cast(imp())) return Zkad::eNotApplicable;
    auto* imp = impForWrite<TevImpDictRecord>();
    return imp ? imp->setDescription(text) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbDictRecord::setObjectDefaults() {
    TevImpObj* data = impForWrite();
    // Having no implementation data to fill is not an error here, unlike in the two setters above:
    // the answer is eOk.
    return data ? data->setObjectDefaults(this) : Zkad::eOk;
}

Zkad::ErrorStatus TevImpDictRecord::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevImpDictRecord::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The texts go through the setters, so they take the same path through setField() as a direct
    // edit, and a failure in the first stops the copy before the second.
    es = setDisplayName(src->displayName_);
    if (es != Zkad::eOk) return es;
    return setDescription(src->description_);
}

// The template on Self lets the same lines serve a const record and one that can be changed. The
// order of the two calls is the stored layout: swapping them would exchange the two texts in
// drawings already saved.
template <class Self, class Io> Zkad::ErrorStatus TevImpDictRecord::walkDwg(Self& self, Io& io) {
    io.text(self.displayName_);
    io.text(self.description_);
    return io.status();
}

Zkad::ErrorStatus TevImpDictRecord::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevImpDictRecord::desc(), filer);
}

Zkad::ErrorStatus TevImpDictRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevImpDictRecord::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpObj>(this, TevImpDictRecord::desc(), filer,
                                     [&](const ZkDbDxfItem& item) {
                                         switch (item.groupCode) {
                                         case 3:
                                             return setDisplayName(item.text);
                                         case 4:
                                             return setDescription(item.text);
                                         default:
                                             // A code that is not one of this level's is answered
                                             // with eEndOfObject instead of being passed over, so
                                             // a new field needs its own case here as well as a
                                             // line in dxfOutFields().
                                             return Zkad::eEndOfObject;
                                         }
                                     });
}

Zkad::ErrorStatus TevImpDictRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevImpDictRecord::desc(), filer,
                                     [&]() -> Zkad::ErrorStatus {
                                         // Both groups are written even when the texts are empty,
                                         // unlike the lines in list(). The codes must match the
                                         // cases in dxfInFields().
                                         filer->writeString(3, displayName_);
                                         filer->writeString(4, description_);
                                         return filer->filerStatus();
                                     });
}

void TevImpDictRecord::list(TevListWriter& out) const {
    TevImpObj::list(out);
    if (!displayName_.empty()) out.item("Display name", displayName_);
    if (!description_.empty()) out.item("Description", description_);
}
