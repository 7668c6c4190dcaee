/*
 * Edits, measures, draws, moves and files a chain of 2d vertices that lie in one plane. Drawing
 * and extents do not read the vertices directly: they walk the world lines and arcs that segments
 * builds afresh at each call. getPointAt, segments and transformBy convert between plane and world
 * coordinates, so they must derive the plane's axes in the same way. Edits check first, store next
 * and end with recordModified, while the two readers fill local values and replace the members
 * after the last check.
 */
#include "zk/db/polyline.h"

#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"
#include "zk/ge/pointtol.h"

#include <cmath>

namespace {
// So that a drawing being read can make polylines by class name.
ZkRxObject* createPolyline() {
    return new ZkDbPolyline;
}

bool isStraight(double bulge) {
    // The sign does not matter, only the size. segType and transformBy share this test, so a
    // segment classed as a line is not counted as an arc when a matrix is checked.
    return std::fabs(bulge) <= ZkGeContext::gTol.equalVector();
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbPolyline, ZkDbCurve, createPolyline)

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
    // The vertex before the new one keeps its bulge and widths, which now shape the segment up to
    // the new vertex; the new vertex's own values shape the segment after it.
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
    // The elevation is counted in lengths of normal_, so it is a true distance only while the
    // normal has unit length.
    pt = ZkGePoint3d::kOrigin + normal_ * elevation_ + xAxis * p.x + yAxis * p.y;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::setPointAt(unsigned index, const ZkGePoint2d& pt) {
    Zkad::ErrorStatus es = checkChange(index);
    if (es != Zkad::eOk) return es;
    // The bulge stands for an angle and not a radius, so an arc that ends at a moved vertex keeps
    // its included angle and gets a new radius.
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
    // The closing segment takes its bulge and widths from the last vertex, whose values shape no
    // segment while the polyline is open.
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
    if (!zkgeUnitDirection(normal, normal_)) return Zkad::eInvalidInput;
    recordModified();
    return Zkad::eOk;
}

// With 4 vertices this gives 3 when open and 4 when closed. Fewer than two give 0 even when
// closed, which also keeps size() - 1 from wrapping round on an empty list.
unsigned ZkDbPolyline::numSegments() const {
    if (verts_.size() < 2) return 0;
    return static_cast<unsigned>(closed_ ? verts_.size() : verts_.size() - 1);
}

// The vertex count and the index are settled before a vertex is read. Coincident ends are tested
// before the bulge, since a bulge gives no arc on a chord without length.
ZkDbPolyline::SegType ZkDbPolyline::segType(unsigned index) const {
    if (verts_.empty()) return kEmpty;
    if (verts_.size() == 1) return index == 0 ? kPoint : kEmpty;
    if (index >= numSegments()) return kEmpty;
    const ZkGePoint2d& start = verts_[index].point;
    // The remainder takes the closing segment back to the first vertex: with 4 vertices, segment 3
    // ends at (3 + 1) % 4 = 0.
    const ZkGePoint2d& end = verts_[(index + 1) % verts_.size()].point;
    if (zkgeSamePoint(start, end)) return kCoincident;
    return isStraight(verts_[index].bulge) ? kLine : kArc;
}

Zkad::ErrorStatus ZkDbPolyline::getLineSegAt(unsigned index, ZkGeLineSeg2d& seg) const {
    // segType does not answer kLine for an index out of range, so this one test also keeps the
    // reads below inside the list.
    if (segType(index) != kLine) return Zkad::eInvalidIndex;
    seg.set(verts_[index].point, verts_[(index + 1) % verts_.size()].point);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getArcSegAt(unsigned index, ZkGeCircArc2d& arc) const {
    if (segType(index) != kArc) return Zkad::eInvalidIndex;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    // Built in a local, so the caller's arc stays untouched when set reports an error.
    ZkGeCircArc2d made;
    made.set(verts_[index].point, verts_[(index + 1) % verts_.size()].point, verts_[index].bulge,
             error);
    if (error != ZkGe::kOk) return Zkad::eInvalidIndex;
    arc = made;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// As a curve, drawing, moving and measuring

void ZkDbPolyline::paramRange(double& start, double& end) const {
    start = 0.0;
    end = static_cast<double>(numSegments());
}

std::unique_ptr<ZkGeCurve3d> ZkDbPolyline::makeGeCurve() const {
    return nullptr; // answered through the segments
}

std::vector<std::unique_ptr<ZkDbCurve>> ZkDbPolyline::segments() const {
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    if (verts_.empty()) return out;
    ZkGePoint3d first;
    getPointAt(0, first);
    if (verts_.size() == 1) {
        // A zero-length line stands for the lone vertex, so that worldDraw and getGeomExtents
        // still find something in the list.
        out.push_back(std::make_unique<ZkDbLine>(first, first));
        return out;
    }
    const ZkGeVector3d xAxis = normal_.perpVector();
    const ZkGeVector3d yAxis = normal_.crossProduct(xAxis);
    const ZkGePoint3d base = ZkGePoint3d::kOrigin + normal_ * elevation_;
    for (unsigned i = 0; i < numSegments(); ++i) {
        const unsigned j = (i + 1) % numVerts();
        ZkGePoint3d p0, p1;
        getPointAt(i, p0);
        getPointAt(j, p1);
        // Coincident segments go out as lines too, whatever their bulge, so entry i of the list
        // keeps covering parameters i to i + 1.
        if (segType(i) != kArc) {
            out.push_back(std::make_unique<ZkDbLine>(p0, p1));
            continue;
        }
        // The centre from the chord and the bulge: it lies to the left of the chord for a
        // positive bulge, (1 - b^2) / (4b) chords from its middle.
        const ZkGePoint2d a = verts_[i].point, b = verts_[j].point;
        const double bulge = verts_[i].bulge;
        const ZkGeVector2d chord = b - a;
        const ZkGeVector2d left{-chord.y, chord.x};
        // A bulge classed as an arc is beyond the tolerance, so this does not divide by zero. For
        // the chord (0,0) to (2,0), bulge 1 gives h = 0 and the centre (1,0), a half circle; bulge
        // 0.4142 gives h of about 0.5 and the centre (1,1), a quarter circle. A bulge above 1
        // makes h negative and moves the centre to the other side.
        const double h = (1.0 - bulge * bulge) / (4.0 * bulge);
        const ZkGePoint2d c2{(a.x + b.x) / 2 + left.x * h, (a.y + b.y) / 2 + left.y * h};
        const ZkGePoint3d center = base + xAxis * c2.x + yAxis * c2.y;
        // A negative bulge turns clockwise: counter-clockwise about the opposite normal.
        const ZkGeVector3d normal = bulge > 0.0 ? normal_ : ZkGeVector3d() - normal_;
        // Both angles are measured about the arc's own normal and from that normal's perpendicular
        // vector. A clockwise arc has the opposite normal, so ref must not be taken from normal_.
        const ZkGeVector3d ref = normal.perpVector();
        const double start = ref.angleTo(p0 - center, normal);
        const double end = ref.angleTo(p1 - center, normal);
        out.push_back(
            std::make_unique<ZkDbArc>(center, normal, (p0 - center).length(), start, end));
    }
    return out;
}

// Gathers neighbouring lines into one run and sends it off when an arc interrupts it or the list
// ends. Line, line, arc, line gives a polyline of 3 points, the arc, then a polyline of 2 points.
bool ZkDbPolyline::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || verts_.empty()) return false;
    bool drew = false;
    std::vector<ZkGePoint3d> run;
    auto flush = [&] {
        // The drawing call stands to the left of the || so that it is made even when something has
        // been drawn already.
        if (run.size() >= 2)
            drew =
                wd->geometry().polyline(static_cast<std::uint32_t>(run.size()), run.data()) || drew;
        run.clear();
    };
    for (const auto& segment : segments()) {
        if (segment->isKindOf(ZkDbArc::desc())) {
            flush();
            drew = segment->worldDraw(wd) || drew;
            continue;
        }
        const auto* line = static_cast<const ZkDbLine*>(segment.get());
        if (run.empty()) run.push_back(line->startPoint());
        run.push_back(line->endPoint());
    }
    flush();
    return drew;
}

Zkad::ErrorStatus ZkDbPolyline::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    bool hasArcs = false;
    for (const Vertex& v : verts_)
        hasArcs = hasArcs || !isStraight(v.bulge);
    const bool uniform = transform.isUniScaledOrtho();
    // A non-uniform matrix can turn a circular arc into an elliptical one, which a bulge cannot
    // describe.
    if (transform.isSingular() || (hasArcs && !uniform)) return Zkad::eTransformRefused;
    ZkGeMatrix3d inverse;
    if (!transform.inverse(inverse)) return Zkad::eTransformRefused;
    // The plane's normal goes by the inverse transpose; the points by the matrix.
    const ZkGeMatrix3d cofactor = inverse.transpose();
    ZkGeVector3d normal = (cofactor * normal_).normal();
    const bool mirrored = transform.det() < 0.0;
    if (normal.isZeroLength()) return Zkad::eTransformRefused;
    const ZkGeVector3d xAxis = normal.perpVector();
    const ZkGeVector3d yAxis = normal.crossProduct(xAxis);
    // The results go into copies because getPointAt, called in the loop, still reads the old
    // vertices, normal and elevation from the members. Storing one of them early would spoil the
    // points that follow.
    std::vector<Vertex> verts = verts_;
    double elevation = elevation_;
    for (unsigned i = 0; i < verts.size(); ++i) {
        ZkGePoint3d p;
        getPointAt(i, p);
        const ZkGeVector3d moved = (transform * p) - ZkGePoint3d::kOrigin;
        // The vertices share one plane before and after the move, so the first one gives the
        // elevation for all.
        if (i == 0) elevation = moved.dotProduct(normal);
        verts[i].point = {moved.dotProduct(xAxis), moved.dotProduct(yAxis)};
        // A mirror turns the plane over: arcs turn the other way in it.
        if (mirrored) verts[i].bulge = -verts[i].bulge;
        // Widths are lengths, so width 2 under scale 3 becomes 6. A bulge describes an angle and
        // needs no scaling.
        if (uniform) {
            verts[i].startWidth *= transform.scale();
            verts[i].endWidth *= transform.scale();
        }
    }
    verts_ = std::move(verts);
    normal_ = normal;
    elevation_ = elevation;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbPolyline::getGeomExtents(ZkDbExtents& extents) const {
    if (verts_.empty()) return Zkad::eNotApplicable;
    ZkDbExtents all;
    // The vertices alone are not enough, because an arc can leave the box of its ends: bulge 1
    // from (0,0) to (2,0) dips to y = -1. A segment that reports no extents is left out.
    for (const auto& segment : segments()) {
        ZkDbExtents one;
        if (segment->getGeomExtents(one) == Zkad::eOk) all.addExt(one);
    }
    extents = all;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDbPolyline::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // dwgInFields takes these values by position, so the two must change together. The bulge goes
    // before the widths here, but after them in DXF.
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
    // The last vertex in the local list may have been read only in part; returning here drops the
    // list before it reaches verts_.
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
            // Only the lowest bit is looked at: 1 and 129 read as closed, 0 and 128 as open.
            closed = (item.integer & 1) != 0;
            return Zkad::eOk;
        case 38:
            elevation = item.real;
            return Zkad::eOk;
        case 210:
            normal = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
            return Zkad::eOk;
        case 10:
            // Bulge and widths start at 0, so a vertex without groups 40, 41 and 42 reads as
            // straight and without width.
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
    // declared is still -1 when no group 90 came, and then nothing is compared. Testing the sign
    // first also keeps a negative count from becoming a huge size_t. A declared 3 with 4 points
    // read is refused.
    if (declared >= 0 && static_cast<size_t>(declared) != verts.size())
        return Zkad::eBadDxfSequence;
    ZkGeVector3d unit;
    if (!zkgeUnitDirection(normal, unit)) return Zkad::eBadDxfSequence;
    verts_ = std::move(verts);
    closed_ = closed;
    elevation_ = elevation;
    normal_ = unit;
    return Zkad::eOk;
}
