// The two sides of a plane cut of a Zelcor45 body add up to the whole, and a plane that misses
// the body leaves it whole on one side and nothing on the other: over blocks of any size placed
// anywhere out to 1e6 and turned about any axis, and planes of any normal (upright ones too)
// through the body or beside it. Round values come as often as random ones.
#include "zelcor45/body/acisbody.h"

#include "zelcor45/frame/loaded_module.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace body_clipsides_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unit vectors: the axes (upright planes among them), round slants and any direction.
rc::Gen<ZkGeVector3d> unitAxis() {
    return planeNormal();
}

double volumeKept(const ZkGeVector3d& size, const ZkGeMatrix3d& placement, const ZkGePlane& plane,
                  Zkad::ErrorStatus& status) {
    ZelcorAcisBody body;
    if (body.createBlock(ZkGePoint3d::kOrigin, size) != Zkad::eOk ||
        body.transformBy(placement) != Zkad::eOk) {
        status = Zkad::eInvalidInput;
        return -1.0;
    }
    status = body.clipByPlane(plane);
    return body.getVolume();
}

} // namespace

RC_GTEST_PROP(ClipSides, TheTwoSidesOfACutAddUpToTheWhole, ()) {
    zelcorLoadedApp();
    const std::vector<double> sizes{0.1, 0.5, 1, 2, 10, 1e4};
    const ZkGeVector3d size(*roundOr(sizes, between(0.1, 1e4, true)),
                            *roundOr(sizes, between(0.1, 1e4, true)),
                            *roundOr(sizes, between(0.1, 1e4, true)));
    const ZkGeVector3d at(*coordinate(), *coordinate(), *coordinate());
    const ZkGeVector3d axis = *unitAxis();
    const double turn = *roundOr({0.0, kPi / 2, kPi, 0.7}, between(-kPi, kPi));
    const ZkGeMatrix3d placement =
        ZkGeMatrix3d::translation(at) * ZkGeMatrix3d::rotation(turn, axis);
    const ZkGeVector3d normal = *unitAxis();
    // The plane passes through a point of the block's box, or beside it.
    const double fractions[3] = {*roundOr({0.5, 0.0, 1.0, 2.0, -1.0}, between(-1, 2)),
                                 *roundOr({0.5, 0.25}, between(-1, 2)),
                                 *roundOr({0.5, 0.75}, between(-1, 2))};
    const ZkGePoint3d local(size.x * fractions[0], size.y * fractions[1], size.z * fractions[2]);
    const ZkGePlane plane(ZkGePoint3d(local).transformBy(placement), normal);
    const ZkGePlane opposite(plane.pointOnPlane(), -normal);
    RC_LOG() << "block " << size.x << " x " << size.y << " x " << size.z << " at (" << at.x << ", "
             << at.y << ", " << at.z << ") turned " << turn << " about (" << axis.x << ", "
             << axis.y << ", " << axis.z << "); plane through (" << local.x << ", " << local.y
             << ", " << local.z << ") of it, normal (" << normal.x << ", " << normal.y << ", "
             << normal.z << ")\n";

    const double whole = size.x * size.y * size.z;
    // Which side each corner of the block lies on, in the block's own frame.
    const ZkGeVector3d n = ZkGeVector3d(normal).transformBy(placement.inverse());
    double lowest = 0.0, highest = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGeVector3d c((corner & 1) ? size.x : 0, (corner & 2) ? size.y : 0,
                             (corner & 4) ? size.z : 0);
        const double d = (c - local.asVector()).dotProduct(n);
        lowest = corner == 0 ? d : std::min(lowest, d);
        highest = corner == 0 ? d : std::max(highest, d);
    }
    RC_TAG(lowest >= 0.0 || highest <= 0.0 ? "misses" : "cuts");
    RC_TAG(std::fabs(normal.z) < 1e-12 ? "upright" : "not upright");

    Zkad::ErrorStatus kept = Zkad::eOk, other = Zkad::eOk;
    const double up = volumeKept(size, placement, plane, kept);
    const double down = volumeKept(size, placement, opposite, other);
    RC_LOG() << "kept " << up << " (" << kept << "), other side " << down << " (" << other
             << "), whole " << whole << "\n";
    RC_ASSERT(kept == Zkad::eOk);
    RC_ASSERT(other == Zkad::eOk);
    const double tol = 1e-6 * whole;
    RC_ASSERT(std::fabs(up + down - whole) <= tol);
    if (lowest >= 0.0) RC_ASSERT(std::fabs(up - whole) <= tol);
    if (highest <= 0.0) RC_ASSERT(std::fabs(down - whole) <= tol);
}

} // namespace body_clipsides_test
