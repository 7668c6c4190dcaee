/*
 * Carries a drawn member's bound block, kept haloed lines, dependent ids and end joins through a
 * DWG filer. Reader and writer walk the same fields in the same order, so a change on one side
 * needs its twin on the other. The box and an int32 flag go to any filer; cells and ids follow
 * only when the flag is 1 and the filer is a file filer, which both sides test. Reading fills the
 * owner's cells and stale marks through the state's references, then keeps or drops the result
 * depending on the working database.
 */
#include "tessaly45/member/filedgraphics.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/haloroutines.h"
#include "tessaly45/member/member.h"
#include "tevbase/cachecell.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/objectpath.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/boundblock.h"

#include <memory>

// The stream holds no cell numbers, so filed must list the same cells in the same order as when
// the drawing was written.
Zkad::ErrorStatus tevDwgInFiledGraphics(TevDwgReader& io, const TevbImpBuildingServiceMember& owner,
                                        const TevFiledHaloedCells& filed,
                                        const TevFiledGraphicsState& state) {
    ZkDbDwgFiler* filer = io.filer();
    const bool fileFiler = filer->filerType() == ZkDb::kFileFiler;
    ZkGePoint3d base;
    ZkGeVector3d e1, e2, e3;
    io.point3d(base);
    io.vector3d(e1);
    io.vector3d(e2);
    io.vector3d(e3);
    int32_t cached = 0;
    io.int32(cached);
    if (!io.ok()) return io.status();
    state.boundBlock.set(base, e1, e2, e3);
    // The box just read stands only when it came from a drawing file; after any other filer the
    // extents are marked stale.
    state.extentsStale = !fileFiler;
    if (cached != 1 || !fileFiler) return io.status();
    Zkad::ErrorStatus es = Zkad::eOk;
    for (size_t k = 0; k < filed.count; ++k) {
        bool present = false;
        io.boolean(present);
        if (!io.ok()) return io.status();
        if (!present) continue;
        // Owned here until release() below, so a failed read frees the lines and leaves this cell
        // untouched.
        auto lines = std::make_unique<TevbStorageHaloedLines>();
        es = tevDwgInEmbedded(filer, *lines);
        if (es != Zkad::eOk) return es;
        // k is the place in filing order, filed.cells[k] the owner's cell: with cells {2, 5}, the
        // second entry goes into state.cells[5] under keyCode(1).
        TevCacheCell& c = state.cells[static_cast<size_t>(filed.cells[k])];
        TevCacheKey key;
        key.values = {TevCacheKeyValue::of(static_cast<long long>(owner.ownerId().handle())),
                      TevCacheKeyValue::of(0.0), filed.keyCode(k)};
        key.ownerClass = owner.isA();
        c.reset(key);
        // Lines read from the file stand for the drawing as it was opened.
        c.storeFiled(lines.release(), owner.database() ? owner.database() : filer->database());
        // One present cell is enough to clear both marks; when all are absent they stay as the
        // owner had them.
        state.planStale = false;
        state.graphicsStale = false;
    }
    std::vector<ZkDbObjectId> ids;
    es = tevDwgInIdList(filer, ids, TevIdKind::HardPointer);
    if (es != Zkad::eOk) return es;
    // The host reads a drawing it opens before making it the working one; a drawing read while
    // another one is working is loaded into it (an external reference), and the graphics it
    // carries were made for its own views.
    ZkDbDatabase* working = zkdbWorkingDatabase();
    // A member without a database is judged as belonging to the working one.
    ZkDbDatabase* db = owner.database() ? owner.database() : working;
    if (db && (db == working || !working)) {
        if (!ids.empty()) {
            std::vector<TevObjectPath> paths;
            for (const ZkDbObjectId& id : ids)
                paths.emplace_back(id);
            state.dependents[TevObjectPath()] = std::move(paths);
        }
        // The graphics read were drawn against neighbours as they were saved: the member is
        // queued for its plan graphics to be brought up to date once the drawing is set up.
        tevbMemberHaloRoutines().addPendingObject(TevObjectPath(owner.ownerId()));
    } else {
        // Graphics made for another drawing's view are not this drawing's.
        for (size_t k = 0; k < filed.count; ++k)
            state.cells[static_cast<size_t>(filed.cells[k])].invalidate();
        state.planStale = true;
        state.graphicsStale = true;
    }
    // The counter restarts only when graphics are fresh; the branch that drops them leaves it
    // alone.
    if (!state.planStale && !state.graphicsStale) state.planCacheCounter = 0;
    return io.status();
}

