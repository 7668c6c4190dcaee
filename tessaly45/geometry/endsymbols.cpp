#include "tessaly45/geometry/endsymbols.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kTol = 1e-8;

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
    ctx->drawCircle(center, radius, ctx->viewDirection());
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
    if (!ctx || d.length() < kTol || std::fabs(a) < kTol) return Zkad::eInvalidInput;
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
        const double q = std::fabs(b) < kTol ? a : b;
        drawLine(ctx, point + d * a + e * q, point - d * a - e * q);
        drawLine(ctx, point - d * a + e * q, point + d * a - e * q);
        break;
    }
    case 15:
        drawDot(ctx, point, 0.06125 * s);
        break;
    case 16: {
        const double q = std::fabs(b) < kTol ? 0.75 * a : b;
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

Zkad::ErrorStatus tevbFrameAtLengthOnPolyline(double distance, const ZkDb3dPolyline* polyline,
                                              const ZkGeVector3d& up, ZkGePoint3d& point,
                                              ZkGeVector3d& tangent, ZkGeVector3d& side,
                                              ZkGeVector3d& normal) {
    if (!polyline) return Zkad::eInvalidInput;
    double param = 0.0;
    Zkad::ErrorStatus es = std::fabs(distance) < kTol ? polyline->getStartParam(param)
                                                      : polyline->getParamAtDist(distance, param);
    if (es != Zkad::eOk) return es;
    ZkGeVector3d t;
    es = polyline->getFirstDeriv(param, t);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d p;
    es = polyline->getPointAtParam(param, p);
    if (es != Zkad::eOk) return es;
    if (t.length() < kTol) return Zkad::eInvalidInput;
    tangent = t;
    point = p;
    if (t.isParallelTo(up) || up.length() < kTol) {
        normal = t.perpVector();
        side = normal.crossProduct(t).normal();
    } else {
        side = up.crossProduct(t).normal();
        normal = up.normal();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDrawFlexGraphics(TevDrawContext* ctx, const ZkDb3dPolyline* path,
                                       const ZkGeVector3d& up, const double* pitchIn,
                                       const double* widthIn, int kind, double startLimit,
                                       double endLimit, bool flat, double elevation) {
    if (!ctx || !path || !pitchIn || !widthIn) return Zkad::eInvalidInput;
    const double pitch = *pitchIn, w = *widthIn;
    if (!(std::fabs(pitch) >= kTol) || !(std::fabs(w) >= kTol) || !std::isfinite(pitch) ||
        !std::isfinite(w))
        return Zkad::eInvalidInput;
    double p0 = 0.0, p1 = 0.0;
    path->getStartParam(p0);
    path->getEndParam(p1);
    if (startLimit > p0) p0 = startLimit;
    if (std::fabs(endLimit) >= kTol && endLimit < p1) p1 = endLimit;
    double length = 0.0, s0 = 0.0;
    if (path->getDistAtParam(p1, length) != Zkad::eOk) return Zkad::eInvalidInput;
    if (path->getDistAtParam(p0, s0) != Zkad::eOk) return Zkad::eInvalidInput;
    if (length < kTol) return Zkad::eInvalidInput;

    // The station count: the whole strides in L, one more when the rest is over half a stride.
    // Counted in doubles and bounded before anything loops over it.
    auto stations = [&](double stride, long& n) {
        const double q = length / stride;
        if (!std::isfinite(q) || q > static_cast<double>(kTevbMaxFlexStations) + 1.0) return false;
        n = static_cast<long>(std::floor(q));
        if (q - static_cast<double>(n) > 0.5) ++n;
        return n > 0 && n <= kTevbMaxFlexStations;
    };
    long n = 0;
    if (!stations(std::fabs(pitch), n)) return Zkad::eInvalidInput;
    double step = length / static_cast<double>(n);
    double h = step / 2.0;
    double first = s0;
    switch (kind) {
    case 1:
        if (w > pitch) {
            if (!stations(w, n)) return Zkad::eInvalidInput;
            step = length / static_cast<double>(n);
            first = s0 + step / 2.0;
        }
        h = w / 2.0;
        break;
    default:
        if (w / 2.0 < h) h = w / 4.0;
        break;
    }

    auto place = [&](ZkGePoint3d p) {
        p.z = flat ? 0.0 : p.z + elevation;
        return p;
    };
    for (double s = first; s <= length + kTol; s += step) {
        ZkGePoint3d pt;
        ZkGeVector3d tangent, side, normal;
        if (tevbFrameAtLengthOnPolyline(std::min(s, length), path, up, pt, tangent, side, normal) !=
            Zkad::eOk)
            continue;
        switch (kind) {
        case 0:
            drawLine(ctx, place(pt + side * (w / 2.0)), place(pt - side * (w / 2.0)));
            break;
        case 1:
            ctx->drawCircle(place(pt), h, normal);
            break;
        case 6: {
            ZkGeVector3d slant = side;
            slant.rotateBy(3.14159265358979323846 / 4.0, normal);
            const double half = std::sqrt(2.0) * w / 2.0;
            ZkGePoint3d a = pt + slant * half, b = pt - slant * half;
            if (std::fabs(s) < kTol) a = pt;
            if (std::fabs(s - length) < kTol) b = pt;
            drawLine(ctx, place(a), place(b));
            break;
        }
        default:
            break;
        }
    }
    return Zkad::eOk;
}
