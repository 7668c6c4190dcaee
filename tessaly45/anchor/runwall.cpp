// The fitting anchor's placement on a run's wall, and the rebuild of a takeoff fitting's
// takeoff segments from the wall point.

#include "tessaly45/anchor/anchors.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kQuarter = kTevQuarterTurn;
constexpr double kHalf = kTevHalfTurn;
constexpr double kFull = kTevFullTurn;
constexpr double kEighth = kTevHalfTurn / 4.0;

ZkGeVector2d turned(const ZkGeVector2d& v, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return ZkGeVector2d(v.x * c - v.y * s, v.x * s + v.y * c);
}

bool codirectional(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    const double la = a.length(), lb = b.length();
    if (la <= 0.0 || lb <= 0.0) return false;
    return (a / la - b / lb).length() <= ZkGeContext::gTol.equalVector();
}

// A line cast from s along d against the loop: the last crossing ahead of s, (0, 0) when none
// lies ahead, and false when the line meets the loop nowhere.
bool castLine(const TevProfileLoop& loop, const ZkGePoint2d& s, const ZkGeVector2d& d,
              ZkGePoint2d& hit, std::vector<ZkGePoint2d>* all = nullptr) {
    std::vector<ZkGePoint2d> points;
    if (!tevIntersectLoop(s, s + d * 1000000.0, loop, points)) return false;
    hit = ZkGePoint2d(0.0, 0.0);
    for (const ZkGePoint2d& p : points) {
        if ((p - s).length() <= ZkGeContext::gTol.equalPoint()) continue;
        if (codirectional(p - s, d)) hit = p;
    }
    if (all) *all = points;
    return true;
}

// Whether a skewed takeoff on a round wall leans away from the side's centre on the side where
// v (a signed position along the wall) lies: the X rotation rx against the side's angle t.
bool leansOutward(double t, double rx, double v) {
    if (t == 0.0) return (rx < kQuarter && v < 0.0) || (rx > 3.0 * kQuarter && v > 0.0);
    if (t == kHalf) return (rx < kHalf && v < 0.0) || (rx > kHalf && v > 0.0);
    if (t == kQuarter) return (rx < kQuarter && v < 0.0) || (rx > kQuarter && v > 0.0);
    if (t == 3.0 * kQuarter)
        return (rx < 3.0 * kQuarter && v > 0.0) || (rx > 3.0 * kQuarter && v < 0.0);
    return false;
}

// The position along a round wall of a skewed takeoff aligned to an edge (alignment 1 to 4)
// that leans outward: the wall's middle u0 shifted by the skew shift k, the way the edge and
// the side turn it. small: the offset lies at or past the middle.
double shiftedFromMiddle(int alignment, int side, double rx, double u0, double k, bool small) {
    switch (alignment) {
    case 1: {
        if (side == 4) return small ? u0 - k : u0 + k;
        const double kk = rx > 3.0 * kQuarter && rx < kFull ? -k : k;
        return small ? u0 + kk : u0 - kk;
    }
    case 2: {
        if (side == 4) return small ? u0 + k : u0 - k;
        const double kk = rx > 3.0 * kQuarter ? -k : k;
        return small ? u0 - kk : u0 + kk;
    }
    case 3:
        return (side != 2 && !small) || (side == 2 && small) ? u0 - k : u0 + k;
    default:
        return (side != 2 && !small) || (side == 2 && small) ? u0 + k : u0 - k;
    }
}

