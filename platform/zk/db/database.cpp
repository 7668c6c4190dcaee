#include "zk/db/database.h"

#include "zk/db/dictionary.h"
#include "zk/db/readrecorder.h"
#include "zk/db/referenceindex.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/db/transaction.h"
#include "zk/db/xdictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/event.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <unordered_map>

ZK_RX_DEFINE_MEMBERS(ZkDbObject, ZkRxObject)
ZK_RX_DEFINE_MEMBERS(ZkDbDatabase, ZkRxObject)
ZK_RX_DEFINE_MEMBERS(ZkDbDatabaseReactor, ZkRxObject)

const ZkDbObjectId ZkDbObjectId::kNull;

bool ZkDbObjectId::isValid() const {
    return db_ && db_->hasHandle(handle_) && !db_->objectAt(handle_)->isErased();
}

bool ZkDbObjectId::isErased() const {
    return db_ && db_->hasHandle(handle_) && db_->objectAt(handle_)->isErased();
}

std::string ZkDbObjectId::asString() const {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%" PRIX64, handle_);
    return buf;
}

// ---------------------------------------------------------------------------------------------
// Objects

ZkDbObject::ZkDbObject() = default;
ZkDbObject::~ZkDbObject() = default;

Zkad::ErrorStatus ZkDbObject::setOwnerId(const ZkDbObjectId& owner) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const uint64_t old = ownerId_.handle();
    ownerId_ = owner;
    if (ZkDbDatabase* db = database()) zkdbReferenceIndex(db)->ownerChanged(this, old);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbObject::erase(bool erasing) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (erased_ == erasing) return erasing ? Zkad::eWasErased : Zkad::eOk;
    Zkad::ErrorStatus es = subErase(erasing);
    if (es != Zkad::eOk) return es;
    erased_ = erasing;
    recordModified();
    if (ZkDbDatabase* db = database()) {
        db->notifyErased(this, erasing);
        // The extension dictionary goes and comes back with its object. One that is open
        // elsewhere keeps its mark; the object's own erase stands.
        const ZkDbObjectId xdict = db->extensionDictionaryOf(id_.handle());
        ZkDbObject* dict = nullptr;
        if (!xdict.isNull() && zkdbOpenObject(dict, xdict, ZkDb::kForWrite, true) == Zkad::eOk) {
            if (dict->isErased() != erasing) dict->erase(erasing);
            dict->close();
        }
    }
    return Zkad::eOk;
}

ZkDbObjectId ZkDbObject::extensionDictionary() const {
    ZkDbDatabase* db = database();
    if (!db) return ZkDbObjectId();
    const ZkDbObjectId id = db->extensionDictionaryOf(id_.handle());
    return id.isErased() ? ZkDbObjectId() : id;
}

