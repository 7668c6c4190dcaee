#include "tessaly45/geometry/bodyprojection.h"

#include "tevdisplay/drawcontext.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"

#include <cmath>

namespace {

// The shown polylines of the body's hidden-line display along d.
std::vector<Facetmodeler::HiddenLinePolyline> shownLines(const Facetmodeler::Body& body,
                                                         const ZkGeVector3d& d) {
    Facetmodeler::HiddenLineCollector collector(d, 85.0);
    body.hiddenLineDisplay(collector);
    std::vector<Facetmodeler::HiddenLinePolyline> out;
    for (auto& line : collector.lines())
        if (Facetmodeler::isShownLine(line.flags)) out.push_back(std::move(line));
    return out;
}

// Projection onto the plane through p with normal +Z, along `along`.
ZkGePoint3d flatten(const ZkGePoint3d& x, const ZkGePoint3d& p, const ZkGeVector3d& along) {
    if (std::fabs(along.z) <= 1e-12) return ZkGePoint3d(x.x, x.y, p.z);
    const double t = (p.z - x.z) / along.z;
    return x + along * t;
}

} // namespace

void tevbDrawBodyProjected(TevDrawContext* ctx, Facetmodeler::Body body, const ZkGePoint3d& p) {
    if (!ctx || body.isEmpty()) return;
    // The body lies in the frame of what is drawn now (a block's, seen through its reference).
    const ZkGeVector3d d = ctx->viewDirectionInModel();
    for (const auto& line : shownLines(body, d)) {
        for (size_t i = 0; i + 1 < line.points.size(); ++i)
            ctx->drawCurve(ZkGeLineSeg3d(flatten(line.points[i], p, ZkGeVector3d::kZAxis),
                                         flatten(line.points[i + 1], p, ZkGeVector3d::kZAxis)));
    }
}

void tevbBodyProjectedPolylines(std::vector<std::unique_ptr<std::vector<ZkGePoint3d>>>& out,
                                Facetmodeler::Body body, const ZkGeVector3d& view,
                                const ZkGePoint3d& p) {
    if (body.isEmpty()) return;
    for (const auto& line : shownLines(body, view)) {
        if (line.points.size() < 2) continue;
        auto points = std::make_unique<std::vector<ZkGePoint3d>>();
        for (const ZkGePoint3d& x : line.points)
            points->push_back(flatten(x, p, view));
        out.push_back(std::move(points));
    }
}
