#include "zk/db/solid3d.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

namespace {
ZkRxObject* createSolid() {
    return new ZkDb3dSolid;
}
ZkDb3dSolid::KernelHooks& hooks() {
    static ZkDb3dSolid::KernelHooks h;
    return h;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDb3dSolid, ZkDbEntity, createSolid)

void ZkDb3dSolid::setKernelHooks(const KernelHooks& h) {
    hooks() = h;
}

ZkDb3dSolid::KernelHooks ZkDb3dSolid::kernelHooks() {
    return hooks();
}

bool ZkDb3dSolid::hasKernelHooks() {
    return hooks().destroy != nullptr;
}

ZkDb3dSolid::~ZkDb3dSolid() {
    if (body_ && hooks().destroy) hooks().destroy(body_);
}

Zkad::ErrorStatus ZkDb3dSolid::setBody(void* body) {
    if (body && !hasKernelHooks()) return Zkad::eNotApplicable;
    if (body == body_) return Zkad::eOk;
    if (body_ && hooks().destroy) hooks().destroy(body_);
    body_ = body;
    return Zkad::eOk;
}

bool ZkDb3dSolid::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || !body_ || !hooks().draw) return false;
    return hooks().draw(body_, wd);
}

Zkad::ErrorStatus ZkDb3dSolid::transformBy(const ZkGeMatrix3d& transform) {
    if (!body_) return Zkad::eOk;
    if (!hooks().transform || !hooks().transform(body_, transform)) return Zkad::eInvalidInput;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dSolid::getGeomExtents(ZkDbExtents& extents) const {
    ZkGePoint3d low, high;
    if (!body_ || !hooks().extents || !hooks().extents(body_, low, high))
        return Zkad::eNotApplicable;
    extents = ZkDbExtents(low, high);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dSolid::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    return ZkDbEntity::dwgOutFields(filer);
}

Zkad::ErrorStatus ZkDb3dSolid::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    return ZkDbEntity::dwgInFields(filer);
}

Zkad::ErrorStatus ZkDb3dSolid::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDb3dSolid");
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dSolid::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDb3dSolid")) return Zkad::eWrongSubclassMarker;
    return filer->filerStatus();
}
