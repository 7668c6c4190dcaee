// Edits of a haloed-line set: splitting lines at points, closing small gaps between line ends,
// chaining the outline lines into one polyline, and the outline of one object from its own
// lines.

#include "tessaly45/geometry/haloedlines.h"

#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

// Projects x onto the segment from s to e, clamps the parameter to the segment and accepts a
// distance of at most 1e-8. A zero-length piece has no direction to project on, so it is compared
// as a point, which also avoids dividing by zero.
bool onPiece(const ZkGePoint3d& x, const ZkGePoint3d& s, const ZkGePoint3d& e) {
    const ZkGeVector3d d = e - s;
    const double len2 = d.dotProduct(d);
    if (len2 <= 0.0) return x.distanceTo(s) <= 1e-8;
    const double t = std::clamp((x - s).dotProduct(d) / len2, 0.0, 1.0);
    return x.distanceTo(s + d * t) <= 1e-8;
}

} // namespace

// --- splits ----------------------------------------------------------------------------------

bool TevbHaloedLines::splitLineAt(int& index, int& a, const ZkGePoint3d& x,
                                  const ZkGePoint3d* pieceStart, const ZkGePoint3d* pieceEnd) {
    // The pointer stays good across appendLine below: the list holds owning pointers, so growing
    // it moves those and not the lines themselves.
    TevbHaloedLine* s = lineAt(index);
    if (!s) return false;
    const int n = s->pointCount();
    if (a < 0 || a >= n) return false;
    ZkGePoint3d ps, pe;
    if (pieceStart && pieceEnd) {
        ps = *pieceStart;
        pe = *pieceEnd;
    } else {
        ps = s->getPointAt(a);
        pe = s->getPointAt(a + 1 < n ? a + 1 : a);
    }
    if (!onPiece(x, ps, pe)) return false;
    // On the first piece a cut at either end is refused. On later pieces a cut at the far vertex
    // is allowed: for points 0 to 3, a = 1 and X at point 2, the line keeps 0, 1, 2 and the new
    // one gets 2, 3.
    if (a == 0 && (zkgeSamePoint(x, ps) || zkgeSamePoint(x, pe))) return false;
    double d = s->getDepthAt(a);
    if (a + 1 < n && std::fabs(s->getDepthAt(a + 1) - d) > ZkGeContext::gTol.equalPoint())
        d = tevbDepthAtPoint(ps, s->getDepthAt(a), pe, s->getDepthAt(a + 1), x, view_);
    // The new line is built completely before the old one is touched, so a refused split leaves
    // the set as it was and the unique_ptr frees the unused line.
    auto e = std::make_unique<TevbHaloedLine>();
    e->appendPoint(x);
    e->appendDepth(d);
    if (s->hasCentre()) {
        e->setHasCentre(true);
        e->setReferencePoint(s->getReferencePoint());
    }
    for (int i = a + 1; i < n; ++i) {
        // Skips points that repeat the last one taken, such as point a + 1 when X lies on it. If
        // nothing but X remains, there is no rest to split off and the call answers false.
        if (zkgeSamePoint(s->getPointAt(i), e->points().back())) continue;
        e->appendPoint(s->getPointAt(i));
        e->appendDepth(s->getDepthAt(i));
    }
    if (e->pointCount() < 2) return false;
    // The old line's end now belongs to the new line, so the end trim and its crossing direction
    // must go along with it.
    if (s->trimsEnd()) {
        e->setTrimsEnd(true);
        e->setDirection2(s->getDirection2());
    }
    appendLine(e.release());
    // Point a + 1 becomes X and everything after it goes. With five points and a = 1, the line
    // keeps 0, 1, X while the new line holds X, 2, 3, 4. Depths are cut to the same length because
    // they are matched to points by index.
    s->setPointAt(a + 1, x);
    s->setParameterAt(a + 1, d);
    while (s->pointCount() > a + 2)
        s->removePointAt(s->pointCount() - 1);
    while (s->depthCount() > a + 2)
        s->removeDepthAt(s->depthCount() - 1);
    return true;
}

