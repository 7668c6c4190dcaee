#include "tessaly45/geometry/mitre.h"

#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"

#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/ray.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Size {
    double w = 0.0, h = 0.0;
    bool equals(const Size& o) const {
        return std::fabs(w - o.w) < 1e-8 && std::fabs(h - o.h) < 1e-8;
    }
};

// The X and Y sizes of a profile's extents turned by angle (no turn within 1e-8).
bool sizeOf(const TevProfile* profile, double angle, Size& out) {
    if (!profile) return false;
    std::unique_ptr<TevProfile> copy = profile->copy();
    if (!copy) return false;
    if (std::fabs(angle) >= 1e-8 && copy->rotate(angle) != Zkad::eOk) return false;
    out.w = copy->width();
    out.h = copy->height();
    return true;
}

// One side of a segment: a ray (line path) or an arc.
struct Side {
    bool isArc = false;
    ZkGePoint3d base;
    ZkGeVector3d dir;
    ZkGeCircArc3d arc;
};

bool paramOnArc(const ZkGeCircArc3d& arc, const ZkGePoint3d& x) {
    const double turn = 2.0 * M_PI;
    double t = arc.paramOf(x);
    if (!std::isfinite(t)) return false;
    t = arc.startAng() + std::fmod(std::fmod(t - arc.startAng(), turn) + turn, turn);
    return t <= arc.endAng() + 1e-9 && zkgeSamePoint(arc.evalPoint(t), x);
}

// Where two sides meet.
std::vector<ZkGePoint3d> meet(const Side& a, const Side& b) {
    auto entity = [](const Side& s) -> std::unique_ptr<ZkDbCurve> {
        if (s.isArc)
            return std::make_unique<ZkDbCircle>(s.arc.center(), s.arc.normal(), s.arc.radius());
        return std::make_unique<ZkDbRay>(s.base, s.dir);
    };
    std::vector<ZkGePoint3d> pts, out;
    entity(a)->intersectWith(entity(b).get(), pts);
    for (const ZkGePoint3d& p : pts)
        if ((!a.isArc || paramOnArc(a.arc, p)) && (!b.isArc || paramOnArc(b.arc, p)))
            out.push_back(p);
    return out;
}

// The two sides of a sweep: half widths at its ends with the offsets' x components; a line's
// rays run from the end away from the joint through the joint end and on.
bool sidesOf(const TevbGeCurveSweep& s, const ZkGeCurve3d& path, const Size& start, const Size& end,
             bool jointAtEnd, Side sides[2]) {
    const ZkGeVector3d up = s.getNormal();
    const double sA = s.getStartOffset().x, eA = s.getEndOffset().x;
    ZkGeInterval r;
    path.getInterval(r);
    const ZkGePoint3d p0 = path.evalPoint(r.lowerBound()), p1 = path.evalPoint(r.upperBound());
    if (path.type() == ZkGe::kLineSeg3d) {
        const ZkGeVector3d d = (p1 - p0).normal();
        if (d.isParallelTo(up)) return false;
        const ZkGeVector3d side = up.crossProduct(d).normal();
        for (int k = 0; k < 2; ++k) {
            const double sign = k == 0 ? 1.0 : -1.0;
            const ZkGePoint3d q0 = p0 + side * (sign * (start.w / 2.0 + sA));
            const ZkGePoint3d q1 = p1 + side * (sign * (end.w / 2.0 + eA));
            sides[k].isArc = false;
            sides[k].base = jointAtEnd ? q0 : q1;
            sides[k].dir = jointAtEnd ? q1 - q0 : q0 - q1;
            if (sides[k].dir.isZeroLength()) return false;
        }
        return true;
    }
    if (path.type() != ZkGe::kCircArc3d) return false;
    ZkGePoint3d mid;
    tevbCurveMidPoint(mid, path);
    // The side direction is the perpendicular of the reversed tangent at each of the three points,
    // taken within the arc's own plane (its normal turned to the sweep's up side), so that an arc
    // standing in any plane has its sides beside it rather than above and below.
    ZkGeVector3d planeNormal = static_cast<const ZkGeCircArc3d&>(path).normal().normal();
    if (planeNormal.dotProduct(up) < 0.0) planeNormal = -planeNormal;
    auto sideAt = [&](double t) { return planeNormal.crossProduct(-path.firstDeriv(t)).normal(); };
    const double t0 = r.lowerBound(), t1 = r.upperBound(), tm = (t0 + t1) / 2.0;
    for (int k = 0; k < 2; ++k) {
        const double sign = k == 0 ? 1.0 : -1.0;
        const ZkGePoint3d a = p0 + sideAt(t0) * (sign * (start.w / 2.0 + sA));
        const ZkGePoint3d m =
            mid + sideAt(tm) * (sign * ((start.w + end.w) / 4.0 + (sA + eA) / 2.0));
        const ZkGePoint3d b = p1 + sideAt(t1) * (sign * (end.w / 2.0 + eA));
        ZkGe::ErrorCondition error = ZkGe::kOk;
        sides[k].isArc = true;
        sides[k].arc.set(a, m, b, error);
        if (error != ZkGe::kOk) return false;
    }
    return true;
}

