// Kernel edges as points and outline curves for the wrapper's views and sections.

#include "tessaly45/geometry/edgefacets.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/base/extremes.h"
#include "tessaly45/base/tolerance.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <array>
#include <cmath>

namespace {

// Two points coincide when they are strictly closer than the point tolerance (grown with their
// coordinates).
bool coincide(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const double tol = zkgePointTolAt(a, b);
    return (a - b).lengthSqrd() < tol * tol;
}

// Where a sample goes: projected along a non-zero direction onto the plane through planePoint,
// else kept or flattened.
struct Placement {
    // Fixed by the constructor for the whole run: when set, plane and direction are in force and
    // keepZ is ignored.
    bool project = false;
    ZkGePlane plane;
    ZkGeVector3d direction;
    bool keepZ = false;

    Placement(const ZkGePoint3d& planePoint, const ZkGeVector3d& dir, bool keep)
        : project(!dir.isZeroLength()), direction(dir), keepZ(keep) {
        // A zero direction gives no plane normal, so the plane is set only when there is something
        // to project along.
        if (project) plane = ZkGePlane(planePoint, dir);
    }
    ZkGePoint3d operator()(const ZkGePoint3d& p) const {
        if (project) {
            // Starts at p, so a projection that writes no result leaves the sample where it was.
            ZkGePoint3d q = p;
            plane.projectPoint(p, direction, q);
            return q;
        }
        return keepZ ? p : ZkGePoint3d(p.x, p.y, 0.0);
    }
};

// The fixed sample buffers of one thread: sampling an edge allocates nothing.
struct SampleBuffers {
    std::array<ZkGePoint3d, kTevbEdgeSampleCap> positions;
    std::array<double, kTevbEdgeSampleCap> params;
};
SampleBuffers& buffers() {
    // One set per thread, overwritten by the next curved edge sampled on that thread; sampleEdge
    // therefore copies its samples to `out` before it returns.
    thread_local SampleBuffers b;
    return b;
}

// Samples one edge into `out` (appended, placed). Answers whether the edge is straight.
bool sampleEdge(EDGE* edge, std::vector<ZkGePoint3d>& out, double tolerance,
                const Placement& place) {
    // False stands for a curved edge and for one that could not be read; callers tell them apart
    // by the number of points added.
    if (!edge) return false;
    const curve* geometry = nullptr;
    api_guarded([&] { geometry = edge->geometry(); });
    if (!geometry) return false;
    if (is_linear_edge(edge)) {
        ZkGePoint3d s, e;
        // Both ends are read before either is added, so a kernel failure adds no point rather than
        // one. The answer is still true, which is why the outline code checks for two points.
        if (api_guarded([&] {
                s = edge->start_pos();
                e = edge->end_pos();
            }).ok()) {
            out.push_back(place(s));
            out.push_back(place(e));
        }
        return true;
    }
    if (!is_curve_edge(edge)) return false;
    double t0 = 0.0, t1 = 0.0;
    if (!api_guarded([&] {
             // A reversed edge counts its parameters against its curve. Negating and swapping them
             // gives the range on the curve itself: edge parameters -5 to -2 become 2 to 5, and
             // the samples run in the curve's direction.
             if (edge->sense() == REVERSED) {
                 t0 = -edge->end_param();
                 t1 = -edge->start_param();
             } else {
                 t0 = edge->start_param();
                 t1 = edge->end_param();
             }
         }).ok()) {
        // Clears a range of which only one end may have been written.
        t0 = t1 = 0.0;
    }
    SampleBuffers& buf = buffers();
    int count = 0;
    const bool faceted = api_facet_curve(*geometry, t0, t1, tolerance, kTevbEdgeSampleCap, count,
                                         buf.positions.data(), buf.params.data())
                             .ok();
    // A count at the cap may mean the faceting was cut short, so it is treated like a failure: the
    // whole range is sampled again at 2000 even parameter steps. A faceting that succeeded with
    // fewer than two points gives just the two ends.
    if (!faceted || count < 2 || count >= kTevbEdgeSampleCap) {
        count = (faceted && count < 2) ? 2 : kTevbEdgeSampleCap;
        const int n = count;
        if (!api_guarded([&] {
                 for (int i = 0; i < n; ++i) {
                     // n is 2 or the cap, so the divisor is never zero; i = 0 gives t0 and i = n -
                     // 1 gives t1.
                     const double t = t0 + i * (t1 - t0) / (n - 1);
                     if (!geometry->eval(t, buf.positions[i])) return outcome(SK_KERNEL_FAILURE);
                 }
                 return outcome();
             }).ok())
            return false;
    }
    // Points are added only once all samples exist, so a failed evaluation above leaves `out` as
    // it was.
    for (int i = 0; i < count; ++i)
        out.push_back(place(buf.positions[i]));
    return false;
}

// Whether q lies on the ray from `from` along `towards - from`, within the point tolerance grown
// with the coordinates (far out a sample carries their rounding).
bool onRay(const ZkGePoint3d& from, const ZkGePoint3d& towards, const ZkGePoint3d& q) {
    const ZkGeVector3d d = towards - from, w = q - from;
    const double tol = zkgePointTolAt(from, q);
    const double dd = d.lengthSqrd();
    if (dd <= 0.0) return w.length() <= tol;
    // The foot of q on the ray, as a fraction of d. It has no upper limit, so a q beyond `towards`
    // still counts. From (0,0) towards (10,0), q = (4,3) gives t = 0.4 and a remainder of length
    // 3, so it is off the ray.
    const double t = w.dotProduct(d) / dd;
    // Behind the start the nearest point of the ray is the start itself.
    if (t < 0.0) return w.length() <= tol;
    return (w - d * t).length() <= tol;
}

void appendLine(std::vector<ZkGeCurve3d*>& lines, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    lines.push_back(new ZkGeLineSeg3d(a, b));
}

// Segments between consecutive thinned indices of one range of samples.
void appendChain(std::vector<ZkGeCurve3d*>& lines, const std::vector<ZkGePoint3d>& p, int offset,
                 int count) {
    std::vector<int> idx;
    // The indices count from 0 within the range and are shifted by offset below. A count of 0 or 1
    // gives no segment.
    tevbThinIndices(count, 8, idx);
    const int last = static_cast<int>(p.size()) - 1;
    for (size_t i = 1; i < idx.size(); ++i) {
        const int a = idx[i - 1] + offset, b = idx[i] + offset;
        if (a >= 0 && a <= last && b <= last) appendLine(lines, p[a], p[b]);
    }
}

} // namespace

