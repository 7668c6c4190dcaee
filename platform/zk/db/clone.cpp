#include "zk/db/clone.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"
#include "zk/db/referenceindex.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/event.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

size_t gFailCloneAt = 0; // 0: off

// Copies every item of in to out, passing each id through mapId. The ids keep their kind.
using IdMap = std::function<ZkDbObjectId(ZkDb::DwgItemType, const ZkDbObjectId&)>;

Zkad::ErrorStatus copyItems(ZkDbDwgFiler& in, ZkDbDwgFiler& out, const IdMap& mapId) {
    while (!in.atEnd()) {
        ZkDb::DwgItemType type;
        if (!in.peekItemType(&type)) return Zkad::eFilerError;
        switch (type) {
        case ZkDb::kDwgInt8: {
            int8_t v;
            in.readInt8(&v);
            out.writeInt8(v);
            break;
        }
        case ZkDb::kDwgInt16: {
            int16_t v;
            in.readInt16(&v);
            out.writeInt16(v);
            break;
        }
        case ZkDb::kDwgInt32: {
            int32_t v;
            in.readInt32(&v);
            out.writeInt32(v);
            break;
        }
        case ZkDb::kDwgUInt16: {
            uint16_t v;
            in.readUInt16(&v);
            out.writeUInt16(v);
            break;
        }
        case ZkDb::kDwgUInt32: {
            uint32_t v;
            in.readUInt32(&v);
            out.writeUInt32(v);
            break;
        }
        case ZkDb::kDwgBool: {
            bool v;
            in.readBool(&v);
            out.writeBool(v);
            break;
        }
        case ZkDb::kDwgBoolean: {
            bool v;
            in.readBoolean(&v);
            out.writeBoolean(v);
            break;
        }
        case ZkDb::kDwgDouble: {
            double v;
            in.readDouble(&v);
            out.writeDouble(v);
            break;
        }
        case ZkDb::kDwgString: {
            std::string v;
            in.readString(&v);
            out.writeString(v);
            break;
        }
        case ZkDb::kDwgPoint2d: {
            ZkGePoint2d v;
            in.readPoint2d(&v);
            out.writePoint2d(v);
            break;
        }
        case ZkDb::kDwgPoint3d: {
            ZkGePoint3d v;
            in.readPoint3d(&v);
            out.writePoint3d(v);
            break;
        }
        case ZkDb::kDwgVector2d: {
            ZkGeVector2d v;
            in.readVector2d(&v);
            out.writeVector2d(v);
            break;
        }
        case ZkDb::kDwgVector3d: {
            ZkGeVector3d v;
            in.readVector3d(&v);
            out.writeVector3d(v);
            break;
        }
        case ZkDb::kDwgScale3d: {
            ZkGeScale3d v;
            in.readScale3d(&v);
            out.writeScale3d(v);
            break;
        }
        case ZkDb::kDwgHardOwnershipId: {
            ZkDbObjectId v;
            in.readHardOwnershipId(&v);
            out.writeHardOwnershipId(mapId(type, v));
            break;
        }
        case ZkDb::kDwgSoftOwnershipId: {
            ZkDbObjectId v;
            in.readSoftOwnershipId(&v);
            out.writeSoftOwnershipId(mapId(type, v));
            break;
        }
        case ZkDb::kDwgHardPointerId: {
            ZkDbObjectId v;
            in.readHardPointerId(&v);
            out.writeHardPointerId(mapId(type, v));
            break;
        }
        case ZkDb::kDwgSoftPointerId: {
            ZkDbObjectId v;
            in.readSoftPointerId(&v);
            out.writeSoftPointerId(mapId(type, v));
            break;
        }
        case ZkDb::kDwgBytes: {
            std::vector<uint8_t> v;
            in.readBytes(&v);
            out.writeBytes(v.data(), v.size());
            break;
        }
        default:
            return Zkad::eFilerError;
        }
        if (in.filerStatus() != Zkad::eOk) return in.filerStatus();
    }
    return out.filerStatus();
}

// The name under which child sits in owner: its dictionary key or, in a symbol table, the
// record's name; empty when owner names nothing.
std::string nameInOwner(const ZkDbObject* owner, const ZkDbObject* child) {
    std::string name;
    if (const ZkDbDictionary* dict = ZkDbDictionary::cast(owner)) {
        dict->nameAt(child->objectId(), name);
        return name;
    }
    if (ZkDbSymbolTable::cast(owner))
        if (const ZkDbSymbolTableRecord* rec = ZkDbSymbolTableRecord::cast(child))
            name = rec->getName();
    return name;
}

