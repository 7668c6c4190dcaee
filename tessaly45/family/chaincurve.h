#pragma once

#include "tessaly45/geometry/chainedits.h"
#include "zk/db/curve.h"
#include "zk/db/spline.h"
#include "zk/db/traits.h"
#include "zk/ge/plane.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

// The host's curve protocol of an entity whose path is a chain of pieces (a fitting's definition
// segments, a multi-segment member's segments, a schematic line's pieces, a schematic pipe's
// segments), written once over the chain walk of geometry/chaincurve.h. The class gives its
// pieces through curveChain(); every query below asks the walk over that chain, and a class
// whose own rule differs declares that query again.
//
// It stands between Base (a curve entity) and the class shell, so the class's own header
// declares none of it: `TevDbShell<TevbDbThing, TevbChainCurve<TevbDbBase>, TevbImpThing>`.
template <class Base> class TevbChainCurve : public Base {
public:
    using Base::Base;

    Zkad::ErrorStatus getStartParam(double& param) const override {
        return tevbChainStartParam(*curveChain(), param);
    }
    Zkad::ErrorStatus getEndParam(double& param) const override {
        return tevbChainEndParam(*curveChain(), param);
    }
    Zkad::ErrorStatus getStartPoint(ZkGePoint3d& point) const override {
        return tevbChainStartPoint(*curveChain(), point);
    }
    Zkad::ErrorStatus getEndPoint(ZkGePoint3d& point) const override {
        return tevbChainEndPoint(*curveChain(), point);
    }
    Zkad::ErrorStatus getPointAtParam(double param, ZkGePoint3d& point) const override {
        return tevbChainPointAtParam(*curveChain(), param, point);
    }
    Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const override {
        return tevbChainParamAtPoint(*curveChain(), point, param);
    }
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override {
        return tevbChainDistAtParam(*curveChain(), param, dist);
    }
    Zkad::ErrorStatus getParamAtDist(double dist, double& param) const override {
        return tevbChainParamAtDist(*curveChain(), dist, param);
    }
    Zkad::ErrorStatus getDistAtPoint(const ZkGePoint3d& point, double& dist) const {
        return tevbChainDistAtPoint(*curveChain(), point, dist);
    }
    Zkad::ErrorStatus getPointAtDist(double dist, ZkGePoint3d& point) const {
        return tevbChainPointAtDist(*curveChain(), dist, point);
    }
    Zkad::ErrorStatus getFirstDeriv(double param, ZkGeVector3d& deriv) const override {
        return tevbChainFirstDeriv(*curveChain(), param, deriv);
    }
    // The holding piece's second derivative; a line's (zero) answers a vector perpendicular to
    // it.
    Zkad::ErrorStatus getSecondDeriv(double param, ZkGeVector3d& deriv) const {
        return tevbChainSecondDeriv(*curveChain(), param, deriv);
    }
    // At a point: the derivative at the point's parameter.
    Zkad::ErrorStatus getFirstDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const {
        double param = 0.0;
        const Zkad::ErrorStatus es = getParamAtPoint(point, param);
        if (es != Zkad::eOk) return es;
        return getFirstDeriv(param, deriv);
    }
    Zkad::ErrorStatus getSecondDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const {
        double param = 0.0;
        const Zkad::ErrorStatus es = getParamAtPoint(point, param);
        if (es != Zkad::eOk) return es;
        return getSecondDeriv(param, deriv);
    }
    using Base::getClosestPointTo;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        ZkGePoint3d& pointOnCurve) const override {
        return tevbChainClosestPointTo(*curveChain(), givenPoint, pointOnCurve);
    }
    // The first piece projected onto the plane, orthogonally or along a direction, as a new
    // curve with the entity's layer, colour, linetype, linetype scale and visibility (the
    // chain's projection rules and statuses).
    Zkad::ErrorStatus getOrthoProjectedCurve(const ZkGePlane& plane,
                                             std::unique_ptr<ZkDbCurve>& projected) const {
        return getProjectedCurve(plane, plane.normal(), projected);
    }
    Zkad::ErrorStatus getProjectedCurve(const ZkGePlane& plane, const ZkGeVector3d& direction,
                                        std::unique_ptr<ZkDbCurve>& projected) const {
        return projectWithTraits(*curveChain(), plane, direction, projected);
    }
    // The first piece's own spline with the entity's traits; 3 without a first piece.
    Zkad::ErrorStatus getSpline(ZkDbSpline& spline) const override {
        const Zkad::ErrorStatus es = tevbChainFirstPieceSpline(*curveChain(), spline);
        if (es == Zkad::eOk) zkdbCopyTraits(*this, spline);
        return es;
    }

