#pragma once

#include "zk/db/curve.h"
#include "zk/db/spline.h"
#include "zk/db/traits.h"
#include "zk/ge/plane.h"

#include <memory>

// An open curve of the drawing held for one question, closed when the holder goes.
struct TevbCloseCurve {
    void operator()(ZkDbCurve* curve) const { curve->close(); }
};
using TevbHeldCurve = std::unique_ptr<ZkDbCurve, TevbCloseCurve>;

// The host's curve protocol of an entity that answers with the curve it follows (a label
// curve's): each query below goes to the curve openPathCurve() opens, and without one to Base. A
// class whose own rule differs for a query declares that query again.
//
// It stands between Base (a curve entity) and the class shell, so the class's own header
// declares none of it: `TevDbShell<TevbDbThing, TevbFollowedCurve<TevbDbBase>, TevbImpThing>`.
template <class Base> class TevbFollowedCurve : public Base {
public:
    using Base::Base;

    // The followed curve opened for read (the caller closes it); null without a usable curve.
    virtual ZkDbCurve* openPathCurve() const = 0;

#define TEVB_FOLLOWED_(RET, NAME, PARAMS, ARGS)                                                    \
    RET NAME PARAMS const override {                                                               \
        const TevbHeldCurve curve(openPathCurve());                                                \
        return curve ? curve->NAME ARGS : Base::NAME ARGS;                                         \
    }
    TEVB_FOLLOWED_(bool, isClosed, (), ())
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getPlane, (ZkGePlane & plane, ZkDb::Planarity& type),
                   (plane, type))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getStartParam, (double& param), (param))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getEndParam, (double& param), (param))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getStartPoint, (ZkGePoint3d & point), (point))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getEndPoint, (ZkGePoint3d & point), (point))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getPointAtParam, (double param, ZkGePoint3d& point),
                   (param, point))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getDistAtParam, (double param, double& dist), (param, dist))
    TEVB_FOLLOWED_(Zkad::ErrorStatus, getClosestPointTo,
                   (const ZkGePoint3d& givenPoint, ZkGePoint3d& pointOnCurve),
                   (givenPoint, pointOnCurve))
#undef TEVB_FOLLOWED_

    // The closest point seen along a direction, as the followed curve sees it.
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& givenPoint,
                                        const ZkGeVector3d& direction, ZkGePoint3d& pointOnCurve,
                                        bool extend = false) const override {
        const TevbHeldCurve curve(openPathCurve());
        if (!curve) return Base::getClosestPointTo(givenPoint, direction, pointOnCurve, extend);
        return curve->getClosestPointTo(givenPoint, direction, pointOnCurve, extend);
    }
    // The followed curve's spline, which then takes this entity's layer, colour, linetype,
    // linetype scale and visibility (the followed curve's own traits are not the ones shown).
    Zkad::ErrorStatus getSpline(ZkDbSpline& spline) const override {
        const TevbHeldCurve curve(openPathCurve());
        if (!curve) return Base::getSpline(spline);
        const Zkad::ErrorStatus es = curve->getSpline(spline);
        if (es == Zkad::eOk) zkdbCopyTraits(*this, spline);
        return es;
    }
};