// The entry called name in a dictionary or symbol table; null when there is none.
ZkDbObjectId entryNamed(const ZkDbObject* container, const std::string& name) {
    ZkDbObjectId id;
    if (name.empty()) return id;
    if (const ZkDbDictionary* dict = ZkDbDictionary::cast(container)) dict->getAt(name, id);
    if (const ZkDbSymbolTable* table = ZkDbSymbolTable::cast(container)) table->getAt(name, id);
    return id;
}

// One clone from one drawing into another (or into itself). See clone.h for the rules.
class CloneRun {
public:
    CloneRun(ZkDbDatabase* from, ZkDbDatabase* to, ZkDbIdMapping& mapping, ZkDb::FilerType type)
        : from_(from), to_(to), mapping_(mapping), filerType_(type), failAt_(gFailCloneAt) {
        gFailCloneAt = 0;
    }

    bool betweenDrawings() const { return from_ != to_; }

    // Maps source to target without cloning.
    void mapExisting(const ZkDbObjectId& src, const ZkDbObjectId& dest) {
        mapping_.assoc(ZkDbIdPair(src, dest, false, false, false));
    }

    // Each drawing's root objects stand for the other's.
    void mapRoots() {
        mapExisting(from_->namedObjectsDictionaryId(), to_->namedObjectsDictionaryId());
        mapExisting(from_->blockTableId(), to_->blockTableId());
        mapExisting(from_->layerTableId(), to_->layerTableId());
    }

    // Clones src into destOwner. `enter`: destOwner is an existing object that receives the
    // clone under name (see `enterIntoOwner`).
    Zkad::ErrorStatus cloneInto(const ZkDbObjectId& src, const ZkDbObjectId& destOwner,
                                bool primary, bool enter, const std::string& name) {
        if (mapping_.isMapped(src)) return Zkad::eOk;
        ZkDbObject* obj = from_->objectAt(src.handle());
        if (!obj) return Zkad::eUnknownHandle;
        ZkDbDwgFiler filer(filerType_, from_);
        Zkad::ErrorStatus es = obj->dwgOutFields(&filer);
        if (es == Zkad::eOk) es = filer.filerStatus();
        if (es != Zkad::eOk) return es;

        ++made_;
        if (made_ == failAt_) return Zkad::eFilerError;
        ZkRxObject* made = obj->isA()->create();
        ZkDbObject* clone = ZkDbObject::cast(made);
        if (!clone) {
            delete made;
            return Zkad::eNotApplicable;
        }
        ZkDbObjectId cloneId;
        es = to_->addZkDbObject(cloneId, clone, destOwner);
        if (es != Zkad::eOk) {
            delete clone;
            return es;
        }
        clones_.push_back(Cloned{src, clone, filer.bytes(), obj->isErased()});
        mapping_.assoc(ZkDbIdPair(src, cloneId, true, primary, true));
        if (enter) {
            es = enterIntoOwner(destOwner, cloneId, clone, name);
            if (es != Zkad::eOk) return es;
        }
        return followIds(obj, filer.bytes(), cloneId);
    }

    // Gives a source object referred to from a clone its counterpart in the target: the
    // object of the same name in its owner's counterpart, or a clone. Objects that are not
    // there, erased or without owner stay unmapped (and the reference becomes null).
    Zkad::ErrorStatus placeReferenced(const ZkDbObjectId& src) {
        if (mapping_.isMapped(src)) return Zkad::eOk;
        const ZkDbObject* obj = from_->objectAt(src.handle());
        if (!obj || obj->isErased() || obj->ownerId().isNull()) return Zkad::eOk;
        ZkDbObjectId destOwner;
        Zkad::ErrorStatus es = counterpart(obj->ownerId(), destOwner);
        if (es != Zkad::eOk) return es;
        // Cloning the owner whole may have cloned this object with it.
        if (mapping_.isMapped(src)) return Zkad::eOk;
        const ZkDbObject* srcOwner = from_->objectAt(obj->ownerId().handle());
        std::string name = srcOwner ? nameInOwner(srcOwner, obj) : std::string();
        const ZkDbObject* destOwnerObj = to_->objectAt(destOwner.handle());
        ZkDbObjectId existing = destOwnerObj ? entryNamed(destOwnerObj, name) : ZkDbObjectId();
        if (!existing.isNull()) {
            mapExisting(src, existing);
            return Zkad::eOk;
        }
        return cloneInto(src, destOwner, false, true, name);
    }

