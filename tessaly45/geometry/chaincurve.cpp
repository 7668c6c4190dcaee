// The chain walk: every query of the host's curve protocol answered piece by piece over a chain
// of curves, with the parameters and distances of the pieces before added in.

#include "tessaly45/geometry/chaincurve.h"
#include "zk/ge/finite.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/arc.h"
#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/zkge.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

// One piece of the walk: its curve and the chain parameter and distance before it. A walk of
// the host curves holds the host curve; a walk of a chain's geometric curves (the queries that
// take or give a parameter, over a chain of geometric parameters) the geometric curve.
struct ChainPiece {
    std::unique_ptr<ZkDbCurve> curve;
    std::unique_ptr<ZkGeCurve3d> geometry;
    int32_t index = 0;
    double offset = 0.0; // the chain parameter where the piece's own parameter 0 lies
    double before = 0.0; // the length of the pieces before it
    double start = 0.0, end = 0.0, length = 0.0;
};

// Calls visit(piece, isLast, status) for each piece until it answers true; 3 when a piece
// cannot be made or none answered. byParams walks the curves the chain's parameters come from:
// the geometric curves of a chain of geometric parameters, else the host curves.
template <class Visit>
Zkad::ErrorStatus walk(const TevbCurveChain& chain, Visit visit, bool byParams = false) {
    const int32_t n = chain.pieceCount();
    if (n <= 0) return Zkad::eInvalidInput;
    const bool geometric = byParams && chain.hasGeometricParams();
    double offset = 0.0, before = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        ChainPiece piece;
        piece.index = i;
        if (geometric) {
            piece.geometry = chain.pieceGeometry(i);
            if (!piece.geometry) return Zkad::eInvalidInput;
            const ZkGeInterval range = piece.geometry->interval();
            piece.start = range.lowerBound();
            piece.end = range.upperBound();
            piece.length = piece.geometry->length(piece.start, piece.end);
        } else {
            piece.curve = chain.pieceCurve(i);
            if (!piece.curve) return Zkad::eInvalidInput;
            piece.curve->getStartParam(piece.start);
            piece.curve->getEndParam(piece.end);
            piece.curve->getDistAtParam(piece.end, piece.length);
        }
        piece.offset = offset;
        piece.before = before;
        Zkad::ErrorStatus es = Zkad::eOk;
        if (visit(piece, i == n - 1, es)) return es;
        offset += piece.end;
        before += piece.length;
    }
    return Zkad::eInvalidInput;
}

// The walk of the curves the chain's parameters come from.
template <class Visit> Zkad::ErrorStatus walkByParams(const TevbCurveChain& chain, Visit visit) {
    return walk(chain, visit, true);
}

bool holds(const ChainPiece& p, double local) {
    return local >= p.start - kTevbTolerance && local <= p.end + kTevbTolerance;
}

// The walk to the piece that holds chain parameter param: visit(piece, local) answers for it,
// local being param as the piece's own.
template <class Visit>
Zkad::ErrorStatus walkToParam(const TevbCurveChain& chain, double param, Visit visit) {
    return walkByParams(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        const double local = param - p.offset;
        if (!holds(p, local)) return false;
        es = visit(p, local);
        return true;
    });
}

// The piece queries a walk by parameters asks, of whichever curve the piece holds.
Zkad::ErrorStatus startPointOf(const ChainPiece& p, ZkGePoint3d& point) {
    if (!p.geometry) return p.curve->getStartPoint(point);
    point = p.geometry->evalPoint(p.start);
    return Zkad::eOk;
}

Zkad::ErrorStatus endPointOf(const ChainPiece& p, ZkGePoint3d& point) {
    if (!p.geometry) return p.curve->getEndPoint(point);
    point = p.geometry->evalPoint(p.end);
    return Zkad::eOk;
}

Zkad::ErrorStatus pointAtOf(const ChainPiece& p, double t, ZkGePoint3d& point) {
    if (!p.geometry) return p.curve->getPointAtParam(t, point);
    point = p.geometry->evalPoint(t);
    return Zkad::eOk;
}

