#include "tevbase/layouttool.h"

#include "zk/ge/boundblock.h"

ZK_RX_DEFINE_MEMBERS(TevImpLayoutTool, TevImpObj)

void tevSplitSize(const ZkGeVector3d& size, double* first, double* second, double* third) {
    if (first) *first = size.x;
    if (second) *second = size.y;
    if (third) *third = size.z;
}

TevImpLayoutTool::~TevImpLayoutTool() = default;

Zkad::ErrorStatus TevImpLayoutTool::getBoundBlock(ZkGeBoundBlock3d&) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpLayoutTool::setSize(const ZkGeVector3d&, unsigned) {
    return Zkad::eNotImplementedYet;
}