    // Merges a source dictionary into its target counterpart: entries the target has stand
    // in for the source's (dictionaries merge further), the others are cloned into it.
    Zkad::ErrorStatus mergeDictionary(const ZkDbObjectId& src, const ZkDbObjectId& dest) {
        const ZkDbDictionary* from = ZkDbDictionary::cast(from_->objectAt(src.handle()));
        const ZkDbDictionary* to = ZkDbDictionary::cast(to_->objectAt(dest.handle()));
        if (!from || !to) return Zkad::eWrongObjectType;
        for (const ZkDbDictionary::Entry& e : from->entries()) {
            if (e.id.isErased() || mapping_.isMapped(e.id)) continue;
            ZkDbObjectId existing;
            Zkad::ErrorStatus es = Zkad::eOk;
            if (to->getAt(e.name, existing) != Zkad::eOk) {
                es = cloneInto(e.id, dest, true, true, e.name);
            } else {
                mapExisting(e.id, existing);
                if (ZkDbDictionary::cast(from_->objectAt(e.id.handle())) &&
                    ZkDbDictionary::cast(to_->objectAt(existing.handle())))
                    es = mergeDictionary(e.id, existing);
            }
            if (es != Zkad::eOk) return es;
        }
        return Zkad::eOk;
    }

    // Step 5: every clone reads its source's fields with the ids translated.
    Zkad::ErrorStatus translate() {
        IdMap mapId = [this](ZkDb::DwgItemType, const ZkDbObjectId& id) {
            if (id.isNull()) return id;
            ZkDbIdPair pair(id, ZkDbObjectId(), false);
            if (mapping_.compute(pair) && !pair.value().isNull()) return pair.value();
            return betweenDrawings() ? ZkDbObjectId() : id;
        };
        for (Cloned& c : clones_) {
            ZkDbDwgFiler in(filerType_, from_);
            Zkad::ErrorStatus es = in.setBytes(c.fields);
            ZkDbDwgFiler out(filerType_, to_);
            if (es == Zkad::eOk) es = copyItems(in, out, mapId);
            ZkDbDwgFiler reader(filerType_, to_);
            if (es == Zkad::eOk) es = reader.setBytes(out.bytes());
            if (es == Zkad::eOk) es = c.clone->dwgInFields(&reader);
            if (es == Zkad::eOk) es = reader.filerStatus();
            // A reader that leaves items unread has not taken the object whole.
            if (es == Zkad::eOk && !reader.atEnd()) es = Zkad::eFilerError;
            if (es != Zkad::eOk) return es;
        }
        return Zkad::eOk;
    }

    // Step 6: erased sources give erased clones; every clone ends its first open. The target's
    // reactors hear of the clones closed once all of them are: a clone refers to others made
    // after it (a member to its style), which those told of it must be able to open.
    void finish() {
        for (Cloned& c : clones_)
            if (c.erased) c.clone->erase(true);
        to_->holdNewObjectNotices();
        for (Cloned& c : clones_)
            c.clone->close();
        clones_.clear();
        to_->releaseNewObjectNotices();
    }

    // Takes the clones out again and restores the objects that received one.
    void rollBack() {
        for (auto it = clones_.rbegin(); it != clones_.rend(); ++it)
            to_->discardNewObject(it->clone->objectId().handle());
        clones_.clear();
        for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
            ZkDbObject* owner = to_->objectAt(it->first);
            if (!owner) continue;
            ZkDbDwgFiler filer(ZkDb::kUndoFiler, to_);
            if (filer.setBytes(it->second) == Zkad::eOk) owner->dwgInFields(&filer);
            zkdbReferenceIndex(to_)->collectAgain(owner);
        }
        snapshots_.clear();
    }