// Cuts the line into piece records first and tries each piece that holds the point, so the tests
// use the ends from before any split. Once a split has shortened the line, a record past its new
// end is refused by splitLineAt's range check. Success is read from the growth of the line count.
bool TevbHaloedLines::splitLineAtPoint(int index, const ZkGePoint3d& point) {
    const TevbHaloedLine* line = lineAt(index);
    if (!line) return false;
    const int before = lineCount();
    TevbHaloedLineDataList records;
    int32_t owner = index, number = index;
    tevbAddPieceRecords(records, *line, owner, number, ZkGeMatrix3d::kIdentity, false, 0);
    for (const auto& r : records) {
        if (!onPiece(point, r->start, r->end)) continue;
        // Copies, because splitLineAt takes its index and piece number by non-const reference.
        int i = index, a = r->pieceNumber;
        splitLineAt(i, a, point, &r->start, &r->end);
    }
    return lineCount() > before;
}

// Cuts every line into records once and then keeps those records in step with each split, so that
// later points find the right line and piece. The answer is true for any non-empty point list,
// whether or not something was split.
bool TevbHaloedLines::splitLinesAtPoints(const std::vector<ZkGePoint3d>& points) {
    if (points.empty()) return false;
    TevbHaloedLineDataList records;
    for (int i = 0; i < lineCount(); ++i) {
        const TevbHaloedLine* line = lineAt(i);
        if (!line) continue;
        int32_t owner = i, number = i;
        tevbAddPieceRecords(records, *line, owner, number, ZkGeMatrix3d::kIdentity, false, 0);
    }
    for (const ZkGePoint3d& p : points) {
        for (size_t ri = 0; ri < records.size(); ++ri) {
            TevbHaloedLineData& r = *records[ri];
            if (!onPiece(p, r.start, r.end)) continue;
            if (r.pieceNumber == 0 && zkgeSamePoint(p, r.start)) continue;
            int index = r.owner, a = r.pieceNumber;
            const ZkGePoint3d oldEnd = r.end;
            if (!splitLineAt(index, a, p, &r.start, &r.end)) continue;
            // The split line now ends at p; its later pieces belong to the new last line.
            const int32_t newLine = lineCount() - 1;
            r.end = p;
            for (auto& other : records) {
                if (other->owner == index && other->pieceNumber > a) {
                    other->owner = newLine;
                    other->lineNumber = newLine;
                    // The new line starts at p, so numbering restarts there. If p lies inside
                    // piece 1, old piece 2 becomes piece 1 of the new line and old piece 3 becomes
                    // piece 2; piece 0 is the remainder added below.
                    other->pieceNumber -= a;
                }
            }
            // The remainder from p to the old end becomes piece 0 of the new line, the default
            // piece number. Just its ends and numbers are filled in, as this loop reads neither
            // extents nor sort key.
            auto first = std::make_shared<TevbHaloedLineData>();
            first->start = p;
            first->end = oldEnd;
            first->owner = first->lineNumber = newLine;
            records.insert(records.begin() + static_cast<long>(ri) + 1, std::move(first));
            // Steps over the record just inserted; it starts at p, so testing it against the same
            // point would be pointless.
            ++ri;
        }
    }
    return true;
}

// --- gaps ------------------------------------------------------------------------------------

Zkad::ErrorStatus tevbJoinLineEnd(TevbHaloedLine& a, TevbHaloedLine& b, const ZkGePoint3d& p,
                                  double& gap) {
    const int na = a.pointCount(), nb = b.pointCount();
    if (na < 2 || nb < 2) return Zkad::eInvalidInput;
    // Picks the end of each line that is nearer to p, and its neighbour, so that u and w below
    // point outwards along the end pieces whichever way the lines run.
    const int ia = a.getPointAt(0).distanceTo(p) <= a.getPointAt(na - 1).distanceTo(p) ? 0 : na - 1;
    const int ja = ia == 0 ? 1 : na - 2;
    const int ib = b.getPointAt(0).distanceTo(p) <= b.getPointAt(nb - 1).distanceTo(p) ? 0 : nb - 1;
    const int jb = ib == 0 ? 1 : nb - 2;
    const ZkGePoint3d ae = a.getPointAt(ia), be = b.getPointAt(ib);
    const ZkGeVector3d u = ae - a.getPointAt(ja), w = be - b.getPointAt(jb);
    if (u.isZeroLength() || w.isZeroLength()) return Zkad::eInvalidInput;
    // End pieces at right angles are not extended to their crossing; A's end is simply put on B's
    // end.
    if (std::fabs(u.normal().dotProduct(w.normal())) <= 1e-8) {
        a.setPointAt(ia, be);
        return Zkad::eOk;
    }
    // The crossing of the two end pieces' lines, in their common plane.
    const ZkGeVector3d n = u.crossProduct(w);
    const double n2 = n.dotProduct(n);
    if (n2 <= 1e-24) return Zkad::eOk; // parallel: no crossing
    // Solves ae + u * t on B's line. With ae = (0,0), u = (1,0), be = (3,1) and w = (1,1), the
    // cross products give t = 2 / 1, so the crossing is (2,0). The gap there is about 3.16, and
    // both ends lie within three times that, so both move to (2,0).
    const double t = (be - ae).crossProduct(w).dotProduct(n) / n2;
    const ZkGePoint3d x = ae + u * t;
    const ZkGeVector3d toX = x - ae;
    // A's end moves only onwards along its own direction, so this step cannot cut A back. B's end
    // has no such test and moves whichever way the crossing lies. The zero-length check must come
    // before normal().
    if (x.distanceTo(ae) < 3 * gap && !toX.isZeroLength() && toX.normal().isEqualTo(u.normal()))
        a.setPointAt(ia, x);
    if (x.distanceTo(be) < 3 * gap) b.setPointAt(ib, x);
    return Zkad::eOk;
}

