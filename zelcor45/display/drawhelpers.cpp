/*
 * Computes the plane matrices, marker sizes, texts and intersections that dimension draws are
 * built from. The circle and ellipse routines append to the caller's vector without clearing it,
 * so a miss shows only as nothing added, while the line-line routine reports it by its result. An
 * ellipse is scaled to the unit circle and solved by the line-circle routine. Tolerances come from
 * the global geometry context.
 */
#include "zelcor45/display/drawhelpers.h"

#include "tevdisplay/stream.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/tol.h"
#include "zk/gi/viewport.h"

#include <cmath>
#include <cstdio>

ZkGeMatrix3d tevbWorkPlaneMatrix(const ZkDbObjectId& workPlaneId) {
    TevbDbColWorkPlane* plane = nullptr;
    if (TevbDbColWorkPlane::openAndCast(plane, workPlaneId, ZkDb::kForRead) != Zkad::eOk)
        return ZkGeMatrix3d::kIdentity;
    // Copied before the close, after which the plane must not be used.
    ZkGeMatrix3d m = plane->matrix();
    plane->close();
    return m;
}

double tevbViewRelativeSize(const TevStreamZkad* stream) {
    ZkDbDatabase* db = tevStreamDatabase(stream);
    if (!db) return 0.05;
    const double p = db->pdsize();
    if (p > 0.0) return p;
    const ZkGiViewport* vp = stream->viewportDraw();
    if (!vp) return p;
    ZkGePoint2d lower, upper;
    vp->getViewportDcCorners(lower, upper);
    ZkGeMatrix3d eyeToModel;
    vp->getEyeToModelTransform(eyeToModel);
    // Zero means 5 percent of the view height and a negative size means that percentage: -10 in a
    // view 200 high gives f = 0.1, h = 20 and, if the transform does not scale, a result of 5.
    const double f = p == 0.0 ? 0.05 : -0.01 * p;
    const double h = (upper.y - lower.y) * f;
    ZkGeVector3d v(0.0, 0.5 * h, 0.0);
    v.transformBy(eyeToModel);
    return v.length() / 2.0;
}

namespace {

std::string formatG(const char* format, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

} // namespace

std::string tevbDimensionText(const std::string& name, double value) {
    if (name.empty()) return std::string();
    return name + formatG("=%g", value);
}

std::string tevbTextWithValue(const std::string& text, double value) {
    const std::string shown = formatG("%g", value);
    const std::string::size_type first = text.find("%1");
    // The value replaces %1 only if it occurs exactly once; otherwise it is appended. Both "R %1"
    // and "R " give "R 2.5" for 2.5.
    if (first == std::string::npos || text.find("%1", first + 2) != std::string::npos)
        return text + shown;
    std::string out = text;
    out.replace(first, 2, shown);
    return out;
}

void tevbIntersectLineCircle(const ZkGePoint2d& a, const ZkGePoint2d& b, const ZkGePoint2d& c,
                             double r, std::vector<ZkGePoint2d>& out) {
    const ZkGeVector2d d = b - a;
    const double dd = d.dotProduct(d);
    // Coinciding points define no line. Written as a negation, the test also turns away NaN.
    if (!(dd > 0.0)) return;
    const ZkGeVector2d f = a - c;
    // |f + t d|^2 = r^2
    const double B = 2.0 * f.dotProduct(d);
    const double C = f.dotProduct(f) - r * r;
    double disc = B * B - 4.0 * dd * C;
    const double tol = ZkGeContext::gTol.equalPoint();
    if (disc < 0.0) {
        // A line that touches within the tolerance meets the circle once.
        const double t = -B / (2.0 * dd);
        const ZkGePoint2d foot = a + d * t;
        if (std::fabs(foot.distanceTo(c) - r) <= tol) out.push_back(foot);
        return;
    }
    disc = std::sqrt(disc);
    const double t1 = (-B - disc) / (2.0 * dd), t2 = (-B + disc) / (2.0 * dd);
    out.push_back(a + d * t1);
    // The parameter gap times the line's length is the real distance between the hits; a
    // near-tangent line yields one point, not two.
    if (std::fabs(t2 - t1) * std::sqrt(dd) > tol) out.push_back(a + d * t2);
}

void tevbIntersectLineEllipse(const ZkGePoint2d& a, const ZkGePoint2d& b, const ZkGePoint2d& c,
                              const ZkGeVector2d& u, const ZkGeVector2d& v, double majorRadius,
                              double minorRadius, std::vector<ZkGePoint2d>& out) {
    if (!(majorRadius > 0.0) || !(minorRadius > 0.0)) return;
    // In the ellipse's frame scaled to the unit circle.
    auto toUnit = [&](const ZkGePoint2d& p) {
        const ZkGeVector2d w = p - c;
        return ZkGePoint2d(w.dotProduct(u) / majorRadius, w.dotProduct(v) / minorRadius);
    };
    std::vector<ZkGePoint2d> unit;
    tevbIntersectLineCircle(toUnit(a), toUnit(b), ZkGePoint2d(0.0, 0.0), 1.0, unit);
    for (const ZkGePoint2d& q : unit)
        out.push_back(c + u * (q.x * majorRadius) + v * (q.y * minorRadius));
}

void tevbIntersectCircles(const ZkGePoint2d& c1, double r1, const ZkGePoint2d& c2, double r2,
                          std::vector<ZkGePoint2d>& out) {
    const ZkGeVector2d d = c2 - c1;
    const double dist = d.length();
    const double tol = ZkGeContext::gTol.equalPoint();
    // Rejects circles that share a centre, lie too far apart or sit one inside the other.
    if (!(dist > tol) || dist > r1 + r2 + tol || dist < std::fabs(r1 - r2) - tol) return;
    // Distance from c1 to the common chord: radii 5 and 5 with centres 6 apart give along = 3 and
    // h = 4.
    const double along = (r1 * r1 - r2 * r2 + dist * dist) / (2.0 * dist);
    const double h2 = r1 * r1 - along * along;
    const ZkGeVector2d e = d / dist;
    const ZkGePoint2d base = c1 + e * along;
    // Touching circles may give a slightly negative h2, which must not reach the square root.
    if (h2 <= tol * tol) {
        out.push_back(base);
        return;
    }
    const double h = std::sqrt(h2);
    const ZkGeVector2d n = e.perpVector();
    out.push_back(base + n * h);
    out.push_back(base - n * h);
}

bool tevbIntersectLines(const ZkGePoint2d& a1, const ZkGePoint2d& b1, const ZkGePoint2d& a2,
                        const ZkGePoint2d& b2, ZkGePoint2d& out) {
    const ZkGeVector2d d1 = b1 - a1, d2 = b2 - a2;
    const double den = d1.crossProduct(d2);
    const double scale = d1.length() * d2.length();
    // Dividing by both lengths makes this a test on the sine of the angle, independent of how long
    // the lines are.
    if (!(scale > 0.0) || std::fabs(den) <= ZkGeContext::gTol.equalVector() * scale) return false;
    // t is not limited to 0..1, so the crossing may lie beyond the given points.
    const double t = (a2 - a1).crossProduct(d2) / den;
    out = a1 + d1 * t;
    return true;
}
