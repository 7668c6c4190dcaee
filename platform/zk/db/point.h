#pragma once

#include "zk/db/entity.h"
#include "zk/ge/vector.h"

// A point entity: a position, with the normal of the plane it was placed in.
class ZkDbPoint : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbPoint);

public:
    ZkDbPoint() = default;
    explicit ZkDbPoint(const ZkGePoint3d& position) : position_(position) {}

    const ZkGePoint3d& position() const { return position_; }
    // Need the point open for write (eWasNotOpen); a point that is not finite is refused (3).
    Zkad::ErrorStatus setPosition(const ZkGePoint3d& position);
    const ZkGeVector3d& normal() const { return normal_; }
    // A zero vector is refused (3); others are kept unit length.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);

    // A polyline of two equal points: the back end shows it as a dot.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // Any matrix; the normal follows as a direction.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, the position, the normal. DXF: group 100 "ZkDbPoint", 10 the
    // position, 210 the normal.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    ZkGePoint3d position_;
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
};
