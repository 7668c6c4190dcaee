#include "tessaly45/mvpart/partbodies.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <utility>
#include <vector>

namespace {

constexpr int32_t kAnyDirection = 6;

} // namespace

Zkad::ErrorStatus tevbAddStyleViewBlockSolids(TevbAcisBody& target, const ZkDbObjectId& styleId,
                                              const ZkGeMatrix3d& transform, double annotationScale,
                                              const ZkGeScale3d& partScale, ZkDbDatabase*) {
    // Each block with the placement its view draws it at: its base point on the part's
    // insertion point, scaled about it as the view scales it (the part's box does the same).
    std::vector<std::pair<ZkDbObjectId, ZkGeMatrix3d>> placed;
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> definition(styleId, ZkDb::kForRead);
        if (!definition) return Zkad::eInvalidInput;
        // Read through the reading form: the writing one answers null on a definition open for
        // read.
        const TevbDbMvPartBaseDef& cdef = *definition.object();
        TevbViewBlockMap blocks;
        const Zkad::ErrorStatus es = cdef.collectViewBlockMap(kAnyDirection, blocks);
        if (es != Zkad::eOk) return es;
        for (const auto& entry : blocks) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> block(entry.second, ZkDb::kForRead);
            if (!block) continue;
            const TevbMvPartViewDef* view = cdef.getViewDef(entry.first);
            const ZkGeMatrix3d scale =
                view ? tevbViewBlockScale(*view, annotationScale, partScale) : ZkGeMatrix3d();
            placed.emplace_back(entry.second,
                                tevbViewBlockPlacement(transform, scale, block->origin()));
        }
    }
    if (placed.empty()) return Zkad::eInvalidInput;
    for (const auto& [blockId, placement] : placed) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
        if (!block) continue;
        for (const ZkDbObjectId& id : block->entityIds()) {
            // 3D solids and bodies alike (a body is a kind of 3D solid here).
            ZkDbObjectPointer<ZkDb3dSolid> entity(id, ZkDb::kForRead);
            if (!entity || entity->isNull()) continue;
            TevbAcisBody piece;
            if (piece.setBodyCopy(static_cast<const BODY*>(entity->body())) != Zkad::eOk ||
                !piece.isSolid() || piece.transformBy(placement) != Zkad::eOk)
                continue;
            target.unite(&piece);
        }
    }
    return target.isSolid() ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbAddStoredExtentsSolid(TevbAcisBody& target, const ZkGePoint3d& minimum,
                                            const ZkGePoint3d& maximum,
                                            const ZkGeMatrix3d& transform) {
    const ZkGeVector3d size = maximum - minimum;
    if (size.x <= 0.0 || size.y <= 0.0 || size.z <= 0.0) return Zkad::eInvalidInput;
    TevbAcisBody box;
    if (box.createBlock(minimum, size) != Zkad::eOk || !box.isSolid() ||
        box.transformBy(transform) != Zkad::eOk)
        return Zkad::eInvalidInput;
    return target.unite(&box) == Zkad::eOk ? Zkad::eOk : Zkad::eInvalidInput;
}
