#include "tessaly45/geometry/displayorder.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/sortents.h"
#include "zk/db/symboltable.h"

namespace {

const char* const kSortentsKey = "ZKAD_SORTENTS";

// The model space's sort-entities table, open in mode (the caller closes it); null when it cannot
// be had. create allows making the extension dictionary; a missing table is always made when
// the dictionary exists.
ZkDbSortentsTable* sortentsTable(ZkDb::OpenMode mode, bool create, ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return nullptr;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    if (!space) return nullptr;
    if (space->extensionDictionary().isNull() && create) {
        if (space->upgradeOpen() != Zkad::eOk || space->createExtensionDictionary() != Zkad::eOk)
            return nullptr;
    }
    const ZkDbObjectId xid = space->extensionDictionary();
    if (xid.isNull()) return nullptr;
    ZkDbObjectPointer<ZkDbDictionary> dict(xid, ZkDb::kForRead);
    if (!dict) return nullptr;
    ZkDbObjectId tableId;
    Zkad::ErrorStatus es = dict->getAt(kSortentsKey, tableId);
    if (es == Zkad::eOk) {
        ZkDbSortentsTable* table = nullptr;
        return zkdbOpenObject(table, tableId, mode) == Zkad::eOk ? table : nullptr;
    }
    if (es != Zkad::eKeyNotFound || dict->upgradeOpen() != Zkad::eOk) return nullptr;
    auto* table = new ZkDbSortentsTable;
    table->setBlockId(db->modelSpaceId());
    if (dict->setAt(kSortentsKey, table, tableId) != Zkad::eOk) {
        delete table;
        return nullptr;
    }
    if (mode == ZkDb::kForRead) table->downgradeOpen();
    return table;
}

// The model space's sort-entities table of the drawing db open for read, as the drawing holds
// it: null when it has none (nothing is made, so that a comparison, which draws ask, changes
// nothing in the drawing). False when there is no drawing or its model space does not open.
bool existingSortentsTable(ZkDbSortentsTable*& table, ZkDbDatabase* db) {
    table = nullptr;
    if (!db) return false;
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    if (!space) return false;
    const ZkDbObjectId xid = space->extensionDictionary();
    if (xid.isNull()) return true;
    ZkDbObjectPointer<ZkDbDictionary> dict(xid, ZkDb::kForRead);
    ZkDbObjectId tableId;
    if (dict && dict->getAt(kSortentsKey, tableId) == Zkad::eOk &&
        zkdbOpenObject(table, tableId, ZkDb::kForRead) != Zkad::eOk)
        table = nullptr;
    return true;
}

// The draw-order key of an entity: the table's sort handle, else (also without a table) its own
// handle. False for an entity that does not open as one (the key then stays as it was).
bool keyOf(const ZkDbSortentsTable* table, const ZkDbObjectId& id, ZkDbHandle& key) {
    if (table && table->getSortHandle(id, key)) return true;
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    if (!entity) return false;
    key = entity->objectId().handle();
    return true;
}

// The drawing whose model-space order a move changes: that of the entities moved (the target's,
// else the first id's in a drawing), so that they are ordered in their own drawing whichever
// drawing the host works in, as the comparison reads them; null (the working drawing) when no id
// is in one.
ZkDbDatabase* drawingOfMove(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target) {
    if (ZkDbDatabase* db = target.database()) return db;
    for (const ZkDbObjectId& id : ids)
        if (ZkDbDatabase* db = id.database()) return db;
    return nullptr;
}

// Hands each id on its own to the table's move, in array order or from the last id to the
// first.
template <class Move>
int moveEach(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target, bool reverse,
             Move one) {
    ZkDbSortentsTable* table = sortentsTable(ZkDb::kForWrite, true, drawingOfMove(ids, target));
    if (!table) return 1;
    if (reverse) {
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            one(*table, *it);
    } else {
        for (const ZkDbObjectId& id : ids)
            one(*table, id);
    }
    table->close();
    return 1;
}

} // namespace

bool tevbDrawOrderBefore(const ZkDbObjectId& a, const ZkDbObjectId& b) {
    if (a.isNull() || b.isNull()) return false;
    // A drawing without a table draws by the entities' own handles, which is what a new, empty
    // table would answer.
    // The entities are ordered by the table of their own drawing, whichever drawing the host
    // works in: a drawing drawn beside the working one keeps its own order.
    ZkDbSortentsTable* table = nullptr;
    if (!existingSortentsTable(table, a.database())) return false;
    ZkDbHandle ka = 0, kb = 0;
    keyOf(table, a, ka);
    keyOf(table, b, kb);
    if (table) table->close();
    return ka < kb;
}

void TevbDisplayOrder::initialize() {}

int TevbDisplayOrder::moveToTop(const std::vector<ZkDbObjectId>& ids) {
    return moveEach(ids, ZkDbObjectId(), false,
                    [](ZkDbSortentsTable& t, const ZkDbObjectId& id) { t.moveToTop({id}); });
}

int TevbDisplayOrder::moveToBottom(const std::vector<ZkDbObjectId>& ids) {
    return moveEach(ids, ZkDbObjectId(), false,
                    [](ZkDbSortentsTable& t, const ZkDbObjectId& id) { t.moveToBottom({id}); });
}

int TevbDisplayOrder::moveAbove(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target) {
    return moveEach(ids, target, false, [&](ZkDbSortentsTable& t, const ZkDbObjectId& id) {
        t.moveAbove({id}, target);
    });
}

int TevbDisplayOrder::moveBelow(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& target) {
    return moveEach(ids, target, true, [&](ZkDbSortentsTable& t, const ZkDbObjectId& id) {
        t.moveBelow({id}, target);
    });
}
