/*
 * Finds, fills and renames a named record dictionary held in a drawing's named-object dictionary.
 * The object stores the drawing, the dictionary's name, the record class and a flag, but no id and
 * no open pointer, so the calls on entries look the dictionary up afresh through dictionaryId().
 * Lookups and rename() leave a missing dictionary missing, while add() makes it. getDefaultId()
 * combines getAt() and add() to supply the standard record.
 */
#include "tevbase/dict.h"

#include "tevbase/dictrecord.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

ZK_RX_DEFINE_MEMBERS(TevDict, ZkRxObject)

TevDict::TevDict(ZkDbDatabase* db, std::string dictionaryName, ZkRxClass* recordClass,
                 bool keepsDefaultEntry)
    : db_(db), name_(std::move(dictionaryName)), recordClass_(recordClass),
      keepsDefault_(keepsDefaultEntry) {}

TevDict::TevDict(const ZkDbObject* obj, std::string dictionaryName, ZkRxClass* recordClass,
                 bool keepsDefaultEntry)
    : TevDict(obj ? obj->database() : nullptr, std::move(dictionaryName), recordClass,
              keepsDefaultEntry) {}

TevDict::~TevDict() = default;

const char* TevDict::standardName() {
    return "Standard";
}

bool TevDict::isUsable() const {
    if (!db_) return false;
    ZkDbObjectPointer<ZkDbDictionary> nod(db_->namedObjectsDictionaryId(), ZkDb::kForRead);
    return static_cast<bool>(nod);
}

ZkDbObjectId TevDict::dictionaryId(bool create) const {
    if (!db_) return {};
    ZkDbObjectId id;
    {
        // This pointer ends with its block, before the same dictionary is opened for write below.
        // A dictionary that already exists is therefore found without a write open, even with
        // create set.
        ZkDbObjectPointer<ZkDbDictionary> nod(db_->namedObjectsDictionaryId(), ZkDb::kForRead);
        if (!nod) return {};
        if (nod->getAt(name_, id) == Zkad::eOk || !create) return id;
    }
    ZkDbObjectPointer<ZkDbDictionary> nod(db_->namedObjectsDictionaryId(), ZkDb::kForWrite);
    if (!nod) return {};
    auto* dict = new ZkDbDictionary;
    // A refused dictionary still belongs to this method and is deleted; an accepted one belongs to
    // the drawing and only has to be closed.
    if (nod->setAt(name_, dict, id) != Zkad::eOk) {
        delete dict;
        return {};
    }
    dict->close();
    return id;
}

Zkad::ErrorStatus TevDict::getAt(const std::string& name, ZkDbObjectId& id) const {
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionaryId(), ZkDb::kForRead);
    // A missing dictionary and a missing name both fail here, so getDefaultId() needs no separate
    // case for a drawing that has no such dictionary yet.
    if (!dict) return Zkad::eKeyNotFound;
    return dict->getAt(name, id);
}

bool TevDict::has(const std::string& name) const {
    ZkDbObjectId id;
    return getAt(name, id) == Zkad::eOk;
}

Zkad::ErrorStatus TevDict::add(const std::string& name, TevDbDictRecord* record, ZkDbObjectId& id,
                               std::string* actualName) {
    if (!record) return Zkad::eNullObjectPointer;
    // A null record class turns this check off. It comes before dictionaryId(true), so a record of
    // the wrong class does not cause an empty dictionary to be made.
    if (recordClass_ && !record->isKindOf(recordClass_)) return Zkad::eWrongObjectType;
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionaryId(true), ZkDb::kForWrite);
    if (!dict) return Zkad::eNoDatabase;
    // On failure the record remains the caller's to delete, as getDefaultId() does.
    return dict->setAt(name, record, id, actualName);
}

std::vector<ZkDbObjectId> TevDict::entryIds() const {
    std::vector<ZkDbObjectId> ids;
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionaryId(), ZkDb::kForRead);
    if (!dict) return ids;
    for (const auto& e : dict->entries())
        ids.push_back(e.id);
    return ids;
}

std::vector<std::string> TevDict::names() const {
    std::vector<std::string> out;
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionaryId(), ZkDb::kForRead);
    if (!dict) return out;
    for (const auto& e : dict->entries())
        out.push_back(e.name);
    return out;
}

Zkad::ErrorStatus TevDict::rename(const std::string& oldName, const std::string& newName) {
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionaryId(), ZkDb::kForWrite);
    if (!dict) return Zkad::eKeyNotFound;
    return dict->setName(oldName, newName);
}

ZkDbObjectId TevDict::getDefaultId() {
    if (!isUsable()) return {};
    ZkDbObjectId id;
    if (getAt(standardName(), id) == Zkad::eOk || !keepsDefault_) return id;
    ZkRxObject* made = recordClass_ ? recordClass_->create() : nullptr;
    TevDbDictRecord* record = TevDbDictRecord::cast(made);
    // Covers a missing record class, a class that makes nothing and one that makes some other kind
    // of object. Deleting a null pointer does nothing, so the three need no telling apart.
    if (!record) {
        delete made;
        return {};
    }
    if (add(standardName(), record, id) != Zkad::eOk) {
        delete record;
        return {};
    }
    // The defaults are set once the record is filed, while it is still open for write from add().
    // close() has to come last, because setObjectDefaults() asks for the implementation for write.
    record->setDatabaseDefaults(db_);
    record->setObjectDefaults();
    record->close();
    return id;
}
