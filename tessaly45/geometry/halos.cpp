// Halos: splitting a member's haloed lines where nearer lines cross them, marking lines behind a
// nearer outline hidden, trimming the split ends by the drawing's gap, joining and chaining line
// ends, and the outline of one object from its own lines.
//
// Pieces are compared in the view plane: a piece record holds its ends in plane coordinates
// (transformed by the set's world-to-plane matrix unless the view is the world z axis, whose
// plane is the xy plane), so every crossing is a 2d crossing of x and y.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/haloedlines.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/viewindex.h"
#include "zk/db/database.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

// Whether x lies on the straight piece from s to e (in 3d).
bool onPiece(const ZkGePoint3d& x, const ZkGePoint3d& s, const ZkGePoint3d& e) {
    const ZkGeVector3d d = e - s;
    const double len2 = d.dotProduct(d);
    if (len2 <= 0.0) return x.distanceTo(s) <= kTevbTolerance;
    double t = (x - s).dotProduct(d) / len2;
    t = std::clamp(t, 0.0, 1.0);
    return x.distanceTo(s + d * t) <= kTevbTolerance;
}

// The crossing of two pieces in x and y; false when they are parallel or do not meet.
bool crossPieces(const ZkGePoint3d& a0, const ZkGePoint3d& a1, const ZkGePoint3d& b0,
                 const ZkGePoint3d& b1, ZkGePoint3d& x) {
    const double rx = a1.x - a0.x, ry = a1.y - a0.y, sx = b1.x - b0.x, sy = b1.y - b0.y;
    const double den = rx * sy - ry * sx;
    const double scale = std::sqrt((rx * rx + ry * ry) * (sx * sx + sy * sy));
    if (scale <= 0.0 || std::fabs(den) <= 1e-12 * scale) return false;
    const double qx = b0.x - a0.x, qy = b0.y - a0.y;
    const double t = (qx * sy - qy * sx) / den, u = (qx * ry - qy * rx) / den;
    const double eps = 1e-9;
    if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) return false;
    const double tc = std::clamp(t, 0.0, 1.0);
    x = ZkGePoint3d(a0.x + rx * tc, a0.y + ry * tc, a0.z + (a1.z - a0.z) * tc);
    return true;
}

// The crossings of a piece with another: the proper crossing, or, for parallel pieces, the
// other's ends that lie on the piece.
std::vector<ZkGePoint3d> crossings(const ZkGePoint3d& f0, const ZkGePoint3d& f1,
                                   const ZkGePoint3d& k0, const ZkGePoint3d& k1) {
    ZkGePoint3d x;
    if (crossPieces(f0, f1, k0, k1, x)) return {x};
    std::vector<ZkGePoint3d> out;
    auto flat = [](ZkGePoint3d p) { return ZkGePoint3d(p.x, p.y, 0.0); };
    if (onPiece(flat(k0), flat(f0), flat(f1))) out.push_back(k0);
    if (onPiece(flat(k1), flat(f0), flat(f1))) out.push_back(k1);
    return out;
}

