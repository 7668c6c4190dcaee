#pragma once

#include "zk/db/curve.h"

// The centre, radius and plane normal that a circle and an arc share, with their filing.
struct ZkDbDisc {
    ZkGePoint3d center;
    double radius = 0.0;
    ZkGeVector3d normal{0, 0, 1};
};

// A full circle: centre, radius and the normal of its plane. Its parameter is the angle from
// the plane's x axis (the perpendicular-vector rule from the normal), counter-clockwise about
// the normal: [0, 2pi]. Changes need it open for write (eWasNotOpen); a negative or
// non-finite radius and a zero normal are refused (eInvalidInput).
class ZkDbCircle : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbCircle);

public:
    ZkDbCircle() = default;
    ZkDbCircle(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius);

    bool isClosed() const override { return true; }
    const ZkGePoint3d& center() const { return disc_.center; }
    double radius() const { return disc_.radius; }
    const ZkGeVector3d& normal() const { return disc_.normal; }
    Zkad::ErrorStatus setCenter(const ZkGePoint3d& center);
    Zkad::ErrorStatus setRadius(double radius);
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);

    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A rigid motion with a uniform scale, mirrored or not; any other matrix is refused (150)
    // and the circle stays as it was.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    // The exact box of the circle in its plane.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, the centre, the radius, the normal. DXF: group 100 "ZkDbCircle",
    // 10 the centre, 40 the radius, 210 the normal. A read that fails leaves it as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override;

private:
    ZkDbDisc disc_;
};

// A circular arc: centre, radius, start and end angle and the normal of its plane. The angles
// are measured as a circle's parameter; the arc runs counter-clockwise about the normal from
// the start angle to the end angle. Its parameter is the angle, from the start angle (taken
// into [0, 2pi)) to the end angle (the first one after the start; a full turn when they are
// equal).
class ZkDbArc : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbArc);

public:
    ZkDbArc() = default;
    ZkDbArc(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius, double startAngle,
            double endAngle);

    const ZkGePoint3d& center() const { return disc_.center; }
    double radius() const { return disc_.radius; }
    const ZkGeVector3d& normal() const { return disc_.normal; }
    double startAngle() const { return startAngle_; }
    double endAngle() const { return endAngle_; }
    Zkad::ErrorStatus setCenter(const ZkGePoint3d& center);
    Zkad::ErrorStatus setRadius(double radius);
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    // Non-finite angles are refused (eInvalidInput).
    Zkad::ErrorStatus setStartAngle(double angle);
    Zkad::ErrorStatus setEndAngle(double angle);

    // Pieces of the same kind between the sorted inner parameters.
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    using ZkDbCurve::getSplitCurves;
    Zkad::ErrorStatus extend(double param) override;

    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // As a circle's; a mirror keeps the arc's points, turning its normal over.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    // The box of the ends and of the points of the arc furthest along each axis.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, the centre, the radius, the normal, the start and end angle.
    // DXF: group 100 "ZkDbArc", 10 the centre, 40 the radius, 50 and 51 the angles, 210 the
    // normal. A read that fails leaves it as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override;

private:
    ZkDbDisc disc_;
    double startAngle_ = 0.0;
    double endAngle_ = 0.0;
};