Zkad::ErrorStatus
tevDwgOutFiledGraphics(TevDwgWriter& io, const TevbImpBuildingServiceMember& owner,
                       const TevFiledHaloedCells& filed, const ZkGeBoundBlock3d& boundBlock,
                       const TevCacheCell* cells, const TevDependentsMap& dependents) {
    ZkDbDwgFiler* filer = io.filer();
    const bool fileFiler = filer->filerType() == ZkDb::kFileFiler;
    io.point3d(boundBlock.getBasePoint());
    io.vector3d(boundBlock.getDirection1());
    io.vector3d(boundBlock.getDirection2());
    io.vector3d(boundBlock.getDirection3());
    ZkDbDatabase* db = owner.database() ? owner.database() : zkdbWorkingDatabase();
    const bool cached = db && db == zkdbWorkingDatabase() && tevbGetSaveCachedGraphics(db);
    io.int32(cached ? 1 : 0);
    if (!cached || !fileFiler) return io.status();
    Zkad::ErrorStatus es = Zkad::eOk;
    for (size_t k = 0; k < filed.count; ++k) {
        const auto* lines =
            TevbStorageHaloedLines::cast(cells[static_cast<size_t>(filed.cells[k])].get());
        // Written for an empty cell too, keeping the reader in step: three cells with the middle
        // one empty give true, lines, false, true, lines.
        io.boolean(lines != nullptr);
        if (lines) {
            es = tevDwgOutEmbedded(filer, *lines);
            if (es != Zkad::eOk) return es;
        }
    }
    std::vector<ZkDbObjectId> ids;
    auto it = dependents.find(TevObjectPath());
    if (it != dependents.end()) {
        for (const TevObjectPath& p : it->second) {
            // The filed list holds bare ids, so a path through containers cannot be kept in it;
            // ids that do not open for read are left out as well.
            if (p.hasContainers() || p.leaf.isNull()) continue;
            ZkDbObjectPointer<ZkDbObject> obj(p.leaf, ZkDb::kForRead);
            if (obj) ids.push_back(p.leaf);
        }
    }
    // Written even when empty, because the reader expects a list whenever the flag is 1.
    es = tevDwgOutIdList(filer, ids, TevIdKind::HardPointer);
    if (es != Zkad::eOk) return es;
    return io.status();
}

// Returns no status: a failed read shows only in the reader's own, which the caller has to check.
void tevDwgInJoin(TevDwgReader& io, bool& joined, ZkDbObjectId& first, ZkDbObjectId& second,
                  uint32_t& firstIndex, uint32_t& secondIndex) {
    io.flag(joined);
    io.hardPointer(first);
    io.hardPointer(second);
    io.uint32Index(firstIndex);
    io.uint32Index(secondIndex);
}

// Copy and deep clone filers still get five values, neutral ones, because tevDwgInJoin reads five
// whatever the filer.
void tevDwgOutJoin(TevDwgWriter& io, bool joined, const ZkDbObjectId& first,
                   const ZkDbObjectId& second, uint32_t firstIndex, uint32_t secondIndex) {
    const ZkDb::FilerType type = io.filer()->filerType();
    if (type == ZkDb::kCopyFiler || type == ZkDb::kDeepCloneFiler) {
        io.flag(false);
        io.hardPointer(ZkDbObjectId());
        io.hardPointer(ZkDbObjectId());
        io.uint32(0);
        io.uint32(0);
        return;
    }
    io.flag(joined);
    io.hardPointer(first);
    io.hardPointer(second);
    io.uint32(firstIndex);
    io.uint32(secondIndex);
}
