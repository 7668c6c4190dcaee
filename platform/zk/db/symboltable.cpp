/*
 * Keeps a drawing's named records and the tables that find them, and reads and writes both as DWG
 * and DXF. A table holds two views of the same records, a map from upper-case key to id for lookup
 * and a list of ids for order, and the two must change together. A record is named first, then
 * added, which hands it to the database, then closed. In filing, a derived class runs its base
 * class's part first and then its own, in the same order for reading and writing. Table, block and
 * layer readers gather into locals and store them only once their own part is accepted.
 */
#include "zk/db/symboltable.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/referenceindex.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {
// Creation functions, so that a drawing being read can make these classes by name.
template <class T> ZkRxObject* createObject() {
    return new T;
}
} // namespace

// The two base classes are given no creation function, so only the concrete tables and records can
// be made by name.
ZK_RX_DEFINE_MEMBERS(ZkDbSymbolTableRecord, ZkDbObject)
ZK_RX_DEFINE_MEMBERS(ZkDbSymbolTable, ZkDbObject)
ZK_RX_DEFINE_MEMBERS(ZkDbBlockTableRecord, ZkDbSymbolTableRecord,
                     createObject<ZkDbBlockTableRecord>)
ZK_RX_DEFINE_MEMBERS(ZkDbBlockTable, ZkDbSymbolTable, createObject<ZkDbBlockTable>)
ZK_RX_DEFINE_MEMBERS(ZkDbLayerTableRecord, ZkDbSymbolTableRecord,
                     createObject<ZkDbLayerTableRecord>)
ZK_RX_DEFINE_MEMBERS(ZkDbLayerTable, ZkDbSymbolTable, createObject<ZkDbLayerTable>)
ZK_RX_DEFINE_MEMBERS(ZkDbTextStyleTableRecord, ZkDbSymbolTableRecord,
                     createObject<ZkDbTextStyleTableRecord>)

namespace {
// Whether record may take name: not an empty one, and the standard text style only its own.
bool mayTakeName(const ZkDbSymbolTableRecord* record, const std::string& name) {
    if (name.empty()) return false;
    // An unchanged name passes first, so the walk through the drawing's objects behind
    // zkdbIsStandardTextStyle runs only for a real change of name. A style that is still nameless
    // is not the standard one yet, which is how a new style can be given that name.
    return name == record->getName() || !zkdbIsStandardTextStyle(record);
}
} // namespace

Zkad::ErrorStatus ZkDbSymbolTableRecord::setName(const std::string& name) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!mayTakeName(this, name)) return Zkad::eInvalidInput;
    name_ = name;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSymbolTable::getAt(const std::string& name, ZkDbObjectId& id) const {
    // Cleared before the lookup, so a caller that gets eKeyNotFound holds a null id and not an old
    // one. Keys ignore case: "Walls" and "WALLS" reach the same entry.
    id = ZkDbObjectId();
    auto it = byName_.find(zkdbUpperKey(name));
    if (it == byName_.end()) return Zkad::eKeyNotFound;
    id = it->second;
    return Zkad::eOk;
}

bool ZkDbSymbolTable::has(const std::string& name) const {
    return byName_.count(zkdbUpperKey(name)) != 0;
}

// The record must have its name before it comes here, because the key is built from the name at
// this moment. A refusal leaves the table as it was, and the record stays with the caller, as
// zkdbCreateBlock shows by deleting it.
Zkad::ErrorStatus ZkDbSymbolTable::add(ZkDbObjectId& id, ZkDbSymbolTableRecord* record) {
    id = ZkDbObjectId();
    if (!record) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (record->getName().empty()) return Zkad::eInvalidInput;
    if (has(record->getName())) return Zkad::eDuplicateKey;
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    // The database goes first because it gives the id that both views need and may still refuse
    // the record. Passing the table's own id makes the table the owner.
    Zkad::ErrorStatus es = db->addZkDbObject(id, record, objectId());
    if (es != Zkad::eOk) return es;
    byName_[zkdbUpperKey(record->getName())] = id;
    order_.push_back(id);
    zkdbRecordOwnedListChange(this);
    return Zkad::eOk;
}