double tevbUnitFacetTolerance(ZkDbDatabase* db) {
    // A factor of 0.04 becomes 1.016 and the result 0.01016; a factor of 1 is not converted and
    // gives 0.01.
    const double f = tevbUnitToleranceFactor(db);
    return (f < 0.1 ? f * 25.4 : f) * 0.01;
}

void tevbFacetEdge(EDGE* edge, std::vector<ZkGePoint3d>& points, double tolerance, bool keepZ,
                   ZkGeVector3d direction) {
    sampleEdge(edge, points, tolerance, Placement(ZkGePoint3d::kOrigin, direction, keepZ));
}

void tevbThinIndices(int n, int k, std::vector<int>& indices) {
    // The division is between integers: 20 samples for 8 pieces give 2, so the stride is 2.5 and
    // the indices are 0, 2, 5, 7, 10, 12, 15, 17 and 19. With fewer samples than pieces it gives
    // 0, raised to 1 so that the stride stays above one and no index repeats.
    double step = k != 0 ? static_cast<double>(n / k) : 0.0;
    if (step <= 0.0) step = 1.0;
    if (n - 1 <= 0) return;
    double acc = 0.0;
    int i = 0;
    int lastAppended = -1;
    do {
        indices.push_back(i);
        lastAppended = i;
        acc += step + 0.5;
        i = static_cast<int>(acc);
    } while (i < n - 1);
    if (lastAppended < n - 1) indices.push_back(n - 1);
}

