/*
 * Holds a filled area as closed loops of 2D vertices and bulges in one plane, given by a normal
 * and an elevation along it. samples breaks a loop's arcs into short chords and loopPoints lifts
 * the result into world space; drawing and extents both work from those points. The plane's axes
 * are not stored but derived from the normal, so the 2D coordinates mean something only together
 * with it, and transformBy has to recompute them all. appendLoop and both readers pass loops
 * through loopFits before storing them.
 */
#include "zk/db/hatch.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <cmath>

namespace {
ZkRxObject* createHatch() {
    return new ZkDbHatch;
}

constexpr double kPi = 3.141592653589793;

// A normal a plane can be built on: finite and not zero.
bool normalFits(const ZkGeVector3d& n) {
    return std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z) && !n.isZeroLength();
}

bool loopFits(const ZkDbHatch::Loop& loop) {
    // Two vertices are enough because arcs can enclose an area between them: two bulges of 1 make
    // a full circle. Each vertex has one bulge, that of the segment starting there.
    if (loop.vertices.size() < 2 || loop.bulges.size() != loop.vertices.size()) return false;
    for (size_t i = 0; i < loop.vertices.size(); ++i)
        if (!std::isfinite(loop.vertices[i].x) || !std::isfinite(loop.vertices[i].y) ||
            !std::isfinite(loop.bulges[i]))
            return false;
    return true;
}

// The points of a loop in its plane, each bulged segment sampled along its arc.
std::vector<ZkGePoint2d> samples(const ZkDbHatch::Loop& loop) {
    std::vector<ZkGePoint2d> out;
    const size_t n = loop.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        // The index wraps, so the last vertex's segment runs back to the first. The loop closes
        // itself and its first point is not repeated at the end.
        const ZkGePoint2d a = loop.vertices[i], b = loop.vertices[(i + 1) % n];
        out.push_back(a);
        const double bulge = loop.bulges[i];
        const ZkGeVector2d chord = b - a;
        // A straight or zero-length segment needs only its start point. Leaving here also keeps a
        // zero bulge out of the division below.
        if (std::fabs(bulge) < 1e-12 || chord.length() == 0.0) continue;
        // The included angle is four times the bulge's arc tangent; the point at fraction t of
        // it lies on the circle through a and b.
        const double angle = 4.0 * std::atan(bulge);
        // The chord turned a quarter turn counter-clockwise at its full length, so h is the
        // centre's offset from the chord's midpoint in chord lengths. For a bulge of 0.5, h is
        // 0.75 / 2 = 0.375: a chord from (0, 0) to (4, 0) has left (0, 4), centre (2, 1.5) and
        // radius 2.5. A bulge of 1 gives h = 0, a half circle about the midpoint.
        const ZkGeVector2d left{-chord.y, chord.x};
        const double h = (1.0 - bulge * bulge) / (4.0 * bulge);
        const ZkGePoint2d c{(a.x + b.x) / 2 + left.x * h, (a.y + b.y) / 2 + left.y * h};
        // The number of chords grows with the angle and is rounded up; at least two, so that every
        // arc gets a point off its chord.
        const int steps =
            std::max(2, static_cast<int>(std::ceil(std::fabs(angle) / kPi *
                                                   ZkDbHatch::kArcSegmentsPerHalfTurn)));
        const ZkGeVector2d r = a - c;
        // Only points inside the arc are added: k = 0 would be a, already there, and k = steps
        // would be b, which starts the next segment. t has the sign of the bulge, so a positive
        // bulge turns counter-clockwise from a to b.
        for (int k = 1; k < steps; ++k) {
            const double t = angle * k / steps;
            out.push_back({c.x + r.x * std::cos(t) - r.y * std::sin(t),
                           c.y + r.x * std::sin(t) + r.y * std::cos(t)});
        }
    }
    return out;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbHatch, ZkDbEntity, createHatch)

