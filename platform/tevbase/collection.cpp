/*
 * Keeps an ordered list of records of mixed classes, which it owns, and files it to DWG and DXF.
 * Each record is filed behind its runtime class name; reading looks that name up in the class
 * dictionary, creates an empty record, appends it and lets it read its own fields. Records answer
 * the same owner object as the collection's owner, and at() renews this on each access. The free
 * functions at the end file single embedded records and plain lists, where a list is replaced only
 * after its last value has been read.
 */
#include "tevbase/collection.h"

#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

namespace {

constexpr int kMarkerGroup = 102;
const char kEndMarker[] = "}";

// A new record of the class named, or null when no filed class of that name can make one.
TevImpObj* makeRecord(const std::string& className) {
    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(className));
    ZkRxObject* made = cls ? cls->create() : nullptr;
    // An object that is not a TevImpObj casts to null; nothing else holds it, so it is deleted
    // here.
    TevImpObj* record = TevImpObj::cast(made);
    if (!record) delete made;
    return record;
}

bool validIndex(int32_t index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

} // namespace

TevNamedCollection::TevNamedCollection(std::string name) : name_(std::move(name)) {}

TevNamedCollection::~TevNamedCollection() = default;

// Gives the record the owner of owner_, not owner_ itself, so an embedded record names the same
// owner as the object that contains it. It changes the record and not the collection, which lets
// the const at() call it too.
void TevNamedCollection::adopt(TevImpObj* record) const {
    if (record) record->setOwnerObject(owner_ ? owner_->ownerObject() : nullptr);
}

TevImpObj* TevNamedCollection::at(int32_t index) {
    if (!validIndex(index, items_.size())) return nullptr;
    // Set again on each access, because the container may have been given another owner since the
    // record was appended.
    adopt(items_[index].get());
    return items_[index].get();
}

const TevImpObj* TevNamedCollection::at(int32_t index) const {
    if (!validIndex(index, items_.size())) return nullptr;
    adopt(items_[index].get());
    return items_[index].get();
}