ZkGeVector3d unitDirOf(const ZkGeCurve3d& c) {
    ZkGeInterval r;
    c.getInterval(r);
    return (c.evalPoint(r.upperBound()) - c.evalPoint(r.lowerBound())).normal();
}

ZkGeVector3d tangentAt(const ZkGeCurve3d& c, bool atEnd) {
    ZkGeInterval r;
    c.getInterval(r);
    return c.firstDeriv(atEnd ? r.upperBound() : r.lowerBound()).normal();
}

} // namespace

Zkad::ErrorStatus tevbComputeMitreNormal(const TevbGeCurveSweep* a, const TevbGeCurveSweep* b,
                                         ZkGeVector3d& normal, double offset) {
    if (!a || !b || !a->getStartProfile()) return Zkad::eInvalidInput;
    if (!a->getEndProfile() || !b->getStartProfile() || !b->getEndProfile()) return Zkad::eOk;
    Size as, ae, bs, be;
    if (!sizeOf(a->getStartProfile(), a->getStartRotation(), as) ||
        !sizeOf(a->getEndProfile(), a->getEndRotation(), ae) ||
        !sizeOf(b->getStartProfile(), b->getStartRotation(), bs) ||
        !sizeOf(b->getEndProfile(), b->getEndRotation(), be))
        return Zkad::eInvalidInput;
    if (std::fabs(offset) >= 1e-8)
        for (Size* s : {&as, &ae, &bs, &be}) {
            s->w += 2.0 * offset;
            s->h += 2.0 * offset;
        }
    std::unique_ptr<ZkGeCurve3d> pa = a->makeGeCurve(), pb = b->makeGeCurve();
    if (!pa || !pb) return Zkad::eInvalidInput;
    ZkGeInterval ra, rb;
    pa->getInterval(ra);
    pb->getInterval(rb);
    const ZkGePoint3d a0 = pa->evalPoint(ra.lowerBound()), a1 = pa->evalPoint(ra.upperBound());
    const ZkGePoint3d b0 = pb->evalPoint(rb.lowerBound()), b1 = pb->evalPoint(rb.upperBound());

    // The joint: which ends meet, and the sizes that meet there.
    ZkGePoint3d m;
    Size jointA, jointB;
    bool aAtEnd = false, bAtEnd = false;
    if (zkgeSamePoint(a0, b0)) {
        m = a0, jointA = as, jointB = bs;
    } else if (zkgeSamePoint(a0, b1)) {
        m = a0, jointA = as, jointB = be, bAtEnd = true;
    } else {
        m = a1, jointA = ae, aAtEnd = true;
        bAtEnd = zkgeSamePoint(a1, b1);
        jointB = bAtEnd ? be : bs;
    }
    const bool aLine = pa->type() == ZkGe::kLineSeg3d, bLine = pb->type() == ZkGe::kLineSeg3d;

    // The plane between the two directions at the joint. Each direction follows the end of its
    // own segment that lies at the joint, so segments meeting start to start (or end to end)
    // are cut across as those meeting end to start are, not along their bisector.
    auto fallback = [&]() {
        const ZkGeVector3d p = aAtEnd ? (aLine ? -unitDirOf(*pa) : tangentAt(*pa, true))
                                      : (aLine ? unitDirOf(*pa) : -tangentAt(*pa, false));
        const ZkGeVector3d q = bAtEnd ? (bLine ? -unitDirOf(*pb) : tangentAt(*pb, true))
                                      : (bLine ? unitDirOf(*pb) : -tangentAt(*pb, false));
        normal = p.isParallelTo(q) ? p : q - p;
        return Zkad::eOk;
    };
    if (jointA.equals(jointB)) return fallback();

    Side sa[2], sb[2];
    if (!sidesOf(*a, *pa, as, ae, aAtEnd, sa) || !sidesOf(*b, *pb, bs, be, bAtEnd, sb))
        return fallback();
    // The corner on each side nearer the joint, then the nearer of the two.
    bool found = false;
    ZkGePoint3d corner;
    for (int k = 0; k < 2; ++k)
        for (const ZkGePoint3d& p : meet(sa[k], sb[k]))
            if (!found || p.distanceTo(m) < corner.distanceTo(m)) {
                corner = p;
                found = true;
            }
    if (!found || zkgeSamePoint(corner, m)) return fallback();

    // The cut plane holds the line from the corner to the joint and stands across the plane in
    // which the two sides meet: its normal is perpendicular to v within the plane of v and A's
    // direction (B's where A runs along v). Worked out from the joint's own directions, it is
    // the same wherever the segments stand and whichever way their up vectors point.
    const ZkGeVector3d v = (m - corner).normal();
    const ZkGeVector3d t = aAtEnd ? (a1 - a0).normal() : (a0 - a1).normal();
    const ZkGeVector3d u = (b0 - b1).normal();
    const bool tAlongV = 1.0 - std::fabs(t.dotProduct(v)) < 0.01;
    if (tAlongV && 1.0 - std::fabs(u.dotProduct(v)) < 0.01) return fallback();
    const ZkGeVector3d w = tAlongV ? u : t;
    ZkGeVector3d n = (w - v * w.dotProduct(v)).normal();
    if (t.dotProduct(n) < 0.0) n = -n;
    normal = n;
    return Zkad::eOk;
}