Zkad::ErrorStatus ZkDbObject::createExtensionDictionary() {
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    if (!writer_) return Zkad::eWasNotOpen;
    const ZkDbObjectId existing = db->extensionDictionaryOf(id_.handle());
    if (!existing.isNull()) {
        if (!existing.isErased()) return Zkad::eOk;
        // An erased one left behind (its object was erased and brought back while it was open
        // elsewhere) comes back rather than a second being made.
        ZkDbObject* dict = nullptr;
        Zkad::ErrorStatus es = zkdbOpenObject(dict, existing, ZkDb::kForWrite, true);
        if (es != Zkad::eOk) return es;
        es = dict->erase(false);
        dict->close();
        return es;
    }
    auto* dict = new ZkDbExtensionDictionary;
    ZkDbObjectId made;
    Zkad::ErrorStatus es = db->addZkDbObject(made, dict, id_);
    if (es != Zkad::eOk) {
        delete dict;
        return es;
    }
    dict->close();
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbObject::upgradeOpen() {
    if (writer_) return Zkad::eOk;
    if (ZkDbDatabase* db = database()) db->aboutToChange();
    if (readers_ != 1) return readers_ == 0 ? Zkad::eWasNotOpen : Zkad::eWasOpenedForWrite;
    // Raised to write, the object is kept for undo as an open for write keeps it.
    if (ZkDbDatabase* db = database()) db->recordUndoState(this);
    readers_ = 0;
    writer_ = true;
    setLatestOpen(ZkDb::kForRead, ZkDb::kForWrite);
    if (ZkDbDatabase* db = database()) zkdbReferenceIndex(db)->openedForWrite(this);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbObject::downgradeOpen() {
    if (!writer_) return Zkad::eWasNotOpen;
    if (ZkDbDatabase* db = database()) {
        ZkDbReferenceIndex* index = zkdbReferenceIndex(db);
        index->closing(this, dirty_ || db->isInFirstOpen(this));
        index->closedForWrite(this);
    }
    if (dirty_) zkdbNoteChanged(this);
    writer_ = false;
    readers_ = 1;
    setLatestOpen(ZkDb::kForWrite, ZkDb::kForRead);
    return Zkad::eOk;
}

void ZkDbObject::setLatestOpen(ZkDb::OpenMode from, ZkDb::OpenMode to) {
    opens_.replaceLatest(from, to);
}

Zkad::ErrorStatus ZkDbObject::endOpen(bool closeHook) {
    if (id_.isNull()) {
        // Never added to a database: closing a new object deletes it, as the host does.
        delete this;
        return Zkad::eOk;
    }
    // The latest open ends; without a record (an open the stack never saw) the strongest does.
    ZkDb::OpenMode mode = writer_        ? ZkDb::kForWrite
                          : readers_ > 0 ? ZkDb::kForRead
                                         : ZkDb::kForNotify;
    if (!opens_.empty()) {
        mode = opens_.back();
        opens_.pop_back();
    }
    if (mode == ZkDb::kForNotify && notifiers_ > 0) {
        --notifiers_;
        return Zkad::eOk;
    }
    if (writer_) {
        // The hook runs while the object is still open as it was, so that a class can still
        // change it on its last write close (and the change is noticed below).
        if (closeHook) subClose();
        // The reference index holds the object as it closes, before anyone hears of it.
        ZkDbReferenceIndex* index = zkdbReferenceIndex(database());
        index->closing(this, dirty_ || database()->isInFirstOpen(this));
        index->closedForWrite(this);
        writer_ = false;
        if (dirty_) {
            dirty_ = false;
            zkdbNoteChanged(this);
            database()->notifyModified(this);
        }
        if (readers_ == 0) database()->endFirstOpen(this);
        return Zkad::eOk;
    }
    if (readers_ > 0) {
        if (readers_ == 1 && closeHook) subClose();
        --readers_;
        if (readers_ == 0 && !writer_) database()->endFirstOpen(this);
        return Zkad::eOk;
    }
    if (notifiers_ > 0) {
        --notifiers_;
        return Zkad::eOk;
    }
    return Zkad::eWasNotOpen;
}

Zkad::ErrorStatus ZkDbObject::dwgInFields(ZkDbDwgFiler*) {
    return Zkad::eOk;
}
Zkad::ErrorStatus ZkDbObject::dwgOutFields(ZkDbDwgFiler*) const {
    return Zkad::eOk;
}
Zkad::ErrorStatus ZkDbObject::dxfInFields(ZkDbDxfFiler* filer) {
    // A reader changes the object as a setter does: only while it is open for write, so that
    // undo has kept its state first, and marked, so that the modified notices see the change. A
    // change through a pointer kept without an open would pass them all by: nothing is read.
    if (!assertWriteEnabled()) {
        if (filer) filer->setError(Zkad::eWasNotOpen, "DXF read into an object not open for write");
        return Zkad::eWasNotOpen;
    }
    recordModified();
    return Zkad::eOk;
}
Zkad::ErrorStatus ZkDbObject::dxfOutFields(ZkDbDxfFiler*) const {
    return Zkad::eOk;
}

Zkad::ErrorStatus zkdbOpenObject(ZkDbObject*& obj, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased) {
    obj = nullptr;
    if (id.isNull()) return Zkad::eNullObjectId;
    // A computation that keeps its result depends on what it tried to open, found or not.
    ZkDbReadRecorder::noteOpen(id);
    ZkDbDatabase* db = id.database();
    ZkDbObject* found = db ? db->objectAt(id.handle()) : nullptr;
    if (!found) return Zkad::eUnknownHandle;
    if (found->isErased() && !openErased) return Zkad::eWasErased;
    if (found == db->objectBeingUndone() && mode != ZkDb::kForNotify)
        return Zkad::eWasOpenedForUndo;
    switch (mode) {
    case ZkDb::kForRead:
        if (found->writer_) return Zkad::eWasOpenedForWrite;
        ++found->readers_;
        break;
    case ZkDb::kForWrite:
        db->aboutToChange();
        if (found->writer_ || found->readers_ > 0) return Zkad::eWasOpenedForWrite;
        if (db->undoRecordingOn()) db->recordUndoState(found);
        found->writer_ = true;
        zkdbReferenceIndex(db)->openedForWrite(found);
        break;
    case ZkDb::kForNotify:
        ++found->notifiers_;
        break;
    default:
        return Zkad::eInvalidInput;
    }
    found->opens_.push_back(mode);
    obj = found;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Database

namespace {
ZkDbDatabase* gWorkingDatabase = nullptr;

} // namespace

ZkDbReferenceIndex* zkdbReferenceIndex(const ZkDbDatabase* db) {
    return db ? db->referenceIndex_.get() : nullptr;
}

std::vector<ZkDbObjectId> zkdbOwnedObjects(const ZkDbObjectId& owner) {
    std::vector<ZkDbObjectId> ids;
    ZkDbDatabase* db = owner.database();
    if (owner.isNull() || !db) return ids;
    std::vector<uint64_t> handles;
    zkdbReferenceIndex(db)->owned(owner.handle(), handles);
    ids.reserve(handles.size());
    for (uint64_t h : handles)
        ids.emplace_back(db, h);
    return ids;
}

void zkdbBuildReferenceIndex(ZkDbDatabase* db) {
    if (ZkDbReferenceIndex* index = zkdbReferenceIndex(db)) index->build();
}

ZkDbDatabase* zkdbWorkingDatabase() {
    return gWorkingDatabase;
}
void zkdbSetWorkingDatabase(ZkDbDatabase* db) {
    gWorkingDatabase = db;
}

ZkDbDatabase::ZkDbDatabase(bool buildDefaultDrawing) {
    zkdbNoteDrawingBorn(this);
    referenceIndex_ = std::make_unique<ZkDbReferenceIndex>(this);
    ZkDbReferenceIndex* index = referenceIndex_.get();
    if (buildDefaultDrawing) {
        index->startEmpty();
        ZkDbObjectId nod;
        auto* dict = new ZkDbDictionary;
        addZkDbObject(nod, dict);
        dict->close();

        ZkDbObjectId bt;
        auto* blocks = new ZkDbBlockTable;
        addZkDbObject(bt, blocks, nod);
        for (const char* name : {"*Model_Space", "*Paper_Space"}) {
            auto* rec = new ZkDbBlockTableRecord;
            rec->setName(name);
            ZkDbObjectId recId;
            blocks->add(recId, rec);
            rec->close();
        }
        blocks->close();

        ZkDbObjectId lt;
        auto* layers = new ZkDbLayerTable;
        addZkDbObject(lt, layers, nod);
        auto* layer0 = new ZkDbLayerTableRecord;
        layer0->setName("0");
        ZkDbObjectId layerId;
        layers->add(layerId, layer0);
        layer0->close();
        layers->close();
        setRootIds(nod, bt, lt);
        ZkDbObjectId standard;
        zkdbAddStandardTextStyle(this, standard);
    }
    zkrxEvent()->notify([this](ZkRxEventReactor* r) { r->databaseConstructed(this); });
}

ZkDbDatabase::~ZkDbDatabase() {
    // From here every value read from this drawing ends, and no record looks at it again.
    zkdbNoteDrawingGone(this);
    zkrxEvent()->notify([this](ZkRxEventReactor* r) { r->databaseToBeDestroyed(this); });
    transactionManager_.reset();
    // Loaded external-reference drawings go first, while the blocks that stand for them exist.
    while (!xrefDatabases_.empty())
        xrefDatabases_.erase(std::prev(xrefDatabases_.end()));
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->goodbye(this);
    if (gWorkingDatabase == this) gWorkingDatabase = nullptr;
    // Objects go in reverse handle order, so owners outlive what they own.
    while (!objects_.empty()) {
        auto last = std::prev(objects_.end());
        noteHandle(last->first, nullptr);
        objects_.erase(last);
    }
    referenceIndex_.reset();
}

Zkad::ErrorStatus ZkDbDatabase::addZkDbObject(ZkDbObjectId& id, ZkDbObject* obj,
                                              const ZkDbObjectId& owner) {
    id = ZkDbObjectId();
    if (!obj) return Zkad::eNullObjectPointer;
    if (!obj->id_.isNull()) return Zkad::eInvalidInput;
    if (nextHandle_ > kMaxHandle) return Zkad::eIndexOutOfRange;
    if (beingSaved_) return Zkad::eDrawingBeingSaved;
    // The object joins naming objects of this drawing only, the ids its filing walk writes (as
    // the reference index collects them): an id of another drawing would be filed by its
    // handle, which here names another object or none, and opened after its drawing closed.
    if (!zkdbFilesOnlyIdsOf(this, [obj](ZkDbDwgFiler* f) { obj->dwgOutFields(f); }))
        return Zkad::eInvalidInput;
    aboutToChange();
    uint64_t handle = nextHandle_++;
    obj->id_ = ZkDbObjectId(this, handle);
    obj->ownerId_ = owner;
    obj->writer_ = true;
    obj->opens_.push_back(ZkDb::kForWrite);
    obj->modified_ = true;
    objects_[handle].reset(obj);
    noteHandle(handle, obj);
    id = obj->id_;
    firstOpen_.insert(handle);
    ZkDbReferenceIndex* index = zkdbReferenceIndex(this);
    index->appended(obj);
    index->openedForWrite(obj);
    linkExtensionDictionary(obj);
    if (undoRecording_ && !undoDisabled_ && !restoring_) {
        // Undo takes an object appended while recording away again.
        redoStates_.clear();
        undoStates_[handle] = UndoState{{}, true, true};
    }
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->objectAppended(this, obj);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::addZkDbObjectWithHandle(ZkDbObject* obj, uint64_t handle,
                                                        const ZkDbObjectId& owner, bool erased) {
    if (!obj) return Zkad::eNullObjectPointer;
    if (handle > kMaxHandle) return Zkad::eIndexOutOfRange;
    if (beingSaved_) return Zkad::eDrawingBeingSaved;
    // A drawing being read enters its handles in rising order: each goes at the end.
    const bool last = objects_.empty() || handle > objects_.rbegin()->first;
    if (handle == 0 || (!last && objects_.count(handle))) return Zkad::eDuplicateKey;
    obj->id_ = ZkDbObjectId(this, handle);
    obj->ownerId_ = owner;
    obj->erased_ = erased;
    if (last)
        objects_.emplace_hint(objects_.end(), handle, std::unique_ptr<ZkDbObject>(obj));
    else
        objects_[handle].reset(obj);
    noteHandle(handle, obj);
    if (handle >= nextHandle_) nextHandle_ = handle + 1;
    linkExtensionDictionary(obj);
    // A drawing being read has no index yet; one built already takes the object in (its
    // fields come in the read that follows).
    zkdbReferenceIndex(this)->appended(obj);
    return Zkad::eOk;
}

void ZkDbDatabase::linkExtensionDictionary(const ZkDbObject* obj) {
    if (!obj || obj->ownerId_.isNull() || !ZkDbExtensionDictionary::cast(obj)) return;
    extensionDictionaries_.emplace(obj->ownerId_.handle(), obj->id_.handle());
}

ZkDbObjectId ZkDbDatabase::extensionDictionaryOf(uint64_t handle) const {
    auto it = extensionDictionaries_.find(handle);
    if (it == extensionDictionaries_.end() || !hasHandle(it->second)) return ZkDbObjectId();
    return ZkDbObjectId(const_cast<ZkDbDatabase*>(this), it->second);
}

Zkad::ErrorStatus ZkDbDatabase::replaceObjectWithHandle(ZkDbObject* obj, uint64_t handle) {
    if (!obj) return Zkad::eNullObjectPointer;
    auto it = objects_.find(handle);
    if (it == objects_.end()) return Zkad::eKeyNotFound;
    ZkDbObject* old = it->second.get();
    if (old->isReadEnabled()) return Zkad::eWasOpenedForWrite;
    aboutToChange();
    obj->id_ = old->id_;
    obj->ownerId_ = old->ownerId_;
    obj->erased_ = old->erased_;
    noteHandle(handle, obj);
    it->second.reset(obj);
    zkdbNoteChanged(obj);
    linkExtensionDictionary(obj);
    ZkDbReferenceIndex* index = zkdbReferenceIndex(this);
    index->forget(handle, obj->ownerId_.handle());
    index->appended(obj);
    index->collectAgain(obj);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::dropReadObject(uint64_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return Zkad::eKeyNotFound;
    const ZkDbObject* obj = it->second.get();
    if (obj->isReadEnabled()) return Zkad::eWasOpenedForWrite;
    const uint64_t owner = obj->ownerId_.handle();
    if (owner != 0 && !extensionDictionaries_.empty()) {
        auto link = extensionDictionaries_.find(owner);
        if (link != extensionDictionaries_.end() && link->second == handle)
            extensionDictionaries_.erase(link);
    }
    zkdbReferenceIndex(this)->forget(handle, owner);
    noteHandle(handle, nullptr);
    objects_.erase(it);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::readEnteredObject(ZkDbObject* obj, ZkDbDwgFiler* filer,
                                                  bool closeHook) {
    if (!obj || !filer) return Zkad::eNullObjectPointer;
    if (obj->database() != this || obj->isReadEnabled() || obj == undoObject_)
        return Zkad::eWasOpenedForWrite;
    aboutToChange();
    if (undoRecording_) recordUndoState(obj);
    obj->writer_ = true;
    obj->opens_.push_back(ZkDb::kForWrite);
    Zkad::ErrorStatus es = obj->dwgInFields(filer);
    obj->endOpen(closeHook);
    zkdbReferenceIndex(this)->collectAgain(obj);
    return es;
}

void ZkDbDatabase::sendChangeNotice() {
    changeNoticeAsked_ = false;
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->aboutToChange(this);
}

void ZkDbDatabase::setNextHandle(uint64_t handle) {
    if (handle > nextHandle_) nextHandle_ = handle;
}

void ZkDbDatabase::clearModifiedMarks() {
    for (auto& e : objects_)
        e.second->clearModified();
}

void ZkDbDatabase::setUndoRecording(bool on) {
    undoRecording_ = on;
    if (!on) {
        undoStates_.clear();
        redoStates_.clear();
        settingsUndo_.reset();
        settingsRedo_.reset();
    }
}

bool ZkDbDatabase::fileUndoState(const ZkDbObject* obj, UndoStates& states) const {
    ZkDbDwgFiler filer(ZkDb::kUndoFiler, const_cast<ZkDbDatabase*>(this));
    if (obj->dwgOutFields(&filer) != Zkad::eOk || filer.filerStatus() != Zkad::eOk) return false;
    states[obj->objectId().handle()] = UndoState{filer.bytes(), obj->isErased(), false};
    return true;
}

bool ZkDbDatabase::disableUndoRecording(bool disable) {
    const bool was = undoDisabled_;
    undoDisabled_ = disable;
    return was;
}

void ZkDbDatabase::recordUndoState(const ZkDbObject* obj) {
    if (!undoRecording_ || undoDisabled_ || restoring_ || !obj) return;
    // A new change: what the last undo replaced can no longer be put back.
    redoStates_.clear();
    settingsRedo_.reset();
    // The first state since recording (or the last undo or redo) began is the one undo goes
    // back to; later opens of the same object keep it.
    if (undoStates_.count(obj->objectId().handle())) return;
    fileUndoState(obj, undoStates_);
}

Zkad::ErrorStatus ZkDbDatabase::restoreStates(UndoStates states, UndoStates& replaced) {
    Zkad::ErrorStatus first = Zkad::eOk;
    restoring_ = true;
    // What each object is before any is put back: the notices of one restore may change an
    // object restored later (a reactor that follows the first), and redo returns to the states
    // the undo found, not to those changes.
    UndoStates found;
    for (const auto& e : states) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, getObjectId(e.first), ZkDb::kForRead, true) != Zkad::eOk) continue;
        fileUndoState(obj, found);
        obj->close();
    }
    std::vector<uint64_t> flipped; // the objects whose erased mark the step changed
    for (auto& e : states) {
        ZkDbObject* obj = nullptr;
        Zkad::ErrorStatus es = zkdbOpenObject(obj, getObjectId(e.first), ZkDb::kForWrite, true);
        if (es == Zkad::eOk) {
            auto before = found.find(e.first);
            if (before != found.end()) replaced[e.first] = std::move(before->second);
            undoObject_ = obj;
            if (!e.second.appended) {
                ZkDbDwgFiler filer(ZkDb::kUndoFiler, this);
                es = filer.setBytes(std::move(e.second.fields));
                if (es == Zkad::eOk) es = obj->dwgInFields(&filer);
            }
            if (obj->erased_ != e.second.erased) {
                obj->erased_ = e.second.erased;
                notifyErased(obj, obj->erased_);
                flipped.push_back(e.first);
            }
            obj->recordModified();
            zkdbReferenceIndex(this)->noteIdsChange(obj);
            undoObject_ = nullptr;
            obj->close();
        }
        if (first == Zkad::eOk) first = es;
    }
    tellEraseHooks(flipped);
    // A value made while the step was being put back (a box a close hook measured) read the
    // drawing half restored: each object put back changes once more, so that no such value
    // stands on it and each is made again when asked.
    for (const auto& e : states) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, getObjectId(e.first), ZkDb::kForRead, true) != Zkad::eOk) continue;
        zkdbNoteChanged(obj);
        obj->close();
    }
    restoring_ = false;
    return first;
}

