/*
 * Builds the blocks and boxes the index tests work on, closing what it adds and handing back ids
 * through which the tests open the objects again.
 */
#include "spatialindex_support.h"

ZK_RX_DEFINE_MEMBERS(IndexTestBox, ZkDbEntity)
ZK_RX_DEFINE_MEMBERS(IndexTestSubBox, IndexTestBox)

ZkDbObjectId appendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity) {
    // Held open for write until the function returns, so the entity is closed before its block.
    ZkDbObjectPointer<ZkDbBlockTableRecord> rec(block, ZkDb::kForWrite);
    ZkDbObjectId id;
    if (rec->appendZkDbEntity(id, entity) == Zkad::eOk) entity->close();
    return id;
}

ZkDbObjectId addBlock(ZkDbDatabase& db, const std::string& name) {
    ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForWrite);
    auto* rec = new ZkDbBlockTableRecord;
    rec->setName(name);
    ZkDbObjectId id;
    blocks->add(id, rec);
    rec->close();
    return id;
}

ZkDbObjectId addBox(const ZkDbObjectId& block, const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
    return appendToBlock(block, new IndexTestBox(lo, hi));
}