// The profile plane at a frame: across the run's path, whose X axis is the path.
ZkGeMatrix3d profilePlane(const ZkGeMatrix3d& frame) {
    return frame * tevMatrixFromNormal(ZkGeVector3d(1.0, 0.0, 0.0));
}

} // namespace

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::placeOnRunWall(
    ZkGePoint3d& out, const ZkDbCurve* /*measureCurve*/, const ZkGeMatrix3d& frame,
    const ZkGePoint3d& anchorPoint, double yExt, double zExt, TevDbEntity* fitting) {
    out = anchorPoint;
    const TevProfileLoop* loop = profile_ ? profile_->getLoop(0) : nullptr;
    if (!loop || tevbIsZero(width_)) return Zkad::eOk;
    const double rx = xRotation_, ry = yRotation_;
    const double W = width_, H = height_;
    double off = offset_;

    // 2. The half extent of the takeoff across the wall.
    double h = zExt * 0.5;
    if ((ry > kEighth && ry < 3.0 * kEighth) || (ry > 5.0 * kEighth && ry < 7.0 * kEighth)) {
        h = yExt * 0.5;
        auto* fit = TevbDbFitting::cast(fitting);
        std::unique_ptr<TevbGeCurveSweep> first = fit ? fit->getSegment(0) : nullptr;
        if (first && !first->getStartOffset().isZeroLength()) {
            const ZkGeVector2d so = first->getStartOffset();
            double L = so.length();
            if (!codirectional(so, ZkGeVector2d(1.0, 0.0))) L = -L;
            const bool plus = (side_ == 4 && alignment_ == 1) || (side_ == 3 && alignment_ == 2) ||
                              (side_ == 1 && alignment_ == 3) || (side_ == 2 && alignment_ == 4);
            const bool minus = (side_ == 4 && alignment_ == 2) || (side_ == 3 && alignment_ == 1) ||
                               (side_ == 1 && alignment_ == 4) || (side_ == 2 && alignment_ == 3);
            if (plus) h = ry < kHalf ? h + L : h - L;
            if (minus) h = ry < kHalf ? h - L : h + L;
        }
    }

    // 3. The side.
    ZkGeVector2d d(1.0, 0.0);
    double t = 0.0;
    switch (side_) {
    case 0:
        d = turned(ZkGeVector2d(1.0, 0.0), rx);
        break;
    case 1:
        d = ZkGeVector2d(0.0, 1.0);
        t = kQuarter;
        break;
    case 2:
        d = ZkGeVector2d(0.0, -1.0);
        t = 3.0 * kQuarter;
        break;
    case 3:
        break;
    case 4:
        d = ZkGeVector2d(-1.0, 0.0);
        t = kHalf;
        break;
    default:
        break;
    }
    const double delta = std::fabs(rx - t);
    double V = (side_ == 1 || side_ == 2) ? W * 0.5 : H * 0.5;
    double f = 0.0, k = 0.0;

    // 4. The kind of wall.
    enum Kind { kNeither, kFlat, kRound } kind = kNeither;
    if (side_ >= 1 && side_ <= 4) {
        const bool acrossWidth = side_ == 1 || side_ == 2;
        const double along = acrossWidth ? W : H, across = acrossWidth ? H : W;
        if (shape_ == 2) {
            if (across > along) {
                kind = kRound;
            } else if (alignment_ != 0) {
                f = along - across;
                if (off < across * 0.5) {
                    kind = kRound;
                    V = across * 0.5;
                    f = 0.0;
                } else if (off > across * 0.5 + f) {
                    kind = kRound;
                    V = across * 0.5;
                } else {
                    kind = kFlat;
                }
            } else {
                f = along * 0.5 - across * 0.5;
                if (std::fabs(off) < f) {
                    kind = kFlat;
                } else {
                    kind = kRound;
                    V = across * 0.5;
                }
            }
        } else if (shape_ == 0) {
            kind = kFlat;
        } else if (shape_ == 1) {
            kind = kRound;
        }
    }

    // 5. Skew of the takeoff against the side.
    double o = h;
    const ZkGeVector2d base = (side_ == 1 || side_ == 2) ? ZkGeVector2d(1, 0) : ZkGeVector2d(0, 1);
    if (kind == kFlat && delta > 1e-6) {
        const double folded = delta > 3.0 * kQuarter ? kFull - delta : delta;
        if (folded > 1e-6 && folded < kQuarter && !tevbIsZero(h / std::cos(folded)))
            h = h / std::cos(folded);
    } else if (kind == kRound && delta > 1e-6) {
        o = h / std::cos(delta);
        if (!tevbIsZero(o)) {
            const ZkGePoint2d p0 = ZkGePoint2d::kOrigin + turned(base, t) * (W * 0.5);
            const bool plusTurn = (side_ == 3 && off > 0.0 && rx > 3.0 * kQuarter) || rx <= t;
            const double beta = plusTurn ? rx + kQuarter : rx - kQuarter;
            const ZkGePoint2d p1 = p0 + turned(base, beta) * (V - h);
            ZkGePoint2d hit;
            if (castLine(*loop, p1, turned(base, rx), hit)) {
                k = p0.x - hit.x;
                if (rx > t) k = -k;
            }
        }
    }

    // 6. Position along the wall.
    ZkGePoint2d start(0.0, 0.0);
    ZkGeVector2d e(0.0, 0.0);
    double U = 0.0;
    if (alignment_ >= 1 && alignment_ <= 4) {
        if (off < 1e-8 && off != 0.0) offset_ = off = 0.0;
        if (off < 1e-8) off = 0.0;
        double span = H;
        switch (alignment_) {
        case 1:
            start = ZkGePoint2d(0.0, H * 0.5);
            e = ZkGeVector2d(0.0, -1.0);
            break;
        case 2:
            start = ZkGePoint2d(0.0, -H * 0.5);
            e = ZkGeVector2d(0.0, 1.0);
            break;
        case 3:
            start = ZkGePoint2d(W * 0.5, 0.0);
            e = ZkGeVector2d(-1.0, 0.0);
            span = W;
            break;
        default:
            start = ZkGePoint2d(-W * 0.5, 0.0);
            e = ZkGeVector2d(1.0, 0.0);
            span = W;
            break;
        }
        if (!(kind == kRound && std::fabs(k) > 1e-6)) {
            U = std::min(h + off, span - h);
        } else {
            // The skewed takeoff on a round wall. Past the middle of the wall, or farther from
            // it than the skew shift, a takeoff leaning outward sits at the middle shifted by
            // the skew; elsewhere it sits where its edge meets the wall.
            const double u0 = f + V;
            const double y = (alignment_ == 1 || alignment_ == 3) ? u0 - off : off - u0;
            const bool small = y < 1e-7;
            const bool beyond =
                std::fabs(off) > u0 || std::fabs(y) - h > std::fabs(k) ||
                (alignment_ == 1 && rx > 3.0 * kQuarter && rx < kFull && off < 1e-8 && side_ == 3);
            const double m = off > 1e-8 ? off : (alignment_ == 1 ? 1e-5 : 1e-9);
            ZkGePoint2d p1;
            if (beyond && leansOutward(t, rx, y)) {
                U = shiftedFromMiddle(alignment_, side_, rx, u0, k, small);
            } else if (!castLine(*loop, start + e * m, d, p1)) {
                U = off;
            } else {
                const ZkGeVector2d r = alignment_ == 1 ? ZkGeVector2d(-1, 0) : ZkGeVector2d(1, 0);
                double qTurn = rx + kQuarter;
                if ((alignment_ <= 2 && side_ == 4) || (alignment_ == 3 && side_ == 2))
                    qTurn = rx - kQuarter;
                if (alignment_ == 4) qTurn = side_ == 2 ? rx + kQuarter : rx - kQuarter;
                const ZkGeVector2d q = turned(r, qTurn);
                std::vector<ZkGePoint2d> points;
                ZkGePoint2d hit;
                const bool any = castLine(*loop, p1 + q * h, turned(r, rx), hit, &points);
                double best = 1e12;
                ZkGePoint2d p2;
                for (const ZkGePoint2d& p : points) {
                    const double dist = (p - p1).length();
                    if (dist < best) {
                        best = dist;
                        p2 = p;
                    }
                }
                if (any && !points.empty()) {
                    U = alignment_ <= 2 ? std::fabs(start.y - p2.y) : std::fabs(start.x - p2.x);
                    h = 0.0;
                } else if (alignment_ == 1 || alignment_ == 3) {
                    U = small ? u0 - k : u0 + k;
                } else {
                    U = small ? u0 + k : u0 - k;
                }
                if (h + off > span - 1e-6) U = span - 1e-6;
            }
        }
        if (U < 1e-8) U = 0.0;
    } else {
        U = off;
        if (side_ == 0) {
            e = -d;
        } else {
            e = (side_ == 1 || side_ == 2) ? ZkGeVector2d(1, 0) : ZkGeVector2d(0, 1);
            if (kind == kRound && std::fabs(k) > 1e-6) {
                // A skewed takeoff beyond the round wall's middle stretch that leans outward
                // sits at the skew shift past the flat part; any other keeps its offset, held
                // inside the wall.
                U = std::fabs(off);
                const bool beyond = f + V - std::fabs(o) < U || U > std::fabs(k);
                if (beyond && leansOutward(t, rx, off)) {
                    k = k < 0.0 ? k - f : k + f;
                    const bool towards = (rx > 0.0 && rx < kQuarter && off > 0.0) ||
                                         (rx > kQuarter && rx < kHalf && off != 0.0) ||
                                         (rx > 3.0 * kQuarter && off < 0.0);
                    U = towards ? k : -k;
                } else {
                    U = off;
                    if (std::fabs(off) > V - 1e-6) U = (V - 1e-6 + f) * (off < 0.0 ? -1.0 : 1.0);
                }
                h = 0.0;
            }
            const double limit = f + V - h;
            if (std::fabs(U) > limit) U = off < 0.0 ? -limit : limit;
        }
    }

    // 7. The wall point: a line from the position along the wall towards the side.
    const ZkGePoint2d s = start + e * U;
    ZkGePoint2d a;
    if (!castLine(*loop, s, d, a)) return Zkad::eOk;
    if (side_ == 0 && alignment_ == 0) a = a + e * U;

    // 8. Into the drawing through the profile plane at the frame.
    out = profilePlane(frame) * ZkGePoint3d(a.x, a.y, 0.0);

    // 9. The takeoff segments follow the wall point.
    if (fitting && (rebuild_ || xRotationRebuild_)) rebuildTakeoff(fitting, a, s, frame);
    return Zkad::eOk;
}

