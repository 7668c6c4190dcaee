#pragma once

#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

// An insert of a block: the block's entities shown at a position, turned by a rotation about
// the normal and scaled by three factors. The block keeps no list of its references; it finds
// them in the drawing (`ZkDbBlockTableRecord::getBlockReferenceIds`), so the two never
// disagree after a read, an undo or an erase.
// References nested deeper than this (a reference showing a block that holds a reference, and
// so on) are taken for a block that shows itself: they are neither drawn nor measured, and
// walkers of nested blocks stop there.
constexpr int kZkDbMaxBlockNesting = 32;

class ZkDbBlockReference : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbBlockReference);

public:
    ZkDbBlockReference() = default;
    ZkDbBlockReference(const ZkGePoint3d& position, const ZkDbObjectId& blockId)
        : position_(position), blockId_(blockId) {}

    static ZkRxObject* create() { return new ZkDbBlockReference; }

    ZkDbObjectId blockTableRecord() const { return blockId_; }
    // The block to show. A null id clears it. Otherwise the id must open as a block table
    // record (its open status, or 46, when it does not) that is not a layout (3), of the
    // reference's own drawing when the reference has one (35).
    Zkad::ErrorStatus setBlockTableRecord(const ZkDbObjectId& blockId);

    const ZkGePoint3d& position() const { return position_; }
    Zkad::ErrorStatus setPosition(const ZkGePoint3d& position);
    const ZkGeVector3d& normal() const { return normal_; }
    // A zero vector answers 3; any other is stored unit length.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    // Radians, counter-clockwise about the normal.
    double rotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double angle);
    const ZkGeScale3d& scaleFactors() const { return scale_; }
    // A factor of zero answers 3 (the block would collapse); negative factors mirror.
    Zkad::ErrorStatus setScaleFactors(const ZkGeScale3d& scale);

    // Block coordinates to world coordinates: the block's base point to the origin, scale,
    // then rotation about the block's z axis, then the plane of the normal (axes by the
    // perpendicular-vector rule), then the position.
    ZkGeMatrix3d blockTransform() const;

    // Draws the block's entities (erased and invisible ones left out) under the block
    // transform, pushed for them and popped after. Each is drawn with its own traits, where
    // colour 0 (by block), linetype "ByBlock" and layer "0" take the reference's traits in force
    // at the call; the traits in force are put back afterwards. Nothing is drawn (false) for
    // a reference without block, a block that is erased or does not open, or blocks nested
    // deeper than 32 levels (a block that shows itself).
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A rigid motion with a uniform scale, mirrored or not (150 otherwise): the position
    // moves, the normal and rotation turn and the scale factors grow (a mirror negates x).
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;

    // The extents of the block's entities (erased and invisible ones left out) carried by the block
    // transform. 2 for a reference without block or whose block shows nothing measurable; 3
    // for blocks nested deeper than 32 levels (a block that shows itself).
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // Files the entity part, then the block as a hard pointer, position, normal, rotation and
    // scale. DXF: group 100 "ZkDbBlockReference", 340 the block, 10 the position, 210 the
    // normal, 50 the rotation (radians), 41, 42 and 43 the scale factors.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    ZkGePoint3d position_;
    ZkDbObjectId blockId_;
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
    double rotation_ = 0.0;
    ZkGeScale3d scale_;
};
