#include "zk/db/arc.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"

#include <cmath>

namespace {
// So that a drawing being read can make circles and arcs by class name.
ZkRxObject* createCircle() {
    return new ZkDbCircle;
}
ZkRxObject* createArc() {
    return new ZkDbArc;
}

constexpr double kFullTurn = 6.283185307179586;

bool radiusFits(double radius) {
    return std::isfinite(radius) && radius >= 0.0;
}

// An arc whose angles equal one another (or lie a whole number of turns apart) is a full turn.
ZkGeCircArc3d makeArc(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius,
                      double startAngle, double endAngle) {
    double start = std::fmod(startAngle, kFullTurn);
    if (start < 0.0) start += kFullTurn;
    double sweep = std::fmod(endAngle - startAngle, kFullTurn);
    if (sweep <= 0.0) sweep += kFullTurn;
    ZkGeCircArc3d arc;
    arc.set(center, normal, normal.perpVector(), radius, 0.0, kFullTurn);
    arc.setAngles(start, start + sweep);
    return arc;
}

// A normal read back is kept bit for bit when it is already of unit length, so that a round
// trip gives back what was stored.
ZkGeVector3d readNormal(const ZkGeVector3d& normal) {
    return std::fabs(normal.length() - 1.0) <= 1e-12 ? normal : normal.normal();
}

// The centre, radius and normal as a DXF record holds them; shared by the circle and the arc.
struct Disc {
    ZkGePoint3d center;
    double radius = 0.0;
    ZkGeVector3d normal{0, 0, 1};
};
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbCircle, ZkDbCurve, createCircle)
ZK_RX_DEFINE_MEMBERS(ZkDbArc, ZkDbCurve, createArc)

// ---------------------------------------------------------------------------------------------
// Circle

ZkDbCircle::ZkDbCircle(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius)
    : center_(center), radius_(radiusFits(radius) ? radius : 0.0),
      normal_(normal.isZeroLength() ? ZkGeVector3d::kZAxis : normal.normal()) {}

Zkad::ErrorStatus ZkDbCircle::setCenter(const ZkGePoint3d& center) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    center_ = center;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCircle::setRadius(double radius) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!radiusFits(radius)) return Zkad::eInvalidInput;
    radius_ = radius;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCircle::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> ZkDbCircle::makeGeCurve() const {
    return std::make_unique<ZkGeCircArc3d>(makeArc(center_, normal_, radius_, 0.0, 0.0));
}

void ZkDbCircle::paramRange(double& start, double& end) const {
    start = 0.0;
    end = kFullTurn;
}

ZkDbCurve::Carrier ZkDbCircle::carrier() const {
    return Carrier{true, center_, normal_, radius_};
}

Zkad::ErrorStatus ZkDbCircle::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writePoint3d(center_);
    filer->writeDouble(radius_);
    filer->writeVector3d(normal_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbCircle::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    Disc d;
    filer->readPoint3d(&d.center);
    filer->readDouble(&d.radius);
    filer->readVector3d(&d.normal);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!radiusFits(d.radius) || d.normal.isZeroLength()) return Zkad::eInvalidInput;
    center_ = d.center;
    radius_ = d.radius;
    normal_ = readNormal(d.normal);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCircle::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbCircle");
    filer->writePoint3d(10, center_);
    filer->writeDouble(40, radius_);
    filer->writeVector3d(210, normal_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbCircle::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbCircle")) return Zkad::eWrongSubclassMarker;
    Disc d;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            d.center = item.point;
            return Zkad::eOk;
        case 40:
            d.radius = item.real;
            return Zkad::eOk;
        case 210:
            d.normal = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!radiusFits(d.radius) || d.normal.isZeroLength()) return Zkad::eBadDxfSequence;
    center_ = d.center;
    radius_ = d.radius;
    normal_ = readNormal(d.normal);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Arc

ZkDbArc::ZkDbArc(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : center_(center), radius_(radiusFits(radius) ? radius : 0.0),
      normal_(normal.isZeroLength() ? ZkGeVector3d::kZAxis : normal.normal()),
      startAngle_(std::isfinite(startAngle) ? startAngle : 0.0),
      endAngle_(std::isfinite(endAngle) ? endAngle : 0.0) {}

Zkad::ErrorStatus ZkDbArc::setCenter(const ZkGePoint3d& center) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    center_ = center;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::setRadius(double radius) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!radiusFits(radius)) return Zkad::eInvalidInput;
    radius_ = radius;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::setStartAngle(double angle) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!std::isfinite(angle)) return Zkad::eInvalidInput;
    startAngle_ = angle;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::setEndAngle(double angle) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!std::isfinite(angle)) return Zkad::eInvalidInput;
    endAngle_ = angle;
    recordModified();
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> ZkDbArc::makeGeCurve() const {
    return std::make_unique<ZkGeCircArc3d>(
        makeArc(center_, normal_, radius_, startAngle_, endAngle_));
}

void ZkDbArc::paramRange(double& start, double& end) const {
    ZkGeCircArc3d arc = makeArc(center_, normal_, radius_, startAngle_, endAngle_);
    start = arc.startAng();
    end = arc.endAng();
}

ZkDbCurve::Carrier ZkDbArc::carrier() const {
    return Carrier{true, center_, normal_, radius_};
}

Zkad::ErrorStatus ZkDbArc::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writePoint3d(center_);
    filer->writeDouble(radius_);
    filer->writeVector3d(normal_);
    filer->writeDouble(startAngle_);
    filer->writeDouble(endAngle_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbArc::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    Disc d;
    double startAngle = 0.0, endAngle = 0.0;
    filer->readPoint3d(&d.center);
    filer->readDouble(&d.radius);
    filer->readVector3d(&d.normal);
    filer->readDouble(&startAngle);
    filer->readDouble(&endAngle);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!radiusFits(d.radius) || d.normal.isZeroLength() || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle))
        return Zkad::eInvalidInput;
    center_ = d.center;
    radius_ = d.radius;
    normal_ = readNormal(d.normal);
    startAngle_ = startAngle;
    endAngle_ = endAngle;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbArc");
    filer->writePoint3d(10, center_);
    filer->writeDouble(40, radius_);
    filer->writeDouble(50, startAngle_);
    filer->writeDouble(51, endAngle_);
    filer->writeVector3d(210, normal_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbArc::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbArc")) return Zkad::eWrongSubclassMarker;
    Disc d;
    double startAngle = 0.0, endAngle = 0.0;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            d.center = item.point;
            return Zkad::eOk;
        case 40:
            d.radius = item.real;
            return Zkad::eOk;
        case 50:
            startAngle = item.real;
            return Zkad::eOk;
        case 51:
            endAngle = item.real;
            return Zkad::eOk;
        case 210:
            d.normal = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!radiusFits(d.radius) || d.normal.isZeroLength() || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle))
        return Zkad::eBadDxfSequence;
    center_ = d.center;
    radius_ = d.radius;
    normal_ = readNormal(d.normal);
    startAngle_ = startAngle;
    endAngle_ = endAngle;
    return Zkad::eOk;
}
