/*
 * Builds view definition records for a block after checking that the block belongs to the drawing.
 * The three public functions share one path: recordFor resolves the drawing, checks the block and
 * returns a record with its block and direction set, then the caller fills in the fields that
 * differ. A unique_ptr holds the record until release() hands it over, so a failure frees it and
 * leaves out untouched.
 */
#include "tessaly45/mvpart/blockviewdef.h"

#include "tessaly45/mvpart/partrecords.h"

#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <memory>

namespace {

// A new record for a block of db, with the view index's bit set; null when the block is not one
// of db's blocks or the record refuses it.
std::unique_ptr<TevbMvPartViewDef> recordFor(const ZkDbObjectId& blockId, int32_t viewIndex,
                                             ZkDbDatabase*& db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db || blockId.isNull() || blockId.database() != db) return nullptr;
    {
        // This scope ends the read opens of the table and the block before the new record is given
        // the block id.
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForRead);
        if (!table) return nullptr;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
        // Opening as a block table record is not enough: the record must also be owned by this
        // drawing's block table.
        if (!block || block->ownerId() != db->blockTableId()) return nullptr;
    }
    auto record = std::make_unique<TevbMvPartViewDef>();
    if (record->setBlockId(blockId) != Zkad::eOk) return nullptr;
    if (record->setViewDirection(viewIndex, true) != Zkad::eOk) return nullptr;
    return record;
}

} // namespace

Zkad::ErrorStatus tevbCreateBlockViewDef(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                         int32_t viewIndex, const std::string& name,
                                         const std::string& repName, int32_t kind,
                                         ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    record->setName(name);
    record->setDisplayRepName(repName);
    record->setUsesAnnotationScale(0);
    record->setUsesOwnScale(0);
    record->setKind(kind);
    out = record.release();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateBlockViewDefForRep(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                               int32_t viewIndex, const std::string& repName,
                                               ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    record->setDisplayRepName(repName);
    out = record.release();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateBlockViewDefAllReps(TevbMvPartViewDef*& out,
                                                const ZkDbObjectId& blockId, int32_t viewIndex,
                                                ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    // The representation name is emptied because the flag set next makes the definition apply to
    // every representation.
    record->setDisplayRepName(std::string());
    record->setAppliesToAllReps(1);
    out = record.release();
    return Zkad::eOk;
}
