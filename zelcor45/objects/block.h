#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/faceplanes.h"
#include "zk/ge/boundblock.h"

#include <cstdint>
#include <vector>

// Ordinary drawing geometry attached to parametric content: the entities are copied into a
// block table record the block object owns by id, and kept placed against the content: on a
// work plane, or with one face of their own box (the face index: 1 maximum z, 2 minimum z,
// 3 minimum y, 4 maximum y, 5 minimum x, 6 maximum x) against a face of a solid modifier's
// box. When the modifier or the work plane changes, the entities are moved to the new place.
class TevbImpColBlock : public TevImpShell<TevbImpColBlock, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColBlock);

public:
    TevbImpColBlock() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The work plane, the modifier, then what the object base adds; the record is not listed.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColBlock);

    // Moves the block's entities so that the reference face lies on the modifier's face (or
    // the reference plane on the work plane). Reports nothing: what cannot be found or opened
    // leaves the entities where they are.
    void recompute();

#define TEV_OPS_FILE "zelcor45/objects/block.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId modifierId_;
    ZkDbObjectId workPlaneId_;
    ZkDbObjectId blockId_;
    int32_t faceIndex_ = 0;
    bool alongNormal_ = false;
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
