#pragma once

#include "zk/db/entity.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class ZkDbSpline;
class ZkGeCurve3d;
class ZkGePlane;

namespace ZkDb {
// How an entity lies in space: not in one plane, in one plane, or along one line.
enum Planarity { kNonPlanar = 0, kPlanar = 1, kLinear = 2 };
// Which of two curves an intersection extends: neither, the calling one, the other one, both.
enum Intersect : int { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
} // namespace ZkDb

// The base of the entities that are curves: a map from a parameter range [start, end] into
// space. Every query goes through a geometry curve the class makes (`makeGeCurve`) whose
// parameter is the entity's own, so a line, an arc and a circle answer alike.
//
// A curve made of segments (the polylines) maps segment i onto the parameters [i, i + 1] and
// answers each query through its segments, each in proportion to its own parameter.
//
// A parameter outside the range, a distance outside [0, length] or a point not on the curve
// answers eInvalidInput and leaves the output untouched. The queries are virtual so that an
// entity that is a curve only by descent (a class whose geometry is not one of these) can answer
// them itself, or answer eNotApplicable.
class ZkDbCurve : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbCurve);

public:
    // The whole carrier the curve lies on: a line (a point and a unit direction) or a circle
    // (its centre, unit normal and radius).
    struct Carrier {
        bool circle = false;
        ZkGePoint3d point;
        ZkGeVector3d axis;
        double radius = 0.0;
    };

    virtual bool isClosed() const { return false; }
    // The plane the curve lies in; eNotApplicable unless a class knows it.
    virtual Zkad::ErrorStatus getPlane(ZkGePlane& /*plane*/, ZkDb::Planarity& /*type*/) const {
        return Zkad::eNotApplicable;
    }

    virtual Zkad::ErrorStatus getStartParam(double& param) const;
    virtual Zkad::ErrorStatus getEndParam(double& param) const;
    virtual Zkad::ErrorStatus getStartPoint(ZkGePoint3d& point) const;
    virtual Zkad::ErrorStatus getEndPoint(ZkGePoint3d& point) const;
    virtual Zkad::ErrorStatus getPointAtParam(double param, ZkGePoint3d& point) const;
    virtual Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const;
    // The length along the curve from its start to param.
    virtual Zkad::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Zkad::ErrorStatus getParamAtDist(double dist, double& param) const;
    virtual Zkad::ErrorStatus getFirstDeriv(double param, ZkGeVector3d& deriv) const;
    // The point of the curve (not extended) nearest to givenPoint.
    virtual Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                ZkGePoint3d& pointOnCurve) const;
    // The host's form that sees the curve along a direction: the point of the curve whose view
    // (projected along the direction onto the plane normal to it) lies nearest to the given
    // point's view, mapped back onto the curve (at its own depth). With extend, a line counts as
    // its whole line and an arc as its whole circle. Lines, arcs and circles whose plane faces
    // the direction or contains it (seen edge-on; of the two points seen at one spot, the one
    // nearer to the given point in space); polylines and degree-1 splines of control data piece
    // by piece (an earlier piece keeps an equal distance); a line along the direction is seen
    // as one spot: its point nearest to the given point in space. eInvalidInput for a direction
    // of zero length or a point or direction that is not finite; eNotApplicable for an arc seen
    // at a slant (an ellipse), other splines, an extended polyline or spline, and kinds without
    // geometry. The output is untouched unless the status is eOk.
    virtual Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                const ZkGeVector3d& direction,
                                                ZkGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    // Appends the points where this curve and other meet, neither extended. Curves that
    // overlap along a stretch give the ends of the stretch. eInvalidInput for no other curve.
    virtual Zkad::ErrorStatus intersectWith(const ZkDbCurve* other,
                                            std::vector<ZkGePoint3d>& points) const;

    // The host's form that sees both curves along the normal of projPlane: both are projected
    // onto the plane along its normal and intersected there (extended as `type` says: a line to
    // its whole line, an arc to its whole circle), and each hit is mapped back onto this curve
    // (the points appended lie on this curve, at its own depth; where this curve runs along the
    // normal, its two ends). Lines, arcs and circles, whether their plane faces the normal (the
    // projection is an arc) or contains it (seen edge-on: a segment, a hit on which stands for
    // up to two points of the arc); polylines segment by segment and degree-1 splines of control
    // data piece by piece, neither of them extended. Projections that overlap give the ends of
    // the overlap (whole carriers that overlap give nothing). Each point once. eInvalidInput
    // (nothing appended) for no other entity; eNotApplicable (nothing appended) for another
    // entity that is no curve, a curve of another kind (other splines), an arc seen at a slant
    // (its projection is an ellipse) or an extended polyline or spline.
    virtual Zkad::ErrorStatus intersectWith(const ZkDbEntity* other, ZkDb::Intersect type,
                                            const ZkGePlane& projPlane,
                                            std::vector<ZkGePoint3d>& points) const;

    // Appends the points where the carriers of this curve and other meet, both extended (a line
    // to its whole line, an arc to its whole circle). Carriers that overlap give nothing.
    // eInvalidInput for no other curve or a composite curve.
    Zkad::ErrorStatus intersectExtended(const ZkDbCurve* other,
                                        std::vector<ZkGePoint3d>& points) const;
    // The host's mode that extends the calling curve only: appends the points where the carrier
    // of this curve (a line to its whole line, an arc to its whole circle) meets other within
    // other's own range. Carriers that overlap give nothing. eInvalidInput for no other curve
    // or a composite curve.
    Zkad::ErrorStatus intersectExtendingThis(const ZkDbCurve* other,
                                             std::vector<ZkGePoint3d>& points) const;

    // The curve's geometry over its own parameter range: a line segment for a line, a circular
    // arc for an arc or a circle. Null for a composite curve and for kinds that have none.
    std::unique_ptr<ZkGeCurve3d> getGeCurve() const;

    // Splits the curve at the parameters into new curves of its own kind, appended to pieces in
    // the order of the curve. Parameters are sorted first; those at an end of the range (or
    // repeating another within the tolerance) cut nothing. eInvalidInput for a parameter
    // outside the range (nothing appended); eNotApplicable for a kind that does not split.
    virtual Zkad::ErrorStatus getSplitCurves(const std::vector<double>& params,
                                             std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const;
    // The same at points on the curve (through `getParamAtPoint`); eInvalidInput for a point
    // that is not on it.
    Zkad::ErrorStatus getSplitCurves(const std::vector<ZkGePoint3d>& points,
                                     std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const;
    // Lengthens the curve along its carrier to the parameter: one before the start parameter
    // moves the start, one after the end moves the end. eInvalidInput for a parameter within
    // the range (or, for an arc, one that would close or overlap it); eNotApplicable for a kind
    // that does not extend; eWasNotOpen when the curve is not open for write.
    virtual Zkad::ErrorStatus extend(double param);

    // Fills the caller's spline with the curve as a NURBS curve of control data (spline.cpp):
    // a line as degree 1 over its own parameters, an arc or a circle as rational quadratic
    // pieces of at most a quarter turn each; the spline takes the curve's layer, colour,
    // linetype, linetype scale and visibility. eNotApplicable for a composite curve and other
    // kinds; the spline's setter status otherwise.
    virtual Zkad::ErrorStatus getSpline(ZkDbSpline& spline) const;

    // Moves the curve; a class refuses a matrix its kind of curve cannot follow (150
    // for a circle or an arc under a non-uniform or singular matrix).
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override = 0;

protected:
    // Whether the curve answers through `segments` rather than one geometry curve.
    virtual bool isComposite() const { return false; }
    // The segments of a composite curve, in order: lines and arcs, each running the way the
    // curve runs. A degenerate curve (a single vertex) answers one zero-length line.
    virtual std::vector<std::unique_ptr<ZkDbCurve>> segments() const { return {}; }

    // The geometry, parameterised as the entity is; its interval is [start, end] except for a
    // line, whose carrier is unbounded (see `paramRange`).
    virtual std::unique_ptr<ZkGeCurve3d> makeGeCurve() const = 0;
    virtual void paramRange(double& start, double& end) const = 0;
    // The carrier intersections are found on; a curve without one (a spline) answers no
    // intersections (eNotApplicable).
    virtual Carrier carrier() const = 0;
    virtual bool hasCarrier() const { return true; }

    // The parameters a split cuts at, sorted: those strictly inside the range, repeats within
    // the slack dropped. False when one lies outside the range.
    bool innerSplitParams(const std::vector<double>& params, std::vector<double>& inner) const;

    // The shared body of the curves' setters: eWasNotOpen unless open for write, eInvalidInput
    // for a value its setter refuses, else the value is stored and the change recorded.
    template <class T> Zkad::ErrorStatus storeField(T& field, const T& value, bool valid = true) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        if (!valid) return Zkad::eInvalidInput;
        field = value;
        recordModified();
        return Zkad::eOk;
    }

private:
    // The parameter clamped into the range when it lies within it (a small relative slack);
    // false when it lies outside.
    bool takeParam(double& param) const;
    // The segment param falls on and the parameter within that segment.
    struct SegmentAt {
        std::unique_ptr<ZkDbCurve> segment;
        double param = 0.0;
        double scale = 1.0; // the segment's parameter per unit of the curve's
        size_t index = 0;
    };
    bool segmentAt(double param, SegmentAt& at) const;
    // The pieces of geometry the projected queries work on (curveprojected.cpp): the
    // segments of a composite curve, the lines of a degree-1 spline, else the curve's own; false
    // for a curve that has none of these.
    bool projectablePieces(std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces) const;
    // Whether the curve, made of that many pieces, extends to a whole carrier (a curve of one
    // piece of its own; not a composite curve or a spline).
    bool extendsWhole(size_t pieceCount) const;
};
