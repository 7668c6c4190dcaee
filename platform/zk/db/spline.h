#pragma once

#include "zk/db/curve.h"

#include <cstdint>
#include <vector>

class ZkGeNurbCurve3d;

// A spline entity: a NURBS curve held either by fit data (fit points, degree, fit tolerance and
// two end tangents, a zero vector for an end without one) or by control data (degree, control
// points, knots and weights, as `ZkGeNurbCurve3d` takes them). A spline of fit data runs
// through its fit points as the fit-point spline does, whatever its degree; its parameter is the
// summed chord length. A spline of control data runs over [knot degree, knot count of control
// points]. A new spline holds neither and is no curve: its range is [0, 0].
//
// Setting one form replaces the other. Setters need the spline open for write (eWasNotOpen);
// data that break a rule answer eInvalidInput and change nothing.
class ZkDbSpline : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbSpline);

public:
    // The most fit or control points a spline holds (and a file may count).
    static constexpr uint32_t kMaxPoints = 1u << 16;

    ZkDbSpline() = default;

    int degree() const { return d_.degree; }
    bool hasFitData() const { return !d_.fitPoints.empty(); }
    int numFitPoints() const { return static_cast<int>(d_.fitPoints.size()); }
    int numControlPoints() const { return static_cast<int>(d_.control.size()); }

    // eNotApplicable (outputs untouched) for a spline without fit data.
    Zkad::ErrorStatus getFitData(std::vector<ZkGePoint3d>& fitPoints, int& degree,
                                 double& fitTolerance, ZkGeVector3d& startTangent,
                                 ZkGeVector3d& endTangent) const;
    // 2 to kMaxPoints finite fit points, degree 1 to 25, a finite fit tolerance of at least 0,
    // finite tangents (zero: no tangent at that end).
    Zkad::ErrorStatus setFitData(const std::vector<ZkGePoint3d>& fitPoints, int degree,
                                 double fitTolerance, const ZkGeVector3d& startTangent,
                                 const ZkGeVector3d& endTangent);
    // eNotApplicable (outputs untouched) for a spline of fit data or of no data. The weights
    // come back one per control point.
    Zkad::ErrorStatus getNurbsData(int& degree, std::vector<ZkGePoint3d>& controlPoints,
                                   std::vector<double>& knots, std::vector<double>& weights) const;
    // Control data by `ZkGeNurbCurve3d::isValidNurbsData`, at most kMaxPoints control points;
    // no weights means every weight 1.
    Zkad::ErrorStatus setNurbsData(int degree, const std::vector<ZkGePoint3d>& controlPoints,
                                   const std::vector<double>& knots,
                                   const std::vector<double>& weights);
    // The curve as geometry (an empty one for a spline of no data).
    std::unique_ptr<ZkGeNurbCurve3d> getNurbCurve() const;

    // Its own data and traits into spline.
    Zkad::ErrorStatus getSpline(ZkDbSpline& spline) const override;

    // The curve as a polyline of points no further than a thousandth of its box's diagonal
    // from it; nothing for a spline of no data.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // Any affine matrix: points and tangents move with it.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    // The box of the drawn points; eNotApplicable for a spline of no data.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, the degree (Int16), whether fit data follow (Bool); fit data: the
    // count (UInt32), the points, the fit tolerance, the start and end tangents; control data:
    // the control-point count (UInt32) and points, the knot count and knots, the weight count
    // and weights. DXF: group 100 "ZkDbSpline", 70 the flags (1 fit data), 71 the degree; fit
    // data: 11 per fit point, 44 the fit tolerance, 12 and 13 the tangents; control data: 10
    // per control point, 40 per knot, 41 per weight. Counts past kMaxPoints (knots past it by
    // more than the degree and one) and data a setter would refuse fail the read, which leaves
    // the spline as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    bool hasCarrier() const override { return false; }
    Carrier carrier() const override { return Carrier{}; }

private:
    struct Data {
        int degree = 0;
        std::vector<ZkGePoint3d> fitPoints;
        double fitTolerance = 0.0;
        ZkGeVector3d startTangent;
        ZkGeVector3d endTangent;
        std::vector<ZkGePoint3d> control;
        std::vector<double> knots;
        std::vector<double> weights;
    };
    // Whether data keep the setters' rules; no data at all count as valid.
    static bool isValid(const Data& data);
    // Stores data after the write check and validation.
    Zkad::ErrorStatus store(Data data);

    Data d_;
};
