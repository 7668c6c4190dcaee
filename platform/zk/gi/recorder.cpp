/*
 * Keeps drawing calls as a list of primitives instead of rendering them. Each primitive call
 * checks its input first, and only then is an entry appended and stamped with the traits and model
 * transform in force. Geometry stays in model coordinates; the sampling methods of a primitive
 * apply its stored transform when world points are asked for. Traits and transforms must therefore
 * be set before the primitive they are meant for.
 */
#include "zk/gi/recorder.h"

#include <cmath>

namespace {

bool finite(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const ZkGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The caller checks for a null pointer first, as the points are read here. A count of zero answers
// true.
bool finitePoints(std::uint32_t nbPoints, const ZkGePoint3d* points) {
    for (std::uint32_t i = 0; i < nbPoints; ++i) {
        if (!finite(points[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// The fill trait alone is not enough: polylines, arcs and text are never filled.
bool ZkGiPrimitive::isFilled() const {
    return traits.fillType == kZkGiFillAlways &&
           (kind == ZkGiPrimitiveKind::kPolygon || kind == ZkGiPrimitiveKind::kCircle);
}

// Empty for circles, arcs and text, which the recorder stores without filling `points`.
std::vector<ZkGePoint3d> ZkGiPrimitive::worldPoints() const {
    std::vector<ZkGePoint3d> result;
    result.reserve(points.size());
    for (const ZkGePoint3d& p : points) {
        result.push_back(transform * p);
    }
    return result;
}

std::vector<ZkGePoint3d> ZkGiPrimitive::worldSamples(int nbSegments) const {
    std::vector<ZkGePoint3d> result;
    if (kind != ZkGiPrimitiveKind::kCircle && kind != ZkGiPrimitiveKind::kCircularArc) {
        return result;
    }
    if (nbSegments < 1) {
        nbSegments = 1;
    }
    const ZkGeVector3d n = normal.normal();
    // A circle has no start vector of its own, so its samples begin at the arbitrary-axis
    // perpendicular of the normal.
    ZkGeVector3d x = kind == ZkGiPrimitiveKind::kCircle ? n.perpVector() : startVector;
    // The start vector is taken in the arc's plane.
    x = (x - n * x.dotProduct(n)).normal();
    // A start vector along the normal leaves nothing after the projection, so a perpendicular is
    // chosen instead.
    if (x.isZeroLength()) {
        x = n.perpVector();
    }
    // n and x are perpendicular unit vectors, so y is one too, and increasing angles run
    // counter-clockwise about n.
    const ZkGeVector3d y = n.crossProduct(x);
    const double sweep = kind == ZkGiPrimitiveKind::kCircle ? 2.0 * 3.141592653589793 : sweepAngle;
    result.reserve(static_cast<std::size_t>(nbSegments) + 1);
    // Both ends are included, giving one point more than there are segments. A circle in 4
    // segments has 5 points, the last falling on the first.
    for (int i = 0; i <= nbSegments; ++i) {
        const double a = sweep * i / nbSegments;
        result.push_back(transform *
                         (center + x * (radius * std::cos(a)) + y * (radius * std::sin(a))));
    }
    return result;
}

// Callers validate before calling this, so a refused primitive leaves no entry behind, and they
// fill in the returned entry before adding another.
ZkGiPrimitive& ZkGiRecorder::add(ZkGiPrimitiveKind kind) {
    mPrimitives.emplace_back();
    ZkGiPrimitive& p = mPrimitives.back();
    p.kind = kind;
    p.traits = mTraits;
    p.transform = mCurrent;
    return p;
}

bool ZkGiRecorder::polyline(std::uint32_t nbPoints, const ZkGePoint3d* points) {
    // The null test has to come before `finitePoints`, which reads the array.
    if (nbPoints < 2 || points == nullptr || !finitePoints(nbPoints, points)) {
        return false;
    }
    add(ZkGiPrimitiveKind::kPolyline).points.assign(points, points + nbPoints);
    return true;
}

bool ZkGiRecorder::polygon(std::uint32_t nbPoints, const ZkGePoint3d* points) {
    if (nbPoints < 3 || points == nullptr || !finitePoints(nbPoints, points)) {
        return false;
    }
    add(ZkGiPrimitiveKind::kPolygon).points.assign(points, points + nbPoints);
    return true;
}

bool ZkGiRecorder::region(const std::vector<std::vector<ZkGePoint3d>>& loops) {
    bool drew = false;
    for (const std::vector<ZkGePoint3d>& loop : loops) {
        if (!polygon(static_cast<std::uint32_t>(loop.size()), loop.data())) continue;
        // The first outline drawn starts the area and later ones join it. With loops of 2, 4 and 5
        // points the first is refused, the second gets false and the third true. `back()` is that
        // outline because `polygon` has just appended it.
        mPrimitives.back().joinsPrevious = drew;
        drew = true;
    }
    return drew;
}

bool ZkGiRecorder::circle(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal) {
    // Written as a negated comparison so that a NaN radius is refused as well.
    if (!(radius > 0.0) || !std::isfinite(radius) || !finite(center) || !finite(normal) ||
        normal.isZeroLength()) {
        return false;
    }
    ZkGiPrimitive& p = add(ZkGiPrimitiveKind::kCircle);
    p.center = center;
    p.radius = radius;
    p.normal = normal.normal();
    return true;
}

bool ZkGiRecorder::circularArc(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal,
                               const ZkGeVector3d& startVector, double sweepAngle) {
    // The sweep need only be finite: negative values and more than a full turn are recorded as
    // given. The start vector need not lie in the arc's plane, since `worldSamples` projects it.
    if (!(radius > 0.0) || !std::isfinite(radius) || !finite(center) || !finite(normal) ||
        !finite(startVector) || !std::isfinite(sweepAngle) || normal.isZeroLength() ||
        startVector.isZeroLength()) {
        return false;
    }
    ZkGiPrimitive& p = add(ZkGiPrimitiveKind::kCircularArc);
    p.center = center;
    p.radius = radius;
    p.normal = normal.normal();
    p.startVector = startVector.normal();
    p.sweepAngle = sweepAngle;
    return true;
}

bool ZkGiRecorder::text(const ZkGePoint3d& position, const ZkGeVector3d& normal,
                        const ZkGeVector3d& direction, double height, const std::string& string,
                        double oblique) {
    if (!(height > 0.0) || !std::isfinite(height) || !finite(position) || !finite(normal) ||
        !finite(direction) || normal.isZeroLength() || direction.isZeroLength() ||
        !std::isfinite(oblique)) {
        return false;
    }
    ZkGiPrimitive& p = add(ZkGiPrimitiveKind::kText);
    // Text shares the fields of the round primitives: `center` holds the position, `radius` the
    // height and `startVector` the baseline direction.
    p.center = position;
    p.radius = height;
    p.normal = normal.normal();
    p.startVector = direction.normal();
    p.string = string;
    p.oblique = oblique;
    return true;
}

void ZkGiRecorder::pushModelTransform(const ZkGeMatrix3d& transform) {
    mStack.push_back(mCurrent);
    // The new matrix goes on the right: after pushing a move by (10, 0, 0) and then a scale by 2,
    // the point (1, 0, 0) lands at (12, 0, 0).
    mCurrent = mCurrent * transform;
}

bool ZkGiRecorder::popModelTransform() {
    if (mStack.empty()) {
        return false;
    }
    // The saved matrix is put back as it was, so no inverse is needed and a flattening transform
    // can be popped too.
    mCurrent = mStack.back();
    mStack.pop_back();
    return true;
}
