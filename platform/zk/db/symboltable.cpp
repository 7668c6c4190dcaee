#include "zk/db/symboltable.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"

ZK_RX_DEFINE_MEMBERS(ZkDbSymbolTableRecord, ZkDbObject)
ZK_RX_DEFINE_MEMBERS(ZkDbSymbolTable, ZkDbObject)
ZK_RX_DEFINE_MEMBERS(ZkDbBlockTableRecord, ZkDbSymbolTableRecord)
ZK_RX_DEFINE_MEMBERS(ZkDbBlockTable, ZkDbSymbolTable)
ZK_RX_DEFINE_MEMBERS(ZkDbLayerTableRecord, ZkDbSymbolTableRecord)
ZK_RX_DEFINE_MEMBERS(ZkDbLayerTable, ZkDbSymbolTable)
ZK_RX_DEFINE_MEMBERS(ZkDbEntity, ZkDbObject)

Zkad::ErrorStatus ZkDbSymbolTableRecord::setName(const std::string& name) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (name.empty()) return Zkad::eInvalidInput;
    name_ = name;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSymbolTable::getAt(const std::string& name, ZkDbObjectId& id) const {
    id = ZkDbObjectId();
    auto it = byName_.find(zkdbUpperKey(name));
    if (it == byName_.end()) return Zkad::eKeyNotFound;
    id = it->second;
    return Zkad::eOk;
}

bool ZkDbSymbolTable::has(const std::string& name) const {
    return byName_.count(zkdbUpperKey(name)) != 0;
}

Zkad::ErrorStatus ZkDbSymbolTable::add(ZkDbObjectId& id, ZkDbSymbolTableRecord* record) {
    id = ZkDbObjectId();
    if (!record) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (record->getName().empty()) return Zkad::eInvalidInput;
    if (has(record->getName())) return Zkad::eDuplicateKey;
    ZkDbDatabase* db = database();
    if (!db) return Zkad::eNoDatabase;
    Zkad::ErrorStatus es = db->addZkDbObject(id, record, objectId());
    if (es != Zkad::eOk) return es;
    byName_[zkdbUpperKey(record->getName())] = id;
    order_.push_back(id);
    recordModified();
    return Zkad::eOk;
}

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
    entities_.push_back(id);
    recordModified();
    return Zkad::eOk;
}

std::vector<ZkDbObjectId> ZkDbBlockTableRecord::entityIds(bool includeErased) const {
    if (includeErased) return entities_;
    std::vector<ZkDbObjectId> out;
    for (const ZkDbObjectId& id : entities_)
        if (!id.isErased()) out.push_back(id);
    return out;
}

bool ZkDbBlockTableRecord::isLayout() const {
    return zkdbEqualsIgnoreCase(getName(), "*Model_Space") ||
           zkdbEqualsIgnoreCase(getName(), "*Paper_Space");
}

Zkad::ErrorStatus ZkDbEntity::setLayer(const std::string& layer) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (layer.empty()) return Zkad::eInvalidInput;
    layer_ = layer;
    recordModified();
    return Zkad::eOk;
}
