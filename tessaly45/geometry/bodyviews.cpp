// Operations of the wrapper whose full behaviour belongs to the section and silhouette views,
// which are built with the members that draw them. Until then they give no output.

#include "tessaly45/geometry/acisbody.h"

#include "tevbase/profile.h"
#include "zk/ge/curve3d.h"

TevProfile* TevbAcisBody::sliceByPlane(const ZkGePlane&, const ZkGeMatrix3d&) {
    return nullptr;
}

void TevbAcisBody::getSilhouetteCurves(TevDrawContext*, bool) {}

void TevbAcisBody::getProjectedEdgeCurves(std::vector<std::vector<ZkGePoint3d>*>&,
                                          const ZkGeVector3d&, ZkDbDatabase*, bool) {}

void TevbAcisBody::getProjectedOutlineCurves(std::vector<ZkGeCurve3d*>&, std::vector<ZkGeCurve3d*>&,
                                             std::vector<ZkGeCurve3d*>&, const ZkGePoint3d&,
                                             const ZkGeVector3d&, ZkDbDatabase*, bool, bool) {}

Zkad::ErrorStatus TevbAcisBody::sweepProfileAlongCurve(const ZkGeCurve3d&, TevProfile*,
                                                       const ZkGePoint3d&, const ZkGeVector3d&,
                                                       bool) {
    if (!body_) return Zkad::eNullObjectPointer;
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevbAcisBody::sweepProfileFromCurveEnd(const ZkGeCurve3d& path,
                                                         TevProfile* profile,
                                                         const ZkGeVector3d& direction,
                                                         bool useEnd) {
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const ZkGePoint3d point = path.evalPoint(useEnd ? range.upperBound() : range.lowerBound());
    return sweepProfileAlongCurve(path, profile, point, direction, useEnd);
}
