/*
 * Builds a solid's 2D outline in two stages linked by a flat list of tagged points. The first
 * stage takes ownership of the projected kernel curves, filters them, maps them into the view
 * plane and writes lines, then arcs, then the bridges over gaps. The order matters: full circles
 * must be halved before loose ends are sought, and the curves stay alive until their ends have
 * been compared. The second stage needs no body, only the points, so a stored list can be turned
 * into curves later. Both stages rely on the same tags and on the one rotation that defines the
 * view plane.
 */
#include "tessaly45/geometry/bodyoutline.h"

#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/displaygeom.h"

#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPointTol = 1e-6; // ends and points on arcs
// The tags of the pieces of an outline (tevbBodyOutlinePieces).
constexpr double kLinePiece = 2.0;
// Tags are read back with ==, which works because small whole numbers are exact in a double.
constexpr double kArcPiece = 3.0;

bool same(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return a.distanceTo(b) <= kPointTol;
}

// Whether p lies on the arc: on its circle and within its angles.
bool onArc(const ZkGeCircArc3d& arc, const ZkGePoint3d& p) {
    if (std::fabs(p.distanceTo(arc.center()) - arc.radius()) > kPointTol) return false;
    // The right distance from the centre only puts p on a sphere; this test puts it in the arc's
    // plane as well.
    if (std::fabs((p - arc.center()).dotProduct(arc.normal())) > kPointTol) return false;
    double t = arc.paramOf(p);
    const double turn = 2.0 * M_PI;
    // Brings t into the turn that begins at the start angle; the inner fmod can be negative, hence
    // the added turn. With a start of 270 degrees and t = 0, the inner result is -270, then 90, so
    // t becomes 360 and compares correctly with an end of 450.
    t = arc.startAng() + std::fmod(std::fmod(t - arc.startAng(), turn) + turn, turn);
    // A point a rounding error before the start wraps to almost a full turn later and would miss
    // the end test, so the start point is compared by distance too.
    return t <= arc.endAng() + 1e-9 || same(arc.evalPoint(arc.startAng()), p);
}

// The view plane: R turns +Z onto v; a point maps to (x, y) of R^-1 p.
struct ViewPlane {
    ZkGeMatrix3d toPlane;
    explicit ViewPlane(const ZkGeVector3d& v) : toPlane(tevbViewPlaneFrame(v).inverse()) {}
    ZkGePoint2d map(const ZkGePoint3d& p) const {
        const ZkGePoint3d q = toPlane * p;
        return {q.x, q.y};
    }
};

void deleteAll(std::vector<ZkGeCurve3d*>& curves) {
    for (ZkGeCurve3d* c : curves)
        delete c;
    curves.clear();
}

// The ends of a piece, by index: arcs first, then lines.
struct Piece {
    ZkGePoint3d start, end;
};

} // namespace

