/*
 * Sums Newell cross terms and coordinates over the closed polygon in one pass, and sets the plane
 * only after the checks have passed.
 */
#include "tevbase/planefit.h"

#include "zk/ge/plane.h"
#include "zk/ge/vector.h"

#include <cmath>

Zkad::ErrorStatus tevPlaneOfPoints(const ZkGePoint3d* points, int count, ZkGePlane& plane) {
    if (!points || count < 3) return Zkad::eInvalidInput;
    ZkGeVector3d normal;
    double cx = 0.0, cy = 0.0, cz = 0.0;
    for (int i = 0; i < count; ++i) {
        const ZkGePoint3d& a = points[i];
        const ZkGePoint3d& b = points[(i + 1) % count];
        // Testing a is enough, as b is a in its own turn.
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z))
            return Zkad::eInvalidInput;
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        // A counter-clockwise unit square in XY sums to z = 2, twice its area.
        normal.z += (a.x - b.x) * (a.y + b.y);
        cx += a.x;
        cy += a.y;
        cz += a.z;
    }
    // Twice the area the points enclose: none means no plane.
    if (!(normal.length() > 1e-12)) return Zkad::eInvalidInput;
    plane.set(ZkGePoint3d(cx / count, cy / count, cz / count), normal.normal());
    return Zkad::eOk;
}