// For each line, finds the nearest other line at each of its two ends and closes the gap to it. On
// equal distances the earlier line wins. Ends are moved in place, so lines handled later measure
// against ends already joined.
void TevbHaloedLines::joinEnds(LineList& list) {
    for (auto& ap : list) {
        TevbHaloedLine* a = ap.get();
        if (!a || a->pointCount() < 2) continue;
        const ZkGePoint3d p = a->points().front(), q = a->points().back();
        double bestP = 1e14, bestQ = 1e14;
        TevbHaloedLine *lineP = nullptr, *lineQ = nullptr;
        bool touching = false;
        for (auto& bp : list) {
            TevbHaloedLine* b = bp.get();
            if (!b || b == a || b->pointCount() < 2) continue;
            const ZkGePoint3d bs = b->points().front(), be = b->points().back();
            const double dp = std::min(p.distanceTo(bs), p.distanceTo(be));
            const double dq = std::min(q.distanceTo(bs), q.distanceTo(be));
            if (dp < bestP) {
                bestP = dp;
                lineP = b;
            }
            if (dq < bestQ) {
                bestQ = dq;
                lineQ = b;
            }
            if (bestP <= 1e-8 && bestQ <= 1e-8) {
                touching = true;
                break;
            }
        }
        // Both ends already meet another line. When just one does, the 1e-8 tests below leave that
        // end alone and join the other.
        if (touching) continue;
        if (lineP && bestP > 1e-8) tevbJoinLineEnd(*a, *lineP, p, bestP);
        if (lineQ && bestQ > 1e-8) tevbJoinLineEnd(*a, *lineQ, q, bestQ);
    }
}

void TevbHaloedLines::joinLineEnds() {
    joinEnds(lines_);
}

void TevbHaloedLines::joinOtherLineEnds() {
    joinEnds(otherLines_);
}

// --- chaining --------------------------------------------------------------------------------

namespace {

// Joins the polyline (pnt, its depths dep) to the chain (points, depths) whose ends are head and
// tail, the shared point once: before the chain when the polyline's end (else, reversed, its
// start) is the head, after it when its end (reversed, else its start) is the tail. False, with
// nothing joined, when it meets neither.
bool joinAtMeetingEnd(std::vector<ZkGePoint3d>& points, std::vector<double>& depths,
                      const std::vector<ZkGePoint3d>& pnt, const std::vector<double>& dep,
                      const ZkGePoint3d& head, const ZkGePoint3d& tail) {
    // Needs a non-empty polyline with one depth per point. The head and tail may refer into the
    // chain itself, as joinOtherLines passes its front and back, so they must not be read after an
    // insert; the else-if chain keeps to that.
    const ZkGePoint3d start = pnt.front(), end = pnt.back();
    if (zkgeSamePoint(head, end)) {
        // With chain A, B, C and polyline D, A, only D goes in front, giving D, A, B, C. The
        // depths take the same range so that the indices stay paired.
        points.insert(points.begin(), pnt.begin(), pnt.end() - 1);
        depths.insert(depths.begin(), dep.begin(), dep.end() - 1);
    } else if (zkgeSamePoint(head, start)) {
        points.insert(points.begin(), pnt.rbegin(), pnt.rend() - 1);
        depths.insert(depths.begin(), dep.rbegin(), dep.rend() - 1);
    } else if (zkgeSamePoint(tail, end)) {
        points.insert(points.end(), pnt.rbegin() + 1, pnt.rend());
        depths.insert(depths.end(), dep.rbegin() + 1, dep.rend());
    } else if (zkgeSamePoint(tail, start)) {
        points.insert(points.end(), pnt.begin() + 1, pnt.end());
        depths.insert(depths.end(), dep.begin() + 1, dep.end());
    } else {
        return false;
    }
    return true;
}

} // namespace

