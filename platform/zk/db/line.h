#pragma once

#include "zk/db/curve.h"

// A straight segment from a start point to an end point. Its parameter is the distance from
// the start: [0, length].
class ZkDbLine : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbLine);

public:
    ZkDbLine() = default;
    ZkDbLine(const ZkGePoint3d& start, const ZkGePoint3d& end) : start_(start), end_(end) {}

    const ZkGePoint3d& startPoint() const { return start_; }
    const ZkGePoint3d& endPoint() const { return end_; }
    // Need the line open for write (eWasNotOpen otherwise).
    Zkad::ErrorStatus setStartPoint(const ZkGePoint3d& point);
    Zkad::ErrorStatus setEndPoint(const ZkGePoint3d& point);

    // Draws the segment as a two-point polyline.
    // Pieces of the same kind between the sorted inner parameters.
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    using ZkDbCurve::getSplitCurves;
    Zkad::ErrorStatus extend(double param) override;

    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // Any matrix: both ends move.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, the start and the end point. DXF: group 100 "ZkDbLine", 10 the
    // start, 11 the end. A read that fails leaves the line as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override;

private:
    ZkGeVector3d unitDirection() const;

    ZkGePoint3d start_;
    ZkGePoint3d end_;
};
