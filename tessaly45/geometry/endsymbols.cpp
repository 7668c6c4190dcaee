#include "tessaly45/geometry/endsymbols.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The share of a pattern arc's size that its middle point may stand off the line through its
// ends and still be taken as on it: far above the rounding of coordinates out to 1e7 about a
// figure a tenth of a unit across, far below the bulge of any drawn wave.
constexpr double kFlexArcFlatness = 1e-6;

void drawLine(TevDrawContext* ctx, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    ctx->drawCurve(ZkGeLineSeg3d(a, b));
}

void drawArc(TevDrawContext* ctx, const ZkGePoint3d& a, const ZkGePoint3d& m,
             const ZkGePoint3d& b) {
    ZkGeCircArc3d arc;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc.set(a, m, b, error);
    if (error == ZkGe::kOk) ctx->drawCurve(arc);
}

void drawDot(TevDrawContext* ctx, const ZkGePoint3d& center, double radius) {
    ctx->pushFill();
    // Facing the viewer, in the frame the symbol is drawn in.
    ctx->drawCircle(center, radius, ctx->viewDirectionInModel());
    ctx->popFill();
}

double annotationScale(const TevDrawContext* ctx) {
    const ZkDbDatabase* db = ctx->database();
    return db ? db->annotationScale() : 1.0;
}

} // namespace