Zkad::ErrorStatus paramAtPointOf(const ChainPiece& p, const ZkGePoint3d& point, double& t) {
    if (!p.geometry) return p.curve->getParamAtPoint(point, t);
    return p.geometry->isOn(point, t) ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus distAtOf(const ChainPiece& p, double t, double& dist) {
    if (!p.geometry) return p.curve->getDistAtParam(t, dist);
    dist = p.geometry->length(p.start, t);
    return Zkad::eOk;
}

Zkad::ErrorStatus paramAtDistOf(const ChainPiece& p, double dist, double& t) {
    if (!p.geometry) return tevParamAtDist(p.curve.get(), dist, t);
    t = p.geometry->paramAtLength(p.start, dist);
    return Zkad::eOk;
}

// The piece's geometric curve: the one it holds, else its host curve's (kept in held).
const ZkGeCurve3d* geometryOf(const ChainPiece& p, std::unique_ptr<ZkGeCurve3d>& held) {
    if (p.geometry) return p.geometry.get();
    held = p.curve->getGeCurve();
    return held.get();
}

} // namespace

Zkad::ErrorStatus TevbCurveChain::writePiece(int32_t, std::unique_ptr<ZkGeCurve3d>&,
                                             const ZkGeVector3d&) {
    return Zkad::eInvalidInput;
}

std::unique_ptr<ZkGeCurve3d> TevbCurveChain::pieceGeometry(int32_t) const {
    return nullptr;
}

Zkad::ErrorStatus tevbChainPieceAtParam(const TevbCurveChain& chain, double param, int32_t& index,
                                        double& local) {
    return walkToParam(chain, param, [&](ChainPiece& p, double d) {
        index = p.index;
        local = d;
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus tevbChainPlaces(const TevbCurveChain& chain,
                                  std::vector<TevbChainPlace>& places) {
    places.clear();
    const Zkad::ErrorStatus es =
        walkByParams(chain, [&](ChainPiece& p, bool last, Zkad::ErrorStatus& result) {
            places.push_back({p.offset, p.start, p.end, p.before, p.length});
            if (!last) return false;
            result = Zkad::eOk;
            return true;
        });
    if (es != Zkad::eOk) places.clear();
    return es;
}

Zkad::ErrorStatus tevbChainStartParam(const TevbCurveChain& chain, double& param) {
    return walkByParams(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        param = p.start;
        es = Zkad::eOk;
        return true;
    });
}

Zkad::ErrorStatus tevbChainEndParam(const TevbCurveChain& chain, double& param) {
    double sum = 0.0;
    Zkad::ErrorStatus es =
        walkByParams(chain, [&](ChainPiece& p, bool last, Zkad::ErrorStatus& result) {
            sum += p.end;
            if (!last) return false;
            result = Zkad::eOk;
            return true;
        });
    param = es == Zkad::eOk ? sum : 0.0;
    return es;
}

Zkad::ErrorStatus tevbChainStartPoint(const TevbCurveChain& chain, ZkGePoint3d& point) {
    return walk(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        es = p.curve->getStartPoint(point);
        return true;
    });
}

Zkad::ErrorStatus tevbChainEndPoint(const TevbCurveChain& chain, ZkGePoint3d& point) {
    return walk(chain, [&](ChainPiece& p, bool last, Zkad::ErrorStatus& es) {
        if (!last) return false;
        es = p.curve->getEndPoint(point);
        return true;
    });
}

Zkad::ErrorStatus tevbChainPointAtParam(const TevbCurveChain& chain, double param,
                                        ZkGePoint3d& point) {
    return walkToParam(chain, param, [&](ChainPiece& p, double d) {
        if (std::fabs(d - p.end) <= kTevbTolerance) return endPointOf(p, point);
        if (std::fabs(d - p.start) <= kTevbTolerance) return startPointOf(p, point);
        return pointAtOf(p, d, point);
    });
}

Zkad::ErrorStatus tevbChainParamAtPoint(const TevbCurveChain& chain, const ZkGePoint3d& point,
                                        double& param) {
    const double tol = ZkGeContext::gTol.equalPoint();
    Zkad::ErrorStatus es = walkByParams(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& result) {
        ZkGePoint3d s, e;
        startPointOf(p, s);
        endPointOf(p, e);
        double t = 0.0;
        if (paramAtPointOf(p, point, t) == Zkad::eOk) {
            param = p.offset + t;
            result = Zkad::eOk;
            return true;
        }
        if (zkgeSamePoint(point, s, ZkGeTol(tol, tol)) ||
            zkgeSamePoint(point, e, ZkGeTol(tol, tol))) {
            param = p.offset + (zkgeSamePoint(point, s, ZkGeTol(tol, tol)) ? p.start : p.end);
            result = Zkad::eOk;
            return true;
        }
        return false;
    });
    if (es != Zkad::eOk) param = 0.0;
    return es;
}

