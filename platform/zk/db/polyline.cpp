#include "zk/db/polyline.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/lineseg2d.h"

#include <cmath>

namespace {
// So that a drawing being read can make polylines by class name.
ZkRxObject* createPolyline() {
    return new ZkDbPolyline;
}

bool isStraight(double bulge) {
    return std::fabs(bulge) <= ZkGeContext::gTol.equalVector();
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbPolyline, ZkDbEntity, createPolyline)

Zkad::ErrorStatus ZkDbPolyline::checkChange(unsigned index) const {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index >= verts_.size()) return Zkad::eInvalidIndex;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::addVertexAt(unsigned index, const ZkGePoint2d& pt, double bulge,
                                            double startWidth, double endWidth) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index > verts_.size()) return Zkad::eInvalidIndex;
    if (startWidth < 0.0 || endWidth < 0.0) return Zkad::eInvalidInput;
    verts_.insert(verts_.begin() + index, Vertex{pt, bulge, startWidth, endWidth});
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::removeVertexAt(unsigned index) {
    Zkad::ErrorStatus es = checkChange(index);
    if (es != Zkad::eOk) return es;
    verts_.erase(verts_.begin() + index);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getPointAt(unsigned index, ZkGePoint2d& pt) const {
    if (index >= verts_.size()) return Zkad::eInvalidIndex;
    pt = verts_[index].point;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getPointAt(unsigned index, ZkGePoint3d& pt) const {
    if (index >= verts_.size()) return Zkad::eInvalidIndex;
    // The plane's own axes follow the perpendicular-vector rule from its normal.
    ZkGeVector3d xAxis = normal_.perpVector();
    ZkGeVector3d yAxis = normal_.crossProduct(xAxis);
    const ZkGePoint2d& p = verts_[index].point;
    pt = ZkGePoint3d::kOrigin + normal_ * elevation_ + xAxis * p.x + yAxis * p.y;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setPointAt(unsigned index, const ZkGePoint2d& pt) {
    Zkad::ErrorStatus es = checkChange(index);
    if (es != Zkad::eOk) return es;
    verts_[index].point = pt;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getBulgeAt(unsigned index, double& bulge) const {
    if (index >= verts_.size()) return Zkad::eInvalidIndex;
    bulge = verts_[index].bulge;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setBulgeAt(unsigned index, double bulge) {
    Zkad::ErrorStatus es = checkChange(index);
    if (es != Zkad::eOk) return es;
    verts_[index].bulge = bulge;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getWidthsAt(unsigned index, double& startWidth,
                                            double& endWidth) const {
    if (index >= verts_.size()) return Zkad::eInvalidIndex;
    startWidth = verts_[index].startWidth;
    endWidth = verts_[index].endWidth;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setWidthsAt(unsigned index, double startWidth, double endWidth) {
    Zkad::ErrorStatus es = checkChange(index);
    if (es != Zkad::eOk) return es;
    if (startWidth < 0.0 || endWidth < 0.0) return Zkad::eInvalidInput;
    verts_[index].startWidth = startWidth;
    verts_[index].endWidth = endWidth;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setClosed(bool closed) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    closed_ = closed;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setElevation(double elevation) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    elevation_ = elevation;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

unsigned ZkDbPolyline::numSegments() const {
    if (verts_.size() < 2) return 0;
    return static_cast<unsigned>(closed_ ? verts_.size() : verts_.size() - 1);
}

ZkDbPolyline::SegType ZkDbPolyline::segType(unsigned index) const {
    if (verts_.empty()) return kEmpty;
    if (verts_.size() == 1) return index == 0 ? kPoint : kEmpty;
    if (index >= numSegments()) return kEmpty;
    const ZkGePoint2d& start = verts_[index].point;
    const ZkGePoint2d& end = verts_[(index + 1) % verts_.size()].point;
    if (start.isEqualTo(end)) return kCoincident;
    return isStraight(verts_[index].bulge) ? kLine : kArc;
}

Zkad::ErrorStatus ZkDbPolyline::getLineSegAt(unsigned index, ZkGeLineSeg2d& seg) const {
    if (segType(index) != kLine) return Zkad::eInvalidIndex;
    seg.set(verts_[index].point, verts_[(index + 1) % verts_.size()].point);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getArcSegAt(unsigned index, ZkGeCircArc2d& arc) const {
    if (segType(index) != kArc) return Zkad::eInvalidIndex;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    ZkGeCircArc2d made;
    made.set(verts_[index].point, verts_[(index + 1) % verts_.size()].point, verts_[index].bulge,
             error);
    if (error != ZkGe::kOk) return Zkad::eInvalidIndex;
    arc = made;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDbPolyline::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeUInt32(static_cast<uint32_t>(verts_.size()));
    filer->writeBool(closed_);
    filer->writeDouble(elevation_);
    filer->writeVector3d(normal_);
    for (const Vertex& v : verts_) {
        filer->writePoint2d(v.point);
        filer->writeDouble(v.bulge);
        filer->writeDouble(v.startWidth);
        filer->writeDouble(v.endWidth);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbPolyline::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    uint32_t count = 0;
    bool closed = false;
    double elevation = 0.0;
    ZkGeVector3d normal;
    filer->readUInt32(&count);
    filer->readBool(&closed);
    filer->readDouble(&elevation);
    filer->readVector3d(&normal);
    // The count is not trusted for a reservation: a damaged one fails at the first missing
    // item instead.
    std::vector<Vertex> verts;
    for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        Vertex v;
        filer->readPoint2d(&v.point);
        filer->readDouble(&v.bulge);
        filer->readDouble(&v.startWidth);
        filer->readDouble(&v.endWidth);
        verts.push_back(v);
    }
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    verts_ = std::move(verts);
    closed_ = closed;
    elevation_ = elevation;
    normal_ = normal;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbPolyline");
    filer->writeInt32(90, static_cast<int32_t>(verts_.size()));
    filer->writeInt16(70, closed_ ? 1 : 0);
    filer->writeDouble(38, elevation_);
    filer->writeVector3d(210, normal_);
    for (const Vertex& v : verts_) {
        filer->writePoint2d(10, v.point);
        filer->writeDouble(40, v.startWidth);
        filer->writeDouble(41, v.endWidth);
        filer->writeDouble(42, v.bulge);
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbPolyline::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbPolyline")) return Zkad::eWrongSubclassMarker;
    std::vector<Vertex> verts;
    bool closed = false;
    double elevation = 0.0;
    ZkGeVector3d normal{0, 0, 1};
    int64_t declared = -1;
    // Group 10 starts a vertex; the width and bulge groups belong to the vertex before them.
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 90:
            declared = item.integer;
            return Zkad::eOk;
        case 70:
            closed = (item.integer & 1) != 0;
            return Zkad::eOk;
        case 38:
            elevation = item.real;
            return Zkad::eOk;
        case 210:
            normal = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
            return Zkad::eOk;
        case 10:
            verts.push_back(Vertex{ZkGePoint2d(item.point.x, item.point.y)});
            return Zkad::eOk;
        case 40:
        case 41:
        case 42:
            if (verts.empty()) return Zkad::eBadDxfSequence;
            (item.groupCode == 40   ? verts.back().startWidth
             : item.groupCode == 41 ? verts.back().endWidth
                                    : verts.back().bulge) = item.real;
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (declared >= 0 && static_cast<size_t>(declared) != verts.size())
        return Zkad::eBadDxfSequence;
    if (normal.isZeroLength()) return Zkad::eBadDxfSequence;
    verts_ = std::move(verts);
    closed_ = closed;
    elevation_ = elevation;
    normal_ = normal.normal();
    return Zkad::eOk;
}
