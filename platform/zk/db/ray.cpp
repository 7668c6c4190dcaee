/*
 * Keeps a base point and a unit direction, and presents them as a curve that starts at the base
 * and has no end. The constructor, the setter, transformBy and both readers pass the direction
 * through unitOf, so it keeps unit length. The constructor replaces an unusable direction, while
 * the others refuse it.
 */
#include "zk/db/ray.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <cmath>
#include <limits>

namespace {
ZkRxObject* createRay() {
    return new ZkDbRay;
}

bool finite(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The unit vector of v, or false when v has no usable direction. A vector already of unit
// length is kept as it is, so that a stored direction reads back bit for bit.
bool unitOf(const ZkGeVector3d& v, ZkGeVector3d& unit) {
    const double len = v.length();
    // Refuses a zero vector as well as one whose length is infinite or not a number, and leaves
    // unit unwritten. A vector (3,4,0) has length 5 and gives (0.6,0.8,0).
    if (!std::isfinite(len) || len <= 0.0) return false;
    unit = std::fabs(len - 1.0) <= 1e-12 ? v : v / len;
    return true;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbRay, ZkDbCurve, createRay)

ZkDbRay::ZkDbRay(const ZkGePoint3d& basePoint, const ZkGeVector3d& direction) : base_(basePoint) {
    // A constructor has no status to return, so a direction without a usable length becomes the X
    // axis.
    if (!unitOf(direction, dir_)) dir_ = ZkGeVector3d::kXAxis;
}

Zkad::ErrorStatus ZkDbRay::setBasePoint(const ZkGePoint3d& point) {
    return storeField(base_, point, finite(point));
}

Zkad::ErrorStatus ZkDbRay::setUnitDir(const ZkGeVector3d& direction) {
    ZkGeVector3d unit;
    const bool valid = unitOf(direction, unit);
    // When the direction is refused, unit was never filled, so the present dir_ is handed on in
    // its place together with the false flag.
    return storeField(dir_, valid ? unit : dir_, valid);
}

bool ZkDbRay::worldDraw(ZkGiWorldDraw* /*wd*/) const {
    // Nothing is sent to the draw context, and false says so.
    return false;
}

Zkad::ErrorStatus ZkDbRay::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const ZkGePoint3d base = transform * base_;
    ZkGeVector3d dir;
    // The direction is brought back to unit length, so a scale of 3 does not stretch it. A matrix
    // that flattens it to zero is refused, and both results are tested before either is stored.
    if (!finite(base) || !unitOf(transform * dir_, dir)) return Zkad::eTransformRefused;
    base_ = base;
    dir_ = dir;
    recordModified();
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> ZkDbRay::makeGeCurve() const {
    // This line runs both ways without limit; the start at the base comes from paramRange.
    return std::make_unique<ZkGeLine3d>(base_, dir_);
}

void ZkDbRay::paramRange(double& start, double& end) const {
    start = 0.0;
    end = std::numeric_limits<double>::infinity();
}

ZkDbCurve::Carrier ZkDbRay::carrier() const {
    return Carrier{false, base_, dir_, 0.0};
}

Zkad::ErrorStatus ZkDbRay::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writePoint3d(base_);
    filer->writeVector3d(dir_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbRay::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d base;
    ZkGeVector3d dir, unit;
    filer->readPoint3d(&base);
    filer->readVector3d(&dir);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    // Both values are tested before either member changes, so a refused read leaves the ray as it
    // was.
    if (!finite(base) || !unitOf(dir, unit)) return Zkad::eInvalidInput;
    base_ = base;
    dir_ = unit;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbRay::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbRay");
    filer->writePoint3d(10, base_);
    filer->writeVector3d(11, dir_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbRay::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbRay")) return Zkad::eWrongSubclassMarker;
    // Starting from the present values means that a missing group 10 or 11 keeps what the ray
    // already had.
    ZkGePoint3d base = base_;
    ZkGeVector3d dir = dir_, unit;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            base = item.point;
            return Zkad::eOk;
        case 11:
            dir = item.point.asVector();
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!finite(base) || !unitOf(dir, unit)) return Zkad::eInvalidInput;
    base_ = base;
    dir_ = unit;
    return Zkad::eOk;
}
