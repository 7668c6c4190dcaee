/*
 * Builds one facet body from a block by walking its entities in order, copying the kernel body of
 * each accepted solid through the host's hook and uniting the copies. An entity that fails to open
 * ends the walk, and body then holds what was united up to there.
 */
#include "tevdisplay/blockfacets.h"

#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"

namespace {
// Exactly a host 3D solid or a host body, not a class derived from either.
bool isSolidOrBody(const ZkDb3dSolid& entity) {
    return entity.isA() == ZkDb3dSolid::desc() || entity.isA() == ZkDbBody::desc();
}
} // namespace

Zkad::ErrorStatus tevBlockToFacetBody(const ZkDbObjectId& blockId, Facetmodeler::Body& body) {
    body.init();
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    if (!block) return Zkad::eInvalidInput;
    const ZkDb3dSolid::KernelHooks hooks = ZkDb3dSolid::kernelHooks();
    for (const ZkDbObjectId& id : block->entityIds()) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (!entity) return entity.openStatus();
        const auto* solid = ZkDb3dSolid::cast(entity.object());
        if (!solid || !isSolidOrBody(*solid) || !hooks.copy) continue;
        const void* kernel = solid->body();
        if (!kernel) continue;
        Facetmodeler::Body piece;
        // The piece adopts the hook's copy, not the kernel body of the entity, which is open only
        // for read.
        piece.adopt(static_cast<BODY*>(hooks.copy(kernel)));
        if (body.isEmpty())
            body = std::move(piece);
        else
            body.unite(piece);
    }
    return Zkad::eOk;
}
