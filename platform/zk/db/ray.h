#pragma once

#include "zk/db/curve.h"
#include "zk/ge/vector.h"

// A half-line: a base point and a unit direction, unbounded beyond the base point. Its
// parameter is the distance from the base point, [0, infinity); it has a start point but no end
// point (getEndPoint answers eInvalidInput). Used mostly as a temporary probe for
// intersections (inside tests of closed outlines).
class ZkDbRay : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbRay);

public:
    ZkDbRay() = default;
    // A zero or non-finite direction leaves the ray along +X.
    ZkDbRay(const ZkGePoint3d& basePoint, const ZkGeVector3d& direction);

    const ZkGePoint3d& basePoint() const { return base_; }
    const ZkGeVector3d& unitDir() const { return dir_; }
    // Need the ray open for write (eWasNotOpen); a point that is not finite, or a direction of
    // no length, answers eInvalidInput.
    Zkad::ErrorStatus setBasePoint(const ZkGePoint3d& point);
    Zkad::ErrorStatus setUnitDir(const ZkGeVector3d& direction);

    // Nothing to draw: a ray has no extent.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // The base point and direction move; a matrix that collapses the direction answers 150.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;

    // DWG: the entity's part, the base point and the unit direction. DXF: group 100 "ZkDbRay",
    // 10 the base point, 11 the direction. A read that fails, or a direction of no length,
    // leaves the ray as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override;

private:
    ZkGePoint3d base_;
    ZkGeVector3d dir_ = ZkGeVector3d::kXAxis;
};
