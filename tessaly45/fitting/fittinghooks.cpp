#include "tessaly45/fitting/fittinghooks.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/run/runsupport.h"
#include "zk/ge/boundblock.h"

namespace {

// The X extent of a fitting definition's bound block.
Zkad::ErrorStatus fittingDefExtent(const ZkDbObjectId& id, double& extentX) {
    extentX = 0.0;
    TevbDbFittingDef* def = nullptr;
    Zkad::ErrorStatus es = TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    ZkGeBoundBlock3d block;
    es = def->getBoundBlock(block);
    def->close();
    if (es != Zkad::eOk) return es;
    extentX = block.getMaxPoint().x - block.getMinPoint().x;
    return Zkad::eOk;
}

} // namespace

void tevbInstallFittingHooks() {
    tevbSetFittingDefExtentFn(&fittingDefExtent);
}

void tevbUninstallFittingHooks() {
    if (tevbFittingDefExtentFn() == &fittingDefExtent) tevbSetFittingDefExtentFn(nullptr);
}