Zkad::ErrorStatus ZkDbHatch::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!normalFits(normal)) return Zkad::eInvalidInput;
    // Stored at unit length, so that elevation_ is a true distance along it. The loops keep their
    // 2D coordinates, so a new normal swings the whole hatch in space.
    normal_ = normal.normal();
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::setElevation(double elevation) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!std::isfinite(elevation)) return Zkad::eInvalidInput;
    elevation_ = elevation;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::setPattern(const std::string& name) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (name.empty()) return Zkad::eInvalidInput;
    pattern_ = name;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::appendLoop(const std::vector<ZkGePoint2d>& vertices,
                                        const std::vector<double>& bulges) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // An empty bulge list means that all segments are straight. A list of any other length than
    // the vertices' is refused by loopFits.
    Loop loop{vertices, bulges.empty() ? std::vector<double>(vertices.size(), 0.0) : bulges};
    if (!loopFits(loop)) return Zkad::eInvalidInput;
    loops_.push_back(std::move(loop));
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::getLoopAt(int index, Loop& loop) const {
    if (index < 0 || index >= numLoops()) return Zkad::eInvalidIndex;
    // The caller gets a copy, so changes to it do not reach the hatch.
    loop = loops_[static_cast<size_t>(index)];
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::removeLoopAt(int index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (index < 0 || index >= numLoops()) return Zkad::eInvalidIndex;
    // Later loops move down by one, so an index kept for one of them no longer fits.
    loops_.erase(loops_.begin() + index);
    recordModified();
    return Zkad::eOk;
}

std::vector<std::vector<ZkGePoint3d>> ZkDbHatch::loopPoints() const {
    // These axes must be built exactly as transformBy builds them, or stored vertices would land
    // elsewhere. x, y and the normal form a right-handed frame.
    const ZkGeVector3d x = normal_.perpVector();
    const ZkGeVector3d y = normal_.crossProduct(x);
    // The plane's own origin: with normal (0, 0, 1) and elevation 5 it is (0, 0, 5).
    const ZkGePoint3d base = ZkGePoint3d::kOrigin + normal_ * elevation_;
    std::vector<std::vector<ZkGePoint3d>> out;
    for (const Loop& loop : loops_) {
        out.emplace_back();
        for (const ZkGePoint2d& p : samples(loop))
            out.back().push_back(base + x * p.x + y * p.y);
    }
    return out;
}

bool ZkDbHatch::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd) return false;
    ZkGiSubEntityTraits& traits = wd->subEntityTraits();
    // Saved so that the fill type and pattern set here can be undone after the region is drawn,
    // whatever region returns, and do not reach what is drawn next.
    const ZkGiTraits before = traits.traits();
    traits.setFillType(kZkGiFillAlways);
    // The pattern is laid in the plane of the drawing the hatch is drawn in.
    traits.setFillPattern(pattern_);
    // The loops are one area: a loop inside another is a hole.
    const bool drew = wd->geometry().region(loopPoints());
    traits.setTraits(before);
    return drew;
}