void extents(const ZkGePoint3d& a, const ZkGePoint3d& b, ZkGePoint3d& lo, ZkGePoint3d& hi) {
    lo = ZkGePoint3d(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    hi = ZkGePoint3d(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

bool isZAxis(const ZkGeVector3d& v) {
    return v.isEqualTo(ZkGeVector3d::kZAxis);
}

// Whether the piece from p1 (depth d1) to p2 (depth d2) is seen end-on (a riser's path in plan):
// lifted by its depths it runs along the view within the host's direction tolerance. Its length
// in the view plane is weighed against the depth it spans, so the answer is the same where the
// rounding of far coordinates leaves that length exactly zero and where it leaves a trace of it.
bool isSeenEndOn(const ZkGePoint3d& p1, double d1, const ZkGePoint3d& p2, double d2) {
    return p1.distanceTo(p2) <= ZkGeContext::gTol.equalVector() * std::fabs(d2 - d1);
}

} // namespace

// --- depths and records ----------------------------------------------------------------------

double tevbDepthAtPoint(const ZkGePoint3d& p1, double d1, const ZkGePoint3d& p2, double d2,
                        const ZkGePoint3d& x, const ZkGeVector3d&) {
    if (std::fabs(d1 - d2) <= pointTol()) return d1;
    // The lifted piece meets the ray from X along the view only when X is on the piece's line;
    // the depth there is the depth interpolated along the piece.
    const ZkGeVector3d d = p2 - p1;
    const double len2 = d.dotProduct(d);
    // A piece seen end-on runs along the ray: the two meet at no one point and the piece answers
    // its first depth.
    if (isSeenEndOn(p1, d1, p2, d2)) return d1;
    const double t = (x - p1).dotProduct(d) / len2;
    if (x.distanceTo(p1 + d * t) > 1e-6 * std::max(1.0, std::sqrt(len2))) return d1;
    return d1 + (d2 - d1) * t;
}

Zkad::ErrorStatus tevbAddPieceRecords(TevbHaloedLineDataList& records, const TevbHaloedLine& line,
                                      int32_t& owner, int32_t& lineNumber,
                                      const ZkGeMatrix3d& matrix, bool transform,
                                      uint8_t ownerFlag) {
    const int n = line.pointCount();
    if (n < 2) return Zkad::eInvalidInput;
    for (int i = 0; i + 1 < n; ++i) {
        auto r = std::make_shared<TevbHaloedLineData>();
        r->start = line.getPointAt(i);
        r->end = line.getPointAt(i + 1);
        if (transform) {
            r->start.transformBy(matrix);
            r->end.transformBy(matrix);
        }
        extents(r->start, r->end, r->minCorner, r->maxCorner);
        r->sortKey = r->minCorner.x;
        const double di = line.getDepthAt(i), dj = line.getDepthAt(i + 1);
        r->maxDepth = std::max(di, dj);
        r->minDepth = std::min(di, dj);
        r->reversed = di > dj ? 1 : 0;
        r->owner = owner;
        r->lineNumber = lineNumber;
        r->pieceNumber = i;
        r->candidate = 1;
        r->ownerFlag = ownerFlag;
        r->endsLine = 1;
        auto at = std::upper_bound(records.begin(), records.end(), r->sortKey,
                                   [](double key, const auto& rec) { return key < rec->sortKey; });
        records.insert(at, std::move(r));
    }
    return records.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

// --- crossings -------------------------------------------------------------------------------

namespace {

// A fraction of the pieces' size within which two depths at a crossing are one depth.
constexpr double kDepthTieFraction = 1e-9;

// The length of a piece lifted off the view plane by its depths (the same in plane and world
// coordinates).
double liftedLength(const ZkGePoint3d& p1, double d1, const ZkGePoint3d& p2, double d2) {
    return std::hypot(p1.distanceTo(p2), d2 - d1);
}

bool haloAtCrossing(TevbHaloedLines& s, int lineIndex, int piece, const TevbHaloedLines& n,
                    const ZkGeVector3d& v, const ZkGeMatrix3d& m, const ZkGePoint3d& f0,
                    const ZkGePoint3d& f1, const TevbHaloedLineData& r) {
    TevbHaloedLine* l = s.lineAt(lineIndex);
    const TevbHaloedLine* w = n.lineAt(r.lineNumber);
    if (!l || !w) return false;
    const ZkGeMatrix3d back = m.inverse();
    bool result = false, split = false;
    for (const ZkGePoint3d& x : crossings(f0, f1, r.start, r.end)) {
        const double a = l->getDepthAt(piece), b = l->getDepthAt(piece + 1);
        const double c = w->getDepthAt(r.pieceNumber), e = w->getDepthAt(r.pieceNumber + 1);
        ZkGePoint3d xw = x;
        xw.transformBy(back);
        // Lines that meet where they cross (the edges of joined members at their common end)
        // stand at one depth there, which the two pieces give apart by their rounding: a depth
        // is nearer than another only by more than a tolerance that follows the pieces' size,
        // so that the answer does not depend on where the drawing stands.
        const double tie = kDepthTieFraction *
                           std::max(liftedLength(f0, a, f1, b), liftedLength(r.start, c, r.end, e));
        auto nearer = [tie](double p, double q) { return p > q + tie; };
        if (!(nearer(c, a) && nearer(e, a) && nearer(c, b) && nearer(e, b))) {
            ZkGePoint3d fs = f0, fe = f1, ks = r.start, ke = r.end;
            fs.transformBy(back);
            fe.transformBy(back);
            ks.transformBy(back);
            ke.transformBy(back);
            const double own = tevbDepthAtPoint(fs, a, fe, b, xw, v);
            const double other = tevbDepthAtPoint(ks, c, ke, e, xw, v);
            if (!nearer(other, own)) continue;
        }
        ZkGeVector3d dir = r.end - r.start;
        dir.transformBy(back);
        if (dir.isZeroLength()) dir = ZkGeVector3d::kXAxis;
        if (!split) {
            int index = lineIndex, a2 = piece;
            if (!s.splitLineAt(index, a2, xw, nullptr, nullptr)) continue;
            split = true;
        }
        result = true;
        l->setTrimsEnd(true);
        l->setDirection2(dir);
        if (TevbHaloedLine* last = s.lineAt(s.lineCount() - 1)) {
            last->setTrimsStart(true);
            last->setDirection1(dir);
        }
    }
    return result;
}

} // namespace

bool tevbHaloOwnPiece(TevbHaloedLines& s, int lineIndex, int piece, const TevbHaloedLines& n,
                      const ZkGeVector3d& v, ZkGePoint3d f0, ZkGePoint3d f1, double t,
                      TevbHaloedLineDataList records, const ZkGeMatrix3d& m, bool transform) {
    if (transform) {
        f0.transformBy(m);
        f1.transformBy(m);
    }
    ZkGePoint3d lo, hi;
    extents(f0, f1, lo, hi);
    for (auto& r : records)
        if (r) r->candidate = 1;
    const TevbHaloedLine* l = s.lineAt(lineIndex);
    if (!l) return false;
    const bool centred = l->hasCentre();
    const ZkGePoint3d centre = l->getReferencePoint();
    // The crossing step carries plane points back to the world through M; without a transform
    // the pieces are world points already.
    const ZkGeMatrix3d& toPlane = transform ? m : ZkGeMatrix3d::kIdentity;
    bool result = false;
    // The boxes meet within a tolerance that follows the pieces' size: a neighbour's piece that
    // only touches this one (an outline edge on this line, ending on it) is met wherever the
    // drawing stands, not as the rounding of its coordinates falls.
    const double reach = 1e-9 * lo.distanceTo(hi);
    for (auto& r : records) {
        if (!r || !r->candidate) continue;
        const double tol = reach + 1e-9 * r->minCorner.distanceTo(r->maxCorner);
        if (r->maxCorner.x < lo.x - tol || r->maxDepth < t) {
            r->candidate = 0;
            continue;
        }
        if (r->minCorner.x > hi.x + tol || r->minCorner.y > hi.y + tol ||
            r->maxCorner.y < lo.y - tol)
            continue;
        const TevbHaloedLine* k = n.lineAt(r->lineNumber);
        if (centred && k && k->hasCentre() && zkgeSamePoint(k->getReferencePoint(), centre)) {
            r->candidate = 0;
            continue;
        }
        if (haloAtCrossing(s, lineIndex, piece, n, v, toPlane, f0, f1, *r)) result = true;
    }
    return result;
}

// --- the hidden test -------------------------------------------------------------------------

namespace {

// Whether x lies on a piece of the neighbour's outline nearer than depth t, within a tolerance
// that follows the outline's size (a point on the outline is found so wherever the drawing
// stands, where the ray count below would follow the rounding of its coordinates).
bool onNearerOutline(const ZkGePoint3d& x, double t, const TevbHaloedLineDataList& records,
                     int owner) {
    ZkGePoint3d lo, hi;
    bool any = false;
    for (const auto& r : records) {
        if (!r || r->owner != owner) continue;
        if (!any) {
            lo = r->minCorner;
            hi = r->maxCorner;
            any = true;
            continue;
        }
        lo = ZkGePoint3d(std::min(lo.x, r->minCorner.x), std::min(lo.y, r->minCorner.y), 0.0);
        hi = ZkGePoint3d(std::max(hi.x, r->maxCorner.x), std::max(hi.y, r->maxCorner.y), 0.0);
    }
    if (!any) return false;
    const double tol = 1e-7 * std::hypot(hi.x - lo.x, hi.y - lo.y);
    if (!(tol > 0.0)) return false;
    const ZkGePoint3d flat(x.x, x.y, 0.0);
    for (const auto& r : records) {
        if (!r || r->owner != owner || !(r->maxDepth > t + pointTol())) continue;
        if (r->maxCorner.x < x.x - tol || r->minCorner.x > x.x + tol ||
            r->maxCorner.y < x.y - tol || r->minCorner.y > x.y + tol)
            continue;
        const ZkGePoint3d s(r->start.x, r->start.y, 0.0), e(r->end.x, r->end.y, 0.0);
        const ZkGeVector3d d = e - s;
        const double len2 = d.dotProduct(d);
        const double u = len2 > 0.0 ? std::clamp((flat - s).dotProduct(d) / len2, 0.0, 1.0) : 0.0;
        if (flat.distanceTo(s + d * u) > tol) continue;
        // Nearer where x lies along it, not only at its nearer end.
        const double at = r->reversed ? r->maxDepth + (r->minDepth - r->maxDepth) * u
                                      : r->minDepth + (r->maxDepth - r->minDepth) * u;
        if (at > t + pointTol()) return true;
    }
    return false;
}

// The neighbour's depth over X along the line through X in direction d: the outline's depths
// where that line meets it nearest to X on either side, taken between them at X; false when the
// line does not meet the outline on both sides. A piece counts when its ends lie on either side
// of the line (so that a corner on the line is met once). Two points of a body's outline span a
// chord through the body (for a convex one), so the body reaches at least that depth over X.
bool chordDepthAlong(const ZkGePoint3d& x, const ZkGeVector3d& d,
                     const TevbHaloedLineDataList& records, int owner, double& depth) {
    auto side = [&](const ZkGePoint3d& p) { return d.x * (p.y - x.y) - d.y * (p.x - x.x); };
    auto along = [&](const ZkGePoint3d& p) { return d.x * (p.x - x.x) + d.y * (p.y - x.y); };
    bool hasBefore = false, hasAfter = false;
    double before = 0, beforeDepth = 0, after = 0, afterDepth = 0;
    for (const auto& r : records) {
        if (!r || r->owner != owner) continue;
        const double s0 = side(r->start), s1 = side(r->end);
        if ((s0 > 0.0) == (s1 > 0.0)) continue;
        const double u = s0 / (s0 - s1);
        const double at = along(r->start) + (along(r->end) - along(r->start)) * u;
        const double from = r->reversed ? r->maxDepth : r->minDepth;
        const double to = r->reversed ? r->minDepth : r->maxDepth;
        const double dep = from + (to - from) * u;
        if (at >= 0.0 && (!hasAfter || at < after)) {
            after = at;
            afterDepth = dep;
            hasAfter = true;
        } else if (at < 0.0 && (!hasBefore || at > before)) {
            before = at;
            beforeDepth = dep;
            hasBefore = true;
        }
    }
    if (!hasBefore || !hasAfter) return false;
    depth = after > before ? beforeDepth + (afterDepth - beforeDepth) * -before / (after - before)
                           : afterDepth;
    return true;
}

// Whether X (depth t) lies inside the neighbour's outline where the neighbour is nearer than t.
// Inside: the line through X along the plane's x meets the outline on both sides of X, an odd
// number of times on its far side (a piece counts when its ends lie on either side of that line,
// so that a corner is met once and a piece along the line not at all); every crossing counts
// whatever its depth, so that the outline's shape alone decides inside and outside. Nearer: the
// outline's depths where that line meets it nearest to X on either side, taken between them at
// X. Two points of a body's outline span a chord through the body (for a convex one), so the
// body reaches at least that depth over X: a neighbour found nearer so covers X, and one whose
// outline only reaches nearer somewhere else does not, whichever way the plane's axes are turned.
// A chord along the plane's x may pass far below the body's front faces (a duct's edge inside a
// riser, seen from aside, lies above the chord across the riser's outline): the lines through X
// and each corner of the outline are taken too, and the nearest of the chords they give stands
// for the neighbour's depth over X. Those lines follow the outline itself, not the plane's axes;
// each chord still joins two points of the outline, so it is still a depth the body reaches.
bool behindNeighbour(const ZkGePoint3d& x, double t, const TevbHaloedLineDataList& records,
                     int owner) {
    struct Crossing {
        double at, depth;
    };
    std::vector<Crossing> crossings;
    for (const auto& r : records) {
        if (!r || r->owner != owner) continue;
        if ((r->start.y > x.y) == (r->end.y > x.y)) continue;
        const double u = (x.y - r->start.y) / (r->end.y - r->start.y);
        const double at = r->start.x + (r->end.x - r->start.x) * u;
        // Lines of block contents may lie on one another: a crossing met twice counts once.
        if (r->ownerFlag && std::any_of(crossings.begin(), crossings.end(), [&](const Crossing& c) {
                return std::fabs(c.at - at) <= pointTol();
            }))
            continue;
        const double from = r->reversed ? r->maxDepth : r->minDepth;
        const double to = r->reversed ? r->minDepth : r->maxDepth;
        crossings.push_back({at, from + (to - from) * u});
    }
    const Crossing* before = nullptr;
    const Crossing* after = nullptr;
    int beyond = 0;
    for (const Crossing& c : crossings) {
        if (c.at >= x.x) {
            ++beyond;
            if (!after || c.at < after->at) after = &c;
        } else if (!before || c.at > before->at) {
            before = &c;
        }
    }
    if (beyond % 2 == 0 || !before || !after) return false;
    double depth = after->depth;
    if (after->at > before->at)
        depth = before->depth +
                (after->depth - before->depth) * (x.x - before->at) / (after->at - before->at);
    if (depth > t + pointTol()) return true;
    for (const auto& r : records) {
        if (!r || r->owner != owner) continue;
        for (const ZkGePoint3d& corner : {r->start, r->end}) {
            const ZkGeVector3d d(corner.x - x.x, corner.y - x.y, 0.0);
            if (d.isZeroLength()) continue;
            double along = 0.0;
            if (chordDepthAlong(x, d, records, owner, along) && along > t + pointTol()) return true;
        }
    }
    return false;
}

} // namespace

bool tevbIsPointHidden(const ZkGePoint3d& x, double t, TevbHaloedLineDataList records,
                       int neighbourCount, const ZkGeVector3d&) {
    for (int i = 0; i < neighbourCount; ++i) {
        // A point on the nearer outline is behind it.
        if (onNearerOutline(x, t, records, i)) return true;
        if (behindNeighbour(x, t, records, i)) return true;
    }
    return false;
}

// --- against neighbours ----------------------------------------------------------------------

Zkad::ErrorStatus tevbAddNeighbourLines(TevbHaloedLines& n, TevbHaloedLineDataList& records,
                                        const TevbHaloedLines& neighbour, int32_t owner,
                                        int32_t& lineNumber, const ZkGeVector3d& v) {
    n.setViewDirection(v);
    const ZkGeMatrix3d m = n.worldToPlane();
    const bool transform = !isZAxis(v);
    const uint8_t ownerFlag = neighbour.isBlockContents() ? 1 : 0;
    TevbHaloedLines outline;
    neighbour.copyOtherLinesToOther(outline);
    for (int i = 0; i < outline.otherLineCount(); ++i) {
        const TevbHaloedLine* l = outline.otherLineAt(i);
        if (!l || l->pointCount() < 2) continue;
        auto copy = std::make_unique<TevbHaloedLine>();
        copy->copyFrom(*l);
        int32_t o = owner;
        if (tevbAddPieceRecords(records, *copy, o, lineNumber, m, transform, ownerFlag) ==
            Zkad::eOk) {
            n.appendLine(copy.release());
            ++lineNumber;
        }
    }
    return records.empty() ? Zkad::eInvalidInput : Zkad::eOk;
}

void tevbHaloAgainstLines(TevbHaloedLines& s, const TevbHaloedLines& n,
                          const TevbHaloedLineDataList& records, int neighbourCount,
                          const ZkGeVector3d& v) {
    const int viewIndex = tevbViewIndexOfDirection(v);
    const ZkGeMatrix3d m = s.worldToPlane();
    const bool transform = !isZAxis(v);
    // Crossings; lines appended by splits are visited too.
    tevbHaloOwnLines(s, [&](int li, int i, const TevbHaloedLine& l) {
        const ZkGePoint3d f0 = l.getPointAt(i - 1), f1 = l.getPointAt(i);
        const double t =
            l.getDepthAt(i) > l.getDepthAt(i - 1) ? l.getDepthAt(i - 1) : l.getDepthAt(i);
        return tevbHaloOwnPiece(s, li, i - 1, n, v, f0, f1, t, records, m, transform);
    });
    // Hidden lines.
    for (int li = 0; li < s.lineCount(); ++li) {
        TevbHaloedLine* l = s.lineAt(li);
        if (!l || l->pointCount() < 2) continue;
        const int np = l->pointCount();
        const int k = np > 2 ? static_cast<int>(np * 0.5) : 1;
        const ZkGePoint3d p1 = l->getPointAt(k - 1), p2 = l->getPointAt(k);
        ZkGePoint3d x = p1 + (p2 - p1) * 0.466;
        const double d1 = l->getDepthAt(k - 1), d2 = l->getDepthAt(k);
        double t = 0.0;
        // A piece seen end-on shows its nearer end, as every piece does in a view along no axis,
        // so that a riser seen along its length is hidden or not by the same depth in plan and
        // turned with its view.
        if (viewIndex == 6 || isSeenEndOn(p1, d1, p2, d2))
            t = std::max(d1, d2);
        else if (std::fabs(d1 - d2) <= pointTol())
            t = d1;
        else
            t = tevbDepthAtPoint(p1, d1, p2, d2, x, v);
        if (l->hasCentre() && l->getPointAt(0).distanceTo(l->getPointAt(np - 1)) < 1e-6) {
            const ZkGePoint3d c = l->getReferencePoint();
            x = c + (p1 - (c + (p2 - p1) * 0.466)) * 0.466;
            t = *std::min_element(l->depths().begin(), l->depths().end());
        }
        if (s.raisesTestDepth()) t += 0.001;
        if (transform) x.transformBy(m);
        l->setFlag0(tevbIsPointHidden(x, t, records, neighbourCount, v));
    }
}

// --- trimming --------------------------------------------------------------------------------

namespace {

double trimLength(double g, const ZkGeVector3d& d, const ZkGeVector3d& p,
                  const ZkGeVector3d& view) {
    double h = g;
    if (!d.isZeroLength() && !p.isZeroLength()) {
        const double a = d.angleTo(p, view);
        if (std::fabs(a) > 1e-8) {
            const double s = std::sin(a);
            h = std::fabs(s) > 1e-300 ? std::fabs(g / s) : 2 * g;
        }
    }
    return std::clamp(h, g, 2 * g);
}

} // namespace

bool TevbHaloedLines::computeHalos() {
    if (!db_) db_ = zkdbWorkingDatabase();
    const double g = tevbGetHaloedLinesGap(db_);
    const bool trimVisible = tevbGetSettingsBit15(db_);
    const bool trimHidden = tevbGetSettingsBit16(db_);
    if (std::fabs(g) <= 1e-8 || (!trimVisible && !trimHidden)) return true;
    for (int li = 0; li < lineCount();) {
        TevbHaloedLine* l = lineAt(li);
        const bool selected =
            l && l->pointCount() >= 2 &&
            ((trimVisible && !l->isFlag0Set()) || (trimHidden && l->isFlag0Set()));
        if (!selected) {
            ++li;
            continue;
        }
        bool removed = false;
        if (l->trimsStart()) {
            const ZkGePoint3d p0 = l->getPointAt(0);
            const double h = trimLength(g, l->getDirection1(), l->getPointAt(1) - p0, view_);
            int k = 1;
            while (k < l->pointCount() && !(l->getPointAt(k).distanceTo(p0) > h))
                ++k;
            if (k >= l->pointCount()) {
                removed = true;
            } else if (k == 1) {
                l->setPointAt(0, p0 + (l->getPointAt(1) - p0).normal() * h);
            } else if (!(l->getPointAt(k) - p0).isZeroLength()) {
                l->setPointAt(k, p0 + (l->getPointAt(k) - p0).normal() * h);
                for (int j = 0; j < k; ++j) {
                    l->removePointAt(0);
                    l->removeDepthAt(0);
                }
            }
        }
        if (!removed && l->trimsEnd()) {
            const int m = l->pointCount() - 1;
            if (m < 1) {
                removed = true;
            } else {
                const ZkGePoint3d pm = l->getPointAt(m);
                const double h =
                    trimLength(g, l->getDirection2(), l->getPointAt(m - 1) - pm, view_);
                int k = m - 1;
                while (k >= 0 && !(l->getPointAt(k).distanceTo(pm) > h))
                    --k;
                if (k < 0) {
                    removed = true;
                } else if (k < m - 1) {
                    if (!(l->getPointAt(k) - pm).isZeroLength()) {
                        l->setPointAt(k, pm + (l->getPointAt(k) - pm).normal() * h);
                        for (int j = m; j > k; --j) {
                            l->removePointAt(j);
                            l->removeDepthAt(j);
                        }
                    }
                } else {
                    l->setPointAt(m, pm + (l->getPointAt(m - 1) - pm).normal() * h);
                }
            }
        }
        if (removed)
            removeLineAt(li);
        else
            ++li;
    }
    return true;
}
