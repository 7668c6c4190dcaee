#include "tessaly45/fitting/fittinghooks.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/member/endgap.h"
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

Zkad::ErrorStatus fittingOpenStatus(const ZkDbObjectId& id) {
    TevbDbFitting* fitting = nullptr;
    const Zkad::ErrorStatus es = TevbDbFitting::openAndCast(fitting, id, ZkDb::kForRead);
    if (es == Zkad::eOk) fitting->close();
    return es;
}

// What a definition takes up at its connection nearest to point (given in the definition's
// coordinates): the style's dimension of that connection; 0 when the definition does not open
// or has no such dimension.
double lengthAtNearestConnection(const ZkDbObjectId& defId, const ZkGePoint3d& point) {
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, defId, ZkDb::kForRead) != Zkad::eOk) return 0.0;
    double length = 0.0;
    if (def->getDimensionAtNearestConnection(point, length) != Zkad::eOk) length = 0.0;
    def->close();
    return length;
}

Zkad::ErrorStatus fittingTakeoffGap(const ZkDbObjectId& id, const ZkGePoint3d& point,
                                    bool& usesTakeoff, double& gap) {
    usesTakeoff = false;
    gap = 0.0;
    TevbDbFitting* fitting = nullptr;
    const Zkad::ErrorStatus es = TevbDbFitting::openAndCast(fitting, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const TevbImpFitting* imp = fitting->getImpForRead();
    if (imp && imp->usesTakeoffDefinition()) {
        usesTakeoff = true;
        // The point in each definition's own coordinates.
        const ZkGeMatrix3d placement = imp->coordSystem();
        ZkGePoint3d inMain = point;
        inMain.transformBy(placement.inverse());
        ZkGePoint3d inTakeoff = point;
        inTakeoff.transformBy((placement * imp->getTakeoffFrame()).inverse());
        gap = lengthAtNearestConnection(imp->getTakeoffDefinitionId(), inTakeoff) -
              lengthAtNearestConnection(imp->getFittingDefId(), inMain);
    }
    fitting->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus fittingDefConnectionProfile(const ZkDbObjectId& defId, int32_t connection,
                                              ZkDbObjectId& profileDefId) {
    TevbDbFittingDef* def = nullptr;
    Zkad::ErrorStatus es = TevbDbFittingDef::openAndCast(def, defId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d direction;
    es = def->getConnectionDirection(connection, profileDefId, direction);
    def->close();
    return es;
}

const TevbFittingEndHooks kEndHooks = {&fittingOpenStatus, &fittingTakeoffGap,
                                       &fittingDefConnectionProfile};

} // namespace

void tevbInstallFittingHooks() {
    tevbSetFittingDefExtentFn(&fittingDefExtent);
    tevbSetFittingEndHooks(&kEndHooks);
}

void tevbUninstallFittingHooks() {
    if (tevbFittingDefExtentFn() == &fittingDefExtent) tevbSetFittingDefExtentFn(nullptr);
    if (tevbFittingEndHooks() == &kEndHooks) tevbSetFittingEndHooks(nullptr);
}
