/*
 * Keeps a point's position and plane normal, draws the point as a degenerate polyline, and
 * transforms and files both values. Each reader chains to the entity's reader first, gathers into
 * locals and assigns the members only once the normal has passed normalFits, so a failure leaves
 * both as they were. DWG data carries no labels here, so its writer and reader must keep the same
 * order, position then normal.
 */
#include "zk/db/point.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <cmath>

namespace {
ZkRxObject* createPoint() {
    return new ZkDbPoint;
}

// A normal a plane can be built on: finite and not zero.
bool normalFits(const ZkGeVector3d& n) {
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && !n.isZeroLength();
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbPoint, ZkDbEntity, createPoint)

Zkad::ErrorStatus ZkDbPoint::setPosition(const ZkGePoint3d& position) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        return Zkad::eInvalidInput;
    position_ = position;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPoint::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!normalFits(normal)) return Zkad::eInvalidInput;
    // Only the direction is kept: (0, 0, 5) is stored as (0, 0, 1).
    normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

bool ZkDbPoint::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd) return false;
    const ZkGePoint3d pts[2] = {position_, position_};
    return wd->geometry().polyline(2, pts);
}

Zkad::ErrorStatus ZkDbPoint::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const ZkGeVector3d normal = transform * normal_;
    position_ = transform * position_;
    // A matrix can flatten the normal to nothing, as a scale of 0 along Z does to (0, 0, 1). The
    // old normal then stays, since a zero vector has no direction to normalize.
    if (!normal.isZeroLength()) normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPoint::getGeomExtents(ZkDbExtents& extents) const {
    extents = ZkDbExtents(position_, position_);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPoint::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writePoint3d(position_);
    filer->writeVector3d(normal_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbPoint::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d position;
    ZkGeVector3d normal;
    filer->readPoint3d(&position);
    filer->readVector3d(&normal);
    // Neither read is checked by itself; a failure of either shows in the filer's status, tested
    // before the locals are used.
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!normalFits(normal)) {
        // The filer is marked as well, so a caller that looks at its status, as clone does, sees
        // the failure too.
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    position_ = position;
    normal_ = normal;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPoint::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbPoint");
    filer->writePoint3d(10, position_);
    filer->writeVector3d(210, normal_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbPoint::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbPoint")) return Zkad::eWrongSubclassMarker;
    // Starting from the current values means that a group absent from the data leaves its field
    // unchanged.
    ZkGePoint3d position = position_;
    ZkGeVector3d normal = normal_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            position = item.point;
            return Zkad::eOk;
        case 210:
            // The item carries its coordinates as a point; subtracting the origin gives the vector
            // with the same numbers.
            normal = item.point - ZkGePoint3d::kOrigin;
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!normalFits(normal)) return Zkad::eInvalidInput;
    position_ = position;
    normal_ = normal;
    return Zkad::eOk;
}
