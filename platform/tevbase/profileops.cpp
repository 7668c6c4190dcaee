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

// The edges of a region bucketed in a grid of square cells over their bounds, so that a
// question about a point or an edge looks only at the edges near it (or, for the crossing count
// of a ray, at those of its row), not at every edge. About one edge per cell.
class EdgeGrid {
public:
    EdgeGrid(const std::vector<Edge>& edges, double margin) : edges_(edges), seen_(edges.size()) {
        if (edges.empty()) return;
        minX_ = maxX_ = edges[0].a.x;
        minY_ = maxY_ = edges[0].a.y;
        for (const Edge& e : edges)
            for (const ZkGePoint2d& p : {e.a, e.b}) {
                minX_ = std::min(minX_, p.x);
                maxX_ = std::max(maxX_, p.x);
                minY_ = std::min(minY_, p.y);
                maxY_ = std::max(maxY_, p.y);
            }
        minX_ -= margin;
        minY_ -= margin;
        maxX_ += margin;
        maxY_ += margin;
        const double side = std::max(maxX_ - minX_, maxY_ - minY_);
        const double perSide = std::ceil(std::sqrt(static_cast<double>(edges.size())));
        // Bounds that are not finite leave one cell: every question looks at every edge.
        cell_ = side > 0 && std::isfinite(side) ? side / perSide : std::max(side, 1.0);
        if (!std::isfinite(cell_)) {
            cell_ = 1.0;
            cols_ = rows_ = 1;
            cells_.assign(1, std::vector<size_t>());
            for (size_t i = 0; i < edges.size(); ++i)
                cells_[0].push_back(i);
            wholeOnly_ = true;
            return;
        }
        cols_ = std::max(1, static_cast<int>((maxX_ - minX_) / cell_) + 1);
        rows_ = std::max(1, static_cast<int>((maxY_ - minY_) / cell_) + 1);
        cells_.resize(static_cast<size_t>(cols_) * static_cast<size_t>(rows_));
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            forCells(std::min(e.a.x, e.b.x), std::min(e.a.y, e.b.y), std::max(e.a.x, e.b.x),
                     std::max(e.a.y, e.b.y), [&](std::vector<size_t>& c) { c.push_back(i); });
        }
    }

    // Calls fn once for each edge whose cells meet the box, in edge order.
    template <class Fn> void near(double x0, double y0, double x1, double y1, Fn fn) {
        gather(x0, y0, x1, y1);
        for (size_t i : found_)
            fn(edges_[i]);
    }
    // Calls fn once for each edge whose cells meet the row of y, right of x, in edge order.
    template <class Fn> void rowRightOf(double x, double y, Fn fn) {
        if (edges_.empty()) return;
        gather(x, y, maxX_, y);
        for (size_t i : found_)
            fn(edges_[i]);
    }

private:
    int clampIndex(double v, double origin, int count) const {
        if (wholeOnly_) return 0;
        const double k = std::floor((v - origin) / cell_);
        if (!(k >= 0)) return 0;
        return k >= count ? count - 1 : static_cast<int>(k);
    }
    template <class Fn> void forCells(double x0, double y0, double x1, double y1, Fn fn) {
        const int i0 = clampIndex(x0, minX_, cols_), i1 = clampIndex(x1, minX_, cols_);
        const int j0 = clampIndex(y0, minY_, rows_), j1 = clampIndex(y1, minY_, rows_);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i)
                fn(cells_[static_cast<size_t>(j) * static_cast<size_t>(cols_) +
                          static_cast<size_t>(i)]);
    }
    void gather(double x0, double y0, double x1, double y1) {
        found_.clear();
        if (edges_.empty()) return;
        if (!wholeOnly_ && (x1 < minX_ || y1 < minY_ || x0 > maxX_ || y0 > maxY_)) return;
        ++stamp_;
        forCells(x0, y0, x1, y1, [&](std::vector<size_t>& c) {
            for (size_t i : c)
                if (seen_[i] != stamp_) {
                    seen_[i] = stamp_;
                    found_.push_back(i);
                }
        });
        std::sort(found_.begin(), found_.end());
    }

    const std::vector<Edge>& edges_;
    std::vector<std::vector<size_t>> cells_;
    std::vector<unsigned> seen_;
    std::vector<size_t> found_;
    unsigned stamp_ = 0;
    double minX_ = 0, minY_ = 0, maxX_ = 0, maxY_ = 0, cell_ = 1.0;
    int cols_ = 1, rows_ = 1;
    bool wholeOnly_ = false;
};