// Makes one pass in list order and tests each line against the current ends of the growing chain,
// so the result depends on that order. Lines without points or depths are skipped, and the visited
// marks are left untouched.
bool TevbHaloedLines::joinOtherLines(std::vector<ZkGePoint3d>& points,
                                     std::vector<double>& depths) const {
    bool first = true;
    for (const auto& lp : otherLines_) {
        const TevbHaloedLine* l = lp.get();
        if (!l || l->pointCount() == 0 || l->depthCount() == 0) continue;
        std::vector<ZkGePoint3d> lpnt = l->points();
        std::vector<double> ldep = l->depths();
        // Makes the depths as many as the points by repeating the last one: four points with
        // depths 2, 5 get 2, 5, 5, 5.
        ldep.resize(lpnt.size(), ldep.empty() ? 0.0 : ldep.back());
        // The first usable line seeds the chain. It goes after whatever the caller passed in,
        // without any test for a meeting end.
        if (first || points.empty()) {
            first = false;
            points.insert(points.end(), lpnt.begin(), lpnt.end());
            depths.insert(depths.end(), ldep.begin(), ldep.end());
            continue;
        }
        // A line that meets neither end still follows the chain, its first point dropped.
        if (!joinAtMeetingEnd(points, depths, lpnt, ldep, points.front(), points.back())) {
            points.insert(points.end(), lpnt.begin() + 1, lpnt.end());
            depths.insert(depths.end(), ldep.begin() + 1, ldep.end());
        }
    }
    return !points.empty();
}

