#include "tessaly45/geometry/convexlines.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A face turns to the viewer when its outward normal leans towards the viewer by more than this
// (the hidden-line run's own measure).
constexpr double kTurnedTo = 1e-7;
// A corner further than this outside a face's plane makes the body not convex.
constexpr double kOutside = 1e-9;

struct SeenEdge {
    ZkGePoint3d start, end;
    bool front1 = false, front2 = false;
};

// One line of tevbCarryHaloedLines.
void carryHaloedLine(TevbHaloedLine& line, const ZkGeMatrix3d& toView, const ZkGeVector3d& ownView,
                     const ZkGeVector3d& view) {
    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    std::vector<ZkGePoint3d> points = line.points();
    std::vector<double> depths = line.depths();
    for (size_t i = 0; i < points.size(); ++i) {
        ZkGePoint3d p = points[i];
        if (i < depths.size()) p += ownView * depths[i];
        p.transformBy(toView);
        double depth = 0.0;
        tevbProjectWithDepth(viewPlane, view, p, points[i], depth);
        if (i < depths.size()) depths[i] = depth;
    }
    line.setPoints(points);
    line.setDepths(depths);
    if (line.hasCentre()) {
        // The centre lies on the view plane: its depth is the curve's, which the projection
        // along the carried view does not change.
        ZkGePoint3d centre = line.getReferencePoint();
        centre.transformBy(toView);
        ZkGePoint3d onPlane = centre;
        double depth = 0.0;
        tevbProjectWithDepth(viewPlane, view, centre, onPlane, depth);
        line.setReferencePoint(onPlane);
    }
}

} // namespace

ZkGeVector3d tevbViewInFrame(const ZkGeVector3d& view, const ZkGeMatrix3d& toFrame) {
    ZkGeVector3d v = view;
    v.transformBy(toFrame.inverse());
    if (v.isZeroLength()) return ZkGeVector3d();
    v = v.normal();
    // Each component is taken to a whole multiple of 2^-40 (1e-12): carried out by a member's
    // placement and back, a view comes in a rounding (1e-16) off the one the member was seen
    // along where it was made, and what is traced along it (a curved body's outline, the loops
    // of its hatch) would fall at other points.
    constexpr double kGrid = 1.0 / static_cast<double>(1LL << 40);
    double* parts[] = {&v.x, &v.y, &v.z};
    for (double* part : parts)
        *part = std::fabs(*part) < 1e-12 ? 0.0 : std::round(*part / kGrid) * kGrid;
    return v.isZeroLength() ? ZkGeVector3d() : v.normal();
}

void tevbProjectWithDepth(const ZkGePlane& viewPlane, const ZkGeVector3d& view,
                          const ZkGePoint3d& p, ZkGePoint3d& q, double& depth) {
    q = p;
    viewPlane.projectPoint(p, view, q);
    const ZkGeVector3d offset = p - q;
    depth = 0.0;
    if (offset.isZeroLength()) return;
    depth = offset.length();
    if (!offset.normal().isCodirectionalTo(view)) depth = -depth;
}

bool tevbConvexBodyHaloedLines(const TevbAcisBody& solid, const ZkGeVector3d& view,
                               TevbHaloedLines& lines) {
    BODY* body = solid.body();
    if (!body || view.isZeroLength()) return false;
    const ZkGeVector3d v = view.normal();
    ENTITY_LIST list;
    if (!api_get_edges(body, list).ok() || list.iteration_count() == 0) return false;
    std::vector<SeenEdge> edges;
    struct Plane {
        ZkGePoint3d at;
        ZkGeVector3d normal;
    };
    std::vector<Plane> planes;
    std::vector<ZkGePoint3d> corners;
    const bool read =
        api_guarded([&] {
            for (int i = 0; i < list.count(); ++i) {
                const auto* edge = static_cast<const EDGE*>(list[i]);
                if (!edge) continue;
                const curve* geometry = edge->geometry();
                if (!geometry || geometry->type() != straight_type)
                    return outcome(SK_KERNEL_FAILURE);
                FACE *face1 = nullptr, *face2 = nullptr;
                tevbEdgeFaces(edge, face1, face2);
                if (!face1 || !face2 || face1 == face2 || !face1->planar() || !face2->planar())
                    return outcome(SK_KERNEL_FAILURE);
                SeenEdge seen;
                seen.start = edge->start_pos();
                seen.end = edge->end_pos();
                const ZkGePoint3d mid = seen.start + (seen.end - seen.start) * 0.5;
                ZkGeVector3d n1, n2;
                if (!tevbFaceNormalAt(face1, mid, n1) || !tevbFaceNormalAt(face2, mid, n2))
                    return outcome(SK_KERNEL_FAILURE);
                seen.front1 = n1.dotProduct(v) > kTurnedTo;
                seen.front2 = n2.dotProduct(v) > kTurnedTo;
                planes.push_back({mid, n1});
                planes.push_back({mid, n2});
                corners.push_back(seen.start);
                corners.push_back(seen.end);
                // An edge too short for the kernel, or running along the view
                // (seen as a point), shows nothing.
                const ZkGeVector3d along = seen.end - seen.start;
                if (edge->end_param() - edge->start_param() <= resabs ||
                    along.crossProduct(v).length() <= 1e-12 * along.length())
                    continue;
                edges.push_back(seen);
            }
            return outcome();
        }).ok();
    if (!read) return false;
    for (const Plane& plane : planes)
        for (const ZkGePoint3d& corner : corners)
            if ((corner - plane.at).dotProduct(plane.normal) > kOutside) return false;

    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    for (const SeenEdge& seen : edges) {
        if (!seen.front1 && !seen.front2) continue;
        std::vector<ZkGePoint3d> points(2);
        std::vector<double> depths(2);
        tevbProjectWithDepth(viewPlane, view, seen.start, points[0], depths[0]);
        tevbProjectWithDepth(viewPlane, view, seen.end, points[1], depths[1]);
        auto makeLine = [&](bool edgeMark) {
            auto line = std::make_unique<TevbHaloedLine>();
            line->setPoints(points);
            line->setDepths(depths);
            line->setEdgeLine(edgeMark);
            line->setHasCentre(false);
            return line;
        };
        // One face turned to the viewer, the other away or edge-on: an edge of the outline,
        // which goes to the second list as the kernel's outline segments do.
        if (seen.front1 != seen.front2) lines.appendOtherLine(makeLine(true).release());
        lines.insertLineChained(makeLine(false).release());
    }
    return true;
}

void tevbCarryHaloedLines(TevbHaloedLines& lines, const ZkGeMatrix3d& toView,
                          const ZkGeVector3d& ownView, const ZkGeVector3d& view) {
    for (int i = 0; i < lines.lineCount(); ++i)
        carryHaloedLine(*lines.lineAt(i), toView, ownView, view);
    for (int i = 0; i < lines.otherLineCount(); ++i)
        carryHaloedLine(*lines.otherLineAt(i), toView, ownView, view);
}
