/*
 * Works out where a part's end points lie and which box, in the part's own coordinates, holds
 * them, and keeps that box until something it depends on changes. The free functions compute
 * afresh on each call. TevbImpEndPointPart adds the keeping: updateExtents stores the box that the
 * derived class's endPointBox computes, and getExtents serves it while isBoxCurrent agrees.
 */
#include "tessaly45/mvpart/endpointextents.h"

#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partdef.h"
#include "zk/db/database.h"
#include "zk/db/line.h"

#include <algorithm>
#include <cmath>

namespace {

// The view index of the top view.
constexpr int32_t kTopView = 0;

// A box with its corner at min and the sizes up to max, a size within flat of 0 taken as 1 so
// that the box is never flat.
ZkGeBoundBlock3d boxFrom(const ZkGePoint3d& min, const ZkGePoint3d& max, double flat) {
    // Compares the absolute size: with flat at 1e-8, corners at x 5 and 5 give a box from 5 to 6,
    // while a size of 0.5 stays 0.5.
    auto size = [flat](double s) { return std::fabs(s) <= flat ? 1.0 : s; };
    return ZkGeBoundBlock3d(min, ZkGeVector3d(size(max.x - min.x), 0, 0),
                            ZkGeVector3d(0, size(max.y - min.y), 0),
                            ZkGeVector3d(0, 0, size(max.z - min.z)));
}

void widen(ZkGePoint3d& min, ZkGePoint3d& max, const ZkGePoint3d& p) {
    min = ZkGePoint3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
    max = ZkGePoint3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
}

} // namespace

Zkad::ErrorStatus tevbTopViewEndPoints(const TevbImpMvPartBase& part,
                                       std::vector<ZkGePoint3d>& points) {
    TevbDbMvPartBaseDef* def = part.openStyle();
    if (!def) return Zkad::eInvalidInput;
    const TevbDbMvPartBaseDef& cdef = *def;
    bool scaled = false;
    // Ends through its condition instead of a return, so that the style opened above is closed
    // whichever way it goes.
    for (int32_t i = 0; i < cdef.getViewDefCount() && !scaled; ++i) {
        const TevbMvPartViewDef* view = cdef.getViewDef(i);
        scaled = view && view->hasViewDirection(kTopView) &&
                 (view->usesAnnotationScale() || view->usesOwnScale());
    }
    def->close();
    if (scaled) return part.getConnectorPointsForView(points, kTopView);
    // The qualified name keeps this from being a virtual call: TevbImpEndPointPart::getEndPoints
    // comes here, and calling it back would never end.
    return part.TevbImpMvPartBase::getEndPoints(points);
}

ZkGeBoundBlock3d tevbEndPointExtents(const TevbImpMvPartBase& part,
                                     const std::vector<ZkGePoint3d>& ends,
                                     const ZkGeBoundBlock3d* base, double flat) {
    // The end points come in world coordinates but the base box is already in the part's, so only
    // the points go through the inverse.
    const ZkGeMatrix3d toPart = part.placement().inverse();
    bool any = false;
    ZkGePoint3d min, max;
    for (const ZkGePoint3d& p : ends) {
        const ZkGePoint3d q = toPart * p;
        // The first point sets both corners; widening from the default point would pull the origin
        // into a box that lies away from it.
        if (!any) {
            min = max = q;
            any = true;
        } else {
            widen(min, max, q);
        }
    }
    if (any) {
        // The end points' box, never flat, is united with the base's.
        const ZkGeBoundBlock3d own = boxFrom(min, max, flat);
        // One end point at (2, 0, 0) has become the box up to (3, 1, 1) here, so with a base box
        // from (0, 0, 0) to (1, 1, 1) the result reaches x 3, not 2.
        min = own.getMinPoint();
        max = own.getMaxPoint();
    }
    if (base) {
        ZkGePoint3d bmin, bmax;
        base->getMinMaxPoints(bmin, bmax);
        if (!any) {
            min = bmin;
            max = bmax;
        } else {
            widen(min, max, bmin);
            widen(min, max, bmax);
        }
    }
    // Needed again for a flat base box that came without end points.
    return boxFrom(min, max, flat);
}

Zkad::ErrorStatus tevbPlacedPartExtents(const TevbImpMvPartBase& part, ZkGeBoundBlock3d& block) {
    ZkGeBoundBlock3d local;
    Zkad::ErrorStatus es = part.getExtents(local);
    if (es != Zkad::eOk) return es;
    block = local;
    block.transformBy(part.placement());
    return Zkad::eOk;
}

ZkDbEntity* tevbPartAxisLine(const TevbImpMvPartBase& part) {
    const ZkGePoint3d at = part.location();
    return new ZkDbLine(at, at + part.placement().getCsXAxis());
}

namespace {
// Whether two placements have the same axes, exactly: they turn and scale a part alike, wherever
// it stands.
bool sameAxes(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b) {
    // The origin is left out: a move keeps the box, while a turn or a new scale, however small,
    // has it computed again.
    return a.getCsXAxis() == b.getCsXAxis() && a.getCsYAxis() == b.getCsYAxis() &&
           a.getCsZAxis() == b.getCsZAxis();
}
} // namespace

bool TevbImpEndPointPart::isBoxCurrent() const {
    return !boxStale_ && sameAxes(boxPlacement_, placement()) && boxSources_.stands();
}

Zkad::ErrorStatus TevbImpEndPointPart::getExtents(ZkGeBoundBlock3d& block) const {
    // A box computed here is not stored, so until updateExtents succeeds each call pays for
    // endPointBox again.
    if (!isBoxCurrent()) return endPointBox(block);
    block = box_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpEndPointPart::getWorldExtents(ZkGeBoundBlock3d& block) const {
    return tevbPlacedPartExtents(*this, block);
}

Zkad::ErrorStatus TevbImpEndPointPart::updateExtents() {
    if (isBoxCurrent() && isExtentsCurrent()) return Zkad::eOk;
    // Stale until the end, so that neither a getExtents call made during the work nor one after a
    // failure gets the old box.
    boxStale_ = true;
    // The part base's box is made within the record: the box is computed from it.
    boxSources_.begin();
    TevbImpMvPartBase::updateExtents();
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = endPointBox(block);
    if (es != Zkad::eOk) {
        boxSources_.clear();
        return es;
    }
    boxSources_.finish(ownerId());
    boxPlacement_ = placement();
    box_ = block;
    boxStale_ = false;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpEndPointPart::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    return tevbTopViewEndPoints(*this, points);
}

ZkDbEntity* TevbImpEndPointPart::getConnectorPolyline() const {
    return tevbPartAxisLine(*this);
}
