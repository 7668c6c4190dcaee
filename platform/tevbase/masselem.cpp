/*
 * Builds the frame that carries a profile along a direction, and gives mass elements a base that
 * counts refreshes and reports changed graphics, leaving extents and sizing to derived classes.
 */
#include "tevbase/masselem.h"

#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

ZK_RX_DEFINE_MEMBERS(TevImpMassElem, TevImpObj)

ZkGeMatrix3d tevFrameAlong(const ZkGeVector3d& direction, const ZkGePoint3d& origin) {
    ZkGePlane plane(origin, direction);
    ZkGePoint3d o;
    ZkGeVector3d xAxis, yAxis;
    plane.getCoordSystem(o, xAxis, yAxis);
    ZkGeMatrix3d frame;
    // The normal comes from the plane, not from direction, which may have any length.
    frame.setCoordSystem(origin, xAxis, yAxis, plane.normal());
    return frame;
}

TevImpMassElem::~TevImpMassElem() = default;

void TevImpMassElem::update() {
    ++updates_;
    recordGraphicsModified();
}

Zkad::ErrorStatus TevImpMassElem::getBoundBlock(ZkGeBoundBlock3d&) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpMassElem::setSize(const ZkGeVector3d&, unsigned) {
    return Zkad::eNotImplementedYet;
}