// Where p lies against the region: 0 inside, 1 outside, 2 on an edge (even-odd rule, which
// holds for loops that do not cross one another). Only the edges near p, and those of its row
// to its right, are looked at.
int locate(EdgeGrid& grid, const ZkGePoint2d& p, double tol) {
    bool onEdge = false;
    grid.near(p.x - tol, p.y - tol, p.x + tol, p.y + tol, [&](const Edge& e) {
        const ZkGeVector2d d = e.b - e.a;
        const double len = d.length();
        if (len > 0) {
            double t = ((p - e.a).x * d.x + (p - e.a).y * d.y) / (len * len);
            t = std::clamp(t, 0.0, 1.0);
            if (dist(p, e.a + d * t) <= tol) onEdge = true;
        } else if (dist(p, e.a) <= tol) {
            onEdge = true;
        }
    });
    if (onEdge) return 2;
    bool inside = false;
    grid.rowRightOf(p.x, p.y, [&](const Edge& e) {
        if ((e.a.y > p.y) != (e.b.y > p.y)) {
            const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
            if (x > p.x) inside = !inside;
        }
    });
    return inside ? 0 : 1;
}

// Splits the edges at the points where the other region's edges cross or touch them; only the
// other edges near each edge are looked at.
std::vector<Edge> splitAgainst(const std::vector<Edge>& mine, EdgeGrid& other, double tol) {
    std::vector<Edge> out;
    std::vector<double> cuts;
    for (const Edge& e : mine) {
        const ZkGeVector2d d = e.b - e.a;
        const double len2 = d.x * d.x + d.y * d.y;
        if (len2 <= tol * tol) continue;
        cuts.clear();
        auto addPoint = [&](const ZkGePoint2d& p) {
            const double t = ((p - e.a).x * d.x + (p - e.a).y * d.y) / len2;
            if (t <= 0 || t >= 1) return;
            if (dist(e.a + d * t, p) <= tol) cuts.push_back(t);
        };
        other.near(std::min(e.a.x, e.b.x) - tol, std::min(e.a.y, e.b.y) - tol,
                   std::max(e.a.x, e.b.x) + tol, std::max(e.a.y, e.b.y) + tol, [&](const Edge& f) {
                       addPoint(f.a);
                       addPoint(f.b);
                       const ZkGeVector2d g = f.b - f.a;
                       const double den = cross(d, g);
                       if (std::fabs(den) <= 1e-12 * std::sqrt(len2) * g.length()) return;
                       const double t = cross(f.a - e.a, g) / den;
                       const double u = cross(f.a - e.a, d) / den;
                       if (t > 0 && t < 1 && u >= 0 && u <= 1) cuts.push_back(t);
                   });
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

// Chains edges into closed loops, each edge starting where the one before ends (the first such
// edge in order, found among the edges that start near the end). Edges left over that close no
// loop are dropped.
TevPointLoops chain(std::vector<Edge> edges, double tol) {
    TevPointLoops loops;
    std::vector<bool> used(edges.size(), false);
    // The starts as zero-length edges, so the grid finds the edges starting near a point.
    std::vector<Edge> starts;
    starts.reserve(edges.size());
    for (const Edge& e : edges)
        starts.push_back({e.a, e.a});
    EdgeGrid grid(starts, tol);
    const Edge* first = starts.data();
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        std::vector<ZkGePoint2d> loop;
        size_t cur = start;
        bool closed = false;
        while (true) {
            used[cur] = true;
            loop.push_back(edges[cur].a);
            if (dist(edges[cur].b, edges[start].a) <= tol) {
                closed = true;
                break;
            }
            size_t next = edges.size();
            const ZkGePoint2d end = edges[cur].b;
            grid.near(end.x - tol, end.y - tol, end.x + tol, end.y + tol, [&](const Edge& s) {
                const size_t j = static_cast<size_t>(&s - first);
                if (j < next && !used[j] && dist(s.a, end) <= tol) next = j;
            });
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
    auto keep = [&](const std::vector<Edge>& pieces, EdgeGrid& other, bool first) {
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
    EdgeGrid gridA(ea, tol), gridB(eb, tol);
    keep(splitAgainst(ea, gridB, tol), gridB, true);
    keep(splitAgainst(eb, gridA, tol), gridA, false);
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
