#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/faceplanes.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <vector>

// Ordinary drawing geometry attached to parametric content: the entities are copied into a
// block table record the block object owns by id, and kept placed against the content: on a
// work plane, or with one face of their own box (the face index: 1 maximum z, 2 minimum z,
// 3 minimum y, 4 maximum y, 5 minimum x, 6 maximum x) against a face of a solid modifier's
// box. When the modifier or the work plane changes, the entities are moved to the new place.
//
// The block keeps the frame its entities were last placed by (identity until the first
// placement). The reference face is measured on the box of the entities taken back into that
// frame, so a face stays the same face of the block however the block was turned, and a
// placement is found for the block in that own frame: placing again on the same target moves
// nothing, and a moved plane or modifier carries the block rigidly. The frame is filed from
// version 46 on; older data reads it as identity.
class TevbImpColBlock : public TevImpShell<TevbImpColBlock, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColBlock);

public:
    TevbImpColBlock() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The work plane, the modifier, then what the object base adds; the record is not listed.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColBlock);
    // The level files at version 46 (the placed frame follows the version 45 fields).
    int getCurrentVersion() const override;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

    // Moves the block's entities so that the reference face lies on the modifier's face (or
    // the reference plane on the work plane). Reports nothing: what cannot be found or opened
    // leaves the entities where they are.
    void recompute();

#define TEV_OPS_FILE "zelcor45/objects/block.ops"
#include "tevbase/opsimp.inc"

private:
    // The box of the entities taken back into the placed frame: blockExtents's answers.
    Zkad::ErrorStatus ownExtents(ZkGeBoundBlock3d& extents) const;
    // The face of that box chosen by the face index, in the own frame; the default plane when
    // there is none.
    ZkGePlane ownReferencePlane() const;

    ZkDbObjectId modifierId_;
    ZkDbObjectId workPlaneId_;
    ZkDbObjectId blockId_;
    int32_t faceIndex_ = 0;
    bool alongNormal_ = false;
    ZkGeMatrix3d placedFrame_;
};

class TevbDbColBlock : public TevDbShell<TevbDbColBlock, TevbDbColObject, TevbImpColBlock, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColBlock);

public:
    using TevDbShell::TevDbShell;
    // The modifier or the work plane changed: the entities follow (nothing once erased).
    void dependencyChanged() override;

#define TEV_OPS_FILE "zelcor45/objects/block.ops"
#include "tevbase/opsdb.inc"
};