private:
    struct Cloned {
        ZkDbObjectId source;
        ZkDbObject* clone;           // open for write in its first open until the end
        std::vector<uint8_t> fields; // the source's fields through the clone filer
        bool erased;
    };

    // Clones what obj owns and, between drawings, places what it refers to through hard
    // pointers.
    Zkad::ErrorStatus followIds(const ZkDbObject* obj, const std::vector<uint8_t>& fields,
                                const ZkDbObjectId& cloneId) {
        std::vector<ZkDbObjectId> owned;
        std::vector<ZkDbObjectId> referenced;
        IdMap collect = [&](ZkDb::DwgItemType type, const ZkDbObjectId& id) {
            if (id.isNull()) return id;
            const ZkDbObject* target = from_->objectAt(id.handle());
            if (!target) return id;
            bool ownership = type == ZkDb::kDwgHardOwnershipId || type == ZkDb::kDwgSoftOwnershipId;
            if (ownership && target->ownerId() == obj->objectId())
                owned.push_back(id);
            else if (type == ZkDb::kDwgHardPointerId && betweenDrawings())
                referenced.push_back(id);
            return id;
        };
        ZkDbDwgFiler in(filerType_, from_);
        ZkDbDwgFiler scratch(filerType_, from_);
        Zkad::ErrorStatus es = in.setBytes(fields);
        if (es == Zkad::eOk) es = copyItems(in, scratch, collect);
        if (es != Zkad::eOk) return es;
        // The extension dictionary is owned without being filed by its object.
        const ZkDbObjectId xdict = from_->extensionDictionaryOf(obj->objectId().handle());
        if (!xdict.isNull()) owned.push_back(xdict);
        for (const ZkDbObjectId& id : owned) {
            es = cloneInto(id, cloneId, false, false, std::string());
            if (es != Zkad::eOk) return es;
        }
        for (const ZkDbObjectId& id : referenced) {
            es = placeReferenced(id);
            if (es != Zkad::eOk) return es;
        }
        return Zkad::eOk;
    }

    // The target object that stands for the source object src, placing src first when it
    // has none yet.
    Zkad::ErrorStatus counterpart(const ZkDbObjectId& src, ZkDbObjectId& dest) {
        ZkDbIdPair pair(src, ZkDbObjectId(), false);
        if (!mapping_.compute(pair)) {
            Zkad::ErrorStatus es = placeReferenced(src);
            if (es != Zkad::eOk) return es;
            if (!mapping_.compute(pair)) return Zkad::eNotApplicable;
        }
        dest = pair.value();
        return dest.isNull() ? Zkad::eNotApplicable : Zkad::eOk;
    }

    // Puts a new clone into an existing target object, keeping that object's state first so
    // that an abort can put it back.
    Zkad::ErrorStatus enterIntoOwner(const ZkDbObjectId& ownerId, const ZkDbObjectId& cloneId,
                                     ZkDbObject* clone, const std::string& name) {
        ZkDbObject* owner = nullptr;
        Zkad::ErrorStatus es = zkdbOpenObject(owner, ownerId, ZkDb::kForWrite);
        if (es != Zkad::eOk) return es;
        uint64_t handle = ownerId.handle();
        if (!snapshots_.count(handle)) {
            ZkDbDwgFiler filer(ZkDb::kUndoFiler, to_);
            es = owner->dwgOutFields(&filer);
            if (es == Zkad::eOk) es = filer.filerStatus();
            if (es != Zkad::eOk) {
                owner->close();
                return es;
            }
            snapshots_[handle] = filer.bytes();
        }
        if (ZkDbBlockTableRecord* block = ZkDbBlockTableRecord::cast(owner)) {
            if (!ZkDbEntity::cast(clone))
                es = Zkad::eWrongObjectType;
            else
                block->enterEntity(cloneId);
        } else if (ZkDbDictionary* dict = ZkDbDictionary::cast(owner)) {
            std::string key = name.empty() || dict->has(name) ? std::string("*A") : name;
            es = dict->setAt(key, cloneId);
        } else if (ZkDbSymbolTable* table = ZkDbSymbolTable::cast(owner)) {
            es = table->enterRecord(name, cloneId);
        }
        // The clone was made under this owner: only the list of what it owns has grown.
        if (es == Zkad::eOk && clone->ownerId() == ownerId)
            zkdbRecordOwnedListChange(owner);
        else if (es == Zkad::eOk)
            owner->recordModified();
        owner->close();
        return es;
    }

    ZkDbDatabase* from_;
    ZkDbDatabase* to_;
    ZkDbIdMapping& mapping_;
    ZkDb::FilerType filerType_;
    size_t failAt_; // the test hook's count for this clone; 0: off
    size_t made_ = 0;
    std::vector<Cloned> clones_;
    std::map<uint64_t, std::vector<uint8_t>> snapshots_; // by handle: target objects changed
};