void ZkDbDatabase::tellEraseHooks(const std::vector<uint64_t>& handles) {
    // Once every state of the step is back, so that a hook that looks at other objects finds
    // them as the step leaves them, whatever the order of their handles.
    for (uint64_t handle : handles) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, getObjectId(handle), ZkDb::kForNotify, true) != Zkad::eOk) continue;
        obj->subErase(obj->isErased());
        obj->close();
    }
}

Zkad::ErrorStatus ZkDbDatabase::undo() {
    // Nothing kept to go back to: the step changes nothing, and what redo would put back stays.
    if (undoStates_.empty() && !settingsUndo_) return Zkad::eOk;
    UndoStates states;
    states.swap(undoStates_);
    redoStates_.clear();
    settingsRedo_.reset();
    if (settingsUndo_) {
        settingsRedo_ = settingsState();
        putSettingsState(*settingsUndo_);
        settingsUndo_.reset();
    }
    return restoreStates(std::move(states), redoStates_);
}

Zkad::ErrorStatus ZkDbDatabase::redo() {
    // Nothing undone to put back: the step changes nothing, and what undo would take back stays.
    if (redoStates_.empty() && !settingsRedo_) return Zkad::eOk;
    UndoStates states;
    states.swap(redoStates_);
    undoStates_.clear();
    settingsUndo_.reset();
    if (settingsRedo_) {
        settingsUndo_ = settingsState();
        putSettingsState(*settingsRedo_);
        settingsRedo_.reset();
    }
    return restoreStates(std::move(states), undoStates_);
}

