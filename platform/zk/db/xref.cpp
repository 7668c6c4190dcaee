/*
 * Attaches, reloads and unloads the drawings behind external-reference blocks. A host database
 * owns each loaded drawing in a map keyed by the block's handle, and the free functions work on
 * that map through the take and set methods. Attach and reload read the file before touching the
 * host, so a failed read leaves it as it was. Releasing notices go out while the old drawing is
 * still in the map, loaded notices once the new one is there.
 */
#include "zk/db/xref.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/rx/event.h"

#include <memory>

namespace {

// The path of an external-reference block; 16, the open status, or 46 for a block that is no
// external reference.
Zkad::ErrorStatus xrefPath(const ZkDbObjectId& blockId, std::string& path) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    if (!block) return block.openStatus();
    if (!block->isFromExternalReference()) return Zkad::eWrongObjectType;
    path = block->pathName();
    return Zkad::eOk;
}

} // namespace

ZkDbDatabase* ZkDbDatabase::xrefDatabase(const ZkDbObjectId& blockId) const {
    // The map's key is the bare handle, which says nothing of the drawing: without this test,
    // block 2A of another drawing would find this drawing's block 2A.
    if (blockId.database() != this) return nullptr;
    auto it = xrefDatabases_.find(blockId.handle());
    return it == xrefDatabases_.end() ? nullptr : it->second.get();
}

void ZkDbDatabase::setXrefDatabase(const ZkDbObjectId& blockId, std::unique_ptr<ZkDbDatabase> db) {
    // The drawing is passed by value, so a refused one is destroyed on return.
    if (blockId.database() != this || !db) return;
    db->setXrefBlockId(blockId);
    xrefDatabases_[blockId.handle()] = std::move(db);
}

std::unique_ptr<ZkDbDatabase> ZkDbDatabase::takeXrefDatabase(const ZkDbObjectId& blockId) {
    std::unique_ptr<ZkDbDatabase> out;
    if (blockId.database() != this) return out;
    auto it = xrefDatabases_.find(blockId.handle());
    if (it == xrefDatabases_.end()) return out;
    // Moved out before the erase, which would otherwise destroy the drawing with its entry.
    out = std::move(it->second);
    xrefDatabases_.erase(it);
    return out;
}

ZkDbDatabase* zkdbXrefDatabase(const ZkDbObjectId& blockId) {
    ZkDbDatabase* host = blockId.database();
    return host ? host->xrefDatabase(blockId) : nullptr;
}

Zkad::ErrorStatus zkdbAttachXref(ZkDbObjectId& blockId, ZkDbDatabase* host, const std::string& path,
                                 const std::string& blockName) {
    blockId = ZkDbObjectId();
    if (!host) return Zkad::eNullObjectPointer;
    if (path.empty() || blockName.empty()) return Zkad::eInvalidInput;
    {
        // This read open lasts only for the inner scope, so the table is not held while the file
        // loads or when it is opened again for write.
        ZkDbObjectPointer<ZkDbBlockTable> table(host->blockTableId(), ZkDb::kForRead);
        if (!table) return table.openStatus();
        if (table->has(blockName)) return Zkad::eDuplicateKey;
    }
    std::unique_ptr<ZkDbDatabase> drawing;
    Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, drawing);
    if (es != Zkad::eOk) return es;

    ZkDbObjectPointer<ZkDbBlockTable> table(host->blockTableId(), ZkDb::kForWrite);
    if (!table) return table.openStatus();
    auto* block = new ZkDbBlockTableRecord;
    block->setName(blockName);
    block->setPathName(path);
    ZkDbObjectId id;
    es = table->add(id, block);
    if (es != Zkad::eOk) {
        // Until add succeeds the block still belongs to this function.
        delete block;
        return es;
    }
    // Block and table are closed before the notice, so a receiver finds neither still open for
    // write.
    block->close();
    table.close();
    host->setXrefDatabase(id, std::move(drawing));
    blockId = id;
    zkrxEvent()->notify(
        [&](ZkRxEventReactor* r) { r->xrefSubcommandAttachItem(host, ZkRx::kXrefItemLoaded, id); });
    return Zkad::eOk;
}

Zkad::ErrorStatus zkdbReloadXref(const ZkDbObjectId& blockId) {
    std::string path;
    Zkad::ErrorStatus es = xrefPath(blockId, path);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkDbDatabase> drawing;
    es = zkdbOpenDrawingFile(path, drawing);
    if (es != Zkad::eOk) return es;
    // Used without a null test: xrefPath has already opened the block through this id.
    ZkDbDatabase* host = blockId.database();
    ZkRxEvent* events = zkrxEvent();
    if (host->xrefDatabase(blockId))
        events->notify([&](ZkRxEventReactor* r) {
            r->xrefSubcommandReloadItem(host, ZkRx::kXrefItemReleasing, blockId);
        });
    // The old drawing goes only now, after the notice, when the new one takes its place.
    std::unique_ptr<ZkDbDatabase> old = host->takeXrefDatabase(blockId);
    host->setXrefDatabase(blockId, std::move(drawing));
    old.reset();
    events->notify([&](ZkRxEventReactor* r) {
        r->xrefSubcommandReloadItem(host, ZkRx::kXrefItemLoaded, blockId);
    });
    return Zkad::eOk;
}

Zkad::ErrorStatus zkdbUnloadXref(const ZkDbObjectId& blockId) {
    std::string path;
    Zkad::ErrorStatus es = xrefPath(blockId, path);
    if (es != Zkad::eOk) return es;
    ZkDbDatabase* host = blockId.database();
    if (!host->xrefDatabase(blockId)) return Zkad::eNotLoaded;
    zkrxEvent()->notify([&](ZkRxEventReactor* r) {
        r->xrefSubcommandUnloadItem(host, ZkRx::kXrefItemReleasing, blockId);
    });
    // The entry leaves the map first and the drawing is destroyed after, so a lookup made
    // meanwhile finds none.
    host->takeXrefDatabase(blockId).reset();
    return Zkad::eOk;
}