// The checks every clone makes of the objects asked for, before anything happens.
Zkad::ErrorStatus checkSources(const ZkDbDatabase* from, const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids) {
        if (id.isNull()) return Zkad::eNullObjectId;
        if (id.database() != from) return Zkad::eWrongDatabase;
        if (!from->hasHandle(id.handle())) return Zkad::eUnknownHandle;
        if (id.isErased()) return Zkad::eWasErased;
    }
    return Zkad::eOk;
}

// The checks of the owner that receives the primary objects: it exists, is not erased, and a
// block receives entities only (and entities go into blocks only).
Zkad::ErrorStatus checkOwner(const ZkDbDatabase* from, const std::vector<ZkDbObjectId>& ids,
                             const ZkDbObjectId& ownerId) {
    if (ownerId.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* to = ownerId.database();
    const ZkDbObject* owner = to ? to->objectAt(ownerId.handle()) : nullptr;
    if (!owner) return Zkad::eUnknownHandle;
    if (owner->isErased()) return Zkad::eWasErased;
    bool block = ZkDbBlockTableRecord::cast(owner) != nullptr;
    for (const ZkDbObjectId& id : ids)
        if ((ZkDbEntity::cast(from->objectAt(id.handle())) != nullptr) != block)
            return Zkad::eWrongObjectType;
    return Zkad::eOk;
}

// The notices of one kind of clone around the deep-clone ones.
struct CloneNotices {
    std::function<void(ZkRxEventReactor*)> begin;   // after beginDeepClone
    std::function<void(ZkRxEventReactor*)> other;   // before beginDeepCloneXlation
    std::function<void(ZkRxEventReactor*)> end;     // after endDeepClone
    std::function<void(ZkRxEventReactor*)> aborted; // after abortDeepClone
};

// Steps 2 to 6 of clone.h around the work that clones the objects.
Zkad::ErrorStatus runClone(CloneRun& run, ZkDbDatabase* to, ZkDbIdMapping& mapping,
                           const CloneNotices& notices,
                           const std::function<Zkad::ErrorStatus()>& cloneObjects) {
    ZkRxEvent* events = zkrxEvent();
    events->notify([&](ZkRxEventReactor* r) { r->beginDeepClone(to, mapping); });
    if (notices.begin) events->notify(notices.begin);
    Zkad::ErrorStatus es = cloneObjects();
    if (es == Zkad::eOk && notices.other) events->notify(notices.other);
    if (es == Zkad::eOk)
        events->notify([&](ZkRxEventReactor* r) {
            Zkad::ErrorStatus status = Zkad::eOk;
            r->beginDeepCloneXlation(mapping, &status);
            if (es == Zkad::eOk) es = status;
        });
    if (es == Zkad::eOk) es = run.translate();
    if (es != Zkad::eOk) {
        events->notify([&](ZkRxEventReactor* r) { r->abortDeepClone(mapping); });
        if (notices.aborted) events->notify(notices.aborted);
        run.rollBack();
        return es;
    }
    run.finish();
    events->notify([&](ZkRxEventReactor* r) { r->endDeepClone(mapping); });
    if (notices.end) events->notify(notices.end);
    return Zkad::eOk;
}

// Primary objects with the names they have in their source owners.
Zkad::ErrorStatus clonePrimaries(CloneRun& run, ZkDbDatabase* from,
                                 const std::vector<ZkDbObjectId>& ids,
                                 const ZkDbObjectId& ownerId) {
    for (const ZkDbObjectId& id : ids) {
        const ZkDbObject* obj = from->objectAt(id.handle());
        const ZkDbObject* srcOwner = from->objectAt(obj->ownerId().handle());
        std::string name = srcOwner ? nameInOwner(srcOwner, obj) : std::string();
        Zkad::ErrorStatus es = run.cloneInto(id, ownerId, true, true, name);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

} // namespace

void zkdbFailCloneAt(size_t n) {
    gFailCloneAt = n;
}

Zkad::ErrorStatus ZkDbDatabase::deepCloneObjects(const std::vector<ZkDbObjectId>& ids,
                                                 const ZkDbObjectId& ownerId,
                                                 ZkDbIdMapping& mapping,
                                                 ZkDb::DeepCloneType context) {
    Zkad::ErrorStatus es = checkSources(this, ids);
    if (es != Zkad::eOk) return es;
    es = checkOwner(this, ids, ownerId);
    if (es != Zkad::eOk) return es;
    ZkDbDatabase* to = ownerId.database();
    mapping.reset(this, to, context);
    if (ids.empty()) return Zkad::eOk;
    CloneRun run(this, to, mapping, ZkDb::kDeepCloneFiler);
    if (run.betweenDrawings()) run.mapRoots();
    return runClone(run, to, mapping, CloneNotices{},
                    [&] { return clonePrimaries(run, this, ids, ownerId); });
}

Zkad::ErrorStatus ZkDbDatabase::wblockCloneObjects(const std::vector<ZkDbObjectId>& ids,
                                                   const ZkDbObjectId& ownerId,
                                                   ZkDbIdMapping& mapping) {
    Zkad::ErrorStatus es = checkSources(this, ids);
    if (es != Zkad::eOk) return es;
    es = checkOwner(this, ids, ownerId);
    if (es != Zkad::eOk) return es;
    ZkDbDatabase* to = ownerId.database();
    if (to == this) return Zkad::eInvalidInput;
    mapping.reset(this, to, ZkDb::kDcWblkObjects);
    if (ids.empty()) return Zkad::eOk;
    CloneRun run(this, to, mapping, ZkDb::kWblockCloneFiler);
    run.mapRoots();
    CloneNotices notices;
    notices.begin = [&](ZkRxEventReactor* r) { r->beginWblock(to, this); };
    notices.other = [&](ZkRxEventReactor* r) { r->otherWblock(to, mapping, this); };
    notices.end = [&](ZkRxEventReactor* r) { r->endWblock(to); };
    notices.aborted = [&](ZkRxEventReactor* r) { r->abortWblock(to); };
    return runClone(run, to, mapping, notices,
                    [&] { return clonePrimaries(run, this, ids, ownerId); });
}

Zkad::ErrorStatus ZkDbDatabase::insert(ZkDbDatabase* from, ZkDbIdMapping& mapping) {
    if (!from) return Zkad::eNullObjectPointer;
    if (from == this) return Zkad::eInvalidInput;
    ZkDbObjectId fromModel = from->modelSpaceId();
    ZkDbObjectId fromPaper = from->paperSpaceId();
    ZkDbObjectId toModel = modelSpaceId();
    ZkDbObjectId toPaper = paperSpaceId();
    if (from->namedObjectsDictionaryId().isNull() || fromModel.isNull() || fromPaper.isNull() ||
        toModel.isNull() || toPaper.isNull())
        return Zkad::eNotApplicable;

    ZkRxEvent* events = zkrxEvent();
    events->notify([&](ZkRxEventReactor* r) { r->beginInsert(this, from); });
    mapping.reset(from, this, ZkDb::kDcInsert);
    CloneRun run(from, this, mapping, ZkDb::kWblockCloneFiler);
    run.mapRoots();
    run.mapExisting(fromModel, toModel);
    run.mapExisting(fromPaper, toPaper);

    auto cloneDrawing = [&]() {
        Zkad::ErrorStatus es =
            run.mergeDictionary(from->namedObjectsDictionaryId(), namedObjectsDictionaryId());
        if (es != Zkad::eOk) return es;
        for (const ZkDbObjectId& tableId : {from->layerTableId(), from->blockTableId()}) {
            const ZkDbSymbolTable* table = ZkDbSymbolTable::cast(from->objectAt(tableId.handle()));
            if (!table) continue;
            for (const ZkDbObjectId& id : table->recordIds()) {
                es = run.placeReferenced(id);
                if (es != Zkad::eOk) return es;
            }
        }
        const std::pair<ZkDbObjectId, ZkDbObjectId> layouts[] = {{fromModel, toModel},
                                                                 {fromPaper, toPaper}};
        for (const auto& layout : layouts) {
            const auto* block = ZkDbBlockTableRecord::cast(from->objectAt(layout.first.handle()));
            for (const ZkDbObjectId& id : block->entityIds()) {
                es = run.cloneInto(id, layout.second, true, true, std::string());
                if (es != Zkad::eOk) return es;
            }
        }
        return Zkad::eOk;
    };
    CloneNotices notices;
    notices.other = [&](ZkRxEventReactor* r) { r->otherInsert(this, mapping, from); };
    notices.end = [&](ZkRxEventReactor* r) { r->endInsert(this); };
    notices.aborted = [&](ZkRxEventReactor* r) { r->abortInsert(this); };
    return runClone(run, this, mapping, notices, cloneDrawing);
}
