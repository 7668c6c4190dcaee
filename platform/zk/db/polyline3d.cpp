/*
 * Keeps a list of points in space and a closed flag, and works out segments, pieces, drawing and
 * extents from them on demand. The closing segment is not stored as a repeated point: segments and
 * getSplitCurves wrap the index round to the first point, and worldDraw appends that point to a
 * copy. paramRange and segments must agree on the number of segments, since splitting uses the end
 * of the range as the length of its walk.
 */
#include "zk/db/polyline3d.h"

#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <algorithm>
#include <cmath>

namespace {
ZkRxObject* createPolyline3d() {
    return new ZkDb3dPolyline;
}

bool finite(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDb3dPolyline, ZkDbCurve, createPolyline3d)

Zkad::ErrorStatus ZkDb3dPolyline::appendVertex(const ZkGePoint3d& point) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!finite(point)) return Zkad::eInvalidInput;
    points_.push_back(point);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::setVertexAt(unsigned index, const ZkGePoint3d& point) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index >= points_.size()) return Zkad::eInvalidIndex;
    if (!finite(point)) return Zkad::eInvalidInput;
    points_[index] = point;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::removeVertexAt(unsigned index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index >= points_.size()) return Zkad::eInvalidIndex;
    points_.erase(points_.begin() + index);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::setClosed(bool closed) {
    return storeField(closed_, closed);
}

void ZkDb3dPolyline::paramRange(double& start, double& end) const {
    start = 0.0;
    const size_t n = points_.size();
    // With 4 vertices the end is 3 when open and 4 when closed; fewer than two give 0 to 0, closed
    // or not.
    end = n < 2 ? 0.0 : static_cast<double>(closed_ ? n : n - 1);
}

std::unique_ptr<ZkGeCurve3d> ZkDb3dPolyline::makeGeCurve() const {
    return nullptr; // answered through the segments
}

std::vector<std::unique_ptr<ZkDbCurve>> ZkDb3dPolyline::segments() const {
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    const size_t n = points_.size();
    // A lone vertex becomes one zero-length line, and an empty polyline gives an empty list.
    if (n == 1) out.push_back(std::make_unique<ZkDbLine>(points_[0], points_[0]));
    if (n < 2) return out;
    const size_t segments = closed_ ? n : n - 1;
    for (size_t i = 0; i < segments; ++i)
        out.push_back(std::make_unique<ZkDbLine>(points_[i], points_[(i + 1) % n]));
    return out;
}

// Walks from cut to cut, collecting the vertices passed on the way. Four open vertices v0 to v3
// cut at 0.5 and 2 give v0 to the middle of the first segment, that middle through v1 to v2, and
// v2 to v3. New pieces are added behind whatever the caller's list already holds.
Zkad::ErrorStatus
ZkDb3dPolyline::getSplitCurves(const std::vector<double>& params,
                               std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    const size_t n = points_.size();
    if (n < 2) return Zkad::eNotApplicable;
    std::vector<double> inner;
    if (!innerSplitParams(params, inner)) return Zkad::eInvalidInput;
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    // Vertex k of the walk; a closed polyline's walk ends at its first vertex again.
    auto vertex = [&](size_t k) { return points_[k % n]; };
    auto pointAt = [&](double t) {
        // Parameter 2.25 gives segment 2 and f = 0.25. The limit keeps a parameter equal to end in
        // the last segment, with f = 1, instead of starting one past it.
        const size_t k = std::min(static_cast<size_t>(std::floor(t)), static_cast<size_t>(end) - 1);
        const double f = t - static_cast<double>(k);
        const ZkGePoint3d a = vertex(k), b = vertex(k + 1);
        return a + (b - a) * f;
    };
    // The end serves as a last cut, so the stretch after the final inner parameter becomes a piece
    // as well.
    inner.push_back(end);
    double from = start;
    ZkGePoint3d fromPoint = vertex(0);
    for (double to : inner) {
        std::vector<ZkGePoint3d> run{fromPoint};
        // Starts at the first whole number above from and stops short of to, so a vertex lying
        // exactly on a cut is not put into a piece twice.
        for (size_t k = static_cast<size_t>(std::floor(from)) + 1; static_cast<double>(k) < to; ++k)
            run.push_back(vertex(k));
        // The exact comparison works because end itself was pushed into the list. The last piece
        // thus ends on the stored vertex, free of interpolation rounding; when closed, that is the
        // first vertex.
        const ZkGePoint3d toPoint = to == end ? vertex(static_cast<size_t>(end)) : pointAt(to);
        run.push_back(toPoint);
        pieces.push_back(std::make_unique<ZkDb3dPolyline>(run));
        from = to;
        fromPoint = toPoint;
    }
    return Zkad::eOk;
}

bool ZkDb3dPolyline::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || points_.empty()) return false;
    std::vector<ZkGePoint3d> pts = points_;
    // A lone vertex is doubled to make a polyline of two equal points. A closed one of two
    // vertices is not extended, as the way back would only cover the same line again.
    if (pts.size() == 1 || (closed_ && pts.size() > 2)) pts.push_back(pts.front());
    return wd->geometry().polyline(static_cast<std::uint32_t>(pts.size()), pts.data());
}

Zkad::ErrorStatus ZkDb3dPolyline::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (ZkGePoint3d& p : points_)
        p = transform * p;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::getGeomExtents(ZkDbExtents& extents) const {
    if (points_.empty()) return Zkad::eNotApplicable;
    extents = ZkDbExtents();
    // Straight segments stay inside the box of their end points, so the vertices are enough here.
    for (const ZkGePoint3d& p : points_)
        extents.addPoint(p);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // The count goes ahead of the points because dwgInFields uses it to know how many to read.
    filer->writeUInt32(static_cast<uint32_t>(points_.size()));
    filer->writeBool(closed_);
    for (const ZkGePoint3d& p : points_)
        filer->writePoint3d(p);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dPolyline::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    uint32_t count = 0;
    bool closed = false;
    filer->readUInt32(&count);
    filer->readBool(&closed);
    // The count reserves nothing: a damaged one fails at the first missing point.
    std::vector<ZkGePoint3d> points;
    for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        ZkGePoint3d p;
        filer->readPoint3d(&p);
        points.push_back(p);
    }
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    points_ = std::move(points);
    closed_ = closed;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDb3dPolyline::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDb3dPolyline");
    filer->writeInt16(70, closed_ ? 1 : 0);
    for (const ZkGePoint3d& p : points_)
        filer->writePoint3d(10, p);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDb3dPolyline::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDb3dPolyline")) return Zkad::eWrongSubclassMarker;
    // DXF carries no vertex count for this class, so the list grows by one for each group 10. It
    // replaces points_ only after the whole read has succeeded.
    std::vector<ZkGePoint3d> points;
    bool closed = false;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 70:
            closed = (item.integer & 1) != 0;
            return Zkad::eOk;
        case 10:
            points.push_back(item.point);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    points_ = std::move(points);
    closed_ = closed;
    return Zkad::eOk;
}
