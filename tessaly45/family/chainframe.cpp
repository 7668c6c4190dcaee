#include "tessaly45/family/chainframe.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/vector.h"

#include <cmath>

ZkGeMatrix3d tevbFirstCurveFrame(const ZkGeCurve3d& curve, const ZkGeVector3d& normal,
                                 const ZkGeVector3d& zAxis) {
    ZkGeMatrix3d frame;
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        ZkGeInterval iv;
        arc.getInterval(iv);
        const ZkGeVector3d t = arc.firstDeriv(iv.lowerBound()).normal();
        return frame.setCoordSystem(arc.center(), t, normal.crossProduct(t).normal(), zAxis);
    }
    const auto& line = static_cast<const ZkGeLineSeg3d&>(curve);
    const ZkGeVector3d d = (line.endPoint() - line.startPoint()).normal();
    const ZkGeVector3d c = normal.crossProduct(d);
    // Both tests fail for a normal that is not a number: the frame is taken across it.
    if (c.length() < ZkGeContext::gTol.equalPoint() || std::fabs(d.dotProduct(normal)) > 1e-8) {
        // The normal along the line (or not across it): Z runs along the line.
        const ZkGeVector3d x = d.perpVector().normal();
        return frame.setCoordSystem(line.startPoint(), x, x.crossProduct(d).normal(), d);
    }
    return frame.setCoordSystem(line.startPoint(), d, c.normal(), zAxis);
}
