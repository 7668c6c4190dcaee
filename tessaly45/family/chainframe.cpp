#include "tessaly45/family/chainframe.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"
#include "zk/ge/tol.h"
#include "zk/ge/vector.h"

#include <algorithm>
#include <cmath>

namespace {

// How far (the cosine of the angle between them) a first line may lean out of the normal's
// plane and still be taken as lying in it.
constexpr double kAcrossTol = 1e-8;

// The X axis the frame takes from the first curve's direction d (a unit vector) across normal.
// A direction the coordinate-system setter already sees square to zAxis is kept as it is, so a
// frame that placed a chain before keeps its bits. One that leans out of the normal's plane by
// no more than tol (the drawing's coordinates far out tip a direction computed from them by
// some 1e-9) gives its part square to the normal: the frame is then square and places the
// chain. One that leans out further is kept too, and its frame, not square, is refused.
ZkGeVector3d acrossAxis(const ZkGeVector3d& d, const ZkGeVector3d& normal,
                        const ZkGeVector3d& zAxis, double tol) {
    if (d.isPerpendicularTo(zAxis)) return d;
    const double lean = d.dotProduct(normal);
    if (!(std::fabs(lean) <= tol)) return d;
    return (d - normal * lean).normal();
}

} // namespace

ZkGeMatrix3d tevbFirstCurveFrame(const ZkGeCurve3d& curve, const ZkGeVector3d& normal,
                                 const ZkGeVector3d& zAxis) {
    ZkGeMatrix3d frame;
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        ZkGeInterval iv;
        arc.getInterval(iv);
        // An arc written far out through points of the drawing has its plane, and so its
        // tangent, tipped by the rounding of those points over its size: it lies in the
        // normal's plane when its points do within their point tolerance.
        const ZkGePoint3d start = arc.evalPoint(iv.lowerBound());
        const double tol =
            arc.radius() > 0.0
                ? std::max(kAcrossTol, zkgePointTolAt(arc.center(), start) / arc.radius())
                : kAcrossTol;
        const ZkGeVector3d t =
            acrossAxis(arc.firstDeriv(iv.lowerBound()).normal(), normal, zAxis, tol);
        return frame.setCoordSystem(arc.center(), t, normal.crossProduct(t).normal(), zAxis);
    }
    const auto& line = static_cast<const ZkGeLineSeg3d&>(curve);
    const ZkGeVector3d d = (line.endPoint() - line.startPoint()).normal();
    const ZkGeVector3d c = normal.crossProduct(d);
    // Both tests fail for a normal that is not a number: the frame is taken across it.
    if (c.length() < ZkGeContext::gTol.equalPoint() ||
        std::fabs(d.dotProduct(normal)) > kAcrossTol) {
        // The normal along the line (or not across it): Z runs along the line.
        const ZkGeVector3d x = d.perpVector().normal();
        return frame.setCoordSystem(line.startPoint(), x, x.crossProduct(d).normal(), d);
    }
    const ZkGeVector3d x = acrossAxis(d, normal, zAxis, kAcrossTol);
    return frame.setCoordSystem(line.startPoint(), x, normal.crossProduct(x).normal(), zAxis);
}
