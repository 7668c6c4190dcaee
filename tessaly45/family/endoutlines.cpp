/*
 * Gathers flattened end outlines and trims projected curves against them. Each successful
 * addSweptEnd call leaves one heap polyline in lines_, which the destructor frees, and cut tests a
 * curve against the whole list. The outlines remember no view direction, so cut has to be given
 * the view they were added with.
 */
#include "tessaly45/family/endoutlines.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tevbase/profile.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <cmath>

TevbEndOutlines::~TevbEndOutlines() {
    tevbDeletePolylines(lines_);
}

Zkad::ErrorStatus TevbEndOutlines::addSweptEnd(const TevbGeCurveSweep& sweep, bool atEnd,
                                               std::unique_ptr<TevProfile> profile,
                                               const ZkGeVector3d& view,
                                               const ZkGeMatrix3d& frame) {
    Zkad::ErrorStatus es =
        atEnd ? sweep.buildEndProfile(profile) : sweep.buildStartProfile(profile);
    if (es != Zkad::eOk) return es;
    // An eOk status alone does not guard the dereferences below: a profile still null after the
    // build ends here, before anything is added.
    if (!profile) return Zkad::eInvalidInput;
    const double angle = atEnd ? sweep.getEndRotation() : sweep.getStartRotation();
    if (std::fabs(angle) > 1e-8) profile->rotate(angle);
    std::vector<ZkGePoint3d> points;
    es = tevbProfileEdgesToPoints(*profile, points);
    if (es != Zkad::eOk) return es;
    tevbProjectPointsToPlane(points, view, frame);
    lines_.push_back(new ZkDb3dPolyline(points, true));
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> TevbEndOutlines::cut(const ZkGeCurve3d& curve,
                                                  const ZkGeVector3d& view) const {
    std::unique_ptr<ZkGeCurve3d> projected = tevbProjectCurveToPlane(curve, view);
    // The projected copy is what gets trimmed, so the caller's curve stays untouched.
    if (!projected || tevbIntersectPolylinesWithCurve(projected.get(), lines_) != Zkad::eOk)
        return nullptr;
    return projected;
}