ZkDbObjectId ZkDbDatabase::modelSpaceId() const {
    ZkDbObjectPointer<ZkDbBlockTable> bt(blockTableId_, ZkDb::kForRead);
    if (!bt) return {};
    ZkDbObjectId id;
    bt->getAt("*Model_Space", id);
    return id;
}

ZkDbObjectId ZkDbDatabase::paperSpaceId() const {
    ZkDbObjectPointer<ZkDbBlockTable> bt(blockTableId_, ZkDb::kForRead);
    if (!bt) return {};
    ZkDbObjectId id;
    bt->getAt("*Paper_Space", id);
    return id;
}

void ZkDbDatabase::setRootIds(const ZkDbObjectId& namedObjects, const ZkDbObjectId& blockTable,
                              const ZkDbObjectId& layerTable) {
    namedObjectsDictionaryId_ = namedObjects;
    blockTableId_ = blockTable;
    layerTableId_ = layerTable;
}

ZkDbObjectId ZkDbDatabase::getObjectId(uint64_t handle) const {
    return hasHandle(handle) ? ZkDbObjectId(const_cast<ZkDbDatabase*>(this), handle)
                             : ZkDbObjectId();
}

template <class Visit> void ZkDbDatabase::visitInHandleOrder(Visit visit) const {
    // The list by handle holds every object when it reaches the last handle: it is read in
    // order, one read a handle, where the table walks from node to node.
    if (objects_.empty() || objects_.rbegin()->first < byHandle_.size()) {
        for (ZkDbObject* obj : byHandle_)
            if (obj) visit(obj);
        return;
    }
    for (const auto& e : objects_)
        visit(e.second.get());
}

