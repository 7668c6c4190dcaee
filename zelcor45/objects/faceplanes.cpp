/*
 * Gives the face planes of a box as values, so callers have no plane objects to delete. Both
 * overloads collect heap planes and pass them through one helper that copies and frees them.
 */
#include "zelcor45/objects/faceplanes.h"

#include "zelcor45/body/geomutils.h"
#include "zk/ge/boundblock.h"

namespace {

std::vector<ZkGePlane> byValue(Zkad::ErrorStatus status, std::vector<ZkGePlane*>& owned) {
    std::vector<ZkGePlane> planes;
    // Each plane is deleted even when the status is an error; only the copying depends on it.
    for (ZkGePlane* p : owned) {
        if (status == Zkad::eOk) planes.push_back(*p);
        delete p;
    }
    return planes;
}

} // namespace

std::vector<ZkGePlane> tevbFacePlanes(Zkad::ErrorStatus& status,
                                      const std::vector<ZkGePoint3d>& points) {
    std::vector<ZkGePlane*> owned;
    tevbPlanesFromPoints(status, points, owned);
    return byValue(status, owned);
}

std::vector<ZkGePlane> tevbFacePlanes(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& box) {
    std::vector<ZkGePlane*> owned;
    tevbBoundBlockPlanes(status, box, owned);
    return byValue(status, owned);
}