// Works by elimination: straight edges and two-sample runs first, then runs that look straight
// once placed, then chains, circles and arcs. The order matters, because the circle and arc steps
// need samples that are not on one line.
void tevbEdgeToOutlineCurves(EDGE* edge, std::vector<ZkGeCurve3d*>& lines,
                             std::vector<ZkGeCurve3d*>& arcs, std::vector<ZkGeCurve3d*>& circles,
                             double tolerance, bool keepZ, ZkGePoint3d planePoint,
                             ZkGeVector3d direction, bool chains) {
    std::vector<ZkGePoint3d> p;
    const bool straight = sampleEdge(edge, p, tolerance, Placement(planePoint, direction, keepZ));
    const int n = static_cast<int>(p.size());
    if (straight) {
        if (n == 2) appendLine(lines, p[0], p[1]);
        return;
    }
    if (n < 2) return;
    if (n == 2) {
        appendLine(lines, p[0], p[1]);
        return;
    }
    const ZkGePoint3d first = p[0], last = p[n - 1];
    const bool closed = coincide(first, last);
    ZkGePoint3d towards = last;
    // The last sample of a closed run gives no direction, so the first sample clear of the start
    // is used instead.
    if (closed) {
        int k = 1;
        while (k < n && coincide(p[k], first))
            ++k;
        if (k == n) return; // every sample on the first: nothing to see
        towards = p[k];
    }
    // For a circle in 9 samples this is index 2, a quarter turn on, well off the ray through the
    // 45-degree sample.
    const ZkGePoint3d q = p[static_cast<int>(n * 0.25)];
    const bool isStraight = onRay(first, towards, q);
    if (isStraight && !closed) {
        appendLine(lines, first, last);
        return;
    }
    if (isStraight) {
        // A closed curve seen edge-on: one stroke across its whole extent.
        const ZkGeVector3d u = (p[1] - p[0]).normal();
        // Seen edge-on, the run goes back and forth over one line and may start in its middle.
        // Distance from a remote point on that line orders the samples along it: offsets 0, 1, 0,
        // -1, 0 give the extremes 1 and -1, whereas first and last would coincide.
        const ZkGePoint3d far = first + u * 1000000.0;
        // The samples nearest to and farthest from a point far along the first step.
        TevbKeyedExtremes<int> byDistance{100000000.0, -100000000.0};
        for (int i = 0; i < n; ++i)
            byDistance.take(p[i].distanceTo(far), i);
        if (byDistance.low != byDistance.high)
            appendLine(lines, p[byDistance.low], p[byDistance.high]);
        else
            appendLine(lines, p[0], p[1]);
        return;
    }
    if (closed && chains) {
        // Splitting at the farthest pair keeps both extreme samples, which thinning the whole run
        // could skip. The ranges share their end samples, so the chains join: with 13 samples, lo
        // = 3 and hi = 9, they are 3 to 9, 0 to 3 and 9 to 12.
        int lo = -1, hi = -1;
        if (!tevbFarthestPointPair(lo, hi, p)) return;
        const int L = n - 1;
        appendChain(lines, p, lo, hi - lo > 0 ? hi - lo + 1 : 0);
        appendChain(lines, p, 0, lo > 0 ? lo + 1 : 0);
        appendChain(lines, p, hi, L - hi > 0 ? L - hi + 1 : 0);
        return;
    }
    if (closed) {
        // The circle through three samples spread over the run.
        ZkGeCircArc3d through;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        // The last sample repeats the first, so it is not used: 13 samples give indices 0, 4 and
        // 8, a third of a turn apart on an evenly sampled circle.
        through.set(p[0], p[n / 3], p[(2 * n) / 3], error);
        if (error != ZkGe::kOk) return;
        const ZkGeVector3d normal = direction.isZeroLength() ? ZkGeVector3d::kZAxis : direction;
        circles.push_back(new ZkGeCircArc3d(through.center(), normal, through.radius()));
        return;
    }
    if (chains) {
        appendChain(lines, p, 0, n);
        return;
    }
    // Owned here until it is pushed to arcs, so the failure branch has to delete it.
    ZkGeCircArc3d* arc = new ZkGeCircArc3d;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(first, q, last, error);
    if (error != ZkGe::kOk) {
        // No arc through three points on one line: the run is drawn as its chord.
        delete arc;
        appendLine(lines, first, last);
        return;
    }
    arcs.push_back(arc);
}

Zkad::ErrorStatus tevbCollectBodyFaces(BODY* body, std::vector<FACE*>& faces, bool append) {
    // Done before the null check, so a null body without append leaves an empty list, not the old
    // one.
    if (!append) faces.clear();
    if (!body) return Zkad::eOk;
    api_guarded([&] {
        for (LUMP* lump = body->lump(); lump; lump = lump->next())
            for (SHELL* shell = lump->shell(); shell; shell = shell->next())
                for (FACE* face = shell->face(); face; face = face->next())
                    faces.push_back(face);
    });
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbRemoveCoincidentEdges(const std::vector<EDGE*>& in, std::vector<EDGE*>& out,
                                            bool keepZ, const ZkGeMatrix3d* carry) {
    // Parallel lists: entry j of both belongs to the j-th edge kept in this call. Edges already in
    // `out` are not compared.
    std::vector<ZkGePoint3d> starts, ends;
    for (EDGE* edge : in) {
        ZkGePoint3d s, e;
        api_guarded([&] {
            if (!edge) return;
            s = edge->start_pos();
            e = edge->end_pos();
        });
        // Carried before z is dropped, since the matrix may turn z into x or y.
        if (carry) {
            s.transformBy(*carry);
            e.transformBy(*carry);
        }
        if (!keepZ) s.z = e.z = 0.0;
        // Either direction matches: after (0,0) to (5,0) is kept, (5,0) to (0,0) is dropped. The
        // first of the matching edges stays, so the input order decides which one is drawn.
        bool duplicate = false;
        for (size_t j = 0; j < starts.size() && !duplicate; ++j)
            duplicate = (coincide(s, starts[j]) || coincide(s, ends[j])) &&
                        (coincide(e, starts[j]) || coincide(e, ends[j]));
        if (duplicate) continue;
        out.push_back(edge);
        starts.push_back(s);
        ends.push_back(e);
    }
    return Zkad::eOk;
}