Zkad::ErrorStatus tevbChainDistAtParam(const TevbCurveChain& chain, double param, double& dist) {
    return walkByParams(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        const double d = param - p.offset;
        if (d > p.end + kTevbTolerance) return false;
        double within = 0.0;
        es = distAtOf(p, std::min(std::max(d, p.start), p.end), within);
        dist = p.before + within;
        return true;
    });
}

Zkad::ErrorStatus tevbChainDistAtHeldParam(const TevbCurveChain& chain, double param,
                                           double& dist) {
    const Zkad::ErrorStatus es = walkToParam(chain, param, [&](ChainPiece& p, double d) {
        double within = 0.0;
        const Zkad::ErrorStatus held = distAtOf(p, std::min(std::max(d, p.start), p.end), within);
        dist = p.before + within;
        return held;
    });
    if (es != Zkad::eOk) dist = 0.0;
    return es;
}

Zkad::ErrorStatus tevbChainParamAtDist(const TevbCurveChain& chain, double dist, double& param) {
    Zkad::ErrorStatus es = walkByParams(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& result) {
        const double d = dist - p.before;
        if (d < -kTevbTolerance || d > p.length + kTevbTolerance) return false;
        double t = 0.0;
        result = paramAtDistOf(p, std::min(std::max(d, 0.0), p.length), t);
        param = p.offset + t;
        return true;
    });
    if (es != Zkad::eOk) param = 0.0;
    return es;
}

Zkad::ErrorStatus tevbChainDistAtPoint(const TevbCurveChain& chain, const ZkGePoint3d& point,
                                       double& dist, double* walked) {
    if (walked) *walked = 0.0;
    return walk(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        double t = 0.0;
        if (p.curve->getParamAtPoint(point, t) != Zkad::eOk) {
            if (walked) *walked = p.before + p.length;
            return false;
        }
        double within = 0.0;
        es = p.curve->getDistAtParam(t, within);
        dist = p.before + within;
        return true;
    });
}

Zkad::ErrorStatus tevbChainPointAtDist(const TevbCurveChain& chain, double dist,
                                       ZkGePoint3d& point) {
    return walk(chain, [&](ChainPiece& p, bool, Zkad::ErrorStatus& es) {
        const double d = dist - p.before;
        if (d < -kTevbTolerance || d > p.length + kTevbTolerance) return false;
        double t = 0.0;
        es = tevParamAtDist(p.curve.get(), std::min(std::max(d, 0.0), p.length), t);
        if (es == Zkad::eOk) es = p.curve->getPointAtParam(t, point);
        return true;
    });
}