protected:
    // The entity's pieces as a chain for the walk, a new chain over this entity; a chain that
    // writes pieces back writes them into this entity.
    virtual std::unique_ptr<TevbCurveChain> curveChain() const = 0;

    // The chain's first piece projected, with the entity's traits.
    Zkad::ErrorStatus projectWithTraits(const TevbCurveChain& chain, const ZkGePlane& plane,
                                        const ZkGeVector3d& direction,
                                        std::unique_ptr<ZkDbCurve>& projected) const {
        std::unique_ptr<ZkDbCurve> made;
        const Zkad::ErrorStatus es = tevbChainProjectFirstPiece(chain, plane, direction, made);
        if (es != Zkad::eOk) return es;
        zkdbCopyTraits(*this, *made);
        projected = std::move(made);
        return Zkad::eOk;
    }
};

// The same for an entity whose chain the host's edits reach too: the closest point seen along a
// direction, the intersection seen along a plane's normal, and the extension of an end piece to
// a parameter, each over the chain.
template <class Base> class TevbEditableChainCurve : public TevbChainCurve<Base> {
public:
    using TevbChainCurve<Base>::TevbChainCurve;

    using TevbChainCurve<Base>::getClosestPointTo;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        const ZkGeVector3d& direction, ZkGePoint3d& pointOnCurve,
                                        bool extend = false) const override {
        return tevbChainClosestPointAlong(*this->curveChain(), givenPoint, direction, pointOnCurve,
                                          extend);
    }
    using Base::intersectWith;
    Zkad::ErrorStatus intersectWith(const ZkDbEntity* other, ZkDb::Intersect type,
                                    const ZkGePlane& projPlane,
                                    std::vector<ZkGePoint3d>& points) const override {
        return tevbChainIntersectWithProjected(*this->curveChain(), other, type, projPlane, points);
    }
    Zkad::ErrorStatus extend(double param) override {
        return tevbChainExtendToParam(*this->curveChain(), param);
    }
};

// The same for an entity whose chain is an editable one (geometry/chainedits.h): the host's
// offset, split and extension to a point over the chain, the class giving its chain through
// editableChain() (which the curve protocol walks too).
template <class Base> class TevbEditedChainCurve : public TevbEditableChainCurve<Base> {
public:
    using TevbEditableChainCurve<Base>::TevbEditableChainCurve;

    // The offset copy of the chain (tevbChainOffset); with a plane normal (3 for a zero one) the
    // lines take that normal.
    Zkad::ErrorStatus getOffsetCurves(double distance,
                                      std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
        return tevbChainOffset(*editableChain(), distance, nullptr, offsets);
    }
    Zkad::ErrorStatus getOffsetCurves(const ZkGeVector3d& normal, double distance,
                                      std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
        if (normal.isZeroLength()) return Zkad::eInvalidInput;
        const ZkGeVector3d n = normal.normal();
        return tevbChainOffset(*editableChain(), distance, &n, offsets);
    }
    // The split at parameters: the points at the parameters the chain holds, split as below.
    using ZkDbCurve::getSplitCurves;
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override {
        std::vector<ZkGePoint3d> points;
        for (double t : params) {
            ZkGePoint3d p;
            if (this->getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
        }
        return splitAtPoints(points, pieces);
    }
    // Copies cut at the points (tevbChainSplitAtPoints).
    Zkad::ErrorStatus splitAtPoints(const std::vector<ZkGePoint3d>& points,
                                    std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
        return tevbChainSplitAtPoints(*editableChain(), points, pieces);
    }
    // The first piece extended at its start, or the last at its end, to the point
    // (tevbChainExtendToPoint).
    using TevbEditableChainCurve<Base>::extend;
    Zkad::ErrorStatus extend(bool atStart, const ZkGePoint3d& point) {
        return tevbChainExtendToPoint(*editableChain(), atStart, point);
    }

protected:
    // The entity's pieces as an editable chain, a new chain over this entity.
    virtual std::unique_ptr<TevbEditableChain> editableChain() const = 0;
    std::unique_ptr<TevbCurveChain> curveChain() const final { return editableChain(); }
};