void tevbBodyOutlinePieces(TevbAcisBody* body, const ZkGeVector3d& view, ZkDbDatabase* db,
                           std::vector<ZkGePoint3d>& out) {
    if (!body || view.isZeroLength()) return;
    const ZkGeVector3d v = view.normal();
    std::vector<ZkGeCurve3d*> lines, arcs, circles;
    body->getProjectedOutlineCurves(lines, arcs, circles, ZkGePoint3d::kOrigin, v, db, true, true);
    // From here arcs alone holds the circles' pointers, so each is deleted once.
    arcs.insert(arcs.end(), circles.begin(), circles.end());
    circles.clear();
    // Anything else than a line among the lines, or an arc among the arcs, is dropped.
    auto keepKind = [](std::vector<ZkGeCurve3d*>& list, ZkGe::EntityId kind) {
        for (ZkGeCurve3d*& c : list)
            if (c && c->type() != kind) {
                delete c;
                c = nullptr;
            }
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    };
    // Must run before the arcs are used: the static_casts below rely on every entry being a
    // non-null circular arc.
    keepKind(lines, ZkGe::kLineSeg3d);
    keepKind(arcs, ZkGe::kCircArc3d);
    const ViewPlane plane(v);
    auto addLine = [&](const ZkGePoint2d& a, const ZkGePoint2d& b) {
        out.insert(out.end(), {ZkGePoint3d(kLinePiece, 0, 0), ZkGePoint3d(a.x, a.y, 0),
                               ZkGePoint3d(b.x, b.y, 0)});
    };

    for (const ZkGeCurve3d* line : lines) {
        const ZkGePoint2d a = plane.map(tevbCurveStartPoint(*line)),
                          b = plane.map(tevbCurveEndPoint(*line));
        // A line that shrinks to a point writes no piece, but it stays in the list and its ends
        // still take part in the search for loose ends.
        if (!zkgeSamePoint(a, b)) addLine(a, b);
    }

    // Arcs lying on a circle that two others close.
    auto arcAt = [&](size_t i) -> const ZkGeCircArc3d& {
        return static_cast<const ZkGeCircArc3d&>(*arcs[i]);
    };
    std::vector<bool> covered(arcs.size(), false);
    for (size_t i = 0; i < arcs.size(); ++i) {
        // The value arcs.size() stands for no partner found. A partner runs from this arc's end
        // back to its start, so the two together form a closed loop.
        size_t j = arcs.size();
        for (size_t k = 0; k < arcs.size() && j == arcs.size(); ++k)
            if (k != i && same(tevbCurveStartPoint(*arcs[k]), tevbCurveEndPoint(*arcs[i])) &&
                same(tevbCurveEndPoint(*arcs[k]), tevbCurveStartPoint(*arcs[i])))
                j = k;
        if (j == arcs.size()) continue;
        for (size_t k = 0; k < arcs.size(); ++k) {
            if (k == i || k == j) continue;
            ZkGePoint3d mid;
            tevbCurveMidPoint(mid, *arcs[k]);
            bool all = true;
            // The three points may lie on different partners. With halves 0 to 180 and 180 to 360
            // degrees, an arc from 90 to 270 passes: its start is on the first half, its end on
            // the second.
            for (const ZkGePoint3d& p :
                 {tevbCurveStartPoint(*arcs[k]), mid, tevbCurveEndPoint(*arcs[k])})
                all = all && (onArc(arcAt(i), p) || onArc(arcAt(j), p));
            if (all) covered[k] = true;
        }
    }
    // Runs from the back so that an erase does not shift the indexes still to be checked against
    // covered.
    for (size_t k = arcs.size(); k-- > 0;)
        if (covered[k]) {
            delete arcs[k];
            arcs.erase(arcs.begin() + static_cast<std::ptrdiff_t>(k));
        }

    // Arcs into the plane; a full circle is handled as two halves.
    for (size_t i = 0; i < arcs.size(); ++i) {
        auto& arc = static_cast<ZkGeCircArc3d&>(*arcs[i]);
        if (arc.endAng() - arc.startAng() >= 2.0 * M_PI - 1e-12) {
            const double mid = (arc.startAng() + arc.endAng()) / 2.0;
            // Created before setAngles, while arc still has its full end angle: 0 to 360 becomes 0
            // to 180 here and 180 to 360 in second. The push_back lengthens this loop, so second
            // is written in its own turn; arc stays valid because it refers to the curve, not to
            // the vector's slot.
            auto* second = new ZkGeCircArc3d(arc.center(), arc.normal(), arc.refVec(), arc.radius(),
                                             mid, arc.endAng());
            arc.setAngles(arc.startAng(), mid);
            arcs.push_back(second);
        }
        ZkGePoint3d mid3;
        tevbCurveMidPoint(mid3, arc);
        const ZkGePoint2d s = plane.map(arc.startPoint()), m = plane.map(mid3),
                          e = plane.map(arc.endPoint());
        if (zkgeSamePoint(s, m) || zkgeSamePoint(s, e)) continue;
        const ZkGeVector2d se = e - s, sm = m - s;
        // The cross product over both lengths is the sine of the angle between the chords, so the
        // test does not depend on the arc's size. An arc seen edge-on is flat and ends here.
        if (std::fabs(se.x * sm.y - se.y * sm.x) <= 1e-12 * se.length() * sm.length()) continue;
        out.insert(out.end(), {ZkGePoint3d(kArcPiece, 0, 0), ZkGePoint3d(s.x, s.y, 0),
                               ZkGePoint3d(m.x, m.y, 0), ZkGePoint3d(e.x, e.y, 0)});
    }

    // Loose ends: each joined to the nearest end of another piece, arcs searched first. Ends
    // about as near as the nearest (within the point tolerance) are a tie, which goes to the
    // first found: otherwise rounding would pick between them, and the same body placed
    // elsewhere would bridge its gaps another way.
    std::vector<Piece> pieces;
    // Taken after the halving, so each half of a circle finds its ends on the other half and is
    // not bridged to a neighbour.
    for (const ZkGeCurve3d* a : arcs)
        pieces.push_back({tevbCurveStartPoint(*a), tevbCurveEndPoint(*a)});
    for (const ZkGeCurve3d* l : lines)
        pieces.push_back({tevbCurveStartPoint(*l), tevbCurveEndPoint(*l)});
    std::vector<std::pair<ZkGePoint2d, ZkGePoint2d>> joins;
    for (size_t i = 0; i < pieces.size(); ++i) {
        for (const ZkGePoint3d& end : {pieces[i].start, pieces[i].end}) {
            double best = std::numeric_limits<double>::max();
            ZkGePoint3d winner;
            bool found = false, joined = false;
            for (size_t k = 0; k < pieces.size() && !joined; ++k) {
                if (k == i) continue;
                for (const ZkGePoint3d& other : {pieces[k].start, pieces[k].end}) {
                    const double d = end.distanceTo(other);
                    // With best at 5.0, a later end at 4.9999995 does not replace it, since it is
                    // not below 4.999999.
                    if (d < best - kPointTol) {
                        best = d;
                        winner = other;
                        found = true;
                    }
                }
                if (found && best <= kPointTol) joined = true;
            }
            // Nothing is found when there is only one piece; a joined end already touches another
            // piece and needs no bridge.
            if (!found || joined) continue;
            const ZkGePoint2d a = plane.map(end), b = plane.map(winner);
            if (zkgeSamePoint(a, b)) continue;
            // A gap is bridged once, though both its ends find each other.
            bool seen = false;
            for (const auto& j : joins)
                seen = seen || (zkgeSamePoint(j.first, b) && zkgeSamePoint(j.second, a)) ||
                       (zkgeSamePoint(j.first, a) && zkgeSamePoint(j.second, b));
            if (seen) continue;
            joins.push_back({a, b});
            // The bridge goes to out and joins but not to pieces, so later ends never attach to
            // it.
            addLine(a, b);
        }
    }

    // The lists own their curves up to this point, so a return added after they are filled would
    // have to delete them as well.
    deleteAll(lines);
    deleteAll(arcs);
}