Zkad::ErrorStatus tevbChainFirstDeriv(const TevbCurveChain& chain, double param,
                                      ZkGeVector3d& deriv) {
    return walkToParam(chain, param, [&](ChainPiece& p, double d) -> Zkad::ErrorStatus {
        std::unique_ptr<ZkGeCurve3d> held;
        const ZkGeCurve3d* ge = geometryOf(p, held);
        if (ge && ge->type() == ZkGe::kLineSeg3d) {
            // A line's derivative is its unit direction, whatever its length.
            ZkGePoint3d s, e;
            startPointOf(p, s);
            endPointOf(p, e);
            deriv = (e - s).normal();
            return Zkad::eOk;
        }
        const double at = std::min(std::max(d, p.start), p.end);
        if (!p.geometry) return p.curve->getFirstDeriv(at, deriv);
        deriv = p.geometry->firstDeriv(at);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus tevbChainSecondDeriv(const TevbCurveChain& chain, double param,
                                       ZkGeVector3d& deriv) {
    return walkToParam(chain, param, [&](ChainPiece& p, double d) {
        std::unique_ptr<ZkGeCurve3d> held;
        const ZkGeCurve3d* ge = geometryOf(p, held);
        if (!ge) return Zkad::eInvalidInput;
        const double at = std::min(std::max(d, p.start), p.end);
        deriv = ge->secondDeriv(at);
        if (deriv.isZeroLength()) deriv = ge->firstDeriv(at).perpVector();
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus tevbChainFirstPieceSpline(const TevbCurveChain& chain, ZkDbSpline& spline) {
    std::unique_ptr<ZkDbCurve> piece = chain.pieceCount() > 0 ? chain.pieceCurve(0) : nullptr;
    if (!piece) return Zkad::eInvalidInput;
    return piece->getSpline(spline);
}

Zkad::ErrorStatus tevbChainProjectFirstPiece(const TevbCurveChain& chain, const ZkGePlane& plane,
                                             const ZkGeVector3d& direction,
                                             std::unique_ptr<ZkDbCurve>& out) {
    if (chain.pieceCount() <= 0) return Zkad::eInvalidInput;
    std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(0);
    std::unique_ptr<ZkGeCurve3d> ge = piece ? piece->getGeCurve() : nullptr;
    if (!ge) return Zkad::eInvalidInput;
    const ZkGeVector3d n = plane.normal();
    const double across = direction.dotProduct(n);
    if (direction.isZeroLength() || std::fabs(across) <= 1e-10 * direction.length())
        return Zkad::eInvalidInput;
    // A point moved along the direction onto the plane.
    const ZkGePoint3d origin = plane.pointOnPlane();
    auto onPlane = [&](const ZkGePoint3d& q) {
        return q + direction * ((origin - q).dotProduct(n) / across);
    };
    std::unique_ptr<ZkGeCurve3d> made;
    if (ge->type() == ZkGe::kLineSeg3d) {
        const ZkGePoint3d s = onPlane(tevbCurveStartPoint(*ge)),
                          e = onPlane(tevbCurveEndPoint(*ge));
        if (zkgeSamePoint(s, e)) return Zkad::eInvalidInput;
        made = std::make_unique<ZkGeLineSeg3d>(s, e);
    } else if (ge->type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(*ge);
        if (arc.normal().isParallelTo(n)) {
            // An arc parallel to the plane only moves along the direction.
            auto moved = std::unique_ptr<ZkGeCurve3d>(arc.copy().release());
            ZkGeMatrix3d shift;
            shift.setToTranslation(onPlane(arc.center()) - arc.center());
            moved->transformBy(shift);
            made = std::move(moved);
        } else if (direction.isParallelTo(n)) {
            // Seen along the normal: project through the plane through the origin, then move
            // the result onto the plane.
            made = tevbProjectCurveToPlane(arc, n);
            if (!made) return Zkad::eInvalidInput;
            ZkGeMatrix3d shift;
            shift.setToTranslation(n.normal() * (origin.asVector().dotProduct(n.normal())));
            made->transformBy(shift);
        } else {
            return Zkad::eNotApplicable;
        }
    } else {
        return Zkad::eInvalidInput;
    }
    out = tevbMakeDatabaseCurve(*made);
    return out ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbChainIntersectWithProjected(const TevbCurveChain& chain,
                                                  const ZkDbEntity* other, ZkDb::Intersect type,
                                                  const ZkGePlane& plane,
                                                  std::vector<ZkGePoint3d>& points) {
    return walk(chain, [&](ChainPiece& p, bool isLast, Zkad::ErrorStatus& result) {
        result = p.curve->intersectWith(other, type, plane, points);
        return isLast;
    });
}

namespace {

// Every piece answers its closest point through ask(curve, near); the answer nearest to the
// given point is kept (an equal distance keeps the earlier piece), and the last piece's status
// is the result.
template <class Ask>
Zkad::ErrorStatus nearestPieceAnswer(const TevbCurveChain& chain, const ZkGePoint3d& given,
                                     ZkGePoint3d& onCurve, Ask ask) {
    bool found = false;
    double best = 0.0;
    return walk(chain, [&](ChainPiece& p, bool isLast, Zkad::ErrorStatus& result) {
        ZkGePoint3d near;
        const Zkad::ErrorStatus es = ask(*p.curve, near);
        if (es == Zkad::eOk) {
            const double d = (near - given).length();
            if (!found || d < best) {
                best = d;
                onCurve = near;
                found = true;
            }
        }
        if (!isLast) return false;
        result = es;
        return true;
    });
}

} // namespace

Zkad::ErrorStatus tevbChainClosestPointTo(const TevbCurveChain& chain, const ZkGePoint3d& given,
                                          ZkGePoint3d& onCurve) {
    return nearestPieceAnswer(chain, given, onCurve, [&](const ZkDbCurve& c, ZkGePoint3d& near) {
        return c.getClosestPointTo(given, near);
    });
}

Zkad::ErrorStatus tevbChainClosestPointAlong(const TevbCurveChain& chain, const ZkGePoint3d& given,
                                             const ZkGeVector3d& direction, ZkGePoint3d& onCurve,
                                             bool extend) {
    // Seen along a direction the depth of the given point means nothing: every piece is ranked
    // by how far its answer is seen from the given point (the distance across the direction),
    // as the host ranks the pieces of its own polylines, so that the answer does not change as
    // the given point slides along the direction. A piece the host cannot see along the
    // direction (an arc seen at a slant) leaves the chain's answer unknown.
    bool found = false;
    double best = 0.0;
    ZkGePoint3d answer;
    const ZkGeVector3d along = direction.isZeroLength() ? direction : direction.normal();
    const Zkad::ErrorStatus es =
        walk(chain, [&](ChainPiece& p, bool isLast, Zkad::ErrorStatus& result) {
            ZkGePoint3d near;
            result = p.curve->getClosestPointTo(given, direction, near, extend);
            if (result != Zkad::eOk) return true;
            const ZkGeVector3d gap = near - given;
            const double d = (gap - along * gap.dotProduct(along)).length();
            if (!found || d < best) {
                best = d;
                answer = near;
                found = true;
            }
            return isLast;
        });
    if (es == Zkad::eOk && found) onCurve = answer;
    return es;
}

Zkad::ErrorStatus tevbChainExtendToParam(TevbCurveChain& chain, double param) {
    if (!zkgeUsable(param)) return Zkad::eInvalidInput;
    double first = 0.0, last = 0.0;
    if (tevbChainStartParam(chain, first) != Zkad::eOk) return Zkad::eInvalidInput;
    if (tevbChainEndParam(chain, last) != Zkad::eOk) return Zkad::eInvalidInput;
    const int32_t n = chain.pieceCount();
    // Only an end piece grows, and only by a parameter beyond its own end: extending every
    // piece to one chain parameter would tear the inner joints apart.
    int32_t index = -1;
    double local = 0.0;
    if (param < first - kTevbTolerance) {
        index = 0;
        local = param;
    } else if (param > last + kTevbTolerance) {
        index = n - 1;
        std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(index);
        if (!piece) return Zkad::eInvalidInput;
        double pieceEnd = 0.0;
        piece->getEndParam(pieceEnd);
        local = pieceEnd + (param - last);
    }
    if (index < 0) return Zkad::eInvalidInput;
    return tevbChainExtendPieceToParam(chain, local, index);
}

Zkad::ErrorStatus tevbChainExtendPieceToParam(TevbCurveChain& chain, double param, int32_t i) {
    return tevbChainExtendPieceToParam(chain, param, i, ZkGeVector3d(0.0, 0.0, 1.0));
}

Zkad::ErrorStatus tevbChainExtendPieceToParam(TevbCurveChain& chain, double param, int32_t i,
                                              const ZkGeVector3d& lineUp) {
    if (!zkgeUsable(param)) return Zkad::eInvalidInput;
    std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(i);
    if (!piece) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = piece->extend(param);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkGeCurve3d> ge = piece->getGeCurve();
    if (!ge) return Zkad::eInvalidInput;
    ZkGeVector3d up = lineUp;
    if (const ZkDbArc* arc = ZkDbArc::cast(piece.get())) up = arc->normal();
    return chain.writePiece(i, ge, up);
}
