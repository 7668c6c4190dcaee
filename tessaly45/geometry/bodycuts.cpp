// End cuts of a body along its line or arc path, and planar sections as profiles.

#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/edgefacets.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <memory>

namespace {

// A ring through the corners of a rectangle from (0, 0) to (w, h).
TevProfileLoop rectangleRing(double w, double h) {
    const ZkGePoint2d c[] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    TevProfileLoop ring;
    for (int i = 0; i < 4; ++i)
        ring.appendCurve(std::make_unique<ZkGeLineSeg2d>(c[i], c[(i + 1) % 4]));
    return ring;
}

// A profile holding one w x h rectangle centred on the profile's origin; the other settings
// are those of `base` when given.
std::unique_ptr<TevProfile> centredRectangle(const TevProfile* base, double w, double h) {
    std::unique_ptr<TevProfile> p = base ? base->copy() : std::make_unique<TevProfile>();
    p->clear();
    if (p->addLoop(rectangleRing(w, h)) != Zkad::eOk) return nullptr;
    p->move(ZkGeVector2d(-w / 2, -h / 2));
    return p;
}

} // namespace

Zkad::ErrorStatus TevbAcisBody::sweepProfileAlongCurve(const ZkGeCurve3d& path, TevProfile* profile,
                                                       const ZkGePoint3d& point,
                                                       const ZkGeVector3d& direction, bool useEnd) {
    if (!body_) return Zkad::eNullObjectPointer;
    const ZkGeVector3d& V = direction;
    const ZkGePoint3d& P = point;
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const double e = useEnd ? range.upperBound() : range.lowerBound();
    // The direction into the path from the cut end; the cut removes what lies beyond P on V's
    // side, so only a normal pointing out of the path cuts. Arcs run along their own parameter
    // (counter-clockwise about their normal), so their tangent needs no turning either.
    const ZkGeVector3d t = path.firstDeriv(e).normal();
    const ZkGeVector3d r = useEnd ? -t : t;
    if (!(r.dotProduct(V) < 0.0)) return Zkad::eOk;

    TevbKernelCallGuard guard;
    TevbAcisBody cutter;
    const bool straight = path.isKindOf(ZkGe::kLineSeg3d);
    if (straight) {
        std::unique_ptr<TevProfile> square = centredRectangle(nullptr, 10000000.0, 10000000.0);
        if (!square) return Zkad::eNullObjectPointer;
        const ZkGeVector3d E = V * 100000.0;
        const ZkGeLineSeg3d segment(P, P + E);
        if (cutter.extrudeProfile(segment, P, E, square.get(), 0.0) != Zkad::eOk)
            return Zkad::eNullObjectPointer;
    } else {
        // Paths are lines or circular arcs; any other curve gives no cutting body.
        if (!profile || !path.isKindOf(ZkGe::kCircArc3d)) return Zkad::eNullObjectPointer;
        const auto& arc = static_cast<const ZkGeCircArc3d&>(path);
        const ZkGeVector3d N = arc.normal();
        const double alpha = r.angleTo(V, N);
        const double c = std::cos(alpha);
        // The slab grows as the cut plane tilts against the section; a plane that runs along
        // the path (cos 0) cannot be covered by any slab.
        if (std::fabs(c) < 1e-8) return Zkad::eNullObjectPointer;
        const double w = std::fabs(1.25 * profile->width() / c);
        const double h = std::fabs(1.25 * profile->height() / c);
        // The slab always runs along V: a depth taken with the sign of sin(alpha) * w would
        // point it against V for cuts tilted one way and remove the kept side.
        const double depth = std::fabs(std::sin(alpha) * w);
        if (!(depth > resabs) || !std::isfinite(w * h)) {
            // The cut plane is the section's own plane at the path's end: nothing lies beyond.
            if (depth <= resabs) return Zkad::eOk;
            return Zkad::eNullObjectPointer;
        }
        std::unique_ptr<TevProfile> slab = centredRectangle(profile, w, h);
        if (!slab) return Zkad::eNullObjectPointer;
        const ZkGeVector3d E = V.normal() * depth;
        const ZkGeLineSeg3d segment(P, P + E);
        if (cutter.extrudeProfile(segment, P, E, slab.get(), 0.0) != Zkad::eOk)
            return Zkad::eNullObjectPointer;

        // A cut point inside the arc: the stretch between it and the chosen end goes too.
        const double tp = path.paramOf(P);
        const double lo = useEnd ? tp : range.lowerBound();
        const double hi = useEnd ? range.upperBound() : tp;
        const double length = hi > lo ? path.length(lo, hi, ZkGeContext::gTol.equalPoint()) : 0.0;
        if (length > ZkGeContext::gTol.equalPoint()) {
            // The profile stands square to the arc at S: the stretch is its own arc, so that
            // its parameter 0 lies at S.
            const ZkGePoint3d S = path.evalPoint(lo);
            const ZkGeCircArc3d stretch(arc.center(), N, S - arc.center(), arc.radius(), 0.0,
                                        hi - lo);
            TevbAcisBody along;
            if (along.revolveProfile(stretch, S, arc.center(), N, hi - lo, profile, 0.0) ==
                Zkad::eOk) {
                Zkad::ErrorStatus es = cutter.unite(&along);
                if (es != Zkad::eOk) return es;
            }
        }
    }

    BODY* tool = cutter.body();
    if (api_subtract(tool, body_).ok()) {
        cutter.releaseBodyOwnership();
        cutter.deleteBody(); // the kernel used the tool up: only forgotten here
        return Zkad::eOk;
    }
    cutter.deleteBody();
    tevbKernelOutcomeToStatus(outcome(SK_KERNEL_FAILURE), &body_);
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus TevbAcisBody::sweepProfileFromCurveEnd(const ZkGeCurve3d& path,
                                                         TevProfile* profile,
                                                         const ZkGeVector3d& direction,
                                                         bool useEnd) {
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const ZkGePoint3d point = path.evalPoint(useEnd ? range.upperBound() : range.lowerBound());
    return sweepProfileAlongCurve(path, profile, point, direction, useEnd);
}

// --- sections ----------------------------------------------------------------------------------

namespace {

// Appends the segment unless it has no length: a closed run's last sample repeats its first,
// and a zero-length closing piece would only break the ring.
void appendPiece(std::vector<ZkGeCurve2d*>& pieces, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const ZkGePoint2d p(a.x, a.y), q(b.x, b.y);
    if (zkgeSamePoint(p, q)) return;
    pieces.push_back(new ZkGeLineSeg2d(p, q));
}

} // namespace

void tevbSectionEdgesTo2d(BODY* section, std::vector<ZkGeCurve2d*>& pieces,
                          const ZkGeMatrix3d& frame) {
    TevbKernelCallGuard guard;
    std::vector<EDGE*> edges;
    tevbCollectWireEdges(section, edges, false);
    std::vector<ZkGePoint3d> points;
    for (EDGE* edge : edges) {
        if (is_linear_edge(edge)) {
            ZkGePoint3d s, e;
            if (api_guarded([&] {
                    s = edge->start_pos();
                    e = edge->end_pos();
                }).ok())
                appendPiece(pieces, s.transformBy(frame), e.transformBy(frame));
            continue;
        }
        points.clear();
        tevbFacetEdge(edge, points, 0.001, true, ZkGeVector3d());
        // Curved edges go through the frame like straight ones, so that a section drawn in any
        // frame stays one closed outline.
        std::vector<ZkGePoint3d> kept;
        const bool circular = is_circular_edge(edge);
        for (ZkGePoint3d p : points) {
            p.transformBy(frame);
            if (!circular && !kept.empty() && zkgeSamePoint(kept.back(), p)) continue;
            kept.push_back(p);
        }
        for (size_t i = 1; i < kept.size(); ++i)
            appendPiece(pieces, kept[i - 1], kept[i]);
        if (!kept.empty() && is_closed_curve(edge)) appendPiece(pieces, kept.back(), kept.front());
    }
}

TevProfile* tevbProfileFromPieces(std::vector<ZkGeCurve2d*>& pieces) {
    std::vector<std::unique_ptr<ZkGeCurve2d>> open;
    open.reserve(pieces.size());
    for (ZkGeCurve2d* c : pieces)
        open.emplace_back(c);
    pieces.clear();
    const double tol = TevProfileLoop::kClosureTolerance;
    auto startOf = [](const ZkGeCurve2d& c) {
        ZkGePoint2d p;
        c.hasStartPoint(p);
        return p;
    };
    auto endOf = [](const ZkGeCurve2d& c) {
        ZkGePoint2d p;
        c.hasEndPoint(p);
        return p;
    };
    auto profile = std::make_unique<TevProfile>();
    std::vector<bool> used(open.size(), false);
    for (size_t first = 0; first < open.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        TevProfileLoop ring;
        const ZkGePoint2d origin = startOf(*open[first]);
        ZkGePoint2d at = endOf(*open[first]);
        ring.appendCurve(std::move(open[first]));
        // Each pass takes one unused piece that continues the ring (turned round if needed).
        // The search starts after the piece taken last: a section's pieces mostly come in
        // ring order, so a ring of n pieces usually costs n steps, not n squared.
        size_t last = first;
        while (at.distanceTo(origin) > tol) {
            size_t next = open.size();
            for (size_t step = 1; step <= open.size() && next == open.size(); ++step) {
                const size_t k = (last + step) % open.size();
                if (used[k]) continue;
                if (startOf(*open[k]).distanceTo(at) <= tol) {
                    next = k;
                } else if (endOf(*open[k]).distanceTo(at) <= tol) {
                    open[k]->reverseParam();
                    next = k;
                }
            }
            if (next == open.size()) break;
            used[next] = true;
            last = next;
            at = endOf(*open[next]);
            ring.appendCurve(std::move(open[next]));
        }
        if (ring.isClosed()) profile->addLoop(std::move(ring));
    }
    if (profile->isEmpty()) return nullptr;
    return profile.release();
}

TevProfile* TevbAcisBody::sliceByPlane(const ZkGePlane& plane, const ZkGeMatrix3d& frame) {
    if (!body_) return nullptr;
    BODY* section = nullptr;
    if (planarSlice(plane, section) != Zkad::eOk || !section) return nullptr;
    std::vector<ZkGeCurve2d*> pieces;
    tevbSectionEdgesTo2d(section, pieces, frame);
    tevbDeleteKernelEntity(section);
    if (pieces.empty()) return nullptr;
    return tevbProfileFromPieces(pieces);
}