// Unlike add, this neither hands an object to the database nor checks for write access; it only
// links an id that the caller already has. The key is tested before either view changes, so a
// duplicate leaves both as they were.
Zkad::ErrorStatus ZkDbSymbolTable::enterRecord(const std::string& name, const ZkDbObjectId& id) {
    if (name.empty() || id.isNull()) return Zkad::eInvalidInput;
    if (has(name)) return Zkad::eDuplicateKey;
    byName_[zkdbUpperKey(name)] = id;
    order_.push_back(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockTableRecord::appendZkDbEntity(ZkDbObjectId& id, ZkDbEntity* entity) {
    id = ZkDbObjectId();
    if (!entity) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    Zkad::ErrorStatus es = db->addZkDbObject(id, entity, objectId());
    if (es != Zkad::eOk) return es;
    // The entity joins the list only after the database has taken it, so the list gains no id for
    // a refused entity. Its place at the end is its place in the block's order.
    entities_.push_back(id);
    zkdbRecordOwnedListChange(this);
    return Zkad::eOk;
}

std::vector<ZkDbObjectId> ZkDbBlockTableRecord::entityIds(bool includeErased) const {
    // The block of a loaded external reference holds the referenced drawing's model space.
    if (entities_.empty() && isFromExternalReference() && database()) {
        // Reached only when the block has a path and no entities of its own. If the referenced
        // drawing is not loaded, or its model space cannot be opened, the code falls through and
        // answers this block's own empty list. Otherwise the ids belong to the other drawing and
        // must not be looked up in this one.
        if (ZkDbDatabase* xref = database()->xrefDatabase(objectId())) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(xref->modelSpaceId(), ZkDb::kForRead);
            if (space) return space->entityIds(includeErased);
        }
    }
    if (includeErased) return entities_;
    std::vector<ZkDbObjectId> out;
    for (const ZkDbObjectId& id : entities_)
        if (!id.isErased()) out.push_back(id);
    return out;
}

// Climbs from a block to the blocks that contain references to it. Say reference r1 lies in block
// B and shows A, and r2 lies in model space and shows B. Asked of A, directOnly gives r1 alone.
// Without it, r1 puts B on the list, the second round finds r2, and the climb ends there because
// r2's owner is a layout.
Zkad::ErrorStatus ZkDbBlockTableRecord::getBlockReferenceIds(std::vector<ZkDbObjectId>& ids,
                                                             bool directOnly,
                                                             bool /*forceValidity*/) const {
    ids.clear();
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    // Every live reference of the drawing with the block it shows, in handle order.
    std::vector<std::pair<ZkDbObjectId, const ZkDbBlockReference*>> refs;
    // The drawing is walked once and its references kept, so each block on the list is checked
    // against them without another walk. The kept pointers are used only within this call.
    for (const ZkDbObjectId& id : db->objectIds()) {
        const ZkDbObject* obj = db->objectAt(id.handle());
        if (const ZkDbBlockReference* ref = ZkDbBlockReference::cast(obj))
            if (!ref->isErased()) refs.emplace_back(id, ref);
    }
    // Blocks still to look for, starting with this one; a block is looked for once, so blocks
    // that show each other end the walk.
    std::vector<ZkDbObjectId> blocks{objectId()};
    std::set<ZkDbObjectId> seenBlocks{objectId()};
    std::set<ZkDbObjectId> found;
    // Goes by index because the loop body appends to blocks, which may move its storage and would
    // invalidate the iterators of a range loop. The size is read again each round so that appended
    // blocks get their turn.
    for (size_t i = 0; i < blocks.size(); ++i) {
        for (const auto& r : refs) {
            if (r.second->blockTableRecord() != blocks[i]) continue;
            found.insert(r.first);
            if (directOnly) continue;
            const ZkDbObjectId owner = r.second->ownerId();
            const auto* ownerBlock = ZkDbBlockTableRecord::cast(db->objectAt(owner.handle()));
            // insert(...).second is true only the first time an owner is met. Without that test,
            // two blocks that contain references to each other would add one another forever.
            // Layouts are left out, so the climb stops at them.
            if (ownerBlock && !ownerBlock->isLayout() && seenBlocks.insert(owner).second)
                blocks.push_back(owner);
        }
    }
    // Blocks are visited in the order they are found, which need not be handle order; the set has
    // sorted the ids in the meantime.
    ids.assign(found.begin(), found.end());
    return Zkad::eOk;
}

bool ZkDbBlockTableRecord::isLayout() const {
    // The whole name must match, ignoring case: "*MODEL_SPACE" is a layout, while "*Paper_Space0"
    // is not.
    return zkdbEqualsIgnoreCase(getName(), "*Model_Space") ||
           zkdbEqualsIgnoreCase(getName(), "*Paper_Space");
}

Zkad::ErrorStatus ZkDbBlockTableRecord::subErase(bool erasing) {
    // Only erasing is refused; a call that undoes an erase goes on to the base class for layouts
    // too.
    if (erasing && isLayout()) return Zkad::eCannotBeErased;
    return ZkDbSymbolTableRecord::subErase(erasing);
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDbSymbolTableRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(name_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTableRecord::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::string name;
    es = filer->readString(&name);
    if (es != Zkad::eOk) return es;
    name_ = std::move(name);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTableRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbSymbolTableRecord");
    filer->writeString(2, name_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTableRecord::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbSymbolTableRecord")) return Zkad::eWrongSubclassMarker;
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        // A group other than the name is not part of this class's data. Answering eEndOfObject
        // ends this part, and the derived class then looks for its own subclass marker.
        if (item.groupCode != 2) return Zkad::eEndOfObject;
        if (!mayTakeName(this, item.text)) {
            // The error goes on the filer with a message as well as back through the return value,
            // so a caller that looks only at the filer's status sees it too.
            filer->setError(Zkad::eInvalidInput, "DXF name the standard text style cannot take");
            return Zkad::eInvalidInput;
        }
        name_ = item.text;
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus ZkDbSymbolTable::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Keys by id, so the records are written in the order they were added. The name filed is
    // the table's own lookup key; the record files the spelling of its name itself.
    std::map<ZkDbObjectId, std::string> names;
    // Turns the lookup map round so that a name can be found by id. With keys DOOR for id 9 and
    // WALL for id 5, and 5 added first, the map lists DOOR first but the pairs come out as WALL,
    // DOOR. This relies on each id in order_ having a key in byName_; names[id] would file an
    // empty name for one without.
    for (const auto& e : byName_)
        names[e.second] = e.first;
    std::vector<std::pair<std::string, ZkDbObjectId>> pairs;
    for (const ZkDbObjectId& id : order_)
        pairs.emplace_back(names[id], id);
    zkdbWriteNamedIds(filer, pairs);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTable::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::vector<std::pair<std::string, ZkDbObjectId>> pairs;
    es = zkdbReadNamedIds(filer, pairs, true);
    if (es != Zkad::eOk) return es;
    // A record stands under one name: the table files each record once, under its own key, so
    // a record under two names could not be written back as it was read.
    std::map<std::string, ZkDbObjectId> byName;
    std::vector<ZkDbObjectId> order;
    std::set<ZkDbObjectId> records;
    for (const auto& p : pairs) {
        // The insert fails for an id already seen. The filer's status is set as well, so the
        // failure shows there and not just in the return value.
        if (!records.insert(p.second).second) {
            filer->setFilerStatus(Zkad::eFilerError);
            return Zkad::eFilerError;
        }
        byName.emplace(zkdbUpperKey(p.first), p.second);
        order.push_back(p.second);
    }
    // Both views are replaced together and only here, so data refused above leave the old lookup
    // and order in place.
    byName_ = std::move(byName);
    order_ = std::move(order);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTable::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbSymbolTable");
    std::map<ZkDbObjectId, std::string> names;
    for (const auto& e : byName_)
        names[e.second] = e.first;
    for (const ZkDbObjectId& id : order_) {
        filer->writeString(2, names[id]);
        filer->writeObjectId(360, id);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSymbolTable::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbSymbolTable")) return Zkad::eWrongSubclassMarker;
    std::map<std::string, ZkDbObjectId> byName;
    std::vector<ZkDbObjectId> order;
    std::set<ZkDbObjectId> records; // each record under one name, as for DWG
    std::string pendingName;
    // True between a name and its id, since the groups must alternate: 2, 360, 2, 360. A second
    // name while one is waiting, or an id with no name before it, matches neither branch below and
    // ends the part.
    bool haveName = false;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 2 && !haveName) {
            pendingName = item.text;
            haveName = true;
            return Zkad::eOk;
        }
        if (item.groupCode == 360 && haveName) {
            haveName = false;
            if (pendingName.empty() || item.id.isNull()) return Zkad::eBadDxfSequence;
            // The first test catches one record under two names, the second two names with the
            // same key, such as "Walls" and "WALLS". Either would leave order_ and byName_
            // disagreeing.
            if (!records.insert(item.id).second ||
                !byName.emplace(zkdbUpperKey(pendingName), item.id).second)
                return Zkad::eDuplicateKey;
            order.push_back(item.id);
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
    if (es != Zkad::eOk) return es;
    // A name still waiting means its id never came, either because the data ended or because
    // another group stood in its place.
    if (haveName) return Zkad::eBadDxfSequence;
    byName_ = std::move(byName);
    order_ = std::move(order);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockTableRecord::setOrigin(const ZkGePoint3d& origin) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return Zkad::eInvalidInput;
    origin_ = origin;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockTableRecord::setIsFromOverlayReference(bool overlay) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    overlay_ = overlay;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockTableRecord::getGeomExtents(ZkDbExtents& extents) const {
    ZkDbExtents all;
    for (const ZkDbObjectId& id : entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        // What is not drawn takes no room.
        if (!entity || entity->visibility() == ZkDb::kInvisible) continue;
        ZkDbExtents one;
        Zkad::ErrorStatus es = entity->getGeomExtents(one);
        // A block that shows itself: the whole answer is wrong, not only this entity's.
        if (es == Zkad::eInvalidInput) return es;
        if (es == Zkad::eOk) all.addExt(one);
    }
    // Entities that answer another error have added nothing, so an empty box means that nothing
    // could be measured. The caller's extents are written only on success.
    if (all.isEmpty()) return Zkad::eNotApplicable;
    extents = all;
    return Zkad::eOk;
}

Zkad::ErrorStatus zkdbBlockIdByName(ZkDbDatabase* db, const std::string& name, ZkDbObjectId& id) {
    if (!db) return Zkad::eNullObjectPointer;
    ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForRead);
    if (!table) return table.openStatus();
    // getAt clears id before it looks, so an unknown name leaves id null, whereas a null drawing
    // or a table that cannot be opened leaves it untouched.
    return table->getAt(name, id);
}

Zkad::ErrorStatus zkdbCreateBlock(ZkDbDatabase* db, const std::string& name,
                                  const ZkGePoint3d& origin, ZkDbObjectId& id) {
    if (!db) return Zkad::eNullObjectPointer;
    // The empty test must come first, since name[0] has no character to look at in an empty name.
    if (name.empty() || name[0] == '*') return Zkad::eInvalidInput;
    ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
    if (!table) return table.openStatus();
    if (table->has(name)) return Zkad::eDuplicateKey;
    auto* record = new ZkDbBlockTableRecord;
    Zkad::ErrorStatus es = record->setName(name);
    if (es != Zkad::eOk) {
        delete record;
        return es;
    }
    ZkDbObjectId made;
    es = table->add(made, record);
    if (es != Zkad::eOk) {
        // The database has not taken the record, so it is still owned here and must be deleted.
        // After a successful add it must be closed instead.
        delete record;
        return es;
    }
    // Has to come before close, because setOrigin needs the record open for write. The new id
    // waits in made, so the caller's id changes only when every step has succeeded.
    es = record->setOrigin(origin);
    record->close();
    if (es == Zkad::eOk) id = made;
    return es;
}

Zkad::ErrorStatus ZkDbBlockTableRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The base part also answers a null filer, so the filer is used below only when there is one.
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Files the raw list and not entityIds(), which would drop erased entities and, for an
    // external reference, give ids of the other drawing.
    filer->writeUInt32(static_cast<uint32_t>(entities_.size()));
    for (const ZkDbObjectId& id : entities_)
        filer->writeHardOwnershipId(id);
    filer->writeString(pathName_);
    filer->writePoint3d(origin_);
    filer->writeBool(overlay_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockTableRecord::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    uint32_t count = 0;
    es = filer->readUInt32(&count);
    if (es != Zkad::eOk) return es;
    std::vector<ZkDbObjectId> entities;
    // Each id takes more than a byte of the stream.
    entities.reserve(std::min<size_t>(count, filer->unreadBytes()));
    for (uint32_t i = 0; i < count; ++i) {
        ZkDbObjectId id;
        es = filer->readHardOwnershipId(&id);
        if (es != Zkad::eOk) return es;
        entities.push_back(id);
    }
    std::string path;
    es = filer->readString(&path);
    if (es != Zkad::eOk) return es;
    // Data of the first format has neither base point nor overlay flag.
    ZkGePoint3d origin;
    bool overlay = false;
    if (filer->dataFormat() >= 2) {
        filer->readPoint3d(&origin);
        filer->readBool(&overlay);
        if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    }
    // Stored together after the last read, so a failure above leaves the block's own fields alone;
    // the name was already stored by the base part.
    entities_ = std::move(entities);
    pathName_ = std::move(path);
    origin_ = origin;
    overlay_ = overlay;
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockTableRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbBlockTableRecord");
    filer->writeString(1, pathName_);
    // The base point and the flags are left out at their defaults. The reader starts from the same
    // defaults, so a missing group reads back as the value it stood for.
    if (!(origin_ == ZkGePoint3d::kOrigin)) filer->writePoint3d(10, origin_);
    if (overlay_) filer->writeInt16(70, 8);
    for (const ZkDbObjectId& id : entities_)
        filer->writeObjectId(360, id);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockTableRecord::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbBlockTableRecord")) return Zkad::eWrongSubclassMarker;
    std::vector<ZkDbObjectId> entities;
    std::string path;
    ZkGePoint3d origin;
    bool overlay = false;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 1) {
            path = item.text;
            return Zkad::eOk;
        }
        if (item.groupCode == 10) {
            origin = item.point;
            return Zkad::eOk;
        }
        if (item.groupCode == 70) {
            // Only the bit worth 8 counts: 12 (8 + 4) marks an overlay, 4 does not.
            overlay = (item.integer & 8) != 0;
            return Zkad::eOk;
        }
        if (item.groupCode != 360) return Zkad::eEndOfObject;
        entities.push_back(item.id);
        return Zkad::eOk;
    });
    if (es != Zkad::eOk) return es;
    entities_ = std::move(entities);
    pathName_ = std::move(path);
    origin_ = origin;
    overlay_ = overlay;
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLayerTableRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeBool(locked_);
    filer->writeBool(off_);
    filer->writeBool(frozen_);
    filer->writeInt16(color_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLayerTableRecord::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    bool locked = false, off = false, frozen = false;
    // The locals start as a new layer's values. Data of format 3 hold only the lock, so the layer
    // comes out on, thawed and with colour 7, which passes the range test below.
    std::int16_t color = 7;
    filer->readBool(&locked);
    if (filer->dataFormat() >= 4) {
        filer->readBool(&off);
        filer->readBool(&frozen);
        filer->readInt16(&color);
    }
    // One check covers all the reads above and must come before the range test, so that a failed
    // read is reported as such and not as a bad colour.
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (color < 1 || color > 255) return Zkad::eInvalidInput;
    locked_ = locked;
    off_ = off;
    frozen_ = frozen;
    color_ = color;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLayerTableRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbLayerTableRecord");
    filer->writeBool(290, locked_);
    filer->writeBool(291, off_);
    filer->writeBool(292, frozen_);
    filer->writeInt16(62, color_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLayerTableRecord::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbLayerTableRecord")) return Zkad::eWrongSubclassMarker;
    // Starts from the layer's present values, unlike the DWG reader, so a group missing from the
    // data leaves that setting as it is.
    bool locked = locked_, off = off_, frozen = frozen_;
    std::int16_t color = color_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 290:
            locked = item.integer != 0;
            return Zkad::eOk;
        case 291:
            off = item.integer != 0;
            return Zkad::eOk;
        case 292:
            frozen = item.integer != 0;
            return Zkad::eOk;
        case 62:
            // The range is tested before the value is narrowed to 16 bits. Narrowed first, 65543
            // (65536 + 7) would typically wrap to 7 and pass as a valid colour.
            if (item.integer < 1 || item.integer > 255) return Zkad::eBadDxfSequence;
            color = static_cast<std::int16_t>(item.integer);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    locked_ = locked;
    off_ = off;
    frozen_ = frozen;
    color_ = color;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbTextStyleTableRecord::setTextSize(double size) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The finite test is needed beside the sign test because NaN < 0.0 is false, and NaN would
    // otherwise be stored.
    if (!std::isfinite(size) || size < 0.0) return Zkad::eInvalidInput;
    textSize_ = size;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbTextStyleTableRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeDouble(textSize_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbTextStyleTableRecord::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    double size = 0.0;
    es = filer->readDouble(&size);
    if (es != Zkad::eOk) return es;
    // A stored height the setter would refuse reads as no fixed height.
    textSize_ = std::isfinite(size) && size >= 0.0 ? size : 0.0;
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbTextStyleTableRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbTextStyleTableRecord");
    filer->writeDouble(40, textSize_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbTextStyleTableRecord::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbSymbolTableRecord::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbTextStyleTableRecord")) return Zkad::eWrongSubclassMarker;
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode != 40) return Zkad::eEndOfObject;
        // A height that setTextSize would refuse, such as -2.5, becomes 0, and the read goes on.
        // Without a group 40 the present height stays.
        textSize_ = std::isfinite(item.real) && item.real >= 0.0 ? item.real : 0.0;
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus zkdbFindTextStyle(const ZkDbDatabase* db, const std::string& name,
                                    ZkDbObjectId& id) {
    if (!db) return Zkad::eNullObjectPointer;
    for (ZkDbObject* obj : db->objectsInHandleOrder()) {
        const auto* style = ZkDbTextStyleTableRecord::cast(obj);
        // The match is exact, unlike a table lookup: "standard" does not find "Standard". On a
        // miss id keeps its old value, whereas getAt clears it.
        if (style && !style->isErased() && style->getName() == name) {
            id = style->objectId();
            return Zkad::eOk;
        }
    }
    return Zkad::eKeyNotFound;
}

bool zkdbIsStandardTextStyle(const ZkDbSymbolTableRecord* record) {
    // The cheap tests come first, since the search below walks the drawing's objects. With two
    // live styles named "Standard" at handles 5 and 9, only 5 is the standard one; once 5 is
    // erased, 9 takes its place. A style in no drawing is never it, because the search refuses a
    // null database.
    if (!record || !ZkDbTextStyleTableRecord::cast(record) || record->isErased() ||
        record->getName() != kZkDbStandardTextStyleName)
        return false;
    ZkDbObjectId standard;
    return zkdbFindTextStyle(record->database(), kZkDbStandardTextStyleName, standard) ==
               Zkad::eOk &&
           standard == record->objectId();
}

bool zkdbHeldStandardTextStyle(const ZkDbDatabase* db) {
    if (!db) return false;
    for (ZkDbObject* obj : db->objectsInHandleOrder()) {
        const auto* style = ZkDbTextStyleTableRecord::cast(obj);
        // Erased styles count here, unlike in zkdbFindTextStyle. That tells a drawing whose user
        // erased the style from one that never had it.
        if (style && style->getName() == kZkDbStandardTextStyleName) return true;
    }
    return false;
}

Zkad::ErrorStatus zkdbAddStandardTextStyle(ZkDbDatabase* db, ZkDbObjectId& added) {
    added = ZkDbObjectId();
    if (!db) return Zkad::eNullObjectPointer;
    ZkDbObjectId found;
    // A live style already there is a success, and added stays null so that the caller can tell
    // nothing was made.
    if (zkdbFindTextStyle(db, kZkDbStandardTextStyleName, found) == Zkad::eOk) return Zkad::eOk;
    auto* style = new ZkDbTextStyleTableRecord;
    // The name is set before the style enters the drawing, while it is still nameless and the rule
    // that guards the standard style's name does not apply to it.
    style->setName(kZkDbStandardTextStyleName);
    ZkDbObjectId id;
    const Zkad::ErrorStatus es = db->addZkDbObject(id, style);
    if (es != Zkad::eOk) {
        // As in zkdbCreateBlock, a refused object is still owned here.
        delete style;
        return es;
    }
    style->close();
    added = id;
    return Zkad::eOk;
}