std::vector<ZkDbObjectId> ZkDbDatabase::objectIds() const {
    std::vector<ZkDbObjectId> ids;
    ids.reserve(objects_.size());
    visitInHandleOrder([&](const ZkDbObject* obj) { ids.push_back(obj->objectId()); });
    return ids;
}

std::vector<ZkDbObject*> ZkDbDatabase::objectsInHandleOrder() const {
    std::vector<ZkDbObject*> objects;
    objects.reserve(objects_.size());
    visitInHandleOrder([&](ZkDbObject* obj) { objects.push_back(obj); });
    return objects;
}

void ZkDbDatabase::addReactor(ZkDbDatabaseReactor* reactor) {
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
        reactors_.push_back(reactor);
}

void ZkDbDatabase::removeReactor(ZkDbDatabaseReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

ZkDbTransactionManager* ZkDbDatabase::createTransactionManager() {
    if (!transactionManager_) transactionManager_ = std::make_unique<ZkDbTransactionManager>();
    return transactionManager_.get();
}

ZkDbObject* ZkDbDatabase::objectAt(uint64_t handle) const {
    if (handle < byHandle_.size()) return byHandle_[handle];
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
}

void ZkDbDatabase::noteHandle(uint64_t handle, ZkDbObject* obj) {
    if (handle < byHandle_.size()) {
        byHandle_[handle] = obj;
        return;
    }
    // Within reach: at most twice the objects the table holds, and a margin for a new drawing.
    constexpr uint64_t kMargin = 4096;
    if (!obj || handle >= 2 * static_cast<uint64_t>(objects_.size()) + kMargin) return;
    // The handles between the list's end and this one that the table holds (entered while they
    // were out of reach) join the list as it grows, so that the list answers for every handle
    // below its size.
    const uint64_t from = byHandle_.size();
    if (handle == from) {
        // The next handle, as a read enters them: nothing lies between.
        byHandle_.push_back(obj);
        return;
    }
    byHandle_.resize(handle + 1, nullptr);
    for (auto it = objects_.lower_bound(from); it != objects_.end() && it->first < handle; ++it)
        byHandle_[it->first] = it->second.get();
    byHandle_[handle] = obj;
}

void ZkDbDatabase::notifyModified(const ZkDbObject* obj) {
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->objectModified(this, obj);
}

// Every object read from a file closes through these with no object in its first open: the
// empty set is answered without a look-up.
bool ZkDbDatabase::isInFirstOpen(const ZkDbObject* obj) const {
    return !firstOpen_.empty() && obj && obj->database() == this &&
           firstOpen_.count(obj->objectId().handle()) != 0;
}

void ZkDbDatabase::endFirstOpen(const ZkDbObject* obj) {
    if (firstOpen_.empty() || !firstOpen_.erase(obj->objectId().handle())) return;
    if (newObjectNoticeHolds_ > 0) {
        heldNewObjectNotices_.push_back(obj->objectId().handle());
        return;
    }
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->newObjectClosed(this, obj);
}

void ZkDbDatabase::holdNewObjectNotices() {
    ++newObjectNoticeHolds_;
}

void ZkDbDatabase::releaseNewObjectNotices() {
    if (newObjectNoticeHolds_ == 0 || --newObjectNoticeHolds_ > 0) return;
    std::vector<uint64_t> held;
    held.swap(heldNewObjectNotices_);
    for (uint64_t handle : held) {
        // An object a notice took out of the drawing again is not told of.
        const ZkDbObject* obj = objectAt(handle);
        if (!obj) continue;
        std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
        for (ZkDbDatabaseReactor* r : snapshot)
            r->newObjectClosed(this, obj);
    }
}

Zkad::ErrorStatus ZkDbDatabase::discardNewObject(uint64_t handle) {
    auto it = objects_.find(handle);
    if (it == objects_.end()) return Zkad::eKeyNotFound;
    ZkDbObject* obj = it->second.get();
    if (!obj->writer_ || obj->readers_ > 0 || obj->notifiers_ > 0 || !firstOpen_.count(handle))
        return Zkad::eWasOpenedForWrite;
    firstOpen_.erase(handle);
    undoStates_.erase(handle);
    extensionDictionaries_.erase(handle);
    for (auto x = extensionDictionaries_.begin(); x != extensionDictionaries_.end();)
        x = x->second == handle ? extensionDictionaries_.erase(x) : std::next(x);
    zkdbReferenceIndex(this)->forget(handle, obj->ownerId_.handle());
    noteHandle(handle, nullptr);
    objects_.erase(it);
    return Zkad::eOk;
}

void ZkDbDatabase::notifyErased(const ZkDbObject* obj, bool erased) {
    std::vector<ZkDbDatabaseReactor*> snapshot = reactors_;
    for (ZkDbDatabaseReactor* r : snapshot)
        r->objectErased(this, obj, erased);
}

// ---------------------------------------------------------------------------------------------
// Drawing settings

Zkad::ErrorStatus ZkDbDatabase::setExtmax(const ZkGePoint3d& point) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
        return Zkad::eInvalidInput;
    extmax_ = point;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setAnnotationScale(double scale) {
    if (!(scale > 0.0) || !std::isfinite(scale)) return Zkad::eInvalidInput;
    if (annotationScale_ != scale) recordSettingsUndo();
    annotationScale_ = scale;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setPdsize(double size) {
    if (!std::isfinite(size)) return Zkad::eInvalidInput;
    recordSettingsUndo();
    pdsize_ = size;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setTextsize(double size) {
    if (!(size > 0.0) || !std::isfinite(size)) return Zkad::eInvalidInput;
    recordSettingsUndo();
    textsize_ = size;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setLtscale(double scale) {
    if (!(scale > 0.0) || !std::isfinite(scale)) return Zkad::eInvalidInput;
    recordSettingsUndo();
    ltscale_ = scale;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setDimstyleData(const ZkDbDimStyleData& data) {
    for (double v : {data.dimscale, data.dimtxt, data.dimasz, data.dimexe, data.dimexo, data.dimdli,
                     data.dimlfac})
        if (!std::isfinite(v)) return Zkad::eInvalidInput;
    if (data.dimlunit < 1 || data.dimlunit > 6) return Zkad::eInvalidInput;
    recordSettingsUndo();
    dimstyle_ = data;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setSaveProxyGraphics(std::int16_t save) {
    if (save != 0 && save != 1) return Zkad::eInvalidInput;
    if (saveProxyGraphics_ != save) noteSettingsChanged();
    saveProxyGraphics_ = save;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setMirrText(std::int16_t mirror) {
    if (mirror != 0 && mirror != 1) return Zkad::eInvalidInput;
    recordSettingsUndo();
    mirrText_ = mirror;
    return Zkad::eOk;
}

double ZkDbDatabase::userReal(int index) const {
    noteSettingsRead();
    return index >= 1 && index <= 5 ? userReals_[index - 1] : 0.0;
}

Zkad::ErrorStatus ZkDbDatabase::setUserReal(int index, double value) {
    if (index < 1 || index > 5 || !std::isfinite(value)) return Zkad::eInvalidInput;
    recordSettingsUndo();
    userReals_[index - 1] = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDatabase::setUcs(const ZkGeMatrix3d& frame) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    frame.getCoordSystem(origin, x, y, z);
    for (double v : {origin.x, origin.y, origin.z})
        if (!std::isfinite(v)) return Zkad::eInvalidInput;
    const ZkGeTol& tol = ZkGeContext::gTol;
    const bool unit = std::fabs(x.length() - 1.0) <= tol.equalVector() &&
                      std::fabs(y.length() - 1.0) <= tol.equalVector() &&
                      std::fabs(z.length() - 1.0) <= tol.equalVector();
    if (!unit || !x.isPerpendicularTo(y, tol) || !x.crossProduct(y).isCodirectionalTo(z, tol))
        return Zkad::eInvalidInput;
    recordSettingsUndo();
    ucs_ = frame;
    return Zkad::eOk;
}

ZkDbDrawingSettings ZkDbDatabase::drawingSettings() const {
    ZkDbDrawingSettings s;
    std::copy(std::begin(userReals_), std::end(userReals_), s.userReals);
    s.ucs = ucs_;
    s.mirrText = mirrText_;
    s.pdsize = pdsize_;
    s.textsize = textsize_;
    s.dimstyle = dimstyle_;
    s.ltscale = ltscale_;
    return s;
}

Zkad::ErrorStatus ZkDbDatabase::setDrawingSettings(const ZkDbDrawingSettings& settings) {
    // Each through its own setter, which checks it; a refusal puts back what was there.
    const ZkDbDrawingSettings before = drawingSettings();
    Zkad::ErrorStatus es = Zkad::eOk;
    for (int i = 0; i < 5 && es == Zkad::eOk; ++i)
        es = setUserReal(i + 1, settings.userReals[i]);
    if (es == Zkad::eOk) es = setUcs(settings.ucs);
    if (es == Zkad::eOk) es = setMirrText(settings.mirrText);
    if (es == Zkad::eOk) es = setPdsize(settings.pdsize);
    if (es == Zkad::eOk) es = setTextsize(settings.textsize);
    if (es == Zkad::eOk) es = setDimstyleData(settings.dimstyle);
    if (es == Zkad::eOk) es = setLtscale(settings.ltscale);
    if (es != Zkad::eOk) putDrawingSettings(before);
    return es;
}

void ZkDbDatabase::putDrawingSettings(const ZkDbDrawingSettings& s) {
    noteSettingsChanged();
    std::copy(std::begin(s.userReals), std::end(s.userReals), userReals_);
    ucs_ = s.ucs;
    mirrText_ = s.mirrText;
    pdsize_ = s.pdsize;
    textsize_ = s.textsize;
    dimstyle_ = s.dimstyle;
    ltscale_ = s.ltscale;
}

ZkDbDatabase::SettingsState ZkDbDatabase::settingsState() const {
    return {drawingSettings(), annotationScale_};
}

void ZkDbDatabase::putSettingsState(const SettingsState& state) {
    putDrawingSettings(state.settings);
    annotationScale_ = state.annotationScale;
}

void ZkDbDatabase::noteSettingsRead() const {
    if (ZkDbReadRecorder::anyRecording())
        ZkDbReadRecorder::noteDrawingValue(this, ZkDbDrawingValue::kSettings);
}

void ZkDbDatabase::noteSettingsChanged() {
    zkdbNoteDrawingValueChanged(this, ZkDbDrawingValue::kSettings);
}

void ZkDbDatabase::recordSettingsUndo() {
    // Every setter that records for undo changes a setting next.
    noteSettingsChanged();
    if (!undoRecording_ || undoDisabled_ || restoring_) return;
    redoStates_.clear();
    settingsRedo_.reset();
    if (!settingsUndo_) settingsUndo_ = settingsState();
}

Zkad::ErrorStatus ZkDbDatabase::updateExt() {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(modelSpaceId(), ZkDb::kForRead);
    if (!space) return space.openStatus();
    ZkDbExtents extents;
    Zkad::ErrorStatus es = space->getGeomExtents(extents);
    if (es != Zkad::eOk && es != Zkad::eNotApplicable) return es;
    extmax_ =
        extents.isEmpty() ? ZkGePoint3d{kNoExtents, kNoExtents, kNoExtents} : extents.maxPoint;
    return Zkad::eOk;
}
