#include "tessaly45/geometry/connectionmarker.h"

#include "tevdisplay/drawcontext.h"
#include "zk/db/polyline.h"
#include "zk/ge/tol.h"

#include <cmath>

namespace {

constexpr std::int16_t kRed = 1;

// An open polyline at the elevation, every vertex with the same widths.
void drawWidePolyline(TevDrawContext* ctx, const ZkGePoint2d* points, const double* bulges,
                      unsigned count, double width, double elevation) {
    ZkDbPolyline polyline(count);
    for (unsigned i = 0; i < count; ++i)
        polyline.addVertexAt(i, points[i], bulges[i], width, width);
    polyline.setClosed(false);
    polyline.setElevation(elevation);
    polyline.setColorIndex(kRed);
    ctx->drawEntity(&polyline);
}

} // namespace

void tevbDrawConnectionMarker(TevDrawContext* ctx, const ZkGePoint3d& p, const double* size) {
    if (!ctx || !size || !(*size >= ZkGeContext::gTol.equalPoint())) return;
    const double r = *size;
    const double w = r * std::cos(M_PI / 4);
    const double t = w / 4;

    // The circle: out along a half circle to the far side and back along the other half.
    const ZkGePoint2d circle[] = {{p.x - r, p.y}, {p.x + r, p.y}, {p.x - r, p.y}};
    const double circleBulges[] = {1.0, 1.0, 1.0};
    drawWidePolyline(ctx, circle, circleBulges, 3, t, p.z);

    // The slash; the bulge of an open polyline's last vertex is never used.
    const ZkGePoint2d slash[] = {{p.x + w, p.y - w}, {p.x - w, p.y + w}};
    const double slashBulges[] = {0.0, 1.0};
    drawWidePolyline(ctx, slash, slashBulges, 2, t, p.z);
}