// Uses the visited marks to take each line once. The marks must be clear beforehand: they stay set
// afterwards, and a second call would add just the starting line. Unlike joinOtherLines, it does
// not append a line that meets nothing.
bool TevbHaloedLines::joinOtherLinesMarked(std::vector<ZkGePoint3d>& points,
                                           std::vector<double>& depths) {
    const TevbHaloedLine* start = nullptr;
    for (const auto& lp : otherLines_)
        if (lp && lp->pointCount() > 0) {
            start = lp.get();
            break;
        }
    if (!start) return !points.empty();
    // Gives one depth per point, as joinAtMeetingEnd needs. A line with no depths at all is
    // accepted here and gets zeros.
    auto padded = [](const TevbHaloedLine& l) {
        std::vector<double> d = l.depths();
        d.resize(l.points().size(), d.empty() ? 0.0 : d.back());
        return d;
    };
    {
        const std::vector<double> d = padded(*start);
        points.insert(points.end(), start->points().begin(), start->points().end());
        depths.insert(depths.end(), d.begin(), d.end());
    }
    for (auto& lp : otherLines_) {
        TevbHaloedLine* l = lp.get();
        if (!l || l->pointCount() == 0) continue;
        l->setVisited(true);
        const ZkGePoint3d s = l->points().front(), e = l->points().back();
        for (auto& mp : otherLines_) {
            TevbHaloedLine* m = mp.get();
            if (!m || m == l || m->isVisited() || m->pointCount() == 0) continue;
            const std::vector<ZkGePoint3d>& mpnt = m->points();
            const std::vector<double> mdep = padded(*m);
            if (!joinAtMeetingEnd(points, depths, mpnt, mdep, s, e)) continue;
            m->setVisited(true);
            break;
        }
    }
    // Thins out points closer than 0.001 to the last kept one. The index stays put after an erase,
    // so each candidate is measured against the kept point: for x = 0, 0.0006, 0.0012 the second
    // goes and the third stays.
    for (size_t i = 1; i < points.size();) {
        if (points[i].distanceTo(points[i - 1]) < 0.001) {
            points.erase(points.begin() + static_cast<long>(i));
            depths.erase(depths.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    return !points.empty();
}

// --- the outline of one object ---------------------------------------------------------------

namespace {

// The closest approach of two 3d pieces; true with the meeting point when they come within the
// point tolerance.
bool meetPieces(const ZkGePoint3d& p0, const ZkGePoint3d& p1, const ZkGePoint3d& q0,
                const ZkGePoint3d& q1, ZkGePoint3d& x) {
    const ZkGeVector3d d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    const double a = d1.dotProduct(d1), e = d2.dotProduct(d2), f = d2.dotProduct(r);
    if (a <= 0.0 || e <= 0.0) return false;
    const double c = d1.dotProduct(r), b = d1.dotProduct(d2), den = a * e - b * b;
    // Parallel pieces have den near 0 and no single closest pair, so s starts at 0 and the
    // clamping below settles it. For (0,0)-(4,0) against (1,-1)-(1,1), den is 64 and s = 16 / 64 =
    // 0.25, which gives the meeting point (1,0).
    double s = den > 1e-20 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
    double t = (b * s + f) / e;
    if (t < 0.0 || t > 1.0) {
        t = std::clamp(t, 0.0, 1.0);
        // Clamping t moves the point on the second piece, so the closest point on the first must
        // be found again for it.
        s = std::clamp((b * t - c) / a, 0.0, 1.0);
    }
    const ZkGePoint3d cp = p0 + d1 * s, cq = q0 + d2 * t;
    if (cp.distanceTo(cq) > 1e-8) return false;
    x = cp;
    return true;
}

// Tests every pair of pieces and adds to out without clearing it, so pass an empty list if the
// answer is to speak for these two polylines alone. A meeting at a shared vertex can be listed
// more than once.
bool polylinesMeet(const std::vector<ZkGePoint3d>& a, const std::vector<ZkGePoint3d>& b,
                   std::vector<ZkGePoint3d>& out) {
    for (size_t i = 0; i + 1 < a.size(); ++i)
        for (size_t j = 0; j + 1 < b.size(); ++j) {
            ZkGePoint3d x;
            if (meetPieces(a[i], a[i + 1], b[j], b[j + 1], x)) out.push_back(x);
        }
    return !out.empty();
}

double polylineLength(const std::vector<ZkGePoint3d>& p) {
    double len = 0.0;
    for (size_t i = 1; i < p.size(); ++i)
        len += p[i].distanceTo(p[i - 1]);
    return len;
}

// The crossing of the ray from o along d with a piece, in x and y.
bool rayHitsPiece(const ZkGePoint3d& o, const ZkGeVector3d& d, const ZkGePoint3d& s,
                  const ZkGePoint3d& e, ZkGePoint3d& x) {
    const double sx = e.x - s.x, sy = e.y - s.y;
    const double den = d.x * sy - d.y * sx;
    // Rejects a piece parallel to the ray, and also one without length in x and y, where both
    // sides are 0. Scaling by the length makes the limit one on the angle, given a unit direction.
    if (std::fabs(den) <= 1e-12 * std::sqrt(sx * sx + sy * sy)) return false;
    const double qx = s.x - o.x, qy = s.y - o.y;
    // Here t is the distance along the ray and u the fraction along the piece. For o = (0,0), d =
    // (1,0) and the piece (3,-1)-(3,1), den is 2, t = 6 / 2 = 3 and u = 0.5, so the hit is (3,0).
    const double t = (qx * sy - qy * sx) / den, u = (qx * d.y - qy * d.x) / den;
    // The small slack at both ends keeps a ray through a vertex shared by two pieces from slipping
    // between them.
    if (t < -1e-9 || u < -1e-9 || u > 1 + 1e-9) return false;
    x = ZkGePoint3d(o.x + d.x * t, o.y + d.y * t, o.z);
    return true;
}

} // namespace

// Works on copies in w. It first selects lines, by the boundary rules or by the edge mark, then
// halos them against each other and drops inner pieces unless computed or in boundary mode, and
// last turns the surviving records into lines. Results are appended to the second list, which is
// not emptied here; the first list stays unchanged.
void TevbHaloedLines::splitAtHalos() {
    TevbHaloedLines w;
    w.setViewDirection(view_);
    TevbHaloedLineDataList records;
    const bool transform = !view_.isEqualTo(ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d& m = transform ? worldToPlane_ : ZkGeMatrix3d::kIdentity;
    const bool boundary = isBoundaryMode() && points_.size() >= 2;
    const ZkGePoint3d bs = boundary ? points_.front() : ZkGePoint3d::kOrigin;
    const ZkGePoint3d be = boundary ? points_.back() : ZkGePoint3d::kOrigin;
    // The slightly larger reach lets an end lying exactly one half width away still count as near
    // after rounding.
    const double h = halfWidth_, reach = h * 1.0001;
    int32_t running = 0;
    for (const auto& lp : lines_) {
        const TevbHaloedLine* l = lp.get();
        if (!l || l->pointCount() <= 1) continue;
        if (boundary) {
            std::vector<ZkGePoint3d> hits;
            polylinesMeet(l->points(), points_, hits);
            const bool open = !zkgeSamePoint(l->points().front(), l->points().back());
            const bool crosses =
                open && std::any_of(hits.begin(), hits.end(), [&](const ZkGePoint3d& x) {
                    return !zkgeSamePoint(x, bs) && !zkgeSamePoint(x, be);
                });
            // An open line that meets the boundary anywhere but at the boundary's own two ends is
            // dropped. Closed lines are exempt from this test.
            if (crosses) continue;
            if (l->pointCount() > 2) {
                const double dss = bs.distanceTo(l->points().front());
                const double dse = bs.distanceTo(l->points().back());
                const double des = be.distanceTo(l->points().front());
                const double dee = be.distanceTo(l->points().back());
                const bool startRule = hasStartCapRule() && !dropsShortLines();
                const bool endRule = hasEndCapRule() && !dropsShortLines();
                // The order of these tests matters. With h = 5 and the start rule on, end
                // distances of 5 and 5 from the start keep the line, but 5 and 12 drop it; without
                // the rules, the single 5 would keep it. Far from both ends, a line survives only
                // with dropsShortLines set and a length of at least h.
                bool keep;
                if (startRule && dss < reach && dse < reach)
                    keep = true;
                else if (endRule && des < reach && dee < reach)
                    keep = true;
                else if (startRule && (dss < reach || dse < reach))
                    keep = false;
                else if (endRule && (des < reach || dee < reach))
                    keep = false;
                else if (dss <= h || dse <= h || des <= h || dee <= h)
                    keep = true;
                else if (!dropsShortLines())
                    keep = false;
                else
                    keep = !(polylineLength(l->points()) < h);
                if (!keep) continue;
            }
        } else if (!isComputed() && !l->isEdgeLine()) {
            // Until the set is marked computed, only lines with the edge mark take part.
            continue;
        }
        auto copy = std::make_unique<TevbHaloedLine>();
        copy->copyFrom(*l);
        int32_t owner = 0;
        const size_t before = records.size();
        tevbAddPieceRecords(records, *copy, owner, running, m, transform, 0);
        // The number advances only when the copy enters w, so that a record's line number is also
        // the line's index in w. The rebuild at the end relies on this.
        if (records.size() > before) {
            w.appendLine(copy.release());
            ++running;
        }
    }
    // Moves line ends after the records were cut. That does no harm to the result, as the rebuild
    // takes its points from w.
    if (boundary) w.joinLineEnds();

    if (!isComputed() && !isBoundaryMode()) {
        // Self-halo: the object's own nearer lines split its farther ones.
        tevbHaloOwnLines(w, [&](int li, int k, const TevbHaloedLine& l) {
            // The walk names a piece by its end point k, while tevbHaloOwnPiece wants the number
            // of its start point, hence k - 1. The set w serves as both the object and its own
            // neighbour.
            return tevbHaloOwnPiece(w, li, k - 1, w, view_, l.getPointAt(k - 1), l.getPointAt(k),
                                    -100000000000.0, records, worldToPlane_, transform);
        });
        // Splits have changed line and piece numbers, so the old records no longer match w and are
        // cut afresh.
        records.clear();
        for (int li = 0; li < w.lineCount(); ++li) {
            const TevbHaloedLine* l = w.lineAt(li);
            if (!l) continue;
            int32_t owner = 0, number = li;
            tevbAddPieceRecords(records, *l, owner, number, m, transform, 0);
        }
        // Outline: a piece with another piece farther out along the ray from the centre
        // through its middle lies inside the outline.
        ZkGePoint3d p0 = points_.empty() ? ZkGePoint3d::kOrigin : points_.front();
        // The records are in view-plane coordinates when transformed, so the centre must be
        // brought there too.
        if (transform) p0.transformBy(m);
        const bool blockContents = isBlockContents();
        std::vector<ZkGePoint3d> hits;
        for (auto& ri : records) {
            if (ri->removed) continue;
            const ZkGePoint3d si = ri->start, ei = ri->end;
            const ZkGePoint3d mi = si.distanceTo(ei) > 1e-6 ? si + (ei - si) * 0.5 : si;
            ZkGeVector3d d = mi - p0;
            d.z = 0.0;
            // A piece whose middle lies on the centre gives no ray direction and is kept.
            if (d.length() <= 1e-6) continue;
            d.normalize();
            const ZkGePoint3d far = p0 + d * 1e9;
            const double lox = std::min(p0.x, far.x), hix = std::max(p0.x, far.x);
            const double loy = std::min(p0.y, far.y), hiy = std::max(p0.y, far.y);
            hits.clear();
            for (auto& rj : records) {
                if (rj == ri || rj->removed) continue;
                // Cheap rejection by extents against the box around the ray, before the exact
                // crossing is computed.
                if (rj->maxCorner.x < lox || rj->minCorner.x > hix || rj->maxCorner.y < loy ||
                    rj->minCorner.y > hiy)
                    continue;
                // In block contents a piece with the same extents counts as a double, and the
                // current one is kept. The mark works at once, so the double is passed over in all
                // later rounds.
                if (blockContents && zkgeSamePoint(rj->minCorner, ri->minCorner) &&
                    zkgeSamePoint(rj->maxCorner, ri->maxCorner)) {
                    rj->removed = 1;
                    continue;
                }
                ZkGePoint3d x;
                if (rayHitsPiece(p0, d, rj->start, rj->end, x)) hits.push_back(x);
                ZkGePoint3d flat0(p0.x, p0.y, 0), a(rj->start.x, rj->start.y, 0),
                    b(rj->end.x, rj->end.y, 0);
                if (blockContents && onPiece(flat0, a, b)) rj->removed = 1;
            }
            // Hits carry the centre's z, so the middle is put at that z as well and the distances
            // compare in the plane. With the middle 3 from the centre, a hit at 5 removes the
            // piece, while one at 2 does not.
            const ZkGePoint3d mflat(mi.x, mi.y, p0.z);
            const double dm = mflat.distanceTo(p0);
            for (const ZkGePoint3d& x : hits) {
                const ZkGeVector3d toX = x - p0;
                if (x.distanceTo(p0) > dm && !zkgeSamePoint(x, mflat) && !toX.isZeroLength() &&
                    toX.normal().isEqualTo(d, ZkGeTol(1e-9, 1e-9))) {
                    ri->removed = 1;
                    break;
                }
            }
        }
        if (blockContents) {
            // The block rules apply to one run: the flag is swapped here, and a later call goes
            // without them.
            setBlockContents(false);
            setRaisesTestDepth(true);
        }
    }

    // Rebuild the visible pieces into outline lines.
    std::unique_ptr<TevbHaloedLine> current;
    if (!records.empty()) current = std::make_unique<TevbHaloedLine>();
    int32_t currentLine = 0, previousPiece = 0;
    auto close = [&] {
        // A line without points is not stored but used again, so closing twice in a row is
        // harmless and current stays non-null throughout the loop.
        if (current && current->pointCount() > 0) {
            otherLines_.push_back(std::move(current));
            current = std::make_unique<TevbHaloedLine>();
        }
    };
    for (const auto& r : records) {
        if (r->removed) {
            close();
            continue;
        }
        // A run goes on only with the next piece of the same line. Pieces 0, 1 and 3 give one line
        // from 0 and 1 and another from 3.
        if (!(r->lineNumber == currentLine && r->pieceNumber == previousPiece + 1)) close();
        currentLine = r->lineNumber;
        previousPiece = r->pieceNumber;
        // Points come from w and not from the record, whose ends may be in view-plane coordinates.
        const TevbHaloedLine* wl = w.lineAt(r->lineNumber);
        if (!wl) continue;
        current->appendPoint(wl->getPointAt(r->pieceNumber));
        current->appendDepth(wl->getDepthAt(r->pieceNumber));
        current->appendPoint(wl->getPointAt(r->pieceNumber + 1));
        current->appendDepth(wl->getDepthAt(r->pieceNumber + 1));
        // Of the source line's marks only the arc mark, with its centre, carries over to the
        // outline line.
        if (wl->hasCentre()) {
            current->setHasCentre(true);
            current->setReferencePoint(wl->getReferencePoint());
        }
    }
    // No further piece comes to close the last run, so it is stored here.
    if (current && current->pointCount() > 0) otherLines_.push_back(std::move(current));
}