Zkad::ErrorStatus ZkDbHatch::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Uses the same 1e-12 limit as samples, so a bulge that is drawn as a straight line does not
    // restrict the transform.
    bool hasArcs = false;
    for (const Loop& loop : loops_)
        for (double b : loop.bulges)
            hasArcs = hasArcs || std::fabs(b) >= 1e-12;
    // A bulge can describe only a circular arc, so loops with arcs take uniform scaling alone,
    // while straight ones may be stretched. The inverse is needed for the normal: scaling x by 2
    // turns the plane of normal (1, 1, 0) into one of normal (0.5, 1, 0) before normalising,
    // whereas the matrix itself would give (2, 1, 0), which is not square to the moved plane. All
    // refusals come before any member changes.
    ZkGeMatrix3d inverse;
    if (transform.isSingular() || (hasArcs && !transform.isUniScaledOrtho()) ||
        !transform.inverse(inverse))
        return Zkad::eTransformRefused;
    // The plane's normal goes by the inverse transpose; a mirror turns arcs the other way.
    const ZkGeVector3d normal = (inverse.transpose() * normal_).normal();
    if (normal.isZeroLength()) return Zkad::eTransformRefused;
    const bool mirrored = transform.det() < 0.0;
    // The old axes carry each vertex out into space and the new ones bring it back to 2D. The
    // coordinates can therefore change even where the shape does not.
    const ZkGeVector3d xOld = normal_.perpVector(), yOld = normal_.crossProduct(xOld);
    const ZkGeVector3d x = normal.perpVector(), y = normal.crossProduct(x);
    const ZkGePoint3d baseOld = ZkGePoint3d::kOrigin + normal_ * elevation_;
    std::vector<Loop> loops = loops_;
    double elevation = elevation_;
    bool first = true;
    for (Loop& loop : loops)
        for (size_t i = 0; i < loop.vertices.size(); ++i) {
            const ZkGePoint2d p = loop.vertices[i];
            const ZkGeVector3d moved =
                (transform * (baseOld + xOld * p.x + yOld * p.y)) - ZkGePoint3d::kOrigin;
            // All moved points lie in one plane square to the new normal, so the first one gives
            // the elevation for all. Moving a hatch of normal (0, 0, 1) up by 5 adds 5 to the
            // elevation and leaves the vertices alone. Without any vertex the old elevation stays.
            if (first) elevation = moved.dotProduct(normal);
            first = false;
            loop.vertices[i] = {moved.dotProduct(x), moved.dotProduct(y)};
            if (mirrored) loop.bulges[i] = -loop.bulges[i];
        }
    loops_ = std::move(loops);
    normal_ = normal;
    elevation_ = elevation;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::getGeomExtents(ZkDbExtents& extents) const {
    if (loops_.empty()) return Zkad::eNotApplicable;
    // Any earlier content of extents is dropped, not added to. The box is taken from the sampled
    // points, so arcs count by their chords.
    extents = ZkDbExtents();
    for (const std::vector<ZkGePoint3d>& pts : loopPoints())
        for (const ZkGePoint3d& p : pts)
            extents.addPoint(p);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeVector3d(normal_);
    filer->writeDouble(elevation_);
    filer->writeString(pattern_);
    // Each count goes ahead of what it counts, as dwgInFields needs it to know how many loops and
    // vertices to read.
    filer->writeUInt32(static_cast<uint32_t>(loops_.size()));
    for (const Loop& loop : loops_) {
        filer->writeUInt32(static_cast<uint32_t>(loop.vertices.size()));
        for (size_t i = 0; i < loop.vertices.size(); ++i) {
            filer->writePoint2d(loop.vertices[i]);
            filer->writeDouble(loop.bulges[i]);
        }
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbHatch::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d normal;
    double elevation = 0.0;
    std::string pattern;
    uint32_t count = 0;
    filer->readVector3d(&normal);
    filer->readDouble(&elevation);
    filer->readString(&pattern);
    filer->readUInt32(&count);
    // The counts reserve nothing: each loop and vertex reads items, so a damaged count fails at
    // the first one missing.
    std::vector<Loop> loops;
    for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
        uint32_t n = 0;
        filer->readUInt32(&n);
        Loop loop;
        for (uint32_t k = 0; k < n && filer->filerStatus() == Zkad::eOk; ++k) {
            ZkGePoint2d p;
            double bulge = 0.0;
            filer->readPoint2d(&p);
            filer->readDouble(&bulge);
            loop.vertices.push_back(p);
            loop.bulges.push_back(bulge);
        }
        loops.push_back(std::move(loop));
    }
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    // Filed values bypass the setters and appendLoop, so the same conditions are applied here. A
    // hatch without loops passes.
    bool fits = normalFits(normal) && std::isfinite(elevation) && !pattern.empty();
    for (const Loop& loop : loops)
        fits = fits && loopFits(loop);
    if (!fits) {
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    normal_ = normal;
    elevation_ = elevation;
    pattern_ = std::move(pattern);
    loops_ = std::move(loops);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbHatch::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbHatch");
    filer->writeVector3d(210, normal_);
    filer->writeDouble(38, elevation_);
    filer->writeString(2, pattern_);
    // Group 91 gives the number of loops; each 93 then opens a loop, and its 10 and 42 groups
    // follow in pairs. dxfInFields depends on that order to tell which loop a vertex belongs to.
    filer->writeInt32(91, static_cast<int32_t>(loops_.size()));
    for (const Loop& loop : loops_) {
        filer->writeInt32(93, static_cast<int32_t>(loop.vertices.size()));
        for (size_t i = 0; i < loop.vertices.size(); ++i) {
            // The z of 0 only fills the 3D group and is ignored on reading; the height is in group
            // 38.
            filer->writePoint3d(10, {loop.vertices[i].x, loop.vertices[i].y, 0.0});
            filer->writeDouble(42, loop.bulges[i]);
        }
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbHatch::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbHatch")) return Zkad::eWrongSubclassMarker;
    // Normal, elevation and pattern keep their present values when their groups are missing.
    ZkGeVector3d normal = normal_;
    double elevation = elevation_;
    std::string pattern = pattern_;
    // No loop list has a size of -1, so a record without group 91 is refused, even one with no
    // loops.
    int64_t loopCount = -1;
    std::vector<Loop> loops;
    std::vector<int64_t> counts; // each loop's stated vertex count, checked at the end
    bool stray = false;          // a vertex or bulge outside a loop
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 210:
            normal = item.point - ZkGePoint3d::kOrigin;
            return Zkad::eOk;
        case 38:
            elevation = item.real;
            return Zkad::eOk;
        case 2:
            pattern = item.text;
            return Zkad::eOk;
        case 91:
            loopCount = item.integer;
            return Zkad::eOk;
        case 93:
            // The vertices and bulges that follow go to this new last loop. counts grows in step,
            // so counts[i] belongs to loops[i].
            loops.emplace_back();
            counts.push_back(item.integer);
            return Zkad::eOk;
        case 10:
            if (loops.empty()) {
                // Only noted here, so that reading goes on; the whole record is refused after the
                // last group.
                stray = true;
            } else {
                loops.back().vertices.push_back({item.point.x, item.point.y});
                // Every vertex starts out with a straight segment, which a following group 42
                // overwrites. The two lists thus stay equally long even when a 42 is missing.
                loops.back().bulges.push_back(0.0);
            }
            return Zkad::eOk;
        case 42:
            // A bulge belongs to the vertex before it, so one that comes ahead of its loop's first
            // vertex has no place to go.
            if (loops.empty() || loops.back().bulges.empty())
                stray = true;
            else
                loops.back().bulges.back() = item.real;
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    bool fits = !stray && normalFits(normal) && std::isfinite(elevation) && !pattern.empty() &&
                loopCount == static_cast<int64_t>(loops.size());
    // The stated and the found number of vertices must agree: a 93 of 4 followed by three 10
    // groups is refused.
    for (size_t i = 0; i < loops.size(); ++i)
        fits = fits && loopFits(loops[i]) &&
               counts[i] == static_cast<int64_t>(loops[i].vertices.size());
    if (!fits) return Zkad::eInvalidInput;
    normal_ = normal;
    elevation_ = elevation;
    pattern_ = std::move(pattern);
    loops_ = std::move(loops);
    return Zkad::eOk;
}
