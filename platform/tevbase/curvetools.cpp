#include "tevbase/curvetools.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ui/output.h"

#include <cmath>
#include <vector>

ZkGePoint3d tevArcInteriorPoint(const ZkGeCircArc3d& arc, bool forNewEnd) {
    const double start = arc.startAng(), end = arc.endAng();
    const double quarter = 0.25 * (end - start);
    return arc.evalPoint(forNewEnd ? start + quarter : end - quarter);
}

std::unique_ptr<ZkGeCurve3d> tevOffsetCurveInPlane(const ZkGeCurve3d& curve, double distance,
                                                   const ZkGeVector3d& normal) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> offsets;
    if (!curve.getTrimmedOffset(distance, normal, offsets) || offsets.empty()) return nullptr;
    return std::move(offsets.front());
}

void tevReportException(const std::exception* error, int code) {
    zkuiPrintf("\nException %d: %s\n", code, error ? error->what() : "unknown");
}

TevGeTolScope::TevGeTolScope(double equalPoint, double equalVector) : saved_(ZkGeContext::gTol) {
    ZkGeContext::gTol.setEqualPoint(equalPoint);
    ZkGeContext::gTol.setEqualVector(equalVector);
}

TevGeTolScope::~TevGeTolScope() {
    ZkGeContext::gTol = saved_;
}

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A line or circular arc seen along the projection direction, in the plane's (u, v)
// coordinates. An arc runs from `from` through `sweep` radians, counter-clockwise when `turn`
// is 1 and clockwise when it is -1.
struct FlatCurve {
    bool arc = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // a line's ends
    double cx = 0, cy = 0, r = 0, from = 0, sweep = 0, turn = 1; // an arc
};

struct Frame {
    ZkGeVector3d u, v;
    double x(const ZkGePoint3d& p) const { return p.asVector().dotProduct(u); }
    double y(const ZkGePoint3d& p) const { return p.asVector().dotProduct(v); }
};

bool flatten(const ZkGeCurve3d& c, const Frame& f, const ZkGeVector3d& n, FlatCurve& out) {
    if (c.isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(c);
        const ZkGePoint3d s = line.startPoint(), e = line.endPoint();
        out.arc = false;
        out.x0 = f.x(s);
        out.y0 = f.y(s);
        out.x1 = f.x(e);
        out.y1 = f.y(e);
        return true;
    }
    if (!c.isKindOf(ZkGe::kCircArc3d)) return false;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(c);
    const double facing = arc.normal().normal().dotProduct(n);
    if (std::fabs(std::fabs(facing) - 1.0) > 1e-9) return false;
    out.arc = true;
    out.cx = f.x(arc.center());
    out.cy = f.y(arc.center());
    out.r = arc.radius();
    const ZkGePoint3d s = arc.startPoint();
    out.from = std::atan2(f.y(s) - out.cy, f.x(s) - out.cx);
    out.sweep = arc.endAng() - arc.startAng();
    out.turn = facing > 0 ? 1.0 : -1.0;
    return true;
}

// How far along the arc (radians from its start) the direction angle lies, in [0, 2 pi).
double alongArc(const FlatCurve& a, double angle) {
    double t = std::fmod((angle - a.from) * a.turn, kTwoPi);
    if (t < 0) t += kTwoPi;
    return t;
}

// The parameter of (x, y) on the flat curve, when the point lies on it within tol; a line's
// parameter runs 0 to 1, an arc's is the angle along it from its start.
bool onFlat(const FlatCurve& c, double x, double y, double tol, double& param) {
    if (!c.arc) {
        const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, len2 = dx * dx + dy * dy;
        if (len2 <= tol * tol) {
            param = 0.0;
            return std::hypot(x - c.x0, y - c.y0) <= tol;
        }
        const double t = ((x - c.x0) * dx + (y - c.y0) * dy) / len2;
        const double len = std::sqrt(len2);
        if (t < -tol / len || t > 1.0 + tol / len) return false;
        param = std::min(std::max(t, 0.0), 1.0);
        return std::fabs(std::hypot(x - (c.x0 + t * dx), y - (c.y0 + t * dy))) <= tol;
    }
    if (std::fabs(std::hypot(x - c.cx, y - c.cy) - c.r) > tol) return false;
    double t = alongArc(c, std::atan2(y - c.cy, x - c.cx));
    const double slack = c.r > 0 ? tol / c.r : 0.0;
    if (t > c.sweep + slack) {
        if (kTwoPi - t > slack) return false;
        t = 0.0;
    }
    param = std::min(t, c.sweep);
    return true;
}