Zkad::ErrorStatus tevbDrawOneLineEndSymbol(TevDrawContext* ctx, const int* kind,
                                           const ZkGePoint3d& point, const ZkGeVector3d& d,
                                           double a, const ZkGeVector3d& e, double b, double c) {
    if (!ctx || d.length() < kTevbTolerance || std::fabs(a) < kTevbTolerance)
        return Zkad::eInvalidInput;
    const int k = kind ? *kind : 0;
    if (k == 0) return Zkad::eOk;
    const double s = annotationScale(ctx);
    auto across = [&](const ZkGePoint3d& q) { drawLine(ctx, q + d * a, q - d * a); };
    switch (k) {
    case 2:
        across(point + e * b);
        break;
    case 3: {
        const ZkGePoint3d u = point + e * b;
        across(u);
        drawDot(ctx, u + e * b, s / 32.0);
        break;
    }
    case 4: {
        const ZkGePoint3d u = point + e * b, v = u + e * c;
        across(u);
        drawLine(ctx, u, v);
        drawDot(ctx, v, s / 32.0);
        break;
    }
    case 5:
        across(point);
        across(point + e * b);
        break;
    case 7:
    case 8: {
        const double r = a - b / 2.0 < 0.0001 ? 0.75 * a : b / 2.0, q = b / 2.0;
        const ZkGePoint3d x = point + d * a, w = point - d * a;
        drawArc(ctx, x - d * r + e * q, x, x - d * r - e * q);
        drawArc(ctx, w + d * r - e * q, w, w + d * r + e * q);
        drawLine(ctx, x - d * r + e * q, w + d * r + e * q);
        drawLine(ctx, x - d * r - e * q, w + d * r - e * q);
        break;
    }
    case 9:
    case 10:
    case 14:
        across(point);
        drawLine(ctx, point + d * a, point + d * a + e * b);
        drawLine(ctx, point - d * a, point - d * a + e * b);
        break;
    case 13: {
        const double q = std::fabs(b) < kTevbTolerance ? a : b;
        drawLine(ctx, point + d * a + e * q, point - d * a - e * q);
        drawLine(ctx, point - d * a + e * q, point + d * a - e * q);
        break;
    }
    case 15:
        drawDot(ctx, point, 0.06125 * s);
        break;
    case 16: {
        const double q = std::fabs(b) < kTevbTolerance ? 0.75 * a : b;
        const ZkGePoint3d p1 = point + d * a + e * q, p2 = point - d * a + e * q,
                          p3 = point - d * a - e * q, p4 = point + d * a - e * q;
        drawLine(ctx, p1, p2);
        drawLine(ctx, p2, p3);
        drawLine(ctx, p3, p4);
        drawLine(ctx, p4, p1);
        break;
    }
    default:
        across(point);
        break;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDrawOneLineEndSymbolDefault(TevDrawContext* ctx, const int* kind,
                                                  const ZkGePoint3d& point,
                                                  const ZkGeVector3d& across, double halfSize) {
    return tevbDrawOneLineEndSymbol(ctx, kind, point, across, halfSize, ZkGeVector3d(), 0.0, 0.0);
}

namespace {

// The side (unit up x tangent) of the stretch of curve nearest to distance whose tangent does
// not run along up: probed before and after distance at spacings doubling from a millionth of
// the curve's length up to its length. Zero when every probe runs along up.
ZkGeVector3d sideNearby(const ZkDbCurve& curve, double distance, const ZkGeVector3d& up) {
    double start = 0.0, end = 0.0, length = 0.0;
    if (curve.getStartParam(start) != Zkad::eOk || curve.getEndParam(end) != Zkad::eOk ||
        curve.getDistAtParam(end, length) != Zkad::eOk || !(length > kTevbTolerance))
        return ZkGeVector3d();
    auto sideAt = [&](double at) {
        double param = 0.0;
        ZkGeVector3d t;
        if (at < 0.0 || at > length || curve.getParamAtDist(at, param) != Zkad::eOk ||
            curve.getFirstDeriv(param, t) != Zkad::eOk || t.length() < kTevbTolerance ||
            t.isParallelTo(up))
            return ZkGeVector3d();
        return up.crossProduct(t).normal();
    };
    for (double step = length * 1e-6; step <= length; step *= 2.0) {
        for (const double at : {distance - step, distance + step}) {
            const ZkGeVector3d side = sideAt(at);
            if (!side.isZeroLength()) return side;
        }
    }
    return ZkGeVector3d();
}

} // namespace

Zkad::ErrorStatus tevbFrameAtLengthOnPolyline(double distance, const ZkDbCurve* polyline,
                                              const ZkGeVector3d& up, ZkGePoint3d& point,
                                              ZkGeVector3d& tangent, ZkGeVector3d& side,
                                              ZkGeVector3d& normal) {
    if (!polyline) return Zkad::eInvalidInput;
    double param = 0.0;
    Zkad::ErrorStatus es = std::fabs(distance) < kTevbTolerance
                               ? polyline->getStartParam(param)
                               : polyline->getParamAtDist(distance, param);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d t;
    es = polyline->getFirstDeriv(param, t);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d p;
    es = polyline->getPointAtParam(param, p);
    if (es != Zkad::eOk) return es;
    if (t.length() < kTevbTolerance) return Zkad::eInvalidInput;
    // A distance on a corner of the path takes the tangent of the stretch after the corner,
    // whatever the last digits of the distance: the path seen through a turned or moved block
    // reference, or placed there, gives its corners distances that differ in those digits, and
    // a figure drawn forward from the corner lies along the stretch after it. The tangent is
    // taken a hair further on; at the path's end there is none further on.
    const double hair = 1e-9 * (1.0 + std::fabs(distance));
    double ahead = 0.0;
    ZkGeVector3d after;
    if (polyline->getParamAtDist(distance + hair, ahead) == Zkad::eOk && ahead > param &&
        polyline->getFirstDeriv(ahead, after) == Zkad::eOk && after.length() >= kTevbTolerance)
        t = after;
    tangent = t;
    point = p;
    if (up.length() < kTevbTolerance) {
        normal = t.perpVector();
        side = normal.crossProduct(t).normal();
    } else if (t.isParallelTo(up)) {
        // Seen along itself the path has no side of its own: it takes the side of the nearest
        // stretch that the view sees across (the one before it at equal distance), so that a
        // pattern bulges there the way it does around it; the normal is the perpendicular of
        // the tangent that gives that side. A path that runs along up all its length takes the
        // host's perpendicular.
        const ZkGeVector3d nearby = sideNearby(*polyline, distance, up);
        normal = nearby.isZeroLength() ? t.perpVector() : t.crossProduct(nearby).normal();
        side = normal.crossProduct(t).normal();
    } else {
        side = up.crossProduct(t).normal();
        normal = up.normal();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDrawFlexGraphics(TevDrawContext* ctx, const ZkDbCurve* path,
                                       const ZkGeVector3d& up, const double* pitchIn,
                                       const double* widthIn, int kind, double startLimit,
                                       double endLimit, bool flat, double elevation) {
    if (!ctx) return Zkad::eInvalidInput;
    // Points take z = 0 when flat, else z + elevation.
    struct DrawSink : TevbFlexPatternSink {
        TevDrawContext* ctx;
        bool flat;
        double elevation;
        ZkGePoint3d place(ZkGePoint3d p) const {
            p.z = flat ? 0.0 : p.z + elevation;
            return p;
        }
        void line(const ZkGePoint3d& a, const ZkGePoint3d& b) override {
            drawLine(ctx, place(a), place(b));
        }
        void arc(const ZkGePoint3d& a, const ZkGePoint3d& m, const ZkGePoint3d& b) override {
            drawArc(ctx, place(a), place(m), place(b));
        }
        void circle(const ZkGePoint3d& c, double r, const ZkGeVector3d& n) override {
            ctx->drawCircle(place(c), r, n);
        }
    } sink;
    sink.ctx = ctx;
    sink.flat = flat;
    sink.elevation = elevation;
    return tevbWalkFlexPattern(path, up, pitchIn, widthIn, kind, startLimit, endLimit, sink);
}

Zkad::ErrorStatus tevbWalkFlexPattern(const ZkDbCurve* path, const ZkGeVector3d& up,
                                      const double* pitchIn, const double* widthIn, int kind,
                                      double startLimit, double endLimit,
                                      TevbFlexPatternSink& sink) {
    if (!path || !pitchIn || !widthIn) return Zkad::eInvalidInput;
    const double pitch = *pitchIn, w = *widthIn;
    if (!(std::fabs(pitch) >= kTevbTolerance) || !(std::fabs(w) >= kTevbTolerance) ||
        !std::isfinite(pitch) || !std::isfinite(w))
        return Zkad::eInvalidInput;
    double p0 = 0.0, p1 = 0.0;
    path->getStartParam(p0);
    path->getEndParam(p1);
    if (startLimit > p0) p0 = startLimit;
    if (std::fabs(endLimit) >= kTevbTolerance && endLimit < p1) p1 = endLimit;
    double length = 0.0, s0 = 0.0;
    if (path->getDistAtParam(p1, length) != Zkad::eOk) return Zkad::eInvalidInput;
    if (path->getDistAtParam(p0, s0) != Zkad::eOk) return Zkad::eInvalidInput;
    if (length < kTevbTolerance) return Zkad::eInvalidInput;

    // The station count: the whole strides in L, one more when the rest is over half a stride;
    // a path shorter than one stride has none. The path is measured between placed points, so
    // an exact whole or half stride is decided within a tolerance that follows the length and
    // the coordinates: the same run placed anywhere takes the same stations. Counted in doubles
    // and bounded before anything loops over it.
    double magnitude = 0.0;
    {
        ZkGePoint3d a, b;
        if (path->getStartPoint(a) == Zkad::eOk && path->getEndPoint(b) == Zkad::eOk)
            magnitude = std::max(a.asVector().length(), b.asVector().length());
    }
    const double tolerance = tevbLengthTolerance(length, magnitude);
    auto stations = [&](double stride, long& n) {
        const double whole = tevbWholeStrides(length, stride, tolerance);
        if (!(whole >= 1.0) || whole > static_cast<double>(kTevbMaxFlexStations)) return false;
        n = static_cast<long>(tevbNearestStrides(length, stride, tolerance));
        return n > 0 && n <= kTevbMaxFlexStations;
    };
    long n = 0;
    if (!stations(std::fabs(pitch), n)) return Zkad::eInvalidInput;
    double step = length / static_cast<double>(n);
    double h = step / 2.0;
    double first = s0;
    // The tighter spacing of the zigzag and loop patterns: three quarters of the width.
    auto tighten = [&]() {
        if (!stations(0.75 * w, n)) return false;
        step = length / static_cast<double>(n);
        h = 0.75 * w / 2.0;
        return true;
    };
    // Whether half the width is under half a step (h, a length over the station count): a tie
    // is decided within the length's tolerance, so that the same run placed anywhere draws its
    // lines alike.
    auto halfWidthUnderHalfStep = [&]() { return w * static_cast<double>(n) < length - tolerance; };
    switch (kind) {
    case 1:
        if (w > pitch) {
            if (!stations(w, n)) return Zkad::eInvalidInput;
            step = length / static_cast<double>(n);
            first = s0 + step / 2.0;
        }
        h = w / 2.0;
        break;
    case 5:
        if (w > pitch) {
            const double q = tevbWholeStrides(length, w, tolerance);
            if (!std::isfinite(q) || q > static_cast<double>(kTevbMaxFlexStations))
                return Zkad::eInvalidInput;
            n = std::max(1L, static_cast<long>(q));
            step = length / static_cast<double>(n);
        }
        h = w / 2.0;
        break;
    case 2:
    case 3:
        if (w <= pitch && !tighten()) return Zkad::eInvalidInput;
        break;
    case 4:
        if (std::fabs(w - pitch) < kTevbTolerance) {
            if (!tighten()) return Zkad::eInvalidInput;
        } else if (halfWidthUnderHalfStep()) {
            h = w / 4.0;
        }
        break;
    default:
        if (halfWidthUnderHalfStep()) h = w / 4.0;
        break;
    }

    // The path's point at distance x, x clamped to limit.
    auto at = [&](double x, double limit) {
        ZkGePoint3d pt;
        ZkGeVector3d t, sd, nm;
        tevbFrameAtLengthOnPolyline(std::min(x, limit), path, up, pt, t, sd, nm);
        return pt;
    };
    auto line = [&](const ZkGePoint3d& a, const ZkGePoint3d& b) { sink.line(a, b); };
    // An arc through three points that lie on one line is no arc, and none is drawn (a wave's
    // half turned into the next stretch at a right-angled corner has its three points on that
    // stretch). Whether they lie on one line is decided against the size of the figure they
    // make, so that a pattern decides it alike wherever it is placed: a corner a hair off a
    // right angle is one whether it stands at the origin or far from it. The points are worked
    // out where the path stands, a few units of the last place of their coordinates off, so the
    // tolerance is never below what their coordinates carry (far out, three points on a line
    // would otherwise make an arc of a radius of millions whose centre follows the rounding).
    auto arc3 = [&](const ZkGePoint3d& a, const ZkGePoint3d& m, const ZkGePoint3d& b) {
        const double size = std::max({a.distanceTo(m), a.distanceTo(b), m.distanceTo(b)});
        const double carried =
            zkgeTolAtMagnitude(std::max({zkgeMagnitude(a), zkgeMagnitude(m), zkgeMagnitude(b)}))
                .equalPoint();
        const ZkGeTol within(std::max(carried, kFlexArcFlatness * size),
                             ZkGeContext::gTol.equalVector());
        if (a.isEqualTo(m, within) || a.isEqualTo(b, within) || m.isEqualTo(b, within)) return;
        if (ZkGeLine3d(a, b).isOn(m, within)) return;
        sink.arc(a, m, b);
    };
    const double nearEnd = length - 1e-6;
    bool stop = false;
    // Each station is counted from the first, not summed step by step: the last one lands on
    // the end, not a sum of rounded steps beside it.
    const double endTolerance = std::max(kTevbTolerance, tolerance);
    const double endReach = length + endTolerance;
    for (long k = 0; first + static_cast<double>(k) * step <= endReach && !stop; ++k) {
        const double s = first + static_cast<double>(k) * step;
        ZkGePoint3d pt;
        ZkGeVector3d tangent, side, normal;
        if (tevbFrameAtLengthOnPolyline(std::min(s, length), path, up, pt, tangent, side, normal) !=
            Zkad::eOk)
            continue;
        if (!sink.station(pt)) break;
        switch (kind) {
        case 0:
            line(pt + side * (w / 2.0), pt - side * (w / 2.0));
            break;
        case 1:
            sink.circle(pt, h, normal);
            break;
        case 6: {
            ZkGeVector3d slant = side;
            slant.rotateBy(3.14159265358979323846 / 4.0, normal);
            const double half = std::sqrt(2.0) * w / 2.0;
            ZkGePoint3d a = pt + slant * half, b = pt - slant * half;
            if (std::fabs(s) < kTevbTolerance) a = pt;
            if (std::fabs(s - length) < endTolerance) b = pt;
            line(a, b);
            break;
        }
        case 5: {
            // A wave: half a period to each side.
            if (std::fabs(s - length) < endTolerance) {
                stop = true;
                break;
            }
            if (s + step / 2.0 > length + endTolerance) {
                stop = true;
                break;
            }
            const ZkGePoint3d a = pt, b = at(s + step / 4.0, length) + side * (w / 2.0),
                              c = at(s + step / 2.0, length),
                              d = at(s + 3.0 * step / 4.0, length) - side * (w / 2.0),
                              e = at(s + step, nearEnd);
            arc3(a, b, c);
            arc3(c, d, e);
            break;
        }
        case 3: {
            // A zigzag of crossing lines between the ribs.
            const ZkGePoint3d a = pt + side * (w / 2.0), b = pt - side * (w / 2.0);
            line(a, b);
            if (std::fabs(s - length) < endTolerance) {
                stop = true;
                break;
            }
            const ZkGePoint3d c = at(s + step, length) + side * (w / 2.0), d = c - side * w;
            const ZkGePoint3d e = at(s + h, length) + side * (w / 2.0 - h),
                              g = e - side * (w - step);
            line(e, g);
            line(a, e);
            line(c, e);
            line(b, g);
            line(d, g);
            break;
        }
        case 4: {
            // Ribs inset by h with a full-width rib halfway, joined at the sides.
            const ZkGePoint3d a = pt + side * (w / 2.0 - h), b = a - side * (w - 2.0 * h);
            line(a, b);
            if (std::fabs(s - length) < endTolerance) {
                stop = true;
                break;
            }
            line(a, b);
            const ZkGePoint3d mid = at(s + step / 2.0, nearEnd);
            line(mid + side * (w / 2.0 - h), mid - side * (w / 2.0 - h));
            const ZkGePoint3d e = mid + side * (w / 2.0), g = mid - side * (w / 2.0);
            line(a, e);
            line(b, g);
            const ZkGePoint3d next = at(s + step, nearEnd);
            const ZkGePoint3d c = next + side * (w / 2.0 - h), d = c - side * (w - 2.0 * h);
            line(c, e);
            line(d, g);
            break;
        }
        case 2: {
            // Ribs with loops bulging out between them.
            const ZkGePoint3d a = pt + side * (w / 2.0 - h), b = a - side * (w - step);
            line(a, b);
            if (std::fabs(s - length) < endTolerance) {
                stop = true;
                break;
            }
            const ZkGePoint3d c = at(s + step, length) + side * (w / 2.0 - h),
                              d = c - side * (w - step), f = at(s + h, length);
            auto bulge = [&](const ZkGeVector3d& chord, double& dist) {
                dist = 0.0;
                if (chord.dotProduct(tangent) <= 0.0) return 0.0;
                dist = chord.length();
                return 1.5 * h < dist ? 0.0 : h - dist / 2.0;
            };
            double dA = 0.0, dB = 0.0;
            const double r1 = bulge(c - a, dA), r2 = bulge(d - b, dB);
            const ZkGePoint3d e = f + side * (w / 2.0 - r1), g = f - side * (w / 2.0 - r2);
            if (dA > h / 2.0) arc3(a, e, c);
            if (dB > h / 2.0) arc3(b, g, d);
            break;
        }
        default:
            break;
        }
    }
    return Zkad::eOk;
}
