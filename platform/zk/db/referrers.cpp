#include "zk/db/referrers.h"

#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/referenceindex.h"

#include <cstdint>
#include <vector>

namespace {

// The referrers of target from the drawing's reference index: each object whose filed ids name
// target (those open and changed as they stand), less the target itself, its owner, the object
// an undo is restoring (it does not open) and, unless asked, the erased ones.
Zkad::ErrorStatus findReferrers(const ZkDbObjectId& target, std::vector<ZkDbObjectId>& out,
                                std::vector<int>* marks, bool includeErased) {
    if (target.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* db = target.database();
    if (!db) return Zkad::eNoDatabase;
    ZkDbObjectId owner;
    if (const ZkDbObject* obj = db->objectAt(target.handle())) owner = obj->ownerId();
    std::vector<uint64_t> handles;
    zkdbReferenceIndex(db)->referrers(target.handle(), handles);
    for (uint64_t h : handles) {
        const ZkDbObject* obj = db->objectAt(h);
        if (!obj || obj == db->objectBeingUndone()) continue;
        const ZkDbObjectId id = obj->objectId();
        if (id == target || id == owner) continue;
        if (obj->isErased() && !includeErased) continue;
        out.push_back(id);
        if (marks) marks->push_back(obj->isErased() ? 1 : 0);
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus zkdbFindReferringObjects(const ZkDbObjectId& target,
                                           std::vector<ZkDbObjectId>& out, bool includeErased) {
    return findReferrers(target, out, nullptr, includeErased);
}

Zkad::ErrorStatus zkdbFindReferringObjects(const ZkDbObjectId& target,
                                           std::vector<ZkDbObjectId>& out,
                                           std::vector<int>& marks) {
    return findReferrers(target, out, &marks, true);
}
