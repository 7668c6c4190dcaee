#include "tevbase/profileops.h"

#include "tevbase/segment2d.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

double cross(const ZkGeVector2d& a, const ZkGeVector2d& b) {
    return a.x * b.y - a.y * b.x;
}

double dist(const ZkGePoint2d& a, const ZkGePoint2d& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

struct Edge {
    ZkGePoint2d a, b;
};

std::vector<Edge> edgesOf(const TevPointLoops& loops) {
    std::vector<Edge> edges;
    for (const auto& loop : loops)
        for (size_t i = 0; i < loop.size(); ++i)
            edges.push_back({loop[i], loop[(i + 1) % loop.size()]});
    return edges;
}

// Where p lies against the region: 0 inside, 1 outside, 2 on an edge (even-odd rule, which
// holds for loops that do not cross one another).
int locate(const std::vector<Edge>& edges, const ZkGePoint2d& p, double tol) {
    bool inside = false;
    for (const Edge& e : edges) {
        const ZkGeVector2d d = e.b - e.a;
        const double len = d.length();
        if (len > 0) {
            double t = ((p - e.a).x * d.x + (p - e.a).y * d.y) / (len * len);
            t = std::clamp(t, 0.0, 1.0);
            if (dist(p, e.a + d * t) <= tol) return 2;
        } else if (dist(p, e.a) <= tol) {
            return 2;
        }
        if ((e.a.y > p.y) != (e.b.y > p.y)) {
            const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            if (x > p.x) inside = !inside;
        }
    }
    return inside ? 0 : 1;
}

// Splits the edges at the points where the other region's edges cross or touch them.
std::vector<Edge> splitAgainst(const std::vector<Edge>& mine, const std::vector<Edge>& other,
                               double tol) {
    std::vector<Edge> out;
    for (const Edge& e : mine) {
        const ZkGeVector2d d = e.b - e.a;
        const double len2 = d.x * d.x + d.y * d.y;
        if (len2 <= tol * tol) continue;
        std::vector<double> cuts;
        auto addPoint = [&](const ZkGePoint2d& p) {
            const double t = ((p - e.a).x * d.x + (p - e.a).y * d.y) / len2;
            if (t <= 0 || t >= 1) return;
            if (dist(e.a + d * t, p) <= tol) cuts.push_back(t);
        };
        for (const Edge& f : other) {
            addPoint(f.a);
            addPoint(f.b);
            const ZkGeVector2d g = f.b - f.a;
            const double den = cross(d, g);
            if (std::fabs(den) <= 1e-12 * std::sqrt(len2) * g.length()) continue;
            const double t = cross(f.a - e.a, g) / den;
            const double u = cross(f.a - e.a, d) / den;
            if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
        }
        std::sort(cuts.begin(), cuts.end());
        ZkGePoint2d from = e.a;
        for (double t : cuts) {
            const ZkGePoint2d p = e.a + d * t;
            if (dist(p, from) > tol) {
                out.push_back({from, p});
                from = p;
            }
        }
        if (dist(e.b, from) > tol) out.push_back({from, e.b});
    }
    return out;
}

// Chains edges into closed loops, each edge starting where the one before ends. Edges left
// over that close no loop are dropped.
TevPointLoops chain(std::vector<Edge> edges, double tol) {
    TevPointLoops loops;
    std::vector<bool> used(edges.size(), false);
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        std::vector<ZkGePoint2d> loop;
        std::vector<size_t> taken;
        size_t cur = start;
        bool closed = false;
        while (true) {
            used[cur] = true;
            taken.push_back(cur);
            loop.push_back(edges[cur].a);
            if (dist(edges[cur].b, edges[start].a) <= tol) {
                closed = true;
                break;
            }
            size_t next = edges.size();
            for (size_t j = 0; j < edges.size(); ++j)
                if (!used[j] && dist(edges[j].a, edges[cur].b) <= tol) {
                    next = j;
                    break;
                }
            if (next == edges.size()) break;
            cur = next;
        }
        if (closed && loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

} // namespace

double tevLoopDoubleArea(const std::vector<ZkGePoint2d>& loop) {
    double a = 0.0;
    for (size_t i = 0; i < loop.size(); ++i) {
        const ZkGePoint2d& p = loop[i];
        const ZkGePoint2d& q = loop[(i + 1) % loop.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

TevPointLoops tevProfileLoops(const TevSegmentProfile& profile, double tolerance) {
    TevPointLoops loops;
    for (size_t r = 0; r < profile.numRings(); ++r) {
        std::vector<ZkGePoint2d> pts = profile.ring(r)->outline(tolerance);
        if (pts.size() >= 2 && dist(pts.front(), pts.back()) <= TevGeSegment2d::kPointTolerance)
            pts.pop_back();
        if (pts.size() < 3) continue;
        const bool ccw = tevLoopDoubleArea(pts) > 0;
        if (ccw != (r == 0)) std::reverse(pts.begin(), pts.end());
        loops.push_back(std::move(pts));
    }
    return loops;
}

void tevProfileFromLoops(const TevPointLoops& loops, TevSegmentProfile& out) {
    std::vector<const std::vector<ZkGePoint2d>*> order;
    for (const auto& loop : loops)
        if (loop.size() >= 3) order.push_back(&loop);
    std::stable_sort(order.begin(), order.end(), [](const auto* x, const auto* y) {
        return tevLoopDoubleArea(*x) > tevLoopDoubleArea(*y);
    });
    out.clear();
    for (const auto* loop : order)
        out.addRing(TevSegmentRing::fromPoints(*loop));
}

Zkad::ErrorStatus tevUniteLoops(const TevPointLoops& a, const TevPointLoops& b, double tolerance,
                                TevPointLoops& out) {
    const std::vector<Edge> ea = edgesOf(a);
    const std::vector<Edge> eb = edgesOf(b);
    if (ea.size() + eb.size() > kMaxUnionEdges) return Zkad::eInvalidInput;
    if (ea.empty()) {
        out = b;
        return Zkad::eOk;
    }
    if (eb.empty()) {
        out = a;
        return Zkad::eOk;
    }
    const double tol = tolerance > 0 ? tolerance : 1e-9;
    std::vector<Edge> kept;
    // An edge on the other region's boundary is kept once (from a) when both regions lie on its
    // left: the two share it in the same sense. Shared in opposite senses it is a common wall.
    auto keep = [&](const std::vector<Edge>& pieces, const std::vector<Edge>& other, bool first) {
        for (const Edge& e : pieces) {
            const ZkGePoint2d mid((e.a.x + e.b.x) / 2, (e.a.y + e.b.y) / 2);
            const int where = locate(other, mid, tol);
            if (where == 1) {
                kept.push_back(e);
            } else if (where == 2 && first) {
                ZkGeVector2d d = e.b - e.a;
                const double len = d.length();
                const ZkGeVector2d left(-d.y / len, d.x / len);
                const double step = std::max(tol * 10, len * 1e-6);
                if (locate(other, mid + left * step, tol) == 0) kept.push_back(e);
            }
        }
    };
    keep(splitAgainst(ea, eb, tol), eb, true);
    keep(splitAgainst(eb, ea, tol), ea, false);
    out = chain(std::move(kept), tol);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevOffsetLoops(const TevPointLoops& in, double distance, TevPointLoops& out) {
    if (!std::isfinite(distance)) return Zkad::eInvalidInput;
    TevPointLoops result;
    for (const auto& loop : in) {
        const size_t n = loop.size();
        if (n < 3) continue;
        // The outer side of every edge is its right: outer loops turn counter-clockwise, holes
        // clockwise.
        std::vector<ZkGePoint2d> moved(n);
        for (size_t i = 0; i < n; ++i) {
            const ZkGePoint2d& p0 = loop[(i + n - 1) % n];
            const ZkGePoint2d& p1 = loop[i];
            const ZkGePoint2d& p2 = loop[(i + 1) % n];
            ZkGeVector2d d1 = p1 - p0, d2 = p2 - p1;
            const double l1 = d1.length(), l2 = d2.length();
            if (l1 <= 0 || l2 <= 0) return Zkad::eInvalidInput;
            d1 = d1 * (1 / l1);
            d2 = d2 * (1 / l2);
            const ZkGeVector2d n1(d1.y, -d1.x), n2(d2.y, -d2.x);
            const ZkGePoint2d a = p1 + n1 * distance; // on the moved line of the edge before
            const ZkGePoint2d b = p1 + n2 * distance; // on the moved line of the edge after
            const double den = cross(d1, d2);
            if (std::fabs(den) < 1e-9) {
                moved[i] = b; // straight on (or turning back): the moved point
            } else {
                const double t = cross(b - a, d2) / den;
                moved[i] = a + d1 * t;
            }
        }
        const double before = tevLoopDoubleArea(loop);
        const double after = tevLoopDoubleArea(moved);
        if (after == 0.0 || (before > 0) != (after > 0)) return Zkad::eInvalidInput;
        // A moved edge that points against its original turned over.
        for (size_t i = 0; i < n; ++i) {
            const ZkGeVector2d d0 = loop[(i + 1) % n] - loop[i];
            const ZkGeVector2d d1 = moved[(i + 1) % n] - moved[i];
            if (d0.x * d1.x + d0.y * d1.y < 0) return Zkad::eInvalidInput;
        }
        result.push_back(std::move(moved));
    }
    out = std::move(result);
    return Zkad::eOk;
}

namespace {
// Takes out of the loop, one at a time, the first vertex (in the loop's order) that repeats the
// one before it or lies on the straight way between its neighbours, until none does or fewer
// than three are left. Taking a vertex out changes what only its two neighbours see, so only
// they are looked at again: the vertices to take are kept in order in a set, and a loop of n
// points costs n log n rather than a rescan of the loop per vertex taken.
void cleanUpLoop(std::vector<ZkGePoint2d>& loop, double tol) {
    const size_t n = loop.size();
    if (n < 3) return;
    std::vector<size_t> prev(n), next(n);
    for (size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    auto removable = [&](size_t i) {
        const ZkGePoint2d& p0 = loop[prev[i]];
        const ZkGePoint2d& p1 = loop[i];
        const ZkGePoint2d& p2 = loop[next[i]];
        const ZkGeVector2d d = p2 - p0;
        const double len = d.length();
        const bool repeated = dist(p0, p1) <= tol;
        const bool onLine = len > tol && std::fabs(cross(d, p1 - p0)) / len <= tol &&
                            ((p1 - p0).x * d.x + (p1 - p0).y * d.y) >= 0 &&
                            ((p2 - p1).x * d.x + (p2 - p1).y * d.y) >= 0;
        return repeated || onLine;
    };
    std::set<size_t> pending;
    for (size_t i = 0; i < n; ++i)
        if (removable(i)) pending.insert(i);
    std::vector<bool> gone(n, false);
    size_t alive = n;
    while (!pending.empty() && alive >= 3) {
        const size_t i = *pending.begin();
        pending.erase(pending.begin());
        gone[i] = true;
        --alive;
        const size_t before = prev[i], after = next[i];
        next[before] = after;
        prev[after] = before;
        if (alive < 3) break;
        for (size_t k : {before, after}) {
            pending.erase(k);
            if (removable(k)) pending.insert(k);
        }
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (!gone[i]) loop[kept++] = loop[i];
    loop.resize(kept);
}
} // namespace

void tevCleanUpLoops(TevPointLoops& loops, double tolerance) {
    const double tol = tolerance > 0 ? tolerance : 1e-9;
    TevPointLoops kept;
    for (auto& loop : loops) {
        cleanUpLoop(loop, tol);
        if (loop.size() >= 3 && std::fabs(tevLoopDoubleArea(loop)) > tol * tol)
            kept.push_back(std::move(loop));
    }
    loops = std::move(kept);
}