void TevbImpAnchorFittingToCurve::rebuildTakeoff(TevDbEntity* entity, const ZkGePoint2d& a,
                                                 const ZkGePoint2d& s, const ZkGeMatrix3d& frame) {
    auto* fitting = TevbDbFitting::cast(entity);
    if (!fitting || !fitting->isWriteEnabled()) return;
    TevWriteUpgrade upgrade(ownerObject());
    if (!upgrade.ok()) return;
    // The definition is opened before the old segments go, so that a definition that does not
    // open leaves the fitting as it was.
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, fitting->getFittingDefId(), ZkDb::kForRead) != Zkad::eOk)
        return;
    ZkGeVector2d firstOffset;
    std::unique_ptr<TevProfile> firstProfile;
    bool hasFirst = false;
    // The definition is open for read: its segment comes through the reading form.
    if (const TevbGeCurveSweep* first = static_cast<const TevbDbFittingDef*>(def)->getSegment(0)) {
        hasFirst = true;
        firstOffset = first->getStartOffset();
        if (const TevProfile* p = first->getStartProfile()) {
            firstProfile = std::make_unique<TevProfile>();
            firstProfile->copyFrom(p);
        }
    }
    def->close();

    // The connection's layout point and its nearest connector are the definition's placed by
    // the fitting, whatever takeoff segments it holds (the connector point would move along the
    // old chain): asked before the old segments go, they are what the fitting without them
    // answers, and a failed query leaves the fitting as it was, as a definition that does not
    // open does.
    ZkGePoint3d c1;
    if (const TevbImpFitting* imp = fitting->getImpForRead()) imp->getLayoutPoint(1, c1);
    ZkGePoint3d c2;
    ZkGeVector3d v;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    if (fitting->getNearestConnector(c1, c2, index, systemId, profileId, v) != Zkad::eOk) return;
    fitting->removeAllTakeoffSegments();
    v = v.normal();
    double o = (a - s).length();
    const ZkGeMatrix3d plane = profilePlane(frame);
    if (side_ == 0 && (tevbIsZero(yRotation_) || tevbToleranceEqual(yRotation_, kHalf, 1e-8))) {
        const double sz = std::fabs(std::sin(zRotation_));
        if (sz > 1e-7) o = o / sz;
        c1 = c2 - v * o;
    } else {
        const ZkGeVector3d w = plane.inverse() * v;
        ZkGeVector2d g(w.x, w.y);
        if (g.isZeroLength()) g = ZkGeVector2d(1.0, 0.0);
        std::vector<ZkGePoint2d> points;
        if (profile_ && profile_->getLoop(0) &&
            tevIntersectLoop(a, a - g * 1000000.0, *profile_->getLoop(0), points)) {
            for (const ZkGePoint2d& p2 : points) {
                if (tevbIsZero((p2 - a).length())) continue;
                const ZkGePoint3d p = plane * ZkGePoint3d(p2.x, p2.y, 0.0);
                const double x = std::min((p - c2).length() * 0.5, o);
                c1 = c2 - v * x;
            }
        } else {
            c1 = c2 - v * 0.0001;
        }
    }
    if (zkgeSamePoint(c1, c2)) c1 = c2 - v * 0.001;

    const ZkGeVector3d normal = fitting->getNormal();
    auto main = std::make_unique<TevbGeCurveSweep>();
    std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeLineSeg3d>(c1, c2);
    main->setPathFromCurve(path, normal);
    main->setStartConnection(false);

    ZkGeMatrix3d carry;
    carry.setCoordSystem(c2, frame.getCsXAxis(), frame.getCsYAxis(), frame.getCsZAxis());
    const ZkGeMatrix3d toWall = carry * tevMatrixFromNormal(ZkGeVector3d(1.0, 0.0, 0.0));
    const ZkGePoint3d a1 = toWall * ZkGePoint3d(a.x, a.y, 0.0);
    const ZkGePoint3d a0 = toWall * ZkGePoint3d::kOrigin;
    std::unique_ptr<TevbGeCurveSweep> aux;
    if (!zkgeSamePoint(a1, a0)) {
        aux = std::make_unique<TevbGeCurveSweep>();
        std::unique_ptr<ZkGeCurve3d> auxPath = std::make_unique<ZkGeLineSeg3d>(a1, a0);
        aux->setPathFromCurve(auxPath, normal);
        aux->setStartConnection(true);
        aux->setFlagBit19(true);
        main->setFlagBit20(true);
    }
    if (hasFirst) {
        main->setStartOffset(-firstOffset);
        main->setEndOffset(-firstOffset);
        if (firstProfile) main->setStartProfile(std::move(firstProfile));
    }
    fitting->addTakeoffSegment(main.release());
    if (aux) {
        auto round = std::make_unique<TevProfile>();
        round->makeCircle(0.0005);
        aux->setStartProfile(std::move(round));
        fitting->addTakeoffSegment(aux.release());
    }
    xRotationRebuild_ = false;
}