// The collection owns the record from here on and deletes it; the caller must not. A null record
// is refused, so the loops over items_ need no null test.
Zkad::ErrorStatus TevNamedCollection::append(TevImpObj* record) {
    if (!record) return Zkad::eNullObjectPointer;
    adopt(record);
    items_.emplace_back(record);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevNamedCollection::insertAt(int32_t index, TevImpObj* record) {
    if (!record) return Zkad::eNullObjectPointer;
    // An index equal to the size is valid here and appends: with 3 records, 3 is accepted and 4 is
    // not. On an error the record still belongs to the caller.
    if (index < 0 || static_cast<size_t>(index) > items_.size()) return Zkad::eInvalidIndex;
    adopt(record);
    items_.emplace(items_.begin() + index, record);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevNamedCollection::removeAt(int32_t index) {
    if (!validIndex(index, items_.size())) return Zkad::eInvalidIndex;
    items_.erase(items_.begin() + index);
    return Zkad::eOk;
}

// Unlike removeAt, which deletes the record, this hands it to the caller, who must delete it. The
// slot is released before the erase, so the erase destroys an empty pointer, and the record leaves
// without an owner.
TevImpObj* TevNamedCollection::detachAt(int32_t index) {
    if (!validIndex(index, items_.size())) return nullptr;
    TevImpObj* record = items_[index].release();
    items_.erase(items_.begin() + index);
    record->setOwnerObject(nullptr);
    return record;
}

Zkad::ErrorStatus TevNamedCollection::removeAll() {
    items_.clear();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevNamedCollection::copyFrom(const TevNamedCollection& other) {
    // Without this test the clear below would empty the source as well.
    if (&other == this) return Zkad::eOk;
    items_.clear();
    for (const auto& src : other.items_) {
        // Creating the copy from the source's runtime class keeps its derived type; a class that
        // cannot create objects ends the copy with eInvalidInput.
        ZkRxObject* made = src->isA() ? src->isA()->create() : nullptr;
        TevImpObj* copy = TevImpObj::cast(made);
        if (!copy) {
            delete made;
            return Zkad::eInvalidInput;
        }
        // Appended before its fields are copied, so that it has its owner while copying and is
        // already owned by the collection if the copy fails.
        append(copy);
        Zkad::ErrorStatus es = copy->copyFrom(src.get());
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

// Layout: the count, then for each record its class name and its fields. Two records give 2, name,
// fields, name, fields; dwgInFields must read in the same order.
Zkad::ErrorStatus TevNamedCollection::dwgOutFields(ZkDbDwgFiler* filer) const {
    filer->writeInt32(count());
    for (const auto& record : items_) {
        filer->writeString(record->isA() ? record->isA()->name() : std::string());
        Zkad::ErrorStatus es = record->dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus TevNamedCollection::dwgInFields(ZkDbDwgFiler* filer) {
    int32_t n = 0;
    Zkad::ErrorStatus es = filer->readInt32(&n);
    if (es != Zkad::eOk) return es;
    if (n < 0) {
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    // The old records go only once a valid count has been read; a failure further on leaves the
    // records read up to then.
    items_.clear();
    for (int32_t i = 0; i < n; ++i) {
        std::string className;
        es = filer->readString(&className);
        if (es != Zkad::eOk) return es;
        TevImpObj* record = makeRecord(className);
        // No length is filed with a record, so one of an unknown class cannot be skipped and
        // reading has to stop here.
        if (!record) return Zkad::eMakeMeProxy;
        append(record);
        es = record->dwgInFields(filer);
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

// For a collection named "Items" the start item is group 102 with the text "{Items". dxfInFields
// reads this item itself, so a caller that tests for it must leave it to be read again.
bool TevNamedCollection::isStartItem(const ZkDbDxfItem& item) const {
    return item.groupCode == kMarkerGroup && item.text == "{" + name_;
}

// DXF carries no count: the list runs from the start item to a closing "}", and both markers and
// the class names use group 102.
Zkad::ErrorStatus TevNamedCollection::dxfOutFields(ZkDbDxfFiler* filer) const {
    filer->writeString(kMarkerGroup, "{" + name_);
    for (const auto& record : items_) {
        filer->writeString(kMarkerGroup, record->isA() ? record->isA()->name() : std::string());
        Zkad::ErrorStatus es = record->dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
    }
    filer->writeString(kMarkerGroup, kEndMarker);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevNamedCollection::dxfInFields(ZkDbDxfFiler* filer) {
    ZkDbDxfItem item;
    if (filer->readItem(&item) != Zkad::eOk || !isStartItem(item)) return Zkad::eBadDxfSequence;
    items_.clear();
    for (;;) {
        // Each record must consume exactly its own items, since the next one has to be a class
        // name or the end marker.
        if (filer->readItem(&item) != Zkad::eOk || item.groupCode != kMarkerGroup)
            return Zkad::eBadDxfSequence;
        if (item.text == kEndMarker) return filer->filerStatus();
        TevImpObj* record = makeRecord(item.text);
        if (!record) return Zkad::eBadDxfSequence;
        append(record);
        Zkad::ErrorStatus es = record->dxfInFields(filer);
        if (es != Zkad::eOk) return es;
    }
}

// A record's failure does not stop the audit: the records after it hold problems of their own,
// which are to be reported (and repaired) in the same pass.
Zkad::ErrorStatus TevNamedCollection::audit(TevAuditInfo* info) {
    // Holds the first failure; later ones do not replace it.
    Zkad::ErrorStatus first = Zkad::eOk;
    for (int32_t i = 0; i < count(); ++i) {
        Zkad::ErrorStatus es = at(i)->audit(info);
        if (first == Zkad::eOk) first = es;
    }
    return first;
}

// Stops at the first failure, unlike audit. These passes go through at() rather than items_, so
// each record has its current owner when it is called.
Zkad::ErrorStatus TevNamedCollection::validate(bool deep) const {
    for (int32_t i = 0; i < count(); ++i) {
        Zkad::ErrorStatus es = at(i)->validate(deep);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevNamedCollection::convertUnits(const TevScaleData& data) {
    for (int32_t i = 0; i < count(); ++i) {
        Zkad::ErrorStatus es = at(i)->convertUnits(data);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

void TevNamedCollection::collectReferences(TevReferenceCollector& ids) const {
    for (int32_t i = 0; i < count(); ++i)
        at(i)->collectReferences(ids);
}

// The rule of adopt() for a record its container holds directly, outside a collection.
void tevAdoptEmbedded(const TevImpObj* container, TevImpObj* record) {
    if (record) record->setOwnerObject(container ? container->ownerObject() : nullptr);
}

Zkad::ErrorStatus tevDwgOutEmbedded(ZkDbDwgFiler* filer, const TevImpObj& record) {
    Zkad::ErrorStatus es = tevDwgOutVersion(filer);
    if (es != Zkad::eOk) return es;
    return record.dwgOutFields(filer);
}

Zkad::ErrorStatus tevDwgInEmbedded(ZkDbDwgFiler* filer, TevImpObj& record) {
    // The version is read to bring the filer to the record's fields; its value is not passed on to
    // the record.
    int16_t version = 0;
    Zkad::ErrorStatus es = tevDwgInVersion(filer, &version);
    if (es != Zkad::eOk) return es;
    return record.dwgInFields(filer);
}

// The count goes first: {5, 7} is written as 2, 5, 7, and an empty list as a single 0.
Zkad::ErrorStatus tevDwgOutInt32List(ZkDbDwgFiler* filer, const std::vector<int32_t>& values) {
    filer->writeInt32(static_cast<int32_t>(values.size()));
    for (int32_t v : values)
        filer->writeInt32(v);
    return filer->filerStatus();
}

namespace {

Zkad::ErrorStatus readCount(ZkDbDwgFiler* filer, int32_t& n) {
    Zkad::ErrorStatus es = filer->readInt32(&n);
    if (es != Zkad::eOk) return es;
    // Zero is a valid, empty list. A negative count also marks the filer as failed, so later
    // status checks see it.
    if (n < 0) {
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevDwgInInt32List(ZkDbDwgFiler* filer, std::vector<int32_t>& values) {
    int32_t n = 0;
    Zkad::ErrorStatus es = readCount(filer, n);
    if (es != Zkad::eOk) return es;
    // Values gather in a local list, so a failed read leaves the caller's list as it was. It grows
    // value by value instead of being sized from n, so a count larger than the data ends at the
    // first failed read.
    std::vector<int32_t> read;
    for (int32_t i = 0; i < n; ++i) {
        int32_t v = 0;
        es = filer->readInt32(&v);
        if (es != Zkad::eOk) return es;
        read.push_back(v);
    }
    values.swap(read);
    return filer->filerStatus();
}

// The kind selects the filer call for the whole list and is not written itself, so tevDwgInIdList
// must be given the same kind.
Zkad::ErrorStatus tevDwgOutIdList(ZkDbDwgFiler* filer, const std::vector<ZkDbObjectId>& ids,
                                  TevIdKind kind) {
    filer->writeInt32(static_cast<int32_t>(ids.size()));
    for (const ZkDbObjectId& id : ids) {
        switch (kind) {
        case TevIdKind::HardPointer:
            filer->writeHardPointerId(id);
            break;
        case TevIdKind::SoftPointer:
            filer->writeSoftPointerId(id);
            break;
        case TevIdKind::HardOwnership:
            filer->writeHardOwnershipId(id);
            break;
        case TevIdKind::SoftOwnership:
            filer->writeSoftOwnershipId(id);
            break;
        }
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDwgInIdList(ZkDbDwgFiler* filer, std::vector<ZkDbObjectId>& ids,
                                 TevIdKind kind) {
    int32_t n = 0;
    Zkad::ErrorStatus es = readCount(filer, n);
    if (es != Zkad::eOk) return es;
    std::vector<ZkDbObjectId> read;
    for (int32_t i = 0; i < n; ++i) {
        ZkDbObjectId id;
        switch (kind) {
        case TevIdKind::HardPointer:
            es = filer->readHardPointerId(&id);
            break;
        case TevIdKind::SoftPointer:
            es = filer->readSoftPointerId(&id);
            break;
        case TevIdKind::HardOwnership:
            es = filer->readHardOwnershipId(&id);
            break;
        case TevIdKind::SoftOwnership:
            es = filer->readSoftOwnershipId(&id);
            break;
        }
        if (es != Zkad::eOk) return es;
        read.push_back(id);
    }
    // Reached only when all n ids were read; before this, ids still holds its old content.
    ids.swap(read);
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDwgOutDoubleList(ZkDbDwgFiler* filer, const std::vector<double>& values) {
    filer->writeInt32(static_cast<int32_t>(values.size()));
    for (double v : values)
        filer->writeDouble(v);
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDwgInDoubleList(ZkDbDwgFiler* filer, std::vector<double>& values) {
    int32_t n = 0;
    Zkad::ErrorStatus es = readCount(filer, n);
    if (es != Zkad::eOk) return es;
    // Same scheme as the integer list: filled locally, then swapped in.
    std::vector<double> read;
    for (int32_t i = 0; i < n; ++i) {
        double v = 0.0;
        es = filer->readDouble(&v);
        if (es != Zkad::eOk) return es;
        read.push_back(v);
    }
    values.swap(read);
    return filer->filerStatus();
}