void lineCandidates(const FlatCurve& a, const FlatCurve& b, std::vector<double>& xy) {
    const double dax = a.x1 - a.x0, day = a.y1 - a.y0, dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
    const double den = dax * dby - day * dbx;
    if (std::fabs(den) > 1e-14 * (std::hypot(dax, day) * std::hypot(dbx, dby) + 1e-300)) {
        const double t = ((b.x0 - a.x0) * dby - (b.y0 - a.y0) * dbx) / den;
        xy.insert(xy.end(), {a.x0 + t * dax, a.y0 + t * day});
    }
}

void lineCircleCandidates(const FlatCurve& line, const FlatCurve& circle, std::vector<double>& xy) {
    const double dx = line.x1 - line.x0, dy = line.y1 - line.y0, len = std::hypot(dx, dy);
    if (len <= 0) return;
    const double ux = dx / len, uy = dy / len;
    const double foot = (circle.cx - line.x0) * ux + (circle.cy - line.y0) * uy;
    const double fx = line.x0 + foot * ux, fy = line.y0 + foot * uy;
    const double h = std::hypot(circle.cx - fx, circle.cy - fy);
    const double tol = ZkGeContext::gTol.equalPoint();
    if (h > circle.r + tol) return;
    const double half = std::sqrt(std::max(0.0, circle.r * circle.r - h * h));
    xy.insert(xy.end(), {fx + ux * half, fy + uy * half, fx - ux * half, fy - uy * half});
}

void circleCandidates(const FlatCurve& a, const FlatCurve& b, std::vector<double>& xy) {
    const double dx = b.cx - a.cx, dy = b.cy - a.cy, d = std::hypot(dx, dy);
    const double tol = ZkGeContext::gTol.equalPoint();
    if (d <= tol || d > a.r + b.r + tol || d < std::fabs(a.r - b.r) - tol) return;
    const double x = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
    const double y = std::sqrt(std::max(0.0, a.r * a.r - x * x));
    const double ux = dx / d, uy = dy / d;
    xy.insert(xy.end(), {a.cx + ux * x - uy * y, a.cy + uy * x + ux * y, a.cx + ux * x + uy * y,
                         a.cy + uy * x - ux * y});
}

// The end points of a flat curve.
void flatEnds(const FlatCurve& c, std::vector<double>& xy) {
    if (!c.arc) {
        xy.insert(xy.end(), {c.x0, c.y0, c.x1, c.y1});
        return;
    }
    const double to = c.from + c.turn * c.sweep;
    xy.insert(xy.end(), {c.cx + c.r * std::cos(c.from), c.cy + c.r * std::sin(c.from),
                         c.cx + c.r * std::cos(to), c.cy + c.r * std::sin(to)});
}

} // namespace

Zkad::ErrorStatus tevIntersectProjected(const ZkGeCurve3d& a, const ZkGeCurve3d& b,
                                        const ZkGeVector3d& normal,
                                        std::vector<ZkGePoint3d>& points) {
    if (normal.length() <= 0.0) return Zkad::eInvalidInput;
    const ZkGeVector3d n = normal.normal();
    Frame f;
    f.u = n.perpVector().normal();
    f.v = n.crossProduct(f.u).normal();
    FlatCurve fa, fb;
    if (!flatten(a, f, n, fa) || !flatten(b, f, n, fb)) return Zkad::eInvalidInput;
    std::vector<double> xy;
    if (!fa.arc && !fb.arc)
        lineCandidates(fa, fb, xy);
    else if (!fa.arc)
        lineCircleCandidates(fa, fb, xy);
    else if (!fb.arc)
        lineCircleCandidates(fb, fa, xy);
    else
        circleCandidates(fa, fb, xy);
    // Where the projections overlap, the ends of either that lie on the other bound the stretch.
    flatEnds(fa, xy);
    flatEnds(fb, xy);
    const double tol = ZkGeContext::gTol.equalPoint();
    std::vector<ZkGePoint3d> found;
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        double ta = 0.0, tb = 0.0;
        if (!onFlat(fa, xy[i], xy[i + 1], tol, ta) || !onFlat(fb, xy[i], xy[i + 1], tol, tb))
            continue;
        ZkGePoint3d p;
        if (!fa.arc) {
            const auto& line = static_cast<const ZkGeLineSeg3d&>(a);
            p = line.startPoint() + (line.endPoint() - line.startPoint()) * ta;
        } else {
            const auto& arc = static_cast<const ZkGeCircArc3d&>(a);
            p = arc.evalPoint(arc.startAng() + ta);
        }
        bool seen = false;
        for (const ZkGePoint3d& q : found) seen = seen || q.isEqualTo(p);
        if (!seen) found.push_back(p);
    }
    points.insert(points.end(), found.begin(), found.end());
    return Zkad::eOk;
}