void tevbOutlineCurvesFromPieces(const ZkGePoint3d* begin, const ZkGePoint3d* end,
                                 std::vector<std::unique_ptr<ZkGeCurve2d>>& out) {
    // A null begin or an end not after it counts as empty, which covers the data pointer of an
    // empty vector.
    const std::size_t count = begin && end > begin ? static_cast<std::size_t>(end - begin) : 0;
    const ZkGePoint3d* pieces = begin;
    for (std::size_t i = 0; i < count;) {
        const double tag = pieces[i].x;
        const std::size_t n = tag == kArcPiece ? 3 : tag == kLinePiece ? 2 : 0;
        // A piece takes its tag and n points, so its last index is i + n. With three points left,
        // a line fits and an arc does not. Curves already appended stay in out.
        if (n == 0 || i + n >= count) return;
        auto at = [&](std::size_t k) {
            return ZkGePoint2d(pieces[i + 1 + k].x, pieces[i + 1 + k].y);
        };
        std::unique_ptr<ZkGeCurve2d> c;
        if (n == 2) {
            c = std::make_unique<ZkGeLineSeg2d>(at(0), at(1));
        } else {
            auto arc = std::make_unique<ZkGeCircArc2d>();
            ZkGe::ErrorCondition error = ZkGe::kOk;
            arc->set(at(0), at(1), at(2), error);
            if (error == ZkGe::kOk) c = std::move(arc);
        }
        // Advances before any continue, so an arc that could not be set is passed over and reading
        // goes on at the next tag.
        i += 1 + n;
        if (!c) continue;
        // Degenerate pieces are left out.
        ZkGeInterval r;
        c->getInterval(r);
        if (!r.isBounded()) continue;
        // A full circle would also fail this test, as its ends meet; its two halves pass.
        if (c->evalPoint(r.lowerBound()).distanceTo(c->evalPoint(r.upperBound())) <= kPointTol)
            continue;
        out.push_back(std::move(c));
    }
}

ZkGeMatrix3d tevbViewPlaneFrame(const ZkGeVector3d& v) {
    const ZkGeVector3d z = ZkGeVector3d::kZAxis;
    // Opposite directions have a zero cross product and so give no axis; X is used instead.
    if (v.isCodirectionalTo(-z)) return ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis);
    if (v.isCodirectionalTo(z) || v.isZeroLength()) return ZkGeMatrix3d();
    // For a view along +X this is a quarter turn about +Y, and the point (0, 2, 5) maps to (-5, 2)
    // in the view plane.
    return ZkGeMatrix3d::rotation(z.angleTo(v), z.crossProduct(v).normal());
}

ZkGeMatrix2d tevbViewPlaneMatrix2d(const ZkGeMatrix3d& m) {
    ZkGeMatrix2d out;
    out(0, 0) = m(0, 0);
    out(0, 1) = m(0, 1);
    // The shift sits in column 3 of the 3D matrix and column 2 of the 2D one. The 3D z column is
    // dropped, which loses nothing for points with z = 0.
    out(0, 2) = m(0, 3);
    out(1, 0) = m(1, 0);
    out(1, 1) = m(1, 1);
    out(1, 2) = m(1, 3);
    return out;
}

void tevbBodyOutlineCurves(TevbAcisBody* body, const ZkGeVector3d& view, ZkDbDatabase* db,
                           std::vector<std::unique_ptr<ZkGeCurve2d>>& out) {
    std::vector<ZkGePoint3d> pieces;
    // A null body or zero-length view leaves pieces empty, and out is then unchanged.
    tevbBodyOutlinePieces(body, view, db, pieces);
    tevbOutlineCurvesFromPieces(pieces.data(), pieces.data() + pieces.size(), out);
}
